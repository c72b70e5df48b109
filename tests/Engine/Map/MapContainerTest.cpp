// MapContainerTest: the map file's chunk ids, Header chunk, dependency lists and tagged sections.
#include "Engine/Map/MapInt.h"
#include "MapFileWriter.h"

#include "TestUtil.h"

#include <string>

static bool ReadHeader (const std::string & bytes) {
    return MapHeaderRead(MAP_STAGE_BLOAT, L"map", MAP_TYPE_CLIENT, (unsigned)bytes.size(), bytes.data(), nullptr,
                         nullptr, nullptr);
}

// The names each followed by its NUL, as a list holds them.
static std::wstring NulList (const std::vector<std::wstring> & names) {
    std::wstring list;
    for (const std::wstring & name : names) {
        list.append(name);
        list.push_back(0);
    }
    return list;
}

static std::wstring ListText (const TArray<wchar_t> & list) {
    return std::wstring(list.Data(), list.Count());
}

TEST(MapContainer, ChunkIdsCarryKindAndStage) {
    EXPECT_EQ(MAP_CHUNK_ID(MAP_CHUNK_TERRAIN, MAP_KIND_DATA, MAP_STAGE_BLOAT), 0x20000002u);
    EXPECT_EQ(MAP_CHUNK_ID(MAP_CHUNK_TERRAIN, MAP_KIND_DEPENDENCIES, MAP_STAGE_BLOAT), 0x21000002u);
    EXPECT_EQ(MAP_CHUNK_ID(MAP_CHUNK_PATHENGINE, MAP_KIND_DATA, MAP_STAGE_STRIP), 0x10000016u);
    EXPECT_EQ(s_mapTypes[MAP_TYPE_CLIENT].count, 19u);
    EXPECT_EQ(s_mapTypes[MAP_TYPE_EDIT].count, 21u);
    EXPECT_EQ(s_mapTypes[MAP_TYPE_SERVER].count, 9u);
}

TEST(MapContainer, HeaderTable) {
    struct Case {
        const char * what;
        std::string  bytes;
        bool         ok;
        int          versionMessages;
    };
    const Case cases[] = {
        { "valid", MapWHeader(), true, 0 },
        { "valid with trailing bytes", MapWHeader() + "xx", true, 0 },
        { "7 bytes", MapWHeader().substr(0, 7), false, 0 },
        { "wrong signature", MapWHeader(3, 0x39871125), false, 0 },
        { "version 2", MapWHeader(2), false, 1 },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        EXPECT_EQ(ReadHeader(c.bytes), c.ok) << c.what;
        std::vector<TestLogLine> lines = log.Lines();
        EXPECT_EQ((int)lines.size(), c.versionMessages) << c.what;
        if (c.versionMessages) {
            EXPECT_EQ(lines[0].first, LOG_ERROR);
            EXPECT_EQ(lines[0].second, L"Map incorrect header version (found 2, expected 3)");
        }
    }
}

TEST(MapContainer, DependencyListReads) {
    struct Case {
        const char *  what;
        std::string   bytes;
        std::wstring  list;     // names with their NULs, as appended
    };
    const Case cases[] = {
        { "5 bytes: empty", MapWDeps({}), L"" },
        { "two names", MapWDeps({ L"a\\b.tga", L"c" }), NulList({ L"a\\b.tga", L"c" }) },
        { "old signature", MapWDeps({ L"c" }, 0x76981124), NulList({ L"c" }) },
        { "259 characters", MapWDeps({ std::wstring(259, L'x') }), NulList({ std::wstring(259, L'x') }) },
    };
    for (const Case & c : cases) {
        TArray<wchar_t> list;
        EXPECT_TRUE(MapPathRead((unsigned)c.bytes.size(), c.bytes.data(), &list)) << c.what;
        EXPECT_EQ(ListText(list), c.list) << c.what;
    }
}

TEST(MapContainer, DependencyListFailuresCutTheListBack) {
    struct Case {
        const char *  what;
        std::string   bytes;
        std::wstring  message;
    };
    const Case cases[] = {
        { "4 bytes", MapWDeps({}).substr(0, 4), L"MapPath: Invalid size" },
        { "signature", MapWDeps({ L"a" }, 0x29939831), L"MapPath: Invalid signature (expected 29939830, found 29939831)" },
        { "version", MapWDeps({ L"a" }, 0x29939830, 2), L"MapPath: Invalid version (found 2, expected 1)" },
        { "empty name", MapWDeps({ L"a", L"" }), L"MapPath: Invalid filename ''" },
        { "260 characters", MapWDeps({ L"a", std::wstring(260, L'y') }),
          L"MapPath: Invalid filename '" + std::wstring(260, L'y') + L"'" },
        { "last name unterminated", MapWDeps({ L"a", L"bc" }, 0x29939830, 1, false), L"MapPath: Invalid filename 'bc'" },
        { "odd byte after the names", MapWDeps({ L"a" }) + "z", L"MapPath: Invalid filename ''" },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        TArray<wchar_t> list;
        list.Add(L'k');
        list.Add(0);
        EXPECT_FALSE(MapPathRead((unsigned)c.bytes.size(), c.bytes.data(), &list)) << c.what;
        EXPECT_EQ(ListText(list), NulList({ L"k" })) << c.what;
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].first, LOG_ERROR) << c.what;
        EXPECT_EQ(lines[0].second, c.message) << c.what;
    }
}

