// GcAuthRecvTest: the authentication server's messages applied to waiting requests and client-wide tables.
#include "GcReqFixture.h"
#include "GcFilterList.h"
#include "TestUtil.h"

#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthFilter.h"
#include "Game/Net/Cli/GcApiForTest.h"

#include <algorithm>

namespace GcAuthRecvTests {

class GcAuthRecvTest : public GcReqTest {};

//============================================================================
// District counts
//============================================================================
TEST_F(GcAuthRecvTest, DistrictPastTheTableAddsToTheTotalOnly) {
    NetGameClientQueryDistrictCounts(100, 200, 300);
    u32 id = HeadId();
    GcAuthRecvMsg26 msg = ReqMsg<GcAuthRecvMsg26>(26);
    msg.transId        = id;
    const GcAuthDistrictCount entries[] = { { 0, 5 }, { 10, 7 }, { 11, 9 }, { 200, 1 } };
    msg.count = arrsize(entries);
    memcpy(msg.entries, entries, sizeof(entries));
    GcAuthRecv26(&msg, nullptr);

    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_DISTRICT_COUNTS);
    GcDistrictResult result = posts[0].As<GcDistrictResult>();
    EXPECT_EQ(result.result, 0u);
    EXPECT_EQ(result.args[0], 100u);
    EXPECT_EQ(result.args[1], 200u);
    EXPECT_EQ(result.args[2], 300u);
    EXPECT_EQ(result.total, 22u);
    u32 expected[11] = { 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7 };
    EXPECT_EQ(0, memcmp(result.districts, expected, sizeof(expected)));
}

TEST_F(GcAuthRecvTest, DistrictCountBeyondTheRecordIsBounded) {
    NetGameClientQueryDistrictCounts(1, 2, 3);
    GcAuthRecvMsg26 msg = ReqMsg<GcAuthRecvMsg26>(26);
    msg.transId        = HeadId();
    msg.count          = 0xFFFFFFFF; // more entries than the record can hold
    for (u32 i = 0; i < GC_AUTH_DISTRICTS; ++i)
        msg.entries[i] = { i, 1 };
    GcAuthRecv26(&msg, nullptr);
    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].As<GcDistrictResult>().total, (u32)GC_AUTH_DISTRICTS);
}

//============================================================================
// Join: message 9 in any state
//============================================================================
TEST_F(GcAuthRecvTest, GameServerAnswerCompletesAJoinNotYetSent) {
    ReqWorld::status = GC_STATUS_PENDING; // the session is still being made
    u8 charId[16] = { 7 }, target[16] = { 8 };
    NetGameClientJoinGame(2, 30, 1, 4, L"Ann Lee", charId, target, 9);
    u32 id = HeadId();
    ASSERT_EQ(GcTransHead()->m_state, (u32)GC_TRANS_STATE_CONNECTING);

    GcAuthRecvMsg9 msg = ReqMsg<GcAuthRecvMsg9>(9);
    msg.transId       = id;
    msg.first         = 31;
    msg.second        = 2;
    msg.third         = 99;
    memset(msg.address, 0x5A, sizeof(msg.address));
    GcAuthRecv9(&msg, nullptr);

    auto & posts = Posts();
    ASSERT_GE(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_JOIN_GAME);
    GcJoinResult result = posts[0].As<GcJoinResult>();
    EXPECT_EQ(result.result, 0u);
    EXPECT_EQ(result.gameType, 2u);
    EXPECT_EQ(result.map, 31u);
    EXPECT_EQ(result.number, 2u);
    EXPECT_EQ(result.region, 4u);
    EXPECT_EQ(result.value, 9u);
    EXPECT_EQ(result.third, 99u);
    EXPECT_EQ(result.serverAddress[23], 0x5A);
    EXPECT_EQ(result.charId[0], 7);
    EXPECT_EQ(result.targetId[0], 8);
    EXPECT_EQ(NetGameClientGetRegion(), 4u);
    EXPECT_EQ(GcTransHead(), nullptr);
}

//============================================================================
// Chat-filter list
//============================================================================
std::string Words (const char * text, unsigned repeat) {
    std::string out;
    for (unsigned i = 0; i < repeat; ++i)
        out += text;
    return out;
}

