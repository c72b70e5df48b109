// FrameAnchor: anchor layouts, which place a frame's children at nine anchors or beside one another.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <new>

namespace IFrame {

// One arrange or measure: the area, the nine regions and what was placed so far.
struct CAnchorState {
    float              W, H;
    FrameRectF         regions[9];
    TArray<i32>        codes;
    TArray<u32>        flags;
    TArray<FrameRectF> rects;
    TArray<i32>        slots;      // per item: its entry in the arrays, -1 when it was skipped
    unsigned           current;    // the item being measured
    float              gap;

    CAnchorState (float width, float height)
        : W(width), H(height), codes(16), flags(16), rects(16), slots(16), current(0) {
        const float px[9] = { W / 2, 0, W, W / 2, 0, W, W / 2, 0, W };
        const float py[9] = { 0, 0, 0, H / 2, H / 2, H / 2, H, H, H };
        for (unsigned i = 0; i < 9; ++i)
            regions[i] = { px[i], py[i], px[i], py[i] };
        gap = FrameTextStyleGetFontHeight(0);
    }
};

class CLayoutItem {
public:
    virtual ~CLayoutItem () {}
    virtual void Measure (CAnchorState *, Vec2 *) {}
    virtual void Place (CAnchorState * state, Frame *, bool) { state->slots.Add(-1); }
};

class CAnchor : public CLayoutItem {
public:
    CAnchor (i32 childCode, u32 flags, i32 siblingKey)
        : m_childCode(childCode), m_flags(flags), m_siblingKey(siblingKey), m_pairA{ 0, 0 }, m_pairB{ 0, 0 } {}
    void Measure (CAnchorState * state, Vec2 * size) override;
    void Place (CAnchorState * state, Frame * frame, bool arrange) override;

private:
    i32  m_childCode;
    u32  m_flags;
    i32  m_siblingKey;
    Vec2 m_pairA;
    Vec2 m_pairB;
};

}   // namespace IFrame

using namespace IFrame;

//============================================================================
// Regions
//============================================================================
static unsigned AnchorIndex (u32 flags) {
    unsigned column = (flags & FRAME_ANCHOR_LEFT) ? 1 : (flags & FRAME_ANCHOR_RIGHT) ? 2 : 0;
    if (flags & FRAME_ANCHOR_BOTTOM)
        return column;
    if (flags & FRAME_ANCHOR_TOP)
        return 6 + column;
    return 3 + column;
}

static bool CentreColumn (unsigned index) {
    return index == 0 || index == 3 || index == 6;
}
static bool MiddleRow (unsigned index) {
    return index >= 3 && index <= 5;
}

static float RegionWidth (const CAnchorState * s, unsigned i) {
    const FrameRectF & r = s->regions[i];
    if (CentreColumn(i))
        return 2 * fmaxf(r.x1 - s->W / 2, s->W / 2 - r.x0);
    return r.x1 - r.x0;
}
static float RegionHeight (const CAnchorState * s, unsigned i) {
    const FrameRectF & r = s->regions[i];
    if (MiddleRow(i))
        return 2 * fmaxf(r.y1 - s->H / 2, s->H / 2 - r.y0);
    return r.y1 - r.y0;
}
static bool RegionFilled (const CAnchorState * s, unsigned i) {
    return RegionWidth(s, i) > 0 && RegionHeight(s, i) > 0;
}

// One row (side, middle, side) by widths, or one column by heights.
static float LineNeed (const CAnchorState * s, const unsigned (&line)[3], bool across) {
    auto     extent = [&](unsigned i) { return across ? RegionWidth(s, i) : RegionHeight(s, i); };
    unsigned n      = RegionFilled(s, line[0]) + RegionFilled(s, line[2]);
    float    total;
    if (!RegionFilled(s, line[1])) {
        if (!n)
            return 0;
        total = extent(line[0]) + extent(line[2]);
    }
    else {
        n += 1;
        total = extent(line[1]) + 2 * fmaxf(extent(line[0]), extent(line[2]));
    }
    return (float)(n - 1) * s->gap + total;
}

