// TrnTexMat: the material a chunk's texture task installs, the variant the device can draw for the display mode, resolution and shine.
#include "Engine/Map/Terrain/TrnTexMat.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMatBuiltin.h"
#include "Engine/Map/Terrain/TrnTex.h"

// What the device's capability word (metric 19) says it can do, as the
// terrain reads it.
enum : u32 {
    CAP_PROGRAM_MATERIALS = 0x200,        // program and pass materials
    CAP_PIXEL_PROGRAMS    = 0x8000,
    CAP_VERTEX_PROGRAMS   = 0x1000000,
    CAP_CUBE_REFLECTION   = 0x2000000,
};

#define MAT_SORT_GROUP      1
#define MAT_FLAGS_PROGRAM   0x1000400u
#define MAT_FLAGS_PASSES    0x1000000u
#define MAT_FLAGS_SHINY     0x1000000u  // the shiny material data
#define LAYER_FLAGS_LIT     0x62u       // layers without a light map take the lit vertex colour
#define OVERLAY_FLAGS       0x980u
#define BLACK_FLAGS         0x400180u   // a pass of its own, clamped

// The flat normal a shiny material reads when the terrain names no normal map.
#define FLAT_NORMAL_ARGB    0xFF8080FFu

// The normal map is read at three places of the shine pass.
#define SHINY_NORMAL_READS  3

// A pass drawn with the core's own vertex processing.
#define NO_VERTEX_PROGRAM   TRN_MAT_PROGRAMS

// The high-resolution chunk's coordinate sets: the three tile layers, then
// the chunk (its light map and overlay).
#define SET_CHUNK_HI        3

static u32 s_stageFlags = TRN_TEX_STAGE_FLAGS_LOW;

u32 TrnTexStageFlags () {
    return s_stageFlags;
}

void TrnTexSetStageFlags (unsigned quality) {
    s_stageFlags = quality < 3 ? TRN_TEX_STAGE_FLAGS_LOW : TRN_TEX_STAGE_FLAGS_HIGH;
}

static u32 Caps () {
    return GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
}

static bool HasAll (u32 caps, u32 bits) {
    return (caps & bits) == bits;
}

static HGrTexture Atlas (const TrnTexState * state) {
    return state->tileSet.atlas.texture;
}

// A program or pass variant is asked of the device once per terrain: a
// refusal closes it and keeps the variant from being built again.
static HGrMaterial Validated (HGrMaterial material, u32 * word) {
    if (!material)
        return nullptr;
    if (*word & TRN_TEX_VALID_UNTRIED) {
        if (GrDeviceValidateMaterial(nullptr, material)) {
            *word = TRN_TEX_VALID_ACCEPTED;
        }
        else {
            *word = 0;
            HandleClose(material);
            return nullptr;
        }
    }
    return material;
}

static HGrMaterialProgram Program (u32 which, u32 kind) {
    u32                  bytes;
    const void *         data = TrnMatBuiltinProgram(which, &bytes);
    u32                  count;
    const char * const * names = TrnMatBuiltinConstants(&count);
    return GrMaterialProgramCreate(kind, bytes, data, count, names);
}

static HGrMaterialProgram PixelProgram (u32 which) {
    return Program(which, 0);
}

static HGrMaterialProgram VertexProgram (u32 which) {
    return Program(which, 1);
}

static HGrMaterial FromData (const TrnTexState * state, u32 which, unsigned count, const HGrTexture textures[],
                             u32 flags) {
    u32          bytes;
    const void * data = TrnMatBuiltinData(which, state->altMaterials, &bytes);
    return GrMaterialCreateFromData(bytes, data, count, textures, 0, nullptr, flags);
}

