// GrMatTest: materials: sharing, layer trimming, flags and sort groups, readiness, data ids and the device's shader creation.
#include "Engine/Gr/GrMat.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTex.h"
#include "GrTestBackend.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace GrMatTest {

//============================================================================
// Texture data whose readiness, kind and flags the test sets.
//============================================================================
class MatTestData : public CIGrTextureData {
public:
    MatTestData (u32 flags, u32 type) : m_flags(flags), m_type(type) {}

    void Attach (CIGrTexture *, bool) override {
        ++m_owners;
        AddRef();
    }
    void Detach (CIGrTexture *) override {
        --m_owners;
        Release();
    }
    void              ReleaseBits () override {}
    CIGrTextureData * Duplicate (u32 flags) override {
        MatTestData * copy = new MatTestData(flags, m_type);
        copy->m_ready      = m_ready;
        return copy;
    }
    void Update () override {}
    void GetLevels (Coord2u * dims, u32 * levels, u32 * flags) override {
        *dims   = Coord2u{4, 4};
        *levels = 1;
        *flags  = m_flags;
    }
    u32  GetFlags () override { return m_flags; }
    u32  GetFormat () override { return 0; }
    u32  GetType () override { return m_type; }
    bool IsReady () override { return m_ready; }
    bool PrepareModify () override { return m_owners == 1; }
    bool Save (const wchar_t *) override { return false; }

    u32  m_flags;
    u32  m_type;
    bool m_ready  = true;
    int  m_owners = 0;
};

class MatFixture : public GrTestContext::Fixture {
protected:
    void TearDown () override {
        for (HGrMaterial material : m_materials)
            GrMaterialClose(material);
        for (HGrTexture texture : m_textures)
            HandleClose(texture);
        LeaveInteractive();
    }

    HGrTexture Texture (u32 flags = 0, u32 type = DDI_TEXTURE_2D) {
        MatTestData * data = new MatTestData(flags, type);
        HGrTexture handle = HandleCreate(GrTextureRefCreate(data, false), "HGrTexture", GR_TEXTURE_KEY, nullptr,
                                         nullptr);
        m_textures.push_back(handle);
        return handle;
    }
    // A second reference over the same data, as a duplicate of a modifiable texture is.
    HGrTexture Share (HGrTexture texture) {
        HGrTexture handle = HandleCreate(GrTextureRefCreate(IGrTextureFromHandle(texture)->m_data, false),
                                         "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
        m_textures.push_back(handle);
        return handle;
    }
    static MatTestData * Data (HGrTexture texture) { return (MatTestData *)IGrTextureFromHandle(texture)->m_data; }

    HGrMaterial Keep (HGrMaterial material) {
        m_materials.push_back(material);
        return material;
    }
    // One layer per op, each with a texture of its own.
    HGrMaterial Layers (const std::vector<i32> & ops, u32 flags, u32 sortOrder, const i32 * texArray = nullptr) {
        std::vector<HGrTexture> textures;
        for (size_t i = 0; i < ops.size(); ++i)
            textures.push_back(Texture());
        return Keep(GrMaterialCreate((unsigned)ops.size(), textures.data(), ops.data(), nullptr, texArray, nullptr,
                                     flags, sortOrder));
    }

    struct DrawInfo {
        u32 shaderId, shaderFlags, textureSetId, flags, sortOrder;
    };
    static DrawInfo Info (HGrMaterial material) {
        DrawInfo info = {};
        GrMaterialGetDrawInfo(material, &info.shaderId, &info.shaderFlags, &info.textureSetId, &info.flags,
                              &info.sortOrder);
        return info;
    }

    std::vector<HGrTexture>  m_textures;
    std::vector<HGrMaterial> m_materials;
};

static std::wstring MatStripEol (std::wstring text) {
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

//============================================================================
// Sharing
//============================================================================
TEST_F(MatFixture, EqualCreationsShareMaterialShaderAndTextureSet) {
    HGrTexture  tex[2] = {Texture(), Texture()};
    const i32   ops[2] = {0, 13};
    const u32   flg[2] = {0, 0x800};
    const i32   xfm[2] = {0, 3};
    HGrMaterial first  = Keep(GrMaterialCreate(2, tex, ops, flg, nullptr, xfm, 0x1, 0));
    HGrMaterial second = Keep(GrMaterialCreate(2, tex, ops, flg, nullptr, xfm, 0x1, 0));
    EXPECT_NE(first, second);
    EXPECT_EQ(IGrMaterialFromHandle(first), IGrMaterialFromHandle(second));

    // Another sort order is another material over the same shader and set.
    HGrMaterial third = Keep(GrMaterialCreate(2, tex, ops, flg, nullptr, xfm, 0x1, 3));
    EXPECT_NE(IGrMaterialFromHandle(first), IGrMaterialFromHandle(third));
    DrawInfo a = Info(first), c = Info(third);
    EXPECT_EQ(a.shaderId, c.shaderId);
    EXPECT_EQ(a.textureSetId, c.textureSetId);
    EXPECT_EQ(2u, a.sortOrder);
    EXPECT_EQ(3u, c.sortOrder);
    EXPECT_EQ(4u, GrMaterialGetTexTransformRange(first));

    // Another texture order is another set.
    HGrTexture  swapped[2] = {tex[1], tex[0]};
    HGrMaterial fourth     = Keep(GrMaterialCreate(2, swapped, ops, flg, nullptr, xfm, 0x1, 0));
    EXPECT_NE(a.textureSetId, Info(fourth).textureSetId);
    EXPECT_EQ(a.shaderId, Info(fourth).shaderId);

    // The last material gone takes its set's and shader's ids with it.
    for (HGrMaterial material : m_materials)
        GrMaterialClose(material);
    m_materials.clear();
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_MATERIAL_TEXTURE_SET), a.textureSetId));
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_SHADER), a.shaderId));

    // A back-end asking for the gone set is a fault, named by its kind.
    CTestLogCapture log;
    u32             count = 0;
    const u32 *     ids   = nullptr;
    EXPECT_ASSERTION(GrDdiGetMaterialData(a.textureSetId, &count, &ids), "ptr");
    EXPECT_EQ(1, log.Count(L"Dereferenced id object of type 0 is null."));
}

