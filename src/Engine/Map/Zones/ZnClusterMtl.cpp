// ZnClusterMtl: the groundcover clusters' materials: the atlas lit by the terrain's light texture through a precompiled block or the cluster programs, else the atlas alone.
#include "Engine/Map/Zones/ZnMapInt.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/ZnInt.h"

// What metric 19 tells of the device.
#define CAP_PROGRAM_MATERIALS   0x200u      // takes materials made with programs
#define CAP_PIXEL_PROGRAMS      0x8000u
#define CAP_VERTEX_PROGRAMS     0x2000000u
// The map's flag for the alternate (brighter) lighting of its materials.
#define MAP_FLAG_ALT_MATERIALS  0x20u
// The material state word: bit 0 until the program material was tried, bit
// 1 once the device took it.
#define CLUSTER_PROGRAM_UNTRIED   0x1u
#define CLUSTER_PROGRAM_VALIDATED 0x2u
// The plain material: the atlas blended over the frame by its alpha, both sides drawn.
#define CLUSTER_PLAIN_OP          7
#define CLUSTER_PLAIN_TEXFLAGS    18u
#define CLUSTER_MATERIAL_FLAGS    0x10080u
// The light texture's coordinates go through the model's texture transform 0.
#define CLUSTER_LIGHT_TRANSFORM   0

HGrTexture ZnClusterLightSample (CZoneMap * map, i32 x, i32 y) {
    TrnTerrain * terrain = map->owner ? map->owner->pop.terrain : nullptr;
    if (!terrain)
        return nullptr;
    // The block's cell counted from the map's left and top edges; a terrain
    // smaller than the map has no light there.
    const i32 * m      = map->levels[0].mapCells;
    const i64   column = (i64)x - m[0];
    const i64   row    = (i64)m[3] - ((i64)y + ZN_CLUSTER_CELLS);
    Rect2u      grid;
    TrnQueryVertexRect(&grid, terrain);
    if (column < 0 || row < 0 || column + 1 >= (i64)grid.x1 || row + 1 >= (i64)grid.y1)
        return nullptr;
    return TrnTexLightSample(terrain, Coord2u{ (u32)column, (u32)row }, nullptr);
}

// The light texture first (stage 0, its coordinates through the texture
// transform), the atlas second (coordinates as baked).
static void LitTextures (HGrTexture atlas, HGrTexture light, HGrTexture textures[2]) {
    textures[0] = light;
    textures[1] = atlas;
}

static HGrMaterial PrecompiledMaterial (const CZoneMap * map, HGrTexture atlas, HGrTexture light, bool animated) {
    const bool   alternate = (map->mapFlags & MAP_FLAG_ALT_MATERIALS) != 0;
    const u32    which     = (animated ? ZN_CLUSTER_MATERIAL_SWAY : ZN_CLUSTER_MATERIAL_STILL) + (alternate ? 1 : 0);
    u32          bytes;
    const void * data = ZnClusterBuiltinMaterial(which, &bytes);
    HGrTexture   textures[2];
    LitTextures(atlas, light, textures);
    const i32 transforms[2] = { CLUSTER_LIGHT_TRANSFORM, -1 };
    return GrMaterialCreateFromData(bytes, data, 2, textures, 2, transforms, 0);
}

static HGrMaterialProgram BuiltinProgram (bool vertex) {
    u32                  bytes;
    const void *         data;
    const char * const * names;
    const u32            count = ZnClusterBuiltinProgram(vertex, &bytes, &data, &names);
    return GrMaterialProgramCreate(vertex ? 1 : 0, bytes, data, count, names);
}

