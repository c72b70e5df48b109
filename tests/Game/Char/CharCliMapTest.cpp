// CharCliMapTest: the explored map's run-length stream and reveals, the progress, unlock and location bits, the map position and the files the server asks for, with what the server may not make the client keep.
#include "CharQuestFixture.h"

#include "Game/Char/CharCliMap.h"
#include "Game/Download/DnFake.h"

#include <algorithm>
#include <functional>
#include <math.h>

namespace {

class CharCliMapTest : public CharQuestFixture {
protected:
    void SetUp () override {
        CharQuestFixture::SetUp();
        DnFakeReset();
    }

    void TearDown () override {
        DnFakeRestore();
        CharQuestFixture::TearDown();
    }

    // Messages 139 and 138 with the stream's bytes, 64 words at most a message.
    static void SendMap (u32 x, u32 y, std::vector<u8> stream, u32 announced = 0xFFFFFFFF) {
        if (announced == 0xFFFFFFFF)
            announced = (u32)stream.size();
        CharCliOnMapInitStart(x, y, announced);
        stream.resize((stream.size() + 3) / 4 * 4);
        std::vector<u32> words(stream.size() / 4);
        if (!words.empty())
            memcpy(words.data(), stream.data(), stream.size());
        for (size_t first = 0; first < words.size(); first += CHAR_MAP_INIT_WORDS_MAX) {
            size_t count = std::min<size_t>(CHAR_MAP_INIT_WORDS_MAX, words.size() - first);
            CharCliOnMapInitData((u32)count, words.data() + first);
        }
    }

    static std::vector<u32> Bits () {
        const TArray<u32> & bits = *CharCliGetMapBitsC();
        return std::vector<u32>(bits.begin(), bits.end());
    }

    static std::vector<u32> Dims () {
        return { CharCliGetMapBitsD()[0], CharCliGetMapBitsD()[1] };
    }

    static std::vector<u32> Words (const TArray<u32> * bits) {
        return std::vector<u32>(bits->begin(), bits->end());
    }

    // words, with the given ones changed.
    static std::vector<u32> With (unsigned count, std::vector<std::pair<unsigned, u32>> changed) {
        std::vector<u32> words(count);
        for (auto [index, word] : changed)
            words[index] = word;
        return words;
    }

    static unsigned HeardOf (u32 msgId) {
        unsigned count = 0;
        for (const CqHeard & heard : Heard())
            count += heard.msgId == msgId;
        return count;
    }
};

} // namespace

