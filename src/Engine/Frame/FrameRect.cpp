// FrameRect: placements turned into absolute rectangles by the layout queue, measuring, hit tests and point mapping.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <stddef.h>

// First in, first out; a parent queued before its children is laid out first.
static TList<Frame> s_queue(offsetof(Frame, rect.m_queueLink));

static const float kUnbounded = 100000.0f;

//============================================================================
// Small geometry
//============================================================================
static bool SameValue (float a, float b) {
    return fabsf(a - b) < 0.1f;
}
static bool SameRect (const FrameRectF & a, const FrameRectF & b) {
    return SameValue(a.x0, b.x0) && SameValue(a.y0, b.y0) && SameValue(a.x1, b.x1) && SameValue(a.y1, b.y1);
}
static bool SameSize (const FrameRectF & a, const FrameRectF & b) {
    return SameValue(a.x1 - a.x0, b.x1 - b.x0) && SameValue(a.y1 - a.y0, b.y1 - b.y0);
}
static FrameRectF RootRect () {
    return { 0.0f, 0.0f, FrameGetRootWidth(), FrameGetRootHeight() };
}
static FrameRectF SnapOut (const FrameRectF & r) {
    float g = FrameGetPixelSize();
    return { floorf(r.x0 / g + 0.01f) * g, floorf(r.y0 / g + 0.01f) * g, ceilf(r.x1 / g - 0.01f) * g,
             ceilf(r.y1 / g - 0.01f) * g };
}
// Every write of the inner rect goes here: the children's clip is snapped again at its next use.
static void SetInner (FrameRectPart & part, const FrameRectF & inner) {
    part.m_inner     = inner;
    part.m_snapEpoch = 0;
}

// Counts the pixel size's changes (never 0, the mark of a clip to snap again): a kept clip snapped in another
// epoch is stale.
static u32 s_snapEpoch = 1;

void FrameRectPixelSizeChanged () {
    if (!++s_snapEpoch)
        s_snapEpoch = 1;
}
// An empty cut keeps x0 = x1 and y0 = y1.
static FrameRectF Cut (const FrameRectF & a, const FrameRectF & b) {
    FrameRectF r = { fmaxf(a.x0, b.x0), fmaxf(a.y0, b.y0), fminf(a.x1, b.x1), fminf(a.y1, b.y1) };
    if (r.x1 < r.x0)
        r.x1 = r.x0;
    if (r.y1 < r.y0)
        r.y1 = r.y0;
    return r;
}

static Frame * Lookup (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return FrameLookup(frameId);
}

//============================================================================
// What the form part gives a frame placed by a form's control
//============================================================================
// The control's designed size in an area; 0, 0 without a control (most frames: the layout pass asks for each
// frame, so the answer is given here without the call).
static Vec2 FormDefaultSize (const Frame * frame, const Vec2 & area) {
    if (frame->form.m_ctlSpec == -1)
        return { 0.0f, 0.0f };
    return FrameFormGetSize(frame, area);
}
static Vec2 FormMinimumSize (const Frame * frame) {
    if (frame->form.m_ctlSpec == -1)
        return { 0.0f, 0.0f };
    return FrameFormGetDefaultSize(frame);
}
// The top-left corner's offset from the parent's client top-left, y downward; false without a control.
static bool FormPosition (const Frame * frame, const Frame * parent, const Vec2 & parentSize, const Vec2 & size,
                          Vec2 * position) {
    if (frame->form.m_ctlSpec == -1)
        return false;
    const FrameRectF & client = parent->rect.m_client;
    Vec2 origin = { roundf(client.x0), roundf(FrameGetRootHeight() - client.y1) };
    *position   = FrameFormGetPosition(frame, origin, parentSize, size);
    return true;
}

// The content part rebuilds resized layers and only moves the others.
static void ContentRectChanged (Frame * frame, bool outerResized, bool clientResized, bool clientMoved) {
    if (clientResized)
        FrameContentOnRectChange(frame, 0, 0);
    else if (outerResized)
        FrameContentOnRectChange(frame, 2, 0);
    else if (clientMoved)
        FrameContentOnRectChange(frame, 1, 0);
    else
        FrameContentOnRectChange(frame, 3, 0);
}

