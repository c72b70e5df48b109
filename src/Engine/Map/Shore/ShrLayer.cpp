// ShrLayer: the shore's window of built cells around the camera, the cells' strips and materials, the waves' animation and the draw.
#include "Engine/Map/Shore/ShoreInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/Map.h"

#include <math.h>

static const u32 SHR_MATERIAL_FLAGS = 64;
static const u32 SHR_SORT_ORDER     = 6;
static const u32 SHR_DEFAULT_TEX    = 128;
// The back wave's texture runs this far behind the front one.
static const float SHR_BACK_U       = -0.65f;
// The map visibility's level that has one bit per cell: 25 cells a side,
// the camera's in the middle, rows counted from the map's top edge.
static const unsigned SHR_VIS_LEVEL = 4;
static const i32      SHR_VIS_SIDE  = 400 >> SHR_VIS_LEVEL;

//============================================================================
// Lighting
//============================================================================
void ShrSetLighting (ShrShore * shore, const Vec3 & sunDir, const u8 diffuse[3], float diffuseScale,
                     const u8 ambient[3], float ambientScale) {
    ASSERT_TEXT(shore, "shore");
    shore->sunDir = sunDir;
    for (unsigned c = 0; c < 3; ++c) {
        const float level = (sunDir.z * diffuseScale * (float)diffuse[c] / 255.0f +
                             ambientScale * (float)ambient[c] / 255.0f) * 255.0f;
        // A sun below the horizon with little ambient light gives a
        // negative level: black, not a wrapped byte.
        shore->color[c] = level <= 0.0f ? 0 : level >= 255.0f ? 255 : (u8)level;
    }
}

//============================================================================
// Cells
//============================================================================
static void ReadTextureDims (ShrChain * chain) {
    if (chain->texDims[0])
        return;
    unsigned format = 0;
    Coord2u  dims   = { 0, 0 };
    u32      levels = 0;
    if (GrImageLoadFile(chain->m_texture, nullptr, nullptr, &format, &dims, &levels) && dims.x && dims.y) {
        chain->texDims[0] = dims.x;
        chain->texDims[1] = dims.y;
        return;
    }
    LogPrint(LOG_ERROR, "Could not get texture dimensions for shore texture.\n");
    chain->texDims[0] = chain->texDims[1] = SHR_DEFAULT_TEX;
}

static HGrMaterial TwoStageMaterial (HGrTexture texture, i32 slot) {
    i32        bufferOp      = 7;
    unsigned   stages        = 2;
    u32        args[2]       = { 0x23, 8 };
    HGrTexture textures[2]   = { texture, nullptr };
    i32        colorOps[2]   = { 0xD, 0x10 };
    i32        alphaOps[2]   = { 0xD, 0x10 };
    u32        flags[2]      = { 0xE00, 0 };
    i32        arrays[2]     = { 0, 0 };
    i32        transforms[2] = { slot, -1 };
    return GrMaterialCreatePasses(1, &bufferOp, &stages, 2, args, textures, colorOps, alphaOps, flags, arrays,
                                  transforms, SHR_MATERIAL_FLAGS, SHR_SORT_ORDER);
}

static HGrMaterial OneLayerMaterial (HGrTexture texture, i32 slot) {
    i32 op        = 7;
    u32 flags     = 0xE00;
    i32 array     = 0;
    return GrMaterialCreate(1, &texture, &op, &flags, &array, &slot, SHR_MATERIAL_FLAGS, SHR_SORT_ORDER);
}

// The chain's material with its coordinates in texture transform slot k.
static HGrMaterial ChainMaterial (ShrShore * shore, const ShrChain & chain, i32 slot) {
    HGrTexture  texture  = GrTextureCreateFromFile(chain.m_texture, 0);
    HGrMaterial material = nullptr;
    if (shore->materialState != SHR_MATERIAL_FAILED) {
        material = TwoStageMaterial(texture, slot);
        if (shore->materialState == SHR_MATERIAL_UNTESTED) {
            if (material && GrDeviceValidateMaterial(nullptr, material)) {
                shore->materialState = SHR_MATERIAL_WORKS;
            }
            else {
                if (material)
                    GrMaterialClose(material);
                material             = nullptr;
                shore->materialState = SHR_MATERIAL_FAILED;
            }
        }
    }
    if (!material)
        material = OneLayerMaterial(texture, slot);
    if (texture)
        HandleClose(texture);
    return material;
}