TEST_F(MatFixture, ObjectsAndHandlesMeetInOneMaterial) {
    HGrTexture     tex     = Texture();
    CIGrTexture *  object  = IGrTextureFromHandle(tex);
    const i32      op      = 0;
    CIGrMaterial * fromObj = GrMaterialCreateFromTextures(1, &object, &op, nullptr, nullptr, nullptr, 0, 0);
    HGrMaterial    handle  = Keep(GrMaterialCreate(1, &tex, &op, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(fromObj, IGrMaterialFromHandle(handle));
    IGrMaterialRelease(fromObj);
    EXPECT_TRUE(GrMaterialIsValid(handle));
}

TEST_F(MatFixture, InternTakesOverTheReferencesOfItsParts) {
    HGrTexture       tex    = Texture();
    const i32        op     = 0;
    CIGrTextureSet * set    = IGrTextureSetCreate(1, &tex, nullptr);
    CIGrShader *     shader = IGrShaderCreateLayers(0x4, 0, 1, &op, nullptr, nullptr, nullptr);
    HGrMaterial      made   = Keep(IGrMaterialMakeHandle(IGrMaterialIntern(set, shader, 0, 2)));
    HGrMaterial      again  = Keep(GrMaterialCreate(1, &tex, &op, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(IGrMaterialFromHandle(made), IGrMaterialFromHandle(again));
    // The material, and no one else, holds the set once: closing both
    // handles must free its id (checked by the sharing test's pattern).
    u32 setId = set->m_id;
    for (HGrMaterial material : m_materials)
        GrMaterialClose(material);
    m_materials.clear();
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_MATERIAL_TEXTURE_SET), setId));
}

//============================================================================
// Layer trimming
//============================================================================
TEST_F(MatFixture, LayersBelowTheHighestLoadAreDropped) {
    // Coordinate sets 5, 0, 1 per layer: the range shows which layers' arrays stayed.
    const i32 arrays[3] = {5, 0, 1};
    struct {
        std::vector<i32> ops;
        unsigned         firstKept;
        u32              arrayRange;
    } cases[] = {
        {{13, 0, 3}, 1, 2},
        {{0, 13, 3}, 0, 6},
        {{13, 3, 0}, 2, 2},
        {{0, 0, 0}, 2, 2},
        {{16, 3, 13}, 0, 6},  // layer 0's op is not examined
        {{13, 16, 0}, 2, 2},  // the walk stops at the load, above the effect op
    };
    for (const auto & c : cases) {
        std::vector<HGrTexture> textures = {Texture(), Texture(), Texture()};
        HGrMaterial material = Keep(GrMaterialCreate(3, textures.data(), c.ops.data(), nullptr, arrays, nullptr, 0,
                                                     0));
        const TArray<CIGrTexture *> & kept = IGrMaterialFromHandle(material)->m_textureSet->m_texture;
        ASSERT_EQ(3 - c.firstKept, kept.Count()) << c.ops[0] << c.ops[1] << c.ops[2];
        for (unsigned i = 0; i < kept.Count(); ++i)
            EXPECT_EQ(IGrTextureFromHandle(textures[c.firstKept + i]), kept[i]);
        EXPECT_EQ(c.arrayRange, GrMaterialGetTexArrayRange(material));
    }
}

TEST_F(MatFixture, EffectOpAboveLayerZeroIsFatal) {
    HGrTexture tex[3] = {Texture(), Texture(), Texture()};
    const i32  cases[][3] = {{0, 16, 3}, {0, 3, 16}, {13, 23, 3}};
    for (const auto & ops : cases)
        EXPECT_ASSERTION(GrMaterialCreate(3, tex, ops, nullptr, nullptr, nullptr, 0, 0),
                         "texOp[layer] < GR_TEXOP_FIRST_EFFECT");
    const i32 op = 0;
    EXPECT_ASSERTION(GrMaterialCreate(1, tex, &op, nullptr, nullptr, nullptr, 0, GR_SORTS), "sortOrder < GR_SORTS");
    EXPECT_ASSERTION(GrMaterialCreate(0, tex, &op, nullptr, nullptr, nullptr, 0, 0), "layerCount");
    HGrTexture bad[1] = {nullptr};
    EXPECT_ASSERTION(GrMaterialCreate(1, bad, &op, nullptr, nullptr, nullptr, 0, 0), "tex");
}

TEST_F(MatFixture, CreationOutsideTheInteractiveContextIsFatal) {
    HGrTexture tex = Texture();
    const i32  op  = 0;
    PropContext * interactive = PropContextGet();
    PropContext * worker      = PropContextCreate(PROP_FLAG_NO_CREATE);
    PropContextSet(worker);
    EXPECT_ASSERTION(GrMaterialCreate(1, &tex, &op, nullptr, nullptr, nullptr, 0, 0), "PropIsInteractive()");
    PropContextSet(interactive);
    PropContextDestroy(worker);
}

//============================================================================
// Flags and sort groups
//============================================================================
TEST(MatFlags, MaterialFlagsSelectShaderFlags) {
    struct {
        u32 flags, sortOrder, want;
    } cases[] = {
        {0, 0, 0x4},
        {0x80, 0, 0x10},
        {0x80 | 0x200000, 0, 0x10 | 0x1000000},
        {0x200000, 0, 0x8 | 0x1000000},
        {0x1, 0, 0x4 | 0x2},
        {0x8, 0, 0x4 | 0x20},
        {0x10, 0, 0x4 | 0x40},
        {0x20, 0, 0x4 | 0x80},
        {0x40, 0, 0x4 | 0x100},
        {0x100000 | 0x200000 | 0x400000 | 0x10000, 0, 0x8 | 0x800000},
        {0x400000 | 0x10000, 0, 0x4 | 0x2000000},
        {0x10000, 0, 0x4 | 0x10000},
        {0x1000000, 0, 0x4 | 0x80000},
        {0x800000, 0, 0x4 | 0x20000},
        {0x400, 0, 0x4 | 0x800 | 0x20000000},
        {0x8000, 0, 0x4 | 0x8000 | 0x20000000},
        {0x400 | 0x8000, 0, 0x4 | 0x800 | 0x8000 | 0x20000000},
        {0, 1, 0x4 | 0x2000},
        {0, 2, 0x4},
        {0x2000000, 0, 0x4 | 0x80000000u},
        {0x2 | 0x4 | 0x100 | 0x200 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x20000 | 0x40000 | 0x80000, 0, 0x4},
    };
    for (const auto & c : cases)
        EXPECT_EQ(c.want, IGrMaterialShaderFlags(c.flags, c.sortOrder)) << std::hex << c.flags << " " << c.sortOrder;
}

TEST_F(MatFixture, ShaderCarriesTheSelectedFlags) {
    HGrMaterial material = Layers({0}, 0x1 | 0x80 | 0x8000, 1);
    DrawInfo    info     = Info(material);
    EXPECT_EQ(0x2u | 0x10 | 0x8000 | 0x20000000 | 0x2000, info.shaderFlags & GR_SHADER_IDENTITY_MASK);
    EXPECT_EQ(0x1u | 0x80 | 0x8000, info.flags);
    EXPECT_EQ(1u, info.sortOrder);
}

TEST_F(MatFixture, SortGroupIsChosenAndMended) {
    // Op 7 on layer 0 without opaque-alpha layers blends: translucent.
    struct {
        i32            op0;
        u32            flags, sortOrder, want;
        const wchar_t * message;
    } cases[] = {
        {0, 0, 0, 2, nullptr},
        {7, 0, 0, 11, nullptr},
        {0, 0x100000, 0, 12, nullptr},
        {0, 0x200000, 0, 13, nullptr},
        {0, 0x400000, 0, 14, nullptr},
        {7, 0x100000 | 0x400000, 0, 12, nullptr},
        {0, 0, 5, 2, L"Sort order 5 not valid for opaque material"},
        {0, 0, 16, 2, L"Sort order 16 not valid for opaque material"},
        {0, 0, 11, 2, L"Sort order 11 not valid for opaque material"},
        {0, 0, 1, 1, nullptr},
        {0, 0, 3, 3, nullptr},
        {0, 0, 12, 12, nullptr},
        {0, 0, 14, 14, nullptr},
        {7, 0, 5, 5, nullptr},
        {7, 0, 16, 16, nullptr},
        {7, 0, 2, 11, L"Sort order 2 not valid for translucent material"},
        {7, 0, 1, 11, L"Sort order 1 not valid for translucent material"},
    };
    for (const auto & c : cases) {
        CTestLogCapture log;
        HGrMaterial     material = Layers({c.op0}, c.flags, c.sortOrder);
        EXPECT_EQ(c.want, Info(material).sortOrder) << c.op0 << " " << c.sortOrder;
        std::vector<TestLogLine> lines;
        for (const TestLogLine & line : log.Lines())
            if (line.second.find(L"Sort order") != std::wstring::npos)
                lines.push_back(line);
        if (!c.message) {
            EXPECT_TRUE(lines.empty()) << c.op0 << " " << c.sortOrder;
            continue;
        }
        ASSERT_EQ(1u, lines.size()) << c.op0 << " " << c.sortOrder;
        EXPECT_EQ(LOG_ERROR, lines[0].first);
        EXPECT_EQ(std::wstring(c.message), MatStripEol(lines[0].second));
    }
}

TEST_F(MatFixture, BlendTuningFlagsStayOnlyWithSortedBlending) {
    const u32 tuning = 0x20000 | 0x40000 | 0x80000;
    struct {
        i32 op0;
        u32 want;
    } cases[] = {
        {0, 0x2},                 // opaque
        {3, 0x2},                 // translucent, but a single additive op needs no sorting
        {7, 0x2 | tuning},        // translucent blending that must be sorted
    };
    for (const auto & c : cases)
        EXPECT_EQ(c.want, Info(Layers({c.op0}, 0x2 | tuning, 0)).flags) << c.op0;
}

//============================================================================
// Readiness
//============================================================================
TEST_F(MatFixture, WaitingMaterialIsReadyOnceEveryTextureLoadedAndStaysSo) {
    HGrTexture  tex[2]  = {Texture(), Texture()};
    const i32   ops[2]  = {0, 13};
    HGrMaterial waiting = Keep(GrMaterialCreate(2, tex, ops, nullptr, nullptr, nullptr, GR_MATERIAL_WAIT_FOR_TEXTURES,
                                                0));
    HGrMaterial eager   = Keep(GrMaterialCreate(2, tex, ops, nullptr, nullptr, nullptr, 0, 0));
    Data(tex[0])->m_ready = false;
    Data(tex[1])->m_ready = false;
    EXPECT_FALSE(GrMaterialIsReady(waiting));
    EXPECT_TRUE(GrMaterialIsReady(eager));
    Data(tex[1])->m_ready = true;
    EXPECT_FALSE(GrMaterialIsReady(waiting));
    Data(tex[0])->m_ready = true;
    EXPECT_TRUE(GrMaterialIsReady(waiting));
    // A texture reloading later does not take the material back.
    Data(tex[0])->m_ready = false;
    EXPECT_TRUE(GrMaterialIsReady(waiting));
    EXPECT_TRUE(GrMaterialObjIsReady(IGrMaterialFromHandle(waiting)));

    // Invalid is never ready.
    IGrMaterialFromHandle(eager)->m_valid = 0;
    EXPECT_FALSE(GrMaterialIsReady(eager));
    EXPECT_FALSE(GrMaterialIsValid(eager));
    IGrMaterialFromHandle(eager)->m_valid = 1;
}

TEST_F(MatFixture, QueriesRefuseWhatIsNotAMaterial) {
    EXPECT_ASSERTION(GrMaterialIsReady(nullptr), "ptr");
    EXPECT_ASSERTION(GrMaterialGetTexArrayRange(nullptr), "ptr");
    EXPECT_ASSERTION(GrMaterialGetDrawInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), "ptr");
}

