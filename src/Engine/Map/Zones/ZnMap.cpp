// ZnMap: the zone map: five placement levels of cells kept in ring windows around the camera, their pooled props, the visible lists and the props' fading.
#include "Engine/Map/Zones/ZnMapInt.h"
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Map.h"
#include "Engine/Services/GrPartition.h"

#include <math.h>

// Cell size, reach and extra cells of each level.
static const u32 s_cellSize[ZONE_LEVEL_COUNT]   = { 96, 192, 384, 768, 1536 };
static const u32 s_reach[ZONE_LEVEL_COUNT]      = { 1920, 4416, 7296, 12288, 15360 };
static const u32 s_extraCells[ZONE_LEVEL_COUNT] = { 4, 1, 1, 1, 1 };

// Neighbouring props would sway in step without a small per-prop spread of time.
static const float s_jitter[4] = { 1.0f, 1.01f, 0.99f, 1.005f };

// The visibility grids: 25 super cells of 3072 units, the camera's in the middle.
#define VIS_SUPER_CELL_SHIFT 5
#define VIS_SIDE_CELLS       12

#define POOL_CHUNK_SMALL     4
#define POOL_CHUNK_WINDOWS   8192
#define PROP_HOLD_NEW        1.5f
#define PROP_HOLD_SHORT      0.5f
#define PROP_OPACITY_HIDDEN  0.2f
#define PROP_OCCLUDER_HEIGHT 36.0f

//============================================================================
// Level sizes
//============================================================================
u32 ZnLevelHalfSize (u32 level, u32 density) {
    ASSERT(level < ZONE_LEVEL_COUNT);
    ASSERT(density >= 1);
    u32 reach = density * s_reach[level];
    if (level == 0 && density > 1)
        reach *= 2;
    return reach / s_cellSize[level] + s_extraCells[level];
}

float ZnLevelViewRadius (u32 level, u32 density) {
    return (float)((ZnLevelHalfSize(level, density) - 1) * s_cellSize[level]);
}

// Division and shifts of cells round towards minus infinity.
static i32 FloorShift (i32 value, u32 shift) {
    return value >= 0 ? value >> shift : -((-(value + 1)) >> shift) - 1;
}

static i32 Imin (i32 a, i32 b) {
    return a < b ? a : b;
}

static i32 Imax (i32 a, i32 b) {
    return a > b ? a : b;
}

static bool RectEmpty (const i32 rect[4]) {
    return rect[0] >= rect[2] || rect[1] >= rect[3];
}

//============================================================================
// Ring addressing and slot groups
//============================================================================
static u32 ZnLevelCellAddr (const ZoneLevel & level, i32 x, i32 y, u32 * column, u32 * row) {
    ASSERT(x >= level.active[0] && x < level.active[2] && y >= level.active[1] && y < level.active[3]);
    u32 c = level.offset[0] + (u32)(x - level.origin[0]);
    u32 r = level.offset[1] + (u32)(y - level.origin[1]);
    if (c >= level.width)
        c -= level.width;
    if (r >= level.height)
        r -= level.height;
    ASSERT(c < level.width && r < level.height);
    if (column)
        *column = c;
    if (row)
        *row = r;
    return c + level.width * r;
}

static ZoneCluster * ClusterOf (CZoneMap * map, i32 x, i32 y) {
    const ZoneLevel & level = map->levels[0];
    u32               c, r;
    ZnLevelCellAddr(level, x, y, &c, &r);
    return &map->clusters[c / ZN_CLUSTER_CELLS + (level.width / ZN_CLUSTER_CELLS) * (r / ZN_CLUSTER_CELLS)];
}

u32 ZnMapAllocSlots (CZoneMap * map, u32 count) {
    ASSERT_TEXT(count && count <= SLOTS_PER_CHUNK, "propCount <= SLOTS_PER_CHUNK");
    TArray<ZoneProp> & pool = map->pools[count - 1];
    i32 &              head = map->freeHeads[count - 1];
    if (head != -1) {
        const u32 index = (u32)head;
        head            = (i32)pool[index].ordinal;
        return index;
    }
    const u32 index = pool.Count();
    ASSERT(index + count <= ZN_CELL_INDEX_MASK + 1);
    pool.GrowBy(count);
    return index;
}

static void FreeSlots (CZoneMap * map, u32 count, u32 index) {
    TArray<ZoneProp> & pool   = map->pools[count - 1];
    pool[index].ordinal       = (u32)map->freeHeads[count - 1];
    map->freeHeads[count - 1] = (i32)index;
}