//============================================================================
// The queue
//============================================================================
void FrameRectQueue (Frame * frame) {
    if (!frame->rect.m_queueLink.IsLinked())
        s_queue.LinkTail(frame);
}

static void QueueChildren (Frame * frame) {
    TListBase & children = frame->relation.m_childList;
    for (FrameRelation * rel = (FrameRelation *)children.Head(); rel; rel = (FrameRelation *)children.Next(rel)) {
        if (rel->m_frame)
            FrameRectQueue(rel->m_frame);
    }
}

void FrameRectBuild (Frame * frame) {
    FrameRectPart & part = frame->rect;
    part.m_queueLink.Init();
    part.m_placement = { FRAME_PLACE_FROM_FORM, 0.0f, 0.0f, 0.0f, 0.0f };
    part.m_client    = {};
    SetInner(part, {});
    part.m_outer     = {};
    part.m_sizeHint[0] = part.m_sizeHint[1] = 0;
    part.m_defSize[0] = part.m_defSize[1] = 0;
    part.m_scroll[0] = part.m_scroll[1] = 0;
    FrameRectQueue(frame);
}

void FrameRectCreated (Frame * frame) {
    FrameId id = frame->msg.m_id;
    Frame * parent = FrameRelationParent(frame);
    FrameId parentId = parent ? parent->msg.m_id : 0;
    if (parent && (frame->style & FRAME_STYLE_REMEASURE_PARENT)) {
        FrameRectUpdateLayout(parent);
        if (!FrameIsValid(id))
            return;
        parent = parentId ? FrameTryLookup(parentId) : nullptr;
    }
    if (parent && (frame->style & FRAME_STYLE_REARRANGE_PARENT)) {
        FrameChangeState(parent, FRAME_STATE_RELAYOUT, 0, 0);
        FrameRectQueue(parent);
    }
}

void FrameRectTeardown (Frame * frame, Frame * parent) {
    frame->rect.m_queueLink.Unlink();
    if (!parent || (parent->state & FRAME_STATE_DESTROYING))
        return;
    FrameId parentId = parent->msg.m_id;
    if (frame->style & FRAME_STYLE_REMEASURE_PARENT) {
        FrameRectUpdateLayout(parent);
        parent = FrameTryLookup(parentId);
    }
    if (parent && (frame->style & FRAME_STYLE_REARRANGE_PARENT)) {
        FrameChangeState(parent, FRAME_STATE_RELAYOUT, 0, 0);
        FrameRectQueue(parent);
    }
}

//============================================================================
// Placement
//============================================================================
static Vec2 ClientSize (const Frame * frame) {
    return { frame->rect.m_client.x1 - frame->rect.m_client.x0, frame->rect.m_client.y1 - frame->rect.m_client.y0 };
}

// One axis of the edge words, in the parent's client extent.
static void AxisEdges (u32 flags, u32 lowBit, u32 highBit, float word0, float word1, float extent, float * e0,
                       float * e1) {
    bool low  = (flags & lowBit) != 0;
    bool high = (flags & highBit) != 0;
    if (low && high) {
        *e0 = word0;
        *e1 = fmaxf(extent - word1, word0);
    }
    else if (low) {
        *e0 = word0;
        *e1 = word1;
    }
    else if (high) {
        *e0 = extent - word0;
        *e1 = extent - word1;
    }
    else {
        *e0 = extent / 2 - word0;
        *e1 = extent / 2 + word1;
    }
}

// Relative to the parent's client origin, for a parent client size.
static FrameRectF PlacementRect (const Frame * frame, const Vec2 & parentSize) {
    const FramePlacement & p = frame->rect.m_placement;
    float x0, x1, y0, y1;
    AxisEdges(p.flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, p.x0, p.x1, parentSize.x, &x0, &x1);
    AxisEdges(p.flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, p.y0, p.y1, parentSize.y, &y0, &y1);
    return { fminf(x0, x1), fminf(y0, y1), x1, y1 };
}

static FrameRectF PlacementRectOf (const Frame * frame) {
    Frame * parent = FrameRelationParent(frame);
    if (!parent)
        return RootRect();
    return PlacementRect(frame, ClientSize(parent));
}