struct FilterCase {
    const char * name;
    std::string  list;      // what the server sends, cut in chunks of 4,096
    bool         stored;    // file 10 takes the plain bytes below, the check value their CRC
    bool         deleted;   // file 10 is gone
    std::string  plain = {};
};

void PrintTo (const FilterCase & c, std::ostream * os) {
    *os << c.name;
}

const std::string s_filterPlain = Words("gloam wretch fen ", 300);

const FilterCase s_filterCases[] = {
    { "CompressedListIsStoredWithItsCrc", GcFilterListMake(s_filterPlain), true, false, s_filterPlain },
    { "ListStoredRawIsStored", GcFilterListMake("short"), true, false, "short" },
    { "SizeZeroListDeletesTheFile", GcFilterListMake(""), false, true },
    { "SevenBytesAreDropped", std::string("\x05\0\0\0\1\2\3", 7), false, false },
    { "WrongCrcIsDropped", GcFilterListMake(s_filterPlain, 1), false, false },
    { "PlainSizeAboveTheLimitIsDropped",
      [] {
          std::string list = GcFilterListMake("abcd");
          u32 huge = 0x8001;
          memcpy(list.data(), &huge, 4);
          return list;
      }(),
      false, false },
    { "CorruptStreamIsDropped",
      [] {
          std::string list = GcFilterListMake(s_filterPlain);
          for (size_t i = 8; i < list.size(); i += 3)
              list[i] = (char)(list[i] ^ 0x5D);
          return list;
      }(),
      false, false },
    { "ListOneBytePastTheCapIsDropped", std::string(GC_FILTER_LIST_MAX, '\0') + "x", false, false },
    // A valid list followed by far more than any list takes.
    { "ListFarPastTheCapIsDropped", GcFilterListMake("short") + std::string(3 * GC_FILTER_LIST_MAX, 'z'), false, false },
};

class GcFilterListTest : public GcReqTest, public ::testing::WithParamInterface<FilterCase> {
protected:
    void SetUp () override {
        GcReqTest::SetUp();
        m_root = TestScratchFolder(L"GcFilterScratch");
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_root + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr);
        FileArchiveSetDefault(m_archive);
        // A list from an earlier run.
        HFile file = FileOpenId(10, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(FileWrite(file, "old list", 8));
        HandleClose(file);
        GcAuthCmdSetFilterCheckValue(0x0DDC0DE);
    }
    void TearDown () override {
        m_buffer.Free();
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        GcAuthCmdSetFilterCheckValue(0);
        GcReqTest::TearDown();
        TestRemoveTree(m_root);
    }

    std::string File10 () {
        HFile file = FileOpenId(10, FILE_OPEN_READ, nullptr);
        if (!file)
            return "<none>";
        unsigned     bytes = 0;
        const void * data  = FileRead(file, &bytes);
        std::string  text((const char *)data, bytes);
        FileReadRelease(file, data);
        HandleClose(file);
        return text;
    }

    std::wstring m_root;
    HArchive     m_archive = nullptr;
    TArray<u8>   m_buffer;
};

TEST_P(GcFilterListTest, List) {
    const FilterCase & c = GetParam();
    EXPECT_EQ(NetGameClientGetChatFilterValue(), -1);
    for (size_t at = 0; at < c.list.size(); at += GC_AUTH_FILTER_CHUNK) {
        size_t bytes = std::min<size_t>(GC_AUTH_FILTER_CHUNK, c.list.size() - at);
        GcAuthRecvFilterChunk(&m_buffer, c.list.data() + at, (unsigned)bytes);
        // Collecting stops one byte past the most a valid list takes.
        EXPECT_LE(m_buffer.Count(), (unsigned)GC_FILTER_LIST_MAX + 1);
    }
    EXPECT_TRUE(Posts().empty());
    GcAuthRecvFilterChunk(&m_buffer, nullptr, 0);

    if (c.stored) {
        u32 crc;
        memcpy(&crc, c.list.data() + 4, 4);
        EXPECT_EQ(File10(), c.plain);
        EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), crc);
    } else if (c.deleted) {
        EXPECT_EQ(File10(), "<none>");
        EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), 0u); // the CRC of nothing
    } else {
        EXPECT_EQ(File10(), "old list");
        EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), 0x0DDC0DEu);
    }
    EXPECT_EQ(Kinds(), std::vector<u32>({ GC_KIND_FILTER }));
    EXPECT_EQ(NetGameClientGetChatFilterValue(), 0);
    EXPECT_EQ(m_buffer.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, GcFilterListTest, ::testing::ValuesIn(s_filterCases),
                         [](const auto & info) { return std::string(info.param.name); });

