// ModelEffectsTest: effects tables read from QMET files the writer lays out: refusals, the fix-up, layer lookups and the art root.
#include "Engine/Model/ModelQmetWriter.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Model/ModelMatInt.h"
#include "TestUtil.h"

#include <stdio.h>

namespace {

class ModelEffectsFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"ModelEffectsTest");
        EnterInteractive();
    }
    void TearDown () override {
        ModelEffectTableClear(MODEL_EFFECT_TABLE_1);
        ModelEffectTableClear(MODEL_EFFECT_TABLE_2);
        LeaveInteractive();
        TestRemoveTree(m_folder);
    }

    std::wstring Write (const std::string & bytes) {
        std::wstring path = m_folder + L"\\fx" + std::to_wstring(m_files++) + L".qmet";
        FILE *       file = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(file);
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return path;
    }
    bool Load (const std::string & bytes) {
        return ModelEffectsInitialize(MODEL_EFFECT_TABLE_1, Write(bytes).c_str());
    }

    // The layers a key adds after `start` layers of the material itself.
    struct Looked {
        int        found = 0;
        u32        count = 0;
        HGrTexture tex[16];
        i32        ops[16];
        u32        flags[16];
        i32        a[16], b[16];
        u32        result = 0, record = 0;
    };
    Looked Lookup (u32 key, u32 start = 0, u32 texCount = 7) {
        Looked l;
        l.count = start;
        for (u32 i = 0; i < start; ++i) {
            l.tex[i] = nullptr;
            l.ops[i] = 0;
            l.flags[i] = 0;
            l.a[i] = l.b[i] = 0;
        }
        l.found = ModelEffectLookupLayers(ModelEffectTableGet(MODEL_EFFECT_TABLE_1), key, &l.count, l.tex, l.ops,
                                          l.flags, l.a, l.b, texCount, &l.result, &l.record);
        return l;
    }

    static QmetTable Basic () {
        QmetTable t;
        t.colors = {0xFFFF0000, 0xFF00FF00};
        t.keys   = {{3, 0, {{0, 0, 1, 0, -1}}},
                    {5, 0x2, {{12, 0, 0, 0x0, -2}, {13, 2, 0, 0x0, 7}, {1, 0, 1, 0x5, 9}}}};
        return t;
    }

    std::wstring m_folder;
    int          m_files = 0;
};

TEST_F(ModelEffectsFixture, ShortAndWrongVersionFilesFailToLoadWithTheirName) {
    std::string good = QmetWrite(Basic());
    QmetTable   v2   = Basic();
    v2.version       = 2;
    std::string bad[] = {good.substr(0, 12), QmetWrite(v2), std::string("QMEX") + good.substr(4)};
    for (const std::string & bytes : bad) {
        CTestLogCapture log;
        EXPECT_FALSE(Load(bytes));
        EXPECT_EQ(1, log.Count(L"ModelEffectsInitialize() failed on file '"));
        EXPECT_FALSE(ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->table);
        EXPECT_EQ(0u, ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->bytes.Count());
    }
    EXPECT_TRUE(Load(good));
    EXPECT_FALSE(ModelEffectsInitialize(MODEL_EFFECT_TABLE_2, (m_folder + L"\\missing.qmet").c_str()));
}

TEST_F(ModelEffectsFixture, OperationsAndFlagsAreTranslatedOnceInPlace) {
    QmetTable t = Basic();
    // A third key shares the second key's record: its words are translated once.
    std::string bytes = QmetWrite(t);
    ASSERT_TRUE(Load(bytes));
    Looked l = Lookup(5);
    ASSERT_EQ(1, l.found);
    ASSERT_EQ(3u, l.count);
    EXPECT_EQ(6, l.ops[0]);     // 12 becomes 6
    EXPECT_EQ(0, l.ops[1]);     // 13 and beyond become 0
    EXPECT_EQ(3, l.ops[2]);
    EXPECT_EQ(0x9u, l.flags[2]); // file flags 0x5
    EXPECT_EQ(-2, l.a[0]);
    EXPECT_EQ(7, l.a[1]);
    EXPECT_EQ(nullptr, l.tex[1]);
    EXPECT_EQ(ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->colors[0], l.tex[0]);
    EXPECT_EQ(0x800u, l.result);

    QmetTable shared = Basic();
    shared.keys.push_back({9, 0, {}});
    QmetLayout  layout;
    std::string sharedBytes = QmetWrite(shared, &layout);
    MatfBytes   w{sharedBytes};
    // Key 9's record offset is made to lead to key 5's record.
    size_t recTable = 28 + (i32)w.Get(28);
    size_t rec5     = recTable + 4 + (i32)w.Get(recTable + 4);
    w.Link(recTable + 8, rec5);
    ASSERT_TRUE(Load(w.bytes));
    Looked a = Lookup(5), b = Lookup(9);
    ASSERT_EQ(3u, b.count);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.ops[i], b.ops[i]);
        EXPECT_EQ(a.flags[i], b.flags[i]);
    }
    EXPECT_EQ(6, b.ops[0]) << "translated twice";
}

