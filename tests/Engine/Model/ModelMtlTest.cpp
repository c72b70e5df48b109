// ModelMtlTest: model materials as the recording back-end sees them: effect layers, fallbacks, the built-in images and program, the quality mode and the pass forms.
#include "Engine/Model/ModelMtlTestFile.h"

#include "Engine/Gr/GrMatFile.h"
#include "Engine/Model/ModelMtlImages.h"
#include "Engine/Model/ModelQmetWriter.h"

#include <stdio.h>

namespace {

class ModelMtlFixture : public MtlTestDevice {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"ModelMtlTest");
        MtlTestDevice::SetUp();
    }
    void TearDown () override {
        for (HGrMaterial material : m_keep)
            HandleClose(material);
        MtlTestDevice::TearDown();
        TestRemoveTree(m_folder);
    }
    HGrMaterial Keep (HGrMaterial material) {
        if (material)
            m_keep.push_back(material);
        return material;
    }
    // Loads table 1 from the writer's bytes.
    void Table (const QmetTable & table) {
        std::wstring path = m_folder + L"\\fx.qmet";
        std::string  bytes = QmetWrite(table);
        FILE *       file  = _wfopen(path.c_str(), L"wb");
        ASSERT_TRUE(file);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        ASSERT_TRUE(ModelEffectsInitialize(MODEL_EFFECT_TABLE_1, path.c_str()));
    }
    HGrMaterial Layered (ModelMtlFile * file, u32 m, u32 key, u32 * result = nullptr) {
        u32 first = 0;
        for (u32 i = 0; i < m; ++i)
            first += file->layered[i].shaderCount;
        u32              flags = 0;
        const HGrTexture none[MODEL_NUM_TEX_BLITIDS] = {};
        return Keep(ModelMtlBuildLayered(file, m, first, key, none, 5, 0, result ? result : &flags));
    }
    HGrMaterial Translucent (ModelMtlFile * file, u32 m) {
        u32 first = 0;
        for (u32 i = 0; i < m; ++i)
            first += file->layered[i].shaderCount;
        u32              flags = 0;
        const HGrTexture none[MODEL_NUM_TEX_BLITIDS] = {};
        return Keep(ModelMtlBuildTranslucent(file, first, m, none, 5, 0, &flags));
    }

    std::wstring             m_folder;
    std::vector<HGrMaterial> m_keep;
};

QmetTable MtlOneKeyTable () {
    QmetTable t;
    t.colors = {0xFF808080};
    // File operation 6 is the graphics core's 13: a stage over the layers before it.
    t.keys   = {{5, 0x1, {{6, 0, 0, 0, 0}}}, {7, 0x1, {}}};
    return t;
}

TEST_F(ModelMtlFixture, SortOrderElevenAndFirstOperationThreeGetNoEffectLayers) {
    Table(MtlOneKeyTable());
    MtlTestFile data;
    data.Textures(2);
    data.Layered(11, 0, 0, {{0}, {13, 0, 1}});
    data.Layered(0, 0, 0, {{3}, {13, 0, 1}});
    data.Layered(0, 0, 0, {{0}, {13, 0, 1}});
    ModelMtlFile * file = data.Done();
    u32 result = 0;
    EXPECT_EQ(2u, LayerCount(Layered(file, 0, 5, &result)));
    EXPECT_EQ(2u, LayerCount(Layered(file, 1, 5, &result)));
    EXPECT_EQ(0u, result);
    EXPECT_EQ(3u, LayerCount(Layered(file, 2, 5, &result)));
    EXPECT_EQ(0x1000u, result);
    // A key the table lacks gives the fallback.
    CTestLogCapture log;
    EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), Layered(file, 2, 6)));
    EXPECT_EQ(1, log.Count(L"no effect found for 0x6"));
}

TEST_F(ModelMtlFixture, WithoutATableAKeyedLayeredMaterialIsTheFallback) {
    MtlTestFile data;
    data.Textures(1);
    data.Layered(0, 0, 0, {{0}});
    ModelMtlFile * file = data.Done();
    EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), Layered(file, 0, 9)));
    HGrMaterial plain = Layered(file, 0, 0);
    EXPECT_FALSE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), plain));
    EXPECT_EQ(1u, LayerCount(plain));
}