// One or two passes of programs: the base pass with its pixel program, and
// the shine pass, added over it, with its own vertex program. The programs
// are the material's once it is made.
static HGrMaterial WithPrograms (unsigned passes, const u32 pixel[], const u32 vertex[], const unsigned counts[],
                                 const HGrTexture textures[], const i32 sets[]) {
    ASSERT(passes <= 2);
    HGrMaterialProgram ps[2] = {}, vs[2] = {};
    unsigned           total = 0;
    for (unsigned p = 0; p < passes; ++p) {
        ps[p] = PixelProgram(pixel[p]);
        vs[p] = vertex[p] == NO_VERTEX_PROGRAM ? nullptr : VertexProgram(vertex[p]);
        total += counts[p];
    }
    u32 flags[16];
    ASSERT(total <= 16);
    for (unsigned i = 0; i < total; ++i)
        flags[i] = s_stageFlags;
    const i32   blend[2] = { GR_TEXOP_LOAD, GR_TEXOP_ADD };
    HGrMaterial material = GrMaterialCreateWithProgram(passes, ps, vs, counts, textures, flags, sets, nullptr, blend,
                                                       MAT_FLAGS_PROGRAM, MAT_SORT_GROUP);
    for (unsigned p = 0; p < passes; ++p) {
        GrMaterialProgramClose(ps[p]);
        if (vs[p])
            GrMaterialProgramClose(vs[p]);
    }
    return material;
}

// The normal map of the shine, the flat normal when the terrain has none.
static HGrTexture ShinyTexture (TrnTexState * state) {
    if (!state->shinyTexture) {
        const u32 flat      = FLAT_NORMAL_ARGB;
        state->shinyTexture = GrBuildSolidColorTexture(&flat);
    }
    return state->shinyTexture;
}

//============================================================================
// High-resolution chunks: the tile atlas three times
//============================================================================
HGrMaterial TrnTexMaterialHiBase (TrnTexState * state, HGrTexture lightMap) {
    ASSERT(state);
    const u32        caps  = Caps();
    const HGrTexture atlas = Atlas(state);
    if (HasAll(caps, CAP_PROGRAM_MATERIALS | CAP_PIXEL_PROGRAMS | CAP_VERTEX_PROGRAMS) && state->validHiProgram) {
        const u32        pixel[1]    = { TRN_MAT_PS_HI };
        const u32        vertex[1]   = { NO_VERTEX_PROGRAM };
        const unsigned   counts[1]   = { 4 };
        const HGrTexture textures[4] = { atlas, atlas, atlas, lightMap };
        const i32        sets[4]     = { 0, 1, 2, SET_CHUNK_HI };
        HGrMaterial      material    = Validated(WithPrograms(1, pixel, vertex, counts, textures, sets),
                                                 &state->validHiProgram);
        if (material)
            return material;
    }
    if ((caps & CAP_PROGRAM_MATERIALS) && state->validHiPass) {
        // The layers blended by their alpha, then lit by the vertex colour.
        const i32        bufferOp[1] = { GR_TEXOP_LOAD };
        const unsigned   stages[1]   = { 4 };
        const u32        args[4]     = { 0x3, 0x3, 0x3, 0x30 };
        const HGrTexture textures[4] = { atlas, atlas, atlas, nullptr };
        const i32        ops[4]      = { GR_TEXOP_LOAD, GR_TEXOP_BLEND, GR_TEXOP_BLEND, GR_TEXOP_MODULATE };
        const u32        flags[4]    = { s_stageFlags, s_stageFlags, s_stageFlags, s_stageFlags };
        const i32        sets[4]     = { 0, 1, 2, 0 };
        HGrMaterial      material    = Validated(GrMaterialCreatePasses(1, bufferOp, stages, 4, args, textures, ops,
                                                                        ops, flags, sets, nullptr, MAT_FLAGS_PASSES,
                                                                        MAT_SORT_GROUP),
                                                 &state->validHiPass);
        if (material)
            return material;
    }
    if (caps & CAP_PROGRAM_MATERIALS) {
        const u32        lit         = s_stageFlags | LAYER_FLAGS_LIT;
        const HGrTexture textures[3] = { atlas, atlas, atlas };
        const i32        ops[3]      = { GR_TEXOP_LOAD, GR_TEXOP_BLEND, GR_TEXOP_BLEND };
        const u32        flags[3]    = { lit, lit, lit };
        const i32        sets[3]     = { 0, 1, 2 };
        return GrMaterialCreate(3, textures, ops, flags, sets, nullptr, 0, MAT_SORT_GROUP);
    }
    const HGrTexture textures[4] = { atlas, atlas, atlas, lightMap };
    return FromData(state, TRN_MAT_DATA_HI, 4, textures, 0);
}