u32 ZnMapGetCell (CZoneMap * map, u32 level, i32 x, i32 y, ZoneProp ** props, u32 * slotMask) {
    ASSERT(level < ZONE_LEVEL_COUNT);
    const u32 word  = map->levels[level].ring[ZnLevelCellAddr(map->levels[level], x, y, nullptr, nullptr)];
    const u32 count = word >> ZN_CELL_COUNT_SHIFT;
    ASSERT_TEXT(count <= SLOTS_PER_CHUNK, "*propCount <= SLOTS_PER_CHUNK");
    if (slotMask)
        *slotMask = (word >> ZN_CELL_SLOT_SHIFT) & 0x1f;
    if (props)
        *props = count ? &map->pools[count - 1][word & ZN_CELL_INDEX_MASK] : nullptr;
    return count;
}

void ZnMapSetCell (CZoneMap * map, u32 level, i32 x, i32 y, u32 count, const bool occupied[5], const ZoneProp * props) {
    ASSERT_TEXT(count, "propCount");
    ASSERT_TEXT(count <= SLOTS_PER_CHUNK, "propCount <= SLOTS_PER_CHUNK");
    ASSERT(level < ZONE_LEVEL_COUNT);
    u32 mask = 0, taken = 0;
    for (u32 slot = 0; slot < SLOTS_PER_CHUNK; ++slot)
        if (occupied[slot]) {
            mask |= 1u << slot;
            ++taken;
        }
    ASSERT(taken == count);
    const u32 index = ZnMapAllocSlots(map, count);
    u32 &     word  = map->levels[level].ring[ZnLevelCellAddr(map->levels[level], x, y, nullptr, nullptr)];
    ASSERT(!word);
    word = index | (mask << ZN_CELL_SLOT_SHIFT) | (count << ZN_CELL_COUNT_SHIFT);
    map->levels[level].props += count;
    for (u32 i = 0; i < count; ++i)
        map->pools[count - 1][index + i] = props[i];
}

//============================================================================
// Releasing and populating rectangles of cells
//============================================================================
static void ZnLevelRelease (CZoneMap * map, u32 L, i32 x0, i32 y0, i32 x1, i32 y1) {
    ZoneLevel & level = map->levels[L];
    for (i32 y = y0; y < y1; ++y) {
        for (i32 x = x0; x < x1; ++x) {
            u32 &     word  = level.ring[ZnLevelCellAddr(level, x, y, nullptr, nullptr)];
            const u32 count = word >> ZN_CELL_COUNT_SHIFT;
            if (!count)
                continue;
            ASSERT_TEXT(count <= SLOTS_PER_CHUNK, "*propCount <= SLOTS_PER_CHUNK");
            const u32 index = word & ZN_CELL_INDEX_MASK;
            for (u32 i = 0; i < count; ++i) {
                ZoneProp & prop = map->pools[count - 1][index + i];
                if (prop.mipLevel && prop.model)
                    HandleClose(prop.model);
                prop.model = nullptr;
            }
            FreeSlots(map, count, index);
            word = 0;
            ASSERT(level.props >= count);
            level.props -= count;
        }
    }
    if (L)
        return;
    for (i32 y = y0; y < y1; y += ZN_CLUSTER_CELLS) {
        for (i32 x = x0; x < x1; x += ZN_CLUSTER_CELLS) {
            ZoneCluster * cluster = ClusterOf(map, x, y);
            if (cluster->model)
                HandleClose(cluster->model);
            cluster->model = nullptr;
            cluster->alpha = 0;
        }
    }
}

static void ZnLevelPopulate (CZoneMap * map, u32 L, i32 x0, i32 y0, i32 x1, i32 y1) {
    for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x)
            ZnPopulateCell(map->owner, L, x, y);
    if (L)
        return;
    for (i32 y = y0; y < y1; y += ZN_CLUSTER_CELLS)
        for (i32 x = x0; x < x1; x += ZN_CLUSTER_CELLS)
            ZnClusterBuild(map, x, y, ClusterOf(map, x, y));
}

typedef void (*ZnRectProc)(CZoneMap * map, u32 L, i32 x0, i32 y0, i32 x1, i32 y1);

