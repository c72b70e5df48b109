// PathPortal: the portals of a built path map: paired with the maps built
// before it, gathered per side and collected into the map's portal list.
#include "Engine/Map/Path/PathBuildInt.h"

#include "Base/Rtl/Log.h"

#include <algorithm>
#include <math.h>
#include <stddef.h>

using namespace IPath::IBuild;

PathLinkTable::PathLinkTable () : links((u32)offsetof(PortalLink, link)) {
    PoolInit(&pool);
    links.HashSetSlotCount(8);
}

PathLinkTable::~PathLinkTable () {
    links.HashClear();
    PoolFreeAll(&pool);
}

static const PortalLink * FindLink (const PathLinkTable & table, u32 key) {
    return (const PortalLink *)table.links.FindIf(HashDword(key), [key] (void * node) {
        return ((const PortalLink *)node)->key == key;
    });
}

static void AddLink (PathLinkTable * table, u32 key, double topX, double topY, double bottomX, double bottomY) {
    PortalLink * link = (PortalLink *)PoolAlloc(&table->pool, sizeof(PortalLink), __FILE__);
    new (&link->link) THashLink();
    link->key     = key;
    link->topX    = topX;
    link->topY    = topY;
    link->bottomX = bottomX;
    link->bottomY = bottomY;
    table->links.HashAdd(link, HashDword(key));
}

static u32 LinkKey (int map, int portalId) {
    return (u32)(u16)portalId | (u32)(u16)map << 16;
}

//============================================================================
// Pairing with earlier maps
//============================================================================
static const PathBuildSegment ** SideSegment (Trapezoid * t, unsigned side) {
    return side == SIDE_LEFT ? &t->left : &t->right;
}

enum EPair { PAIR_FAILED, PAIR_KEPT, PAIR_SPLIT };

// Cuts t to its partner's extent on one side. PAIR_SPLIT: t is gone, its
// parts were appended to the trapezoid list.
static EPair PairSide (CPathBuild * build, Trapezoid * t, unsigned side, const PortalLink & entry) {
    const double high = fmin(t->top.y, entry.topY);
    const double low  = fmax(t->bottom.y, entry.bottomY);
    if (high < low) {
        *SideSegment(t, side) = nullptr;
        return PAIR_KEPT;
    }
    EPair result = PAIR_KEPT;
    if (entry.topY < t->top.y) {
        const PathVec2d top = { entry.topX, entry.topY };
        Trapezoid *     up  = PathBuildSplitAtPoint(build, top, t);
        PathBuildAddVertex(build, top);
        if (up->below[1]) {
            PathBuildFail(build, "!topTrapezoid->below[1]");
            return PAIR_FAILED;
        }
        *SideSegment(up, side) = nullptr;
        t                      = up->below[0];
        result                 = PAIR_SPLIT;
    }
    if (t->bottom.y != low) {
        const PathVec2d bottom = { entry.bottomX, entry.bottomY };
        Trapezoid *     part   = PathBuildSplitAtPoint(build, bottom, t);
        PathBuildAddVertex(build, bottom);
        if (part->below[1]) {
            PathBuildFail(build, "!trapezoid->below[1]");
            return PAIR_FAILED;
        }
        *SideSegment(part->below[0], side) = nullptr;
        result                             = PAIR_SPLIT;
    }
    return build->failed ? PAIR_FAILED : result;
}

void PathBuildPairPortals (CPathBuild * build) {
    if (build->failed || !build->map)
        return;
    // Splits append their parts to the list, so they are walked in their
    // turn; a part already cut to its partner's extent stays as it is.
    for (Trapezoid * t = build->first; t;) {
        Trapezoid * next = t->next;
        for (unsigned side = SIDE_LEFT; side <= SIDE_RIGHT; ++side) {
            const PathBuildSegment * segment = *SideSegment(t, side);
            if (!segment || segment->def == PATH_SEGMENT_NO_DEF || segment->def >= build->defs.Count())
                continue;
            const PortalDef &  def   = build->defs[segment->def];
            const PortalLink * entry = FindLink(*build->links, LinkKey(def.targetMap, def.portalId));
            if (!entry)
                continue;
            const EPair pair = PairSide(build, t, side, *entry);
            if (pair == PAIR_FAILED)
                return;
            if (pair == PAIR_SPLIT)
                break;
        }
        t = next;
    }
}

//============================================================================
// Portal lists
//============================================================================
static void AddTag (CPathBuild * build, PortalSide * side, Trapezoid * t) {
    TrapezoidTag * tag = (TrapezoidTag *)PoolAlloc(&build->tagPool, sizeof(TrapezoidTag), __FILE__);
    tag->trapezoid     = t;
    tag->next          = nullptr;
    if (side->tail)
        side->tail->next = tag;
    else
        side->tags = tag;
    side->tail = tag;
    ++side->count;
}