HGrMaterial TrnTexMaterialHiShiny (TrnTexState * state, HGrTexture lightMap, HGrTexture cubeMap) {
    ASSERT(state);
    const u32        caps     = Caps();
    const HGrTexture atlas    = Atlas(state);
    const bool       programs = (caps & CAP_PROGRAM_MATERIALS) != 0;
    HGrMaterial      material = nullptr;
    if (!HasAll(caps, CAP_CUBE_REFLECTION | CAP_PIXEL_PROGRAMS))
        return TrnTexMaterialHiBase(state, lightMap);

    // The reflection roughened by the normal map, at the higher qualities.
    if (state->quality > 2) {
        const HGrTexture shiny = ShinyTexture(state);
        if (programs) {
            const u32        pixel[2]    = { TRN_MAT_PS_HI, TRN_MAT_PS_SHINE_NORMAL };
            const u32        vertex[2]   = { NO_VERTEX_PROGRAM, TRN_MAT_VS_SHINE_NORMAL };
            const unsigned   counts[2]   = { 4, SHINY_NORMAL_READS + 1 };
            const HGrTexture textures[8] = { atlas, atlas, atlas, lightMap, shiny, shiny, shiny, cubeMap };
            const i32        sets[8]     = { 0, 1, 2, SET_CHUNK_HI, 0, 0, 0, 0 };
            material                     = WithPrograms(2, pixel, vertex, counts, textures, sets);
        }
        else {
            const HGrTexture textures[6] = { atlas, atlas, atlas, lightMap, shiny, cubeMap };
            material                     = FromData(state, TRN_MAT_DATA_HI_SHINY_NORMAL, 6, textures, MAT_FLAGS_SHINY);
        }
        if (material)
            return material;
    }

    // The reflection about the vertex normal.
    if (programs) {
        const u32        pixel[2]    = { TRN_MAT_PS_HI, TRN_MAT_PS_SHINE };
        const u32        vertex[2]   = { NO_VERTEX_PROGRAM, TRN_MAT_VS_SHINE };
        const unsigned   counts[2]   = { 4, 1 };
        const HGrTexture textures[5] = { atlas, atlas, atlas, lightMap, cubeMap };
        const i32        sets[5]     = { 0, 1, 2, SET_CHUNK_HI, 0 };
        material                     = WithPrograms(2, pixel, vertex, counts, textures, sets);
    }
    else {
        const HGrTexture textures[5] = { atlas, atlas, atlas, lightMap, cubeMap };
        material                     = FromData(state, TRN_MAT_DATA_HI_SHINY, 5, textures, MAT_FLAGS_SHINY);
    }
    return material ? material : TrnTexMaterialHiBase(state, lightMap);
}

HGrMaterial TrnTexMaterialHiFlat (TrnTexState * state) {
    ASSERT(state);
    const HGrTexture atlas       = Atlas(state);
    const HGrTexture textures[4] = { atlas, atlas, atlas, state->blackTexture };
    const i32        ops[4]      = { GR_TEXOP_LOAD, GR_TEXOP_BLEND, GR_TEXOP_BLEND, GR_TEXOP_MODULATE };
    const u32        flags[4]    = { s_stageFlags, s_stageFlags, s_stageFlags, BLACK_FLAGS };
    const i32        sets[4]     = { 0, 1, 2, SET_CHUNK_HI };
    return GrMaterialCreate(4, textures, ops, flags, sets, nullptr, 0, MAT_SORT_GROUP);
}

static HGrMaterial HiOverlay (TrnTexState * state) {
    ASSERT_TEXT(state->m_overlayTexture, "m_overlayTexture");
    const HGrTexture atlas        = Atlas(state);
    const HGrTexture textures[4]  = { atlas, atlas, atlas, state->m_overlayTexture };
    const i32        ops[4]       = { GR_TEXOP_LOAD, GR_TEXOP_BLEND, GR_TEXOP_BLEND, GR_TEXOP_ADD };
    const u32        flags[4]     = { s_stageFlags, s_stageFlags, s_stageFlags, OVERLAY_FLAGS };
    const i32        sets[4]      = { 0, 1, 2, SET_CHUNK_HI };
    const i32        transform[4] = { -1, -1, -1, 0 };
    return GrMaterialCreate(4, textures, ops, flags, sets, transform, 0, MAT_SORT_GROUP);
}