//============================================================================
// Data ids
//============================================================================
TEST_F(MatFixture, ReplacedTextureDataGivesNewDataId) {
    HGrTexture  tex[2]   = {Texture(), Texture()};
    HGrTexture  other    = Share(tex[1]);
    const i32   ops[2]   = {0, 13};
    HGrMaterial material = Keep(GrMaterialCreate(2, tex, ops, nullptr, nullptr, nullptr, 0, 0));
    u32         setId    = Info(material).textureSetId;

    u32         count = 0;
    const u32 * ids   = nullptr;
    GrDdiGetMaterialData(setId, &count, &ids);
    ASSERT_EQ(2u, count);
    u32 oldId = Data(tex[1])->m_id;
    EXPECT_EQ(Data(tex[0])->m_id, ids[0]);
    EXPECT_EQ(oldId, ids[1]);

    // Copy on write gives tex[1] a data object of its own; the other owner keeps the old.
    IGrTextureMakeWritable(IGrTextureFromHandle(tex[1]));
    u32 newId = Data(tex[1])->m_id;
    ASSERT_NE(oldId, newId);
    EXPECT_EQ(oldId, Data(other)->m_id);
    GrDdiGetMaterialData(setId, &count, &ids);
    ASSERT_EQ(2u, count);
    EXPECT_EQ(Data(tex[0])->m_id, ids[0]);
    EXPECT_EQ(newId, ids[1]);
}