// The sibling's entry in the arrays for an item whose own entry is slot (its end when the item was skipped).
static i32 SiblingEntry (const CAnchorState * s, i32 key, unsigned end) {
    if (key == -1)
        return (i32)end - 1;
    for (unsigned i = end; i--;) {
        if (s->codes[i] == key)
            return (i32)i;
    }
    return -1;
}

static void Grow (FrameRectF * r, const FrameRectF & add) {
    r->x0 = fminf(r->x0, add.x0);
    r->y0 = fminf(r->y0, add.y0);
    r->x1 = fmaxf(r->x1, add.x1);
    r->y1 = fmaxf(r->y1, add.y1);
}

//============================================================================
// Placing one anchor
//============================================================================
void CAnchor::Place (CAnchorState * s, Frame * frame, bool arrange) {
    // A handler run by measuring a child may end this item with its frame: nothing of it is read after.
    const i32  code = m_childCode;
    const u32  f    = m_flags;
    const i32  key  = m_siblingKey;
    const Vec2 pairA = m_pairA, pairB = m_pairB;

    FrameId childId = FrameGetChild(frame->msg.m_id, code);
    Frame * child   = childId ? FrameTryLookup(childId) : nullptr;
    if (!arrange && child && (child->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))) {
        s->slots.Add(-1);
        return;
    }
    const float W = s->W, H = s->H;
    float       ox = 0, oy = 0;
    if (f & FRAME_ANCHOR_OFFSET) {
        ox = pairA.x;
        oy = pairA.y;
    }
    float gap = (f & FRAME_ANCHOR_GAP) ? s->gap : 0;

    i32        sib = SiblingEntry(s, key, s->codes.Count());
    FrameRectF SR  = sib >= 0 ? s->rects[(unsigned)sib] : FrameRectF{ 0, 0, 0, 0 };
    u32        sibFlags = sib >= 0 ? s->flags[(unsigned)sib] : 0;
    float      sibW = SR.x1 - SR.x0, sibH = SR.y1 - SR.y0;
    bool       horizontal = (f & (FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_LEFT_OF)) != 0;
    bool       vertical   = (f & (FRAME_ANCHOR_ABOVE | FRAME_ANCHOR_BELOW)) != 0;

    if ((f & FRAME_ANCHOR_GROUP) && sib >= 0) {
        const FrameRectF * g = s->regions;
        float              bx0, bx1, by0, by1;
        if (sibFlags & FRAME_ANCHOR_LEFT) {
            bx0 = 0;
            bx1 = fmaxf(g[1].x1, fmaxf(g[4].x1, g[7].x1));
        }
        else if (sibFlags & FRAME_ANCHOR_RIGHT) {
            bx0 = fminf(g[2].x0, fminf(g[5].x0, g[8].x0));
            bx1 = W;
        }
        else {
            bx0 = fminf(g[0].x0, fminf(g[3].x0, g[6].x0));
            bx1 = fmaxf(g[0].x1, fmaxf(g[3].x1, g[6].x1));
        }
        if (sibFlags & FRAME_ANCHOR_BOTTOM) {
            by0 = 0;
            by1 = fmaxf(g[1].y1, fmaxf(g[0].y1, g[2].y1));
        }
        else if (sibFlags & FRAME_ANCHOR_TOP) {
            by0 = fminf(g[7].y0, fminf(g[6].y0, g[8].y0));
            by1 = H;
        }
        else {
            by0 = fminf(g[4].y0, fminf(g[3].y0, g[5].y0));
            by1 = fmaxf(g[4].y1, fmaxf(g[3].y1, g[5].y1));
        }
        if (f & FRAME_ANCHOR_RIGHT_OF)
            SR.x1 = bx1;
        else if (f & FRAME_ANCHOR_LEFT_OF)
            SR.x0 = bx0;
        if (f & FRAME_ANCHOR_ABOVE)
            SR.y1 = by1;
        else if (f & FRAME_ANCHOR_BELOW)
            SR.y0 = by0;
    }

    float w = 0, h = 0;
    if (child && (FrameIsEffectivelyVisible(child) || !(f & FRAME_ANCHOR_SKIP_HIDDEN))) {
        if (!(f & (FRAME_ANCHOR_MAX_SIZE | FRAME_ANCHOR_MIN_SIZE | FRAME_ANCHOR_OFFSET))) {
            w = pairA.x;
            h = pairA.y;
        }
        float aw, ah;
        if (child->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            aw = ah = 1;
        else if (f & FRAME_ANCHOR_FILL) {
            aw = W;
            ah = H;
        }
        else {
            float cx = (SR.x0 + SR.x1) / 2, cy = (SR.y0 + SR.y1) / 2;
            aw = (f & FRAME_ANCHOR_RIGHT_OF)  ? W - SR.x1 - ox - gap
               : (f & FRAME_ANCHOR_LEFT_OF)   ? ox + SR.x0 - gap
               : (f & FRAME_ANCHOR_LEFT)      ? W - SR.x0 - ox
               : (f & FRAME_ANCHOR_CENTRE)    ? 2 * fminf(ox + cx, W - cx - ox)
               : (f & FRAME_ANCHOR_RIGHT)     ? ox + SR.x1
                                              : W;
            ah = (f & FRAME_ANCHOR_ABOVE)     ? H - SR.y1 - oy - gap
               : (f & FRAME_ANCHOR_BELOW)     ? oy + SR.y0 - gap
               : (f & FRAME_ANCHOR_BOTTOM)    ? H - SR.y0 - oy
               : (f & FRAME_ANCHOR_CENTRE)    ? 2 * fminf(oy + cy, H - cy - oy)
               : (f & FRAME_ANCHOR_TOP)       ? oy + SR.y1
                                              : H;
        }
        aw = fminf(aw, W);
        ah = fminf(ah, H);
        if (arrange) {
            if (f & FRAME_ANCHOR_FILL_WIDTH)
                w = aw;
            if (f & FRAME_ANCHOR_FILL_HEIGHT)
                h = ah;
        }
        if (f & FRAME_ANCHOR_MAX_SIZE) {
            Vec2 cap = (f & FRAME_ANCHOR_MIN_SIZE) ? pairB : pairA;
            if (cap.x)
                aw = fminf(aw, cap.x);
            if (cap.y)
                ah = fminf(ah, cap.y);
        }
        if ((f & FRAME_ANCHOR_MAX_SIBLING) && horizontal)
            ah = fminf(ah, sibH);
        else if ((f & FRAME_ANCHOR_MAX_SIBLING) && vertical)
            aw = fminf(aw, sibW);
        if (f & FRAME_ANCHOR_MIN_SIZE) {
            aw = fmaxf(pairA.x, aw);
            ah = fmaxf(pairA.y, ah);
        }
        if ((f & FRAME_ANCHOR_MIN_SIBLING) && horizontal)
            ah = fmaxf(ah, sibH);
        else if ((f & FRAME_ANCHOR_MIN_SIBLING) && vertical)
            aw = fmaxf(aw, sibW);
        if ((f & FRAME_ANCHOR_MATCH_SIBLING) && horizontal)
            h = sibH;
        else if ((f & FRAME_ANCHOR_MATCH_SIBLING) && vertical)
            w = sibW;
        if (!w || !h) {
            FrameId frameId  = frame->msg.m_id;
            Vec2    measured = FrameRectMeasure(child, w ? w : aw, h ? h : ah);
            if (!FrameIsValid(frameId))
                return;
            child = FrameTryLookup(childId);
            if (!w)
                w = measured.x;
            if (!h)
                h = measured.y;
            // Later changes inside the child re-measure this frame and rearrange its children.
            if (child)
                child->style |= FRAME_STYLE_REARRANGE_PARENT | FRAME_STYLE_REMEASURE_PARENT;
        }
        if (f & FRAME_ANCHOR_MIN_SIZE) {
            w = fmaxf(pairA.x, w);
            h = fmaxf(pairA.y, h);
        }
        if ((f & FRAME_ANCHOR_MIN_SIBLING) && horizontal)
            h = fmaxf(h, sibH);
        else if ((f & FRAME_ANCHOR_MIN_SIBLING) && vertical)
            w = fmaxf(w, sibW);
        if (!arrange) {
            if (f & FRAME_ANCHOR_MEASURE_NO_WIDTH)
                w = 0;
            if (f & FRAME_ANCHOR_MEASURE_NO_HEIGHT)
                h = 0;
        }
        w = fmaxf(w, 0);
        h = fmaxf(h, 0);
    }

    u32   sf = (f & FRAME_ANCHOR_FILL) ? f : sibFlags;
    float x, y;
    if (f & FRAME_ANCHOR_FILL) {
        x = (f & FRAME_ANCHOR_LEFT) ? 0 : (f & FRAME_ANCHOR_RIGHT) ? W - w : (W - w) / 2;
        y = (f & FRAME_ANCHOR_BOTTOM) ? 0 : (f & FRAME_ANCHOR_TOP) ? H - h : (H - h) / 2;
    }
    else {
        x = (f & FRAME_ANCHOR_RIGHT_OF)  ? SR.x1 + gap
          : (f & FRAME_ANCHOR_LEFT_OF)   ? SR.x0 - w - gap
          : (f & FRAME_ANCHOR_LEFT)      ? SR.x0
          : (f & FRAME_ANCHOR_CENTRE)    ? (SR.x0 + SR.x1) / 2 - w / 2
          : (f & FRAME_ANCHOR_RIGHT)     ? SR.x1 - w
          : (sf & FRAME_ANCHOR_LEFT)     ? 0
          : (sf & FRAME_ANCHOR_RIGHT)    ? W - w
                                         : (W - w) / 2;
        y = (f & FRAME_ANCHOR_ABOVE)     ? SR.y1 + gap
          : (f & FRAME_ANCHOR_BELOW)     ? SR.y0 - h - gap
          : (f & FRAME_ANCHOR_BOTTOM)    ? SR.y0
          : (f & FRAME_ANCHOR_CENTRE)    ? (SR.y0 + SR.y1) / 2 - h / 2
          : (f & FRAME_ANCHOR_TOP)       ? SR.y1 - h
          : (sf & FRAME_ANCHOR_BOTTOM)   ? 0
          : (sf & FRAME_ANCHOR_TOP)      ? H - h
                                         : (H - h) / 2;
    }
    x += ox;
    y += oy;
    if (!child || !(child->style & FRAME_STYLE_POPUP)) {
        x = fmaxf(0, fminf(x, W - w));
        y = fmaxf(0, fminf(y, H - h));
    }

    FrameRectF placed = { x, y, x + w, y + h };
    Grow(&s->regions[AnchorIndex(sf)], placed);
    s->slots.Add((i32)s->codes.Count());
    s->codes.Add(code);
    s->flags.Add(sf);
    s->rects.Add(placed);

    if (arrange && child) {
        FrameMoveTo(childId, { x, y });
        if (FrameIsValid(childId))
            FrameSetSize(childId, { w, h });
    }
}