//============================================================================
// Distant chunks: their composed texture
//============================================================================
HGrMaterial TrnTexMaterialLoBase (TrnTexState * state, HGrTexture chunkTexture, HGrTexture lightMap) {
    ASSERT(state);
    const u32 caps = Caps();
    if (HasAll(caps, CAP_PROGRAM_MATERIALS | CAP_PIXEL_PROGRAMS | CAP_VERTEX_PROGRAMS) && state->validLoProgram) {
        const u32        pixel[1]    = { TRN_MAT_PS_LO };
        const u32        vertex[1]   = { NO_VERTEX_PROGRAM };
        const unsigned   counts[1]   = { 2 };
        const HGrTexture textures[2] = { chunkTexture, lightMap };
        const i32        sets[2]     = { 0, 0 };
        HGrMaterial      material    = Validated(WithPrograms(1, pixel, vertex, counts, textures, sets),
                                                 &state->validLoProgram);
        if (material)
            return material;
    }
    if (caps & CAP_PROGRAM_MATERIALS) {
        const i32 op    = GR_TEXOP_LOAD;
        const u32 flags = s_stageFlags | LAYER_FLAGS_LIT;
        return GrMaterialCreate(1, &chunkTexture, &op, &flags, nullptr, nullptr, 0, MAT_SORT_GROUP);
    }
    const HGrTexture textures[2] = { chunkTexture, lightMap };
    return FromData(state, TRN_MAT_DATA_LO, 2, textures, 0);
}

HGrMaterial TrnTexMaterialLoShiny (TrnTexState * state, HGrTexture chunkTexture, HGrTexture lightMap,
                                   HGrTexture cubeMap) {
    ASSERT(state);
    const u32   caps     = Caps();
    const bool  programs = (caps & CAP_PROGRAM_MATERIALS) != 0;
    HGrMaterial material = nullptr;
    if (!HasAll(caps, CAP_CUBE_REFLECTION | CAP_PIXEL_PROGRAMS))
        return TrnTexMaterialLoBase(state, chunkTexture, lightMap);

    if (state->quality > 2) {
        const HGrTexture shiny = ShinyTexture(state);
        if (programs) {
            const u32        pixel[2]    = { TRN_MAT_PS_LO, TRN_MAT_PS_SHINE_NORMAL };
            const u32        vertex[2]   = { NO_VERTEX_PROGRAM, TRN_MAT_VS_SHINE_NORMAL };
            const unsigned   counts[2]   = { 2, SHINY_NORMAL_READS + 1 };
            const HGrTexture textures[6] = { chunkTexture, lightMap, shiny, shiny, shiny, cubeMap };
            const i32        sets[6]     = { 0, 0, 0, 0, 0, 0 };
            material                     = WithPrograms(2, pixel, vertex, counts, textures, sets);
        }
        else {
            const HGrTexture textures[4] = { chunkTexture, lightMap, shiny, cubeMap };
            material                     = FromData(state, TRN_MAT_DATA_LO_SHINY_NORMAL, 4, textures, MAT_FLAGS_SHINY);
        }
        if (material)
            return material;
    }

    if (programs) {
        const u32        pixel[2]    = { TRN_MAT_PS_LO, TRN_MAT_PS_SHINE };
        const u32        vertex[2]   = { NO_VERTEX_PROGRAM, TRN_MAT_VS_SHINE };
        const unsigned   counts[2]   = { 2, 1 };
        const HGrTexture textures[3] = { chunkTexture, lightMap, cubeMap };
        const i32        sets[3]     = { 0, 0, 0 };
        material                     = WithPrograms(2, pixel, vertex, counts, textures, sets);
    }
    else {
        const HGrTexture textures[3] = { chunkTexture, lightMap, cubeMap };
        material                     = FromData(state, TRN_MAT_DATA_LO_SHINY, 3, textures, MAT_FLAGS_SHINY);
    }
    return material ? material : TrnTexMaterialLoBase(state, chunkTexture, lightMap);
}

