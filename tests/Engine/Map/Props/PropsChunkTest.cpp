// PropsChunkTest: the Props chunk's import into the layer and its bloat from the Stripped form, over written chunks and model files.
#include "PropsTestFixture.h"

#include "Base/Rtl/Log.h"

#include <math.h>

namespace PropsChunkTestNs {

using namespace PropsTest;

PropWBloat BloatRecord (u32 name, float x, float y, u8 flags = 0) {
    PropWBloat r;
    r.name        = name;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = -5;
    r.flags       = flags;
    return r;
}

PropWChunk BloatChunk (std::vector<PropWBloat> records) {
    PropWChunk c;
    c.stage = 2;
    c.bloat = std::move(records);
    return c;
}

TEST(PropsImport, ZeroPropsGiveAnEmptyLayer) {
    const std::string chunks[] = { BloatChunk({}).Build(), Bloat(PropWChunk().Build(), L"") };
    for (const std::string & chunk : chunks) {
        for (unsigned keep : { 0u, 1u }) {
            PrProps * props = Import(chunk, L"", keep);
            ASSERT_NE(props, nullptr) << keep;
            EXPECT_EQ(props->propArray.Count(), 0u);
            EXPECT_EQ(props->always.Count(), 0u);
            EXPECT_EQ(props->collisionPoints.Count(), 0u);
            EXPECT_EQ(props->collisionOwners.Count(), 0u);
            EXPECT_EQ(props->visMode, 6u);
            EXPECT_EQ(props->viewDistance, 21504.0f);
            // Index 0 of the adjustment and effect tables stands for "none".
            ASSERT_EQ(props->adjusts.Count(), 1u);
            EXPECT_EQ(props->adjusts[0].values[4], 0.0f);
            ASSERT_EQ(props->effects.Count(), 1u);
            EXPECT_EQ(props->effects[0].callback, nullptr);
            PrDestroy(props);
        }
    }
}

TEST(PropsImport, DistanceFactorIsCappedAndZeroMeansOne) {
    const struct {
        float factor;
        float distance;
    } cases[] = { { 2, 36864 }, { 1.5f, 32256 }, { 0, 21504 }, { 1, 21504 } };
    for (const auto & c : cases) {
        PrSetDistanceFactor(c.factor);
        PrProps * props = PrCreate(Params());
        EXPECT_EQ(props->viewDistance, c.distance) << c.factor;
        PrDestroy(props);
    }
    PrSetDistanceFactor(1);
}

TEST(PropsImport, RecordsBecomeProps) {
    PropWBloat a = BloatRecord(1, 100, 200);
    a.vecA[0]    = 0.5f;
    a.vecB[2]    = 0.25f;
    a.scale      = 1.5f;
    a.radius     = 30;
    a.points     = { { 90, 190 }, { 110, 190 }, { 110, 210 } };
    PropWBloat b = BloatRecord(0, -300, 0, PROP_FLAG_ALWAYS);
    b.points     = { { 1, 2 } };
    PropWBloat c = BloatRecord(2, 0, 0, PROP_FLAG_KEEP_CULL);
    PropWChunk chunk   = BloatChunk({ a, b, c });
    chunk.ids          = { { 500, 2 }, { 7, 0 } };
    chunk.textures     = true;
    chunk.textureNames = { { 1, 0 }, { 2, 9 } };
    // Names 1 and 2 differ only in case: one model data serves both.
    PrProps * props = Import(chunk.Build(), Wide(PropWNames({ u"skin.tex", u"Rock.mdl", u"ROCK.MDL" })), 0);
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->propArray.Count(), 3u);
    const IProps::Prop * p0 = props->propArray[0];
    const IProps::Prop * p1 = props->propArray[1];
    const IProps::Prop * p2 = props->propArray[2];
    EXPECT_EQ(p0->index, 0u);
    EXPECT_EQ(p2->index, 2u);
    EXPECT_EQ(p0->position.y, 200.0f);
    EXPECT_EQ(p0->vecA.x, 0.5f);
    EXPECT_EQ(p0->vecB.z, 0.25f);
    EXPECT_EQ(p0->scale, 1.5f);
    EXPECT_EQ(p0->opacity, 1.0f);
    EXPECT_EQ(p0->fadeTimer, 1.5f);
    EXPECT_EQ(p0->model, nullptr);
    EXPECT_EQ(p0->modelData, p2->modelData);
    EXPECT_STREQ(p1->modelData->fileName, L"skin.tex");
    // The footprint ranges follow one another in the shared array.
    EXPECT_EQ(p0->pointCount, 3u);
    EXPECT_EQ(p1->pointFirst, 3u);
    EXPECT_EQ(props->footprint[p0->pointFirst + 2].y, 210.0f);
    EXPECT_EQ(props->footprint[p1->pointFirst].x, 1.0f);
    // The "always" prop stays out of the partition; the others cover their
    // square of the record's radius (else 200) in it.
    ASSERT_EQ(props->always.Count(), 1u);
    EXPECT_EQ(props->always[0], p1);
    EXPECT_TRUE(p1->tag.tags.Empty());
    EXPECT_FALSE(p0->tag.tags.Empty());
    u32 expected[4];
    const float square[4] = { -200, -200, 200, 200 };
    props->partition.RectToCells(expected, square);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(p2->tag.cells[i], expected[i]) << i;
    // Addressable props are never distance-culled unless they keep it.
    ASSERT_NE(p0->id, nullptr);
    EXPECT_EQ(p0->id->key, 7u);
    EXPECT_EQ(p0->flags, (u32)PROP_FLAG_ADDRESSED);
    EXPECT_EQ(p1->id, nullptr);
    EXPECT_EQ(p2->flags, (u32)PROP_FLAG_KEEP_CULL);
    PrIdRecord * found = props->idHash.HashFindDword(500);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->propIndex, 2u);
    EXPECT_EQ(props->idHash.HashFindDword(8), nullptr);
    // Texture names: a copy of the named string, none for an index past the list.
    EXPECT_STREQ(p1->textureName, L"skin.tex");
    EXPECT_EQ(p2->textureName, nullptr);
    EXPECT_EQ(p0->textureName, nullptr);
    PrDestroy(props);
}