TEST(MapContainer, DependencyListWriterUsesTheCurrentSignature) {
    const wchar_t list[] = L"first\0second\0";
    TArray<u8>    out;
    EXPECT_TRUE(MapPathWrite(list, &out));
    std::string written((const char *)out.Data(), out.Count());
    EXPECT_EQ(written, MapWDeps({ L"first", L"second" }));

    // What an old list reads as, the writer writes with the new signature.
    std::string     old = MapWDeps({ L"first", L"second" }, 0x76981124);
    TArray<wchar_t> names;
    ASSERT_TRUE(MapPathRead((unsigned)old.size(), old.data(), &names));
    names.Add(0);
    TArray<u8> again;
    MapPathWrite(names.Data(), &again);
    EXPECT_EQ(std::string((const char *)again.Data(), again.Count()), written);
}

TEST(MapContainer, DependencyWriterRefusesALongName) {
    // An empty name ends the list: only a name too long can be refused.
    std::wstring list(262, L'z');
    list[260] = 0;
    list[261] = 0;
    TArray<u8>         out;
    EXPECT_ASSERTION(MapPathWrite(list.c_str(), &out), "pathValid");
}

TEST(MapContainer, SectionReadsAdvanceOverTheHeader) {
    MapBytes w;
    w.Section(MAP_STAGE_BLOAT, 7, "abc");
    const u8 * begin = (const u8 *)w.bytes.data();
    const u8 * end   = begin + w.bytes.size();

    // A wrong tag still moves past tag and length.
    const u8 * cursor = begin;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, end, 8, nullptr));
    EXPECT_EQ(cursor - begin, 5);

    cursor          = begin;
    unsigned length = 0;
    EXPECT_TRUE(MsChunkRead(MAP_STAGE_RAW, &cursor, end, 7, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(cursor - begin, 5);

    // A body that runs past the end is refused.
    cursor = begin;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, end - 1, 7, &length));

    // Fewer than five bytes: nothing read.
    cursor = begin;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, begin + 4, 7, nullptr));
    EXPECT_EQ(cursor, begin);

    cursor = begin;
    EXPECT_TRUE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, end));
    EXPECT_EQ(cursor, end);
    cursor = begin;
    EXPECT_FALSE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, end - 1));
    EXPECT_LE(cursor, end - 1);
}

TEST(MapContainer, StrippedSectionsHaveNoLength) {
    const u8   bytes[] = { 7, 'a' };
    const u8 * cursor  = bytes;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_STRIP, &cursor, bytes + 2, 8, nullptr));
    EXPECT_EQ(cursor, bytes + 1);
    cursor = bytes;
    unsigned tag = 0;
    EXPECT_TRUE(MsChunkReadAny(MAP_STAGE_STRIP, &cursor, bytes + 2, &tag, nullptr));
    EXPECT_EQ(tag, 7u);
    cursor = bytes + 2;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_STRIP, &cursor, bytes + 2, 7, nullptr));
    EXPECT_ASSERTION(MsChunkSkip(MAP_STAGE_STRIP, &cursor, bytes + 2), "stage != MAP_STAGE_STRIP");
    unsigned length = 0;
    cursor          = bytes;
    EXPECT_ASSERTION(MsChunkRead(MAP_STAGE_STRIP, &cursor, bytes + 2, 7, &length), "bytes == NULL");
    EXPECT_ASSERTION(MsChunkRead(MAP_STAGE_BLOAT, &cursor, bytes + 2, 256, nullptr), "tag < 256");
}

TEST(MapContainer, WrittenSectionsReadBack) {
    for (unsigned stage : { (unsigned)MAP_STAGE_RAW, (unsigned)MAP_STAGE_STRIP, (unsigned)MAP_STAGE_BLOAT }) {
        TArray<u8> out;
        out.Add(0xEE);
        unsigned lengthPos = 0;
        MsChunkWriteTag(stage, 9, 0, &lengthPos, &out);
        out.Add('x');
        out.Add('y');
        if (stage != MAP_STAGE_STRIP) {
            EXPECT_EQ(lengthPos, 2u);
            MsChunkPatchLength(stage, lengthPos, &out);
        }
        MapBytes expected;
        expected.U8(0xEE);
        expected.Section(stage, 9, "xy");
        EXPECT_EQ(std::string((const char *)out.Data(), out.Count()), expected.bytes) << stage;
    }
}
