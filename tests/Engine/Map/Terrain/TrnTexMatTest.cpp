// TrnTexMatTest: the chunk materials on the recording back-end: the variant each device, display mode and shine make, refusals remembered, stage flags, and the shader constants.
#include "TrnUpdateWorld.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMatBuiltin.h"
#include "Engine/Map/Terrain/TrnTexMat.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace TrnTexMatTestNs {

// The capability bits the terrain reads of metric 19.
enum : u32 {
    PROGRAMS = 0x200,       // program and pass materials
    PS       = 0x8000,
    VS       = 0x1000000,
    CUBE     = 0x2000000,
    ALL      = PROGRAMS | PS | VS | CUBE,
};

const int NONE = -1;

// What the core made of a material: its kind ('P' programs, 'S' passes,
// 'L' layers, 'D' material data), its textures as letters, its flags, the
// programs of each pass (pixel, vertex) and the data it was made from.
struct Made {
    char             kind = '?';
    std::string      textures;
    u32              flags = 0;
    u32              sortOrder = 0;
    std::vector<int> programs;
    int              data = NONE;    // 2 * which + alternate
    std::vector<u32> stageFlags;     // of the stages that read a texture
};

class TrnTexMatTest : public TrnUpdateWorld {
protected:
    void SetUp () override {
        TrnUpdateWorld::SetUp();
        GrDeviceSetDefault(m_device);
        ASSERT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        ASSERT_TRUE(GrDeviceValidate(m_device));
        Make(1, 1, 3);

        // Textures of their own colours stand for the atlas, light map,
        // chunk texture and overlay.
        const u32 colours[4] = { 0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0 };
        for (unsigned i = 0; i < 4; ++i)
            m_tex[i] = GrBuildSolidColorTexture(&colours[i]);
        m_savedAtlas                   = State()->tileSet.atlas.texture;
        State()->tileSet.atlas.texture = m_tex[0];
        State()->m_overlayTexture      = HandleDuplicate(m_tex[3]);
        ASSERT_TRUE(State()->blackTexture);
        m_map.cubeMap = CubeMapCreate();
        PropSet(PROP_SLOT_MAP, &m_map);
        TrnTexSetStageFlags(2);
        m_chunk.origin     = Vec2{ 0, 3072.0f };
        m_chunk.corners[0] = -50.0f;    // 50 units above z = 0
    }
    void TearDown () override {
        PropSet(PROP_SLOT_MAP, nullptr);
        CubeMapDestroy(m_map.cubeMap);
        if (m_terrain)
            State()->tileSet.atlas.texture = m_savedAtlas;
        for (HGrTexture t : m_tex)
            HandleCloseSafe(t);
        TrnTexSetStageFlags(0);
        TrnUpdateWorld::TearDown();
    }

    TrnTexState * State () { return &m_terrain->texturing; }
    HGrTexture    LightMap () const { return m_tex[1]; }
    HGrTexture    ChunkTexture () const { return m_tex[2]; }

