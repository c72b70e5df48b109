// CtlMarkup: the markup text control: a decoded coded string walked by the markup walker to draw its runs,
// place its anchor buttons and images, measure it and collect its anchors.
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"
#include "Engine/Controls/CtlMarkupInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrTex2d.h"

#include <new>
#include <string.h>

using namespace CtlTextMl;

#define CTLTEXTML_LAYER         6u
#define CTLTEXTML_TEXTURE_FLAGS 48u
#define CTLTEXTML_CODE_IMAGE    0
#define CTLTEXTML_CODE_ANCHOR_IMAGE 1
#define CTLTEXTML_CODE_ANCHOR   2
// Measuring without a bound on an axis.
#define CTLTEXTML_UNBOUNDED     1000000.0f

struct CtlTextMlInstance {
    // The coded text with its terminator, then the decoded text with its own.
    TArray<wchar_t>         text { 128 };
    i32                     decodedStart = -1;
    u32                     editOnDecode = 0;
    FrameId                 frameId      = 0;
    SnippetState            initial;
    TArray<CtlTextMlAnchor> anchors { 32 };
    TArray<AnchorParam>     anchorParams { 64 };
    TArray<HGrTexture>      images { 64 };
};

// The list bullet of every markup control.
static HGrTexture s_bulletTexture;
static Bullet     s_bullet;

static CtlTextMlInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlTextMlInstance *)*hdr->param;
}

static const wchar_t * Decoded (const CtlTextMlInstance * inst) {
    if (inst->decodedStart < 0 || (unsigned)inst->decodedStart >= inst->text.Count())
        return nullptr;
    return inst->text.Data() + inst->decodedStart;
}

static void ReleaseImages (CtlTextMlInstance * inst) {
    for (HGrTexture texture : inst->images)
        if (texture)
            HandleClose(texture);
    inst->images.Clear();
}

static void Decode (FrameId frameId, CtlTextMlInstance * inst, const wchar_t * coded, u32 slot) {
    if (coded) {
        inst->text.Clear();
        inst->text.Append(coded, StrLen(coded) + 1);
    }
    else if (inst->decodedStart > 0) {
        inst->text.Trim(StrLen(inst->text.Data()) + 1);
    }
    inst->decodedStart = -1;
    if (inst->text.Count())
        FrameDecodeText(frameId, inst->text.Data(), slot);
}

static void Relayout (FrameId frameId) {
    FrameInvalidateLayout(frameId);
    FrameUpdateLayout(frameId);
    FrameClearContent(frameId);
}

//============================================================================
// The passes: the walker's host
//============================================================================
enum EPass {
    PASS_DRAW,
    PASS_PLACE,
    PASS_MEASURE,
    PASS_COLLECT,
};

struct PassContext {
    FrameId             frameId;
    u32                 style;
    CtlTextMlInstance * inst;
    EPass               pass;
};

static float HostFontHeight (void *, i32 style) {
    return FrameTextStyleGetFontHeight(style);
}

static i32 HostFindStyle (void *, const wchar_t * name) {
    return FrameTextStyleFind(name);
}

static bool HostFileExists (void *, u32 fileId) {
    return fileId && FileArchiveFileExists(nullptr, fileId, 0);
}

static bool AnchorsCollected (const PassContext & ctx) {
    return (ctx.style & CTLTEXTML_STYLE_COLLECT_ANCHORS) != 0;
}

// How much of the run fits from the pen on; the rect is the line's, the pen carries the indent.
static void FitSnippet (const PassContext & ctx, Snippet * s, TArray<HGrModel> * models) {
    float      right  = s->right > s->left ? s->right : s->left;
    FrameRectF rect   = { s->left, s->y - s->lineHeight, right, s->y };
    Vec2       pen    = { s->x - s->left, 0 };
    u32        chars  = 0;
    u32        layout = (ctx.style & CTLTEXTML_STYLE_ONE_LINE_RUNS) ? FRAME_TEXT_ONE_LINE : 0;
    FrameTextParams params = { FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_PEN, nullptr, &chars, nullptr, &pen };
    if (models)
        FrameTextBuild(ctx.frameId, s->text, s->count, rect, layout, s->state->textStyle, s->state->attributes,
                       s->state->textColor, &params, models);
    else
        FrameMeasureText(ctx.frameId, s->text, s->count, rect, layout, s->state->textStyle, s->state->attributes,
                         &params);
    s->fit  = chars < s->count ? chars : s->count;
    s->penX = s->fit ? s->left + pen.x : s->x;
}