static void AxisEncode (u32 flags, u32 lowBit, u32 highBit, float offset, float size, float extent, float * word0,
                        float * word1) {
    bool low  = (flags & lowBit) != 0;
    bool high = (flags & highBit) != 0;
    if (low && high) {
        *word0 = offset;
        *word1 = extent - offset - size;
    }
    else if (low) {
        *word0 = offset;
        *word1 = offset + size;
    }
    else if (high) {
        *word0 = extent - offset;
        *word1 = extent - offset - size;
    }
    else {
        *word0 = extent / 2 - offset;
        *word1 = offset + size - extent / 2;
    }
}

void FrameSetPlacement (FrameId frameId, const Vec2 & offset, const Vec2 & size, u32 flags) {
    Frame * frame  = Lookup(frameId);
    Frame * parent = FrameRelationParent(frame);
    if (!parent)
        return;
    Vec2             extent = ClientSize(parent);
    FramePlacement & p      = frame->rect.m_placement;
    p.flags                 = flags;
    AxisEncode(flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, offset.x, size.x, extent.x, &p.x0, &p.x1);
    AxisEncode(flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, offset.y, size.y, extent.y, &p.y0, &p.y1);
    FrameRectQueue(frame);
}

void FrameSetRect (FrameId frameId, const Vec2 & position, const Vec2 & size) {
    FrameSetPlacement(frameId, position, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

void FrameMoveTo (FrameId frameId, const Vec2 & position) {
    Frame *    frame = Lookup(frameId);
    FrameRectF rel   = PlacementRectOf(frame);
    float      w = rel.x1 - rel.x0, h = rel.y1 - rel.y0;
    frame->rect.m_placement = { FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, position.x, position.y, position.x + w,
                                position.y + h };
    FrameRectQueue(frame);
}

// The user drags a window by its top-left corner, measured from the parent's left and down from its top.
void FrameRectDragTo (Frame * frame, const Vec2 & point) {
    FrameRectF rel   = PlacementRectOf(frame);
    float      w     = rel.x1 - rel.x0, h = rel.y1 - rel.y0;
    u32        flags = FRAME_PLACE_LEFT | FRAME_PLACE_TOP | (frame->rect.m_placement.flags & FRAME_PLACE_CARRIED);
    frame->rect.m_placement = { flags, point.x, point.y + h, point.x + w, point.y };
    FrameRectQueue(frame);
}

Vec2 FrameRectGetDragPoint (const Frame * frame) {
    Frame *    parent = FrameRelationParent(frame);
    FrameRectF pc     = parent ? parent->rect.m_client : RootRect();
    return { frame->rect.m_outer.x0 - pc.x0, pc.y1 - frame->rect.m_outer.y1 };
}

void FrameSetPosition (FrameId frameId, const FramePlacement & placement) {
    Frame * frame          = Lookup(frameId);
    frame->rect.m_placement = placement;
    FrameRectQueue(frame);
}

void FrameGetPosition (FrameId frameId, FramePlacement * placement) {
    ASSERT(placement);
    *placement = Lookup(frameId)->rect.m_placement;
}

// Keeps the axis's anchoring: the low edge, the high edge or the centre stays put.
static void AxisResize (u32 flags, u32 lowBit, u32 highBit, float length, float * word0, float * word1) {
    bool low  = (flags & lowBit) != 0;
    bool high = (flags & highBit) != 0;
    if (length < 0)
        length = 1;
    if (low && high)
        return;
    if (low)
        *word1 = *word0 + length;
    else if (high)
        *word0 = *word1 + length;
    else {
        float half = (*word1 - *word0) / 2;
        *word0     = length / 2 - half;
        *word1     = length / 2 + half;
    }
}

void FrameSetWidth (FrameId frameId, float width) {
    Frame *          frame = Lookup(frameId);
    FramePlacement & p     = frame->rect.m_placement;
    AxisResize(p.flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, width, &p.x0, &p.x1);
    FrameRectQueue(frame);
}

void FrameSetHeight (FrameId frameId, float height) {
    Frame *          frame = Lookup(frameId);
    FramePlacement & p     = frame->rect.m_placement;
    AxisResize(p.flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, height, &p.y0, &p.y1);
    FrameRectQueue(frame);
}

void FrameSetSize (FrameId frameId, const Vec2 & dims) {
    Frame *          frame = Lookup(frameId);
    FramePlacement & p     = frame->rect.m_placement;
    AxisResize(p.flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, dims.x, &p.x0, &p.x1);
    AxisResize(p.flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, dims.y, &p.y0, &p.y1);
    FrameRectQueue(frame);
}

static void SetPair (Frame * frame, i16 * pair, i16 width, i16 height) {
    if (pair[0] == width && pair[1] == height)
        return;
    pair[0] = width;
    pair[1] = height;
    FrameRectQueue(frame);
}

void FrameSetDefSize (FrameId frameId, i16 width, i16 height) {
    Frame * frame = Lookup(frameId);
    SetPair(frame, frame->rect.m_defSize, width, height);
}

void FrameSetSizeHint (FrameId frameId, i16 width, i16 height) {
    Frame * frame = Lookup(frameId);
    SetPair(frame, frame->rect.m_sizeHint, width, height);
}

Vec2 FrameGetDefaultSize (const Frame * frame) {
    Vec2 size = { (float)frame->rect.m_defSize[0], (float)frame->rect.m_defSize[1] };
    if (!size.x || !size.y) {
        Vec2 least = FormMinimumSize(frame);
        if (!size.x)
            size.x = least.x;
        if (!size.y)
            size.y = least.y;
    }
    return size;
}

void FrameGetSize (Vec2 * dims, FrameId frameId) {
    ASSERT(dims);
    *dims = FrameGetDefaultSize(Lookup(frameId));
}

void FrameSetScrollOffset (FrameId frameId, i32 x, i32 y) {
    Frame *         frame = Lookup(frameId);
    FrameRectPart & part  = frame->rect;
    bool            first = !(frame->state & FRAME_STATE_SCROLLED);
    if (part.m_scroll[0] != x || part.m_scroll[1] != y || first) {
        part.m_scroll[0] = x;
        part.m_scroll[1] = y;
        if (first) {
            FrameChangeState(frame, FRAME_STATE_SCROLLED, 0, 0);
            FrameRectQueue(frame);
        }
    }
    QueueChildren(frame);
}

void FrameInvalidateLayout (FrameId frameId) {
    Frame * frame = Lookup(frameId);
    FrameChangeState(frame, FRAME_STATE_RELAYOUT, 0, 0);
    FrameRectQueue(frame);
}

void FrameRectUpdateLayout (Frame * frame) {
    FrameId id = frame->msg.m_id;
    if (Frame * parent = FrameRelationParent(frame)) {
        FrameId parentId = parent->msg.m_id;
        if (frame->style & FRAME_STYLE_REMEASURE_PARENT)
            FrameRectUpdateLayout(parent);
        parent = FrameTryLookup(parentId);
        if (!FrameIsValid(id))
            return;
        if (parent && (frame->style & FRAME_STYLE_REARRANGE_PARENT)) {
            FrameChangeState(parent, FRAME_STATE_RELAYOUT, 0, 0);
            FrameRectQueue(parent);
        }
    }
    FrameMsgNotify(frame, FRAME_NOTIFY_LAYOUT, nullptr, nullptr);
    frame = FrameTryLookup(id);
    if (!frame)
        return;
    Frame *    parent = FrameRelationParent(frame);
    FrameRectF rel    = PlacementRectOf(frame);
    Vec2       form   = FormDefaultSize(frame, parent ? ClientSize(parent) : Vec2{ 0, 0 });
    if ((rel.x1 - rel.x0 == 0 && !form.x) || (rel.y1 - rel.y0 == 0 && !form.y))
        FrameRectQueue(frame);
}

void FrameUpdateLayout (FrameId frameId) {
    FrameRectUpdateLayout(Lookup(frameId));
}

//============================================================================
// Measuring
//============================================================================
static FrameNcExtents Extents (Frame * frame) {
    FrameNcExtents e = {};
    FrameMsgDispatch(frame, FRAME_MSG_NC_EXTENTS, nullptr, &e);
    return e;
}

Vec2 FrameRectMeasure (Frame * frame, float aw, float ah) {
    FrameId id  = frame->msg.m_id;
    Vec2    def = FrameGetDefaultSize(frame);
    aw          = aw <= 0 ? kUnbounded : fmaxf(aw, def.x);
    ah          = ah <= 0 ? kUnbounded : fmaxf(ah, def.y);
    FrameNcExtents e = Extents(frame);
    if (!FrameIsValid(id))
        return { 0, 0 };
    aw = fmaxf(0, aw - e.left - e.right);
    ah = fmaxf(0, ah - e.bottom - e.top);
    float            size[2] = { 0, 0 };
    FrameMeasureData data    = { aw, ah, size };
    FrameMsgDispatch(frame, FRAME_MSG_MEASURE, &data, nullptr);
    frame = FrameTryLookup(id);
    if (!frame)
        return { 0, 0 };
    if (!size[0] || !size[1]) {
        Vec2 form = FormDefaultSize(frame, { aw, ah });
        if (!size[0])
            size[0] = fminf(form.x, aw);
        if (!size[1])
            size[1] = fminf(form.y, ah);
    }
    if (!size[0] || !size[1]) {
        Vec2 anchored = FrameAnchorMeasure(frame, aw, ah);
        if (!size[0])
            size[0] = anchored.x;
        if (!size[1])
            size[1] = anchored.y;
    }
    return { size[0] + e.left + e.right, size[1] + e.bottom + e.top };
}

void FrameMeasure (FrameId frameId, const Vec2 & available, Vec2 * size) {
    ASSERT(size);
    *size = FrameRectMeasure(Lookup(frameId), available.x, available.y);
}

void FrameGetPreferredSize (FrameId frameId, Vec2 * size) {
    FrameMeasure(frameId, { 0, 0 }, size);
}

void FrameGetNonclientExtents (FrameNcExtents * extents, FrameId frameId) {
    ASSERT(extents);
    *extents = Extents(Lookup(frameId));
}

//============================================================================
// The layout pass
//============================================================================
// Absolute; the frame may be gone afterwards (measuring sends messages).
static FrameRectF DesiredRect (Frame * frame) {
    Frame * parent = FrameRelationParent(frame);
    if (!parent)
        return RootRect();
    if (frame->style & FRAME_STYLE_FILL)
        return parent->rect.m_client;
    FrameId    id         = frame->msg.m_id;
    Vec2       parentSize = ClientSize(parent);
    parentSize            = { roundf(parentSize.x), roundf(parentSize.y) };
    FrameRectF rel        = PlacementRect(frame, parentSize);
    float      w = rel.x1 - rel.x0, h = rel.y1 - rel.y0;
    if (!w || !h) {
        Vec2 form = FormDefaultSize(frame, parentSize);
        if (!w)
            w = form.x;
        if (!h)
            h = form.y;
    }
    if (!w || !h) {
        Vec2 measured = FrameRectMeasure(frame, w ? w : FrameGetRootWidth(), h ? h : FrameGetRootHeight());
        if (!FrameIsValid(id))
            return {};
        if (!w)
            w = measured.x;
        if (!h)
            h = measured.y;
    }
    Vec2 def = FrameGetDefaultSize(frame);
    w        = fmaxf(def.x, w);
    h        = fmaxf(def.y, h);

    const FramePlacement & p = frame->rect.m_placement;
    float                  x = rel.x0, y = rel.y0;
    Vec2                   formPos;
    if ((p.flags & FRAME_PLACE_FROM_FORM) && FormPosition(frame, parent, parentSize, { w, h }, &formPos)) {
        x = formPos.x;
        y = parentSize.y - formPos.y - h;
    }
    else if ((p.flags & FRAME_PLACE_TOP) && rel.y1 - rel.y0 == 0)
        y = rel.y0 - h;     // hangs down from the top edge

    if ((frame->style & (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP)) == (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP)) {
        x = FrameGetRootWidth() / 2 - w / 2;
        y = FrameGetRootHeight() / 2 - h / 2;
    }
    else {
        x += parent->rect.m_client.x0 + (float)parent->rect.m_scroll[0];
        y += parent->rect.m_client.y0 + (float)parent->rect.m_scroll[1];
    }
    return { fminf(x, x + w), fminf(y, y + h), x + w, y + h };
}

// The parent's snapped inner rect is kept: it changes only at layout or with the pixel size, and the routing asks
// for it once per frame on every pointer move.
static inline FrameRectF ClipOf (const Frame * frame) {
    FrameRelation * parent = frame->relation.m_parent;
    if (!parent || (frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
        return RootRect();
    FrameRectPart & part = parent->m_frame->rect;
    if (part.m_snapEpoch != s_snapEpoch) {
        part.m_innerSnapped = SnapOut(part.m_inner);
        part.m_snapEpoch    = s_snapEpoch;
    }
    return part.m_innerSnapped;
}

FrameRectF FrameRectGetClip (const Frame * frame) {
    return ClipOf(frame);
}

static bool Meets (const FrameRectF & a, const FrameRectF & b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Pushes a popup back onto the root, then clamps it there.
static FrameRectF OntoRoot (const FrameRectF & r) {
    float rw = FrameGetRootWidth(), rh = FrameGetRootHeight();
    float dx = r.x0 < 0 ? -r.x0 : r.x1 > rw ? -(r.x1 - rw) : 0;
    float dy = r.y0 < 0 ? -r.y0 : r.y1 > rh ? -(r.y1 - rh) : 0;
    return { fmaxf(0, r.x0 + dx), fmaxf(0, r.y0 + dy), fminf(rw, r.x1 + dx), fminf(rh, r.y1 + dy) };
}

// False when the frame is gone.
static bool ApplyRect (Frame * frame, FrameRectF r) {
    FrameId         id     = frame->msg.m_id;
    FrameRectPart & part   = frame->rect;
    Frame *         parent = FrameRelationParent(frame);
    if (frame->style & FRAME_STYLE_POPUP)
        r = OntoRoot(r);

    bool outerChanged = !SameRect(r, part.m_outer);
    bool outerResized = outerChanged && !SameSize(r, part.m_outer);
    if (outerChanged)
        part.m_outer = r;

    bool clipped = !Meets(part.m_outer, FrameRectGetClip(frame));
    if (clipped != ((frame->state & FRAME_STATE_CLIPPED) != 0))
        FrameChangeState(frame, clipped ? FRAME_STATE_CLIPPED : 0, clipped ? 0 : FRAME_STATE_CLIPPED, 0);

    FrameNcExtents e = Extents(frame);
    if (!FrameIsValid(id))
        return false;
    FrameRectF client = { part.m_outer.x0 + e.left, part.m_outer.y0 + e.bottom, part.m_outer.x1 - e.right,
                          part.m_outer.y1 - e.top };
    if (client.x1 < client.x0)
        client.x0 = client.x1;
    if (client.y1 < client.y0)
        client.y0 = client.y1;
    bool clientChanged = !SameRect(client, part.m_client);
    bool clientResized = clientChanged && !SameSize(client, part.m_client);
    if (clientChanged)
        part.m_client = client;

    FrameRectF inner;
    if (!parent)
        inner = RootRect();
    else if ((frame->style & FRAME_STYLE_VIEW_3D) || (frame->state & FRAME_STATE_SCROLLED))
        inner = Cut(part.m_client, parent->rect.m_inner);
    else if (frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
        inner = RootRect();
    else
        inner = parent->rect.m_inner;
    bool innerChanged = !SameRect(inner, part.m_inner);
    if (innerChanged)
        SetInner(part, inner);

    if (outerChanged || clientChanged || innerChanged)
        ContentRectChanged(frame, outerResized, clientResized, clientChanged || innerChanged);

    if (clientChanged || innerChanged)
        QueueChildren(frame);

    if (clientResized || (frame->state & FRAME_STATE_RELAYOUT)) {
        FrameChangeState(frame, 0, FRAME_STATE_RELAYOUT, 0);
        FrameClientResizedData data = {
            part.m_client.x1 - part.m_client.x0, part.m_client.y1 - part.m_client.y0,
            part.m_outer.x0 - part.m_client.x0,  part.m_outer.y0 - part.m_client.y0,
            part.m_outer.x1 - part.m_client.x0,  part.m_outer.y1 - part.m_client.y0,
        };
        FrameMsgDispatch(frame, FRAME_MSG_CLIENT_RESIZED, &data, nullptr);
        if (!FrameIsValid(id))
            return false;
        parent = FrameRelationParent(frame);
    }

    if (parent && (outerChanged || !(frame->state & FRAME_STATE_LAID_OUT))) {
        const FrameRectF & pc   = parent->rect.m_client;
        FramePlacedData    data = {
            part.m_outer.x0 - pc.x0, part.m_outer.y0 - pc.y0, part.m_outer.x1 - part.m_outer.x0,
            part.m_outer.y1 - part.m_outer.y0, pc.x1 - pc.x0, pc.y1 - pc.y0,
        };
        FrameMsgDispatch(frame, FRAME_MSG_PLACED, &data, nullptr);
        if (!FrameIsValid(id))
            return false;
    }
    return true;
}

void FrameLayoutProcess () {
    while (Frame * frame = s_queue.Head()) {
        s_queue.Unlink(frame);
        Frame * parent = FrameRelationParent(frame);
        if (parent && !(parent->state & FRAME_STATE_LAID_OUT))
            continue;
        FrameId    id = frame->msg.m_id;
        FrameRectF r  = DesiredRect(frame);
        if (!FrameIsValid(id) || !ApplyRect(frame, r))
            continue;
        // Most frames have no layout items: the anchor part is asked only by those that have.
        if (frame->anchor.m_items.Count()) {
            FrameAnchorArrange(frame, frame->rect.m_client.x1 - frame->rect.m_client.x0,
                               frame->rect.m_client.y1 - frame->rect.m_client.y0);
            frame = FrameTryLookup(id);
        }
        if (frame)
            FrameChangeState(frame, FRAME_STATE_LAID_OUT, 0, 0);
    }
}

static void RelayoutTree (Frame * frame) {
    FrameChangeState(frame, 0, FRAME_STATE_LAID_OUT, 0);
    frame->rect.m_client = {};
    SetInner(frame->rect, {});
    frame->rect.m_outer  = {};
    FrameRectQueue(frame);
    TListBase & children = frame->relation.m_childList;
    for (FrameRelation * rel = (FrameRelation *)children.Head(); rel; rel = (FrameRelation *)children.Next(rel)) {
        if (rel->m_frame)
            RelayoutTree(rel->m_frame);
    }
}

void FrameRelayoutAll () {
    if (Frame * root = FrameGetRoot())
        RelayoutTree(root);
}

//============================================================================
// Queries and point mapping
//============================================================================
void FrameGetRect (FrameRectF * rect, FrameId frameId) {
    ASSERT(rect);
    *rect = Lookup(frameId)->rect.m_inner;
}

void FrameGetRootRect (FrameRectF * rect) {
    ASSERT(rect);
    *rect = RootRect();
}

void FrameGetRectInfo (FrameRectInfo * info, FrameId frameId) {
    ASSERT(info);
    Frame *            frame  = Lookup(frameId);
    Frame *            parent = FrameRelationParent(frame);
    const FrameRectF & outer  = frame->rect.m_outer;
    FrameRectF         pc     = parent ? parent->rect.m_client : RootRect();
    *info = { outer.x0 - pc.x0, outer.y0 - pc.y0, outer.x1 - outer.x0, outer.y1 - outer.y0, pc.x1 - pc.x0,
              pc.y1 - pc.y0 };
}

void FrameMapPoint (FrameId srcFrameId, FrameId dstFrameId, const Vec2 & point, Vec2 * out) {
    ASSERT(out);
    ASSERT_TEXT(srcFrameId != dstFrameId, "srcFrameId != dstFrameId");
    const FrameRectF & src = Lookup(srcFrameId)->rect.m_client;
    const FrameRectF & dst = Lookup(dstFrameId)->rect.m_client;
    *out                   = { point.x + src.x0 - dst.x0, point.y + src.y0 - dst.y0 };
}

void FrameMapNormalizedPoint (Vec2 * out, FrameId frameId, const Vec2 & point) {
    ASSERT(out);
    Vec2 size = ClientSize(Lookup(frameId));
    *out      = { size.x ? point.x / size.x * 2 - 1 : 0.0f, size.y ? point.y / size.y * 2 - 1 : 0.0f };
}

void FrameUnmapNormalizedPoint (Vec2 * out, FrameId frameId, const Vec2 & point) {
    ASSERT(out);
    Vec2 size = ClientSize(Lookup(frameId));
    *out      = { (point.x + 1) / 2 * size.x, (point.y + 1) / 2 * size.y };
}

//============================================================================
// Hit tests
//============================================================================
static bool InsideHalfOpen (const FrameRectF & r, const Vec2 & p) {
    return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1;
}

// Messages 23 and then 22 refine the starting code.
static u32 AskHandlers (Frame * frame, const Vec2 & p, u32 code) {
    FrameId            id    = frame->msg.m_id;
    const FrameRectF & outer = frame->rect.m_outer;
    FrameHitTestData   nc    = { p.x - outer.x0, p.y - outer.y0, outer.x1 - outer.x0, outer.y1 - outer.y0, &code };
    FrameMsgDispatch(frame, FRAME_MSG_NC_HIT_TEST, &nc, nullptr);
    if (code != 1)
        return code;
    frame = FrameTryLookup(id);
    if (!frame)
        return 0;
    const FrameRectF & client = frame->rect.m_client;
    FrameHitTestData   data   = { p.x - client.x0, p.y - client.y0, client.x1 - client.x0, client.y1 - client.y0,
                                  &code };
    FrameMsgDispatch(frame, FRAME_MSG_HIT_TEST, &data, nullptr);
    return code;
}

u32 FrameRectHitTest (Frame * frame, const Vec2 & point) {
    if (!InsideHalfOpen(ClipOf(frame), point))
        return 0;
    return AskHandlers(frame, point, InsideHalfOpen(frame->rect.m_outer, point) ? 1 : 0);
}

static Vec2 Clamp (const FrameRectF & r, const Vec2 & p) {
    return { fminf(fmaxf(p.x, r.x0), r.x1), fminf(fmaxf(p.y, r.y0), r.y1) };
}

u32 FrameRectHitTestNear (Frame * frame, const Vec2 & point, float radiusSq, float * distanceSq) {
    ASSERT(distanceSq);
    Vec2  p  = Clamp(ClipOf(frame), point);
    float dx = p.x - point.x, dy = p.y - point.y;
    if (dx * dx + dy * dy > radiusSq)
        return 0;
    Vec2 q      = Clamp(frame->rect.m_outer, p);
    dx          = q.x - p.x;
    dy          = q.y - p.y;
    *distanceSq = dx * dx + dy * dy;
    return AskHandlers(frame, q, *distanceSq <= radiusSq ? 1 : 0);
}

//============================================================================
// Drawing transforms
//============================================================================
// The area, snapped outwards, fills the unit square; content comes in client units.
static void SetDrawTransform (const Frame * frame, const FrameRectF & area) {
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    FrameRectF r = SnapOut(area);
    // An empty area shows nothing: no scale can map it.
    if (!(r.x0 < r.x1) || !(r.y0 < r.y1))
        return;
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, { r.x0, r.y0, r.x1, r.y1 }, 1.0f);
    float g = FrameGetPixelSize();
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, { roundf(frame->rect.m_client.x0 / g) * g,
                                                    roundf(frame->rect.m_client.y0 / g) * g, 0 });
}

void FrameRectSetClipTransform (const Frame * frame) {
    SetDrawTransform(frame, FrameRectGetClip(frame));
}

void FrameRectSetInnerTransform (const Frame * frame) {
    SetDrawTransform(frame, frame->rect.m_inner);
}

// A 3-D view over the client rect. Flags name what the angle spans; with any, the angle is first taken as the
// diagonal of a 4:3 frame.
void FrameSetPerspective (FrameId frameId, float fov, float zFar, u32 flags) {
    ASSERT_TEXT(fov > 0.0f, "fov > 0.0f");
    ASSERT_TEXT(zFar > 0.0f, "zFar > 0.0f");
    ASSERT(flags <= GR_PERSPECTIVE_VERTICAL);
    Frame * frame = Lookup(frameId);
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    Vec2 size = ClientSize(frame);
    if (!(size.x > 0) || !(size.y > 0))
        return;
    if (flags)
        fov = GrTransformConvertFov(fov, 1.3333334f, GR_PERSPECTIVE_DIAGONAL, flags);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, fov, zFar, size.x / size.y, flags);
}