TEST_F(ModelEffectsFixture, LayersStopAtSixteenAndValueBFollowsRecordFlag) {
    ASSERT_TRUE(Load(QmetWrite(Basic())));
    Looked l = Lookup(5, 14, 7);
    EXPECT_EQ(16u, l.count);
    EXPECT_EQ(6, l.ops[14]);
    EXPECT_EQ(7, l.b[14]) << "record flag bit 1 gives the texture count";
    EXPECT_EQ(7, l.b[15]);
    Looked none = Lookup(3, 0, 7);
    ASSERT_EQ(1u, none.count);
    EXPECT_EQ(0, none.b[0]);
    EXPECT_EQ(0u, none.result);
    EXPECT_EQ(0, Lookup(4).found);
    EXPECT_EQ(0, Lookup(6).found);
}

TEST_F(ModelEffectsFixture, UnknownKindsAndIndicesAreSkippedWithALog) {
    QmetTable t = Basic();
    t.keys      = {{8, 0, {{1, 7, 0, 0, 0}, {1, 0, 2, 0, 0}, {1, 1, 0, 0, 0}, {2, 0, 1, 0, 0}}}};
    ASSERT_TRUE(Load(QmetWrite(t)));
    CTestLogCapture log;
    Looked          l = Lookup(8);
    ASSERT_EQ(1u, l.count);
    EXPECT_EQ(4, l.ops[0]);
    EXPECT_EQ(3, log.Count(L"skipped"));
}

TEST_F(ModelEffectsFixture, PathTexturesResolveUnderTheDefaultArtRoot) {
    QmetTable t = Basic();
    t.texPaths  = {u"fx\\glow.dds"};
    ASSERT_TRUE(Load(QmetWrite(t)));
    EXPECT_STREQ(L"C:\\art\\", ModelEffectsArtRoot());
    wchar_t path[MODEL_PATH_CHARS];
    ASSERT_TRUE(ModelEffectTexturePath(ModelEffectTableGet(MODEL_EFFECT_TABLE_1), 0, path, arrsize(path)));
    EXPECT_STREQ(L"C:\\art\\fx\\glow.dds", path);
    ASSERT_EQ(1u, ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->textures.Count());
    EXPECT_TRUE(ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->textures[0]);

    // Names that would leave the art root are not opened.
    QmetTable outside = Basic();
    outside.texPaths  = {u"..\\secret.dds", u"C:\\abs.dds", u"\\root.dds", u"ok.dds"};
    CTestLogCapture log;
    ASSERT_TRUE(Load(QmetWrite(outside)));
    auto & textures = ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->textures;
    ASSERT_EQ(4u, textures.Count());
    EXPECT_FALSE(textures[0]);
    EXPECT_FALSE(textures[1]);
    EXPECT_FALSE(textures[2]);
    EXPECT_TRUE(textures[3]);
    EXPECT_EQ(3, log.Count(L"outside the art root"));
}

TEST_F(ModelEffectsFixture, BinaryEntriesAreFoundByMaterialKey) {
    QmetTable t = Basic();
    t.flags     = 1;
    t.texIds    = {0x1234};
    t.mtlIds    = {100, 200};
    t.constNames = {"Glow", "Tint"};
    t.constValues = {{1, 2, 3, 4}};
    QmetEntry e;
    e.replacementId = 0x4444;
    e.textures      = {{1, 0}, {2, 1}};
    e.consts        = {{1, 3, 0}, {0, 4, 2}};
    t.entries       = {{QmetEntry(), e}, {}};
    ASSERT_TRUE(Load(QmetWrite(t)));
    ModelEffectTable * table = ModelEffectTableGet(MODEL_EFFECT_TABLE_1);
    ModelEffectEntry   entry;
    ASSERT_TRUE(ModelEffectFindBinary(table, 3, 200, nullptr, &entry));
    EXPECT_EQ(0x4444u, entry.replacementId);
    ASSERT_EQ(2u, entry.texCount);
    EXPECT_EQ(2u, entry.texKind[1]);
    ASSERT_EQ(2u, entry.constCount);
    EXPECT_STREQ("Tint", ModelEffectConstName(table, entry.constName[0]));
    EXPECT_EQ(3u, ModelEffectConstValue(table, 0)[2]);
    EXPECT_FALSE(ModelEffectConstValue(table, 5));
    EXPECT_FALSE(ModelEffectFindBinary(table, 3, 150, nullptr, &entry));
    EXPECT_FALSE(ModelEffectFindBinary(table, 4, 200, nullptr, &entry));
}