// The cells of a outside b: the column strips over a's height, then the row
// strips within the common columns.
static void ForOutside (CZoneMap * map, u32 L, const i32 a[4], const i32 b[4], ZnRectProc proc) {
    const i32 cx0 = Imax(a[0], b[0]);
    const i32 cx1 = Imin(a[2], b[2]);
    if (a[0] < cx0)
        proc(map, L, a[0], a[1], cx0, a[3]);
    if (cx1 < a[2])
        proc(map, L, cx1, a[1], a[2], a[3]);
    const i32 cy0 = Imax(a[1], b[1]);
    const i32 cy1 = Imin(a[3], b[3]);
    if (a[1] < cy0)
        proc(map, L, cx0, a[1], cx1, cy0);
    if (cy1 < a[3])
        proc(map, L, cx0, cy1, cx1, a[3]);
}

static void ZnLevelRecentre (CZoneMap * map, u32 L, i32 cx, i32 cy) {
    ZoneLevel & level = map->levels[L];
    const i32   R     = (i32)ZnLevelHalfSize(L, map->density);
    i32 next[4] = { Imax(cx - R, level.mapCells[0]), Imax(cy - R, level.mapCells[1]), Imin(cx + R, level.mapCells[2]),
                    Imin(cy + R, level.mapCells[3]) };
    if (RectEmpty(next))
        next[0] = next[1] = next[2] = next[3] = 0;
    i32 * old = level.active;
    if (next[0] == old[0] && next[1] == old[1] && next[2] == old[2] && next[3] == old[3])
        return;

    const bool overlap = !RectEmpty(old) && !RectEmpty(next) && old[0] < next[2] && next[0] < old[2] &&
                         old[1] < next[3] && next[1] < old[3];
    if (overlap) {
        ForOutside(map, L, old, next, ZnLevelRelease);
        const i32 dx = next[0] - old[0];
        const i32 dy = next[1] - old[1];
        level.origin[0] += dx;
        level.origin[1] += dy;
        level.offset[0] = (u32)(((i32)level.offset[0] + dx % (i32)level.width + (i32)level.width) % (i32)level.width);
        level.offset[1] =
            (u32)(((i32)level.offset[1] + dy % (i32)level.height + (i32)level.height) % (i32)level.height);
        const i32 before[4] = { old[0], old[1], old[2], old[3] };
        for (u32 k = 0; k < 4; ++k)
            old[k] = next[k];
        ForOutside(map, L, next, before, ZnLevelPopulate);
        return;
    }
    if (!RectEmpty(old))
        ZnLevelRelease(map, L, old[0], old[1], old[2], old[3]);
    level.origin[0] = next[0];
    level.origin[1] = next[1];
    level.offset[0] = level.offset[1] = 0;
    for (u32 k = 0; k < 4; ++k)
        old[k] = next[k];
    if (!RectEmpty(next))
        ZnLevelPopulate(map, L, next[0], next[1], next[2], next[3]);
}

//============================================================================
// Creation
//============================================================================
static void ZnLevelInit (CZoneMap * map, u32 L) {
    ZoneLevel & level = map->levels[L];
    const u32   R     = ZnLevelHalfSize(L, map->density);
    level.width       = 2 * R;
    level.height      = 2 * R;
    level.ring.SetChunk(level.width * level.height);
    level.ring.GrowZeroed(level.width * level.height);
    const float size = (float)s_cellSize[L];
    for (u32 k = 0; k < 4; ++k) {
        level.mapCells[k] = MathFloorInt(map->mapRect[k] / size + 0.5f);
        level.active[k]   = 0;
    }
    level.origin[0] = level.origin[1] = 0;
    level.offset[0] = level.offset[1] = 0;
    level.props     = 0;
}

static void ZnMapSetView (CZoneMap * map) {
    const Vec3  d      = { map->focus.x - map->eye.x, map->focus.y - map->eye.y, map->focus.z - map->eye.z };
    const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    const float scale  = length > 0 ? MathRecipFast(length) : 0;
    map->direction     = Vec3 { d.x * scale, d.y * scale, d.z * scale };
    map->distance      = length;
}

