// MapVis: which terrain blocks around the camera can be seen: horizon rays over per-block height ranges, masked by the view, kept at five levels.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrCull.h"

#include <float.h>
#include <math.h>

#define CHUNK_BLOCKS      16                            // blocks across a chunk
#define CACHE_DIM         26                            // the cache outlasts a window move by one chunk
#define CACHE_ENTRIES     (CACHE_DIM * CACHE_DIM)
#define WINDOW_SAMPLES    (MAP_CX * 2)
#define CAMERA_CHUNK      12
#define CAMERA_BLOCK_MIN  (CAMERA_CHUNK * CHUNK_BLOCKS)
#define CAMERA_BLOCK_MAX  (CAMERA_BLOCK_MIN + CHUNK_BLOCKS - 1)
#define EYE_ABOVE_CAMERA  50.0f
#define RAY_NEAR_STEPS    10
// Blocks inside the window but off the map: nothing there hides anything,
// yet a ray running into them from above still sees the void below.
#define OFF_MAP_HEIGHT    (-FLT_MAX)

struct CacheEntry {
    MapVisBlock blocks[CHUNK_BLOCKS][CHUNK_BLOCKS];
    float       minTop;
    bool        valid;
    i32         cx, cy;
};

static i32         s_originX, s_originY;
static float       s_originWorldX, s_originWorldY;
static i32         s_intersection[4];
static MapVisBlock s_heights[MAP_CY][MAP_VIS_HEIGHT_ROW];
static CacheEntry  s_cache[CACHE_ENTRIES];
static float       s_windowTop = INFINITY;
static float       s_objectAllowance = MAP_VIS_DEFAULT_ALLOWANCE;
static bool        s_useVisData = true;
static float       s_eye = INFINITY;
static u32         s_cameraBlock[2] = { ~0u, ~0u };
static float       s_waterLevel;
static u32         s_rayBits[MAP_VIS_KINDS][MAP_CY][MAP_CX_DWORDS];
static i32         s_frustumOrigin[2];
static GrCullSpan  s_frustum[MAP_CY];
static float       s_cutoff;

// Level grids: (400 >> L) rows of ((400 >> L) + 31) / 32 words.
static u32 s_level0[MAP_VIS_KINDS][400 * 13];
static u32 s_level1[MAP_VIS_KINDS][200 * 7];
static u32 s_level2[MAP_VIS_KINDS][100 * 4];
static u32 s_level3[MAP_VIS_KINDS][50 * 2];
static u32 s_level4[MAP_VIS_KINDS][25 * 1];
static u16 s_pairOr[65536];
static bool s_tablesBuilt;

static u32 LevelRows (unsigned level) {
    return MAP_CY >> level;
}

static u32 LevelWords (unsigned level) {
    return ((MAP_CX >> level) + 31) / 32;
}

static u32 * LevelGrid (unsigned kind, unsigned level) {
    switch (level) {
        case 0: return s_level0[kind];
        case 1: return s_level1[kind];
        case 2: return s_level2[kind];
        case 3: return s_level3[kind];
        case 4: return s_level4[kind];
    }
    FATAL("level");
    return nullptr;
}

static void BuildTables () {
    if (s_tablesBuilt)
        return;
    for (unsigned level = 0; level < MAP_VIS_LEVELS; ++level) {
        ASSERT_TEXT(((MAP_CX >> level) << level) == MAP_CX, "cols << level == MAP_CX");
        ASSERT_TEXT(((MAP_CY >> level) << level) == MAP_CY, "rows << level == MAP_CY");
    }
    for (u32 v = 0; v < 65536; ++v) {
        u16 out = 0;
        for (u32 i = 0; i < 8; ++i)
            if (v & (3u << (2 * i)))
                out = (u16)(out | (1u << i));
        s_pairOr[v] = out;
    }
    s_tablesBuilt = true;
}

static Map * CurrentMap () {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT_TEXT(map, "map");
    return map;
}

static void ForgetEverything () {
    for (unsigned i = 0; i < CACHE_ENTRIES; ++i)
        s_cache[i].valid = false;
    s_eye             = INFINITY;
    s_windowTop       = INFINITY;
    s_objectAllowance = MAP_VIS_DEFAULT_ALLOWANCE;
}

void MapVisReset () {
    BuildTables();
    ForgetEverything();
}

void MapVisToggleVisData () {
    s_useVisData = !s_useVisData;
    ForgetEverything();
}