//============================================================================
// The explored map
//============================================================================
TEST_F(CharCliMapTest, TheExploredMapsEdgeCases) {
    struct Case {
        const char *          name;
        std::function<void()> send;
        std::vector<u32>      dims;
        std::vector<u32>      bits;
        unsigned              explored;   // broadcasts 0x10000090
        unsigned              requests;   // downloads asked for
        std::function<void()> check = [] {};
    };
    const Case cases[] = {
        { "one band: no 0-bits, then 255 + 0 + 1 1-bits",
          [] { SendMap(32, 16, { 3, 0, 0, 255, 0 }); }, { 32, 16 },
          With(16, { { 0, ~0u }, { 1, ~0u }, { 2, ~0u }, { 3, ~0u }, { 4, ~0u }, { 5, ~0u }, { 6, ~0u }, { 7, ~0u } }),
          0, 0 },
        { "a band longer than the data decodes what there is",
          [] { SendMap(32, 32, { 10, 0, 0, 31 }); }, { 32, 32 }, With(32, { { 0, ~0u } }), 0, 0 },
        { "size 0 gives the announced dimensions, all unexplored",
          [] {
              SendMap(32, 16, { 3, 0, 0, 255, 0 });
              CharCliOnMapInitStart(64, 32, 0);
          },
          { 64, 32 }, With(64, {}), 0, 0 },
        { "140 before any 139 changes nothing", [] { CharCliOnMapReveal(0, 0); }, { 0, 0 }, {}, 0, 0 },
        { "a reveal at (0, 0) marks the four cells there",
          [] {
              SendMap(32, 16, {}, 0);
              CharCliOnMapReveal(0, 0);
          },
          { 32, 16 }, With(16, { { 0, 0x3 }, { 1, 0x3 } }), 1, 0 },
        { "a reveal at the last column is clipped to the row",
          [] {
              SendMap(64, 16, {}, 0);
              CharCliOnMapReveal(63, 5);
          },
          { 64, 16 }, With(32, { { 9, 0xC0000000 }, { 11, 0xC0000000 }, { 13, 0xC0000000 } }), 1, 0 },
        { "a reveal at the last row is clipped to the map",
          [] {
              SendMap(32, 16, {}, 0);
              CharCliOnMapReveal(5, 15);
          },
          { 32, 16 }, With(16, { { 14, 0x70 }, { 15, 0x70 } }), 1, 0 },
        { "106 twice requests once",
          [] {
              CharCliOnFileNeeded(0x4321);
              CharCliOnFileNeeded(0x4321);
          },
          { 0, 0 }, {}, 0, 1 },
        { "149 with flags 4 clears the bit in P3 and P4 only, with flags 0 in P1 and P2",
          [] {
              const u32   all[1]                       = { ~0u };
              const u32   counts[CHAR_PROGRESS_SETS]   = { 1, 1, 1, 1, 1 };
              const u32 * words[CHAR_PROGRESS_SETS]    = { all, all, all, all, all };
              CharCliOnProgressBits(counts, words);
              CharCliOnProgressBit(5, 0x4);
              CharCliOnProgressBit(6, 0x0);
          },
          { 0, 0 }, {}, 0, 0,
          [] {
              const u32 no5 = ~0u & ~0x20u, no6 = ~0u & ~0x40u;
              EXPECT_EQ(Words(CharCliGetMapBitsA1()), (std::vector<u32>{ no6 }));
              EXPECT_EQ(Words(CharCliGetMapBitsA2()), (std::vector<u32>{ no6 }));
              EXPECT_EQ(Words(CharCliGetMapInfo()), (std::vector<u32>{ no5 }));
              EXPECT_EQ(Words(CharCliGetMapBitsB2()), (std::vector<u32>{ no5 }));
              EXPECT_EQ(Words(CharCliGetMapBitsE()), (std::vector<u32>{ ~0u }));
          } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.send();
        EXPECT_EQ(Dims(), c.dims);
        EXPECT_EQ(Bits(), c.bits);
        EXPECT_EQ(HeardOf(0x10000090), c.explored);
        EXPECT_EQ(g_dnFake.requests.size(), (size_t)c.requests);
        c.check();
    }
}

TEST_F(CharCliMapTest, ProgressBit149ChangesOnlyItsPair) {
    const u32 all[1] = { ~0u };
    const u32 counts[CHAR_PROGRESS_SETS] = { 1, 1, 1, 1, 1 };
    const u32 * words[CHAR_PROGRESS_SETS] = { all, all, all, all, all };
    struct Case {
        u32              flags;
        std::vector<u32> p1, p2, p3, p4;
    };
    const Case cases[] = {
        // The second pair: bit 5 set in P3, cleared in P4.
        { 0x4 | 0x1, { ~0u }, { ~0u }, { ~0u }, { ~0u & ~0x20u } },
        { 0x4 | 0x2, { ~0u }, { ~0u }, { ~0u & ~0x20u }, { ~0u } },
        // Flags 0 clears the bit in both P1 and P2.
        { 0x0, { ~0u & ~0x20u }, { ~0u & ~0x20u }, { ~0u }, { ~0u } },
        { 0x3, { ~0u }, { ~0u }, { ~0u }, { ~0u } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.flags);
        CharCliOnProgressBits(counts, words);
        Heard();
        CharCliOnProgressBit(5, c.flags);
        EXPECT_EQ(Words(CharCliGetMapBitsA1()), c.p1);
        EXPECT_EQ(Words(CharCliGetMapBitsA2()), c.p2);
        EXPECT_EQ(Words(CharCliGetMapInfo()), c.p3);
        EXPECT_EQ(Words(CharCliGetMapBitsB2()), c.p4);
        EXPECT_EQ(Words(CharCliGetMapBitsE()), (std::vector<u32>{ ~0u }));
        EXPECT_EQ(HeardOf(0x100000C7), 1u);
    }
}

TEST_F(CharCliMapTest, BandsFollowEachOtherAndStopAtTheirRows) {
    // Band 0: 32 1-bits. Band 1 (from word 16): 64 0-bits, 32 1-bits, one 0-bit.
    SendMap(32, 32, { 2, 0, 0, 31, 3, 0, 64, 31, 0 });
    EXPECT_EQ(Bits(), With(32, { { 0, ~0u }, { 18, ~0u } }));
    // 255 + 255 + 10 + 1 1-bits: the 9 beyond the band's 512 are dropped.
    SendMap(32, 32, { 4, 0, 0, 255, 255, 10 });
    std::vector<u32> full(32);
    std::fill(full.begin(), full.begin() + 16, ~0u);
    EXPECT_EQ(Bits(), full);
    // A final band of fewer than 16 rows is not decoded.
    SendMap(32, 20, { 2, 0, 0, 31, 2, 0, 0, 31 });
    EXPECT_EQ(Bits(), With(20, { { 0, ~0u } }));
}

TEST_F(CharCliMapTest, AWordHoldsOnlyOnceItsBitsAreComplete) {
    // 41 1-bits: the first word is complete, the second is not stored.
    SendMap(32, 16, { 2, 0, 0, 40 });
    EXPECT_EQ(Bits(), With(16, { { 0, ~0u } }));
}

TEST_F(CharCliMapTest, TheStreamMayComeInPiecesAndItsExcessIsNotKept) {
    // One band of a 512-wide map (256 words): a first run of no 0-bits, then
    // 256 runs of 32 bits (byte 31 each), 1-bits and 0-bits in turn. With
    // its length the stream is 259 bytes, over two 138s of 64 words.
    std::vector<u8> stream = { 257 & 0xFF, 257 >> 8, 0 };
    stream.insert(stream.end(), 256, 31);
    u32 length = (u32)stream.size();
    // Twelve bytes beyond the announced size come in the last message.
    stream.insert(stream.end(), 12, 0xFF);
    SendMap(512, 16, stream, length);
    std::vector<u32> expected(256);
    for (unsigned word = 0; word < 256; word += 2)
        expected[word] = ~0u;
    EXPECT_EQ(Bits(), expected);
    // The stream is done: more data belongs to no map.
    CTestLogCapture log;
    const u32 more[1] = { 0 };
    CharCliOnMapInitData(1, more);
    ExpectOneError(log, L"CharCliOnMapInitData (1 words): no explored map is being sent");
    EXPECT_EQ(Bits(), expected);
}

TEST_F(CharCliMapTest, MapsTheClientCannotHoldAreRefused) {
    SendMap(32, 16, { 3, 0, 0, 255, 0 });
    const std::vector<u32> kept = Bits();
    struct Case {
        u32 x, y, bytes;
    };
    const Case cases[] = {
        { 33, 16, 10 },                                 // no whole words
        { 16, 16, 10 },
        { CHAR_MAP_DIM_MAX + 32, 16, 10 },
        { 32, CHAR_MAP_DIM_MAX + 1, 10 },
        { 0x80000000, 0x80000000, 10 },                 // x * y overflows 32 bits
        { 32, 16, CHAR_MAP_INIT_BYTES_MAX + 1 },        // the announced size may not size a buffer
        { 32, 16, 0xFFFFFFFF },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y << ", " << c.bytes);
        CTestLogCapture log;
        CharCliOnMapInitStart(c.x, c.y, c.bytes);
        ExpectOneError(log, L"CharCliOnMapInitStart (");
        // What would follow is refused too.
        const u32 words[2] = { 0xFF000003, 0 };
        CharCliOnMapInitData(2, words);
        ExpectOneError(log, L"CharCliOnMapInitData (2 words): no explored map is being sent");
        EXPECT_EQ(Bits(), kept);
        EXPECT_EQ(Dims(), (std::vector<u32>{ 32, 16 }));
    }
    // A message longer than 138 can be, and the largest map there may be.
    CharCliOnMapInitStart(CHAR_MAP_DIM_MAX, 16, 4);
    CTestLogCapture log;
    static const u32 many[CHAR_MAP_INIT_WORDS_MAX + 1] = {};
    CharCliOnMapInitData(CHAR_MAP_INIT_WORDS_MAX + 1, many);
    ExpectOneError(log, L"CharCliOnMapInitData (65 words)");
    const u32 band[1] = { 0x1F000002 };
    CharCliOnMapInitData(1, band);
    EXPECT_EQ(Dims(), (std::vector<u32>{ CHAR_MAP_DIM_MAX, 16 }));
    ASSERT_EQ(Bits().size(), (size_t)CHAR_MAP_DIM_MAX / 2);
    EXPECT_EQ(Bits()[0], ~0u);
    EXPECT_EQ(Bits()[1], 0u);
}