TEST_F(MatFixture, PassesMaterialTakesTheStagesWithTexturesInOrder) {
    HGrTexture     cube     = Texture(0, DDI_TEXTURE_CUBE);
    HGrTexture     target   = Texture(DDI_TEXTURE_RENDER_TARGET);
    HGrTexture     tex[3]   = {cube, nullptr, target};
    const i32      buffer[] = {0};
    const unsigned stages[] = {3};
    const u32      args[]   = {0x3, 0x10, 0x3};
    const i32      color[]  = {0, 13, 13};
    const i32      alpha[]  = {0, 16, 16};
    HGrMaterial    material = Keep(GrMaterialCreatePasses(1, buffer, stages, 3, args, tex, color, alpha, nullptr,
                                                          nullptr, nullptr, 0, 0));
    CIGrTextureSet * set = IGrMaterialFromHandle(material)->m_textureSet;
    ASSERT_EQ(2u, set->m_texture.Count());
    EXPECT_EQ(IGrTextureFromHandle(cube), set->m_texture[0]);
    EXPECT_EQ(IGrTextureFromHandle(target), set->m_texture[1]);
    EXPECT_EQ(0x1u, set->m_cubeMask);

    GrStageRecord records[8];
    u32           counts[1] = {8};
    u32           shaderFlags = 0, targetMask = 0, last = 0;
    ASSERT_EQ(1u, GrDdiGetShaderPassData(Info(material).shaderId, 0, counts, records, &shaderFlags, &targetMask, &last));
    ASSERT_EQ(4u, counts[0]);
    EXPECT_EQ(0, records[0].texLayer);
    EXPECT_EQ(-1, records[1].texLayer);
    EXPECT_EQ(1, records[2].texLayer);
    EXPECT_EQ(0x2u, targetMask);
    EXPECT_EQ(2u, Info(material).sortOrder);
}

