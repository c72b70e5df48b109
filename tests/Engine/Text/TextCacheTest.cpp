// TextCacheTest: string records into characters, and the cache of string files: polling, ageing, bad files.
#include "Engine/Text/Text.h"
#include "Engine/Text/TextInt.h"

#include "TextTestWorld.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// The decoded text of a record built by the test writer.
std::wstring CacheDecode (const TextBytes & record, u64 key = 0) {
    CTextScratch scratch(L"TextCacheRecord");
    return TextDecodeRecord(TextGetContext(), (const StringHeader *)record.data(), key);
}

struct CacheRecordCase {
    const char *  name;
    TextBytes     record;
    std::wstring  text;
};

TEST(TextCacheRecord, RecordsBecomeTheirCharacters) {
    const CacheRecordCase cases[] = {
        { "plain", TextRecordRaw(10, 0, 16, { 'A', 0, 'B', 0 }), L"AB" },
        { "bits 5 with 2, 3, 0", TextRecordPacked(0, 5, { 2, 3, 0 }), L"12" },
        { "base 0xAC00", TextRecordPacked(0xAC00, 12, { 32, 33, 1 }), L"\xAC00\xAC01" L"0" },
        { "the alphabet", TextRecordPacked(0, 5, { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 }),
          L"0123456strnum()[]<>%#/:-'\" ,.!\n" },
        { "index 0 ends the text", TextRecordPacked(0x41, 7, { 33, 0, 34 }), L"B" },
        // 16 bits and base 0 but an odd body: unpacked, 0x81 is index 0x81,
        // and the last byte is no whole unit.
        { "odd 16-bit body", TextRecordRaw(9, 0, 16, { 0x81, 0x00, 0x45 }), L"a" },
        // One byte of 5-bit units: bits 5..7 are no whole unit, whatever they hold.
        { "partial unit", TextRecordRaw(7, 0, 5, { 0x02 | 0xE0 }), L"1" },
        { "six bytes", TextRecordRaw(6, 0, 16, {}), L"" },
    };
    for (const CacheRecordCase & c : cases)
        EXPECT_EQ(CacheDecode(c.record), c.text) << c.name;
}

TEST(TextCacheRecord, AKeyedRecordDeciphers) {
    const u64       key   = 0x0123456789ABCDEFull;
    // Base 32: an index of 32 or more is its own code point.
    const TextBytes plain = TextPackBits(7, { 0x48, 0x69 });
    TextBytes       keyed = TextRecordBody(32, 7, TextEncipher(key, plain));
    EXPECT_EQ(CacheDecode(keyed, key), L"Hi");
    EXPECT_NE(CacheDecode(keyed, key + 1), L"Hi");
    EXPECT_NE(TextEncipher(key, plain), plain);
}

//============================================================================
// The cache
//============================================================================
// Decodes a reference to the id into results.
void CacheDecodeRef (u32 id, TextResults * into) {
    TextDecode(TextWordsOfRef(id).c_str(), TextCollectResult, into);
}

TextBytes CacheFile (const wchar_t * first, const wchar_t * others = L"x") {
    return TextFileOf({ TextRecordPlain(first), TextRecordPlain(others), TextRecordPlain(others),
                        TextRecordPlain(others) });
}

TEST(TextCachePoll, AWaitingFileIsLookedAtEvery32MsThenEvery128Ms) {
    struct PollCase {
        u32 waitMs;     // before the file arrives
        u32 missMs;     // then an advance that does not look
    };
    // At 241 ms the file's clock still steps by 32 (next look at 256); from
    // 257 ms on by 128 (next look at 384, then 512).
    const PollCase cases[] = { { 1, 30 }, { 241, 14 }, { 257, 126 }, { 400, 111 } };
    for (const PollCase & c : cases) {
        CTextWorld world(L"TextCachePoll");
        world.Files(0, 7001, 1);
        TextResults results;
        CacheDecodeRef(0, &results);
        TextCacheAge(c.waitMs);
        world.Put(7001, CacheFile(L"a"));
        TextCacheAge(c.missMs);
        EXPECT_TRUE(results.texts.empty()) << "wait " << c.waitMs;
        TextCacheAge(1);
        EXPECT_EQ(results.texts, std::vector<std::wstring>({ L"a" })) << "wait " << c.waitMs;
    }
}

// Language 0 has two files, 7001 and 7002, of four strings each.
class TextCacheFixture : public ::testing::Test {
protected:
    TextCacheFixture () : world(L"TextCache") { world.Files(0, 7001, 2); }

    void Decode (u32 id, TextResults * into) { CacheDecodeRef(id, into); }

    CTextWorld world;
};