TEST_F(CharCliMapTest, ARevealOutsideTheMapIsRefused) {
    SendMap(32, 16, {}, 0);
    Heard();
    for (auto [cx, cy] : { std::pair<u32, u32>{ 32, 0 }, { 0, 16 }, { 0xFFFFFFFF, 0xFFFFFFFF } }) {
        CTestLogCapture log;
        CharCliOnMapReveal(cx, cy);
        ExpectOneError(log, L"CharCliOnMapReveal (");
    }
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Bits(), With(16, {}));
}

//============================================================================
// Progress and location bits
//============================================================================
TEST_F(CharCliMapTest, BitSetsArriveWholeAndBitByBit) {
    const u32 a[2] = { 0x1, 0x2 }, b[1] = { 0x4 }, e[1] = { 0x8 };
    const u32   counts[CHAR_PROGRESS_SETS] = { 2, 1, 0, 1, 1 };
    const u32 * words[CHAR_PROGRESS_SETS]  = { a, b, nullptr, b, e };
    CharCliOnProgressBits(counts, words);
    EXPECT_EQ(Words(CharCliGetMapBitsA1()), (std::vector<u32>{ 0x1, 0x2 }));
    EXPECT_EQ(Words(CharCliGetMapInfo()), (std::vector<u32>{}));
    // Bit 2: P4 (1) and not P3; P2 (1) and not P1.
    EXPECT_EQ(CharCliMapBitGet(2), 1u);
    EXPECT_EQ(CharCliMapBitGet2(2), 1u);
    EXPECT_EQ(CharCliMapBitGet2(0), 2u);
    EXPECT_EQ(CharCliMapBitGet(900), 0u);
    CharCliOnUnlockBit(40, 7);
    EXPECT_EQ(Words(CharCliGetMapBitsE()), (std::vector<u32>{ 0x8, 0x100 }));
    const u32 l[1] = { 0x10 };
    CharCliOnLocationBits(1, l);
    CharCliOnLocationBit(33, 5, 6);
    EXPECT_EQ(Words(CharCliGetLocationBits()), (std::vector<u32>{ 0x10, 0x2 }));
    const std::vector<CqHeard> expected = {
        { 0x100000C7, {}, {} },
        { 0x100000C2, { 40, 7 }, {} },
        { 0x10000159, { 0, 1, 1, 4, 5, 0, 6 }, {} },
    };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliMapTest, BitIdsAndWordCountsBeyondTheirCapsAreRefused) {
    const u32 one[1] = { 0x1 };
    const u32   counts[CHAR_PROGRESS_SETS] = { 1, 1, 1, 1, 1 };
    const u32 * words[CHAR_PROGRESS_SETS]  = { one, one, one, one, one };
    CharCliOnProgressBits(counts, words);
    CharCliOnLocationBits(1, one);
    Heard();
    static const u32 many[CHAR_PROGRESS_WORDS_MAX + 1] = {};
    const u32   tooMany[CHAR_PROGRESS_SETS]   = { 0, 0, 0, 0, CHAR_PROGRESS_WORDS_MAX + 1 };
    const u32 * manyWords[CHAR_PROGRESS_SETS] = { many, many, many, many, many };
    struct Case {
        const wchar_t *       logged;
        std::function<void()> send;
    };
    const Case cases[] = {
        // A list that does not fit drops the message whole: P1 stays too.
        { L"CharCliOnProgressBits (33 words)", [&] { CharCliOnProgressBits(tooMany, manyWords); } },
        { L"CharCliOnLocationBits (33 words)", [] { CharCliOnLocationBits(CHAR_PROGRESS_WORDS_MAX + 1, many); } },
        { L"CharCliOnProgressBit (bit 1024)", [] { CharCliOnProgressBit(CHAR_PROGRESS_BITS_MAX, 0); } },
        { L"CharCliOnUnlockBit (bit 65535)", [] { CharCliOnUnlockBit(0xFFFF, 1); } },
        { L"CharCliOnLocationBit (bit 4294967295)", [] { CharCliOnLocationBit(0xFFFFFFFF, 1, 2); } },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        c.send();
        ExpectOneError(log, c.logged);
    }
    EXPECT_TRUE(Heard().empty());
    for (const TArray<u32> * bits : { CharCliGetMapBitsA1(), CharCliGetMapBitsA2(), CharCliGetMapInfo(),
                                      CharCliGetMapBitsB2(), CharCliGetMapBitsE(), CharCliGetLocationBits() })
        EXPECT_EQ(Words(bits), (std::vector<u32>{ 0x1 }));
    // The last bit below the cap is taken.
    CharCliOnProgressBit(CHAR_PROGRESS_BITS_MAX - 1, 0x1);
    EXPECT_EQ(CharCliMapBitGet2(CHAR_PROGRESS_BITS_MAX - 1), 2u);
}