void CAnchor::Measure (CAnchorState * s, Vec2 * size) {
    const u32 directions = FRAME_ANCHOR_ABOVE | FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_LEFT_OF | FRAME_ANCHOR_BELOW;
    if (!(m_flags & FRAME_ANCHOR_FILL) || !(m_flags & directions))
        return;
    i32 slot = s->slots[s->current];
    if (slot < 0)
        return;
    i32 sib = SiblingEntry(s, m_siblingKey, (unsigned)slot);
    if (sib < 0)
        return;
    unsigned c = AnchorIndex(s->flags[(unsigned)sib]);
    unsigned d = AnchorIndex(m_flags);
    float    G = s->gap;
    if (m_flags & (FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_LEFT_OF)) {
        float wc = RegionWidth(s, c), wd = RegionWidth(s, d);
        float need = CentreColumn(d) ? 2 * (G + wc) + wd : CentreColumn(c) ? wc + 2 * (G + wd) : G + wc + wd;
        size->x    = fmaxf(size->x, need);
    }
    else {
        float hc = RegionHeight(s, c), hd = RegionHeight(s, d);
        float need = MiddleRow(d) ? 2 * (G + hc) + hd : MiddleRow(c) ? hc + 2 * (G + hd) : G + hc + hd;
        size->y    = fmaxf(size->y, need);
    }
}