TEST_F(TextCacheFixture, AnEntryIdleFor60000MsStaysAndFor60001MsGoes) {
    const u32 idles[]    = { 60000, 60001 };
    const bool reread[]  = { false, true };
    for (unsigned i = 0; i < 2; ++i) {
        u32 id = i * TEXT_TEST_PER_FILE;
        world.Put(7001 + i, CacheFile(L"old"));
        TextResults first;
        Decode(id, &first);
        EXPECT_EQ(first.texts, std::vector<std::wstring>({ L"old" }));
        // A new file shows only when the record is read again.
        world.Put(7001 + i, CacheFile(L"new"));
        TextCacheAge(idles[i]);
        TextResults second;
        Decode(id, &second);
        EXPECT_EQ(second.texts, std::vector<std::wstring>({ reread[i] ? L"new" : L"old" })) << "idle " << idles[i];
    }
}

TEST_F(TextCacheFixture, AnEntryThatJobsWaitForDoesNotHoldBackOlderFrees) {
    // String 4 waits for file 7002, which never comes; string 0 is cached after it.
    TextResults waiting;
    Decode(4, &waiting);
    world.Put(7001, CacheFile(L"old"));
    TextResults cached;
    Decode(0, &cached);
    EXPECT_EQ(cached.texts, std::vector<std::wstring>({ L"old" }));
    world.Put(7001, CacheFile(L"new"));
    TextCacheAge(60001);
    TextResults again;
    Decode(0, &again);
    EXPECT_EQ(again.texts, std::vector<std::wstring>({ L"new" }));
    EXPECT_TRUE(waiting.texts.empty());
}

TEST_F(TextCacheFixture, TwoRequestsBeforeTheFileMakeOneDownloadAndOneRead) {
    TextResults first, second;
    Decode(1, &first);
    Decode(1, &second);
    TextCacheAge(1);
    world.Put(7001, TextFileOf({ TextRecordPlain(L"a"), TextRecordPlain(L"b"), TextRecordPlain(L"c"),
                                 TextRecordPlain(L"d") }));
    TextCacheAge(31);
    EXPECT_EQ(first.texts, std::vector<std::wstring>({ L"b" }));
    EXPECT_EQ(second.texts, std::vector<std::wstring>({ L"b" }));
    EXPECT_EQ(g_textDownloads, std::vector<u32>({ 7001 }));
    // Nothing of the file is read again: a changed file does not show.
    world.Put(7001, TextFileOf({ TextRecordPlain(L"A"), TextRecordPlain(L"B"), TextRecordPlain(L"C"),
                                 TextRecordPlain(L"D") }));
    TextCacheAge(1000);
    TextResults third;
    Decode(1, &third);
    EXPECT_EQ(third.texts, std::vector<std::wstring>({ L"b" }));
    EXPECT_EQ(g_textDownloads, std::vector<u32>({ 7001 }));
}

TEST(TextCacheBad, ABadRecordServesTheRecordsBeforeItAndGivesNothingFromIt) {
    struct BadCase {
        const char * name;
        TextBytes    bad;
        bool         more;      // records c and d follow it
    };
    const BadCase cases[] = {
        { "bytes below the header", TextRecordRaw(5, 0, 16, { 'x', 0 }), true },
        { "bytes past the file", TextRecordRaw(60, 0, 16, { 'x', 0 }), true },
        { "bits 0", TextRecordRaw(8, 0, 0, { 'x', 0 }), true },
        { "bits 17", TextRecordRaw(8, 0, 17, { 'x', 0 }), true },
        { "a header cut short", TextBytes({ 8, 0, 0 }), false },
    };
    for (const BadCase & c : cases) {
        CTextWorld world(L"TextCacheBad");
        world.Files(0, 7101, 1);
        CTestLogCapture log;
        TextResults results[4];
        for (u32 id = 0; id < 4; ++id)
            CacheDecodeRef(id, &results[id]);
        std::vector<TextBytes> records = { TextRecordPlain(L"a"), c.bad };
        if (c.more) {
            records.push_back(TextRecordPlain(L"c"));
            records.push_back(TextRecordPlain(L"d"));
        }
        world.Put(7101, TextFileOf(records));
        TextCacheAge(32);
        EXPECT_EQ(results[0].texts, std::vector<std::wstring>({ L"a" })) << c.name;
        for (u32 id = 1; id < 4; ++id)
            EXPECT_EQ(results[id].texts, std::vector<std::wstring>({ L"" })) << c.name << " id " << id;
        EXPECT_EQ(log.Count(L"Invalid text string file data at language 0 string 1"), 1) << c.name;
        // One more download of the file, and no more.
        EXPECT_EQ(g_textDownloads, std::vector<u32>({ 7101 })) << c.name;
        TextResults retry, last;
        CacheDecodeRef(2, &retry);
        EXPECT_EQ(g_textDownloads, std::vector<u32>({ 7101, 7101 })) << c.name;
        EXPECT_EQ(retry.texts, std::vector<std::wstring>({ L"" })) << c.name;
        CacheDecodeRef(2, &last);
        EXPECT_EQ(g_textDownloads, std::vector<u32>({ 7101, 7101 })) << c.name;
        EXPECT_EQ(last.texts, std::vector<std::wstring>({ L"" })) << c.name;
    }
}

}  // namespace