TEST(PropsImport, TextureSectionIsOptional) {
    PropWChunk chunk = BloatChunk({ BloatRecord(0, 0, 0) });
    const std::wstring names = Wide(PropWNames({ u"a.mdl" }));
    PrProps * props = Import(chunk.Build(), names, 0);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->propArray[0]->textureName, nullptr);
    PrDestroy(props);
    chunk.textures     = true;
    chunk.texturesLead = 1;
    EXPECT_EQ(Import(chunk.Build(), names, 0), nullptr);
}

TEST(PropsImport, CollisionSectionsAreKeptOnlyWithBuildData) {
    PropWChunk chunk = BloatChunk({ BloatRecord(0, 0, 0), BloatRecord(0, 10, 0) });
    chunk.points     = { { 1, 2, 3, 0, 4, 0, 0 }, { 5, 6, 7, 2, 0, 0, 0 } };
    chunk.owners     = { 0, 1, 1 };
    chunk.portals    = { { 1, 2 }, { 3, 4 } };
    const std::wstring names = Wide(PropWNames({ u"a.mdl" }));
    PrProps * bare = Import(chunk.Build(), names, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->collisionPoints.Count(), 0u);
    EXPECT_EQ(bare->collisionOwners.Count(), 0u);
    EXPECT_EQ(bare->portalPoints.Count(), 0u);
    PrDestroy(bare);
    PrProps * kept = Import(chunk.Build(), names, 1);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->collisionPoints.Count(), 2u);
    EXPECT_EQ(kept->collisionPoints[1].z, 7.0f);
    EXPECT_EQ(kept->collisionPoints[1].id, 2u);
    EXPECT_EQ(kept->collisionPoints[0].flags, 4u);
    ASSERT_EQ(kept->collisionOwners.Count(), 3u);
    EXPECT_EQ(kept->collisionOwners[2], 1u);
    ASSERT_EQ(kept->portalPoints.Count(), 2u);
    EXPECT_EQ(kept->portalPoints[1].y, 4.0f);
    PrDestroy(kept);
}