TEST_F(ModelMtlFixture, RefusedMaterialsUseTheFallbackLogged) {
    MtlTestFile data;
    data.Textures(1);
    std::vector<MtlTestLayer> sixteen(16, MtlTestLayer{13});
    sixteen[0].op = 0;
    data.Layered(0, 0, 0, sixteen);
    data.Layered(0, 3, 0, {{0}});
    data.Layered(0, 0, 0, {{0}, {13, 0, 1}});   // layers beyond the arrays below
    ModelMtlFile * file = data.Done();
    file->layerTotal -= 1;
    CTestLogCapture log;
    for (u32 m = 0; m < 3; ++m)
        EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), Layered(file, m, 0))) << m;
    EXPECT_EQ(3, log.Count(L"fallback used"));
}

TEST_F(ModelMtlFixture, TwoLayerProgrammableMaterialTakesOneImageOpaqueAndTheOtherTranslucent) {
    Caps(0x8000);
    MtlTestFile data;
    data.Textures(2);
    data.Layered(2, 1, 0, {{0}, {13, 0, 1}});
    ModelMtlFile * file = data.Done();
    std::vector<std::string> images = ModelMtlImages();
    auto chunkOf = [](const std::string & image) {
        const void * chunk = IGrMatFindChunkInBytes(image.data(), (u32)image.size(), GR_MATFILE_CHUNK_DX9S);
        return std::string((const char *)chunk, 8 + IGrMatChunkSize(chunk));
    };
    HGrMaterial opaque      = Layered(file, 0, 0);
    HGrMaterial translucent = Translucent(file, 0);
    EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, opaque));
    EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, translucent));
    EXPECT_EQ(chunkOf(images[MODEL_MTL_IMAGE_OPAQUE]), Chunk(opaque));
    EXPECT_EQ(chunkOf(images[MODEL_MTL_IMAGE_TRANSLUCENT]), Chunk(translucent));

    ModelSetTextureQuality(1);
    EXPECT_EQ(chunkOf(images[MODEL_MTL_IMAGE_OPAQUE_Q]), Chunk(Layered(file, 0, 0)));
    EXPECT_EQ(chunkOf(images[MODEL_MTL_IMAGE_TRANSLUCENT_Q]), Chunk(Translucent(file, 0)));

    // With programs instead of images: the built-in program, pass value 0 in
    // the opaque set of sort order 2.
    ModelSetTextureQuality(0);
    Caps(0x8200);
    HGrMaterial program = Layered(file, 0, 0);
    EXPECT_TRUE(InfoOf(program).shaderFlags & GR_SHADER_PROGRAM);
    EXPECT_TRUE(InfoOf(program).flags & 0x1800000);
}

TEST_F(ModelMtlFixture, QualityModeTurnsFlags22Into24WithMaterialFlag2000) {
    MtlTestFile data;
    data.Textures(2);
    data.Layered(0, 0, 0, {{0, 0x22}, {13, 0, 1}});
    ModelMtlFile * file = data.Done();
    HGrMaterial    plain = Layered(file, 0, 0);
    EXPECT_FALSE(InfoOf(plain).flags & 0x2000);
    ModelSetTextureQuality(1);
    HGrMaterial quality = Layered(file, 0, 0);
    EXPECT_TRUE(InfoOf(quality).flags & 0x2000);
    EXPECT_FALSE(Same(plain, quality));
    // The same material made by hand with the turned flags is the one built.
    HGrTexture  textures[2] = {file->baseTexs[0], file->baseTexs[1]};
    const i32   ops[2]      = {0, 13};
    const u32   flags[2]    = {0x24, 0};
    HGrMaterial byHand      = Keep(GrMaterialCreate(2, textures, ops, flags, nullptr, nullptr, 0x2000, 0));
    EXPECT_TRUE(Same(byHand, quality));
}