void ZnMapCreate (CZoneMap * map, CZones * owner, const float mapRect[4], u32 mapFlags, u32 density,
                  bool buildWindows) {
    map->owner = owner;
    for (u32 k = 0; k < 4; ++k)
        map->mapRect[k] = mapRect[k];
    map->mapFlags = mapFlags;
    for (u32 n = 0; n < SLOTS_PER_CHUNK; ++n) {
        map->pools[n].SetChunk(buildWindows ? POOL_CHUNK_WINDOWS : POOL_CHUNK_SMALL);
        map->freeHeads[n] = -1;
    }
    map->density           = density ? density : 1;
    map->animPhase         = 0;
    map->materialState     = 1;
    map->afsConstant       = -1;
    map->atlas             = nullptr;
    map->occlusionDisabled = 0;
    map->windowsBuilt      = buildWindows;
    map->eye = map->focus = map->direction = Vec3 { 0, 0, 0 };
    map->distance                          = 0;
    map->m_propsInvalid                    = 0;
    if (!buildWindows)
        return;
    for (u32 L = 0; L < ZONE_LEVEL_COUNT; ++L)
        ZnLevelInit(map, L);
    const u32 blocks = (map->levels[0].width / ZN_CLUSTER_CELLS) * (map->levels[0].height / ZN_CLUSTER_CELLS);
    map->clusters.GrowZeroed(blocks);
    // An eye off the map makes the first update recentre every level.
    map->eye   = Vec3 { 2 * mapRect[0] - mapRect[2], 2 * mapRect[3] - mapRect[1], 0 };
    map->focus = Vec3 { 0, 0, 0 };
    ZnMapSetView(map);
    map->m_propsInvalid = 1;
}

void ZnMapDestroy (CZoneMap * map) {
    if (map->windowsBuilt)
        for (u32 L = 0; L < ZONE_LEVEL_COUNT; ++L)
            if (!RectEmpty(map->levels[L].active)) {
                const i32 * a = map->levels[L].active;
                ZnLevelRelease(map, L, a[0], a[1], a[2], a[3]);
            }
    for (u32 L = 0; L < ZONE_LEVEL_COUNT; ++L)
        map->levels[L].ring.Free();
    for (u32 n = 0; n < SLOTS_PER_CHUNK; ++n)
        map->pools[n].Free();
    ZnClusterRelease(map);
    map->clusters.Free();
    for (u32 k = 0; k < 2; ++k) {
        map->visibleProps[k].Free();
        map->visibleClusters[k].Free();
    }
}

void ZnMapRefresh (CZoneMap * map) {
    if (!map->atlas)
        ZnClusterTexturesSetup(map);
    for (i32 L = ZONE_LEVEL_COUNT - 1; L >= 0; --L) {
        const i32 * a = map->levels[L].active;
        if (RectEmpty(a))
            continue;
        ZnLevelRelease(map, (u32)L, a[0], a[1], a[2], a[3]);
        ZnLevelPopulate(map, (u32)L, a[0], a[1], a[2], a[3]);
    }
    map->m_propsInvalid = 1;
}

//============================================================================
// Visible lists
//============================================================================
static bool GridBit (const u32 * row, u32 bit) {
    return ((row[bit >> 5] >> (bit & 31)) & 1) != 0;
}