bool MapVisGetUseVisData () {
    return s_useVisData;
}

void MapVisSetObjectAllowance (float allowance) {
    s_objectAllowance = allowance;
}

float MapVisGetObjectAllowance () {
    return s_objectAllowance;
}

//============================================================================
// Heights
//============================================================================
// The terrain's heights come from its chunk, whose grid need not cover the
// map's rectangle: a sample beyond the grid takes the nearest edge sample,
// and a terrain without vertices is flat.
static void ReadChunkSamples (i32 cx, i32 cy, float samples[33][33]) {
    Rect2u grid;
    MapGetVertexRect(&grid);
    if (grid.x1 <= grid.x0 || grid.y1 <= grid.y0) {
        for (unsigned r = 0; r < 33; ++r)
            for (unsigned c = 0; c < 33; ++c)
                samples[r][c] = 0.0f;
        return;
    }
    u32 x0 = (u32)cx * MAP_CHUNK_SIZE;
    u32 y0 = (u32)cy * MAP_CHUNK_SIZE;
    TileGridCursor cursor;
    MapGetTerrainRect(&cursor, grid);
    for (unsigned r = 0; r < 33; ++r) {
        u32 y = y0 + r;
        if (y >= grid.y1)
            y = grid.y1 - 1;
        if (y < grid.y0)
            y = grid.y0;
        for (unsigned c = 0; c < 33; ++c) {
            u32 x = x0 + c;
            if (x >= grid.x1)
                x = grid.x1 - 1;
            if (x < grid.x0)
                x = grid.x0;
            MapVisTestCell(&cursor, x, y);
            float h;
            MemCopy(&h, cursor.m_cell, sizeof(h));
            samples[r][c] = h < 0.0f ? h : 0.0f;
        }
    }
}

static void FillEntry (CacheEntry * entry, i32 cx, i32 cy) {
    static float samples[33][33];
    ReadChunkSamples(cx, cy, samples);
    float minTop = INFINITY;
    for (unsigned j = 0; j < CHUNK_BLOCKS; ++j) {
        for (unsigned i = 0; i < CHUNK_BLOCKS; ++i) {
            float lo = samples[2 * j][2 * i];
            float hi = lo;
            for (unsigned r = 0; r < 3; ++r) {
                for (unsigned c = 0; c < 3; ++c) {
                    const float h = samples[2 * j + r][2 * i + c];
                    lo = h < lo ? h : lo;
                    hi = h > hi ? h : hi;
                }
            }
            MapVisBlock & block = entry->blocks[j][i];
            block.top    = lo - s_objectAllowance;
            block.bottom = hi;
            minTop       = block.top < minTop ? block.top : minTop;
        }
    }
    entry->minTop = minTop;
    entry->valid  = true;
    entry->cx     = cx;
    entry->cy     = cy;

    const Map * map = CurrentMap();
    if (s_useVisData && map->visData) {
        static_assert(sizeof(MapVisHeight) * MAP_VIS_HEIGHT_SLOTS == sizeof(entry->blocks), "one slot per block");
        MapVisHeight slots[MAP_VIS_HEIGHT_SLOTS];
        const MapVisBlock * blocks = &entry->blocks[0][0];
        for (unsigned k = 0; k < MAP_VIS_HEIGHT_SLOTS; ++k)
            slots[k] = MapVisHeight{ blocks[k].top, 0 };
        MapVisDataGetHeights(map->visData, Coord2u{ (u32)cx, (u32)cy }, slots);
        MapVisBlock * out = &entry->blocks[0][0];
        for (unsigned k = 0; k < MAP_VIS_HEIGHT_SLOTS; ++k)
            out[k].top = slots[k].height;
    }
}

static void SetBlock (unsigned row, unsigned col, float value) {
    s_heights[row][col].top    = value;
    s_heights[row][col].bottom = value;
}

