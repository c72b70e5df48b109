// ZnPop: the population: which props grow in a cell, drawn from the cell's own random numbers so that a cell always grows the same ones.
#include "Engine/Map/Zones/ZnInt.h"
#include "Engine/Map/Zones/ZonesForTest.h"
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/Model.h"

#include <math.h>

// Where each of a cell's five slots starts, in cell widths; every slot is a
// square of 0.4 cells, and slots 0 and 1 reach into the next cell up and right.
static const float s_slotOffset[SLOTS_PER_CHUNK][2] = {
    { 0.6f, 0.8f }, { 0.8f, 0.2f }, { 0.4f, 0.4f }, { 0.0f, 0.6f }, { 0.2f, 0.0f },
};

#define ZN_SLOT_SPAN        0.4f
#define ZN_TWO_PI           6.2831855f
#define ZN_PROP_HOLD        1.5f
#define ZN_MODEL_FULL_LIGHT 0x40u
#define ZN_PROP_SORT_GROUP  8u

static ZnPopulateHook s_populateHook;

void ZnSetPopulateHookForTest (ZnPopulateHook hook) {
    s_populateHook = hook;
}

static i32 FloorHalf (i32 value) {
    return value >= 0 ? value >> 1 : -((-(value + 1)) >> 1) - 1;
}

//============================================================================
// Placement records of the whole-map walk
//============================================================================
static u32 ChunkBucket (u32 level, i32 x, i32 y) {
    const u32 key = ((((level << 8) ^ (u32)x) << 8) ^ (u32)y);
    return (key ^ (key >> 10) ^ (key >> 20)) & (ZN_PLACEMENT_BUCKETS - 1);
}

static bool ChunkFind (const CZonePop * pop, u32 level, i32 x, i32 y) {
    for (i32 at = pop->placementBuckets[ChunkBucket(level, x, y)]; at != -1; at = pop->placementChunks[(u32)at].link) {
        const IZones::CPlacementChunk & chunk = pop->placementChunks[(u32)at];
        if (chunk.level == level && chunk.x == x && chunk.y == y)
            return true;
    }
    return false;
}

static void ChunkAdd (CZonePop * pop, u32 level, i32 x, i32 y) {
    i32 & head = pop->placementBuckets[ChunkBucket(level, x, y)];
    head       = (i32)pop->placementChunks.Add(IZones::CPlacementChunk{ level, x, y, head });
}

void ZnPlacementOutputSet (CZonePop * pop, TArray<ZnPlacement> * out, bool skipZeroRadius) {
    pop->placementOut   = out;
    pop->skipZeroRadius = skipZeroRadius;
    if (out)
        return;
    pop->placementChunks.Free();
    for (i32 & head : pop->placementBuckets)
        head = -1;
}

//============================================================================
// Coarser props in the way
//============================================================================
static bool InActive (const ZoneLevel & level, i32 x, i32 y) {
    const i32 * a = level.active;
    return x >= a[0] && x < a[2] && y >= a[1] && y < a[3];
}

// A coarser prop a candidate keeps clear of: where it stands and its clearance.
struct ZnBlocker {
    float x, y, clearance;
};

// At most every prop of a parent cell and one spilling neighbour's, at each coarser level.
#define ZN_MAX_BLOCKERS ((ZONE_LEVEL_COUNT - 1) * (SLOTS_PER_CHUNK + 1))

static void BlockerAdd (const ZoneProp & prop, ZnBlocker * blockers, u32 * count) {
    ASSERT(*count < ZN_MAX_BLOCKERS);
    blockers[(*count)++] = ZnBlocker{ prop.position.x, prop.position.y, prop.defModel->clearance };
}

