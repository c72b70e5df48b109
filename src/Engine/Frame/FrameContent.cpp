// FrameContent: each frame's ten content layers, rebuilt only when invalid, with its opacity, fades, caret and backdrop.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <new>

#define LAYER_MASK_CLIP     0x20Fu      // layers 0-3 and 9 draw under the clip transform
#define LAYER_MASK_INNER    0x1F0u      // layers 4-8 under the inner transform
#define CARET_LAYER         7
#define CARET_HALF_PERIOD   0.5f
#define BACKDROP_SECONDS    0.25f

static TList<Frame>         s_invalidList(offsetof(Frame, content.m_invalidLink));
static TList<Frame>         s_fadeList(offsetof(Frame, content.m_fadeLink));
static TList<Frame>         s_destroyList(offsetof(Frame, content.m_fadeLink));
static TList<FrameBackdrop> s_backdropList(offsetof(FrameBackdrop, m_link));
static u32                  s_layerInvalid;
static HGrMaterial          s_material;
static u32                  s_backdropCount;
static Frame *              s_caretOwner;
static bool                 s_caretOn = true;
static float                s_caretElapsed;
// Counts the update passes, so that a frame is rebuilt at most once in each.
static u32                  s_pass;

static FrameContentPart & Part (Frame * frame) {
    return frame->content;
}

static bool IsDrawn (const Frame * frame) {
    for (const Frame * f = frame; f; f = FrameRelationParent(f))
        if (f->state & FRAME_STATE_HIDDEN_MASK)
            return false;
    return true;
}

//============================================================================
// Layers
//============================================================================
// The models of the masked layers moved to taken (the layers left empty), for the caller to close.
static void TakeLayers (Frame * frame, u32 mask, TArray<HGrModel> * taken) {
    FrameContentPart & part = Part(frame);
    for (u32 layer = 0; layer < part.m_layerCount; ++layer) {
        TArray<HGrModel> & models = part.m_layers[layer];
        if (!(mask & (1u << layer)) || !models.Count())
            continue;
        FrameCacheDropCommands();
        for (unsigned i = models.Count(); i-- > 0;)
            taken->Add(models[i]);
        models.Clear();
    }
}

static void ClearLayers (Frame * frame, u32 mask) {
    TArray<HGrModel> taken;
    TakeLayers(frame, mask, &taken);
    for (HGrModel model : taken)
        HandleClose(model);
}

static void BindGroup (Frame * frame, u32 mask) {
    FrameContentPart & part = Part(frame);
    for (u32 layer = 0; layer < part.m_layerCount; ++layer) {
        TArray<HGrModel> & models = part.m_layers[layer];
        if ((mask & (1u << layer)) && models.Count())
            GrModelArraySetCurrentTransforms(models.Count(), models.Data());
    }
}

// Models of the clip group follow the clip rect, those of the inner group the inner clip rect.
static void BindTransforms (Frame * frame, u32 mask) {
    if (mask & LAYER_MASK_CLIP) {
        FrameRectSetClipTransform(frame);
        BindGroup(frame, mask & LAYER_MASK_CLIP);
    }
    if (mask & LAYER_MASK_INNER) {
        FrameRectSetInnerTransform(frame);
        BindGroup(frame, mask & LAYER_MASK_INNER);
    }
}

static void SetLayerVisible (Frame * frame, u32 layer, u32 visible) {
    FrameContentPart & part = Part(frame);
    if (layer >= part.m_layerCount)
        return;
    for (HGrModel model : part.m_layers[layer])
        GrModelSetVisible(model, visible);
}

static u32 AlphaOf (float opacity) {
    return (u32)lrintf(opacity * 255.0f);
}