static void BuildCell (ShrShore * shore, i32 cellX, i32 cellY) {
    ShrCell * cell = ShrGetCell(shore, cellX, cellY);
    ASSERT(!cell->front && !cell->back && !cell->periods.Count());
    const float rect[4] = { shore->rect[0] + SHR_CELL_UNITS * (float)cellX, shore->rect[1] + SHR_CELL_UNITS * (float)cellY,
                            shore->rect[0] + SHR_CELL_UNITS * (float)(cellX + 1),
                            shore->rect[1] + SHR_CELL_UNITS * (float)(cellY + 1) };
    shore->scratch.SetCount(0);
    for (ShrChain * chain : shore->chains) {
        const float * b = chain->bounds;
        if ((b[0] > rect[0] ? b[0] : rect[0]) < (b[2] < rect[2] ? b[2] : rect[2]) &&
            (b[1] > rect[1] ? b[1] : rect[1]) < (b[3] < rect[3] ? b[3] : rect[3]))
            shore->scratch.Add(chain);
    }
    if (!shore->scratch.Count())
        return;

    TArray<HGrGeometry> geosets;
    TArray<HGrMaterial> materials;
    TArray<ShrVertex>   vertices;
    TArray<u16>         indices;
    for (ShrChain * chain : shore->scratch) {
        ReadTextureDims(chain);
        ShrBuildStrip(*chain, rect, &vertices, &indices);
        if (!vertices.Count() || !indices.Count())
            continue;
        const i32 slot = (i32)geosets.Count();
        geosets.Add(GrGeosetCreate(vertices.Count(), SHR_VERTEX_FVF, vertices.Data(), indices.Count(), indices.Data(), 0));
        materials.Add(ChainMaterial(shore, *chain, slot));
        cell->periods.Add(chain->frequency != 0.0f ? 1.0f / chain->frequency : 0.0f);
    }
    if (!geosets.Count())
        return;
    cell->front = GrModelCreate(geosets.Count(), geosets.Data(), materials.Data(), nullptr, nullptr);
    cell->back  = GrModelClone(cell->front);
    for (HGrGeometry geoset : geosets)
        HandleClose(geoset);
    for (HGrMaterial material : materials)
        GrMaterialClose(material);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(cell->front, 0);
    GrModelSetWorldTransform(cell->back, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

static bool InWindow (const i32 window[4], i32 x, i32 y) {
    return window[0] <= x && x < window[2] && window[1] <= y && y < window[3];
}

static void MoveWindow (ShrShore * shore, i32 cellX, i32 cellY) {
    i32 next[4] = { cellX - SHR_WINDOW_BELOW, cellY - SHR_WINDOW_BELOW, cellX + SHR_WINDOW_ABOVE + 1,
                    cellY + SHR_WINDOW_ABOVE + 1 };
    for (unsigned a = 0; a < 2; ++a) {
        next[a]     = next[a] < shore->cellBounds[a] ? shore->cellBounds[a] : next[a];
        next[a + 2] = next[a + 2] > shore->cellBounds[a + 2] ? shore->cellBounds[a + 2] : next[a + 2];
        if (next[a + 2] < next[a])
            next[a + 2] = next[a];
    }
    // The kept cells' records move to the slots their cells map to in the
    // new window; the others are released.
    ShrCell kept[SHR_GRID_DIMS * SHR_GRID_DIMS];
    for (i32 y = shore->window[1]; y < shore->window[3]; ++y)
        for (i32 x = shore->window[0]; x < shore->window[2]; ++x) {
            ShrCell * cell = ShrGetCell(shore, x, y);
            if (!InWindow(next, x, y)) {
                ShrReleaseCell(cell);
                continue;
            }
            ShrCell & to = kept[(x - next[0]) + SHR_GRID_DIMS * (y - next[1])];
            to.front     = cell->front;
            to.back      = cell->back;
            to.periods   = static_cast<TArray<float> &&>(cell->periods);
            cell->front  = nullptr;
            cell->back   = nullptr;
        }
    for (unsigned i = 0; i < SHR_GRID_DIMS * SHR_GRID_DIMS; ++i) {
        ShrCell & cell = shore->m_grid[i];
        cell.front     = kept[i].front;
        cell.back      = kept[i].back;
        cell.periods   = static_cast<TArray<float> &&>(kept[i].periods);
    }
    i32 old[4] = { shore->window[0], shore->window[1], shore->window[2], shore->window[3] };
    for (unsigned a = 0; a < 4; ++a)
        shore->window[a] = next[a];
    shore->origin[0] = next[0];
    shore->origin[1] = next[1];
    for (i32 y = next[1]; y < next[3]; ++y)
        for (i32 x = next[0]; x < next[2]; ++x)
            if (!InWindow(old, x, y))
                BuildCell(shore, x, y);
}

static i32 CellOf (float v, float origin) {
    return (i32)floorf((v - origin) / SHR_CELL_UNITS);
}

//============================================================================
// Update and draw
//============================================================================
static void Animate (ShrShore * shore, HGrModel model, unsigned k, double phase, float u0) {
    float alpha, lift;
    ShrWave(phase, &alpha, &lift);
    GrTransformPush(GR_TRANSFORM_TEXTURE0);
    GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3{ u0, lift * 1.0625f - 1.0f, 0.0f });
    GrModelSetTextureTransform(model, k);
    GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);
    float byte = floorf(alpha * 255.0f);
    byte       = byte < 0.0f ? 0.0f : byte > 255.0f ? 255.0f : byte;
    const u32 argb = (u32)byte << 24 | (u32)shore->color[2] << 16 | (u32)shore->color[1] << 8 | shore->color[0];
    GrModelSetSubmodelColor(model, k, &argb);
}