// The explicit pass forms: {stage word, colour op, alpha op} per stage, and each pass's buffer operation.
struct MtlPassWant {
    std::vector<std::vector<std::array<i32, 3>>> stages;
    std::vector<i32>                             bufferOps;
};

TEST_F(ModelMtlFixture, PassFormsFollowTheTable) {
    Caps(0);
    Table(MtlOneKeyTable());
    MtlTestFile data;
    data.Textures(4);
    data.Layered(0, 1, 0, {{0}, {13, 0x1, 1}});
    data.Layered(2, 1, 0, {{0}, {13, 0, 1}, {7, 0x2, 2}});
    data.Layered(0, 1, 0, {{0}, {13, 0, 1}, {3, 0, 2}, {7, 0, 3}});
    ModelMtlFile * file = data.Done();

    struct Case {
        const char * what;
        u32          mtl;
        u32          key;
        MtlPassWant  want;
    } cases[] = {
        {"two layers", 0, 0, {{{{0x603, 14, 14}}}, {7}}},
        {"three layers, opaque sort 2", 1, 0,
         {{{{0xC03, 13, 14}}, {{3, 0, 21}, {2, 16, 14}}}, {0, 7}}},
        {"three layers with a tint record", 1, 7,
         {{{{0xC03, 13, 14}}, {{0x303, 13, 21}, {2, 16, 14}}}, {0, 7}}},
        {"four layers", 2, 0,
         {{{{0xC03, 13, 14}}, {{3, 0, 16}, {2, 16, 14}}, {{3, 0, 21}, {2, 16, 14}}}, {7, 4, 7}}},
    };
    for (const Case & c : cases) {
        HGrMaterial material = Layered(file, c.mtl, c.key);
        auto        passes   = Passes(material);
        ASSERT_EQ(c.want.stages.size(), passes.size()) << c.what;
        for (size_t p = 0; p < passes.size(); ++p) {
            ASSERT_EQ(c.want.stages[p].size() + 1, passes[p].size()) << c.what << " pass " << p;
            for (size_t s = 0; s < c.want.stages[p].size(); ++s) {
                EXPECT_EQ((u32)c.want.stages[p][s][0], passes[p][s].texArg) << c.what << " " << p << "." << s;
                EXPECT_EQ(c.want.stages[p][s][1], passes[p][s].colorOp) << c.what << " " << p << "." << s;
                EXPECT_EQ(c.want.stages[p][s][2], passes[p][s].alphaOp) << c.what << " " << p << "." << s;
            }
            EXPECT_EQ(c.want.bufferOps[p], passes[p].back().colorOp) << c.what << " pass " << p;
        }
    }
}

TEST_F(ModelMtlFixture, ARefusedPassFormFallsBackToThePlainLayers) {
    Caps(0);
    MtlTestFile data;
    data.Textures(2);
    data.Layered(0, 1, 0, {{0}, {13, 0, 1}});
    ModelMtlFile * file = data.Done();
    m_backend.script    = [this](u32 index, const DdiCommand * command) {
        if (command->type == DDI_CMD_CREATE_SHADER)
            return (DdiResult)DDI_NOT_SUPPORTED;
        return m_backend.Default(index, command);
    };
    HGrMaterial material = Layered(file, 0, 0);
    m_backend.script     = nullptr;
    ASSERT_TRUE(material);
    EXPECT_FALSE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), material));
    EXPECT_EQ(1u, Passes(material).size());
    EXPECT_EQ(2u, LayerCount(material));
}