TEST(GcAuthFilterDecode, HeaderShorterThanEightBytesIsRefused) {
    TArray<u8> plain;
    u32        crc = 1;
    for (unsigned bytes = 0; bytes < GC_FILTER_HEADER_BYTES; ++bytes) {
        u8 zero[8] = {};
        EXPECT_FALSE(GcAuthFilterDecode(zero, bytes, &plain, &crc)) << bytes;
        EXPECT_EQ(plain.Count(), 0u);
    }
}

//============================================================================
// Store catalogue
//============================================================================
TEST_F(GcAuthRecvTest, CatalogueOfMoreThan128ItemsEndsWithTenAndKeepsTheFirst) {
    NetGameClientShopCatalog();
    u32 id = HeadId();
    GcAuthRecvMsg29 head = ReqMsg<GcAuthRecvMsg29>(29);
    head.transId        = id;
    head.currency       = 2;
    head.discount       = 1;
    for (u32 n = 0; n < 129; ++n) {
        GcAuthRecvMsg35 item = ReqMsg<GcAuthRecvMsg35>(35);
        item.transId        = id;
        item.itemId         = 1000 + n;
        item.values1[0]     = (float)n;
        item.values3[3]     = (float)n + 0.5f;
        swprintf(item.text, GC_AUTH_ITEM_TEXT_CHARS, L"item %u", n);
        GcAuthRecv35(&item, nullptr);
    }
    // The catalogue already ended: the head message finds no waiting request.
    GcAuthRecv29(&head, nullptr);

    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_SHOP_CATALOG);
    EXPECT_EQ(posts[0].bytes.size(), sizeof(GcCatalogResult));
    GcCatalogResult * result = (GcCatalogResult *)posts[0].bytes.data();
    EXPECT_EQ(result->result, (u32)GC_ERROR_CATALOG_FULL);
    EXPECT_EQ(result->itemCount, 128u);
    EXPECT_EQ(result->currency, 0u);
    EXPECT_EQ(result->itemIds[0], 1000u);
    EXPECT_EQ(result->itemIds[127], 1127u);
    EXPECT_EQ(result->columns[0][0][5], 5.0f);
    EXPECT_EQ(result->columns[2][3][127], 127.5f);
    EXPECT_EQ(std::wstring(result->texts[127]), L"item 127");
}

TEST_F(GcAuthRecvTest, CatalogueHeadCompletesWithItsCodes) {
    NetGameClientShopCatalog();
    u32 id = HeadId();
    struct { u32 currency, discount, expectCurrency, expectDiscount; } cases[] = {
        { 3, 1, 3, 1 },
        { 4, 1, 0, 0 }, // no code the store knows: refused
    };
    for (auto & c : cases) {
        if (!GcTransHead()) {
            NetGameClientShopCatalog();
            id = HeadId();
        }
        GcAuthRecvMsg29 head = ReqMsg<GcAuthRecvMsg29>(29);
        head.transId        = id;
        head.currency       = c.currency;
        head.discount       = c.discount;
        GcAuthRecv29(&head, nullptr);
        ReqWorld::posts.clear();
        auto & posts = Posts();
        ASSERT_EQ(posts.size(), 1u);
        GcCatalogResult * result = (GcCatalogResult *)posts[0].bytes.data();
        EXPECT_EQ(result->result, 0u);
        EXPECT_EQ(result->currency, c.expectCurrency);
        EXPECT_EQ(result->discount, c.expectDiscount);
    }
}