static void RebuildHeights () {
    s_windowTop = INFINITY;
    for (i32 cy = s_intersection[1] / MAP_CHUNK_SIZE; cy < s_intersection[3] / MAP_CHUNK_SIZE; ++cy) {
        for (i32 cx = s_intersection[0] / MAP_CHUNK_SIZE; cx < s_intersection[2] / MAP_CHUNK_SIZE; ++cx) {
            CacheEntry * entry = &s_cache[(cx % CACHE_DIM) + CACHE_DIM * (cy % CACHE_DIM)];
            if (!entry->valid || entry->cx != cx || entry->cy != cy)
                FillEntry(entry, cx, cy);
            const i32 col = (cx * MAP_CHUNK_SIZE - s_originX) / 2;
            const i32 row = (cy * MAP_CHUNK_SIZE - s_originY) / 2;
            ASSERT(col >= 0 && col + CHUNK_BLOCKS <= MAP_CX && row >= 0 && row + CHUNK_BLOCKS <= MAP_CY);
            for (unsigned j = 0; j < CHUNK_BLOCKS; ++j)
                MemCopy(&s_heights[row + j][col], entry->blocks[j], sizeof(entry->blocks[j]));
            s_windowTop = entry->minTop < s_windowTop ? entry->minTop : s_windowTop;
        }
    }
    const i32 in0 = (s_intersection[0] - s_originX) / 2;
    const i32 in1 = (s_intersection[1] - s_originY) / 2;
    const i32 in2 = (s_intersection[2] - s_originX) / 2;
    const i32 in3 = (s_intersection[3] - s_originY) / 2;
    for (i32 row = 1; row < MAP_CY - 1; ++row)
        for (i32 col = 1; col < MAP_CX - 1; ++col)
            if (row < in1 || row >= in3 || col < in0 || col >= in2)
                SetBlock((unsigned)row, (unsigned)col, OFF_MAP_HEIGHT);
    for (unsigned k = 0; k < MAP_CX; ++k) {
        SetBlock(0, k, -INFINITY);
        SetBlock(MAP_CY - 1, k, -INFINITY);
        SetBlock(k, 0, -INFINITY);
        SetBlock(k, MAP_CX - 1, -INFINITY);
    }
}

//============================================================================
// Horizon
//============================================================================
static void SetBit (unsigned kind, u32 col, u32 row) {
    s_rayBits[kind][row][col >> 5] |= 1u << (col & 31);
}

struct Ray {
    float v;            // the sight line at the current step
    float slope;
    u32   steps;
    bool  water;
    u32   hidden;       // the first step at which a block was hidden
};

// False when the ray ends at this block.
static bool TestBlock (Ray * ray, u32 col, u32 row, float eye) {
    const MapVisBlock & block = s_heights[row][col];
    if (ray->v > block.top) {
        if (ray->v > block.bottom) {
            ray->v = block.bottom;
            if (ray->v <= s_cutoff)
                return false;
            ASSERT_TEXT(ray->steps, "steps");
            ray->slope = (ray->v - eye) / (float)ray->steps;
        }
        SetBit(0, col, row);
        if (ray->v >= s_waterLevel)
            ray->water = true;
        if (ray->water)
            SetBit(1, col, row);
    }
    else if (ray->steps < ray->hidden) {
        ray->hidden = ray->steps;
    }
    return true;
}

static u32 Clamp399 (i32 v) {
    return (u32)v < MAP_CX - 1 ? (u32)v : MAP_CX - 1;
}

static bool OnBorder (u32 col, u32 row) {
    return col == 0 || row == 0 || col == MAP_CX - 1 || row == MAP_CY - 1;
}