static HGrMaterial ProgramMaterial (HGrTexture atlas, HGrTexture light, bool withVertex) {
    const HGrMaterialProgram pixel[1]  = { BuiltinProgram(false) };
    const HGrMaterialProgram vertex[1] = { withVertex ? BuiltinProgram(true) : nullptr };
    HGrTexture               textures[2];
    LitTextures(atlas, light, textures);
    const unsigned count[1]      = { 2 };
    const u32      texFlags[2]   = { GR_TEXFLAG_TRANSFORM, 0 };
    const i32      transforms[2] = { CLUSTER_LIGHT_TRANSFORM, -1 };
    const i32      blend[1]      = { CLUSTER_PLAIN_OP };
    HGrMaterial    material      = GrMaterialCreateWithProgram(1, pixel, vertex, count, textures, texFlags, nullptr,
                                                               transforms, blend, CLUSTER_MATERIAL_FLAGS, GR_SORT_DEFAULT);
    // The material's shader holds the programs it needs.
    if (pixel[0])
        HandleClose(pixel[0]);
    if (vertex[0])
        HandleClose(vertex[0]);
    return material;
}

static void SetConstant (const char * name, const float value[4]) {
    GrDeviceSetConstant(nullptr, GrMatConstRegister(name), value);
}

// The sway's polynomial and scale, read by the vertex program; "znAfs" is
// set every frame by ZnClusterSetAnimPhase.
static void SetProgramConstants () {
    static const float s_const1[4] = { 6.2831855f, -3.1415927f, 1.0f, -0.5f };
    static const float s_const2[4] = { -2.5239851e-07f, 2.4760900e-05f, -0.0013888397f, 0.041666642f };
    static const float s_const3[4] = { 0.15915494f, 0.25f, 0.001f, 0.0f };
    static const float s_afs[4]    = { 0, 0, 0, 0 };
    SetConstant("znConst1", s_const1);
    SetConstant("znConst2", s_const2);
    SetConstant("znConst3", s_const3);
    SetConstant("znAfs", s_afs);
}

static HGrMaterial PlainMaterial (HGrTexture atlas) {
    const HGrTexture texture[1] = { atlas };
    const i32        texOp[1]   = { CLUSTER_PLAIN_OP };
    const u32        flags[1]   = { CLUSTER_PLAIN_TEXFLAGS };
    return GrMaterialCreate(1, texture, texOp, flags, nullptr, nullptr, CLUSTER_MATERIAL_FLAGS, GR_SORT_DEFAULT);
}

HGrMaterial ZnClusterMaterialCreate (CZoneMap * map, HGrTexture atlas, HGrTexture light, ZoneCluster * cluster,
                                     bool animated) {
    const u32  caps      = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    const bool programs  = (caps & CAP_VERTEX_PROGRAMS) && (caps & CAP_PIXEL_PROGRAMS);
    const u8   lit       = CLUSTER_FLAG_MULTITEXTURED;
    cluster->flags &= (u8)~(CLUSTER_FLAG_MULTITEXTURED | CLUSTER_FLAG_ANIMATED);

    if (!(caps & CAP_PROGRAM_MATERIALS) && programs && light) {
        cluster->flags |= lit | (animated ? CLUSTER_FLAG_ANIMATED : 0);
        return PrecompiledMaterial(map, atlas, light, animated);
    }

    if (map->materialState && light && programs) {
        const bool  withVertex = animated && (caps & CAP_VERTEX_PROGRAMS);
        HGrMaterial material   = ProgramMaterial(atlas, light, withVertex);
        const u8    flags      = lit | (withVertex ? CLUSTER_FLAG_ANIMATED : 0);
        if (!(map->materialState & CLUSTER_PROGRAM_UNTRIED)) {
            cluster->flags |= flags;
            return material;
        }
        // Asked of the device once per zones object: a refusal clears the
        // word, and the program path is never tried again.
        map->materialState &= ~CLUSTER_PROGRAM_UNTRIED;
        if (material && GrDeviceValidateMaterial(nullptr, material)) {
            map->materialState |= CLUSTER_PROGRAM_VALIDATED;
            cluster->flags |= flags;
            SetProgramConstants();
            return material;
        }
        if (material)
            HandleClose(material);
        map->materialState &= ~CLUSTER_PROGRAM_VALIDATED;
    }

    return PlainMaterial(atlas);
}