//============================================================================
// The layout part
//============================================================================
void FrameAnchorBuild (Frame * frame) {
    new (&frame->anchor.m_items) TArray<CLayoutItem *>(64);
}

void FrameAnchorTeardown (Frame * frame) {
    TArray<CLayoutItem *> & items = frame->anchor.m_items;
    for (unsigned i = items.Count(); i--;) {
        CLayoutItem * item = items[i];
        item->~CLayoutItem();
        MemFree(item);
    }
    items.~TArray();
}

void FrameLayoutAddAnchor (FrameId frameId, i32 childCode, u32 flags, i32 siblingKey) {
    ASSERT_TEXT(frameId, "frameId");
    Frame * frame = FrameLookup(frameId);
    if (!frame->anchor.m_items.Count())
        flags |= FRAME_ANCHOR_FILL;
    CAnchor * anchor = new (MEM_ALLOC(sizeof(CAnchor))) CAnchor(childCode, flags, siblingKey);
    frame->anchor.m_items.Add(anchor);
    FrameRectUpdateLayout(frame);
    if (Frame * still = FrameTryLookup(frameId))
        FrameRectQueue(still);
}

// Runs every item's place; false when the frame died on the way.
static bool PlaceAll (Frame * frame, CAnchorState * state, bool arrange) {
    FrameId id = frame->msg.m_id;
    for (unsigned i = 0;; ++i) {
        frame = FrameTryLookup(id);
        if (!frame)
            return false;
        if (i >= frame->anchor.m_items.Count())
            return true;
        frame->anchor.m_items[i]->Place(state, frame, arrange);
    }
}

