// FrameCache: the render cache: the frames' draw order and the draw commands, rebuilt only when something changed.
#include "Engine/Frame/FrameInt.h"

#include "Engine/Frame/FrameForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrRender.h"

#include <algorithm>
#include <new>
#include <math.h>

enum {
    CMD_DRAW_MODELS    = 0,
    CMD_RENDER_3D      = 1,
    CMD_INNER_VIEWPORT = 2,
    CMD_CLIP_VIEWPORT  = 3,
};
// One batch per layer position: backdrop and layer 0 share the first.
#define CACHE_BATCHES   FRAME_CONTENT_LAYERS

struct FramePass {
    u32  firstLayer;
    u32  lastLayer;
    bool inner;
};
static const FramePass s_passes[] = {
    { 0, 3, false },
    { 4, 8, true },
    { 9, 9, false },
};

static u32                  s_cacheCount;
static TArray<Frame *>      s_frameArray;
static TArray<FrameCacheCommand> s_commandArray;
static TArray<Frame *>      s_commandFrames;
static TArray<HGrModel>     s_modelArray;
static TArray<HGrModel>     s_batchArray[CACHE_BATCHES];
// One per draw command, in command order: the core keeps there what it computed for the batch, so that a
// picture of an unchanged interface is neither culled nor sorted again. Spare ones wait in the pool.
static TArray<GrRenderMemo *> s_memoArray;
static TArray<GrRenderMemo *> s_memoPool;
// The interface-show count: below zero, frames that go with the interface are not drawn.
static i32                  s_uiShowCount;
// Counts the drops of the draw order: a walk over the drawn frames that finds it unchanged knows the list it
// holds is still the list, without asking for it.
static u32                  s_orderStamp;

//============================================================================
// Resets
//============================================================================
void FrameCacheReset () {
    s_frameArray.Clear();
    ++s_orderStamp;
    // What lies under the pointer may have changed.
    FrameMouseInvalidateHover();
}

void FrameCacheDropCommands () {
    if (s_modelArray.Count())
        GrModelArrayUncache(s_modelArray.Count(), s_modelArray.Data());
    s_modelArray.Clear();
    s_commandFrames.Clear();
    s_commandArray.Clear();
    for (GrRenderMemo * memo : s_memoArray) {
        GrRenderMemoReset(memo);
        s_memoPool.Add(memo);
    }
    s_memoArray.Clear();
}

void FrameCacheBuild (Frame * frame) {
    frame->cache.m_level = 0;
    frame->cache.m_order = 0;
    ++s_cacheCount;
    FrameCacheReset();
}

void FrameCacheTeardown (Frame *) {
    ASSERT_TEXT(s_cacheCount, "s_cacheCount");
    FrameCacheReset();
    if (--s_cacheCount)
        return;
    FrameCacheDropCommands();
    s_frameArray.~TArray();
    new (&s_frameArray) TArray<Frame *>;
    s_commandArray.~TArray();
    new (&s_commandArray) TArray<FrameCacheCommand>;
    s_commandFrames.~TArray();
    new (&s_commandFrames) TArray<Frame *>;
    s_modelArray.~TArray();
    new (&s_modelArray) TArray<HGrModel>;
    for (GrRenderMemo * memo : s_memoPool)
        GrRenderMemoDestroy(memo);
    s_memoPool.~TArray();
    new (&s_memoPool) TArray<GrRenderMemo *>;
    s_memoArray.~TArray();
    new (&s_memoArray) TArray<GrRenderMemo *>;
    s_uiShowCount = 0;
}

void FrameCacheStateChanged (Frame * frame, u32 changed) {
    // While the interface is hidden this bit alone decides whether the frame is drawn.
    if ((changed & FRAME_STATE_HIDE_WITH_UI) && s_uiShowCount < 0)
        FrameCacheReset();
    if (!(changed & FRAME_STATE_HIDDEN_MASK))
        return;
    u32 now = frame->state & FRAME_STATE_HIDDEN_MASK;
    u32 was = (frame->state ^ changed) & FRAME_STATE_HIDDEN_MASK;
    if (!now != !was)
        FrameCacheReset();
}

void FrameShowUi (bool show) {
    i32 before = s_uiShowCount;
    s_uiShowCount += show ? 1 : -1;
    if ((before < 0) != (s_uiShowCount < 0))
        FrameCacheReset();
}

bool FrameIsUiShown () {
    return s_uiShowCount >= 0;
}

//============================================================================
// Draw order
//============================================================================
static bool IsDrawn (const Frame * frame) {
    for (const Frame * f = frame; f; f = FrameRelationParent(f))
        if (f->state & FRAME_STATE_HIDDEN_MASK)
            return false;
    return true;
}