TEST_F(MatFixture, ProgramMaterialHoldsItsTexturesAndPrograms) {
    const u8           bytes[] = {1, 2, 3, 4};
    HGrMaterialProgram pixel   = GrMaterialProgramCreate(0, sizeof(bytes), bytes, 0, nullptr);
    HGrTexture         tex[2]  = {Texture(DDI_TEXTURE_RENDER_TARGET), Texture()};
    const unsigned     counts[] = {2};
    const i32          blend[]  = {7};
    HGrMaterial material = Keep(GrMaterialCreateWithProgram(1, &pixel, nullptr, counts, tex, nullptr, nullptr,
                                                            nullptr, blend, 0, 0));
    GrMaterialProgramClose(pixel);
    EXPECT_EQ(2u, IGrMaterialFromHandle(material)->m_textureSet->m_texture.Count());
    DrawInfo info = Info(material);
    EXPECT_EQ(11u, info.sortOrder);
    EXPECT_TRUE(info.shaderFlags & GR_SHADER_PROGRAM);
    EXPECT_EQ(1u, GrMaterialGetTexArrayRange(material));
}

//============================================================================
// The device's side: shader creation, the upcall, used textures
//============================================================================
class MatDeviceFixture : public MatFixture {
protected:
    void SetUp () override {
        MatFixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        m_backend.Clear();
    }
    void TearDown () override {
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        MatFixture::TearDown();
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

TEST_F(MatDeviceFixture, ValidationQueuesTheShaderCreation) {
    HGrMaterial material = Layers({0, 13}, 0, 0);
    u32         shaderId = Info(material).shaderId;
    EXPECT_TRUE(GrDeviceValidateMaterial(m_device, material));
    std::vector<const DdiCommand *> shaders;
    for (const DdiCommand * command : m_backend.AllRecords())
        if (command->type == DDI_CMD_CREATE_SHADER)
            shaders.push_back(command);
    ASSERT_EQ(1u, shaders.size());
    EXPECT_EQ(16u, shaders[0]->size);
    EXPECT_EQ(shaderId, GrTestBackend::Word(shaders[0], 8));

    // A material whose binding failed creates nothing and answers false.
    m_backend.Clear();
    IGrMaterialFromHandle(material)->m_valid = 0;
    EXPECT_FALSE(GrDeviceValidateMaterial(m_device, material));
    EXPECT_EQ(nullptr, m_backend.Last(DDI_CMD_CREATE_SHADER));
    IGrMaterialFromHandle(material)->m_valid = 1;
}

TEST_F(MatDeviceFixture, BackEndReadsDataIdsThroughUpcallZero) {
    HGrTexture  tex      = Texture();
    const i32   op       = 0;
    HGrMaterial material = Keep(GrMaterialCreate(1, &tex, &op, nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(m_backend.upcalls);
    typedef void (*GetMaterialData)(u32, u32 *, const u32 **);
    GetMaterialData get   = (GetMaterialData)m_backend.upcalls->entry[GR_UPCALL_GET_MATERIAL_DATA];
    u32             count = 0;
    const u32 *     ids   = nullptr;
    get(Info(material).textureSetId, &count, &ids);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(Data(tex)->m_id, ids[0]);
}

TEST_F(MatDeviceFixture, DrawnMaterialMarksItsCurrentDataIdsUsed) {
    HGrTexture  tex[2]   = {Texture(), Texture()};
    HGrTexture  other    = Share(tex[0]);
    const i32   ops[2]   = {0, 13};
    HGrMaterial material = Keep(GrMaterialCreate(2, tex, ops, nullptr, nullptr, nullptr, 0, 0));
    IGrTextureMakeWritable(IGrTextureFromHandle(tex[0]));
    std::vector<u32> want = {Data(tex[0])->m_id, Data(tex[1])->m_id};
    u32              stale = Data(other)->m_id;

    u32 index = GrDeviceLookup(m_device)->m_id;
    GrMaterialMarkTexturesUsed(IGrMaterialFromHandle(material), index, 3, 1.0f);
    EXPECT_TRUE(GrDeviceFlush(m_device));
    const DdiCommand * touch = m_backend.Last(DDI_CMD_TOUCH_TEXTURES);
    ASSERT_TRUE(touch);
    u32 words = GrTestBackend::Word(touch, 8);
    auto isSet = [&](u32 id) {
        return id / 32 < words && (GrTestBackend::Word(touch, 12 + 4 * (id / 32)) >> (id % 32) & 1);
    };
    for (u32 id : want)
        EXPECT_TRUE(isSet(id)) << id;
    EXPECT_FALSE(isSet(stale));
}

} // namespace GrMatTest