//============================================================================
// Rights
//============================================================================
TEST_F(GcAuthRecvTest, RightsUpdateSortsTheTableAndPosts26) {
    GcAuthRecvMsg24 msg = ReqMsg<GcAuthRecvMsg24>(24);
    const u8 access[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    memcpy(msg.accessMask, access, 8);
    memset(msg.rightsMask, 0xF0, 8);
    const GcRightEntry rights[] = { { 40, 1 }, { 3, 2 }, { 900, 3 }, { 1, 4 }, { 65535, 5 }, { 17, 6 } };
    msg.rightsBytes = sizeof(rights) + 2; // a torn last entry is no entry
    memcpy(msg.rights, rights, sizeof(rights));
    GcAuthRecv24(&msg, nullptr);

    struct { u32 id, count; } lookups[] = { { 1, 4 }, { 3, 2 }, { 17, 6 }, { 40, 1 }, { 900, 3 }, { 65535, 5 },
                                            { 0, 0 }, { 2, 0 }, { 41, 0 }, { 70000, 0 } };
    for (auto & l : lookups)
        EXPECT_EQ(NetGameClientGetRightCount(l.id), l.count) << l.id;
    EXPECT_EQ(NetGameClientGetAccessMask(), 0x0807060504030201ull);
    EXPECT_EQ(NetGameClientGetRightsMask(), 0xF0F0F0F0F0F0F0F0ull);
    EXPECT_EQ(Kinds(), std::vector<u32>({ GC_KIND_RIGHTS }));
}

TEST(GcAccountSortRights, SortsAnyOrder) {
    std::vector<std::vector<u16>> cases = {
        {},
        { 5 },
        { 2, 1 },
        { 3, 3, 3, 3 },
        { 1, 2, 3, 4, 5, 6, 7 },
        { 9, 8, 7, 6, 5, 4, 3, 2, 1 },
        { 4, 1, 4, 1, 4, 1, 0, 65535 },
    };
    std::vector<u16> many;
    for (u32 i = 0; i < 50; ++i)
        many.push_back((u16)((i * 7919) % 61));
    cases.push_back(many);
    for (const auto & ids : cases) {
        std::vector<GcRightEntry> entries;
        for (size_t i = 0; i < ids.size(); ++i)
            entries.push_back({ ids[i], (u16)i });
        GcAccountSortRights(entries.data(), (unsigned)entries.size());
        std::vector<u16> sorted(ids);
        std::sort(sorted.begin(), sorted.end());
        std::vector<u16> got;
        for (auto & e : entries) {
            got.push_back(e.id);
            EXPECT_EQ(ids[e.count], e.id); // every entry kept its count
        }
        EXPECT_EQ(got, sorted);
    }
}

//============================================================================
// Notes
//============================================================================
TEST_F(GcAuthRecvTest, NotesReadBackByKey) {
    GcAuthRecvMsg16 first = ReqMsg<GcAuthRecvMsg16>(16);
    first.value          = 3;
    first.unixTime       = 0;
    memset(first.key, 0x31, 16);
    ReqCopy(first.name1, L"Ann Lee", GC_AUTH_NAME_CHARS);
    ReqCopy(first.name2, L"Bo Vale", GC_AUTH_NAME_CHARS);
    ReqCopy(first.text, L"see you at dusk", GC_AUTH_TEXT_CHARS);
    GcAuthRecv16(&first, nullptr);
    GcAuthRecvMsg18 second = first;
    second.id             = 18;
    second.value          = 4;
    second.unixTime       = 86400;
    second.key[15]        = 0x32; // differs in the last word only
    GcAuthRecv18(&second, nullptr);

    GcNoteRecord note;
    ASSERT_TRUE(NetGameClientLookupInfo(first.key, &note));
    EXPECT_EQ(note.value, 3u);
    EXPECT_EQ(note.fileTime, 116444736000000000ull);
    EXPECT_EQ(std::wstring(note.name1), L"Ann Lee");
    EXPECT_EQ(std::wstring(note.name2), L"Bo Vale");
    EXPECT_EQ(std::wstring(note.text), L"see you at dusk");
    ASSERT_TRUE(NetGameClientLookupInfo(second.key, &note));
    EXPECT_EQ(note.value, 4u);
    EXPECT_EQ(note.fileTime, 116444736000000000ull + 86400ull * 10000000ull);
    u8 unknown[16] = {};
    EXPECT_FALSE(NetGameClientLookupInfo(unknown, &note));

    // Only the announced note is posted, with its key.
    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_NOTE);
    EXPECT_EQ(posts[0].bytes, std::vector<u8>(second.key, second.key + 16));
}

