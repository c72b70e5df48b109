// FrameNavigate: directional navigation: from the frame under the gamepad cursor to the nearest navigable frame
// in one of four directions, within the window the cursor works in.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"

// A candidate may start this much of the reference's extent behind its leading edge and still lie ahead.
#define BEHIND_TOLERANCE    0.085f
// How much overlap across the direction is worth against distance along it.
#define OVERLAP_WEIGHT      0.1f

static const Vec2 s_directions[4] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};

struct Search {
    u32        direction;
    FrameRectF reference;
    FrameRectF point;       // the cursor's hot spot: the reference for candidates inside the main one
    Frame *    target;
    Frame *    best;
    float      bestDistance;
    float      bestOverlap;
};

static bool Contains (const FrameRectF & outer, const FrameRectF & inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Distance along the direction from the reference's leading edge to the candidate's facing edge, and overlap
// across it; false when the candidate does not lie that way.
static bool Measure (const Search & search, const FrameRectF & ref, const FrameRectF & cand, float bias,
                     float * distance, float * overlap) {
    bool  horizontal = search.direction < 2;
    float extent     = horizontal ? ref.x1 - ref.x0 : ref.y1 - ref.y0;
    float d;
    switch (search.direction) {
        case 0: d = ref.x0 - cand.x1; break;
        case 1: d = cand.x0 - ref.x1; break;
        case 2: d = cand.y0 - ref.y1; break;
        default: d = ref.y0 - cand.y1; break;
    }
    d -= bias;
    if (d < 0) {
        if (-d > BEHIND_TOLERANCE * extent)
            return false;
        d = 0;
    }
    float across = horizontal ? ref.y1 - ref.y0 : ref.x1 - ref.x0;
    float nearA  = horizontal ? cand.y1 - ref.y0 : cand.x1 - ref.x0;
    float nearB  = horizontal ? ref.y1 - cand.y0 : ref.x1 - cand.x0;
    float o      = (nearA < nearB ? nearA : nearB) + bias;
    if (o > across)
        o = across;
    if (!(o > 0))
        return false;
    *distance = d;
    *overlap  = o;
    return true;
}

static bool Consider (Search * search, Frame * frame) {
    if (!(frame->gamepad.m_flags & FRAME_GAMEPAD_NAVIGABLE) || !(frame->mouse.m_flags & 0x11) ||
        frame == search->target)
        return false;
    const FrameRectF & outer  = frame->rect.m_outer;
    bool               inside = Contains(search->reference, outer);
    const FrameRectF & ref    = inside ? search->point : search->reference;
    float              distance, overlap;
    // Most frames lie the other way: the measure turns them away before the rest is read.
    if (!Measure(*search, ref, outer, frame->gamepad.m_bias, &distance, &overlap))
        return false;
    if (!inside && Contains(outer, search->reference) && !(frame->gamepad.m_flags & FRAME_GAMEPAD_DIRECTIONS))
        return false;
    const FrameRectF & client = frame->rect.m_client;
    const FrameRectF & clip   = frame->rect.m_inner;
    float              cx     = (client.x0 + client.x1) * 0.5f, cy = (client.y0 + client.y1) * 0.5f;
    if (cx < clip.x0 || cx > clip.x1 || cy < clip.y0 || cy > clip.y1)
        return false;
    if (!search->best || distance < search->bestDistance + (overlap - search->bestOverlap) * OVERLAP_WEIGHT) {
        search->best         = frame;
        search->bestDistance = distance;
        search->bestOverlap  = overlap;
    }
    return true;
}

// Whether the frame lies below the scope (the scope itself is no candidate).
static bool Below (const Frame * frame, const FrameRelation * scope) {
    for (const FrameRelation * up = frame->relation.m_parent; up; up = up->m_parent)
        if (up == scope)
            return true;
    return false;
}

// The drawn frames are the visible ones, and each is drawn after its parent: walked from the top down, children
// come before their parents. A parent counts only when nothing below it did.
static void Walk (Search * search, Frame * scope) {
    u32      count;
    Frame ** frames = FrameCacheGetFrames(&count);
    u32      first  = scope->cache.m_order < count && frames[scope->cache.m_order] == scope ? scope->cache.m_order + 1
                                                                                          : 0;
    const FrameRelation *         scopeRel = &scope->relation;
    TArray<const FrameRelation *> marked;     // ancestors of counted frames, below the scope
    for (u32 i = count; i-- > first;) {
        Frame * frame = frames[i];
        if (!Below(frame, scopeRel))
            continue;
        bool passed = false;
        for (const FrameRelation * rel : marked)
            if (rel == &frame->relation)
                passed = true;
        if (passed || !Consider(search, frame))
            continue;
        for (const FrameRelation * up = frame->relation.m_parent; up && up != scopeRel; up = up->m_parent) {
            bool known = false;
            for (const FrameRelation * rel : marked)
                if (rel == up)
                    known = true;
            if (known)
                break;
            marked.Add(up);
        }
    }
}

static bool UserHoldsPoint (Frame * user, const Vec2 & p) {
    const FrameRectF & r = user->rect.m_client;
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

static Frame * FindScope (Frame * target, const Vec2 & point) {
    for (Frame * up = target; up; up = FrameRelationParent(up)) {
        if (up->gamepad.m_cursorUser || (up->gamepad.m_flags & FRAME_GAMEPAD_GROUP))
            return up;
        if (up->style & FRAME_STYLE_MODAL)
            break;
    }
    // The window the cursor is in: of the users that hold the point, the one drawn on top.
    Frame *                 modal = FrameGamepadGetModalTop();
    Frame *                 scope = nullptr;
    const TArray<FrameId> & users = FrameGamepadCursorGetUsers();
    for (u32 i = users.Count(); i--;) {
        Frame * user = FrameTryLookup(users[i]);
        if (!user || !FrameIsEffectivelyVisible(user) || !UserHoldsPoint(user, point))
            continue;
        if (modal && !FrameRelationInSubtree(user, modal))
            continue;
        if (!scope || FrameCacheDrawnAfter(user, scope))
            scope = user;
    }
    return scope;
}

bool FrameNavigate (u32 direction) {
    ASSERT(direction < 4);
    Frame * cursor = FrameGamepadCursorGetFrame();
    Vec2    point  = FrameGamepadCursorGetPoint();
    Frame * target = FrameMouseGetDragTarget();
    if (!target)
        target = FrameTryLookup(FrameGetMouseFocus());
    if (target && (target->gamepad.m_flags & FRAME_GAMEPAD_DIRECTIONS)) {
        FrameId id = target->msg.m_id;
        Vec2    q  = {point.x - target->rect.m_client.x0, point.y - target->rect.m_client.y0};
        if (target->style & FRAME_STYLE_VIEW_3D) {
            Vec2 normal;
            FrameMapNormalizedPoint(&normal, id, q);
            q = normal;
        }
        FrameGamepadDirection msg    = {q.x, q.y, s_directions[direction].x, s_directions[direction].y};
        u32                   result = 0;
        FrameMsgDispatch(target, FRAME_MSG_GAMEPAD_DIRECTION, &msg, &result);
        if (result)
            return true;
        target = FrameTryLookup(id);
    }
    Frame * scope = FindScope(target, point);
    if (!scope)
        return false;

    Search search       = {};
    search.direction    = direction;
    search.target       = target;
    search.point        = {point.x, point.y, point.x, point.y};
    bool targetCounts   = target && (target->mouse.m_flags & 0x11) &&
                          (target->gamepad.m_flags & FRAME_GAMEPAD_NAVIGABLE);
    if (targetCounts)
        search.reference = target->rect.m_outer;
    else if (cursor)
        search.reference = cursor->rect.m_outer;
    else
        search.reference = search.point;
    Walk(&search, scope);
    if (!search.best)
        return false;
    Frame * best = search.best;
    FrameGamepadSetFocus(best);
    FrameGamepadCursorMoveOnto(best);
    return true;
}