// Returns the first step at which a block was hidden (~0u: none).
static u32 CastRay (i32 ax, i32 ay, i32 tx, i32 ty, float eye) {
    const i32  sgx    = tx > ax ? 1 : tx < ax ? -1 : 0;
    const i32  sgy    = ty > ay ? 1 : ty < ay ? -1 : 0;
    const i32  dx     = tx > ax ? tx - ax : ax - tx;
    const i32  dy     = ty > ay ? ty - ay : ay - ty;
    const bool xMajor = dx >= dy;
    const i32  xm     = xMajor ? 1 : 0;
    const i32  ym     = xMajor ? 0 : 1;
    i32        p, q, r, s;
    if (sgx > 0 && sgy >= 0) {
        p = -xm, q = -ym, r = -1, s = 0;
    }
    else if (sgy > 0 && sgx <= 0) {
        p = -ym, q = -ym, r = -1, s = -1;
    }
    else if (sgx < 0 && sgy <= 0) {
        p = -ym, q = -xm, r = 0, s = -1;
    }
    else {
        ASSERT_TEXT(sgy < 0, "dirSign.y < 0");
        ASSERT_TEXT(sgx >= 0, "dirSign.x >= 0");
        p = -xm, q = -xm, r = 0, s = 0;
    }
    const i32 major = xMajor ? dx : dy;
    const i32 minor = xMajor ? dy : dx;
    i32       a[2]  = { ax, ay };

    Ray ray   = { eye, INFINITY, 0, false, ~0u };
    i32 error = 0;
    u32 lastCol = 0, lastRow = 0;
    for (;;) {
        if (xMajor)
            a[0] += sgx;
        else
            a[1] += sgy;
        lastCol = Clamp399(a[0] + p);
        lastRow = Clamp399(a[1] + q);
        ray.v += ray.slope;
        if (ray.v <= s_cutoff)
            break;
        ++ray.steps;
        if (!TestBlock(&ray, lastCol, lastRow, eye))
            break;
        // The border blocks end every ray that reaches them; stopping there
        // also ends a ray whose sight line is no number.
        if (OnBorder(lastCol, lastRow))
            break;
        error += minor;
        if (error >= major) {
            error -= major;
            if (xMajor)
                a[1] += sgy;
            else
                a[0] += sgx;
            lastCol = Clamp399(a[0] + r);
            lastRow = Clamp399(a[1] + s);
            if (!TestBlock(&ray, lastCol, lastRow, eye))
                break;
            if (OnBorder(lastCol, lastRow))
                break;
        }
    }
    if (ray.v == OFF_MAP_HEIGHT && ray.slope > 0.0f)
        SetBit(1, lastCol, lastRow);
    return ray.hidden;
}

static void CastBorderRays (i32 bx, i32 by, i32 i, i32 j, bool * prevNear) {
    const i32 f1 = (bx < i) || (i == bx && j < by) ? 1 : 0;
    const i32 f2 = (j < by) || (j == by && i < bx) ? 1 : 0;
    const u32 hidden = CastRay(bx + 1 - f2, by + 1 - f1, i + f2, j + f1, s_eye);
    const bool near  = hidden < RAY_NEAR_STEPS;
    if (near || *prevNear)
        CastRay(bx + f2, by + f1, i + 1 - f2, j + 1 - f1, s_eye);
    *prevNear = near;
}

static void RecomputeHorizon () {
    MemZero(s_rayBits, sizeof(s_rayBits));
    s_cutoff = s_windowTop - 1.0f < s_eye ? s_windowTop - 1.0f : s_eye;
    const i32 bx   = (i32)s_cameraBlock[0];
    const i32 by   = (i32)s_cameraBlock[1];
    const i32 last = MAP_CX - 1;
    bool      prev = false;
    i32       i = last, j = by;
    for (; j < last; ++j)
        CastBorderRays(bx, by, i, j, &prev);
    for (; i > 0; --i)
        CastBorderRays(bx, by, i, j, &prev);
    for (; j > 0; --j)
        CastBorderRays(bx, by, i, j, &prev);
    for (; i < last; ++i)
        CastBorderRays(bx, by, i, j, &prev);
    for (; j < by; ++j)
        CastBorderRays(bx, by, i, j, &prev);
    ASSERT_TEXT(i == last && j == by, "occluder.y == MAP_CY - 1");
}

//============================================================================
// Levels
//============================================================================
static void BuildLevel0 (unsigned kind) {
    u32 * const base = LevelGrid(kind, 0);
    u32 *       dest = base;
    for (u32 y = 0; y < MAP_CY; ++y) {
        ASSERT_TEXT((unsigned)(dest - base) == y * MAP_CX_DWORDS,
                    "(unsigned)(dest - s_level[visType][0].Ptr()) == y * MAP_CX_DWORDS");
        const GrCullSpan & span = s_frustum[MAP_CY - 1 - y];
        i64 c0 = (i64)span.first - s_frustumOrigin[0];
        i64 c1 = (i64)span.end - s_frustumOrigin[0];
        if (c0 < 0)
            c0 = 0;
        if (c1 > MAP_CX)
            c1 = MAP_VIS_HEIGHT_ROW;
        const u32 * src = s_rayBits[kind][y];
        for (u32 w = 0; w < MAP_CX_DWORDS; ++w) {
            const i64 lo   = (i64)w * 32;
            u32       mask = 0;
            if (c0 < c1 && c1 > lo && c0 < lo + 32) {
                const i64 from = c0 > lo ? c0 - lo : 0;
                const i64 to   = c1 < lo + 32 ? c1 - lo : 32;
                mask           = (to == 32 ? ~0u : ((1u << to) - 1)) & ~((1u << from) - 1);
            }
            *dest++ = src[w] & mask;
        }
    }
    ASSERT_TEXT(dest == base + MAP_CY * MAP_CX_DWORDS, "dest == s_level[visType][0].Term()");
}

