// Model header chunk tests: the expanded header chunk written from its layout, parsed into the geometry record, its value tables and one malformed section per parse code.
#include "ModelChunkWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelHeaderInt.h"
#include "Engine/Model/ModelInt.h"

#include <functional>
#include <gtest/gtest.h>
#include <string.h>

namespace {

namespace Mhw = ModelChunkWriter;

// A parse of the header's bytes with its storage.
struct HdrParsed {
    ModelFileData   geom = {};
    ModelHeaderInfo info = {};
    ModelChunkStore store;
    u32             code = 0;
    explicit HdrParsed (const std::string & bytes, u32 texPaths = 5, u32 mtlFiles = 2) {
        ModelHeaderLists lists = { texPaths, mtlFiles };
        code = ModelHeaderParse(bytes.data(), (unsigned)bytes.size(), lists, &geom, &info, &store);
    }
    explicit HdrParsed (const Mhw::Header & h, u32 texPaths = 5, u32 mtlFiles = 2)
        : HdrParsed(Mhw::HeaderBytes(h), texPaths, mtlFiles) {}
    ~HdrParsed () { ModelChunkStoreFree(&store); }
};

static std::string HdrLight (uint8_t type) {
    std::string l(28, '\0');
    l[0] = (char)type;
    l[1] = 10;
    l[2] = 20;
    l[3] = 30;
    return l;
}

// A cloth of five vertices whose reduced level keeps three: two transitions.
static Mhw::Cloth & HdrReducedCloth (Mhw::Header & h) {
    h.cloths.resize(1);
    Mhw::Cloth & c   = h.cloths[0];
    c.flags          = 0;
    c.vertices       = std::vector<float>(5 * 5, 0.0f);
    c.indices        = { 0, 1, 2, 2, 3, 4 };
    c.lodVertexCount = 3;
    c.lodIndices     = { 0, 1, 2 };
    c.lodEdges       = { { 0, 1 } };
    c.lodRests       = { 2.0f };
    c.weights        = std::vector<float>(6, 0.5f);
    c.lodVertices    = { 0, 1, 2, 0, 1, 2 };
    return c;
}

// A header with something in every section.
static Mhw::Header FullHeader () {
    Mhw::Header h;
    h.classFlags = 0x1000;
    h.lights     = { HdrLight(1), HdrLight(2) };
    Mhw::LightAnim anim;
    anim.lightId     = 2;
    anim.colourTimes = { 0.0f, 0.5f };
    anim.colours     = { { 1, 2, 3 }, { 4, 5, 6 } };
    anim.times[1]    = { 0.25f };
    anim.values[1]   = { 9.0f };
    h.lightAnims     = { anim };
    h.layered.resize(2);
    h.layered[0].flags   = 0x6;
    h.layered[0].shader  = 8;
    h.layered[0].shaders = { Mhw::Shader { 0x5, 0, 0, 1, 2, 0 }, Mhw::Shader { 0x800 | 0x1, 1, 0x1234, 12, 4, 0 } };
    h.layered[1].shader  = 0;
    h.binary.resize(1);
    h.binary[0].qmat     = 1;
    h.binary[0].textures = { { 0x0, 3, 0 } };
    h.binary[0].consts   = { { 7, 8, "tint" } };
    h.binary[0].uvAnims  = { { 1, 0x55 } };
    h.cloths.resize(1);
    h.cloths[0].vertexCountOverride = UINT32_MAX;
    h.cloths[0].vertGroups          = { 0 };
    h.lightnings                    = { { 2, 1 } };
    h.geosets.resize(1);
    h.geosets[0].transforms = { 6 };
    h.geosets[0].seams      = { { 2, 100, 200 } };
    h.collisions.resize(1);
    h.streakSystems = { 3 };
    h.visLists      = { { { 0, 0 }, { 2, 0 } } };
    h.clouds        = { { -1, 1, 2, 0xC0 }, { 4, 2, 1, 0xC1 } };
    h.emitters      = { { 0xE0, 3 }, { 0xE1, 1 }, { 0xE2, 2 } };
    h.obEntries     = { { 0x0B, 2 }, { 0x0C, 9 } };
    return h;
}

TEST(ModelHeaderChunkTest, FullHeaderFillsTheRecord) {
    HdrParsed p(FullHeader());
    ASSERT_EQ(0u, p.code);
    const ModelFileData & g = p.geom;
    EXPECT_EQ(0x1000u, g.m_fileFlags);
    EXPECT_EQ(0x51E1u, p.info.skelSignature);
    EXPECT_EQ(0x7151u, p.info.visSignature);
    // Root slot from the unbound cloud and the lightning; animated from
    // clouds, cloths and lightning; 0x20 from the flags word's 0x1000.
    EXPECT_EQ(MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM | MODEL_GEOMETRY_FLAG_ANIMATED | MDL_GEOM_FLAG_CLASS_1000,
              g.m_geometryFlags);
    // The geoset's transform 6 and the streak's 3 and the cloud's 4: 7 in all.
    EXPECT_EQ(7u, p.info.transformCount);

    ASSERT_EQ(2u, g.m_lightCount);
    EXPECT_EQ(2, g.m_lights[1].type);
    EXPECT_EQ(30, g.m_lights[0].rgb[2]);
    ASSERT_EQ(1u, g.m_lightAnimCount);
    EXPECT_EQ(2u, g.m_lightAnims[0].lightId);
    ASSERT_EQ(2u, g.m_lightAnims[0].colour.keyCount);
    EXPECT_EQ(50000, g.m_lightAnims[0].colour.times[1]);
    EXPECT_EQ(5, ((const u8 *)g.m_lightAnims[0].colour.values)[5]);
    EXPECT_EQ(25000, g.m_lightAnims[0].rangeStart.times[0]);
    EXPECT_EQ(9.0f, ((const float *)g.m_lightAnims[0].rangeStart.values)[0]);

    ASSERT_EQ(2u, g.m_layeredMtlCount);
    EXPECT_EQ(0x20000u | 0x80000 | 0x40000, g.m_layeredMtls[0].flags);
    EXPECT_EQ(11u, g.m_layeredMtls[0].sortOrder);
    EXPECT_EQ(2u, g.m_layeredMtls[0].shaderCount);
    ASSERT_EQ(3u, g.m_layerCount);
    EXPECT_EQ(0x9u, g.m_layers.flags[0]);
    EXPECT_EQ(3, g.m_layers.texOp[0]);
    EXPECT_EQ(6, g.m_layers.texOp[1]);
    EXPECT_EQ(0x1234, g.m_layers.valueB[1]);
    EXPECT_EQ(6u, g.m_layers.selector[0]);   // no slot bytes: an ordinary texture
    // The cloud of material 1 (layered, shader index 0) draws as a particle.
    EXPECT_EQ(15u, g.m_layeredMtls[1].sortOrder);
    EXPECT_TRUE(g.m_layeredMtls[1].texFlags & 0x8);
    ASSERT_EQ(1u, g.m_binaryMtlCount);
    EXPECT_EQ(1u, g.m_binaryMtls[0].nameIndex);
    EXPECT_TRUE(g.m_binaryMtls[0].unused0 & 0x1);
    EXPECT_TRUE(g.m_binaryMtls[0].unused0 & 0x8);   // the second cloud's material
    ASSERT_EQ(1u, g.m_texRefCount);
    EXPECT_EQ(3u, g.m_texRefs[0].pathIndex);
    ASSERT_EQ(1u, p.info.binaryConstCount);
    EXPECT_EQ(8u, p.info.binaryConstValues[1]);
    EXPECT_EQ(StrHashA("tint"), p.info.binaryConstNames[0]);
    EXPECT_EQ(0x55u, p.info.uvAnims[1]);

    ASSERT_EQ(1u, g.m_clothCount);
    EXPECT_EQ(3u, g.m_cloths[0].vertexCount);
    EXPECT_EQ(2u, g.m_cloths[0].constraintCount);
    EXPECT_EQ(1.0f, g.m_cloths[0].weight);
    EXPECT_EQ(4u, g.m_cloths[0].rigidness);
    EXPECT_EQ(2u, p.info.lightningSourceCount);
    EXPECT_EQ(1u, p.info.lightningTargetCount);

    ASSERT_EQ(1u, g.m_meshPartCount);
    const ModelMeshGeometry * mesh = g.m_meshParts[0].geoset;
    EXPECT_EQ(GR_FVF_POSITION, mesh->vertexFvf);
    EXPECT_EQ(3u, mesh->vertexCount);
    EXPECT_EQ(6u, mesh->transformIndices[0]);
    EXPECT_EQ(1u, p.info.geosetSeamCounts[0]);
    EXPECT_EQ(200u, p.info.geosetSeams[0][0].keyB);
    ASSERT_EQ(1u, g.m_collisionCount);
    EXPECT_EQ(3u, g.m_collisionLayers[0].indexCount);
    EXPECT_EQ(1u, p.info.streakSystemCount);
    ASSERT_EQ(1u, g.m_visListCount);
    EXPECT_EQ(2u, g.m_visLists[0].objects[1].type);

    // Emitters by action point 1, 2, 3: clouds 0, 1, 0 with ranks 0, 0, 1.
    ASSERT_EQ(3u, p.info.emitterCount);
    EXPECT_EQ(3u, p.info.emitterUsed);
    const u8 * emitters = (const u8 *)p.info.emitterBlock;
    const u8   expectTag[3]   = { 0xE1, 0xE2, 0xE0 };
    const u8   expectCloud[3] = { 0, 1, 0 };
    const u8   expectRank[3]  = { 0, 0, 1 };
    for (u32 e = 0; e < 3; ++e) {
        EXPECT_EQ(expectTag[e], emitters[80 * e]) << e;
        EXPECT_EQ(expectCloud[e], p.info.emitterCloud[e]) << e;
        EXPECT_EQ(expectRank[e], p.info.emitterRank[e]) << e;
    }
    EXPECT_EQ(2u, p.info.obTypes[0]);
    EXPECT_EQ(0u, p.info.obTypes[1]);   // 4 and above read as 0
}

TEST(ModelHeaderChunkTest, ReducedClothReadsItsTransitions) {
    Mhw::Header h;
    HdrReducedCloth(h).softLocks = { 0.25f, 0, 0, 0 };
    HdrParsed p(h);
    ASSERT_EQ(0u, p.code);
    const ModelClothRec & c = p.geom.m_cloths[0];
    EXPECT_EQ(5u, c.vertexCount);
    EXPECT_EQ(3u, c.lodVertexCount);
    EXPECT_EQ(3u, c.lodIndexCount);
    EXPECT_EQ(2u, c.lodVertices[1][2]);
    EXPECT_EQ(0.5f, c.lodWeights[1][0]);
    EXPECT_EQ(4u, c.softLockCount);
    EXPECT_EQ(0.25f, c.softLocks[0]);
}

TEST(ModelHeaderChunkTest, LevelsOfEqualCountShareOneList) {
    Mhw::Header h;
    h.geosets.resize(2);
    h.geosets[0].vertexCount = 3;
    std::vector<uint16_t> big, small;
    for (int i = 0; i < 300; ++i)
        big.push_back((uint16_t)(i % 3));
    for (int i = 0; i < 120; ++i)
        small.push_back((uint16_t)(2 - i % 3));
    h.geosets[1].counts[0] = 300;
    h.geosets[1].counts[1] = 300;
    h.geosets[1].counts[2] = 120;
    h.geosets[1].lists[0]  = big;
    h.geosets[1].lists[2]  = small;
    HdrParsed p(h);
    ASSERT_EQ(0u, p.code);
    const ModelMeshGeometry * same = p.geom.m_meshParts[0].geoset;
    EXPECT_EQ(same->indices[0], same->indices[1]);
    EXPECT_EQ(same->indices[0], same->indices[2]);
    const ModelMeshGeometry * two = p.geom.m_meshParts[1].geoset;
    EXPECT_EQ(two->indices[0], two->indices[1]);
    EXPECT_NE(two->indices[1], two->indices[2]);
    EXPECT_EQ(2u, two->indices[2][0]);
    EXPECT_EQ(120u, p.geom.m_meshParts[1].indexCounts[2]);
}

TEST(ModelHeaderChunkTest, ShaderTextureValues) {
    struct Case {
        const char * what;
        Mhw::Shader  shader;
        u32          option;
        u32          code;
        u32          flags;
        i32          texArray;
        u32          slot;
    };
    const Case cases[] = {
        { "flags 0x3", { 0x3, 0, 0, 0, 0, 0 }, 0, 0, 0x0, 0, 6 },
        { "flags 0x5", { 0x5, 0, 0, 0, 0, 0 }, 0, 0, 0x9, 0, 6 },
        { "flags 0x4", { 0x4, 0, 0, 0, 0, 0 }, 0, 0, 0x0, 0, 6 },
        { "array -2 stays", { 0x40, -2, 0, 0, 0, 0 }, 0, 0, 0x800, -2, 6 },
        { "array -4", { 0, -4, 0, 0, 0, 0 }, 0, 11, 0, 0, 0 },
        { "path 0x85 of 5", { 0, 0, 0, 0, 0x85, 0 }, 0, 11, 0, 0, 0 },
        { "path 0x85 without a path", { 0x10, 0, 0, 0, 0x85, 0 }, 0, 0, 0x200000, 0, 6 },
        { "path 0x84", { 0, 0, 0, 0, 0x84, 0 }, 0, 0, 0, 0, 6 },
        { "slot 2", { 0, 0, 0, 0, 0, 2 }, 1, 0, 0, 0, 1 },
        { "slot 0", { 0, 0, 0, 0, 0, 0 }, 1, 0, 0, 0, 6 },
        { "slot 7", { 0, 0, 0, 0, 0, 7 }, 1, 0, 0, 0, 6 },
        { "slot 5 cube", { 0, 0, 0, 0, 0x81, 5 }, 1, 0, 0, 0, 4 },
        { "slot 5 flat", { 0, 0, 0, 0, 0x01, 5 }, 1, 0, 0, 0, 6 },
        { "slot 0x22", { 0, 0, 0, 0, 0, 0x22 }, 1, 0, 0, 0, 0x21 },
        { "special array with a transform", { 0, -1, 5, 0, 0, 0 }, 0, 11, 0, 0, 0 },
    };
    for (const Case & c : cases) {
        Mhw::Header h;
        h.option = c.option;
        h.layered.resize(1);
        h.layered[0].shaders = { c.shader };
        HdrParsed p(h);
        ASSERT_EQ(c.code, p.code) << c.what;
        if (c.code)
            continue;
        EXPECT_EQ(c.flags, p.geom.m_layers.flags[0]) << c.what;
        EXPECT_EQ(c.texArray, p.geom.m_layers.valueA[0]) << c.what;
        EXPECT_EQ(c.slot, p.geom.m_layers.selector[0]) << c.what;
    }
}

TEST(ModelHeaderChunkTest, MaterialValueTables) {
    const u32 shaders[12] = { 0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15, 0 };
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(shaders[i], ModelHdrShaderIndex(i | 0x80)) << i;
    const u32 ops[14] = { 0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6, 0 };
    for (u32 i = 0; i < 14; ++i)
        EXPECT_EQ(ops[i], ModelHdrTexOp(i)) << i;
    struct Case {
        u32 m, first, second;
    };
    const Case cases[] = {
        { 0x1, 0x80, 0x0 }, { 0x2, 0x20000, 0x2 }, { 0x4, 0x80000, 0x0 },
        { 0x6, 0xE0000, 0x2 }, { 0x8, 0x40, 0x0 }, { 0x30, 0x0, 0xc },
    };
    for (const Case & c : cases) {
        u32 second = 0;
        EXPECT_EQ(c.first, ModelHdrMtlFlags(c.m, &second)) << c.m;
        EXPECT_EQ(c.second, second) << c.m;
    }
}

TEST(ModelHeaderChunkTest, DerivedGeometryFlags) {
    struct Case {
        const char *                       what;
        std::function<void(Mhw::Header &)> change;
        u32                                flags;
    };
    const Case cases[] = {
        { "nothing", [](Mhw::Header &) {}, 0 },
        { "flags word 0x8000", [](Mhw::Header & h) { h.classFlags = 0x8000; },
          MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM },
        { "flags word 0x10000", [](Mhw::Header & h) { h.classFlags = 0x10000; },
          MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM },
        { "uv animation of no texture animation",
          [](Mhw::Header & h) {
              h.binary.resize(1);
              h.binary[0].uvAnims = { { 1, 0 } };
          },
          MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM },
        { "special array without transform flag",
          [](Mhw::Header & h) {
              h.layered.resize(1);
              h.layered[0].shaders[0].texArray = -3;
          },
          MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM },
        { "special array with transform flag",
          [](Mhw::Header & h) {
              h.layered.resize(1);
              h.layered[0].shaders[0].texArray = -1;
              h.layered[0].shaders[0].texFlags = 0x40;
          },
          0 },
        { "unbound streak", [](Mhw::Header & h) { h.streakSystems = { -1 }; }, MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM },
        { "cloth", [](Mhw::Header & h) { h.cloths.resize(1); }, MODEL_GEOMETRY_FLAG_ANIMATED },
    };
    for (const Case & c : cases) {
        Mhw::Header h;
        c.change(h);
        HdrParsed p(h);
        ASSERT_EQ(0u, p.code) << c.what;
        EXPECT_EQ(c.flags, p.geom.m_geometryFlags) << c.what;
    }
    Mhw::Header h;
    h.streakSystems = { -1 };
    HdrParsed p(h);
    EXPECT_EQ(1u, p.info.transformCount);
}

// One malformed section per parse code, of either chunk: the header's
// codes 3, 4, 6, 11, 14, 15, 16, 20, 27, 28, 29 and the skeleton's 3, 6, 8, 9,
// 12, 13, 15, 17, 18, 19, 23, 25, 30 to 34.
TEST(ModelHeaderChunkTest, MalformedSectionsGiveTheirCodes) {
    using Hdr  = Mhw::Header;
    using Skel = Mhw::Skeleton;
    struct Case {
        u32                         code;
        const char *                what;
        std::function<void(Hdr &)>  header;     // a header case, or
        std::function<void(Skel &)> skeleton = nullptr;   // a skeleton case
    };
    const Case cases[] = {
        { 6, "version 37", [](Hdr & h) { h.version = 37; } },
        { 4, "section 0x400", [](Hdr & h) {
              h.extraFlags      = 0x400;
              h.section400Count = 1;
              h.trailing        = std::string(4 + 4 + 4 + 12 + 2, '\0');
          } },
        { 4, "bytes left over", [](Hdr & h) { h.trailing = "x"; } },
        { 11, "255 layered materials", [](Hdr & h) { h.patches = { { Mhw::HDR_AT_LAYERED, 255, 1 } }; } },
        { 11, "255 binary materials", [](Hdr & h) { h.patches = { { Mhw::HDR_AT_BINARY, 255, 1 } }; } },
        { 11, "256 constants", [](Hdr & h) { h.patches = { { Mhw::HDR_AT_CONSTS, 256, 2 } }; } },
        { 11, "128 shaders", [](Hdr & h) { h.patches = { { Mhw::HDR_AT_SHADERS, 128, 1 } }; } },
        { 11, "256 uv animations", [](Hdr & h) { h.patches = { { Mhw::HDR_AT_UV, 256, 2 } }; } },
        { 11, "option 8", [](Hdr & h) { h.option = 8; } },
        { 11, "shader counts not adding up", [](Hdr & h) {
              h.layered.resize(1);
              h.patches = { { Mhw::HDR_AT_SHADERS, 2, 1 } };
          } },
        { 11, "pixel shader 8 on a layered material", [](Hdr & h) {
              h.layered.resize(1);
              h.layered[0].pixelShader = 8;
          } },
        { 11, "material file outside the list", [](Hdr & h) {
              h.binary.resize(1);
              h.binary[0].qmat = 2;
          } },
        { 11, "binary texture path outside the list", [](Hdr & h) {
              h.binary.resize(1);
              h.binary[0].textures = { { 0, 5, 0 } };
          } },
        { 11, "binary constants not adding up", [](Hdr & h) {
              h.binary.resize(1);
              h.binary[0].consts = { { 1, 2, "a" } };
              h.patches          = { { Mhw::HDR_AT_CONSTS, 2, 2 } };
          } },
        { 11, "constant name without its end", [](Hdr & h) {
              h.binary.resize(1);
              h.binary[0].consts = { { 1, 2, "abc" } };
              h.patches          = { { 84 + 9 + 8 + 3, 'x', 1 } };
          } },
        { 14, "255 geosets", [](Hdr & h) { h.patches = { { Mhw::HDR_AT_GEOSETS, 255, 4 } }; } },
        { 14, "geoset of no index", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].counts[0] = 0;
              h.geosets[0].lists[0].clear();
          } },
        { 14, "geoset of no vertex", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].vertexCount = 0;
          } },
        { 14, "geoset of no group", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].groupTransforms.clear();
          } },
        { 14, "geoset of no transform", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].transforms.clear();
              h.geosets[0].groupTransforms = { 0 };
          } },
        { 14, "index past the vertices", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].lists[0] = { 0, 1, 3 };
          } },
        { 14, "reduced index past the vertices", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].counts[2] = 6;
              h.geosets[0].lists[2]  = { 0, 1, 2, 0, 1, 9 };
          } },
        { 14, "group sums not the transforms", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].groupTransforms = { 2 };
          } },
        { 14, "transform index that wraps", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].transforms = { 0xFFFFFFFF };
          } },
        { 14, "seam past the vertices", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].seams = { { 3, 0, 0 } };
          } },
        { 14, "vertex format beyond 16 bits", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].modelFvf = 0x10001;
              h.geosets[0].vertices = std::string(36, '\0');
          } },
        { 14, "vertices past the end", [](Hdr & h) {
              h.geosets.resize(1);
              h.geosets[0].vertexCount = 0x20000000;
              h.geosets[0].vertices    = std::string(36, '\0');
          } },
        { 14, "collision mesh of no index", [](Hdr & h) {
              h.collisions.resize(1);
              h.collisions[0].indices.clear();
          } },
        { 14, "collision index past its vertices", [](Hdr & h) {
              h.collisions.resize(1);
              h.collisions[0].indices = { 0, 1, 3 };
          } },
        { 15, "clouds without emitters", [](Hdr & h) {
              h.clouds = { { 0, 0, 0, 0 } };
          } },
        { 15, "cloud size off by one", [](Hdr & h) {
              h.layered.resize(1);
              h.clouds             = { { 0, 0, 1, 0 } };
              h.emitters           = { { 0, 0 } };
              h.cloudBytesOverride = 169;
          } },
        { 15, "cloud material outside the materials", [](Hdr & h) {
              h.layered.resize(1);
              h.clouds   = { { 0, 1, 1, 0 } };
              h.emitters = { { 0, 0 } };
          } },
        { 15, "clouds using more emitters than there are", [](Hdr & h) {
              h.layered.resize(1);
              h.clouds   = { { 0, 0, 1, 0 }, { 0, 0, 1, 0 } };
              h.emitters = { { 0, 0 } };
          } },
        { 15, "257 clouds, named by a byte", [](Hdr & h) {
              h.layered.resize(1);
              h.clouds   = std::vector<Mhw::Cloud>(257, Mhw::Cloud { 0, 0, 1, 0 });
              h.emitters = std::vector<Mhw::Emitter>(257);
          } },
        { 15, "cloud transform below -1", [](Hdr & h) {
              h.layered.resize(1);
              h.clouds   = { { -2, 0, 1, 0 } };
              h.emitters = { { 0, 0 } };
          } },
        { 16, "cloth count 0", [](Hdr & h) {
              h.cloths.resize(1);
              h.patches = { { 84 + 4, 0, 4 } };
          } },
        { 16, "cloth index past its vertices", [](Hdr & h) {
              h.cloths.resize(1);
              h.cloths[0].indices = { 0, 1, 5 };
          } },
        { 16, "cloth edge backwards", [](Hdr & h) {
              h.cloths.resize(1);
              h.cloths[0].edges[0] = { 2, 1 };
          } },
        { 16, "cloth rest length too short", [](Hdr & h) {
              h.cloths.resize(1);
              h.cloths[0].rests[1] = 0.001f;
          } },
        { 16, "cloth soft locks not one a free vertex", [](Hdr & h) {
              h.cloths.resize(1);
              h.cloths[0].softLocks = { 0.5f };
          } },
        { 16, "cloth more locked vertices than vertices", [](Hdr & h) {
              h.cloths.resize(1);
              h.cloths[0].lockCount  = 6;
              h.cloths[0].vertGroups = { 0, 0, 0, 0, 0, 0 };
          } },
        { 16, "cloth vertex group outside the groups", [](Hdr & h) {
              h.cloths.resize(1);
              h.cloths[0].vertGroups = { 1 };
          } },
        { 16, "cloth reduced index past the reduced vertices", [](Hdr & h) {
              h.cloths.resize(1);
              Mhw::Cloth & c = HdrReducedCloth(h);
              c.lodIndices   = { 0, 1, 3 };
          } },
        { 16, "cloth transition past the reduced vertices", [](Hdr & h) {
              h.cloths.resize(1);
              Mhw::Cloth & c = HdrReducedCloth(h);
              c.lodVertices  = { 0, 1, 2, 0, 1, 3 };
          } },
        { 16, "cloth records short of the byte count", [](Hdr & h) {
              h.cloths.resize(1);
              h.patches  = { { 84, 200, 4 } };
              h.trailing = std::string(200 - 46 - 4 * 3 - 60 - 6 - 8 - 8, '\0');
          } },
        { 20, "five lights", [](Hdr & h) { h.lights = std::vector<std::string>(5, HdrLight(0)); } },
        { 20, "light animation of light 0", [](Hdr & h) {
              h.lights     = { HdrLight(0) };
              h.lightAnims = { Mhw::LightAnim() };
              h.lightAnims[0].lightId = 0;
          } },
        { 20, "light animation of a light that is not there", [](Hdr & h) {
              h.lights     = { HdrLight(0) };
              h.lightAnims = { Mhw::LightAnim() };
              h.lightAnims[0].lightId = 2;
          } },
        { 20, "light animation time the ticks cannot hold", [](Hdr & h) {
              h.lights     = { HdrLight(0) };
              h.lightAnims = { Mhw::LightAnim() };
              h.lightAnims[0].times[0]  = { 1e9f };
              h.lightAnims[0].values[0] = { 1 };
          } },
        { 20, "light animations counted past the chunk", [](Hdr & h) {
              h.lights     = { HdrLight(0) };
              h.lightAnims = { Mhw::LightAnim() };
              h.patches    = { { Mhw::HDR_AT_LIGHT_ANIMS, 0xFFFF, 2 } };
          } },
        { 28, "visibility lists counted past the chunk", [](Hdr & h) {
              h.visLists = { {} };
              h.patches  = { { Mhw::HDR_AT_VIS, 0x40000000, 4 } };
          } },
        { 14, "collision meshes counted past the chunk", [](Hdr & h) {
              h.collisions.resize(1);
              h.patches = { { Mhw::HDR_AT_COLLISIONS, 0xFFFF, 2 } };
          } },
        { 27, "lightning without sources", [](Hdr & h) { h.lightnings = { { 0, 1 } }; } },
        { 27, "lightning without targets", [](Hdr & h) { h.lightnings = { { 1, 0 } }; } },
        { 28, "visibility list past the end", [](Hdr & h) {
              h.visLists = { { { 0, 0 } } };
              h.patches  = { { 84, 1000, 4 } };
          } },
        { 29, "streak transform below -1", [](Hdr & h) { h.streakSystems = { -2 }; } },
        { 29, "33 streak systems", [](Hdr & h) { h.streakSystems = std::vector<int32_t>(33, 0); } },
        { 29, "streak systems without records", [](Hdr & h) {
              h.streakSystems = { 0 };
              h.streakRecords = 0;
          } },
        { 6, "wrong version", nullptr, [](Skel & s) { s.version = 37; } },
        { 8, "no sequences", nullptr, [](Skel & s) { s.sequences.clear(); } },
        { 8, "sequences past the end", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_SEQUENCES, 1000, 4 } }; } },
        { 8, "sequences out of id order", nullptr, [](Skel & s) { s.sequences = { Mhw::Sequence { 0, 7 }, Mhw::Sequence { 0, 6 } }; } },
        { 9, "action points past the end", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_ACTIONS, 0x10000000, 4 } }; } },
        { 12, "no bones", nullptr, [](Skel & s) { s.bones.clear(); } },
        { 12, "bone track past the end", nullptr, [](Skel & s) { s.patches = { { 88 + 16, 0xFFFF, 2 } }; } },
        { 13, "texture animation keys past the end", nullptr, [](Skel & s) {
              s.texAnims.resize(1);
              s.texAnims[0].a.times  = { 0, 1 };
              s.texAnims[0].a.values = { 1, 2, 3, 4, 5, 6 };
          } },
        { 15, "section 0x400 entries past the end", nullptr, [](Skel & s) { s.section400 = { { 0, 1000, "" } }; } },
        { 17, "visibility track of 65536 keys", nullptr, [](Skel & s) {
              s.visTracks                  = { { 0, 0, {} } };
              s.visTracks[0].countOverride = 65536;
          } },
        { 17, "visibility tracks counted past the chunk", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_VIS, 0x10000000, 4 } }; } },
        { 18, "section 0x40 entries past the end", nullptr, [](Skel & s) { s.section40 = { { 0, 3, "" } }; } },
        { 19, "cylinders past the end", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_CYLINDERS, 0x40000000, 4 } }; } },
        { 23, "keys past the end", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_KEYS, 0xFFFF, 2 } }; } },
        { 23, "key range past the keys", nullptr, [](Skel & s) { s.sequences[0].endKey = 1; } },
        { 23, "key range backwards", nullptr, [](Skel & s) {
              s.keys               = { { 0, 0 }, { 1, 1 } };
              s.sequences[0].firstKey = 2;
              s.sequences[0].endKey   = 1;
          } },
        { 25, "sound path outside the list", nullptr, [](Skel & s) {
              s.sounds.resize(1);
              s.sounds[0].path = 4;
          } },
        { 25, "sound of a sequence that is not there", nullptr, [](Skel & s) {
              s.sounds.resize(1);
              s.sounds[0].seqIndex = 1;
          } },
        { 25, "sound bound to no sequence first", nullptr, [](Skel & s) {
              s.sounds.resize(2);
              s.sounds[0].seqIndex = 0x10000;
          } },
        { 25, "sound times out of order", nullptr, [](Skel & s) {
              s.sounds.resize(2);
              s.sounds[0].time = 5;
          } },
        { 25, "sound records past the end", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_SOUND_RECS, 100, 4 } }; } },
        { 30, "section 0x800 entries past the end", nullptr, [](Skel & s) { s.section800 = { { 0, 1, "" } }; } },
        { 31, "section 0x2000 entries past the end", nullptr, [](Skel & s) { s.section2000 = { { 0, 1, "1234" } }; } },
        { 32, "section 0x1000 entries past the end", nullptr, [](Skel & s) { s.section1000 = { { 0, 1, "short" } }; } },
        { 33, "bone 0 in a bone list", nullptr, [](Skel & s) { s.boneLists = { { 0, 0, 0, { 0 } } }; } },
        { 33, "bone past the bones in a bone list", nullptr, [](Skel & s) { s.boneLists = { { 0, 0, 0, { 1, 2 } } }; } },
        { 33, "bone lists counted past the chunk", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_BONE_LISTS, 0xFFFF, 2 } }; } },
        { 33, "bone lists out of order", nullptr, [](Skel & s) { s.boneLists = { { 0, 5, 1, { 1 } }, { 0, 5, 0, { 1 } } }; } },
        { 34, "section 0x8000 past the end", nullptr, [](Skel & s) { s.patches = { { Mhw::SKEL_AT_8000, 1, 2 } }; } },
    };
    for (const Case & c : cases) {
        if (c.header) {
            Hdr h;
            c.header(h);
            EXPECT_EQ(c.code, HdrParsed(h).code) << c.what;
            continue;
        }
        Skel s;
        c.skeleton(s);
        std::string bytes = Mhw::SkeletonBytes(s);
        if (c.code == 13)
            bytes.resize(bytes.size() - 4);   // the last key's value cut short
        ModelSkeletonData   skel = {};
        ModelSkelInfo   info;
        ModelChunkStore store;
        EXPECT_EQ(c.code, ModelSkelParse(bytes.data(), (unsigned)bytes.size(), 4, &skel, &info, &store)) << c.what;
        ModelChunkStoreFree(&store);
    }
    std::string good = Mhw::HeaderBytes(Hdr());
    EXPECT_EQ(0u, HdrParsed(good).code);
    EXPECT_EQ(6u, HdrParsed(good.substr(0, 3)).code);
    EXPECT_EQ(3u, HdrParsed(good.substr(0, 83)).code);
    good = Mhw::SkeletonBytes(Skel());
    for (size_t cut : { (size_t)3, (size_t)87, good.size() }) {
        ModelSkeletonData   skel = {};
        ModelSkelInfo   info;
        ModelChunkStore store;
        EXPECT_EQ(cut == 3 ? 6u : cut == 87 ? 3u : 0u, ModelSkelParse(good.data(), (unsigned)cut, 4, &skel, &info, &store))
            << cut;
        ModelChunkStoreFree(&store);
    }
}

} // namespace