void FrameAnchorArrange (Frame * frame, float width, float height) {
    if (!frame->anchor.m_items.Count())
        return;
    CAnchorState state(width, height);
    PlaceAll(frame, &state, true);
}

Vec2 FrameAnchorMeasure (Frame * frame, float width, float height) {
    if (!frame->anchor.m_items.Count())
        return { 0, 0 };
    FrameId      id = frame->msg.m_id;
    CAnchorState state(width, height);
    if (!PlaceAll(frame, &state, false))
        return { 0, 0 };
    static const unsigned rows[3][3]    = { { 1, 0, 2 }, { 4, 3, 5 }, { 7, 6, 8 } };
    static const unsigned columns[3][3] = { { 1, 4, 7 }, { 0, 3, 6 }, { 2, 5, 8 } };
    Vec2                  size          = { 0, 0 };
    for (unsigned i = 0; i < 3; ++i) {
        size.x = fmaxf(size.x, LineNeed(&state, rows[i], true));
        size.y = fmaxf(size.y, LineNeed(&state, columns[i], false));
    }
    frame = FrameTryLookup(id);
    if (!frame)
        return { 0, 0 };
    TArray<CLayoutItem *> & items = frame->anchor.m_items;
    for (unsigned i = 0; i < items.Count() && i < state.slots.Count(); ++i) {
        state.current = i;
        items[i]->Measure(&state, &size);
    }
    return size;
}