// Each case breaks one field that the fix-up or a lookup would follow.
TEST_F(ModelEffectsFixture, TablesWhoseOffsetsCountsOrNamesLeaveTheBufferAreRefused) {
    QmetTable t   = Basic();
    t.texPaths    = {u"a.dds"};
    t.mtlPaths    = {u"m\\a.qmat"};
    t.constNames  = {"Glow"};
    QmetEntry e;
    e.replacementPath = u"m\\b.qmat";
    e.consts          = {{0, 3, 0}};
    t.entries         = {{e}, {e}};
    QmetLayout  layout;
    std::string good = QmetWrite(t, &layout);
    ASSERT_TRUE(Load(good));

    struct Case {
        const char * what;
        size_t       at;
        u32          value;
    } cases[] = {
        {"key count", 16, 0x40000000},
        {"keys offset", 20, 0x7FFFFFF0},
        {"record table offset", 28, (u32)-100},
        {"layer record offset", 0, 0},   // set below
        {"layer count", layout.firstRecord + 4, 0x10000},
        {"operations offset", layout.firstRecord + 8, 0x100000},
        {"material count", 32, 1000},
        {"material key", 0, 0},          // set below
        {"entry arrays offset", 40, 3},
        {"entry replacement", layout.firstEntry, 0x7FFFFFF0},
        {"entry texture count", layout.firstEntry + 4, 0x20000000},
        {"entry constant count", layout.firstEntry + 16, 0x20000000},
        {"entry name index", 0, 0},      // set below
        {"texture count", 52, 100},
        {"colour count", 60, 0x40000000},
        {"colours offset", 64, 2},
        {"operations over the header", layout.firstRecord + 8, (u32)(16 - (i64)(layout.firstRecord + 8))},
        {"flags over the operations", layout.firstRecord + 20, 0},   // set below
    };
    MatfBytes g{good};
    size_t    recTable = 28 + (i32)g.Get(28);
    cases[3]  = {"layer record offset", recTable, (u32)-(i32)recTable - 64};
    size_t mtlKeys = 36 + (i32)g.Get(36);
    cases[7]  = {"material key", mtlKeys, (u32)(good.size() - mtlKeys - 2)};
    size_t names = layout.firstEntry + 20 + (i32)g.Get(layout.firstEntry + 20);
    cases[12] = {"entry name index", names, 0x100};
    size_t ops = layout.firstRecord + 8 + (i32)g.Get(layout.firstRecord + 8);
    cases[17] = {"flags over the operations", layout.firstRecord + 20, (u32)(ops - (i64)(layout.firstRecord + 20))};
    for (const Case & c : cases) {
        MatfBytes w{good};
        w.Put(c.at, c.value);
        CTestLogCapture log;
        EXPECT_FALSE(Load(w.bytes)) << c.what;
        EXPECT_EQ(1, log.Count(L"ModelEffectsInitialize() failed on file '")) << c.what;
        EXPECT_FALSE(ModelEffectTableGet(MODEL_EFFECT_TABLE_1)->table) << c.what;
    }
    // An unterminated last name.
    std::string cut = good;
    cut.back()      = 'x';
    cut[cut.size() - 2] = 'x';
    MatfBytes tail{cut};
    size_t    texTable = 56 + (i32)tail.Get(56);
    tail.Link(texTable, cut.size() - 2);
    EXPECT_FALSE(Load(tail.bytes));
}

TEST(ModelEffectsFlags, TextureFlagsConvertAsModelFileLayersDo) {
    struct {
        u32 in, out;
    } cases[] = {
        {0x3, 0x0},    {0x5, 0x9},        {0x4, 0x0},          {0x1 | 0x8, 0x21}, {0x2 | 0x800, 0x12},
        {0x80, 0x80},  {0x10, 0x200000},  {0x20, 0x40000},     {0x40, 0x800},     {0x1 | 0x4 | 0x8, 0x0},
        {0x1 | 0x800 | 0x1000, 0x0}, {0x10000 | 0x8000 | 0x4000 | 0x2000, 0x80000 | 0x20000 | 0x8000 | 0x4000},
        {0x2 | 0x1000, 0x42},
    };
    for (auto & c : cases)
        EXPECT_EQ(c.out, ModelTexFlagsConvert(c.in)) << std::hex << c.in;
}

} // namespace