static void BuildLevel (unsigned kind, unsigned level) {
    const u32 * src    = LevelGrid(kind, level - 1);
    const u32   rows   = LevelRows(level - 1);
    const u32   words  = LevelWords(level - 1);
    u32 * const target = LevelGrid(kind, level);
    u16 *       out    = reinterpret_cast<u16 *>(target);
    for (u32 r = 0; r + 1 < rows; r += 2) {
        const u32 * row0 = src + r * words;
        const u32 * row1 = row0 + words;
        for (u32 j = 0; j < words; ++j) {
            const u16 hi = (u16)(s_pairOr[row0[j] >> 16] | s_pairOr[row1[j] >> 16]);
            const u16 lo = (u16)(s_pairOr[row0[j] & 0xFFFF] | s_pairOr[row1[j] & 0xFFFF]);
            *out++       = (u16)((hi << 8) | lo);
        }
        if (words & 1)
            *out++ = 0;
    }
    ASSERT_TEXT(reinterpret_cast<u32 *>(out) == target + LevelRows(level) * LevelWords(level),
                "target == (word *)s_level[visType][level].Term()");
}

//============================================================================
// Update
//============================================================================
void MapVisUpdate (float cx, float cy, float cz, float w, bool * changed, bool * waterVisible) {
    BuildTables();
    const Map *       map = CurrentMap();
    const MapParams & p   = map->params;
    // The comparisons also take a position that is no number to the edge.
    if (!(cx >= p.x0))
        cx = p.x0;
    if (!(cx <= p.x1))
        cx = p.x1;
    if (!(cy >= p.y0))
        cy = p.y0;
    if (!(cy <= p.y1))
        cy = p.y1;
    const i32 sx = (i32)floorf((cx - p.x0) / MAP_TILE_UNITS);
    const i32 sy = (i32)floorf((p.y1 - cy) / MAP_TILE_UNITS);
    const i32 ox = (sx / MAP_CHUNK_SIZE - CAMERA_CHUNK) * MAP_CHUNK_SIZE;
    const i32 oy = (sy / MAP_CHUNK_SIZE - CAMERA_CHUNK) * MAP_CHUNK_SIZE;
    s_originWorldX = p.x0 + (float)ox * MAP_TILE_UNITS;
    s_originWorldY = p.y1 - (float)oy * MAP_TILE_UNITS;
    const i32 mapW = (i32)ceilf((p.x1 - p.x0) / MAP_TILE_UNITS);
    const i32 mapH = (i32)ceilf((p.y1 - p.y0) / MAP_TILE_UNITS);
    s_intersection[0] = ox > 0 ? ox : 0;
    s_intersection[1] = oy > 0 ? oy : 0;
    s_intersection[2] = mapW < ox + WINDOW_SAMPLES ? mapW : ox + WINDOW_SAMPLES;
    s_intersection[3] = mapH < oy + WINDOW_SAMPLES ? mapH : oy + WINDOW_SAMPLES;
    for (unsigned k = 0; k < 4; ++k)
        ASSERT(s_intersection[k] % MAP_CHUNK_SIZE == 0);
    ASSERT((s_intersection[2] - s_intersection[0]) % MAP_CHUNK_SIZE == 0);
    ASSERT((s_intersection[3] - s_intersection[1]) % MAP_CHUNK_SIZE == 0);

    bool dirty = false;
    if (ox != s_originX || oy != s_originY || s_windowTop == INFINITY) {
        s_originX = ox;
        s_originY = oy;
        dirty     = true;
        RebuildHeights();
        s_eye = INFINITY;
    }

    i32 bx = (sx - ox) / 2;
    i32 by = (sy - oy) / 2;
    bx     = bx < 1 ? 1 : bx > MAP_CX - 2 ? MAP_CX - 2 : bx;
    by     = by < 1 ? 1 : by > MAP_CY - 2 ? MAP_CY - 2 : by;
    ASSERT_TEXT(bx >= CAMERA_BLOCK_MIN, "cameraBlock.x >= CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X");
    ASSERT_TEXT(bx <= CAMERA_BLOCK_MAX, "cameraBlock.x < (CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X");
    ASSERT_TEXT(by >= CAMERA_BLOCK_MIN, "cameraBlock.y >= CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y");
    ASSERT_TEXT(by <= CAMERA_BLOCK_MAX, "cameraBlock.y < (CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y");

    if ((u32)bx != s_cameraBlock[0] || (u32)by != s_cameraBlock[1] || cz < s_eye || w != s_waterLevel) {
        s_cameraBlock[0] = (u32)bx;
        s_cameraBlock[1] = (u32)by;
        s_waterLevel     = w;
        s_eye            = cz - EYE_ABOVE_CAMERA;
        dirty            = true;
        RecomputeHorizon();
    }

    s_frustumOrigin[0] = (i32)roundf(s_originWorldX / MAP_VIS_BLOCK_UNITS);
    s_frustumOrigin[1] = (i32)roundf(s_originWorldY / MAP_VIS_BLOCK_UNITS);
    const GrCullRange rows = { s_frustumOrigin[1] - MAP_CY, s_frustumOrigin[1] };
    GrCullGrid(Vec2{ MAP_VIS_BLOCK_UNITS, MAP_VIS_BLOCK_UNITS }, rows, s_frustum, nullptr);

    for (unsigned kind = 0; kind < MAP_VIS_KINDS; ++kind) {
        BuildLevel0(kind);
        for (unsigned level = 1; level < MAP_VIS_LEVELS; ++level)
            BuildLevel(kind, level);
    }

    bool water = false;
    for (u32 k = 0; k < LevelRows(4) * LevelWords(4); ++k)
        water = water || s_level4[1][k] != 0;
    if (changed)
        *changed = dirty;
    if (waterVisible)
        *waterVisible = water;
}