TEST(ModelMtlBuiltin, TheCommittedTableIsTheGeneratorsAndTheCoreAcceptsIt) {
    std::vector<std::string> images = ModelMtlImages();
    ASSERT_EQ((size_t)MODEL_MTL_IMAGES, images.size());
    for (u32 i = 0; i < MODEL_MTL_IMAGES; ++i) {
        u32          bytes = 0;
        const void * data  = ModelMtlBuiltinImage(i, &bytes);
        ASSERT_EQ(images[i].size(), bytes) << i << ": run scripts/mdlmat/make-builtin.sh";
        EXPECT_EQ(0, memcmp(images[i].data(), data, bytes)) << i;
        GrMatFileHeader header;
        EXPECT_TRUE(IGrMatFileReadHeader(data, bytes, &header)) << i;
        EXPECT_EQ(i == MODEL_MTL_IMAGE_THREE ? 3u : i == MODEL_MTL_IMAGE_IMPOSTOR ? 1u : 2u, header.textureCount);
        const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
        ASSERT_TRUE(chunk) << i;
        EXPECT_TRUE(IGrMatDx9sValidate(chunk, 1)) << i;
        EXPECT_EQ(0, IGrMatDx9sChooseTechnique(chunk, 1, 3, 0x300, 0x300)) << i;
    }
    u32                  bytes;
    const void *         program;
    const char * const * names;
    ASSERT_EQ(12u, ModelMtlBuiltinProgram(&bytes, &program, &names));
    EXPECT_EQ(ModelMtlProgram(), std::string((const char *)program, bytes));
    std::vector<std::string> want = ModelMtlProgramConstants();
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(want[i], names[i]);
}

} // namespace

namespace {

// Binary materials: material files with the model's textures and constants, replaced by the table's entries.
class ModelMtlBinaryFixture : public ModelMtlFixture {
protected:
    HGrMaterial Binary (ModelMtlFile * file, u32 key, ModelEffectEntry * entry, bool * found) {
        const HGrTexture none[MODEL_NUM_TEX_BLITIDS] = {};
        return Keep(ModelMtlBuildBinary(file, 0, 0, none, 0, 0, key, ModelEffectTableFor(file->geomFlags), entry,
                                        found));
    }
};

TEST_F(ModelMtlBinaryFixture, MissingEffectsAndEntriesGiveTheFallbackLogged) {
    wchar_t mtlPath[3], replacement[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x300, mtlPath));
    ASSERT_TRUE(MakeArchiveFilePath(0x500, replacement));
    QmetTable t = MtlOneKeyTable();
    t.flags     = 1;
    t.texIds    = {0x100};
    t.mtlIds    = {0x300, 0x301};
    QmetEntry e;
    e.replacementId = 0x500;
    e.textures      = {{1, 0}, {2, 0}};
    QmetEntry wrongRef = e;
    wrongRef.textures  = {{2, 4}};
    t.entries          = {{e, wrongRef}, {QmetEntry(), QmetEntry()}};
    Table(t);

    MtlTestFile data;
    data.Textures(1);
    data.Binary(mtlPath, {{0, 6}}, {7, 8});
    ModelMtlFile * file = data.Done();
    ModelEffectEntry entry;
    bool             found = true;
    CTestLogCapture  log;
    EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), Binary(file, 6, &entry, &found)));
    EXPECT_EQ(1, log.Count(L"no effect found for 0x6"));
    EXPECT_FALSE(found);
    EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), Binary(file, 7, &entry, &found)));
    EXPECT_EQ(1, log.Count(L"lacks effect entry for for 0x7"));

    HGrMaterial replaced = Binary(file, 5, &entry, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(0x500u, entry.replacementId);
    EXPECT_FALSE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), replaced));
    // The same material file by hand: the table's texture, then the material's own reference.
    HGrTexture  textures[2] = {ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->textures[0], file->baseTexs[0]};
    const i32   consts[2]   = {7, 8};
    HGrMaterial byHand      = Keep(GrMaterialLoad(replacement, 2, textures, 2, consts, 0x4000));
    EXPECT_TRUE(Same(byHand, replaced));
    EXPECT_TRUE(Same(Binary(file, 0, &entry, &found), Keep(GrMaterialLoad(mtlPath, 1, file->baseTexs.Data(), 2,
                                                                        consts, 0x4000))));

    // An entry naming a texture reference the material lacks is skipped, logged.
    MtlTestFile other;
    other.Textures(1);
    wchar_t otherPath[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x301, otherPath));
    other.Binary(otherPath, {{0, 6}}, {});
    EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), Binary(other.Done(), 5, &entry, &found)));
    EXPECT_EQ(1, log.Count(L"names texture 4 of a material of 1"));
}