//============================================================================
// The map position, the requested files and what a game's end keeps
//============================================================================
TEST_F(CharCliMapTest, TheMapPositionIsStoredWithItsFourthWordZero) {
    CharCliPoint position;
    CharCliGetMapPosition(&position);
    EXPECT_EQ(position.x, (float)HUGE_VAL);
    CharCliOnMapPosition(CharCliPoint{ 1.5f, 2.5f, 4, 77 });
    EXPECT_EQ(CharCliGetMapPosition(&position), &position);
    EXPECT_EQ(position.x, 1.5f);
    EXPECT_EQ(position.y, 2.5f);
    EXPECT_EQ(position.plane, 4u);
    EXPECT_EQ(position.word, 0u);
    const std::vector<CqHeard> expected = { { 0x100000A1, { CqFloat(1.5f), CqFloat(2.5f), 4, 0 }, {} } };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliMapTest, RequestedFilesGoOutOnceAGameInHighPriority) {
    CharCliOnFileNeeded(0x300);
    CharCliOnFileNeeded(0x100);
    CharCliOnFileNeeded(0x300);
    ASSERT_EQ(g_dnFake.requests.size(), 2u);
    EXPECT_EQ(g_dnFake.requests[0].baseIds, (std::vector<u32>{ 0x300 }));
    EXPECT_EQ(g_dnFake.requests[1].baseIds, (std::vector<u32>{ 0x100 }));
    EXPECT_EQ(g_dnFake.requests[0].flags,
              DownloadGetRequestFlags(DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_NO_DEPENDS));
    // A new game asks again.
    CharCliContextReset();
    CharCliOnFileNeeded(0x300);
    EXPECT_EQ(g_dnFake.requests.size(), 3u);
}