static void MakeAnchorButton (const PassContext & ctx, const Snippet & s) {
    CtlTextMlInstance * inst  = ctx.inst;
    u32                 style = (ctx.style & CTLTEXTML_STYLE_ANCHOR_ON_PRESS) ? CTLTEXTBTN_STYLE_ON_PRESS : 0;
    AnchorParam         param;
    param.anchorId = s.state->anchorId;
    memcpy(param.text, s.state->anchorText, sizeof(param.text));
    u32     index  = inst->anchorParams.Add(param);
    FrameId button = FrameCreate(ctx.frameId, style, CTLTEXTML_CODE_ANCHOR, CtlTextBtnProc, nullptr, nullptr);
    if (!button)
        return;
    CtlTextBtnSetPlainText(button, s.text, s.fit);
    FrameSend(button, CTLTEXTBTN_MSG_SET_COLOR, (void *)(uintptr_t)s.state->linkColor, nullptr);
    FrameSend(button, CTLTEXTBTN_MSG_SET_HOVER_COLOR, (void *)(uintptr_t)s.state->linkHoverColor, nullptr);
    CtlTextBtnSetStyleValue(button, s.state->anchorAttributes);
    FrameSetUserData(button, index);
    FrameSetRect(button, Vec2 { s.x, s.y - s.lineHeight }, Vec2 { s.penX - s.x, s.lineHeight });
}

static void HostSnippet (void * user, Snippet * s) {
    const PassContext & ctx    = *(const PassContext *)user;
    bool                anchor = s->state->inAnchor != 0;
    if (anchor && AnchorsCollected(ctx)) {
        // Collected anchors take no room: the whole run goes at once.
        s->fit  = s->count;
        s->penX = s->x;
        if (ctx.pass == PASS_COLLECT) {
            CtlTextMlAnchor entry;
            entry.anchorId = s->state->anchorId;
            u32 n          = s->count < 127 ? s->count : 127;
            memcpy(entry.text, s->text, n * sizeof(wchar_t));
            entry.text[n] = 0;
            ctx.inst->anchors.Add(entry);
        }
        return;
    }
    if (ctx.pass != PASS_DRAW || anchor) {
        FitSnippet(ctx, s, nullptr);
        if (ctx.pass == PASS_PLACE && anchor && s->fit)
            MakeAnchorButton(ctx, *s);
        return;
    }
    TArray<HGrModel> models;
    FitSnippet(ctx, s, &models);
    if (models.Count())
        FrameSetLayerModels(ctx.frameId, models.Count(), models.Data(), CTLTEXTML_LAYER);
    for (HGrModel model : models)
        HandleClose(model);
}