HGrMaterial TrnTexMaterialLoFlat (TrnTexState * state, HGrTexture chunkTexture) {
    ASSERT(state);
    const HGrTexture textures[2] = { chunkTexture, state->blackTexture };
    const i32        ops[2]      = { GR_TEXOP_LOAD, GR_TEXOP_MODULATE };
    const u32        flags[2]    = { s_stageFlags, BLACK_FLAGS };
    return GrMaterialCreate(2, textures, ops, flags, nullptr, nullptr, 0, MAT_SORT_GROUP);
}

static HGrMaterial LoOverlay (TrnTexState * state, HGrTexture chunkTexture) {
    ASSERT_TEXT(state->m_overlayTexture, "m_overlayTexture");
    const HGrTexture textures[2]  = { chunkTexture, state->m_overlayTexture };
    const i32        ops[2]       = { GR_TEXOP_LOAD, GR_TEXOP_ADD };
    const u32        flags[2]     = { s_stageFlags, OVERLAY_FLAGS };
    const i32        transform[2] = { -1, 0 };
    return GrMaterialCreate(2, textures, ops, flags, nullptr, transform, 0, MAT_SORT_GROUP);
}

//============================================================================
// The chunk's material for the display mode
//============================================================================
// The shine is for low ground: chunks whose reference height (a z, which
// grows downward) lies at or under the shiny height.
static bool ShineApplies (const TrnTexState * state, const TrnChunk * chunk) {
    return state->shinyStrength != 0.0f && state->shinyHeight >= -chunk->corners[0];
}

// The chunk's reference point: its north-west corner.
static HGrTexture CubeMapOf (const TrnChunk * chunk) {
    return MapCubeMapFind(Vec3{ chunk->origin.x, chunk->origin.y, chunk->corners[0] });
}

HGrMaterial TrnTexMaterialChunkHi (TrnTexState * state, TrnTerrain * terrain, TrnChunk * chunk, HGrTexture lightMap) {
    ASSERT(state && terrain && chunk && lightMap);
    switch (state->m_displayMode) {
        case 0:
            if (ShineApplies(state, chunk))
                return TrnTexMaterialHiShiny(state, lightMap, CubeMapOf(chunk));
            return TrnTexMaterialHiBase(state, lightMap);
        case 1:
            return HiOverlay(state);
        case 2:
            if (ShineApplies(state, chunk))
                return TrnTexMaterialHiFlat(state);
            return TrnTexMaterialHiBase(state, lightMap);
        case 3:
            return TrnTexMaterialHiFlat(state);
        case 4: {
            const HGrTexture atlas       = Atlas(state);
            const HGrTexture textures[4] = { atlas, atlas, atlas, lightMap };
            return FromData(state, TRN_MAT_DATA_HI_MODE4, 4, textures, 0);
        }
        default:
            FATAL("No valid case for switch variable 'm_displayMode'");
    }
}

HGrMaterial TrnTexMaterialChunkLo (TrnTexState * state, TrnTerrain * terrain, TrnChunk * chunk,
                                   HGrTexture chunkTexture, HGrTexture lightMap) {
    ASSERT(state && terrain && chunk && chunkTexture && lightMap);
    switch (state->m_displayMode) {
        case 0:
            if (ShineApplies(state, chunk))
                return TrnTexMaterialLoShiny(state, chunkTexture, lightMap, CubeMapOf(chunk));
            return TrnTexMaterialLoBase(state, chunkTexture, lightMap);
        case 1:
            return LoOverlay(state, chunkTexture);
        case 2:
            if (ShineApplies(state, chunk))
                return TrnTexMaterialLoFlat(state, chunkTexture);
            return TrnTexMaterialLoBase(state, chunkTexture, lightMap);
        case 3:
            return TrnTexMaterialLoFlat(state, chunkTexture);
        case 4: {
            const HGrTexture textures[2] = { chunkTexture, lightMap };
            return FromData(state, TRN_MAT_DATA_LO_MODE4, 2, textures, 0);
        }
        default:
            FATAL("No valid case for switch variable 'm_displayMode'");
    }
}