TEST(PropsImport, DamagedChunksAreRefused) {
    const std::wstring names = Wide(PropWNames({ u"a.mdl", u"b.mdl" }));
    PropWBloat withPoints = BloatRecord(1, 0, 0);
    withPoints.points     = { { 1, 1 }, { 2, 2 } };
    const PropWChunk good = BloatChunk({ BloatRecord(0, 0, 0), withPoints });
    const std::string whole = good.Build();
    auto with = [&good](auto && change) {
        PropWChunk c = good;
        change(c);
        return c.Build();
    };
    // A point count whose size wraps to the one point present in 32 bits:
    // 0x20000001 x 24 = 0x300000018.
    std::string wrapped = with([](PropWChunk & c) { c.points = { PropWPoint {} }; });
    const size_t pointsCount = 5 + 5 + 2 + 48 + 48 + 16 + 5;
    ASSERT_EQ(wrapped[pointsCount - 5], 1);
    wrapped.replace(pointsCount, 4, std::string("\x01\x00\x00\x20", 4));
    const struct {
        const char *  what;
        std::string   chunk;
        std::wstring  names;
    } cases[] = {
        { "short header", whole.substr(0, 4), names },
        { "signature", with([](PropWChunk & c) { c.signature = 0x39583393; }), names },
        { "version 16", with([](PropWChunk & c) { c.version = 16; }), names },
        { "version 19", with([](PropWChunk & c) { c.version = 19; }), names },
        { "name index at the count", with([](PropWChunk & c) { c.bloat[1].name = 2; }), names },
        { "no name list", whole, L"" },
        { "record count past the records", with([](PropWChunk & c) { c.recordCount = 3; }), names },
        { "record count short of the records", with([](PropWChunk & c) { c.recordCount = 1; }), names },
        { "non-finite position", with([](PropWChunk & c) { c.bloat[0].position[1] = NAN; }), names },
        { "infinite scale", with([](PropWChunk & c) { c.bloat[0].scale = INFINITY; }), names },
        { "negative radius", with([](PropWChunk & c) { c.bloat[0].radius = -1; }), names },
        { "non-finite footprint", with([](PropWChunk & c) { c.bloat[1].points[1][0] = NAN; }), names },
        { "no collision sections", with([](PropWChunk & c) { c.collision = false; }), names },
        { "point count wrapping in 32 bits", wrapped, names },
        { "non-finite point", with([](PropWChunk & c) { c.points = { { 0, NAN, 0, 0, 0, 0, 0 } }; }), names },
        { "point id without an owner", with([](PropWChunk & c) {
              c.points = { { 0, 0, 0, 2, 0, 0, 0 } };
              c.owners = { 0, 1 };
          }), names },
        { "owner past the props", with([](PropWChunk & c) { c.owners = { 0, 2 }; }), names },
        { "odd portal points", with([](PropWChunk & c) { c.portals = { { 1, 1 } }; }), names },
        { "texture lead byte", with([](PropWChunk & c) {
              c.textures     = true;
              c.texturesLead = 2;
          }), names },
        { "texture of a missing prop", with([](PropWChunk & c) {
              c.textures     = true;
              c.textureNames = { { 2, 0 } };
          }), names },
        { "no end", with([](PropWChunk & c) { c.end = false; }), names },
        { "cut in the ids", whole.substr(0, whole.size() - 6), names },
    };
    CTestLogCapture log;
    for (const auto & c : cases)
        EXPECT_EQ(Import(c.chunk, c.names, 1), nullptr) << c.what;
    EXPECT_EQ(PrDataImport(Params(), 0, "", names.c_str(), 0), nullptr);
}