// The props of the coarser levels a candidate in cell (x, y) of level L may
// stand too close to: those of the parent cells, and the one of each
// parent's neighbour whose spilling slot reaches over the child's quarter.
// They depend on the cell alone, so a cell gathers them once for all its
// candidates.
static u32 ZnGatherBlockers (CZoneMap * map, u32 L, i32 x, i32 y, ZnBlocker * blockers) {
    u32 n = 0;
    for (u32 i = L + 1; i < ZONE_LEVEL_COUNT; ++i) {
        const u32 parity = (u32)(x & 1) + 2 * (u32)(y & 1);
        x                = FloorHalf(x);
        y                = FloorHalf(y);
        const ZoneLevel & level = map->levels[i];
        // A parent outside its window holds nothing we could know of.
        if (InActive(level, x, y)) {
            ZoneProp * props;
            const u32  count = ZnMapGetCell(map, i, x, y, &props, nullptr);
            for (u32 k = 0; k < count; ++k)
                BlockerAdd(props[k], blockers, &n);
        }
        i32 nx = x, ny = y;
        u32 slot;
        if (parity == 1) {
            ny   = y - 1;
            slot = 0;
        }
        else if (parity == 0) {
            nx   = x - 1;
            slot = 1;
        }
        else {
            continue;
        }
        const i32 * m = level.mapCells;
        if (nx < m[0] || nx >= m[2] || ny < m[1] || ny >= m[3] || !InActive(level, nx, ny))
            continue;
        ZoneProp * props;
        u32        mask;
        const u32  count = ZnMapGetCell(map, i, nx, ny, &props, &mask);
        if (!(mask & (1u << slot)))
            continue;
        // Props sit in slot order: slot 1's is the second when slot 0 is taken too.
        const u32 index = slot == 1 && (mask & 1u) ? 1u : 0u;
        ASSERT(index < count);
        BlockerAdd(props[index], blockers, &n);
    }
    return n;
}

static bool ZnPropBlocked (const ZnBlocker * blockers, u32 count, const Vec2 & candidate, float size) {
    for (u32 k = 0; k < count; ++k) {
        const float reach = size + blockers[k].clearance;
        const float dx    = blockers[k].x - candidate.x;
        const float dy    = blockers[k].y - candidate.y;
        if (reach * reach > dx * dx + dy * dy)
            return true;
    }
    return false;
}

//============================================================================
// Orientation
//============================================================================
static bool Normalize (Vec3 * v) {
    const float length = sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);
    if (!(length > 0))
        return false;
    v->x /= length;
    v->y /= length;
    v->z /= length;
    return true;
}