TEST_F(ModelMtlBinaryFixture, TranslucentSetsRecordAnimatedConstantsInsideTheFile) {
    wchar_t mtlPath[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x300, mtlPath));
    QmetTable t = MtlOneKeyTable();
    t.flags     = 1;
    t.keys      = {{1, 0, {}}};
    t.mtlIds    = {0x300};
    t.constNames = {"Glow"};
    QmetEntry e;
    e.replacementId = 0x500;
    e.consts        = {{0, 4, 1}, {0, 4, 50}, {0, 3, 0}};
    t.entries       = {{e}};
    Table(t);

    MtlTestFile data;
    data.Textures(1);
    data.Binary(mtlPath, {{0, 6}}, {1, 2}, 2, 4);
    ModelMtlFile * file   = data.Done();
    file->animConstCount  = 6;
    ModelMtlSet *     set = nullptr;
    u32               flags = 0;
    const HGrTexture  none[MODEL_NUM_TEX_BLITIDS] = {};
    CTestLogCapture   log;
    ModelMtlSetAcquire(file, 1, none, 1, &set, &flags);
    const u32 * consts;
    u32         count;
    ModelMtlSetAnimConsts(set, 0, &consts, &count);
    ASSERT_EQ(1u, count) << "2 + 50 lies beyond the file's 6";
    EXPECT_EQ(3u, consts[0]);
    EXPECT_EQ(1, log.Count(L"beyond the model's 6: skipped"));
    ASSERT_TRUE(ModelMtlSetEntry(set, 0));

    // The plain set records the material's own constants.
    ModelMtlSet * plain = nullptr;
    ModelMtlSetAcquire(file, 0, none, 1, &plain, &flags);
    ModelMtlSetAnimConsts(plain, 0, &consts, &count);
    ASSERT_EQ(2u, count);
    EXPECT_EQ(2u, consts[0]);
    EXPECT_EQ(3u, consts[1]);
    ModelMtlSetRelease(file, set);
    ModelMtlSetRelease(file, plain);
    ModelMtlSetFreeAll();
}

} // namespace

namespace {

TEST_F(ModelMtlFixture, TranslucentFormsTryOnePassThenTheTwoLayerBlendThenAllOperationThree) {
    Caps(0);
    MtlTestFile data;
    data.Textures(3);
    data.Layered(0, 0, 0, {{0, 0x22}, {13, 0, 1}, {14, 0x200022, 2}});
    data.Layered(0, 0, 0, {{0}, {5, 0x22, 1}});
    data.Layered(11, 0, 0, {{3}, {3, 0, 1}});
    ModelMtlFile * file = data.Done();

    auto onePass = Passes(Translucent(file, 0));
    ASSERT_EQ(1u, onePass.size());
    ASSERT_EQ(3u, onePass[0].size()) << "the third layer's flags hold all of 0x200022: no stage";
    EXPECT_EQ(0x621u, onePass[0][0].texArg);
    EXPECT_EQ(13, onePass[0][0].colorOp);
    EXPECT_EQ(13, onePass[0][0].alphaOp);
    EXPECT_EQ(1u, onePass[0][1].texArg);
    EXPECT_EQ(13, onePass[0][1].colorOp);
    EXPECT_EQ(16, onePass[0][1].alphaOp);
    EXPECT_EQ(11u, InfoOf(Translucent(file, 0)).sortOrder);

    auto blend = Passes(Translucent(file, 1));
    ASSERT_EQ(1u, blend.size());
    ASSERT_EQ(3u, blend[0].size());
    EXPECT_EQ(0xC03u, blend[0][0].texArg);
    EXPECT_EQ(9u, blend[0][1].texArg);
    EXPECT_EQ(19, blend[0][1].colorOp);

    HGrMaterial allOp3 = Translucent(file, 2);
    EXPECT_EQ(15u, InfoOf(allOp3).sortOrder);
    EXPECT_EQ(2u, LayerCount(allOp3));
}

} // namespace