TEST(PropsImport, IdOfAMissingPropFailsTheImport) {
    PropWChunk chunk = BloatChunk({ BloatRecord(0, 0, 0) });
    chunk.ids        = { { 3, 0 }, { 4, 1 } };
    CTestLogCapture log;
    EXPECT_EQ(Import(chunk.Build(), Wide(PropWNames({ u"a.mdl" })), 0), nullptr);
    EXPECT_EQ(log.Count(L"Props: id 4 names prop 1 of 1"), 1);
}

//============================================================================
// The bloat
//============================================================================
class PropsBloat : public PropsFixture {};

TEST_F(PropsBloat, VersionEighteenBloatsToSeventeenAndTheSameBytesEachTime) {
    const std::vector<Outline> outline = { { 1, 0, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 10, 0, 0 },
                                           { 1, 2, 0, 0, 10, 10, 0 } };
    const std::vector<std::pair<u32, float>> list = { { 0, 12 } };
    const std::u16string rock = Model("rock.mdl", outline, &list);
    PropWChunk chunk;
    chunk.version = 18;
    PropWStrip r;
    r.name   = 0;
    r.x      = 100;
    r.points = { { -5, 5 }, { 5, -5 } };
    chunk.strip = { r, r };
    chunk.ids   = { { 9, 1 } };
    const std::wstring names = Names({ rock });
    const std::string first  = Bloat(chunk.Build(), names);
    ASSERT_NE(first, "<failed>");
    EXPECT_EQ(first.substr(0, 5), std::string("\x92\x33\x58\x39\x11", 5));
    EXPECT_EQ(Bloat(chunk.Build(), names), first);
    // The result is what the import reads, with the build data.
    PrProps * props = Import(first, names, 1);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->propArray.Count(), 2u);
    EXPECT_EQ(props->collisionOwners.Count(), 3u);
    EXPECT_EQ(props->propArray[1]->id->key, 9u);
    PrDestroy(props);
}

TEST_F(PropsBloat, StrippedRecordsExpand) {
    const std::vector<std::pair<u32, float>> list = { { 0, 8 } };
    const std::u16string tree = Model("tree.mdl", {}, &list);
    PropWChunk chunk;
    PropWStrip r;
    r.name   = 1;
    r.x      = 1000.5f;
    r.y      = -20;
    r.z      = 3;
    r.scale  = 128;
    r.flags  = 0x61;
    r.points = { { -32768, 32767 }, { 0, -1 } };
    chunk.strip        = { r };
    chunk.textures     = true;
    chunk.textureNames = { { 0, 0 } };
    const std::wstring names = Names({ u"bark.tex", tree });
    m_bloated = Bloat(chunk.Build(), names);
    ASSERT_NE(m_bloated, "<failed>");
    PrProps * props = Import(m_bloated, names, 1);
    ASSERT_NE(props, nullptr);
    const IProps::Prop * p = props->propArray[0];
    EXPECT_EQ(p->position.x, 1000.5f);
    EXPECT_EQ(p->position.z, 3.0f);
    EXPECT_EQ(p->scale, 128 * 0.0077819824f + 0.0078125f);
    EXPECT_EQ(p->flags, 0x61u);
    EXPECT_EQ(props->footprint[0].x, 1000.5f - 32768);
    EXPECT_EQ(props->footprint[0].y, -20.0f + 32767);
    EXPECT_EQ(props->footprint[1].y, -21.0f);
    EXPECT_STREQ(p->textureName, L"bark.tex");
    // The radius went into the record: scale x the collision radius.
    float radius;
    memcpy(&radius, m_bloated.data() + 5 + 5 + 2 + 42, 4);
    EXPECT_EQ(radius, p->scale * 8);
    PrDestroy(props);
}

