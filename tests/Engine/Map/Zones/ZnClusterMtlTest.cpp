// ZnClusterMtlTest: the clusters' materials on a recording device: the path the capabilities, the light texture, the sway and the map's flag choose, the program validated once, its constants, and the committed table.
#include "ZonesTestFixture.h"
#include "ZnClusterImages.h"

#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTestMaterial.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

using namespace ZonesTest;

namespace {

enum : u32 {
    PS  = 0x8000,       // pixel programs
    VS  = 0x2000000,    // vertex programs
    PRG = 0x200,        // materials made with programs
};

enum Path { BLOCK_STILL, BLOCK_STILL_ALT, BLOCK_SWAY, BLOCK_SWAY_ALT, PROGRAM, PLAIN };

class ZnClusterMtl : public ZonesFixture {
protected:
    void SetUp () override {
        const u32 white = 0xFFFFFFFF, grey = 0x80404040;
        m_atlas = GrBuildSolidColorTexture(&white);
        m_light = GrBuildSolidColorTexture(&grey);
        ASSERT_TRUE(m_atlas && m_light);
        Fresh(0);
    }
    void TearDown () override {
        for (HGrMaterial material : m_keep)
            HandleClose(material);
        HandleClose(m_atlas);
        HandleClose(m_light);
        ZonesFixture::TearDown();
    }
    // A zones object's map as created: the material state word at 1.
    void Fresh (u32 mapFlags) {
        m_map.mapFlags      = mapFlags;
        m_map.materialState = 1;
    }
    void Caps (u32 caps) {
        m_gr.Metric(GR_METRIC_CAPS, caps);
        ASSERT_EQ(caps, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS));
    }
    // Fails every material validation while set.
    void Refuse (bool refuse) {
        if (!refuse) {
            m_gr.backend.script = nullptr;
            return;
        }
        m_gr.backend.script = [this](u32 index, const DdiCommand * command) {
            if (command->type == DDI_CMD_CREATE_SHADER)
                return (DdiResult)DDI_NOT_SUPPORTED;
            return m_gr.backend.Default(index, command);
        };
    }
    HGrMaterial Create (bool light, bool animated, u8 * flags) {
        ZoneCluster cluster;
        memset(&cluster, 0, sizeof(cluster));
        // Bits of an earlier material must not stay.
        cluster.flags         = 0x3;
        HGrMaterial material  = ZnClusterMaterialCreate(&m_map, m_atlas, light ? m_light : nullptr, &cluster, animated);
        *flags                = cluster.flags;
        if (material)
            m_keep.push_back(material);
        return material;
    }
    size_t Validations () const { return m_gr.backend.CountOf(DDI_CMD_CREATE_SHADER); }

    static GrTestMaterialInfo InfoOf (HGrMaterial material) { return GrTestMaterialInfoOf(material); }
    u32 LayerCount (HGrMaterial material) { return GrTestMaterialLayerCount(m_gr.backend.upcalls, material); }
    std::string Chunk (HGrMaterial material) { return GrTestMaterialChunk(m_gr.backend.upcalls, material); }
    static std::string ChunkOf (const std::string & image) {
        const void * chunk = IGrMatFindChunkInBytes(image.data(), (u32)image.size(), GR_MATFILE_CHUNK_DX9S);
        return chunk ? std::string((const char *)chunk, 8 + IGrMatChunkSize(chunk)) : std::string();
    }
    Path PathOf (HGrMaterial material) {
        if (InfoOf(material).shaderFlags & GR_SHADER_PROGRAM)
            return PROGRAM;
        const std::string              chunk  = Chunk(material);
        const std::vector<std::string> blocks = ZnClusterMaterials();
        for (u32 i = 0; i < blocks.size(); ++i)
            if (!chunk.empty() && chunk == ChunkOf(blocks[i]))
                return (Path)i;
        return PLAIN;
    }
    const float * Constant (const char * name) {
        u32 count;
        const float(*values)[4];
        GrDdiGetConstants(GrDeviceGetIndex(), &count, &values);
        const u32 id = GrMatConstRegister(name);
        return id < count ? values[id] : nullptr;
    }
    void SetConstant (const char * name, float value) {
        const float v[4] = { value, value, value, value };
        GrDeviceSetConstant(nullptr, GrMatConstRegister(name), v);
    }