void MapVisMarkAllVisible () {
    for (unsigned kind = 0; kind < MAP_VIS_KINDS; ++kind)
        for (unsigned level = 0; level < MAP_VIS_LEVELS; ++level)
            MemSet(LevelGrid(kind, level), 0xFF, LevelRows(level) * LevelWords(level) * sizeof(u32));
}

const u32 * MapVisGetLevelGrid (unsigned kind, unsigned level, const u32 ** end) {
    ASSERT(kind < MAP_VIS_KINDS);
    ASSERT(level < MAP_VIS_LEVELS);
    const u32 * grid = LevelGrid(kind, level);
    if (end)
        *end = grid + LevelRows(level) * LevelWords(level);
    return grid;
}

void MapVisTestCell (TileGridCursor * cursor, unsigned x, unsigned y) {
    ASSERT(cursor);
    TileGridCursorSeek(cursor, x, y);
}

//============================================================================
// What the debug view and the tests read
//============================================================================
void MapVisGetState (MapVisState * state) {
    ASSERT(state);
    state->origin[0]      = s_originX;
    state->origin[1]      = s_originY;
    state->originWorld[0] = s_originWorldX;
    state->originWorld[1] = s_originWorldY;
    for (unsigned k = 0; k < 4; ++k)
        state->intersection[k] = s_intersection[k];
    state->cameraBlock[0] = s_cameraBlock[0];
    state->cameraBlock[1] = s_cameraBlock[1];
    state->eye            = s_eye;
    state->windowTop      = s_windowTop;
    state->waterLevel     = s_waterLevel;
}

const MapVisBlock * MapVisGetHeightRow (unsigned row) {
    ASSERT(row < MAP_CY);
    return s_heights[row];
}

bool MapVisGetRayBit (unsigned kind, unsigned col, unsigned row) {
    ASSERT(kind < MAP_VIS_KINDS && col < MAP_CX && row < MAP_CY);
    return (s_rayBits[kind][row][col >> 5] >> (col & 31)) & 1;
}

void MapVisSetHeightsForTest (unsigned row, unsigned col, float top, float bottom) {
    ASSERT(row < MAP_CY && col < MAP_CX);
    s_heights[row][col].top    = top;
    s_heights[row][col].bottom = bottom;
}

void MapVisSetLevel0ForTest (unsigned kind, const u32 * words) {
    ASSERT(kind < MAP_VIS_KINDS && words);
    BuildTables();
    MemCopy(LevelGrid(kind, 0), words, LevelRows(0) * LevelWords(0) * sizeof(u32));
    for (unsigned level = 1; level < MAP_VIS_LEVELS; ++level)
        BuildLevel(kind, level);
}