struct NoteCountCase {
    const char *     name;
    unsigned         notes;
    u32              value;
    std::vector<u32> kinds;
    u32              firstWord;
};

TEST_F(GcAuthRecvTest, Message19PostsTheCountOrTheValue) {
    const NoteCountCase cases[] = {
        { "ZeroWithNoNotesPostsNothing", 0, 0, {}, 0 },
        { "ZeroWithNotesPostsTheirNumber", 2, 0, { GC_KIND_NOTE_COUNT }, 2 },
        { "AValuePostsItAsAMessage", 2, 5, { GC_KIND_MESSAGE }, 5 },
    };
    for (const NoteCountCase & c : cases) {
        SCOPED_TRACE(c.name);
        GcAccountResetForTest();
        ReqWorld::posts.clear();
        for (unsigned i = 0; i < c.notes; ++i) {
            GcAuthRecvMsg16 note = ReqMsg<GcAuthRecvMsg16>(16);
            note.key[0]          = (u8)i;
            GcAuthRecv16(&note, nullptr);
        }
        GcAuthRecvMsg19 msg = ReqMsg<GcAuthRecvMsg19>(19);
        msg.value          = c.value;
        GcAuthRecv19(&msg, nullptr);
        auto & posts = Posts();
        std::vector<u32> kinds;
        for (auto & p : posts)
            kinds.push_back(p.kind);
        EXPECT_EQ(kinds, c.kinds);
        if (!posts.empty()) {
            EXPECT_EQ(posts[0].Word(0), c.firstWord);
        }
        if (c.value) {
            EXPECT_EQ(posts[0].bytes.size(), sizeof(GcMessageNotice));
        }
    }
}

//============================================================================
// Notices
//============================================================================
TEST_F(GcAuthRecvTest, NoticesArePostedWithTheirRecords) {
    GcAuthRecvMsg11 friendMsg = ReqMsg<GcAuthRecvMsg11>(11);
    friendMsg.value          = 2;
    friendMsg.friendId[0]    = 0x44;
    ReqCopy(friendMsg.name, L"Ann Lee", GC_AUTH_NAME_CHARS);
    ReqCopy(friendMsg.secondName, L"Bo Vale", GC_AUTH_NAME_CHARS);
    GcAuthRecv11(&friendMsg, nullptr);

    GcAuthRecvMsg12 text = ReqMsg<GcAuthRecvMsg12>(12);
    text.value          = 6;
    ReqCopy(text.name, L"Ann Lee", GC_AUTH_NAME_CHARS);
    ReqCopy(text.text, L"hello", GC_AUTH_TEXT_CHARS);
    GcAuthRecv12(&text, nullptr);

    GcAuthRecvMsg13 message = ReqMsg<GcAuthRecvMsg13>(13);
    message.value          = 8;
    message.secondValue    = 9;
    ReqCopy(message.text1, L"one", GC_AUTH_TEXT_CHARS);
    ReqCopy(message.text2, L"two", GC_AUTH_TEXT_CHARS);
    GcAuthRecv13(&message, nullptr);

    GcAuthRecvMsg32 player = ReqMsg<GcAuthRecvMsg32>(32);
    player.value          = 1;
    player.second         = 2;
    player.third          = 3;
    player.fourth         = 4;
    ReqCopy(player.name, L"Cy Moor", GC_AUTH_NAME_CHARS);
    GcAuthRecv32(&player, nullptr);
    player.id = 33;
    GcAuthRecv33(&player, nullptr);

    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_FRIEND_NOTICE);
    ASSERT_EQ(posts[0].bytes.size(), 100u);
    GcFriendNotice notice = posts[0].As<GcFriendNotice>();
    EXPECT_EQ(notice.value, 2u);
    EXPECT_EQ(notice.friendId[0], 0x44);
    EXPECT_EQ(std::wstring(notice.secondName), L"Bo Vale");

    EXPECT_EQ(posts[1].kind, (u32)GC_KIND_TEXT);
    EXPECT_EQ(posts[1].bytes.size(), 5u * 2 + 46);
    GcTextNotice textNotice = posts[1].As<GcTextNotice>();
    EXPECT_EQ(textNotice.value, 6u);
    EXPECT_EQ(std::wstring(textNotice.name), L"Ann Lee");
    EXPECT_EQ(std::wstring(textNotice.text), L"hello");

    EXPECT_EQ(posts[2].kind, (u32)GC_KIND_MESSAGE);
    ASSERT_EQ(posts[2].bytes.size(), 2056u);
    GcMessageNotice * m = (GcMessageNotice *)posts[2].bytes.data();
    EXPECT_EQ(m->secondValue, 9u);
    EXPECT_EQ(std::wstring(m->text2), L"two");

    for (unsigned i = 3; i < 5; ++i) {
        EXPECT_EQ(posts[i].kind, i == 3 ? (u32)GC_KIND_PLAYER_40 : (u32)GC_KIND_PLAYER_41);
        ASSERT_EQ(posts[i].bytes.size(), 56u);
        GcPlayerRecord p = posts[i].As<GcPlayerRecord>();
        EXPECT_EQ(std::wstring(p.name), L"Cy Moor");
        EXPECT_EQ(p.value, 1u);
        EXPECT_EQ(p.third, 3u);
        EXPECT_EQ(p.fourth, 4u);
        EXPECT_EQ(p.second, 2u);
    }
}