static void ZnMapCollectProps (CZoneMap * map, u32 L, const i32 vis[2]) {
    const u32 visLevel = L - 1;
    ASSERT_TEXT(visLevel < MAP_VIS_MIP_LEVELS, "visLevel < MAP_VIS_MIP_LEVELS");
    const ZoneLevel & level = map->levels[L];
    const i32 *       a     = level.active;
    if (RectEmpty(a))
        return;
    const u32   s     = 5 - L;
    const i32   gx    = a[0] - level.mapCells[0];
    const i32   gy    = level.mapCells[3] - a[3];
    const i32   bx    = (gx & ((1 << s) - 1)) + ((FloorShift(gx, s) - vis[0] + VIS_SIDE_CELLS) << s);
    const i32   by    = (gy & ((1 << s) - 1)) + ((FloorShift(gy, s) - vis[1] + VIS_SIDE_CELLS) << s);
    const u32   bits  = 400u >> visLevel;
    const u32   words = (bits + 31) / 32;
    const u32 * nrmEnd;
    const u32 * refEnd;
    const u32 * nrm = MapVisGetLevelGrid(0, visLevel, &nrmEnd);
    const u32 * ref = MapVisGetLevelGrid(1, visLevel, &refEnd);
    ASSERT_TEXT(bx >= 0 && by >= 0, "visNrmPtr >= visMapNormal && visNrmPtr < visMapNormalTerm");
    ASSERT_TEXT((u32)(bx + (a[2] - a[0])) <= bits, "visRect.x1 - visRect.x0 == (unsigned)(active.x1 - active.x0)");
    ASSERT_TEXT(nrm + (u32)(by + (a[3] - a[1])) * words <= nrmEnd,
                "visNrmPtr >= visMapNormal && visNrmPtr < visMapNormalTerm");
    ASSERT_TEXT(ref + (u32)(by + (a[3] - a[1])) * words <= refEnd,
                "visRefPtr >= visMapReflect && visRefPtr < visMapReflectTerm");
    // Walked along the ring's rows: the first column's place once per row,
    // then one step (and at most one wrap) per cell. Both lists are sized
    // for the whole level first, so appending never reallocates inside it.
    const u32 upper = level.props;
    TArray<ZoneProp *> & seenList      = map->visibleProps[0];
    TArray<ZoneProp *> & reflectedList = map->visibleProps[1];
    const u32            seenBase      = seenList.Count();
    const u32            reflectedBase = reflectedList.Count();
    seenList.SetCount(seenBase + upper);
    reflectedList.SetCount(reflectedBase + upper);
    ZoneProp ** seenOut      = seenList.Data() + seenBase;
    ZoneProp ** reflectedOut = reflectedList.Data() + reflectedBase;
    u32         firstColumn;
    ZnLevelCellAddr(level, a[0], a[1], &firstColumn, nullptr);
    u32 gridRow = (u32)by;
    for (i32 y = a[3] - 1; y >= a[1]; --y, ++gridRow) {
        const u32 * nrmRow = nrm + gridRow * words;
        const u32 * refRow = ref + gridRow * words;
        u32         row;
        ZnLevelCellAddr(level, a[0], y, nullptr, &row);
        const u32 * ring   = level.ring.Data() + level.width * row;
        u32         column = firstColumn;
        u32         bit    = (u32)bx;
        for (i32 x = a[0]; x < a[2]; ++x, ++bit) {
            const u32 word = ring[column];
            if (++column == level.width)
                column = 0;
            const u32 count = word >> ZN_CELL_COUNT_SHIFT;
            if (!count)
                continue;
            const bool seen      = GridBit(nrmRow, bit);
            const bool reflected = GridBit(refRow, bit);
            if (!seen && !reflected)
                continue;
            ASSERT_TEXT(count <= SLOTS_PER_CHUNK, "*propCount <= SLOTS_PER_CHUNK");
            ZoneProp * props = &map->pools[count - 1][word & ZN_CELL_INDEX_MASK];
            for (u32 i = 0; i < count; ++i) {
                if (seen)
                    *seenOut++ = &props[i];
                if (reflected)
                    *reflectedOut++ = &props[i];
            }
        }
    }
    seenList.SetCount((u32)(seenOut - seenList.Data()));
    reflectedList.SetCount((u32)(reflectedOut - reflectedList.Data()));
}

static void ZnMapCollectClusters (CZoneMap * map, const i32 vis[2]) {
    const ZoneLevel & level = map->levels[0];
    const i32 *       a     = level.active;
    if (RectEmpty(a))
        return;
    const i32 * m      = level.mapCells;
    const i32   d      = FloorShift(a[0] - m[0], 2);
    const i32   e      = FloorShift(m[3] - a[3], 2);
    const i32   bx     = (d & 7) + ((FloorShift(d, 3) - vis[0] + VIS_SIDE_CELLS) << 3);
    const i32   by     = (e & 7) + ((FloorShift(e, 3) - vis[1] + VIS_SIDE_CELLS) << 3);
    const i32   across = FloorShift(a[2] - m[0] + 3, 2) - d;
    const i32   down   = FloorShift(m[3] - a[1] + 3, 2) - e;
    const u32   words  = (200 + 31) / 32;
    const u32 * nrmEnd;
    const u32 * refEnd;
    const u32 * nrm = MapVisGetLevelGrid(0, 1, &nrmEnd);
    const u32 * ref = MapVisGetLevelGrid(1, 1, &refEnd);
    ASSERT_TEXT(bx >= 0 && by >= 0 && bx + across <= 200, "visNrmPtr >= visMapNormal && visNrmPtr < visMapNormalTerm");
    ASSERT_TEXT(nrm + (u32)(by + down) * words <= nrmEnd, "visNrmPtr >= visMapNormal && visNrmPtr < visMapNormalTerm");
    ASSERT_TEXT(ref + (u32)(by + down) * words <= refEnd,
                "visRefPtr >= visMapReflect && visRefPtr < visMapReflectTerm");
    for (i32 j = 0; j < down; ++j) {
        const u32 * nrmRow = nrm + (u32)(by + j) * words;
        const u32 * refRow = ref + (u32)(by + j) * words;
        // The block's top cell row, kept inside the window.
        const i32 y = Imax(Imin(m[3] - 1 - 4 * (e + j), a[3] - 1), a[1]);
        for (i32 i = 0; i < across; ++i) {
            const u32  bit       = (u32)(bx + i);
            const bool seen      = GridBit(nrmRow, bit);
            const bool reflected = GridBit(refRow, bit);
            if (!seen && !reflected)
                continue;
            const i32     x       = Imin(Imax(m[0] + 4 * (d + i), a[0]), a[2] - 1);
            ZoneCluster * cluster = ClusterOf(map, x, y);
            if (!cluster->model)
                continue;
            if (seen)
                map->visibleClusters[0].Add(cluster);
            if (reflected)
                map->visibleClusters[1].Add(cluster);
        }
    }
}