void FrameContentSetLayerModels (Frame * frame, u32 count, const HGrModel * models, u32 layer, bool adopt) {
    ASSERT_TEXT(count > 0, "modelCount");
    ASSERT_TEXT(models, "models");
    ASSERT_TEXT(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    ASSERT_TEXT(s_layerInvalid & (1u << layer), "s_layerInvalid & 1 << layer");
    FrameContentPart & part = Part(frame);
    if (part.m_layerCount <= layer)
        part.m_layerCount = layer + 1;
    TArray<HGrModel> & list  = part.m_layers[layer];
    unsigned           first = list.Count();
    for (u32 i = 0; i < count; ++i) {
        ASSERT_TEXT(models[i], "models");
        list.Add(adopt ? models[i] : (HGrModel)HandleDuplicate(models[i]));
    }
    if (!(frame->state & FRAME_STATE_OWN_OPACITY)) {
        u32 alpha = AlphaOf(FrameContentGetEffectiveOpacity(frame));
        if (alpha != 255)
            for (unsigned i = first; i < list.Count(); ++i)
                GrModelSetAlpha(list[i], alpha);
    }
    FrameCacheDropCommands();
    if (layer == CARET_LAYER && !(frame == s_caretOwner && s_caretOn))
        SetLayerVisible(frame, CARET_LAYER, 0);
}

bool FrameContentGather (Frame * frame, u32 layer, TArray<HGrModel> * buffer) {
    ASSERT_TEXT(buffer, "buffer");
    FrameContentPart & part = Part(frame);
    if (layer == 0 && part.m_backdrop && part.m_backdrop->m_model)
        buffer->Add(part.m_backdrop->m_model);
    if (layer >= part.m_layerCount)
        return false;
    buffer->Append(part.m_layers[layer].Data(), part.m_layers[layer].Count());
    return true;
}

//============================================================================
// Invalidation
//============================================================================
static void Invalidate (Frame * frame, u32 mask) {
    ASSERT_TEXT(mask, "layerFlags");
    Part(frame).m_invalidLayers |= mask;
    s_invalidList.LinkTail(frame);
}

static void InvalidateTree (Frame * frame) {
    TListBase & children = frame->relation.m_childList;
    for (FrameRelation * rel = (FrameRelation *)children.Head(); rel; rel = (FrameRelation *)children.Next(rel))
        if (rel->m_frame)
            InvalidateTree(rel->m_frame);
    Invalidate(frame, 0xFFFFFFFFu);
}

void FrameContentOnRectChange (Frame * frame, u32 element, u32 mask) {
    switch (element) {
        case 0:
        case 2: Invalidate(frame, 0xFFFFFFFFu); break;
        case 4: Invalidate(frame, mask); break;
        case 1:
        case 3: BindTransforms(frame, LAYER_MASK_CLIP | LAYER_MASK_INNER); break;
        default: ASSERT_TEXT(false, "No valid case for switch variable 'element'");
    }
}

//============================================================================
// Opacity
//============================================================================
float FrameContentGetEffectiveOpacity (const Frame * frame) {
    float opacity = 1.0f;
    for (const Frame * f = frame; f; f = FrameRelationParent(f)) {
        opacity *= f->content.m_opacity;
        if (f->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            break;
    }
    return fminf(fmaxf(opacity, 0.0f), 1.0f);
}

static void ApplyOpacity (Frame * frame, float opacity) {
    u32     alpha = AlphaOf(opacity);
    FrameId id    = frame->msg.m_id;
    bool    clear = alpha == 0;
    if (clear != ((frame->state & FRAME_STATE_TRANSPARENT) != 0)) {
        FrameChangeState(frame, clear ? FRAME_STATE_TRANSPARENT : 0, clear ? 0 : FRAME_STATE_TRANSPARENT, 0);
        if (!FrameIsValid(id))
            return;
    }
    if (frame->state & FRAME_STATE_OWN_OPACITY) {
        FrameMsgDispatch(frame, FRAME_MSG_OPACITY, &opacity, nullptr);
        if (!FrameIsValid(id))
            return;
    }
    else {
        FrameContentPart & part = Part(frame);
        for (u32 layer = 0; layer < part.m_layerCount; ++layer)
            for (HGrModel model : part.m_layers[layer])
                GrModelSetAlpha(model, alpha);
    }
    TListBase & children = frame->relation.m_childList;
    for (FrameRelation * rel = (FrameRelation *)children.Head(); rel; rel = (FrameRelation *)children.Next(rel)) {
        Frame * child = rel->m_frame;
        if (!child || (child->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
            continue;
        ApplyOpacity(child, opacity * child->content.m_opacity);
        if (!FrameIsValid(id))
            return;
    }
}

// The time a fade would have taken to reach the current opacity.
static void FadeResync (FrameContentPart & part) {
    if (part.m_fadeSeconds > 0 && part.m_fadeTarget != part.m_fadeSource)
        part.m_fadeElapsed =
            part.m_fadeSeconds * (part.m_opacity - part.m_fadeSource) / (part.m_fadeTarget - part.m_fadeSource);
    else
        part.m_fadeElapsed = part.m_fadeSeconds;
}

void FrameSetOpacity (FrameId frameId, float opacity) {
    ASSERT_TEXT(opacity >= 0.0f, "opacity >= 0.0f");
    ASSERT_TEXT(opacity <= 1.0f, "opacity <= 1.0f");
    Frame *            frame = FrameLookup(frameId);
    FrameContentPart & part  = Part(frame);
    if (part.m_opacity == opacity)
        return;
    part.m_opacity = opacity;
    if (part.m_fadeLink.IsLinked() && !(frame->state & FRAME_STATE_DESTROYING))
        FadeResync(part);
    ApplyOpacity(frame, FrameContentGetEffectiveOpacity(frame));
}

float FrameGetOpacity (FrameId frameId) {
    return FrameLookup(frameId)->content.m_opacity;
}

void FrameFade (FrameId frameId, float sourceOpacity, float targetOpacity, float seconds, u32 fadeFlags) {
    ASSERT_TEXT(seconds >= 0.0f, "seconds >= 0.0f");
    ASSERT_TEXT(sourceOpacity >= 0.0f, "sourceOpacity >= 0.0f");
    ASSERT_TEXT(sourceOpacity <= 1.0f, "sourceOpacity <= 1.0f");
    ASSERT_TEXT(targetOpacity >= 0.0f, "targetOpacity >= 0.0f");
    ASSERT_TEXT(targetOpacity <= 1.0f, "targetOpacity <= 1.0f");
    Frame *            frame = FrameLookup(frameId);
    FrameContentPart & part  = Part(frame);
    part.m_fadeSeconds = seconds;
    part.m_fadeFlags   = fadeFlags;
    part.m_fadeSource  = sourceOpacity;
    part.m_fadeTarget  = targetOpacity;
    if (fadeFlags & FRAME_FADE_FLAG_FROM_SOURCE)
        part.m_opacity = sourceOpacity;
    FadeResync(part);
    s_fadeList.LinkTail(frame);
}

//============================================================================
// Backdrop
//============================================================================
static u32 BackdropAlpha (float elapsed) {
    float c = fmaxf(0.0f, (BACKDROP_SECONDS - elapsed) * 4.0f);
    return (u32)lrintf((0.2f - 0.2f * c * c) * 255.0f);
}

static void BackdropCreate (Frame * frame) {
    FrameBackdrop * backdrop = new (MEM_ALLOC(sizeof(FrameBackdrop))) FrameBackdrop;
    backdrop->m_elapsed      = 0;
    backdrop->m_model        = nullptr;
    s_backdropList.LinkTail(backdrop);
    Part(frame).m_backdrop = backdrop;
    if (s_backdropCount++)
        return;
    ASSERT_TEXT(!s_material, "!s_material");
    const u32  black   = 0xFF000000u;
    HGrTexture texture = GrBuildSolidColorTextureFlags(&black, 0);
    const i32  texOp   = 7;
    const u32  flags   = 0x12;
    s_material         = GrMaterialCreate(1, &texture, &texOp, &flags, nullptr, nullptr, FRAME_MATERIAL_FLAGS, 10);
    HandleClose(texture);
}

static void BackdropBuild (Frame * frame) {
    FrameBackdrop * backdrop = Part(frame).m_backdrop;
    if (backdrop->m_model) {
        FrameCacheDropCommands();
        HandleClose(backdrop->m_model);
        backdrop->m_model = nullptr;
    }
    ASSERT_TEXT(s_material, "s_material");
    Frame *    root  = FrameGetRoot();
    FrameRectF outer = root->rect.m_outer;
    FrameRectF rect  = { outer.x0 - root->rect.m_client.x0, outer.y0 - root->rect.m_client.y0,
                         outer.x1 - root->rect.m_client.x0, outer.y1 - root->rect.m_client.y0 };
    backdrop->m_model = FrameModelCreateQuad(rect, FrameUv { 0, 0 }, FrameUv { 1, 1 }, s_material);
    ASSERT_TEXT(backdrop->m_model, "m_model");
    FrameRectSetInnerTransform(root);
    GrModelSetCurrentTransforms(backdrop->m_model);
    GrModelSetAlpha(backdrop->m_model, BackdropAlpha(backdrop->m_elapsed));
}

static void BackdropFree (Frame * frame) {
    FrameBackdrop * backdrop = Part(frame).m_backdrop;
    if (!backdrop)
        return;
    if (backdrop->m_model) {
        FrameCacheDropCommands();
        HandleClose(backdrop->m_model);
    }
    ASSERT_TEXT(s_backdropCount, "s_backdropCount");
    if (!--s_backdropCount) {
        ASSERT_TEXT(s_material, "s_material");
        HandleClose(s_material);
        s_material = nullptr;
    }
    backdrop->m_link.Unlink();
    backdrop->~FrameBackdrop();
    MemFree(backdrop);
    Part(frame).m_backdrop = nullptr;
}

//============================================================================
// Life of the part
//============================================================================
void FrameContentBuild (Frame * frame) {
    FrameContentPart & part = Part(frame);
    part.m_fadeSeconds   = 0;
    part.m_fadeElapsed   = 0;
    part.m_fadeFlags     = 0;
    part.m_fadeSource    = 0;
    part.m_fadeTarget    = 0;
    part.m_invalidLayers = 0xFFFFFFFFu;
    part.m_backdrop      = nullptr;
    for (TArray<HGrModel> & layer : part.m_layers) {
        new (&layer) TArray<HGrModel>(16);
    }
    part.m_layerCount = 0;
    part.m_opacity    = 1.0f;
    new (&part.m_invalidLink) TLink;
    new (&part.m_fadeLink) TLink;
    part.m_rebuildPass = 0;
    s_invalidList.LinkTail(frame);
}

void FrameContentClassesInstalled (Frame * frame) {
    if (frame->style & FRAME_STYLE_MODAL)
        BackdropCreate(frame);
}

void FrameContentStateChanged (Frame * frame, u32 changed) {
    if (changed & FRAME_STATE_FOCUS) {
        bool gained = (frame->state & FRAME_STATE_FOCUS) != 0;
        if (Part(frame).m_layerCount > CARET_LAYER)
            SetLayerVisible(frame, CARET_LAYER, gained ? 1 : 0);
        s_caretOn      = true;
        s_caretElapsed = 0;
        if (gained)
            s_caretOwner = frame;
        else if (s_caretOwner == frame)
            s_caretOwner = nullptr;
    }
    if (changed & FRAME_STATE_HIDDEN_MASK) {
        u32 now = frame->state & FRAME_STATE_HIDDEN_MASK;
        u32 was = (frame->state ^ changed) & FRAME_STATE_HIDDEN_MASK;
        if (!now != !was)
            InvalidateTree(frame);
    }
}

void FrameContentTeardown (Frame * frame) {
    FrameContentPart & part = Part(frame);
    ClearLayers(frame, 0xFFFFFFFFu);
    BackdropFree(frame);
    if (s_caretOwner == frame)
        s_caretOwner = nullptr;
    part.m_invalidLink.Unlink();
    part.m_fadeLink.Unlink();
    for (TArray<HGrModel> & layer : part.m_layers)
        layer.~TArray();
}

//============================================================================
// Update
//============================================================================
static void Rebuild (Frame * frame) {
    FrameContentPart & part   = Part(frame);
    FrameRectF         client = frame->rect.m_client;
    ASSERT_TEXT(client.x0 <= client.x1 && client.y0 <= client.y1, "MathRectIsValid(rect)");
    FrameBuildContent build;
    build.width   = client.x1 - client.x0;
    build.height  = client.y1 - client.y0;
    build.x0      = 0;
    build.y0      = 0;
    build.x1      = build.width;
    build.y1      = build.height;
    FrameRectF outer = frame->rect.m_outer;
    build.outerX0 = outer.x0 - client.x0;
    build.outerY0 = outer.y0 - client.y0;
    build.outerX1 = outer.x1 - client.x0;
    build.outerY1 = outer.y1 - client.y0;
    FrameNcGetElements(frame, &build.pressedElement, &build.hoveredElement);

    if (!IsDrawn(frame) || !(outer.x0 < outer.x1) || !(outer.y0 < outer.y1)) {
        ClearLayers(frame, 0xFFFFFFFFu);
        return;
    }
    // The old models go only after the frame has built the new ones: text built again unchanged is then made
    // over the glyph pages the old text models hold instead of being drawn onto them anew.
    TArray<HGrModel> old;
    TakeLayers(frame, part.m_invalidLayers, &old);
    s_layerInvalid       = part.m_invalidLayers;
    build.layers         = s_layerInvalid;
    part.m_invalidLayers = 0;
    FrameId id = frame->msg.m_id;

    if (s_layerInvalid & 1) {
        if (part.m_backdrop)
            BackdropBuild(frame);
        FrameDrawElement element = { 0, 0, build.outerX0, build.outerY0, build.outerX1, build.outerY1, 0, nullptr };
        FrameMsgDispatch(frame, FRAME_MSG_DRAW_ELEMENT, &element, nullptr);
    }
    if (FrameIsValid(id))
        FrameMsgDispatch(frame, FRAME_MSG_BUILD_CONTENT, &build, nullptr);
    if (FrameIsValid(id)) {
        BindTransforms(frame, s_layerInvalid);
        if (part.m_invalidLayers)
            LogPrint(LOG_PERF, "Frame: Cyclical model invalidation detected (layers:%u)", part.m_invalidLayers);
    }
    s_layerInvalid = 0;
    for (HGrModel model : old)
        HandleClose(model);
}

// A frame that asks for its own rebuild while it builds waits for the next pass: were it rebuilt in this one,
// the step would never end.
static void RebuildInvalid () {
    ++s_pass;
    TList<Frame> later(offsetof(Frame, content.m_invalidLink));
    while (Frame * frame = s_invalidList.Head()) {
        if (frame->content.m_rebuildPass == s_pass) {
            later.LinkTail(frame);
            continue;
        }
        s_invalidList.Unlink(frame);
        frame->content.m_rebuildPass = s_pass;
        Rebuild(frame);
    }
    while (Frame * frame = later.Head())
        s_invalidList.LinkTail(frame);
}

static void CaretStep (float elapsed) {
    s_caretElapsed += elapsed;
    if (s_caretElapsed <= CARET_HALF_PERIOD)
        return;
    if (s_caretOwner)
        SetLayerVisible(s_caretOwner, CARET_LAYER, s_caretOn ? 0 : 1);
    s_caretOn      = !s_caretOn;
    s_caretElapsed = 0;
}

static void FadeStep (float elapsed) {
    // Each frame leaves the list for a side list before its handlers run, so that they may add, end or
    // destroy fades while the walk goes on; those still fading go back afterwards.
    Frame * frame = s_fadeList.Head();
    TList<Frame> done(offsetof(Frame, content.m_fadeLink));
    while (frame) {
        FrameContentPart & part = Part(frame);
        done.LinkTail(frame);
        part.m_fadeElapsed += elapsed;
        float opacity;
        if (part.m_fadeSeconds == 0)
            opacity = part.m_fadeTarget;
        else
            opacity = part.m_fadeSource + (part.m_fadeTarget - part.m_fadeSource) *
                                              fminf(part.m_fadeElapsed / part.m_fadeSeconds, 1.0f);
        part.m_opacity = opacity;
        FrameId id     = frame->msg.m_id;
        bool    ended  = part.m_fadeSeconds <= part.m_fadeElapsed;
        u32     flags  = part.m_fadeFlags;
        ApplyOpacity(frame, FrameContentGetEffectiveOpacity(frame));
        if (FrameIsValid(id) && ended && part.m_fadeLink.IsLinked()) {
            if (flags & FRAME_FADE_FLAG_FOCUS)
                FrameSetFocus(id);
            if (!FrameIsValid(id)) {
                frame = s_fadeList.Head();
                continue;
            }
            if (flags & FRAME_FADE_FLAG_DESTROY)
                s_destroyList.LinkTail(frame);
            else
                part.m_fadeLink.Unlink();
        }
        frame = s_fadeList.Head();
    }
    while (Frame * kept = done.Head())
        s_fadeList.LinkTail(kept);
}

static void BackdropStep (float elapsed) {
    FrameBackdrop * next;
    for (FrameBackdrop * backdrop = s_backdropList.Head(); backdrop; backdrop = next) {
        next = s_backdropList.Next(backdrop);
        backdrop->m_elapsed += elapsed;
        if (backdrop->m_model)
            GrModelSetAlpha(backdrop->m_model, BackdropAlpha(backdrop->m_elapsed));
        if (backdrop->m_elapsed >= BACKDROP_SECONDS)
            backdrop->m_link.Unlink();
    }
}

void FrameContentUpdate (float elapsed) {
    RebuildInvalid();
    while (Frame * frame = s_destroyList.Head()) {
        s_destroyList.Unlink(frame);
        FrameFreeRecord(frame);
    }
    CaretStep(elapsed);
    FadeStep(elapsed);
    BackdropStep(elapsed);
}

void FrameContentShutdown () {
    s_caretOwner   = nullptr;
    s_caretOn      = true;
    s_caretElapsed = 0;
    s_layerInvalid = 0;
}

//============================================================================
// Public faces
//============================================================================
void FrameSetLayerModels (FrameId frameId, u32 count, const HGrModel * models, u32 layer) {
    ASSERT_TEXT(!count || models, "!modelCount || models");
    if (!count)
        return;
    FrameContentSetLayerModels(FrameLookup(frameId), count, models, layer, false);
}

void FrameClearContent (FrameId frameId) {
    FrameContentOnRectChange(FrameLookup(frameId), 4, 0xFFFFFFFFu);
}

void FrameClearContentLayers (FrameId frameId, u32 layerMask) {
    ASSERT_TEXT(layerMask, "flags");
    FrameContentOnRectChange(FrameLookup(frameId), 4, layerMask);
}

void FrameNotifyRect (FrameId frameId, u32 element, u32 value, const FrameRectF & rect, u32 layer,
                      HGrModel * outModel) {
    FrameDrawElement add = { element, value, rect.x0, rect.y0, rect.x1, rect.y1, layer, outModel };
    FrameMsgDispatch(FrameLookup(frameId), FRAME_MSG_DRAW_ELEMENT, &add, nullptr);
}