void ShrUpdate (ShrShore * shore, float seconds, float waterLevel, const Vec3 & camera) {
    ASSERT_TEXT(shore, "shore");
    float x = camera.x < shore->rect[0] ? shore->rect[0] : camera.x > shore->rect[2] ? shore->rect[2] : camera.x;
    float y = camera.y < shore->rect[1] ? shore->rect[1] : camera.y > shore->rect[3] ? shore->rect[3] : camera.y;
    // A camera that is no place leaves the window where it was.
    if (x == x && y == y && (x != shore->camera.x || y != shore->camera.y)) {
        const i32 oldX = CellOf(shore->camera.x, shore->rect[0]);
        const i32 oldY = CellOf(shore->camera.y, shore->rect[1]);
        shore->camera.x = x;
        shore->camera.y = y;
        shore->camera.z = camera.z;
        const i32 cellX = CellOf(x, shore->rect[0]);
        const i32 cellY = CellOf(y, shore->rect[1]);
        if (cellX != oldX || cellY != oldY)
            MoveWindow(shore, cellX, cellY);
    }

    shore->time += seconds;
    const float z = waterLevel <= 0.0f ? waterLevel : 0.0f;
    for (i32 cy = shore->window[1]; cy < shore->window[3]; ++cy)
        for (i32 cx = shore->window[0]; cx < shore->window[2]; ++cx) {
            ShrCell * cell = ShrGetCell(shore, cx, cy);
            if (!cell->front)
                continue;
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformSetIdentity(GR_TRANSFORM_WORLD);
            GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{ 0.0f, 0.0f, z });
            GrModelSetWorldTransform(cell->front, 0);
            GrModelSetWorldTransform(cell->back, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
            for (unsigned k = 0; k < cell->periods.Count(); ++k) {
                const double period = cell->periods[k];
                double front = 0.5, back = 0.5;
                if (period != 0.0) {
                    front = fmod(shore->time / period, 1.0);
                    back  = fmod((shore->time + period / 2) / period, 1.0);
                }
                Animate(shore, cell->front, k, front, 0.0f);
                Animate(shore, cell->back, k, back, SHR_BACK_U);
            }
        }
}

void ShrDraw (ShrShore * shore, TArray<HGrModel> * models) {
    ASSERT_TEXT(shore, "shore");
    ASSERT(models);
    const u32 * end  = nullptr;
    const u32 * grid = MapVisGetLevelGrid(0, SHR_VIS_LEVEL, &end);
    const i32   side  = SHR_VIS_SIDE;
    const unsigned words = (unsigned)(side + 31) / 32;
    // The camera's map chunk: tiles of 96 units, 32 to a chunk.
    const i32 camX   = (i32)floorf((shore->camera.x - shore->rect[0]) / 96.0f) / 32;
    const i32 camY   = (i32)floorf((shore->rect[3] - shore->camera.y) / 96.0f) / 32;
    const i32 visX0  = camX - side / 2;
    const i32 visY0  = camY - side / 2;
    const i32 rows   = shore->cellBounds[3];
    for (i32 cy = shore->window[1]; cy < shore->window[3]; ++cy)
        for (i32 cx = shore->window[0]; cx < shore->window[2]; ++cx) {
            ShrCell * cell = ShrGetCell(shore, cx, cy);
            if (!cell->front)
                continue;
            const i32 col = cx - visX0;
            const i32 row = (rows - 1 - cy) - visY0;
            if (col < 0 || row < 0 || col >= side || row >= side)
                continue;
            const u32 * word = grid + (unsigned)row * words + (unsigned)col / 32;
            if (word >= end || !(*word >> (col % 32) & 1))
                continue;
            models->Add(cell->front);
            models->Add(cell->back);
        }
}