//============================================================================
// The frame
//============================================================================
void ZnMapUpdate (CZoneMap * map, const Vec3 & eye, const Vec3 & focus) {
    ASSERT(map->windowsBuilt);
    if (eye.x != map->eye.x || eye.y != map->eye.y) {
        const i32 ox        = MathFloorInt(map->eye.x / (float)s_cellSize[0]);
        const i32 oy        = MathFloorInt(map->eye.y / (float)s_cellSize[0]);
        map->eye            = eye;
        map->m_propsInvalid = 1;
        const i32 x         = MathFloorInt(eye.x / (float)s_cellSize[0]);
        const i32 y         = MathFloorInt(eye.y / (float)s_cellSize[0]);
        if (x != ox || y != oy) {
            const bool jump = x - ox > 32 || ox - x > 32 || y - oy > 32 || oy - y > 32;
            for (u32 L = ZONE_LEVEL_COUNT - 1; L >= 1; --L)
                if (jump || FloorShift(x, L) != FloorShift(ox, L) || FloorShift(y, L) != FloorShift(oy, L))
                    ZnLevelRecentre(map, L, FloorShift(x, L), FloorShift(y, L));
            if (jump || FloorShift(x, 2) != FloorShift(ox, 2) || FloorShift(y, 2) != FloorShift(oy, 2))
                ZnLevelRecentre(map, 0, 4 * FloorShift(x, 2), 4 * FloorShift(y, 2));
        }
    }
    else if (focus.x != map->focus.x || focus.y != map->focus.y || focus.z != map->focus.z) {
        map->focus          = focus;
        map->m_propsInvalid = 1;
    }
    if (!map->m_propsInvalid)
        return;

    ZnMapSetView(map);
    const float * r      = map->mapRect;
    const float   ex     = map->eye.x < r[0] ? r[0] : map->eye.x > r[2] ? r[2] : map->eye.x;
    const float   ey     = map->eye.y < r[1] ? r[1] : map->eye.y > r[3] ? r[3] : map->eye.y;
    const i32     vis[2] = { FloorShift(MathFloorInt((ex - r[0]) / (float)s_cellSize[0]), VIS_SUPER_CELL_SHIFT),
                             FloorShift(MathFloorInt((r[3] - ey) / (float)s_cellSize[0]), VIS_SUPER_CELL_SHIFT) };
    map->visibleProps[0].SetCount(0);
    map->visibleProps[1].SetCount(0);
    for (u32 L = 1; L < ZONE_LEVEL_COUNT; ++L)
        ZnMapCollectProps(map, L, vis);
    map->visibleClusters[0].SetCount(0);
    map->visibleClusters[1].SetCount(0);
    ZnMapCollectClusters(map, vis);
    map->m_propsInvalid = 0;
}

static float PlanarDistanceSq (const CZoneMap * map, const ZoneProp * prop) {
    const float dx = prop->position.x - map->eye.x;
    const float dy = prop->position.y - map->eye.y;
    return dx * dx + dy * dy;
}

static float PropFadeStart (const ZoneProp * prop) {
    const ZoneDefModel * def  = prop->defModel;
    float                fade = def->fadeStart;
    const float          far  = def->fadeDistance[prop->variant];
    if (isfinite(far) && far > fade)
        fade = far;
    return fade;
}