TEST_F(GcAuthRecvTest, FriendTextNamesTheResultAndMessage10PostsWhileOneWaits) {
    u8 friendId[16] = { 0x66 };
    NetGameClientFriendChange(friendId, L"Old Name", 1);
    u32 id = HeadId();
    GcAuthRecvMsg4 text = ReqMsg<GcAuthRecvMsg4>(4);
    text.transId       = id;
    GcAuthRecv4(&text, nullptr); // empty: the name stays
    ReqCopy(text.text, L"New Name", GC_AUTH_LONG_TEXT_CHARS);
    GcAuthRecv4(&text, nullptr);
    GcAuthRecvMsg10 notice = ReqMsg<GcAuthRecvMsg10>(10);
    notice.transId        = id;
    notice.value          = 3;
    ReqCopy(notice.name, L"Dee Fern", GC_AUTH_NAME_CHARS);
    GcAuthRecv10(&notice, nullptr);
    notice.transId = id + 1; // no such request: nothing
    GcAuthRecv10(&notice, nullptr);
    Complete(id, 0);

    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_FRIEND);
    GcFriendResult early = posts[0].As<GcFriendResult>();
    EXPECT_EQ(early.listKind, 3u);
    EXPECT_EQ(std::wstring(early.charName), L"Dee Fern");
    EXPECT_EQ(early.friendName[0], 0);
    GcFriendResult result = posts[1].As<GcFriendResult>();
    EXPECT_EQ(posts[1].kind, (u32)GC_KIND_FRIEND);
    EXPECT_EQ(result.listKind, 1u);
    EXPECT_EQ(result.friendId[0], 0x66);
    EXPECT_EQ(std::wstring(result.friendName), L"New Name");
}

TEST_F(GcAuthRecvTest, AddressMessageEndsTheRequestWithItsResult) {
    NetGameClientSelectCharacter(L"Ann Lee");
    u32 id = HeadId();
    GcAuthRecvMsg8 msg = ReqMsg<GcAuthRecvMsg8>(8);
    msg.transId       = id;
    msg.value         = 12;
    msg.result        = 0;
    memset(msg.address, 0x7E, sizeof(msg.address));
    GcAuthRecv8(&msg, nullptr);
    auto & posts = Posts();
    ASSERT_GE(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_SELECT_CHARACTER);
    GcSelectResult result = posts[0].As<GcSelectResult>();
    EXPECT_EQ(result.value, 12u);
    EXPECT_EQ(result.serverAddress[0], 0x7E);
    EXPECT_EQ(std::wstring(result.charName), L"Ann Lee");
}