// Writes the decoded vectors for every code the table below does not pin:
// PropsVectorsCompare computes them again with numpy.
TEST(PropsCodes, VectorsForTheReference) {
    FILE * out = fopen("props-vectors.txt", "w");
    ASSERT_TRUE(out);
    for (u32 i = 0; i < 600; ++i) {
        u8 record[20] = {};
        record[14] = (u8)(i * 7);
        record[15] = (u8)(i * 13 + 5);
        record[16] = (u8)(i * 29 + 11);
        record[17] = (u8)(i * 3);
        PrRecord decoded;
        PrRecordFromStrip(record, &decoded);
        fprintf(out, "%u %u %u %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", record[14], record[15], record[16], record[17],
                decoded.vecA.x, decoded.vecA.y, decoded.vecA.z, decoded.vecB.x, decoded.vecB.y, decoded.vecB.z,
                decoded.scale);
    }
    fclose(out);
}

TEST(PropsCodes, QuarterTurnsGiveTheAxes) {
    const struct {
        u8    angle[3];
        float a[3];
        float b[3];
    } cases[] = {
        { { 0, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { { 64, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },
        { { 0, 64, 0 }, { -1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 0, 64 }, { 0, 0, -1 }, { 1, 0, 0 } },
    };
    for (const auto & c : cases) {
        u8 record[20] = {};
        memcpy(record + 14, c.angle, 3);
        PrRecord decoded;
        PrRecordFromStrip(record, &decoded);
        const float a[3] = { decoded.vecA.x, decoded.vecA.y, decoded.vecA.z };
        const float b[3] = { decoded.vecB.x, decoded.vecB.y, decoded.vecB.z };
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[k], c.a[k], 1e-6) << (int)c.angle[0] << " " << (int)c.angle[1] << " " << (int)c.angle[2];
            EXPECT_NEAR(b[k], c.b[k], 1e-6) << (int)c.angle[0] << " " << (int)c.angle[1] << " " << (int)c.angle[2];
        }
    }
    EXPECT_EQ(PrScaleOfCode(0), 0.0078125f);
}

TEST_F(PropsBloat, DamagedStrippedChunksFail) {
    const std::u16string rock  = Model("rock.mdl", {}, nullptr);
    const std::wstring   names = Names({ rock });
    PropWStrip r;
    r.points = { { 1, 1 } };
    PropWChunk good;
    good.strip = { r };
    const std::string whole = good.Build();
    ASSERT_NE(Bloat(whole, names), "<failed>");
    auto with = [&good](auto && change) {
        PropWChunk c = good;
        change(c);
        return c.Build();
    };
    const struct {
        const char * what;
        std::string  chunk;
        std::wstring names;
    } cases[] = {
        { "short header", whole.substr(0, 3), names },
        { "signature", with([](PropWChunk & c) { c.signature = 1; }), names },
        { "version", with([](PropWChunk & c) { c.version = 2; }), names },
        { "name index past the list", with([](PropWChunk & c) { c.strip[0].name = 1; }), names },
        { "no name list", whole, L"" },
        { "non-finite position", with([](PropWChunk & c) { c.strip[0].z = NAN; }), names },
        { "count past the records", with([](PropWChunk & c) { c.recordCount = 2; }), names },
        { "cut in the footprint", whole.substr(0, 5 + 1 + 2 + 20 + 2), names },
        { "id of a missing prop", with([](PropWChunk & c) { c.ids = { { 1, 1 } }; }), names },
        { "texture lead byte", with([](PropWChunk & c) {
              c.textures     = true;
              c.texturesLead = 1;
          }), names },
        { "texture of a missing prop", with([](PropWChunk & c) {
              c.textures     = true;
              c.textureNames = { { 1, 0 } };
          }), names },
        { "no end", with([](PropWChunk & c) { c.end = false; }), names },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Bloat(c.chunk, c.names), "<failed>") << c.what;
    TArray<u8> out;
    out.Add(7);
    EXPECT_FALSE(PrDataBloat(Params(), 0, "", names.c_str(), nullptr, &out));
    EXPECT_EQ(out.Count(), 0u);
}

// A collision radius near the float range, times a prop's scale, leaves the
// float range: the record's radius is then no number the import takes, and
// the bloat refuses the chunk rather than write props that later vanish.
TEST_F(PropsBloat, RadiusBeyondTheFloatRangeFailsTheBloat) {
    const std::vector<std::pair<u32, float>> list = { { 0, 3e38f } };
    const std::u16string huge  = Model("huge.mdl", {}, &list);
    const std::wstring   names = Names({ huge });
    const struct {
        u8   scaleCode;
        bool bloats;
    } cases[] = {
        // Scale code x 0.0077819824 + 0.0078125 times 3e38, against the
        // largest float, 3.4028e38.
        { 0, true },
        { 144, true },    // 1.12842 x 3e38 = 3.3853e38
        { 145, false },   // 1.13620 x 3e38 = 3.4086e38
        { 255, false },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.scaleCode);
        PropWChunk chunk;
        PropWStrip r;
        r.scale     = c.scaleCode;
        chunk.strip = { r };
        CTestLogCapture   log;
        const std::string bloated = Bloat(chunk.Build(), names);
        if (!c.bloats) {
            EXPECT_EQ(bloated, "<failed>");
            EXPECT_EQ(log.Count(L"no finite bounding radius"), 1);
            continue;
        }
        ASSERT_NE(bloated, "<failed>");
        PrProps * props = Import(bloated, names, 1);
        ASSERT_NE(props, nullptr);
        PrDestroy(props);
    }
}