// (D - d) / (D - F) clamped to 0 .. 1.
static float FadeRamp (float D, float F, float distSq) {
    const float span = D - F;
    if (span <= 0)
        return 0;
    const float t = (D - sqrtf(distSq)) / span;
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

void ZnPropDistanceOpacity (const CZoneMap * map, ZoneProp * prop) {
    ASSERT_TEXT(prop->mipLevel > 0, "level > 0");
    const float D      = ZnLevelViewRadius(prop->mipLevel, map->density);
    const float F      = PropFadeStart(prop);
    const float distSq = PlanarDistanceSq(map, prop);
    if (distSq >= D * D)
        prop->opacity = 0;
    else if (distSq > F * F)
        prop->opacity = FadeRamp(D, F, distSq);
    else
        prop->opacity = 1;
}

// Whether the prop stands between the eye and what it looks at.
static bool PropHidesFocus (const CZoneMap * map, const ZoneProp * prop, u32 count, const HGrModel * models) {
    if (!count || map->occlusionDisabled)
        return false;
    const ZoneDefModel *  def  = prop->defModel;
    const ZoneModelInfo * info = (const ZoneModelInfo *)def->info[prop->variant];
    if (!info || info->flag || !(info->height > PROP_OCCLUDER_HEIGHT))
        return false;
    const Circle circle = { prop->position.x, prop->position.y, def->size };
    const Vec2   from   = { map->eye.x, map->eye.y };
    const Vec2   along  = { map->focus.x - map->eye.x, map->focus.y - map->eye.y };
    float        t0, t1;
    if (!MathSegmentHitsCircle(circle, from, along, &t0, &t1))
        return false;
    for (u32 i = 0; i < count; ++i) {
        float distance = map->distance;
        if (GrModelIntersectRay(models[i], map->eye, map->direction, 0, &distance, 0))
            return true;
    }
    return false;
}

static void ZnPropUpdateOpacity (const CZoneMap * map, ZoneProp * prop, float dt, u32 count, const HGrModel * models) {
    ASSERT_TEXT(prop->mipLevel > 0, "level > 0");
    const float before = prop->opacity;
    const float D      = ZnLevelViewRadius(prop->mipLevel, map->density);
    const float F      = PropFadeStart(prop);
    const float distSq = PlanarDistanceSq(map, prop);
    if (distSq > F * F) {
        prop->opacity = FadeRamp(D, F, distSq);
    }
    else if (prop->mipLevel <= 1) {
        prop->opacity = 1;
    }
    else if (PropHidesFocus(map, prop, count, models)) {
        if (prop->hold == 0) {
            if (prop->opacity > PROP_OPACITY_HIDDEN) {
                prop->opacity -= 2 * dt;
                if (prop->opacity < PROP_OPACITY_HIDDEN)
                    prop->opacity = PROP_OPACITY_HIDDEN;
            }
        }
        else {
            prop->hold = prop->hold - dt > 0 ? prop->hold - dt : 0;
        }
    }
    else if (prop->hold < PROP_HOLD_SHORT) {
        prop->hold = prop->hold + dt < PROP_HOLD_SHORT ? prop->hold + dt : PROP_HOLD_SHORT;
    }
    else if (prop->opacity < 1) {
        prop->opacity += 4 * dt;
        if (prop->opacity >= 1) {
            prop->opacity = 1;
            prop->hold    = PROP_HOLD_NEW;
        }
    }
    ASSERT_TEXT(prop->opacity <= 1.0f, "prop->opacity <= 1.0f");
    ASSERT_TEXT(prop->opacity >= 0.0f, "prop->opacity >= 0.0f");
    if (prop->opacity != before && prop->model)
        ModelSetOpacity(prop->model, MathRoundPos(prop->opacity * 255.0f));
}

void ZnMapQueryModels (CZoneMap * map, unsigned pass, float timeStep, float animationRate, i32 frameNumber,
                       TArray<HGrModel> * models) {
    ASSERT_TEXT(!map->m_propsInvalid, "!m_propsInvalid");
    ASSERT(pass < 2);
    u32 k = (u32)frameNumber;
    for (ZoneProp * prop : map->visibleProps[pass]) {
        if (pass == 0) {
            ASSERT_TEXT(prop->mipLevel > 0, "prop->mipLevel > 0");
            const float D = ZnLevelViewRadius(prop->mipLevel, map->density);
            if (!(PlanarDistanceSq(map, prop) < D * D))
                continue;
        }
        float time = 0;
        if (prop->lastFrame != frameNumber) {
            ++k;
            time = timeStep * s_jitter[k % 4];
        }
        const u32 first = models->Count();
        if (prop->model)
            ModelUpdate(prop->model, time, models, pass == 1 ? (u32)MODEL_UPDATE_FREEZE : 0u);
        if (pass == 0)
            ZnPropUpdateOpacity(map, prop, timeStep, models->Count() - first, models->Data() + first);
        prop->lastFrame = frameNumber;
    }
    for (ZoneCluster * cluster : map->visibleClusters[pass]) {
        ZnClusterUpdateFade(map, cluster);
        if (cluster->flags & CLUSTER_FLAG_MULTITEXTURED)
            ZnClusterSetLightTransform(cluster);
        if (cluster->alpha != 0 && cluster->model)
            models->Add(cluster->model);
    }
    ZnClusterSetAnimPhase(map, timeStep, animationRate);
}

//============================================================================
// Placements of the whole map
//============================================================================
static void SetActive (CZoneMap * map, u32 L, const i32 rect[4]) {
    ZoneLevel & level = map->levels[L];
    for (u32 k = 0; k < 4; ++k)
        level.active[k] = rect[k];
    level.origin[0] = rect[0];
    level.origin[1] = rect[1];
    level.offset[0] = level.offset[1] = 0;
}

static void ReleaseActive (CZoneMap * map, u32 L) {
    const i32 * a = map->levels[L].active;
    if (!RectEmpty(a))
        ZnLevelRelease(map, L, a[0], a[1], a[2], a[3]);
    static const i32 s_none[4] = {};
    SetActive(map, L, s_none);
}

static void PopulateActive (CZoneMap * map, u32 L) {
    const i32 * a = map->levels[L].active;
    if (!RectEmpty(a))
        ZnLevelPopulate(map, L, a[0], a[1], a[2], a[3]);
}

void ZnMapBuildPlacements (CZoneMap * map, u32 minLevel, bool skipZeroRadius, TArray<ZnPlacement> * out) {
    ASSERT(map->windowsBuilt);
    ASSERT(minLevel < ZONE_LEVEL_COUNT);
    ZnPlacementOutputSet(&map->owner->pop, out, skipZeroRadius);
    i32 kept[ZONE_LEVEL_COUNT][4] = {};
    for (i32 L = ZONE_LEVEL_COUNT - 1; L >= (i32)minLevel; --L) {
        for (u32 k = 0; k < 4; ++k)
            kept[L][k] = map->levels[L].active[k];
        ReleaseActive(map, (u32)L);
    }

    // Coarser levels first: the finer props are tested against them.
    const ZoneLevel & fine = map->levels[minLevel];
    const i32 *       m    = fine.mapCells;
    for (i32 ty = m[1]; ty < m[3]; ty += (i32)fine.height) {
        for (i32 tx = m[0]; tx < m[2]; tx += (i32)fine.width) {
            i32 tiles[ZONE_LEVEL_COUNT][4];
            tiles[minLevel][0] = tx;
            tiles[minLevel][1] = ty;
            tiles[minLevel][2] = Imin(tx + (i32)fine.width, m[2]);
            tiles[minLevel][3] = Imin(ty + (i32)fine.height, m[3]);
            for (u32 L = minLevel + 1; L < ZONE_LEVEL_COUNT; ++L) {
                const i32 * below = tiles[L - 1];
                const i32 * mc    = map->levels[L].mapCells;
                tiles[L][0]       = Imax(FloorShift(below[0], 1) - 1, mc[0]);
                tiles[L][1]       = Imax(FloorShift(below[1], 1) - 1, mc[1]);
                tiles[L][2]       = Imin(FloorShift(below[2] + 1, 1), mc[2]);
                tiles[L][3]       = Imin(FloorShift(below[3] + 1, 1), mc[3]);
                ASSERT((u32)(tiles[L][2] - tiles[L][0]) <= map->levels[L].width);
                ASSERT((u32)(tiles[L][3] - tiles[L][1]) <= map->levels[L].height);
            }
            for (i32 L = ZONE_LEVEL_COUNT - 1; L >= (i32)minLevel; --L) {
                if (RectEmpty(tiles[L]))
                    continue;
                SetActive(map, (u32)L, tiles[L]);
                PopulateActive(map, (u32)L);
            }
            for (i32 L = ZONE_LEVEL_COUNT - 1; L >= (i32)minLevel; --L)
                ReleaseActive(map, (u32)L);
        }
    }

    ZnPlacementOutputSet(&map->owner->pop, nullptr, false);
    for (i32 L = ZONE_LEVEL_COUNT - 1; L >= (i32)minLevel; --L) {
        SetActive(map, (u32)L, kept[L]);
        PopulateActive(map, (u32)L);
    }
    map->m_propsInvalid = 1;
}