TEST_F(CharCliMapTest, AFileNeededWhileDownloadsAreStoppedIsDroppedAndAskedLater) {
    DownloadEnable(false);
    CTestLogCapture log;
    CharCliOnFileNeeded(0x300);
    ExpectOneError(log, L"CharCliOnFileNeeded (file 768)");
    DownloadEnable(true);
    CharCliOnFileNeeded(0x300);
    ASSERT_EQ(g_dnFake.requests.size(), 1u);
    EXPECT_EQ(g_dnFake.requests[0].baseIds, (std::vector<u32>{ 0x300 }));
}

TEST_F(CharCliMapTest, RequestedFilesStopAtTheirCap) {
    for (u32 file = 0; file < CHAR_FILES_REQUESTED_MAX; ++file)
        CharCliOnFileNeeded(file);
    g_dnFake.requests.clear();
    CTestLogCapture log;
    CharCliOnFileNeeded(CHAR_FILES_REQUESTED_MAX);
    ExpectOneError(log, L"CharCliOnFileNeeded (file 4096)");
    EXPECT_TRUE(g_dnFake.requests.empty());
}

TEST_F(CharCliMapTest, TheEndOfAGameKeepsTheMapAndTheBitsAndDropsAStreamHalfSent) {
    SendMap(32, 16, { 3, 0, 0, 255, 0 });
    const u32 one[1] = { 0x1 };
    const u32   counts[CHAR_PROGRESS_SETS] = { 1, 1, 1, 1, 1 };
    const u32 * words[CHAR_PROGRESS_SETS]  = { one, one, one, one, one };
    CharCliOnProgressBits(counts, words);
    CharCliOnLocationBits(1, one);
    CharCliOnMapInitStart(64, 16, 8);
    const u32 half[1] = { 0x00000006 };
    CharCliOnMapInitData(1, half);
    const std::vector<u32> kept = Bits();
    CharCliContextReset();
    EXPECT_EQ(Bits(), kept);
    EXPECT_EQ(Dims(), (std::vector<u32>{ 32, 16 }));
    for (const TArray<u32> * bits : { CharCliGetMapBitsA1(), CharCliGetMapBitsA2(), CharCliGetMapInfo(),
                                      CharCliGetMapBitsB2(), CharCliGetMapBitsE(), CharCliGetLocationBits() })
        EXPECT_EQ(Words(bits), (std::vector<u32>{ 0x1 }));
    // The rest of the stream belongs to the game that ended.
    CTestLogCapture log;
    CharCliOnMapInitData(1, half);
    ExpectOneError(log, L"CharCliOnMapInitData (1 words): no explored map is being sent");
    EXPECT_EQ(Bits(), kept);
}