namespace {

// What the parsers fill is what the runtime's one validation pass accepts.
TEST(ModelHeaderChunkTest, ParsedRecordsPassTheValidation) {
    Mhw::Header h;
    h.layered.resize(1);
    h.binary.resize(1);
    h.lights = { HdrLight(1) };
    h.geosets.resize(2);
    h.geosets[0].modelFvf = 0x3017;   // position, group, normal, set 0, tangent, bitangent
    h.geosets[1].material = 1;
    h.geosets[1].counts[2] = 6;
    h.geosets[1].lists[2]  = { 0, 1, 2, 2, 1, 0 };
    h.collisions.resize(1);
    h.visLists = { { { 0, 1 } } };
    HdrParsed p(h);
    ASSERT_EQ(0u, p.code);
    CModelGeom * geom                   = new CModelGeom(L"Parsed.mdl");
    *static_cast<ModelFileData *>(geom) = p.geom;
    // The name lists come from their own chunks, as the loader gives them.
    static const wchar_t * const s_textures[5] = { L"a.dds", L"b.dds", L"c.dds", L"d.dds", L"e.dds" };
    static const wchar_t * const s_mtlFiles[2] = { L"a.qmat", L"b.qmat" };
    geom->m_texCount     = 5;
    geom->m_texPaths     = s_textures;
    geom->m_mtlFileCount = 2;
    geom->m_mtlFileNames = s_mtlFiles;
    ModelTestFile::LogReader log;
    EXPECT_TRUE(ModelValidateGeom(geom));
    for (const std::string & line : log.Lines(LOG_ERROR))
        ADD_FAILURE() << line;
    *static_cast<ModelFileData *>(geom) = ModelFileData();
    delete geom;
}

} // namespace