// The fuzzer's find, as it read it: two bytes of model length, the model
// file, the Stripped chunk. Its model's collision radius is 3.39e38 and its
// first prop's scale 1.0039.
TEST_F(PropsBloat, WhatTheBloatWritesTheImportReads) {
    static const char kInput[] =
        "a5006666787102a40f00006800000002000000060000000000010200000000000000000000000000000000000020410000000000"
        "000000000000000000a0410000003f00000000000200000000f04100000000000000000100000000000000000020410000a04002"
        "00020000002041000020410000a040a70f000028000000010000000200000003000000000000000000000100000000007f7f7f7f"
        "7f7f7f7f7f7f7f0096ff00923358391200030000000000c842000048c300000000000040800003f6fff6ff0a00f6ff0a000a0000"
        "0000803bc5000048c300000000000040800103f6fff6ff0a00f6ff0a000a00010000000000000000000000000000000000020004"
        "020005000000060002000600010001000000ff";
    std::string input;
    for (const char * p = kInput; p[0] && p[1]; p += 2)
        input.push_back((char)std::stoi(std::string(p, 2), nullptr, 16));
    ASSERT_EQ(input.size(), 279u);
    const size_t modelBytes = (u8)input[0] | (u8)input[1] << 8;
    const std::wstring path = m_folder + L"\\fuzz.mdl";
    FILE * out = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(out);
    fwrite(input.data() + 2, 1, modelBytes, out);
    fclose(out);
    const std::wstring gone  = m_folder + L"\\gone.mdl";
    const std::wstring names = path + L'\0' + gone + L'\0' + L'\0';
    const std::string  chunk = input.substr(2 + modelBytes);

    const std::string bloated = Bloat(chunk, names);
    if (bloated != "<failed>") {
        PrProps * props = Import(bloated, names, 1);
        EXPECT_NE(props, nullptr);
        if (props)
            PrDestroy(props);
    }
    EXPECT_EQ(bloated, "<failed>");
}

class PropsBloatArchive : public PropsFixture {
protected:
    void TearDown () override {
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        PropsFixture::TearDown();
    }
    HArchive m_archive = nullptr;
};

TEST_F(PropsBloatArchive, ModelMissingFromTheArchiveFailsAfterItsLogLine) {
    unsigned error = 99;
    m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_TRUE(m_archive);
    FileArchiveSetDefault(m_archive);
    wchar_t path[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x1234, path));
    PropWChunk chunk;
    chunk.strip = { PropWStrip {} };
    CTestLogCapture log;
    EXPECT_EQ(Bloat(chunk.Build(), Names({ std::u16string(path, path + 2) })), "<failed>");
    EXPECT_EQ(log.Count(L"Prop FileExists: 00001234"), 1);
}

} // namespace PropsChunkTestNs