    void Caps (u32 caps) {
        typedef void (*SetMetric)(u32, u32, u32, u32, bool);
        ((SetMetric)m_backend.upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(GrDeviceLookup(m_device)->m_id,
                                                                         GR_MODE_WINDOWED, GR_METRIC_CAPS, caps, false);
    }
    // The device refuses the next `count` shaders it is asked to make.
    void Refuse (u32 count) {
        m_refusals       = count;
        m_backend.script = [this](u32 index, const DdiCommand * command) {
            if (command->type == DDI_CMD_CREATE_SHADER && m_refusals) {
                --m_refusals;
                return (DdiResult)DDI_NOT_SUPPORTED;
            }
            return m_backend.Default(index, command);
        };
    }
    // Shine on this chunk (50 units up) from a strength, under a shiny height of 100.
    void Shine (float strength) { TrnTexSetShiny(State(), nullptr, strength, 200.0f, 1.0f, 100.0f); }

    HGrMaterial Chunk (bool hi) {
        return hi ? TrnTexMaterialChunkHi(State(), m_terrain, &m_chunk, LightMap())
                  : TrnTexMaterialChunkLo(State(), m_terrain, &m_chunk, ChunkTexture(), LightMap());
    }

    char Letter (CIGrTexture * texture) {
        const HGrTexture cube = PropGet(PROP_SLOT_MAP)
                                    ? MapCubeMapFind(Vec3{ m_chunk.origin.x, m_chunk.origin.y, m_chunk.corners[0] })
                                    : nullptr;
        const struct {
            HGrTexture handle;
            char       letter;
        } known[] = {
            { m_tex[0], 'A' }, { m_tex[1], 'L' }, { m_tex[2], 'T' }, { m_tex[3], 'O' },
            { State()->blackTexture, 'B' }, { State()->shinyTexture, 'N' },
            { cube, 'C' },
        };
        for (const auto & k : known)
            if (k.handle && IGrTextureFromHandle(k.handle) == texture)
                return k.letter;
        return '?';
    }

    static int ProgramIndex (bool vertex, u32 id) {
        u32                  size = 0, count = 0;
        const void *         bytes = nullptr;
        const char * const * names = nullptr;
        (vertex ? GrDdiGetVertexProgram : GrDdiGetPixelProgram)(id, &size, &bytes, &count, &names);
        for (u32 which = 0; which < TRN_MAT_PROGRAMS; ++which) {
            u32          want = 0;
            const void * data = TrnMatBuiltinProgram(which, &want);
            if (want == size && !memcmp(data, bytes, size))
                return (int)which;
        }
        return -2;
    }

    static int DataIndex (CIGrShader * shader) {
        const CIGrMaterialData * made = IGrShaderGetData(shader);
        for (u32 which = 0; which < TRN_MAT_DATAS; ++which) {
            for (int alt = 0; alt < 2; ++alt) {
                u32          bytes = 0;
                const void * data  = TrnMatBuiltinData(which, alt != 0, &bytes);
                HGrMaterial  ref   = GrMaterialCreateFromData(bytes, data, 0, nullptr, 0, nullptr, 0);
                const bool   same  = IGrShaderGetData(IGrMaterialFromHandle(ref)->m_shader) == made;
                HandleClose(ref);
                if (same)
                    return (int)(2 * which) + alt;
            }
        }
        return -2;
    }

    Made Describe (HGrMaterial material) {
        Made made;
        if (!material)
            return made;
        u32 shaderId = 0, shaderFlags = 0, setId = 0;
        GrMaterialGetDrawInfo(material, &shaderId, &shaderFlags, &setId, &made.flags, &made.sortOrder);
        CIGrMaterial * object = IGrMaterialFromHandle(material);
        for (CIGrTexture * texture : object->m_textureSet->m_texture)
            made.textures += Letter(texture);
        if (GrDdiShaderIsBinary(shaderId)) {
            made.kind = 'D';
            made.data = DataIndex(object->m_shader);
            return made;
        }
        made.kind = (shaderFlags & GR_SHADER_PROGRAM) ? 'P' : made.flags ? 'S' : 'L';
        u32 counts[8] = {};
        for (u32 pass = 0; pass < 8; ++pass) {
            GrStageRecord records[16];
            u32           lastPass = 0, flags = 0, targets = 0;
            counts[pass]           = 16;
            if (!GrDdiGetShaderPassData(shaderId, pass, counts, records, &flags, &targets, &lastPass))
                break;
            for (u32 i = 0; i + 1 < counts[pass]; ++i)
                if (records[i].texLayer >= 0)
                    made.stageFlags.push_back(records[i].texFlags);
            const GrStageRecord & close = records[counts[pass] - 1];
            if (made.kind == 'P') {
                made.programs.push_back(close.pixelProgram < 0 ? NONE : ProgramIndex(false, (u32)close.pixelProgram));
                made.programs.push_back(close.vertexProgram < 0 ? NONE : ProgramIndex(true, (u32)close.vertexProgram));
            }
            if (lastPass)
                break;
        }
        return made;
    }

    HGrTexture             m_tex[4]  = {};
    HGrTexture             m_savedAtlas = nullptr;
    Map                    m_map;
    TrnChunk               m_chunk = {};
    u32                    m_refusals = 0;
};

//============================================================================
// Which variant is made
//============================================================================
TEST_F(TrnTexMatTest, TheDeviceTheModeAndTheShineChooseTheVariant) {
    const u32 F_PROGRAM = 0x1000400, F_PASSES = 0x1000000, F_SHINY_DATA = 0x1000000;
    struct Case {
        const char *     what;
        bool             hi;
        u32              caps;
        u32              mode;
        bool             shine;
        unsigned         quality;
        bool             alt;
        char             kind;
        const char *     textures;
        u32              flags;
        std::vector<int> programs;  // pixel, vertex of each pass
        int              data;      // 2 * which + alternate
    } cases[] = {
        // High resolution: the atlas three times.
        { "programs", true, ALL, 0, false, 3, false, 'P', "AAAL", F_PROGRAM, { TRN_MAT_PS_HI, NONE }, NONE },
        { "no vertex programs: passes", true, PROGRAMS | PS | CUBE, 0, false, 3, false, 'S', "AAA", F_PASSES, {}, NONE },
        { "no pixel programs: passes", true, PROGRAMS | VS | CUBE, 0, false, 3, false, 'S', "AAA", F_PASSES, {}, NONE },
        { "no program materials: data", true, PS | VS | CUBE, 0, false, 3, false, 'D', "AAAL", 0, {},
          2 * TRN_MAT_DATA_HI },
        { "alternate data", true, 0, 0, false, 3, true, 'D', "AAAL", 0, {}, 2 * TRN_MAT_DATA_HI + 1 },
        { "shine above quality 2: normal map", true, ALL, 0, true, 3, false, 'P', "AAALNNNC", F_PROGRAM,
          { TRN_MAT_PS_HI, NONE, TRN_MAT_PS_SHINE_NORMAL, TRN_MAT_VS_SHINE_NORMAL }, NONE },
        { "shine above quality 2 as data", true, PS | CUBE, 0, true, 3, false, 'D', "AAALNC", F_SHINY_DATA, {},
          2 * TRN_MAT_DATA_HI_SHINY_NORMAL },
        { "shine at quality 2: the cube map alone", true, ALL, 0, true, 2, false, 'P', "AAALC", F_PROGRAM,
          { TRN_MAT_PS_HI, NONE, TRN_MAT_PS_SHINE, TRN_MAT_VS_SHINE }, NONE },
        { "shine at quality 2 as data", true, PS | CUBE, 0, true, 2, true, 'D', "AAALC", F_SHINY_DATA, {},
          2 * TRN_MAT_DATA_HI_SHINY + 1 },
        { "shine without cube reflections", true, PROGRAMS | PS | VS, 0, true, 3, false, 'P', "AAAL", F_PROGRAM,
          { TRN_MAT_PS_HI, NONE }, NONE },
        { "shine without pixel programs", true, PROGRAMS | CUBE, 0, true, 3, false, 'S', "AAA", F_PASSES, {}, NONE },
        { "overlay", true, ALL, 1, false, 3, false, 'L', "AAAO", 0, {}, NONE },
        { "mode 2 where the shine applies", true, ALL, 2, true, 3, false, 'L', "AAAB", 0, {}, NONE },
        { "mode 2 elsewhere", true, ALL, 2, false, 3, false, 'P', "AAAL", F_PROGRAM, { TRN_MAT_PS_HI, NONE }, NONE },
        { "mode 3", true, ALL, 3, false, 3, false, 'L', "AAAB", 0, {}, NONE },
        { "mode 4", true, ALL, 4, true, 3, false, 'D', "AAAL", 0, {}, 2 * TRN_MAT_DATA_HI_MODE4 },
        { "mode 4 alternate", true, 0, 4, false, 3, true, 'D', "AAAL", 0, {}, 2 * TRN_MAT_DATA_HI_MODE4 + 1 },
        // Distant chunks: their own texture.
        { "distant programs", false, ALL, 0, false, 3, false, 'P', "TL", F_PROGRAM, { TRN_MAT_PS_LO, NONE }, NONE },
        { "distant, no vertex programs: one layer", false, PROGRAMS | PS, 0, false, 3, false, 'L', "T", 0, {}, NONE },
        { "distant data", false, PS | VS | CUBE, 0, false, 3, false, 'D', "TL", 0, {}, 2 * TRN_MAT_DATA_LO },
        { "distant alternate data", false, 0, 0, false, 3, true, 'D', "TL", 0, {}, 2 * TRN_MAT_DATA_LO + 1 },
        { "distant shine, normal map", false, ALL, 0, true, 3, false, 'P', "TLNNNC", F_PROGRAM,
          { TRN_MAT_PS_LO, NONE, TRN_MAT_PS_SHINE_NORMAL, TRN_MAT_VS_SHINE_NORMAL }, NONE },
        { "distant shine, normal map as data", false, PS | CUBE, 0, true, 3, false, 'D', "TLNC", F_SHINY_DATA, {},
          2 * TRN_MAT_DATA_LO_SHINY_NORMAL },
        { "distant shine at quality 2", false, ALL, 0, true, 2, false, 'P', "TLC", F_PROGRAM,
          { TRN_MAT_PS_LO, NONE, TRN_MAT_PS_SHINE, TRN_MAT_VS_SHINE }, NONE },
        { "distant shine at quality 2 as data", false, PS | CUBE, 0, true, 1, false, 'D', "TLC", F_SHINY_DATA, {},
          2 * TRN_MAT_DATA_LO_SHINY },
        { "distant overlay", false, ALL, 1, true, 3, false, 'L', "TO", 0, {}, NONE },
        { "distant mode 2 where the shine applies", false, 0, 2, true, 3, false, 'L', "TB", 0, {}, NONE },
        { "distant mode 3", false, ALL, 3, false, 3, false, 'L', "TB", 0, {}, NONE },
        { "distant mode 4", false, ALL, 4, false, 3, false, 'D', "TL", 0, {}, 2 * TRN_MAT_DATA_LO_MODE4 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        Caps(c.caps);
        State()->m_displayMode = c.mode;
        State()->quality       = c.quality;
        State()->altMaterials  = c.alt;
        Shine(c.shine ? 0.75f : 0.0f);
        HGrMaterial material = Chunk(c.hi);
        ASSERT_TRUE(material);
        const Made made = Describe(material);
        EXPECT_EQ(c.kind, made.kind);
        EXPECT_EQ(c.textures, made.textures);
        EXPECT_EQ(c.flags, made.flags);
        EXPECT_EQ(c.programs, made.programs);
        EXPECT_EQ(c.data, made.data);
        if (c.kind != 'D') {
            EXPECT_EQ(1u, made.sortOrder);
        }
        HandleClose(material);
    }
}

// The shine is for ground at or under the shiny height: z at or above its
// negation, z growing downward.
TEST_F(TrnTexMatTest, TheShineAppliesToChunksAtOrUnderTheShinyHeight) {
    Caps(PS | CUBE);
    State()->quality = 2;
    const struct {
        float strength, height, chunkZ;
        bool  shines;
    } cases[] = {
        { 1, 100, -100, true }, { 1, 100, -99, true }, { 1, 100, -101, false }, { 1, -20, 30, true },
        { 1, -20, 10, false },  { 0, 100, 500, false }, { -0.5f, 100, 0, true },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << " " << c.height << " " << c.chunkZ);
        TrnTexSetShiny(State(), nullptr, c.strength, 200.0f, 1.0f, c.height);
        m_chunk.corners[0] = c.chunkZ;
        HGrMaterial material = Chunk(true);
        EXPECT_EQ(c.shines ? 2 * TRN_MAT_DATA_HI_SHINY : 2 * TRN_MAT_DATA_HI, Describe(material).data);
        HandleClose(material);
    }
}

TEST_F(TrnTexMatTest, StrengthZeroNeverBuildsAShinyMaterialNorLooksForACubeMap) {
    Caps(ALL);
    State()->quality = 3;
    Shine(0.0f);
    PropSet(PROP_SLOT_MAP, nullptr);    // a cube-map look-up would assert
    for (bool hi : { true, false }) {
        HGrMaterial material = Chunk(hi);
        const Made  made     = Describe(material);
        EXPECT_EQ(hi ? "AAAL" : "TL", made.textures);
        EXPECT_EQ(2u, made.programs.size());
        HandleClose(material);
    }
    EXPECT_EQ(nullptr, State()->shinyTexture);
}

// Without a normal map of the terrain's own the flat normal is made once,
// kept as the shiny texture and shared by every later chunk.
TEST_F(TrnTexMatTest, TheFlatNormalIsMadeOnceWhenTheTerrainHasNoNormalMap) {
    Caps(ALL);
    State()->quality = 3;
    Shine(1.0f);
    EXPECT_EQ(nullptr, State()->shinyTexture);
    HGrMaterial first = Chunk(true);
    ASSERT_TRUE(State()->shinyTexture);
    CIGrTexture * flat = IGrTextureFromHandle(State()->shinyTexture);
    HGrMaterial second = Chunk(false);
    EXPECT_EQ(flat, IGrTextureFromHandle(State()->shinyTexture));
    EXPECT_EQ("TLNNNC", Describe(second).textures);
    // Its texels are the flat normal (0.5, 0.5, 1) of ARGB 0xFF8080FF.
    const u32                 argb  = 0xFF8080FFu;
    HGrTexture                same  = GrBuildSolidColorTexture(&argb);
    const CIGrTexture2dData * want  = IGrTexture2dGetData(IGrTextureFromHandle(same));
    const CIGrTexture2dData * made  = IGrTexture2dGetData(flat);
    ASSERT_TRUE(want && made);
    EXPECT_EQ(want->m_format, made->m_format);
    EXPECT_EQ(want->m_dims.x, made->m_dims.x);
    EXPECT_EQ(want->m_levels, made->m_levels);
    EXPECT_EQ(0, memcmp(want->m_bits[0], made->m_bits[0], 8));
    HandleClose(same);
    HandleClose(first);
    HandleClose(second);
}

//============================================================================
// Validation on the device, once per terrain
//============================================================================
TEST_F(TrnTexMatTest, AProgramRefusedOnTheFirstChunkIsNeverTriedAgain) {
    Caps(ALL);
    State()->quality = 3;
    Refuse(1);
    HGrMaterial first = Chunk(true);
    EXPECT_EQ('S', Describe(first).kind);
    EXPECT_EQ(0u, State()->validHiProgram);
    EXPECT_EQ((u32)TRN_TEX_VALID_ACCEPTED, State()->validHiPass);
    HandleClose(first);

    // Later chunks go to the accepted pass variant without asking the device.
    m_backend.script = nullptr;
    m_backend.Clear();
    for (int chunk = 0; chunk < 3; ++chunk) {
        HGrMaterial later = Chunk(true);
        EXPECT_EQ('S', Describe(later).kind);
        HandleClose(later);
    }
    EXPECT_EQ(0u, m_backend.CountOf(DDI_CMD_CREATE_SHADER));
    EXPECT_EQ(0u, State()->validHiProgram);
}

TEST_F(TrnTexMatTest, RefusedProgramAndPassesLeaveTheLayersAndDistantChunksTheirOwnWord) {
    Caps(ALL);
    Refuse(2);
    HGrMaterial hi = Chunk(true);
    EXPECT_EQ('L', Describe(hi).kind);
    EXPECT_EQ(0u, State()->validHiProgram);
    EXPECT_EQ(0u, State()->validHiPass);
    EXPECT_EQ((u32)TRN_TEX_VALID_UNTRIED, State()->validLoProgram);
    HandleClose(hi);

    // The distant chunks' program is asked once, accepted, and kept.
    m_backend.script = nullptr;
    HGrMaterial lo   = Chunk(false);
    EXPECT_EQ('P', Describe(lo).kind);
    EXPECT_EQ((u32)TRN_TEX_VALID_ACCEPTED, State()->validLoProgram);
    HandleClose(lo);

    Refuse(1);
    lo = Chunk(false);
    EXPECT_EQ('P', Describe(lo).kind);
    EXPECT_EQ(1u, m_refusals);   // nothing was asked
    HandleClose(lo);
}

TEST_F(TrnTexMatTest, ARefusedDistantProgramFallsToTheOneLayer) {
    Caps(ALL);
    Refuse(1);
    HGrMaterial lo = Chunk(false);
    const Made  made = Describe(lo);
    EXPECT_EQ('L', made.kind);
    EXPECT_EQ("T", made.textures);
    EXPECT_EQ(0u, State()->validLoProgram);
    HandleClose(lo);
}

//============================================================================
// Stage flags and the modes that are assertions
//============================================================================
TEST_F(TrnTexMatTest, QualityTwoToThreeTurnsTheStageFlagsOfEveryKindFrom0x180To0x2180) {
    const struct {
        const char * what;
        bool         hi;
        u32          caps;
        u32          mode;
    } kinds[] = {
        { "programs", true, ALL, 0 }, { "passes", true, PROGRAMS | PS, 0 }, { "layers", true, PROGRAMS, 0 },
        { "distant programs", false, ALL, 0 }, { "distant layer", false, PROGRAMS, 0 }, { "flat", true, ALL, 3 },
        { "overlay", false, ALL, 1 },
    };
    for (unsigned quality : { 2u, 3u }) {
        TrnTexSetStageFlags(quality);
        const u32 want = quality < 3 ? 0x180u : 0x2180u;
        EXPECT_EQ(want, TrnTexStageFlags());
        for (const auto & k : kinds) {
            SCOPED_TRACE(testing::Message() << k.what << " at quality " << quality);
            Caps(k.caps);
            State()->m_displayMode = k.mode;
            HGrMaterial material   = Chunk(k.hi);
            const Made  made       = Describe(material);
            ASSERT_FALSE(made.stageFlags.empty());
            // Every stage of the tile layers or chunk texture (the black and
            // overlay layers have their own).
            const u32 layers = k.mode == 0 ? (u32)made.stageFlags.size() : k.hi ? 3u : 1u;
            for (u32 i = 0; i < layers; ++i)
                EXPECT_EQ(want, made.stageFlags[i] & 0x2180u) << i;
            HandleClose(material);
        }
    }
}

TEST_F(TrnTexMatTest, LayerVariantsTakeTheLitVertexColourTheOthersDoNot) {
    Caps(PROGRAMS);
    State()->validHiPass = 0;
    HGrMaterial layers = Chunk(true);
    for (u32 flags : Describe(layers).stageFlags)
        EXPECT_EQ(0x62u, flags & 0x62u);
    HandleClose(layers);
    State()->m_displayMode = 3;
    HGrMaterial flat = Chunk(true);
    const Made  made = Describe(flat);
    ASSERT_EQ(4u, made.stageFlags.size());
    EXPECT_EQ(0u, made.stageFlags[0] & 0x62u);
    EXPECT_EQ(0x400180u, made.stageFlags[3] & 0x400180u);
    HandleClose(flat);
}

TEST_F(TrnTexMatTest, AnUnknownModeAndAnOverlayModeWithoutItsTextureAreAssertions) {
    State()->m_displayMode = 5;
    EXPECT_ASSERTION(Chunk(true), "No valid case for switch variable 'm_displayMode'");
    EXPECT_ASSERTION(Chunk(false), "No valid case for switch variable 'm_displayMode'");
    State()->m_displayMode    = 1;
    State()->m_overlayTexture = HandleCloseSafe(State()->m_overlayTexture);
    EXPECT_ASSERTION(Chunk(true), "m_overlayTexture");
    EXPECT_ASSERTION(Chunk(false), "m_overlayTexture");
}

//============================================================================
// Constants
//============================================================================
class TrnTexConstTest : public TrnTexMatTest {
protected:
    static std::vector<float> Constant (const char * name) {
        u32 count = 0;
        const float(*values)[4] = nullptr;
        GrDdiGetConstants(GrDeviceGetIndex(), &count, &values);
        const u32 id = GrMatConstRegister(name);
        if (id >= count)
            return {};
        return std::vector<float>(values[id], values[id] + 4);
    }
};

TEST_F(TrnTexConstTest, TheShinySettingsSetTheirConstants) {
    const struct {
        float strength, scale, normalScale, height;
        float inverseScale, slope;
    } cases[] = {
        { 0.75f, 200.0f, 1.5f, 100.0f, 0.005f, -0.005f },
        { 2.0f, 0.0f, 0.0f, -40.0f, 0.0f, 0.0125f },
        // A height of 0 keeps the slope finite: the shine is as strong at every height.
        { 1.0f, 8.0f, 1.0f, 0.0f, 0.125f, 0.0f },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.height);
        TrnTexSetShiny(State(), nullptr, c.strength, c.scale, c.normalScale, c.height);
        EXPECT_EQ(c.strength, State()->shinyStrength);
        EXPECT_EQ(c.scale, State()->shinyScale);
        EXPECT_EQ(c.normalScale, State()->normalScale);
        EXPECT_EQ(c.height, State()->shinyHeight);
        const float s = c.inverseScale;
        EXPECT_EQ((std::vector<float>{ s, s, s, s }), Constant("trnShinyScale"));
        EXPECT_EQ((std::vector<float>{ c.strength, c.strength, c.strength, c.strength }), Constant("trnShinyStrength"));
        EXPECT_EQ((std::vector<float>{ c.slope, 0, 0, 0 }), Constant("trnShinyHeight"));
        EXPECT_EQ((std::vector<float>{ c.normalScale, 0, 0, 0 }), Constant("trnNScale"));
        EXPECT_EQ((std::vector<float>{ 1, 0, 0, 0 }), Constant("trnConst0"));
        EXPECT_EQ((std::vector<float>{ -0.472f, 17.857141f, -2.0f, 3.0f }), Constant("trnShinyStep"));
    }
}