static Vec3 Cross (const Vec3 & a, const Vec3 & b) {
    return Vec3{ a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

static void GroundNormal (CZonePop * pop, float x, float y, Vec3 * normal) {
    const float * r = pop->mapRect;
    if (pop->terrain && x >= r[0] && x < r[2] && y > r[1] && y <= r[3])
        TrnQueryGeoNormal(pop->terrain, Vec3{ x, y, 0.0f }, normal);
    else
        *normal = Vec3{ 0, 0, -1 };
}

void ZnPropOrient (CZonePop * pop, const Vec3 & position, Vec3 normal, u32 flags, float angle, Vec3 * forward,
                   Vec3 * up) {
    if ((flags & (ZN_VARIANT_CLIFF | ZN_VARIANT_FOLLOW_GROUND | ZN_VARIANT_LEAN)) && normal.z == 0)
        GroundNormal(pop, position.x, position.y, &normal);
    if (flags & ZN_VARIANT_CLIFF) {
        Vec3 n = { normal.x, normal.y, 0 };
        if (Normalize(&n)) {
            *forward = n;
            *up      = Vec3{ 0, 0, -1 };
            return;
        }
    }
    else if (flags & (ZN_VARIANT_FOLLOW_GROUND | ZN_VARIANT_LEAN)) {
        Vec3 n = normal;
        if (!(flags & ZN_VARIANT_FOLLOW_GROUND)) {
            n = Vec3{ 0.35f * normal.x, 0.35f * normal.y, 0.35f * normal.z - 0.65f };
            Normalize(&n);
        }
        const Vec3 d = { cosf(angle), sinf(angle), 0 };
        Vec3       v = Cross(n, d);
        if (Normalize(&v)) {
            Vec3 w = Cross(v, n);
            Normalize(&w);
            *forward = Vec3{ w.y, v.y, n.y };
            *up      = Vec3{ w.z, v.z, n.z };
            return;
        }
    }
    *up      = Vec3{ 0, 0, -1 };
    *forward = angle == 0 ? Vec3{ 0, 1, 0 } : Vec3{ cosf(angle), sinf(angle), 0 };
}

//============================================================================
// Props
//============================================================================
// The ground's z under a point: the highest ground under a circle of radius 0.
static float GroundZ (CZonePop * pop, float x, float y, float fallback) {
    float z = 0;
    if (!pop->terrain || !TrnQueryAlt(pop->terrain, Circle{ x, y, 0.0f }, &z, nullptr))
        return fallback;
    return z;
}

struct ZnPopDraw {
    ZoneDefModel * model;
    IZones::Zone * zone;
    u32            variant;
    Vec2           candidate;
    Vec3           normal;
    bool           lit;
    bool           found;
};

static void ZnPropCreate (CZones * zones, ZoneProp * prop, const ZnPopDraw & d, u32 L, RandomGen * generator) {
    ASSERT_TEXT(d.variant < ZN_MAX_VARIANTS, "modelIndex < 256");
    CZonePop *           pop   = &zones->pop;
    ZoneDefModel *       model = d.model;
    const u32            flags = model->variantFlags[d.variant];
    const wchar_t *      name  = model->names[d.variant];
    const bool           place = pop->placementOut != nullptr;

    prop->model     = nullptr;
    prop->ordinal   = 0;
    prop->mipLevel  = (u8)L;
    prop->variant   = (u8)d.variant;
    prop->pad[0]    = prop->pad[1] = 0;
    prop->position  = Vec3{ d.candidate.x, d.candidate.y, 0 };
    prop->position.z = (flags & ZN_VARIANT_ZONE_Z) ? d.zone->altitude
                                                   : GroundZ(pop, d.candidate.x, d.candidate.y, d.zone->altitude);
    prop->hold      = ZN_PROP_HOLD;
    prop->opacity   = 1;
    prop->defModel  = model;
    prop->lastFrame = -1;

    const float angle = RandomNextFloat(generator) * ZN_TWO_PI;
    float       scale = 1;
    if (L > 0) {
        if (!place) {
            prop->model = ModelCreate(name, prop->position, d.lit ? ZN_MODEL_FULL_LIGHT : 0, nullptr);
            ModelSetSortGroup(prop->model, ZN_PROP_SORT_GROUP);
        }
        ZnPropOrient(pop, prop->position, d.normal, flags, angle, &prop->forward, &prop->up);
        if (model->scale != 0) {
            const float u = RandomNextFloat(generator);
            const float r = (flags & ZN_VARIANT_SHRINK_ONLY) ? u : 2 * u;
            // Whole steps of 1/250: the same draw gives the same size everywhere.
            scale = (float)MathRound(((r - 1) * model->scale + 1) * 250.0f) * 0.004f;
        }
        ZnPropDistanceOpacity(&zones->map, prop);
        if (!place) {
            ModelSetPosition(prop->model, prop->position, prop->forward, prop->up);
            ModelSetScale(prop->model, scale);
            ModelSetCullDistance(prop->model, model->fadeDistance[d.variant]);
            ModelSetOpacity(prop->model, MathRoundPos(prop->opacity * 255.0f));
        }
    }
    else {
        ZnPropOrient(pop, prop->position, d.normal, flags, angle, &prop->forward, &prop->up);
        const ZoneModelListEntry * entry = (const ZoneModelListEntry *)model->info[d.variant];
        prop->ordinal                    = entry ? entry->ordinal : 0;
    }

    if (!place || d.found || (flags & ZN_VARIANT_NO_PLACEMENT))
        return;
    const ZoneModelInfo * info   = L > 0 ? (const ZoneModelInfo *)model->info[d.variant] : ZnModelInfoGet(&zones->models, name);
    const float           radius = scale * (info ? info->extent : 0);
    if (pop->skipZeroRadius && radius == 0)
        return;
    ZnPlacement & out = *pop->placementOut->GrowBy(1);
    StrCopy(out.model, name, ZN_MODEL_CHARS);
    out.position = prop->position;
    out.forward  = prop->forward;
    out.up       = prop->up;
    out.radius   = radius;
    out.scale    = scale;
}

// The model facts of a variant, fetched the first time it grows.
static void VariantInfo (CZones * zones, ZoneDefModel * model, u32 variant, u32 L) {
    if (model->info[variant])
        return;
    if (L > 0) {
        ZoneModelInfo * info          = ZnModelInfoGet(&zones->models, model->names[variant]);
        model->info[variant]          = info;
        model->fadeDistance[variant]  = info->fadeDistance < model->fadeStart ? info->fadeDistance : model->fadeStart;
    }
    else {
        model->info[variant] = ZnModelListFind(&zones->models, model->names[variant]);
    }
}

//============================================================================
// A cell
//============================================================================
static float PatternValue (const ZoneDefModel * model, RandomGen * generator, i32 gx, i32 gy) {
    switch (model->pattern) {
        case 0:
            return RandomNextFloat(generator);
        case 1:
            return ZnValueNoise(gx, gy, 0.5f) + ZnValueNoise(gx, gy, 0.125f);
        case 2:
            return 2 * ZnValueNoise(gx, gy, 0.5f);
        case 3:
            return 2.5f * ZnValueNoise(gx, gy, 0.5f);
        case 4:
            return 1;
        DEFAULT_FATAL(pattern);
    }
    return 2;
}

static void ZnPopulateLayers (CZones * zones, u32 L, const TArray<ZoneLayer> & layers, i32 x, i32 y) {
    CZonePop *  pop   = &zones->pop;
    CZoneMap *  map   = &zones->map;
    const float c     = (float)(96u << L);
    const float x0    = c * (float)x;
    const float y0    = c * (float)y;
    const float J     = ZN_SLOT_SPAN * c;
    bool        taken[SLOTS_PER_CHUNK] = {};
    ZoneProp    slotProps[SLOTS_PER_CHUNK];
    u32         count = 0;
    const bool  found = pop->placementOut && ChunkFind(pop, L, x, y);
    ZnBlocker   blockers[ZN_MAX_BLOCKERS];
    const u32   blockerCount = L < ZONE_LEVEL_COUNT - 1 ? ZnGatherBlockers(map, L, x, y, blockers) : 0;

    for (const ZoneLayer & layer : layers) {
        ZoneDefModel *       model = layer.model;
        const IZones::Zone * zone  = layer.zone;
        if (!model->variantCount)
            continue;
        RandomGen generator;
        RandomSeed(&generator, ((((((u32)x << 4) ^ (u32)y) << 8) ^ L) << 12) ^ zone->seed);
        const float size  = model->size;
        const float inset = J - 2 * size;
        const i32   gx    = x ^ (i32)zone->seed;
        const i32   gy    = y ^ (i32)zone->seed;
        for (u32 t = 0; t < SLOTS_PER_CHUNK; ++t) {
            if (taken[t])
                continue;
            const float P = PatternValue(model, &generator, gx, gy);
            if (P > 1)
                continue;
            if (model->density * P < RandomNextFloat(&generator))
                continue;
            Vec2 offset;
            if (model->pattern == 4) {
                offset = Vec2{ inset + size, inset + size };
            }
            else {
                const float u1 = RandomNextFloat(&generator);
                const float u2 = RandomNextFloat(&generator);
                offset         = Vec2{ u1 * inset + size, u2 * inset + size };
            }
            const Vec2 candidate = { x0 + s_slotOffset[t][0] * c + offset.x, y0 + s_slotOffset[t][1] * c + offset.y };
            if (layer.coverage != ZN_COVER_IN && !ZnZoneContainsCircle(pop, zone, candidate, size))
                continue;
            if (ZnPropBlocked(blockers, blockerCount, candidate, size))
                continue;
            const float u       = RandomNextFloat(&generator);
            u32         variant = model->variantCount - 1;
            for (u32 i = 0; i < model->variantCount; ++i)
                if (model->cumulative[i] >= u) {
                    variant = i;
                    break;
                }
            Vec3      normal = { 0, 0, 0 };
            const u32 test   = ZnPlaceTest(pop, candidate, size, zone->altitude, model->variantFlags[variant], &normal);
            if (test == 2)
                continue;
            VariantInfo(zones, model, variant, L);
            ZnPopDraw draw = { model, (IZones::Zone *)zone, variant, candidate, normal, test == 1, found };
            ZnPropCreate(zones, &slotProps[t], draw, L, &generator);
            taken[t] = true;
            ++count;
        }
    }

    if (pop->placementOut && !found)
        ChunkAdd(pop, L, x, y);
    if (!count)
        return;
    // A cell keeps its props in slot order.
    ZoneProp props[SLOTS_PER_CHUNK];
    u32      n = 0;
    for (u32 t = 0; t < SLOTS_PER_CHUNK; ++t)
        if (taken[t])
            props[n++] = slotProps[t];
    ZnMapSetCell(map, L, x, y, count, taken, props);
}

void ZnPopulateCell (CZones * zones, u32 L, i32 x, i32 y) {
    if (s_populateHook) {
        s_populateHook(&zones->map, L, x, y);
        return;
    }
    CZonePop * pop = &zones->pop;
    ASSERT_TEXT(!pop->m_reusableZoneArray.Count(), "!m_reusableZoneArray.Count()");
    ASSERT_TEXT(!pop->m_reusableLayerArray.Count(), "!m_reusableLayerArray.Count()");
    CPartition * partition = pop->partition;
    if (!partition || !partition->IsCreated())
        return;

    // The partition's cells are level-4 cells, counted from the top row.
    const ZoneLevel & level = zones->map.levels[L];
    const i32         px    = (x - level.mapCells[0]) >> (4 - L);
    const i32         py    = (level.mapCells[3] - y - 1) >> (4 - L);
    if (px < 0 || py < 0 || (u32)px >= partition->GetDimX() || (u32)py >= partition->GetDimY())
        return;
    const u32 cells[4] = { (u32)px, (u32)py, (u32)px + 1, (u32)py + 1 };
    partition->Query(cells);
    const u32 stamp = partition->NextQueryStamp();
    for (IPartition::Cell * cell : partition->GetFoundCells())
        for (IPartition::Tag * tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
            IPartition::Record * record = partition->GetRecord(tag->object);
            if (record->stamp == stamp)
                continue;
            record->stamp = stamp;
            pop->m_reusableZoneArray.Add((IZones::Zone *)tag->object);
        }

    for (IZones::Zone * zone : pop->m_reusableZoneArray) {
        if (!zone->def)
            continue;
        const u32 coverage = ZnZoneCellCoverage(pop, zone, L, x, y);
        if (coverage == ZN_COVER_OUT)
            continue;
        for (u32 k = 0; k < zone->def->modelCount; ++k)
            if (zone->def->models[k].level == L)
                pop->m_reusableLayerArray.Add(ZoneLayer{ zone, &zone->def->models[k], coverage });
    }
    if (pop->m_reusableLayerArray.Count())
        ZnPopulateLayers(zones, L, pop->m_reusableLayerArray, x, y);
    pop->m_reusableZoneArray.SetCount(0);
    pop->m_reusableLayerArray.SetCount(0);
}