static void HostImage (void * user, const ImagePlace & place) {
    const PassContext & ctx = *(const PassContext *)user;
    if (ctx.pass != PASS_PLACE)
        return;
    HGrTexture texture = nullptr;
    if (place.bullet) {
        texture = s_bulletTexture ? GrTextureDuplicate(s_bulletTexture) : nullptr;
    }
    else if (place.fromFile) {
        wchar_t path[3];
        if (MakeArchiveFilePath(place.index, path))
            texture = GrTextureCreateFromFile(path, CTLTEXTML_TEXTURE_FLAGS);
    }
    else if (place.index < ctx.inst->images.Count() && ctx.inst->images[place.index]) {
        texture = GrTextureDuplicate(ctx.inst->images[place.index]);
    }
    if (!texture)
        return;
    CtlImgTexture image;
    image.texture     = texture;
    image.extent      = FrameUv { place.viewSize[0] / place.artSize[0], place.viewSize[1] / place.artSize[1] };
    image.origin      = FrameUv { place.viewPos[0] / place.artSize[0], place.viewPos[1] / place.artSize[1] };
    image.naturalSize = Vec2 { place.x1 - place.x0, place.y1 - place.y0 };
    bool    anchor    = place.state && place.state->inAnchor && !AnchorsCollected(ctx);
    FrameId child     = FrameCreate(ctx.frameId, 0, anchor ? CTLTEXTML_CODE_ANCHOR_IMAGE : CTLTEXTML_CODE_IMAGE,
                                    CtlImgProc, &image, nullptr);
    HandleClose(texture);
    if (!child)
        return;
    if (anchor) {
        FrameSetMouseFlags(child, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
        FrameSetUserData(child, place.state->anchorId);
    }
    FrameSetRect(child, Vec2 { place.x0, place.y0 }, Vec2 { place.x1 - place.x0, place.y1 - place.y0 });
}

// One walk over the decoded text; the out rectangle starts inverted.
static void Walk (FrameId frameId, u32 style, CtlTextMlInstance * inst, EPass pass, const Rect & bounds,
                  Rect * out) {
    const wchar_t * text = Decoded(inst);
    if (!text)
        return;
    PassContext ctx  = { frameId, style, inst, pass };
    Host        host = {};
    host.user           = &ctx;
    host.baseFontHeight = FrameGetFontHeight(frameId);
    host.pixelSize      = FrameGetPixelSize();
    host.imageCount     = inst->images.Count();
    host.bullet         = s_bullet;
    host.fontHeight     = HostFontHeight;
    host.findStyle      = HostFindStyle;
    host.fileExists     = HostFileExists;
    host.snippet        = HostSnippet;
    host.image          = HostImage;
    Markup(inst->initial, host, bounds, out, text);
}

static void Place (const FrameMsgHdr * hdr, CtlTextMlInstance * inst, const FrameClientResizedData * placed) {
    inst->anchorParams.Clear();
    FrameDestroyChildren(hdr->frameId);
    if (!FrameIsValid(hdr->frameId))
        return;
    Walk(hdr->frameId, hdr->style, inst, PASS_PLACE, Rect { 0, 0, placed->width, placed->height }, nullptr);
}

static void Measure (const FrameMsgHdr * hdr, CtlTextMlInstance * inst, const FrameMeasureData * measure) {
    measure->size[0] = measure->size[1] = 0;
    if (!Decoded(inst))
        return;
    float width  = measure->availWidth > 0 ? measure->availWidth : CTLTEXTML_UNBOUNDED;
    float height = measure->availHeight > 0 ? measure->availHeight : CTLTEXTML_UNBOUNDED;
    Rect  out    = { width, height, 0, 0 };
    Walk(hdr->frameId, hdr->style, inst, PASS_MEASURE, Rect { 0, 0, width, height }, &out);
    if (out.x1 > out.x0 && out.y1 > out.y0) {
        measure->size[0] = out.x1 - out.x0;
        measure->size[1] = out.y1 - out.y0;
    }
}

static void TakeDecoded (const FrameMsgHdr * hdr, CtlTextMlInstance * inst, const FrameTextDecoded * decoded) {
    FrameId id = hdr->frameId;
    // A decode that a newer one overtook is of no use.
    if (inst->decodedStart != -1 || !inst->text.Count())
        return;
    inst->decodedStart = (i32)inst->text.Count();
    inst->text.Append(decoded->text, StrLen(decoded->text) + 1);
    if (inst->editOnDecode) {
        TArray<wchar_t> copy;
        copy.Append(decoded->text, StrLen(decoded->text) + 1);
        FrameNotify(id, CTLTEXTML_NOTIFY_EDIT, &copy, nullptr);
        if (!FrameIsValid(id))
            return;
        // The parent's text replaces the decoded one; an unterminated answer is cut where it ends.
        inst->text.Trim((unsigned)inst->decodedStart);
        unsigned length = 0;
        while (length < copy.Count() && copy[length])
            ++length;
        inst->text.Append(copy.Data(), length);
        inst->text.Add(L'\0');
    }
    FrameInvalidateLayout(id);
    FrameUpdateLayout(id);
    FrameClearContent(id);
    FrameNotify(id, CTLTEXTML_NOTIFY_DECODED, (void *)(uintptr_t)decoded->slot, nullptr);
    if (!FrameIsValid(id) || !(hdr->style & CTLTEXTML_STYLE_COLLECT_ANCHORS))
        return;
    inst->anchors.Clear();
    Rect bounds = { 0, 0, CTLTEXTML_UNBOUNDED, CTLTEXTML_UNBOUNDED };
    Walk(id, hdr->style, inst, PASS_COLLECT, bounds, nullptr);
    CtlTextMlAnchors list = { inst->anchors.Data(), inst->anchors.Count() };
    FrameNotify(id, CTLTEXTML_NOTIFY_ANCHORS, &list, nullptr);
}

static void ChildNotify (const FrameMsgHdr * hdr, CtlTextMlInstance * inst, const FrameNotifyRecord * record) {
    CtlTextMlAnchorNote note = { 0, record->data };
    if (record->childCode == CTLTEXTML_CODE_ANCHOR && record->notifyId == CTLTEXTBTN_NOTIFY_ACTIVATED) {
        u32 index = FrameGetUserData(record->childId);
        if (index >= inst->anchorParams.Count())
            return;
        note.anchorId = inst->anchorParams[index].anchorId;
    }
    else if (record->childCode == CTLTEXTML_CODE_ANCHOR_IMAGE && record->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN) {
        note.anchorId = FrameGetUserData(record->childId);
    }
    else {
        return;
    }
    FrameNotify(hdr->frameId, CTLTEXTML_NOTIFY_ANCHOR, &note, nullptr);
}

// The anchor buttons with the id, in child order.
static void AnchorText (const FrameMsgHdr * hdr, CtlTextMlInstance * inst, const CtlTextMlAnchorQuery * query,
                        wchar_t * buffer, bool stored) {
    ASSERT_TEXT(query && buffer, "buffer");
    if (!query->maxChars)
        return;
    buffer[0] = 0;
    u32 used  = 0;
    for (FrameId child = FrameGetRelative(hdr->frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child         = FrameGetRelative(hdr->frameId, FRAME_REL_NEXT_CHILD, child)) {
        if (FrameGetChildCode(child) != CTLTEXTML_CODE_ANCHOR)
            continue;
        u32 index = FrameGetUserData(child);
        if (index >= inst->anchorParams.Count() || inst->anchorParams[index].anchorId != query->anchorId)
            continue;
        if (stored) {
            StrCopy(buffer, inst->anchorParams[index].text, query->maxChars);
            return;
        }
        CtlTextBtnGetText(child, buffer + used, query->maxChars - used);
        used += StrLen(buffer + used);
        if (used + 1 >= query->maxChars)
            return;
    }
}

static void CopyOut (TArray<wchar_t> * out, const wchar_t * text) {
    ASSERT_TEXT(out, "result");
    out->Clear();
    if (!text)
        text = L"";
    out->Append(text, StrLen(text) + 1);
}

// Messages 89 to 92 and 94: a change of the initial state lays the text out again.
static void SetInitial (FrameId frameId, u32 * field, const void * data) {
    ASSERT_TEXT(data, "data");
    u32 value = *(const u32 *)data;
    if (*field == value)
        return;
    *field = value;
    Relayout(frameId);
}

i32 CtlTextMlProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            CtlTextMlInstance * inst = CtlInstanceCreate<CtlTextMlInstance>(hdr);
            inst->frameId            = id;
            memset(&inst->initial, 0, sizeof(inst->initial));
            inst->initial.linkColor        = 0xFF64BEEBu;
            inst->initial.anchorAttributes = 256;
            inst->initial.linkHoverColor   = 0xFF78D2FFu;
            inst->initial.textStyle        = -1;
            if (const wchar_t * coded = data ? *(const wchar_t * const *)data : nullptr)
                Decode(id, inst, coded, 0);
            FrameRegister(id, FRAME_MSG_FONT_SET);
            FrameSetGamepadFlags(id, 0, FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_SNAP);
            return 0;
        }

        case FRAME_MSG_DESTROY: {
            CtlTextMlInstance * inst = Instance(hdr);
            ReleaseImages(inst);
            CtlInstanceDestroy(hdr, inst);
            return 0;
        }

        case FRAME_MSG_BUILD_CONTENT: {
            const FrameBuildContent * build = (const FrameBuildContent *)data;
            if (build->layers & (1u << CTLTEXTML_LAYER))
                Walk(id, hdr->style, Instance(hdr), PASS_DRAW, Rect { 0, 0, build->width, build->height }, nullptr);
            return 0;
        }

        case FRAME_MSG_NOTIFY:
            ChildNotify(hdr, Instance(hdr), (const FrameNotifyRecord *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_CLIENT_RESIZED:
            Place(hdr, Instance(hdr), (const FrameClientResizedData *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_MEASURE:
            Measure(hdr, Instance(hdr), (const FrameMeasureData *)data);
            return 0;

        case FRAME_MSG_TEXT_STYLE:
            FrameClearContent(id);
            FrameUpdateLayout(id);
            return 0;

        case FRAME_MSG_TEXT_DECODED:
            TakeDecoded(hdr, Instance(hdr), (const FrameTextDecoded *)data);
            return 0;

        case FRAME_MSG_FONT_SET: {
            CtlTextMlInstance * inst  = Instance(hdr);
            const u32 *         words = (const u32 *)data;
            if (inst->text.Count())
                Decode(id, inst, nullptr, words ? words[1] : 0);
            return 0;
        }

        case CTLTEXTML_MSG_FLUSH: {
            CtlTextMlInstance * inst = Instance(hdr);
            if (inst->editOnDecode && Decoded(inst))
                Decode(id, inst, nullptr, 0);
            return 0;
        }

        case CTLTEXTML_MSG_GET_ANCHOR_TEXT:
        case CTLTEXTML_MSG_GET_ANCHOR_STORED_TEXT:
            AnchorText(hdr, Instance(hdr), (const CtlTextMlAnchorQuery *)data, (wchar_t *)result,
                       hdr->msgId == CTLTEXTML_MSG_GET_ANCHOR_STORED_TEXT);
            return 0;

        case CTLTEXTML_MSG_GET_TAIL:
            CopyOut((TArray<wchar_t> *)result, Decoded(Instance(hdr)));
            return 0;

        case CTLTEXTML_MSG_GET_BASE_TEXT: {
            CtlTextMlInstance * inst = Instance(hdr);
            CopyOut((TArray<wchar_t> *)result, inst->text.Count() ? inst->text.Data() : nullptr);
            return 0;
        }

        case CTLTEXTML_MSG_SET_LINK_COLOR:
            SetInitial(id, &Instance(hdr)->initial.linkColor, data);
            return 0;
        case CTLTEXTML_MSG_SET_ANCHOR_ATTRIBUTES:
            SetInitial(id, &Instance(hdr)->initial.anchorAttributes, data);
            return 0;
        case CTLTEXTML_MSG_SET_LINK_HOVER_COLOR:
            SetInitial(id, &Instance(hdr)->initial.linkHoverColor, data);
            return 0;
        case CTLTEXTML_MSG_SET_TEXT_COLOR:
            SetInitial(id, &Instance(hdr)->initial.textColor, data);
            return 0;
        case CTLTEXTML_MSG_SET_INITIAL_ATTRIBUTES:
            SetInitial(id, &Instance(hdr)->initial.attributes, data);
            return 0;

        case CTLTEXTML_MSG_SET_EDIT_ON_DECODE:
            ASSERT_TEXT(data, "data");
            Instance(hdr)->editOnDecode = *(const u32 *)data;
            return 0;

        case CTLTEXTML_MSG_SET_CODED_TEXT: {
            ASSERT_TEXT(data, "codedText");
            CtlTextMlInstance * inst = Instance(hdr);
            ReleaseImages(inst);
            Decode(id, inst, (const wchar_t *)data, 0);
            return 0;
        }

        case CTLTEXTML_MSG_SET_CODED_TEXT_IMAGES: {
            const CtlTextMlImagesMsg * msg = (const CtlTextMlImagesMsg *)data;
            ASSERT_TEXT(msg && msg->codedText, "msg.codedText");
            ASSERT_TEXT(!(msg->imageCount && !msg->imageFilenames), "!(msg.imageCount && !msg.imageFilenames)");
            CtlTextMlInstance * inst = Instance(hdr);
            ReleaseImages(inst);
            for (u32 i = 0; i < msg->imageCount; ++i) {
                const wchar_t * name = msg->imageFilenames[i];
                inst->images.Add(name ? GrTextureCreateFromFile(name, CTLTEXTML_TEXTURE_FLAGS) : nullptr);
            }
            Decode(id, inst, msg->codedText, 0);
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
void CtlTextMlFlush (FrameId frameId) {
    ASSERT(frameId);
    FrameSend(frameId, CTLTEXTML_MSG_FLUSH, nullptr, nullptr);
}

void CtlTextMlGetAnchorText (FrameId frameId, u32 anchorId, wchar_t * buffer, u32 maxChars) {
    ASSERT(frameId);
    ASSERT_TEXT(buffer, "buffer");
    CtlTextMlAnchorQuery query = { anchorId, maxChars };
    if (maxChars)
        buffer[0] = 0;
    FrameSend(frameId, CTLTEXTML_MSG_GET_ANCHOR_TEXT, &query, buffer);
}

void CtlTextMlGetAnchorStoredText (FrameId frameId, u32 anchorId, wchar_t * buffer, u32 maxChars) {
    ASSERT(frameId);
    ASSERT_TEXT(buffer, "buffer");
    CtlTextMlAnchorQuery query = { anchorId, maxChars };
    if (maxChars)
        buffer[0] = 0;
    FrameSend(frameId, CTLTEXTML_MSG_GET_ANCHOR_STORED_TEXT, &query, buffer);
}

void CtlTextMlGetTail (FrameId frameId, TArray<wchar_t> * text) {
    ASSERT(frameId);
    FrameSend(frameId, CTLTEXTML_MSG_GET_TAIL, nullptr, text);
}

void CtlTextMlGetBaseText (FrameId frameId, TArray<wchar_t> * text) {
    ASSERT(frameId);
    FrameSend(frameId, CTLTEXTML_MSG_GET_BASE_TEXT, nullptr, text);
}

void CtlTextMlSetLinkHoverColor (FrameId frameId, u32 argb) {
    ASSERT(frameId);
    FrameSend(frameId, CTLTEXTML_MSG_SET_LINK_HOVER_COLOR, &argb, nullptr);
}

void CtlTextMlSetEditOnDecode (FrameId frameId, u32 editOnDecode) {
    ASSERT(frameId);
    FrameSend(frameId, CTLTEXTML_MSG_SET_EDIT_ON_DECODE, &editOnDecode, nullptr);
}

void CtlTextMlSetInitialAttributes (FrameId frameId, u32 attributes) {
    ASSERT(frameId);
    FrameSend(frameId, CTLTEXTML_MSG_SET_INITIAL_ATTRIBUTES, &attributes, nullptr);
}

void CtlTextMlSetCodedText (FrameId frameId, const wchar_t * codedText) {
    ASSERT(frameId);
    ASSERT_TEXT(codedText, "codedText");
    FrameSend(frameId, CTLTEXTML_MSG_SET_CODED_TEXT, (void *)codedText, nullptr);
}

void CtlTextMlInitResources (const wchar_t * bulletFilename, const Vec2 & artSize, const Vec2 & viewPos,
                             const Vec2 & viewSize, const Vec2 & offset) {
    if (s_bulletTexture) {
        HandleClose(s_bulletTexture);
        s_bulletTexture = nullptr;
    }
    memset(&s_bullet, 0, sizeof(s_bullet));
    if (!bulletFilename)
        return;
    s_bulletTexture     = GrTextureCreateFromFile(bulletFilename, CTLTEXTML_TEXTURE_FLAGS);
    s_bullet.artSize[0] = artSize.x;
    s_bullet.artSize[1] = artSize.y;
    s_bullet.viewPos[0] = viewPos.x;
    s_bullet.viewPos[1] = viewPos.y;
    s_bullet.viewSize[0] = viewSize.x;
    s_bullet.viewSize[1] = viewSize.y;
    s_bullet.offset[0]  = offset.x;
    s_bullet.offset[1]  = offset.y;
}