TEST_F(TrnTexConstTest, TheShinyTextureIsReplacedAndTheSettingsKeptWithoutADevice) {
    TrnTexSetShiny(State(), L"shiny-a.dds", 1, 2, 3, 4);
    HGrTexture first = State()->shinyTexture;
    ASSERT_TRUE(first);
    TrnTexSetShiny(State(), L"shiny-b.dds", 1, 2, 3, 4);
    EXPECT_TRUE(State()->shinyTexture);
    TrnTexSetShiny(State(), nullptr, 1, 2, 3, 4);
    EXPECT_EQ(nullptr, State()->shinyTexture);

    HandleClose(m_device);
    m_device = nullptr;
    GrDeviceResetForTest();
    ASSERT_FALSE(GrDeviceIsCreated());
    TrnTexSetShiny(State(), nullptr, 0.5f, 6, 7, 8);
    EXPECT_EQ(0.5f, State()->shinyStrength);
    EXPECT_EQ(8.0f, State()->shinyHeight);
    const u8 colour[3] = { 1, 2, 3 };
    TrnTexSetLight(m_terrain, colour, 1, colour, 1, Vec3{ 0, 0, 1 });
}

// Colours arrive blue, green, red; the constants hold red, green, blue.
TEST_F(TrnTexConstTest, TheLightSetsAmbientAndDiffusePlusAmbientEveryCall) {
    const struct {
        u8    diffuse[3];
        float diffuseScale;
        u8    ambient[3];
        float ambientScale;
        float dirZ;
        float ambientRgb[3], sumRgb[3];
    } cases[] = {
        { { 255, 0, 51 }, 0.5f, { 0, 102, 255 }, 0.4f, 0.8f, { 0.4f, 0.16f, 0 }, { 0.48f, 0.16f, 0.4f } },
        { { 255, 255, 255 }, 1.0f, { 255, 255, 255 }, 0.7f, 0.9f, { 0.7f, 0.7f, 0.7f }, { 1, 1, 1 } },
        { { 255, 255, 255 }, 0.5f, { 255, 0, 0 }, 0.5f, -0.5f, { 0, 0, 0.5f }, { -0.25f, -0.25f, 0.25f } },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.dirZ);
        TrnTexSetLight(m_terrain, c.diffuse, c.diffuseScale, c.ambient, c.ambientScale, Vec3{ 0.6f, 0, c.dirZ });
        const std::vector<float> ambient = Constant("lightAmbient"), sum = Constant("lightDiffusePlusAmbient");
        ASSERT_EQ(4u, ambient.size());
        ASSERT_EQ(4u, sum.size());
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(c.ambientRgb[ch], ambient[ch], 1e-6f) << ch;
            EXPECT_NEAR(c.sumRgb[ch], sum[ch], 1e-6f) << ch;
        }
        EXPECT_EQ(1.0f, ambient[3]);
        EXPECT_EQ(1.0f, sum[3]);
    }
}

} // namespace TrnTexMatTestNs