static void AddTree (Frame * frame, u32 level, u32 * highest) {
    if (frame->state & FRAME_STATE_HIDDEN_MASK)
        return;
    if (!((frame->state & FRAME_STATE_HIDE_WITH_UI) && s_uiShowCount < 0)) {
        frame->cache.m_level = level;
        s_frameArray.Add(frame);
    }
    u32         inside    = level;
    u32         nextLevel = level + 1;
    bool        first     = true;
    i32         lastDepth = 0;
    TListBase & depth     = frame->relation.m_depthList;
    for (FrameRelation * rel = (FrameRelation *)depth.Head(); rel; rel = (FrameRelation *)depth.Next(rel)) {
        Frame * child = rel->m_frame;
        if (!child || (child->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
            continue;
        if (!first && rel->m_depth != lastDepth)
            nextLevel = inside + 1;
        first     = false;
        lastDepth = rel->m_depth;
        AddTree(child, nextLevel, &inside);
    }
    if (inside > *highest)
        *highest = inside;
}

static void BuildOrder () {
    s_frameArray.Clear();
    TArray<Frame *> overlays;
    TArray<Frame *> popups;
    FrameRelationCollectOverlays(&overlays);
    FrameRelationCollectPopups(&popups);
    u32 highest = 0;
    AddTree(FrameGetRoot(), 0, &highest);
    for (Frame * popup : popups) {
        if (IsDrawn(popup))
            AddTree(popup, highest + 1, &highest);
    }
    std::stable_sort(overlays.begin(), overlays.end(),
                     [] (const Frame * a, const Frame * b) { return a->relation.m_depth < b->relation.m_depth; });
    for (Frame * overlay : overlays) {
        if (IsDrawn(overlay))
            AddTree(overlay, highest + 1, &highest);
    }
    // Stable: frames of one level keep the tree's order, the order in which the routing finds them.
    std::stable_sort(s_frameArray.begin(), s_frameArray.end(),
                     [] (const Frame * a, const Frame * b) { return a->cache.m_level < b->cache.m_level; });
    for (u32 index = 0; index < s_frameArray.Count(); ++index)
        s_frameArray[index]->cache.m_order = index;
}

u32 FrameCacheGetLevel (Frame * frame) {
    ASSERT_TEXT(frame, "frame");
    if (!s_frameArray.Count()) {
        BuildOrder();
        FrameCacheDropCommands();
    }
    return frame->cache.m_level;
}

bool FrameCacheDrawnAfter (Frame * a, Frame * b) {
    ASSERT_TEXT(a && b, "frame");
    if (!s_frameArray.Count()) {
        BuildOrder();
        FrameCacheDropCommands();
    }
    return a->cache.m_order > b->cache.m_order;
}

const u32 * FrameCacheGetOrderStamp () {
    return &s_orderStamp;
}

Frame ** FrameCacheGetFrames (u32 * count) {
    ASSERT_TEXT(count, "count");
    if (!s_frameArray.Count()) {
        BuildOrder();
        FrameCacheDropCommands();
    }
    *count = s_frameArray.Count();
    return s_frameArray.Data();
}

//============================================================================
// Commands
//============================================================================
FrameRectF FrameCacheSnapOut (const FrameRectF & rect) {
    float p = FrameGetPixelSize();
    return { floorf(rect.x0 / p + 0.01f) * p, floorf(rect.y0 / p + 0.01f) * p, ceilf(rect.x1 / p - 0.01f) * p,
             ceilf(rect.y1 / p - 0.01f) * p };
}

static FrameRectF ViewportRect (const Frame * frame, bool inner) {
    return FrameCacheSnapOut(inner ? frame->rect.m_inner : FrameRectGetClip(frame));
}

static void AddCommand (u32 type, u32 first, u32 second) {
    s_commandArray.Add(FrameCacheCommand { type, first, second });
}

static u32 AddCommandFrame (Frame * frame) {
    return s_commandFrames.Add(frame);
}

static void FlushBatches () {
    for (TArray<HGrModel> & batch : s_batchArray) {
        if (!batch.Count())
            continue;
        u32 first = s_modelArray.Append(batch.Data(), batch.Count());
        GrModelArrayCache(batch.Count(), batch.Data());
        AddCommand(CMD_DRAW_MODELS, first, batch.Count());
        s_memoArray.Add(s_memoPool.Count() ? s_memoPool.Pop() : GrRenderMemoCreate());
        batch.Clear();
    }
}

static bool SameRect (const FrameRectF & a, const FrameRectF & b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

static void BuildCommands () {
    FrameCacheDropCommands();
    float      rootWidth, rootHeight;
    FrameGetRootSize(&rootWidth, &rootHeight);
    FrameRectF last      = {};
    bool       haveLast  = false;
    bool       lastDrawn = false;
    for (Frame * frame : s_frameArray) {
        u32  position = 0;
        bool view3d   = (frame->style & FRAME_STYLE_VIEW_3D) != 0;
        bool stop     = false;
        for (const FramePass & pass : s_passes) {
            if (stop)
                break;
            FrameRectF rect = ViewportRect(frame, pass.inner);
            if (!haveLast || !SameRect(rect, last)) {
                haveLast  = true;
                last      = rect;
                lastDrawn = fmaxf(rect.x0, 0) < fminf(rect.x1, rootWidth) &&
                            fmaxf(rect.y0, 0) < fminf(rect.y1, rootHeight);
                if (!lastDrawn)
                    continue;
                FlushBatches();
                AddCommand(pass.inner ? CMD_INNER_VIEWPORT : CMD_CLIP_VIEWPORT, AddCommandFrame(frame), 0);
            }
            else if (!lastDrawn)
                continue;
            if (pass.inner && view3d) {
                view3d = false;
                AddCommand(CMD_RENDER_3D, AddCommandFrame(frame), 0);
            }
            for (u32 layer = pass.firstLayer; layer <= pass.lastLayer; ++layer) {
                ASSERT(position < CACHE_BATCHES);
                TArray<HGrModel> & batch  = s_batchArray[position];
                unsigned           before = batch.Count();
                if (!FrameContentGather(frame, layer, &batch)) {
                    // A frame without this layer has none of the later ones; a 3-D view still draws its scene.
                    if (!view3d)
                        stop = true;
                    break;
                }
                if (batch.Count() > before)
                    ++position;
            }
        }
    }
    if (lastDrawn)
        FlushBatches();
    for (TArray<HGrModel> & batch : s_batchArray)
        batch.Clear();
}

//============================================================================
// Execution
//============================================================================
static bool DeviceViewport (const Frame * frame, bool inner, GrViewport * out) {
    float rootWidth, rootHeight;
    FrameGetRootSize(&rootWidth, &rootHeight);
    FrameRectF rect = ViewportRect(frame, inner);
    GrViewport viewport = { fmaxf(rect.x0 / rootWidth, 0.0f), fmaxf(rect.y0 / rootHeight, 0.0f),
                            fminf(rect.x1 / rootWidth, 1.0f), fminf(rect.y1 / rootHeight, 1.0f) };
    if (!(viewport.x1 >= viewport.x0) || !(viewport.y1 >= viewport.y0)) {
        LogPrint(LOG_PERF, inner ? "FrCache: ignored invalid client viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)"
                                 : "FrCache: ignored invalid frame viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)",
                 (double)viewport.x0, (double)viewport.y0, (double)viewport.x1, (double)viewport.y1);
        return false;
    }
    *out = viewport;
    return true;
}

static void Execute (float elapsed) {
    GrViewport current = { 0, 0, 1, 1 };
    unsigned   draw    = 0;
    for (unsigned i = 0; i < s_commandArray.Count(); ++i) {
        const FrameCacheCommand command = s_commandArray[i];
        switch (command.type) {
            case CMD_DRAW_MODELS:
                GrDeviceRenderModelsMemo(nullptr, s_memoArray[draw++], command.second,
                                         s_modelArray.Data() + command.first, 0);
                break;
            case CMD_RENDER_3D: {
                Frame * frame = s_commandFrames[command.first];
                if (frame->state & FRAME_STATE_NO_RENDER_3D)
                    break;
                FrameRender3d data = { elapsed, current.x0, current.y0, current.x1, current.y1 };
                FrameMsgDispatch(frame, FRAME_MSG_RENDER_3D, &data, nullptr);
                // A scene that changed the tree leaves commands naming frames that may be gone.
                if (!s_frameArray.Count() || !s_commandArray.Count())
                    i = s_commandArray.Count();
                break;
            }
            case CMD_INNER_VIEWPORT:
            case CMD_CLIP_VIEWPORT: {
                GrViewport viewport;
                if (DeviceViewport(s_commandFrames[command.first], command.type == CMD_INNER_VIEWPORT, &viewport)) {
                    current = viewport;
                    GrDeviceSetViewport(nullptr, viewport);
                }
                break;
            }
            default: ASSERT(false);
        }
    }
    GrDeviceSetViewport(nullptr, GrViewport { 0, 0, 1, 1 });
}

void FrameCacheRender (float elapsed) {
    if (!s_frameArray.Count()) {
        BuildOrder();
        BuildCommands();
    }
    else if (!s_commandArray.Count())
        BuildCommands();
    Execute(elapsed);
}

//============================================================================
// Test seam
//============================================================================
const FrameCacheCommand * FrameCacheGetCommandsForTest (u32 * count) {
    *count = s_commandArray.Count();
    return s_commandArray.Data();
}

u32 FrameCacheGetCommandFrameForTest (u32 index) {
    return s_commandFrames[index]->msg.m_id;
}

const HGrModel * FrameCacheGetModelsForTest (u32 * count) {
    *count = s_modelArray.Count();
    return s_modelArray.Data();
}

void FrameCacheGetBuiltForTest (bool * order, bool * commands) {
    *order    = s_frameArray.Count() != 0;
    *commands = s_commandArray.Count() != 0;
}