static u16 DefOf (const PathBuildSegment * segment) {
    return segment ? segment->def : (u16)PATH_SEGMENT_NO_DEF;
}

// Appends a side's trapezoids to the portal list, keeps the leading run that
// is contiguous from the top, and turns the side into that range.
static void CollectSide (CPathBuild * build, unsigned defIndex, unsigned sideIndex) {
    PortalSide &   side  = build->defs[defIndex].trapezoidList[sideIndex];
    const unsigned first = build->portalTrapezoids.Count();
    for (const TrapezoidTag * tag = side.tags; tag; tag = tag->next)
        build->portalTrapezoids.Add(tag->trapezoid);
    Trapezoid ** range = build->portalTrapezoids.Data() + first;
    unsigned     count = build->portalTrapezoids.Count() - first;
    if (count > 1) {
        std::stable_sort(range, range + count, [] (const Trapezoid * a, const Trapezoid * b) {
            return a->top.y != b->top.y ? a->top.y > b->top.y : a->top.x > b->top.x;
        });
        unsigned run = 1;
        while (run < count && fabs(range[run]->top.y - range[run - 1]->bottom.y) <= 0.01)
            ++run;
        count = run;
        build->portalTrapezoids.SetCount(first + count);
        range = build->portalTrapezoids.Data() + first;
    }
    side.tags  = nullptr;
    side.tail  = nullptr;
    side.count = count;
    side.first = first;

    const PortalDef & def = build->defs[defIndex];
    if (def.targetMap == (i16)build->map || !count)
        return;
    const Trapezoid * top    = range[0];
    const Trapezoid * bottom = range[count - 1];
    const bool        left   = sideIndex == SIDE_LEFT;
    AddLink(build->links, LinkKey(build->map, def.portalId), left ? top->topRightX : top->topLeftX, top->top.y,
            left ? bottom->bottomRightX : bottom->bottomLeftX, bottom->bottom.y);
}

void PathBuildPortalLists (CPathBuild * build, const PathPortalDefIn * defs, unsigned defCount) {
    build->defs.Clear();
    for (unsigned i = 0; i < defCount; ++i) {
        PortalDef * def = build->defs.PushSlot();
        *def            = {};
        def->targetMap  = defs[i].targetMap;
        def->portalId   = defs[i].portalId;
        def->sideFlags  = defs[i].sideFlags;
    }
    PathBuildPairPortals(build);
    if (build->failed)
        return;

    for (Trapezoid * t = build->first; t; t = t->next) {
        t->leftDef  = DefOf(t->left);
        t->rightDef = DefOf(t->right);
        if (t->leftDef < build->defs.Count())
            AddTag(build, &build->defs[t->leftDef].trapezoidList[SIDE_RIGHT], t);
        if (t->rightDef < build->defs.Count())
            AddTag(build, &build->defs[t->rightDef].trapezoidList[SIDE_LEFT], t);
    }

    // Definitions copied during the loop are handled in their turn.
    for (unsigned i = 0; i < build->defs.Count() && !build->failed; ++i) {
        const bool hasLeft  = build->defs[i].trapezoidList[SIDE_LEFT].count != 0;
        const bool hasRight = build->defs[i].trapezoidList[SIDE_RIGHT].count != 0;
        if (hasLeft && hasRight && build->defs[i].targetMap == (i16)build->map) {
            if (build->defs.Count() >= PATH_SEGMENT_NO_DEF) {
                PathBuildFail(build, "too many portal definitions");
                return;
            }
            // A two-sided portal within the map: one definition per side.
            const unsigned copyIndex = build->defs.Count();
            PortalDef      copy      = build->defs[i];
            copy.trapezoidList[SIDE_LEFT] = {};
            build->defs[i].trapezoidList[SIDE_RIGHT] = {};
            const u8 flags = build->defs[i].sideFlags & 3;
            if (flags == 1)
                copy.sideFlags = 4;
            else if (flags == 2)
                build->defs[i].sideFlags = 4;
            for (const TrapezoidTag * tag = copy.trapezoidList[SIDE_RIGHT].tags; tag; tag = tag->next)
                tag->trapezoid->leftDef = (u16)copyIndex;
            build->defs.Add(copy);
            CollectSide(build, i, SIDE_LEFT);
            CollectSide(build, copyIndex, SIDE_RIGHT);
        } else if (hasLeft && hasRight) {
            const Trapezoid * first = build->defs[i].trapezoidList[SIDE_RIGHT].tags->trapezoid;
            LogPrint(LOG_ERROR, "Failure: Dual-sided portal singleton at (%f, %f)", first->topLeftX, first->top.y);
            PathBuildFail(build, "portal");
        } else if (hasLeft)
            CollectSide(build, i, SIDE_LEFT);
        else if (hasRight)
            CollectSide(build, i, SIDE_RIGHT);
    }
}