//============================================================================
// Dropped messages
//============================================================================
struct DropCase {
    const char * name;
    void (*make)();                 // the request the message is not for
    bool         connecting;        // left waiting for its server (state 2)
    void (*send)(u32 transId);      // the message, given the request's id
};

// A message for the transaction id and nothing else, as its handler gets it.
template <class T, u32 ID, bool (*HANDLER)(const void *, void *)>
void SendTo (u32 id) {
    T msg       = ReqMsg<T>(ID);
    msg.transId = id;
    HANDLER(&msg, nullptr);
}

void SendSummary (u32 id) {
    GcAuthRecvMsg7 msg = ReqMsg<GcAuthRecvMsg7>(7);
    msg.transId        = id;
    ReqCopy(msg.charName, L"Ann Lee", GC_AUTH_NAME_CHARS);
    GcAuthRecv7(&msg, nullptr);
}
void SendStatus (u32 id) {
    GcAuthRecvMsg20 msg = ReqMsg<GcAuthRecvMsg20>(20);
    msg.transId         = id;
    msg.accountStatus   = 9;
    GcAuthRecv20(&msg, nullptr);
}
void MakeSelect () { NetGameClientSelectCharacter(L"Ann Lee"); }
void MakeCatalog () { NetGameClientShopCatalog(); }

const DropCase s_dropCases[] = {
    { "CompletionForAnUnknownId", MakeSelect, false, [](u32 id) { SendTo<GcAuthRecvMsg3, 3, GcAuthRecv3>(id + 1); } },
    { "CompletionWhileConnecting", MakeSelect, true, SendTo<GcAuthRecvMsg3, 3, GcAuthRecv3> },
    { "Completion27WhileConnecting", MakeSelect, true, SendTo<GcAuthRecvMsg27, 27, GcAuthRecv27> },
    { "AddressWhileConnecting", MakeSelect, true, SendTo<GcAuthRecvMsg8, 8, GcAuthRecv8> },
    { "SummaryForAnotherType", MakeSelect, false, SendSummary },
    { "StatusForAnotherType", MakeSelect, false, SendStatus },
    { "JoinAnswerForAnotherType", MakeSelect, false, SendTo<GcAuthRecvMsg9, 9, GcAuthRecv9> },
    { "DistrictsForAnotherType", MakeSelect, false, SendTo<GcAuthRecvMsg26, 26, GcAuthRecv26> },
    { "ItemForAnotherType", MakeSelect, false, SendTo<GcAuthRecvMsg35, 35, GcAuthRecv35> },
    { "CatalogueHeadWhileConnecting", MakeCatalog, true, SendTo<GcAuthRecvMsg29, 29, GcAuthRecv29> },
    { "ItemWhileConnecting", MakeCatalog, true, SendTo<GcAuthRecvMsg35, 35, GcAuthRecv35> },
};

void PrintTo (const DropCase & c, std::ostream * os) {
    *os << c.name;
}

class GcDropTest : public GcReqTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(GcDropTest, MessageChangesNothing) {
    const DropCase & c = GetParam();
    if (c.connecting)
        ReqWorld::status = GC_STATUS_PENDING;
    c.make();
    GcTrans * trans = GcTransHead();
    ASSERT_NE(trans, nullptr);
    u32 state = trans->m_state;
    c.send(trans->m_transId);
    EXPECT_EQ(trans->m_state, state);
    EXPECT_EQ(trans->m_error, 0u);
    EXPECT_TRUE(Posts().empty());
    EXPECT_EQ(GcTransHead(), trans);
    GcCharSummary summary;
    EXPECT_FALSE(NetGameClientGetCharacter(0, &summary));
    EXPECT_EQ(GcAccountStatus(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, GcDropTest, ::testing::ValuesIn(s_dropCases),
                         [](const auto & info) { return std::string(info.param.name); });

} // namespace GcAuthRecvTests