    CZoneMap                 m_map;
    HGrTexture               m_atlas = nullptr;
    HGrTexture               m_light = nullptr;
    std::vector<HGrMaterial> m_keep;
};

TEST_F(ZnClusterMtl, ThePathFollowsTheCapabilitiesTheLightTheSwayAndTheMapFlag) {
    const struct {
        const char * what;
        u32          caps;
        bool         light, animated;
        u32          mapFlags;
        Path         want;
        u8           flags;
        u32          layers;
    } cases[] = {
        { "block, still", PS | VS, true, false, 0, BLOCK_STILL, 0x2, 2 },
        { "block, still, alternate", PS | VS, true, false, 0x20, BLOCK_STILL_ALT, 0x2, 2 },
        { "block, swaying", PS | VS, true, true, 0, BLOCK_SWAY, 0x3, 2 },
        { "block, swaying, alternate", PS | VS | 0x1, true, true, 0x21, BLOCK_SWAY_ALT, 0x3, 2 },
        { "block, no light", PS | VS, false, true, 0, PLAIN, 0, 1 },
        { "pixel programs alone", PS, true, false, 0, PLAIN, 0, 1 },
        { "vertex programs alone", VS, true, true, 0, PLAIN, 0, 1 },
        { "nothing", 0, true, true, 0, PLAIN, 0, 1 },
        { "program, still", PRG | PS | VS, true, false, 0, PROGRAM, 0x2, 2 },
        { "program, swaying", PRG | PS | VS, true, true, 0x20, PROGRAM, 0x3, 2 },
        { "program, no light", PRG | PS | VS, false, true, 0, PLAIN, 0, 1 },
        { "program without vertex programs", PRG | PS, true, true, 0, PLAIN, 0, 1 },
    };
    for (const auto & c : cases) {
        Caps(c.caps);
        Fresh(c.mapFlags);
        u8          flags    = 0;
        HGrMaterial material = Create(c.light, c.animated, &flags);
        ASSERT_TRUE(material) << c.what;
        EXPECT_EQ(c.want, PathOf(material)) << c.what;
        EXPECT_EQ(c.flags, flags) << c.what;
        EXPECT_EQ(c.layers, LayerCount(material)) << c.what;
        if (c.want != PROGRAM) {
            EXPECT_EQ(1u, m_map.materialState) << c.what << ": only the program path spends the first try";
        }
    }
}

TEST_F(ZnClusterMtl, TheProgramIsValidatedOncePerZonesObjectAndItsConstantsSetOnce) {
    Caps(PRG | PS | VS);
    u8 flags = 0;
    SetConstant("znConst1", 7);
    EXPECT_EQ(PROGRAM, PathOf(Create(true, true, &flags)));
    EXPECT_EQ(1u, Validations());
    EXPECT_EQ(2u, m_map.materialState);
    EXPECT_EQ(0x3, flags);
    const struct {
        const char * name;
        float        value[4];
    } constants[] = {
        { "znConst1", { 6.2831855f, -3.1415927f, 1.0f, -0.5f } },
        { "znConst2", { -2.5239851e-07f, 2.4760900e-05f, -0.0013888397f, 0.041666642f } },
        { "znConst3", { 0.15915494f, 0.25f, 0.001f, 0 } },
        { "znAfs", { 0, 0, 0, 0 } },
    };
    for (const auto & k : constants) {
        const float * v = Constant(k.name);
        ASSERT_TRUE(v) << k.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(k.value[i], v[i]) << k.name << " " << i;
    }

    // Later clusters take the validated path without asking the device and
    // leave the constants alone.
    SetConstant("znConst1", 7);
    EXPECT_EQ(PROGRAM, PathOf(Create(true, false, &flags)));
    EXPECT_EQ(PROGRAM, PathOf(Create(true, true, &flags)));
    EXPECT_EQ(0x3, flags);
    EXPECT_EQ(1u, Validations());
    EXPECT_EQ(7.0f, Constant("znConst1")[0]);

    // Another zones object asks again.
    Fresh(0);
    EXPECT_EQ(PROGRAM, PathOf(Create(true, true, &flags)));
    EXPECT_EQ(2u, Validations());
}

TEST_F(ZnClusterMtl, ARefusedProgramIsNeverTriedAgain) {
    Caps(PRG | PS | VS);
    SetConstant("znConst1", 7);
    Refuse(true);
    u8 flags = 0xFF;
    EXPECT_EQ(PLAIN, PathOf(Create(true, true, &flags)));
    EXPECT_EQ(0, flags);
    EXPECT_EQ(1u, Validations());
    EXPECT_EQ(0u, m_map.materialState);
    // Even once the device would take it, and on a device with blocks.
    Refuse(false);
    EXPECT_EQ(PLAIN, PathOf(Create(true, true, &flags)));
    EXPECT_EQ(PLAIN, PathOf(Create(true, false, &flags)));
    EXPECT_EQ(1u, Validations());
    EXPECT_EQ(7.0f, Constant("znConst1")[0]) << "a refused program sets no constants";
    Caps(PS | VS);
    EXPECT_EQ(BLOCK_SWAY, PathOf(Create(true, true, &flags)));
}

TEST_F(ZnClusterMtl, TheSwayPhaseRunsOnEveryDeviceAndWraps) {
    Caps(PS | VS);
    m_map.animPhase   = 0;
    m_map.afsConstant = -1;
    ZnClusterSetAnimPhase(&m_map, 0.5f, 2.0f);
    const float * afs = Constant("znAfs");
    ASSERT_TRUE(afs);
    EXPECT_EQ(16.0f, afs[0]);
    EXPECT_EQ(0.2f, afs[1]);
    EXPECT_EQ(0.0f, afs[2]);
    EXPECT_FLOAT_EQ(1.0f, afs[3]);
    ZnClusterSetAnimPhase(&m_map, 3.0f, 2.0f);
    EXPECT_NEAR(7.0f - 6.2831855f, Constant("znAfs")[3], 1e-5f);
    EXPECT_NEAR(7.0f - 6.2831855f, m_map.animPhase, 1e-5f);
}

TEST(ZnClusterBuiltin, TheCommittedTableIsTheGeneratorsAndTheCoreAcceptsIt) {
    const std::vector<std::string> blocks = ZnClusterMaterials();
    ASSERT_EQ((size_t)ZN_CLUSTER_MATERIALS, blocks.size());
    for (u32 i = 0; i < ZN_CLUSTER_MATERIALS; ++i) {
        u32          bytes = 0;
        const void * data  = ZnClusterBuiltinMaterial(i, &bytes);
        ASSERT_EQ(blocks[i].size(), bytes) << i << ": run scripts/zncluster/make-builtin.sh";
        EXPECT_EQ(0, memcmp(blocks[i].data(), data, bytes)) << i;
        GrMatFileHeader header;
        EXPECT_TRUE(IGrMatFileReadHeader(data, bytes, &header)) << i;
        EXPECT_EQ(2u, header.textureCount) << i;
        const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
        ASSERT_TRUE(chunk) << i;
        EXPECT_TRUE(IGrMatDx9sValidate(chunk, 1)) << i;
        EXPECT_EQ(0, IGrMatDx9sChooseTechnique(chunk, 1, 3, 0x101, 0x101)) << i;
    }
    // The programs with the constant names in register order.
    static const char * const s_names[17] = {
        "grConstColor",  "lightAmbient",  "lightDiffusePlusAmbient", "znAfs",         "znConst3",      "znConst1",
        "znConst2",      "grZhot",        "grViewProjT0",            "grViewProjT1",  "grViewProjT2",  "grViewProjT3",
        "grWorldViewT0", "grWorldViewT1", "grWorldViewT2",           "grTexTrans0T0", "grTexTrans0T1",
    };
    for (bool vertex : { false, true }) {
        u32                  bytes;
        const void *         program;
        const char * const * names;
        ASSERT_EQ(17u, ZnClusterBuiltinProgram(vertex, &bytes, &program, &names));
        EXPECT_EQ(vertex ? ZnClusterVertexProgram() : ZnClusterPixelProgram(), std::string((const char *)program, bytes));
        for (u32 i = 0; i < 17; ++i)
            EXPECT_STREQ(s_names[i], names[i]) << i;
    }
}

} // namespace
