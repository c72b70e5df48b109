// GcAuthTablesTest: every authentication-server message and every account request driven through the authentication peer.
// Runs against tests/peers/auth_peer.py (CTest entry GcAuthPeerTests) and skips without it.
#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Crc.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcTrans.h"
#include "GcAuthPeerFixture.h"
#include "GcFilterList.h"

#include <string>
#include <vector>

namespace {

const u8 s_id[16]    = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
const u8 s_other[16] = { 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0 };
const u8 s_address[24] = { 2, 0, 0x17, 0xE0, 127, 0, 0, 9, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4 };

const std::string s_idText      = PeerBytes(s_id, sizeof(s_id));
const std::string s_otherText   = PeerBytes(s_other, sizeof(s_other));
const std::string s_addressText = PeerBytes(s_address, sizeof(s_address));

std::string FloatsText (float a, float b, float c, float d) {
    const float values[4] = { a, b, c, d };
    return PeerBytes(values, sizeof(values));
}

// The line with "$T" replaced by the id and "$N" by the id after it.
std::string WithIds (std::string line, u32 id) {
    const std::string ids[2] = { std::to_string(id), std::to_string(id + 1) };
    const char *      keys[2] = { "$T", "$N" };
    for (unsigned k = 0; k < 2; ++k) {
        for (size_t at; (at = line.find(keys[k])) != std::string::npos;)
            line.replace(at, 2, ids[k]);
    }
    return line;
}

std::wstring Wide (const wchar_t * text) {
    return std::wstring(text);
}

bool Same (const void * a, const void * b, unsigned bytes) {
    return memcmp(a, b, bytes) == 0;
}

// Words in an order that does not repeat soon, so the list stays large
// after compression and needs several chunks.
std::string FilterWords () {
    const char * words[] = { "gloam ", "wretch ", "fen ", "murk ", "bile ", "sod ", "knave ", "cur " };
    std::string  out;
    u32          seed = 12345;
    while (out.size() < 9000) {
        seed = seed * 1103515245 + 12345;
        out += words[(seed >> 16) & 7];
        out += (char)('a' + (seed >> 24) % 26);
    }
    return out;
}

// Message 23 chunks of at most the given size, then the empty chunk that ends the list.
std::vector<std::string> FilterChunks (const std::string & list, size_t chunk) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < list.size(); at += chunk) {
        std::string part = list.substr(at, chunk);
        lines.push_back("23 " + PeerBytes(part.data(), (unsigned)part.size()));
    }
    lines.push_back("23 x");
    return lines;
}

u64 FileTimeOfUnix (u64 seconds) {
    return (seconds + 11644473600ull) * 10000000ull;
}

// The posts the screens see: without the connection layer's own
// notifications, and without kind 43, which a session change (log-in, join)
// posts besides its result.
void KeepResults () {
    std::vector<AuthPost> posts;
    for (const AuthPost & post : g_authPosts) {
        bool connection = post.kind >= GC_CONN_FAILED && post.kind <= GC_CONN_DATA;
        if (!connection && post.kind != GC_KIND_AUTH_READY)
            posts.push_back(post);
    }
    g_authPosts = posts;
}

} // namespace

//============================================================================
// The server's messages
//============================================================================
// Each row makes its request (when it needs a waiting one; the transaction id
// is read off the request's message at the peer), has the peer send the
// messages ("$T" the request's id, "$N" the id after it), waits until the
// client handled them, and checks the posts and the client's tables.
TEST_F(GcAuthPeerTest, GcAuthPeerServerMessagesTable) {
    struct Row {
        const char *                     what;
        std::function<void()>            request;
        std::vector<std::string>         messages;
        std::function<void(u32 transId)> check;
    };
    static const u8 userId[16] = { 0x31 };
    static const u8 token[16]  = { 0x32 };
    auto logIn = [] { GcPortalLoginTransCreate(userId, token, L"Portal", L"", L"ann@example.com", false); };
    auto resend = [] { NetGameClientResendEmail(); };
    auto none = [this] { EXPECT_EQ(Kinds(), std::vector<u32>{}); };

    const std::string zero8  = "x0000000000000000";
    const std::string filterPlain = FilterWords();
    const std::string filterList  = GcFilterListMake(filterPlain);
    ASSERT_GT(filterList.size(), 2000u);
    const u32 filterCrc = CrcUpdate(0, filterPlain.data(), filterPlain.size());
    u8 noteKey[16] = { 0x4E, 1 };
    u8 noteKey2[16] = { 0x4E, 2 };
    CTestLogCapture log;

    std::vector<std::string> catalogueItems;
    for (u32 i = 0; i < 129; ++i) {
        catalogueItems.push_back("35 $T " + std::to_string(1000 + i) + " " + FloatsText((float)i, 0, 0, 0) + " " +
                                 FloatsText(0, 0, 0, 0) + " " + FloatsText(0, 0, 0, 0) + " sItem");
    }
    catalogueItems.push_back("29 $T 1 1"); // too late: the transaction ended

    std::vector<std::string> filterMessages = FilterChunks(filterList, 1000);
    // The chunks of the next list make a new one: the buffer was emptied.
    std::vector<std::string> emptyList = FilterChunks(GcFilterListMake(""), 4096);

    const std::vector<Row> rows = {
        { "0 is ignored", nullptr, { "0 77" }, [&](u32) { none(); } },
        { "2 is logged only", nullptr, { "2 5 3" },
          [&](u32) {
              none();
              EXPECT_EQ(log.Count(L"Gc::RecvAuthSrv_BetaInviteCount"), 1);
          } },
        { "3 completes with the server's code", resend, { "3 $T 42" },
          [&](u32) {
              ASSERT_NE(LastPost(17), nullptr);
              EXPECT_EQ(LastPost(17)->Word(), 42u);
          } },
        { "27 completes any type", resend, { "27 $T 5 6 9" },
          [&](u32) {
              ASSERT_NE(LastPost(17), nullptr);
              EXPECT_EQ(LastPost(17)->Word(), 9u);
          } },
        { "27 puts its two values into the log-in result", logIn, { "27 $T 5 6 0" },
          [&](u32) {
              ASSERT_NE(LastPost(14), nullptr);
              GcLoginResult login = LastPost(14)->As<GcLoginResult>();
              EXPECT_EQ(login.result, 0u);
              EXPECT_EQ(login.completion[0], 5u);
              EXPECT_EQ(login.completion[1], 6u);
              EXPECT_EQ(Wide(login.accountName), L"ann@example.com");
          } },
        { "4 replaces the friend name of an add", [] { NetGameClientFriendAdd(L"Ann", L"Bo", 2); },
          { "4 $T sBob%20Real", "3 $T 0" },
          [&](u32) {
              ASSERT_NE(LastPost(38), nullptr);
              GcFriendResult result = LastPost(38)->As<GcFriendResult>();
              EXPECT_EQ(result.result, 0u);
              EXPECT_EQ(result.listKind, 2u);
              EXPECT_EQ(Wide(result.charName), L"Ann");
              EXPECT_EQ(Wide(result.friendName), L"Bob Real");
          } },
        { "4 replaces the name of an update", [] { NetGameClientFriendUpdate(s_id, L"Bo"); },
          { "4 $T sCy", "3 $T 0" },
          [&](u32) {
              ASSERT_NE(LastPost(39), nullptr);
              GcFriendUpdateResult result = LastPost(39)->As<GcFriendUpdateResult>();
              EXPECT_TRUE(Same(result.friendId, s_id, 16));
              EXPECT_EQ(Wide(result.name), L"Cy");
          } },
        { "4 with an empty text keeps the name", [] { NetGameClientFriendUpdate(s_id, L"Bo"); },
          { "4 $T s", "3 $T 0" },
          [&](u32) {
              ASSERT_NE(LastPost(39), nullptr);
              EXPECT_EQ(Wide(LastPost(39)->As<GcFriendUpdateResult>().name), L"Bo");
          } },
        { "4 for a request that is no friend request is ignored", resend, { "4 $T sText", "3 $T 0" },
          [&](u32) {
              ASSERT_NE(LastPost(17), nullptr);
              EXPECT_EQ(LastPost(17)->data.size(), sizeof(GcCodeResult));
          } },
        { "7 makes or replaces the summaries of a log-in", logIn,
          { "7 $T " + s_idText + " 9 sKim x010203", "7 $T " + s_otherText + " 4 sLee x",
            "7 $T " + s_otherText + " 8 sKim x0405", "3 $T 0" },
          [&](u32) {
              GcCharSummary summary;
              ASSERT_TRUE(NetGameClientGetCharacter(0, &summary));
              EXPECT_EQ(Wide(summary.name), L"Kim");
              EXPECT_EQ(summary.value, 8u);
              EXPECT_EQ(summary.state, 0u);
              EXPECT_EQ(summary.dataBytes, 2u);
              EXPECT_EQ(summary.data[0], 4);
              EXPECT_EQ(summary.data[1], 5);
              EXPECT_EQ(summary.data[2], 0) << "the replaced summary's data is gone";
              EXPECT_TRUE(Same(summary.charId, s_other, 16));
              ASSERT_TRUE(NetGameClientGetCharacter(1, &summary));
              EXPECT_EQ(Wide(summary.name), L"Lee");
              EXPECT_EQ(summary.value, 4u);
              EXPECT_FALSE(NetGameClientGetCharacter(2, &summary));
              // No character was named: the first of the list is the current one.
              NetGameClientGetCharacterByName(nullptr, &summary);
              EXPECT_EQ(Wide(summary.name), L"Kim");
          } },
        { "7 for another request is ignored", resend, { "7 $T " + s_idText + " 9 sZed x01", "3 $T 0" },
          [&](u32) {
              GcCharSummary summary;
              NetGameClientGetCharacterByName(L"Zed", &summary);
              EXPECT_EQ(Wide(summary.name), L"");
          } },
        { "8 gives a selection its address and value", [] { NetGameClientSelectCharacter(L"Kim"); },
          { "8 $T 77 " + s_addressText + " 0" },
          [&](u32) {
              ASSERT_NE(LastPost(35), nullptr);
              GcSelectResult result = LastPost(35)->As<GcSelectResult>();
              EXPECT_EQ(result.result, 0u);
              EXPECT_EQ(Wide(result.charName), L"Kim");
              EXPECT_TRUE(Same(result.serverAddress, s_address, 24));
              EXPECT_EQ(result.value, 77u);
          } },
        { "8 gives a log-in its address and region, and its code", logIn, { "8 $T 3 " + s_addressText + " 12" },
          [&](u32) {
              ASSERT_NE(LastPost(14), nullptr);
              GcLoginResult login = LastPost(14)->As<GcLoginResult>();
              EXPECT_EQ(login.result, 12u);
              EXPECT_TRUE(Same(login.serverAddress, s_address, 24));
              EXPECT_EQ(login.region, 3u);
          } },
        { "9 completes a join not yet sent",
          [] {
              NetGameClientResendEmail();
              NetGameClientJoinGame(0x23, 7, 1, 2, L"Kim", s_id, s_other, 5);
          },
          { "9 $N 4 5 " + s_addressText + " 6", "3 $T 0" },
          [&](u32) {
              ASSERT_NE(LastPost(29), nullptr);
              GcJoinResult join = LastPost(29)->As<GcJoinResult>();
              EXPECT_EQ(join.result, 0u);
              EXPECT_EQ(join.gameType, 0x23u);
              EXPECT_EQ(join.map, 4u);
              EXPECT_EQ(join.number, 5u);
              EXPECT_TRUE(Same(join.serverAddress, s_address, 24));
              EXPECT_EQ(join.third, 6u);
              EXPECT_EQ(Kinds(), (std::vector<u32>{ 17, 29 }));
              // The join never went out: the next message the peer sees is this one.
              InTurn([] { NetGameClientSetFriendStatus(2); });
              EXPECT_EQ(NextMessage(), (std::vector<std::string>{ "14", "2" }));
          } },
        { "10 posts a friend result while one waits", [] { NetGameClientFriendChange(s_id, L"Bo", 1); },
          { "10 $T 3 " + s_otherText + " sZed", "10 99999 3 " + s_otherText + " sNobody", "3 $T 0" },
          [&](u32) {
              ASSERT_EQ(Kinds(), (std::vector<u32>{ 38, 38 }));
              GcFriendResult notice = g_authPosts[0].As<GcFriendResult>();
              EXPECT_EQ(notice.result, 0u);
              EXPECT_EQ(notice.listKind, 3u);
              EXPECT_TRUE(Same(notice.friendId, s_other, 16));
              EXPECT_EQ(Wide(notice.charName), L"Zed");
              EXPECT_EQ(Wide(notice.friendName), L"");
              GcFriendResult result = g_authPosts[1].As<GcFriendResult>();
              EXPECT_EQ(result.listKind, 1u);
              EXPECT_TRUE(Same(result.friendId, s_id, 16));
              EXPECT_EQ(Wide(result.friendName), L"Bo");
          } },
        { "11 posts 44", nullptr, { "11 5 " + s_idText + " sAnn sBo" },
          [&](u32) {
              ASSERT_NE(LastPost(44), nullptr);
              EXPECT_EQ(LastPost(44)->data.size(), 100u);
              GcFriendNotice notice = LastPost(44)->As<GcFriendNotice>();
              EXPECT_EQ(notice.value, 5u);
              EXPECT_TRUE(Same(notice.friendId, s_id, 16));
              EXPECT_EQ(Wide(notice.name), L"Ann");
              EXPECT_EQ(Wide(notice.secondName), L"Bo");
          } },
        { "12 posts 45 as far as its text", nullptr, { "12 6 sAnn shello" },
          [&](u32) {
              ASSERT_NE(LastPost(45), nullptr);
              EXPECT_EQ(LastPost(45)->data.size(), 10u + 46u);
              GcTextNotice notice = LastPost(45)->As<GcTextNotice>();
              EXPECT_EQ(notice.value, 6u);
              EXPECT_EQ(Wide(notice.name), L"Ann");
              EXPECT_EQ(Wide(notice.text), L"hello");
          } },
        { "13 posts 46", nullptr, { "13 7 8 sOne sTwo" },
          [&](u32) {
              ASSERT_NE(LastPost(46), nullptr);
              EXPECT_EQ(LastPost(46)->data.size(), 2056u);
              GcMessageNotice notice = LastPost(46)->As<GcMessageNotice>();
              EXPECT_EQ(notice.value, 7u);
              EXPECT_EQ(notice.secondValue, 8u);
              EXPECT_EQ(Wide(notice.text1), L"One");
              EXPECT_EQ(Wide(notice.text2), L"Two");
          } },
        { "19 with 0 and no notes posts nothing", nullptr, { "19 0" }, [&](u32) { none(); } },
        { "16 keeps a note", nullptr, { "16 9 1700000000 " + PeerBytes(noteKey, 16) + " sA sB sSome%20text" },
          [&](u32) {
              none();
              GcNoteRecord note;
              ASSERT_TRUE(NetGameClientLookupInfo(noteKey, &note));
              EXPECT_EQ(note.value, 9u);
              EXPECT_EQ(Wide(note.name1), L"A");
              EXPECT_EQ(Wide(note.name2), L"B");
              EXPECT_EQ(Wide(note.text), L"Some text");
              EXPECT_EQ(note.fileTime, FileTimeOfUnix(1700000000));
              EXPECT_FALSE(NetGameClientLookupInfo(noteKey2, &note));
          } },
        { "18 keeps a note and posts 48 with its key", nullptr, { "18 3 0 " + PeerBytes(noteKey2, 16) + " sC sD s" },
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 48 });
              EXPECT_EQ(g_authPosts[0].data, std::vector<u8>(noteKey2, noteKey2 + 16));
              GcNoteRecord note;
              ASSERT_TRUE(NetGameClientLookupInfo(noteKey2, &note));
              EXPECT_EQ(note.value, 3u);
              EXPECT_EQ(note.fileTime, FileTimeOfUnix(0));
          } },
        { "19 with 0 and notes posts 50 with their number", nullptr, { "19 0" },
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 50 });
              EXPECT_EQ(g_authPosts[0].Word(), 2u);
          } },
        { "19 with a value posts 46", nullptr, { "19 4" },
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 46 });
              GcMessageNotice notice = g_authPosts[0].As<GcMessageNotice>();
              EXPECT_EQ(notice.value, 4u);
              EXPECT_EQ(notice.secondValue, 0u);
              EXPECT_EQ(Wide(notice.text1), L"");
              EXPECT_EQ(Wide(notice.text2), L"");
          } },
        { "20 keeps the status and posts 15", logIn, { "20 $T 3", "3 $T 0" },
          [&](u32) {
              ASSERT_EQ(Kinds(), (std::vector<u32>{ 15, 14 }));
              EXPECT_EQ(g_authPosts[0].Word(), 3u);
              EXPECT_EQ(g_authPosts[1].As<GcLoginResult>().accountStatus, 3u);
          } },
        { "20 for another request is ignored", resend, { "20 $T 2", "3 $T 0" },
          [&](u32) { EXPECT_EQ(Kinds(), std::vector<u32>{ 17 }); } },
        { "22 makes the account data known", logIn, { "22 $T x0a0b0c", "3 $T 0" },
          [&](u32) {
              TArray<u8> data;
              NetGameClientGetAuthData(&data);
              EXPECT_EQ(std::vector<u8>(data.Data(), data.Data() + data.Count()), (std::vector<u8>{ 10, 11, 12 }));
          } },
        { "23 stores a list sent in chunks with its CRC", nullptr, filterMessages,
          [&](u32) {
              EXPECT_EQ(Kinds(), std::vector<u32>{ 51 });
              EXPECT_EQ(CScratchArchive::Get(10, 0), filterPlain);
              EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), filterCrc);
              EXPECT_EQ(NetGameClientGetChatFilterValue(), 0);
          } },
        { "23 of 7 bytes is dropped", nullptr, { "23 x01020304050607", "23 x" },
          [&](u32) {
              EXPECT_EQ(Kinds(), std::vector<u32>{ 51 });
              EXPECT_EQ(CScratchArchive::Get(10, 0), filterPlain);
              EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), filterCrc);
          } },
        { "23 whose CRC does not match is dropped", nullptr, FilterChunks(GcFilterListMake("other words", 1), 4096),
          [&](u32) {
              EXPECT_EQ(Kinds(), std::vector<u32>{ 51 });
              EXPECT_EQ(CScratchArchive::Get(10, 0), filterPlain);
              EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), filterCrc);
          } },
        { "23 of plain size 0 deletes the list", nullptr, emptyList,
          [&](u32) {
              EXPECT_EQ(Kinds(), std::vector<u32>{ 51 });
              EXPECT_EQ(CScratchArchive::Get(10, 0), "<none>");
              EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), 0u);
          } },
        { "24 replaces the rights, sorted, and posts 26", nullptr,
          { "24 0 x0102030405060708 x1112131415161718 x1e0003000a00010014000200" },
          [&](u32) {
              EXPECT_EQ(Kinds(), std::vector<u32>{ 26 });
              EXPECT_EQ(NetGameClientGetAccessMask(), 0x0807060504030201ull);
              EXPECT_EQ(NetGameClientGetRightsMask(), 0x1817161514131211ull);
              const u32 ids[4]    = { 10, 15, 20, 30 };
              const u32 counts[4] = { 1, 0, 2, 3 };
              for (unsigned i = 0; i < 4; ++i)
                  EXPECT_EQ(NetGameClientGetRightCount(ids[i]), counts[i]) << ids[i];
          } },
        { "26 counts districts; 11 and above only add to the total",
          [] { NetGameClientQueryDistrictCounts(1, 2, 3); }, { "26 $T 3 0 5 4 7 11 9" },
          [&](u32) {
              ASSERT_NE(LastPost(27), nullptr);
              GcDistrictResult result = LastPost(27)->As<GcDistrictResult>();
              EXPECT_EQ(result.result, 0u);
              EXPECT_EQ(result.args[0], 1u);
              EXPECT_EQ(result.args[1], 2u);
              EXPECT_EQ(result.args[2], 3u);
              EXPECT_EQ(result.total, 21u);
              const u32 districts[11] = { 5, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0 };
              EXPECT_TRUE(Same(result.districts, districts, sizeof(districts)));
          } },
        { "28 keeps the checkout's status number",
          [] {
              const u32 items[2] = { 501, 502 };
              const u32 counts[2] = { 1, 3 };
              NetGameClientShopCheckout(2, items, counts, 9);
          },
          { "28 $T 77", "3 $T 0" },
          [&](u32) {
              ASSERT_NE(LastPost(59), nullptr);
              EXPECT_EQ(LastPost(59)->data.size(), sizeof(GcCheckoutResult));
              GcCheckoutResult result = LastPost(59)->As<GcCheckoutResult>();
              const u8 zero[28] = {};
              EXPECT_EQ(result.result, 0u);
              EXPECT_EQ(result.statusNum, 77u);
              EXPECT_TRUE(Same(result.zero, zero, 28));
          } },
        { "35 and 29 fill the catalogue", [] { NetGameClientShopCatalog(); },
          { "35 $T 501 " + FloatsText(1, 2, 3, 4) + " " + FloatsText(5, 6, 7, 8) + " " + FloatsText(9, 10, 11, 12) +
                " sSword",
            "35 $T 502 " + FloatsText(-1, 0, 0, 0) + " " + FloatsText(0, 0, 0, 0) + " " + FloatsText(0, 0, 0, 0.5f) +
                " sShield",
            "29 $T 1 2" },
          [&](u32) {
              ASSERT_NE(LastPost(56), nullptr);
              std::unique_ptr<GcCatalogResult> result(new GcCatalogResult(LastPost(56)->As<GcCatalogResult>()));
              EXPECT_EQ(result->result, 0u);
              EXPECT_EQ(result->discount, 1u);
              EXPECT_EQ(result->currency, 2u);
              EXPECT_EQ(result->itemCount, 2u);
              EXPECT_EQ(result->itemIds[0], 501u);
              EXPECT_EQ(result->itemIds[1], 502u);
              for (unsigned group = 0; group < 3; ++group) {
                  for (unsigned column = 0; column < 4; ++column)
                      EXPECT_EQ(result->columns[group][column][0], (float)(group * 4 + column + 1));
              }
              EXPECT_EQ(result->columns[0][0][1], -1.0f);
              EXPECT_EQ(result->columns[2][3][1], 0.5f);
              EXPECT_EQ(Wide(result->texts[0]), L"Sword");
              EXPECT_EQ(Wide(result->texts[1]), L"Shield");
          } },
        { "35 past 128 items ends the catalogue with 10", [] { NetGameClientShopCatalog(); }, catalogueItems,
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 56 });
              std::unique_ptr<GcCatalogResult> result(new GcCatalogResult(LastPost(56)->As<GcCatalogResult>()));
              EXPECT_EQ(result->result, 10u);
              EXPECT_EQ(result->itemCount, 128u);
              EXPECT_EQ(result->itemIds[0], 1000u);
              EXPECT_EQ(result->itemIds[127], 1127u);
              EXPECT_EQ(result->columns[0][0][127], 127.0f);
          } },
        { "32 posts 40", nullptr, { "32 1 2 3 4 sAnn" },
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 40 });
              EXPECT_EQ(g_authPosts[0].data.size(), 56u);
              GcPlayerRecord player = g_authPosts[0].As<GcPlayerRecord>();
              EXPECT_EQ(Wide(player.name), L"Ann");
              EXPECT_EQ(player.value, 1u);
              EXPECT_EQ(player.second, 2u);
              EXPECT_EQ(player.third, 3u);
              EXPECT_EQ(player.fourth, 4u);
          } },
        { "33 posts 41", nullptr, { "33 70000 65535 255 0 sBo" },
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 41 });
              GcPlayerRecord player = g_authPosts[0].As<GcPlayerRecord>();
              EXPECT_EQ(Wide(player.name), L"Bo");
              EXPECT_EQ(player.value, 70000u);
              EXPECT_EQ(player.second, 65535u);
              EXPECT_EQ(player.third, 255u);
              EXPECT_EQ(player.fourth, 0u);
          } },
        { "38 keeps the promotion bits", [] { NetGameClientQueryPromotions(); }, { "38 $T 85", "3 $T 0" },
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 193 });
              EXPECT_EQ(g_authPosts[0].As<GcValueResult>().value, 85u);
          } },
        { "messages for a request of another type are dropped", resend,
          { "29 $T 1 1", "38 $T 4", "26 $T 1 0 5", "9 $T 1 2 " + s_addressText + " 3", "28 $T 4", "3 $T 0" },
          [&](u32) {
              ASSERT_EQ(Kinds(), std::vector<u32>{ 17 });
              EXPECT_EQ(g_authPosts[0].data.size(), sizeof(GcCodeResult));
              EXPECT_EQ(g_authPosts[0].Word(), 0u);
          } },
        { "messages for an unknown id are dropped", nullptr,
          { "3 99999 4", "27 99999 1 2 4", "8 99999 1 " + s_addressText + " 4", "20 99999 1", "10 99999 1 " +
              s_idText + " sX" },
          [&](u32) { none(); } },
        { "a completion for a request not yet sent is dropped",
          [] {
              NetGameClientResendEmail();
              NetGameClientResetPassword(L"Ann@Example.com");
          },
          { "3 $N 9", "3 $T 0" },
          [&](u32 first) {
              EXPECT_EQ(Kinds(), std::vector<u32>{ 17 });
              // The second goes out only now, and is still waiting for its own completion.
              EXPECT_EQ(NextMessage(), (std::vector<std::string>{ "24", std::to_string(first + 1), "sann%40example.com" }));
              g_authPosts.clear();
              PeerSend("3 " + std::to_string(first + 1) + " 0");
              PeerBarrier();
              KeepResults();
              ASSERT_EQ(Kinds(), std::vector<u32>{ 18 });
              EXPECT_EQ(g_authPosts[0].Word(), 0u);
          } },
    };

    ConnectAndIdentify();
    Hello(7, 0, 0);
    for (const Row & row : rows) {
        SCOPED_TRACE(row.what);
        u32 transId = 0;
        if (row.request) {
            std::vector<std::string> sent = Request(row.request);
            ASSERT_GE(sent.size(), 2u) << "the request sent nothing";
            transId = TransIdOf(sent);
            // Requests with more than one message: the rest is not needed here.
        }
        g_authPosts.clear();
        for (const std::string & message : row.messages)
            PeerSend(WithIds(message, transId));
        PeerBarrier();
        KeepResults();
        row.check(transId);
    }
}

//============================================================================
// The requests
//============================================================================
namespace {

// Tokens equal, "*" matching any one.
bool Matches (const std::vector<std::string> & got, const std::string & pattern) {
    std::vector<std::string> want = PeerSplit(pattern);
    if (got.size() != want.size())
        return false;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] != "*" && want[i] != got[i])
            return false;
    }
    return true;
}

std::string Joined (const std::vector<std::string> & fields) {
    std::string out;
    for (const std::string & field : fields)
        out += (out.empty() ? "" : " ") + field;
    return out;
}

GcCharSummary Summary (const wchar_t * name) {
    GcCharSummary summary;
    NetGameClientGetCharacterByName(name, &summary);
    return summary;
}

const u32 s_serverSalt = 0x5EED1234;

} // namespace

// Each row makes one request on a logged-in session (account
// "Ann@Example.com", characters Kim and Lee): the messages the peer records
// ("$T" the transaction id, "*" any token), the peer's verdict on a password
// proof, the peer's replies, and the result record posted under the kind.
TEST_F(GcAuthPeerTest, GcAuthPeerRequestsTable) {
    struct Row {
        const char *                            what;
        std::function<void()>                   request;
        std::vector<std::string>                wire;
        std::string                             proof;   // the peer's PROOF arguments, or none
        std::vector<std::string>                replies;
        u32                                     kind;
        u32                                     result;
        std::function<void(const AuthPost &)>   check;
    };
    const std::string salt  = std::to_string(s_serverSalt);
    const std::string zero8 = "x0000000000000000";
    const std::string zero16 = "x00000000000000000000000000000000";
    const u8 summaryData[3] = { 9, 8, 7 };

    const std::vector<Row> rows = {
        { "password change", [] { NetGameClientChangePassword(L"old pw", L"new pw"); }, { "25 $T * * *" },
          "sann%40example.com sold%20pw " + salt + " sann%40example.com snew%20pw", { "3 $T 0" }, 19, 0,
          [](const AuthPost & post) {
              EXPECT_EQ(post.data.size(), sizeof(GcAccountNameResult));
              EXPECT_EQ(Wide(post.As<GcAccountNameResult>().accountName), L"ann@example.com");
          } },
        { "account name change to the same name sends an empty name",
          [] { NetGameClientChangeAccountName(L"ANN@example.com", L"old pw"); }, { "5 $T * * * s" },
          "sann%40example.com sold%20pw " + salt + " sann%40example.com sold%20pw", { "3 $T 0" }, 16, 0,
          [](const AuthPost & post) {
              GcChangeNameResult result = post.As<GcChangeNameResult>();
              EXPECT_EQ(Wide(result.currentName), L"ann@example.com");
              EXPECT_EQ(Wide(result.newName), L"ann@example.com");
          } },
        { "account name change", [] { NetGameClientChangeAccountName(L"Bob@Example.com", L"old pw"); },
          { "5 $T * * * sbob%40example.com" },
          "sann%40example.com sold%20pw " + salt + " sbob%40example.com sold%20pw", { "3 $T 0" }, 16, 0,
          [](const AuthPost & post) {
              GcChangeNameResult result = post.As<GcChangeNameResult>();
              EXPECT_EQ(Wide(result.currentName), L"ann@example.com");
              EXPECT_EQ(Wide(result.newName), L"bob@example.com");
              // The account's status (0) lets the change apply here too.
              wchar_t email[64];
              NetGameClientGetAccountEmail(email, 64);
              EXPECT_EQ(Wide(email), L"bob@example.com");
          } },
        { "password change under the new name", [] { NetGameClientChangePassword(L"old pw", L"pw 2"); },
          { "25 $T * * *" }, "sbob%40example.com sold%20pw " + salt + " sbob%40example.com spw%202", { "3 $T 0" },
          19, 0, [](const AuthPost & post) {
              EXPECT_EQ(Wide(post.As<GcAccountNameResult>().accountName), L"bob@example.com");
          } },
        { "resend e-mail", [] { NetGameClientResendEmail(); }, { "23 $T" }, "", { "3 $T 0" }, 17, 0,
          [](const AuthPost & post) { EXPECT_EQ(post.data.size(), sizeof(GcCodeResult)); } },
        { "the server's code passes through", [] { NetGameClientResendEmail(); }, { "23 $T" }, "", { "3 $T 33" }, 17,
          33, nullptr },
        { "password reset", [] { NetGameClientResetPassword(L"Cy@Example.com"); }, { "24 $T scy%40example.com" }, "",
          { "3 $T 0" }, 18, 0,
          [](const AuthPost & post) {
              EXPECT_EQ(Wide(post.As<GcAccountNameResult>().accountName), L"cy@example.com");
          } },
        { "account data", [] { EXPECT_TRUE(NetGameClientSetAuthData(3, "\x01\x02\x03")); },
          { "33 $T 3", "32 $T x010203" }, "", { "3 $T 0" }, 21, 0,
          [](const AuthPost &) {
              TArray<u8> data;
              NetGameClientGetAuthData(&data);
              EXPECT_EQ(std::vector<u8>(data.Data(), data.Data() + data.Count()), (std::vector<u8>{ 1, 2, 3 }));
          } },
        { "empty account data", [] { EXPECT_TRUE(NetGameClientSetAuthData(0, nullptr)); }, { "33 $T 0", "32 $T x" },
          "", { "3 $T 0" }, 21, 0, nullptr },
        { "delete a listed character", [] { NetGameClientDeleteCharacter(L"Lee"); }, { "7 $T sLee" }, "",
          { "3 $T 0" }, 33, 0,
          [](const AuthPost & post) {
              EXPECT_EQ(Wide(post.As<GcNameResult>().charName), L"Lee");
              EXPECT_EQ(Summary(L"Lee").state, 3600u);
              EXPECT_EQ(Summary(L"Lee").value, 4u);
          } },
        { "delete a character the list lacks adds it", [] { NetGameClientDeleteCharacter(L"Zoe"); },
          { "7 $T sZoe" }, "", { "3 $T 0" }, 33, 0,
          [](const AuthPost &) {
              EXPECT_EQ(Wide(Summary(L"Zoe").name), L"Zoe");
              EXPECT_EQ(Summary(L"Zoe").state, 3600u);
          } },
        { "failed delete changes nothing", [] { NetGameClientDeleteCharacter(L"Kim"); }, { "7 $T sKim" }, "",
          { "3 $T 4" }, 33, 4, [](const AuthPost &) { EXPECT_EQ(Summary(L"Kim").state, 0u); } },
        { "district counts go out first, third, second", [] { NetGameClientQueryDistrictCounts(1, 2, 3); },
          { "11 $T 1 3 2" }, "", { "26 $T 1 2 8" }, 27, 0,
          [](const AuthPost & post) {
              GcDistrictResult result = post.As<GcDistrictResult>();
              EXPECT_EQ(result.args[0], 1u);
              EXPECT_EQ(result.args[1], 2u);
              EXPECT_EQ(result.args[2], 3u);
              EXPECT_EQ(result.districts[2], 8u);
              EXPECT_EQ(result.total, 8u);
          } },
        { "join by target id", [] { NetGameClientJoinGame(0x22, 7, 1, 2, L"Kim", s_id, s_other, 0); },
          { "37 $T 34 7 1 2 " + s_otherText }, "", { "9 $T 4 5 " + s_addressText + " 6" }, 29, 0,
          [](const AuthPost & post) {
              GcJoinResult join = post.As<GcJoinResult>();
              EXPECT_EQ(join.gameType, 0x22u);
              EXPECT_EQ(join.region, 2u);
              EXPECT_TRUE(Same(join.charId, s_id, 16));
              EXPECT_TRUE(Same(join.targetId, s_other, 16));
              EXPECT_TRUE(Same(join.serverAddress, s_address, 24));
              EXPECT_EQ(join.third, 6u);
              EXPECT_EQ(NetGameClientGetRegion(), 2u);
          } },
        { "join cancels a waiting district count",
          [] {
              NetGameClientQueryDistrictCounts(4, 5, 6);
              NetGameClientJoinGame(0x22, 7, 1, 2, L"Kim", s_id, s_other, 0);
          },
          { "11 $T 4 6 5", "37 $N 34 7 1 2 " + s_otherText }, "", { "26 $T 1 0 5", "9 $N 4 5 " + s_addressText + " 6" },
          29, 0,
          [this](const AuthPost &) {
              ASSERT_NE(LastPost(27), nullptr);
              EXPECT_EQ(LastPost(27)->Word(), 1u);
              EXPECT_EQ(LastPost(27)->As<GcDistrictResult>().total, 0u) << "the late answer found no request";
          } },
        { "join in the current region", [] { NetGameClientJoinGame(0x23, 8, 3, -3, L"Kim", s_id, s_other, 6); },
          { "41 $T 35 8 3 2 6" }, "", { "3 $T 0" }, 29, 0,
          [](const AuthPost & post) { EXPECT_EQ(post.As<GcJoinResult>().region, 2u); } },
        { "rejoin", [] { NetGameClientRejoinGame(); }, { "41 $T 11 0 0 2 0" }, "", { "3 $T 0" }, 29, 0,
          [](const AuthPost & post) { EXPECT_EQ(post.As<GcJoinResult>().gameType, 11u); } },
        { "select a character takes the log-in reply's id", [] { NetGameClientSelectCharacter(L"Kim"); },
          { "10 $T sKim" }, "",
          { "17 $T 9 0 " + zero8 + " " + zero8 + " " + zero16 + " " + s_otherText + " 0 x 0 0", "3 $T 0" }, 35, 0,
          [](const AuthPost & post) {
              GcSelectResult result = post.As<GcSelectResult>();
              EXPECT_EQ(Wide(result.charName), L"Kim");
              EXPECT_TRUE(Same(result.charId, s_other, 16));
              EXPECT_EQ(NetGameClientGetRegion(), 2u) << "a selection's reply sets only the id";
          } },
        { "character summary", [&] { NetGameClientSetCharacterSummary(L"Lee", s_id, 3, summaryData); },
          { "9 $T sLee x090807" }, "", { "3 $T 0" }, 36, 0,
          [](const AuthPost & post) {
              GcSummaryResult result = post.As<GcSummaryResult>();
              EXPECT_EQ(result.dataBytes, 3u);
              EXPECT_EQ(Wide(result.charName), L"Lee");
              EXPECT_EQ(result.data[2], 7);
              GcCharSummary summary = Summary(L"Lee");
              EXPECT_EQ(summary.state, 0u) << "a summary makes the character live again";
              EXPECT_EQ(summary.dataBytes, 3u);
              EXPECT_TRUE(Same(summary.charId, s_id, 16));
          } },
        { "rename", [] { NetGameClientRenameCharacter(L"Lee", L"Lea"); }, { "42 $T sLee sLea" }, "", { "3 $T 0" }, 37,
          0,
          [](const AuthPost & post) {
              GcRenameResult result = post.As<GcRenameResult>();
              EXPECT_EQ(Wide(result.newName), L"Lea");
              EXPECT_EQ(Wide(result.charName), L"Lee");
              EXPECT_EQ(Wide(Summary(L"Lee").name), L"");
              EXPECT_EQ(Wide(Summary(L"Lea").name), L"Lea");
              EXPECT_EQ(Summary(L"Lea").value, 0u);
              EXPECT_EQ(Summary(L"Lea").dataBytes, 3u);
          } },
        { "rename of a name the list lacks adds the new name", [] { NetGameClientRenameCharacter(L"Nob", L"Newt"); },
          { "42 $T sNob sNewt" }, "", { "3 $T 0" }, 37, 0,
          [](const AuthPost &) { EXPECT_EQ(Wide(Summary(L"Newt").name), L"Newt"); } },
        { "paid rename", [] { NetGameClientPaidRename(L"Kim", L"Kit"); }, { "55 $T sKim sKit" }, "", { "3 $T 0" },
          203, 0,
          [](const AuthPost & post) {
              EXPECT_EQ(Wide(post.As<GcRenameResult>().newName), L"Kit");
              EXPECT_EQ(Wide(Summary(L"Kit").name), L"Kit");
          } },
        { "friend add", [] { NetGameClientFriendAdd(L"Ann", L"Bo", 1); }, { "26 $T 1 sAnn sBo" }, "", { "3 $T 0" },
          38, 0,
          [](const AuthPost & post) {
              GcFriendResult result = post.As<GcFriendResult>();
              EXPECT_EQ(result.listKind, 1u);
              EXPECT_EQ(Wide(result.charName), L"Ann");
              EXPECT_EQ(Wide(result.friendName), L"Bo");
          } },
        { "friend change", [] { NetGameClientFriendChange(s_id, L"Bo", 2); }, { "12 $T 2 " + s_idText }, "",
          { "3 $T 0" }, 38, 0,
          [](const AuthPost & post) {
              GcFriendResult result = post.As<GcFriendResult>();
              EXPECT_EQ(result.listKind, 2u);
              EXPECT_TRUE(Same(result.friendId, s_id, 16));
              EXPECT_EQ(Wide(result.friendName), L"Bo");
          } },
        { "friend update", [] { NetGameClientFriendUpdate(s_id, L"Cy"); }, { "27 $T " + s_idText + " sCy" }, "",
          { "3 $T 0" }, 39, 0,
          [](const AuthPost & post) {
              GcFriendUpdateResult result = post.As<GcFriendUpdateResult>();
              EXPECT_TRUE(Same(result.friendId, s_id, 16));
              EXPECT_EQ(Wide(result.name), L"Cy");
          } },
        { "store open", [] { NetGameClientShopInit(); }, { "4 $T" }, "", { "3 $T 0" }, 55, 0, nullptr },
        { "store catalogue", [] { NetGameClientShopCatalog(); }, { "39 $T" }, "", { "29 $T 3 0" }, 56, 0,
          [](const AuthPost & post) {
              EXPECT_EQ(post.data.size(), sizeof(GcCatalogResult));
              EXPECT_EQ(post.As<GcCatalogResult>().discount, 3u);
          } },
        { "store checkout",
          [] {
              const u32 items[2] = { 501, 502 };
              const u32 counts[2] = { 1, 3 };
              NetGameClientShopCheckout(2, items, counts, 9);
          },
          { "44 $T " + zero8 + " 9 xf5010000f6010000 x0100000003000000" }, "", { "28 $T 5", "3 $T 0" }, 59, 0,
          [](const AuthPost & post) { EXPECT_EQ(post.As<GcCheckoutResult>().statusNum, 5u); } },
        { "store end", [] { NetGameClientShopEnd(); }, { "45 $T" }, "", { "3 $T 0" }, 62, 0, nullptr },
        { "promotions", [] { NetGameClientQueryPromotions(); }, { "53 $T" }, "", { "38 $T 6", "3 $T 0" }, 193, 0,
          [](const AuthPost & post) { EXPECT_EQ(post.As<GcValueResult>().value, 6u); } },
    };

    ConnectAndIdentify();
    Hello(s_serverSalt, 0, 0);
    LogIn(L"Ann@Example.com", { "7 $T " + s_idText + " 9 sKim x01", "7 $T " + s_otherText + " 4 sLee x", "22 $T x" });
    ASSERT_EQ(LastPost(14)->Word(), 0u);

    for (const Row & row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.proof.empty()) {
            ASSERT_EQ(PeerCommand(&m_peer, "PROOF " + row.proof), "OK");
        }
        g_authPosts.clear();
        std::vector<std::string> sent = Request(row.request);
        const u32 transId = TransIdOf(sent);
        for (size_t i = 0; i < row.wire.size(); ++i) {
            if (i)
                sent = NextMessage();
            EXPECT_TRUE(Matches(sent, WithIds(row.wire[i], transId))) << Joined(sent);
        }
        if (!row.proof.empty()) {
            EXPECT_EQ(Joined(NextMessage()), "PROOF " + PeerSplit(row.wire[0])[0] + " GOOD GOOD");
        }
        for (const std::string & reply : row.replies)
            PeerSend(WithIds(reply, transId));
        PeerBarrier();
        KeepResults();
        const AuthPost * post = LastPost(row.kind);
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->Word(), row.result);
        if (row.check)
            row.check(*post);
    }
}

//============================================================================
// Requests that send once, or nothing
//============================================================================
// A language above 10 is no language; the same one again is no change. The
// friend status sent after them shows what went out before it.
TEST_F(GcAuthPeerTest, GcAuthPeerLanguageGoesOutOncePerChange) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    InTurn([] {
        NetGameClientSetLanguage(11);
        NetGameClientSetLanguage(3);
        NetGameClientSetLanguage(3);
        NetGameClientSetLanguage(4);
        NetGameClientSetFriendStatus(1);
    });
    EXPECT_EQ(Joined(NextMessage()), "22 3");
    EXPECT_EQ(Joined(NextMessage()), "22 4");
    EXPECT_EQ(Joined(NextMessage()), "14 1");
}

// The blob the log-in brought, or the one last sent, again is no request:
// one transaction, one message 33, one result.
TEST_F(GcAuthPeerTest, GcAuthPeerSameAccountDataTwiceMakesOneTransaction) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    // Before a log-in the blob is not known: the caller keeps it.
    bool early = true;
    InTurn([&] {
        early = NetGameClientSetAuthData(2, "\x01\x02");
        NetGameClientSetFriendStatus(0);
    });
    EXPECT_FALSE(early);
    EXPECT_EQ(Joined(NextMessage()), "14 0");
    LogIn(L"ann@example.com", { "22 $T x0102" });
    bool results[3] = {};
    std::vector<std::string> sent = Request([&] {
        results[0] = NetGameClientSetAuthData(2, "\x01\x02");
        results[1] = NetGameClientSetAuthData(3, "\x01\x02\x03");
        results[2] = NetGameClientSetAuthData(3, "\x01\x02\x03");
        NetGameClientSetFriendStatus(2);
    });
    EXPECT_TRUE(results[0] && results[1] && results[2]);
    const u32 transId = TransIdOf(sent);
    EXPECT_EQ(Joined(sent), "33 " + std::to_string(transId) + " 3");
    EXPECT_EQ(Joined(NextMessage()), "32 " + std::to_string(transId) + " x010203");
    EXPECT_EQ(Joined(NextMessage()), "14 2");
    g_authPosts.clear();
    PeerSend("3 " + std::to_string(transId) + " 0");
    PeerBarrier();
    KeepResults();
    EXPECT_EQ(Kinds(), std::vector<u32>{ 21 });
    InTurn([] { NetGameClientSetFriendStatus(1); });
    EXPECT_EQ(Joined(NextMessage()), "14 1");
}

// A refused log-in keeps none of the summaries the server sent with it.
TEST_F(GcAuthPeerTest, GcAuthPeerFailedLogInLeavesNoCharacters) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    LogIn(L"ann@example.com", { "7 $T " + s_idText + " 9 sKim x01", "20 $T 2" }, 5);
    ASSERT_NE(LastPost(14), nullptr);
    EXPECT_EQ(LastPost(14)->Word(), 5u);
    GcCharSummary summary;
    EXPECT_FALSE(NetGameClientGetCharacter(0, &summary));
    NetGameClientGetCharacterByName(nullptr, &summary);
    EXPECT_EQ(Wide(summary.name), L"");
    EXPECT_FALSE(NetGameClientIsAuthReady());
}

// Log-out: the waiting request ends cancelled, message 13 with 0 goes out,
// kind 43 says not ready, and the account's characters and masks are gone.
TEST_F(GcAuthPeerTest, GcAuthPeerLogOutCancelsSendsAndPosts) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    LogIn(L"ann@example.com", { "7 $T " + s_idText + " 9 sKim x01",
                                "24 0 x0102030405060708 x0102030405060708 x0a000100" });
    EXPECT_TRUE(NetGameClientIsAuthReady());
    std::vector<std::string> sent = Request([] { NetGameClientResendEmail(); });
    const u32 transId = TransIdOf(sent);
    g_authPosts.clear();
    InTurn([] { NetGameClientLogout(); });
    EXPECT_EQ(Joined(NextMessage()), "13 0");
    // The server's late answer finds nothing to complete.
    PeerSend("3 " + std::to_string(transId) + " 0");
    PeerBarrier();
    std::vector<AuthPost> posts;
    for (const AuthPost & post : g_authPosts) {
        if (post.kind == 17 || post.kind == GC_KIND_AUTH_READY)
            posts.push_back(post);
    }
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].kind, 17u);
    EXPECT_EQ(posts[0].Word(), 1u);
    EXPECT_EQ(posts[1].kind, (u32)GC_KIND_AUTH_READY);
    EXPECT_EQ(posts[1].Word(), 0u);
    GcCharSummary summary;
    EXPECT_FALSE(NetGameClientGetCharacter(0, &summary));
    EXPECT_EQ(NetGameClientGetAccessMask(), 0u);
    EXPECT_EQ(NetGameClientGetRightsMask(), 0u);
    EXPECT_EQ(NetGameClientGetRightCount(10), 0u);
    EXPECT_FALSE(NetGameClientIsAuthReady());
}

//============================================================================
// Session changes
//============================================================================
// A log-in that named no character tells the server the player's friend
// status (1) once it succeeded; one that named a character, or failed, does not.
TEST_F(GcAuthPeerTest, GcAuthPeerLogInWithoutACharacterSendsTheFriendStatus) {
    struct Case {
        const wchar_t * charName;
        bool            noCharacterNamed;
        u32             result;
        std::vector<std::string> expected;   // the messages after the log-in
    };
    const Case cases[] = {
        { L"", true, 0, { "14 1", "14 2" } },
        { L"Kim", false, 0, { "14 2" } },
        { L"", true, 6, { "14 2" } },
    };
    ConnectAndIdentify();
    Hello(1, 0, 0);
    for (const Case & c : cases) {
        SCOPED_TRACE(Joined(c.expected));
        static const u8 user[16] = { 0x41 };
        std::vector<std::string> sent = Request([&] {
            GcPortalLoginTransCreate(user, user, L"Portal", c.charName, L"ann@example.com", c.noCharacterNamed);
        });
        ASSERT_EQ(sent.size(), 6u);
        EXPECT_EQ(sent[4], PeerText(c.charName));
        PeerSend("3 " + sent[1] + " " + std::to_string(c.result));
        PeerBarrier();
        // The friend status the screens send next shows whether one went out before it.
        InTurn([] { NetGameClientSetFriendStatus(2); });
        for (const std::string & line : c.expected)
            EXPECT_EQ(Joined(NextMessage()), line);
    }
}

// Deleting the current character forgets it at once, and its result is
// followed by kind 43 (not ready); deleting another leaves it.
TEST_F(GcAuthPeerTest, GcAuthPeerDeletingTheCurrentCharacterChangesTheSession) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    LogIn(L"ann@example.com", { "7 $T " + s_idText + " 9 sKim x01", "7 $T " + s_otherText + " 4 sLee x" });
    ASSERT_TRUE(NetGameClientIsAuthReady());
    struct Case {
        const wchar_t *  name;
        std::vector<u32> kinds;
        const wchar_t *  current;   // afterwards
    };
    const Case cases[] = {
        { L"Lee", { 33 }, L"Kim" },
        { L"Kim", { 33, GC_KIND_AUTH_READY }, L"" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(Joined({ "delete", std::to_string(c.kinds.size()) }));
        std::vector<std::string> sent = Request([&] { NetGameClientDeleteCharacter(c.name); });
        g_authPosts.clear();
        PeerSend("3 " + sent[1] + " 0");
        PeerBarrier();
        std::vector<AuthPost> posts;
        for (const AuthPost & post : g_authPosts) {
            if (post.kind < GC_CONN_FAILED || post.kind > GC_CONN_DATA)
                posts.push_back(post);
        }
        g_authPosts = posts;
        EXPECT_EQ(Kinds(), c.kinds);
        if (c.kinds.size() > 1) {
            EXPECT_EQ(g_authPosts[1].Word(), 0u);
        }
        EXPECT_EQ(Wide(Summary(nullptr).name), c.current);
    }
}

// The log-in reply's fields, in their order on the wire, reach the result
// record and the account state; the rights come sorted.
TEST_F(GcAuthPeerTest, GcAuthPeerLogInReplyFillsTheAccount) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    static const u8 user[16] = { 0x51 };
    struct Case {
        const wchar_t * provider;
        u32             loginKind;
    };
    const Case cases[] = { { L"Portal", 1 }, { L"Steamy", 2 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.loginKind);
        std::vector<std::string> sent = Request([&] {
            GcPortalLoginTransCreate(user, user, c.provider, L"", L"Ann@Example.com", false);
        });
        ASSERT_EQ(sent.size(), 6u);
        EXPECT_EQ(sent[5], PeerText(c.provider));
        const std::string id = sent[1];
        g_authPosts.clear();
        PeerSend("7 " + id + " " + s_otherText + " 0 sKim x");
        // Rights 30, 10, 20 with counts 3, 1, 2.
        PeerSend("17 " + id + " 6 77 x0102030405060708 x1112131415161718 " + s_idText + " " + s_otherText +
                 " 4660 x1e0003000a00010014000200 200 5");
        PeerSend("3 " + id + " 0");
        PeerBarrier();
        ASSERT_NE(LastPost(14), nullptr);
        GcLoginResult login = LastPost(14)->As<GcLoginResult>();
        EXPECT_EQ(login.result, 0u);
        EXPECT_EQ(login.region, 6u);
        EXPECT_EQ(login.replyValue, 77u);
        EXPECT_EQ(login.accessMask, 0x0807060504030201ull);
        EXPECT_EQ(login.rightsMask, 0x1817161514131211ull);
        EXPECT_TRUE(Same(login.accountId, s_id, 16));
        EXPECT_TRUE(Same(login.charId, s_other, 16));
        EXPECT_EQ(login.accountFlags, 4660u);
        EXPECT_EQ(login.oneByteValue, 200u);
        EXPECT_EQ(login.paidRenamesUsed, 5u);
        EXPECT_EQ(Wide(login.provider), c.provider);
        EXPECT_EQ(Wide(login.accountName), L"Ann@Example.com");

        EXPECT_EQ(NetGameClientGetRegion(), 6u);
        EXPECT_EQ(NetGameClientGetHomeRegion(), 6u);
        EXPECT_EQ(NetGameClientGetAccountValue(), c.loginKind);
        EXPECT_EQ(NetGameClientGetAccountFlags(), 4660u);
        EXPECT_EQ(NetGameClientGetRenamesUsed(), 5u);
        EXPECT_EQ(NetGameClientGetAccessMask(), 0x0807060504030201ull);
        EXPECT_EQ(NetGameClientGetRightsMask(), 0x1817161514131211ull);
        const u32 ids[4]    = { 10, 20, 25, 30 };
        const u32 counts[4] = { 1, 2, 0, 3 };
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(NetGameClientGetRightCount(ids[i]), counts[i]) << ids[i];
        u8 accountId[16], charId[16];
        GcAccountGetIds(accountId, charId);
        EXPECT_TRUE(Same(accountId, s_id, 16));
        EXPECT_TRUE(Same(charId, s_other, 16));
        EXPECT_EQ(Wide(Summary(nullptr).name), L"Kim");
        EXPECT_TRUE(NetGameClientIsAuthReady());
        // Kind 43 follows the result, ready now that a character is current.
        ASSERT_NE(LastPost(GC_KIND_AUTH_READY), nullptr);
        EXPECT_EQ(LastPost(GC_KIND_AUTH_READY)->Word(), 1u);
        EXPECT_GT(LastPost(GC_KIND_AUTH_READY), LastPost(14));
        KeepResults();
        EXPECT_EQ(Kinds(), std::vector<u32>{ 14 });
    }
}

// The list stored from the server is what the next session reports in its
// check value, read back from the archive.
TEST_F(GcAuthPeerTest, GcAuthPeerStoredFilterListIsReportedAtTheNextHello) {
    const std::string plain = FilterWords();
    ConnectAndIdentify();
    Hello(1, 0, 0);
    for (const std::string & line : FilterChunks(GcFilterListMake(plain), 4096))
        PeerSend(line);
    PeerBarrier();
    ASSERT_NE(LastPost(51), nullptr);
    Stop();
    ASSERT_EQ(PeerCommand(&m_peer, "RESET"), "OK");
    GcAuthCmdResetForTest();
    ConnectAndIdentify();
    Hello(2, 0, CrcUpdate(0, plain.data(), plain.size()));
}

// A request waiting for its reply when the session is lost ends with the
// connection layer's status: the peer's address is known but no connection
// is up (58). The next request connects again and goes out on the new session.
TEST_F(GcAuthPeerTest, GcAuthPeerLostSessionEndsTheWaitingRequest) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    std::vector<std::string> sent = Request([] { NetGameClientResendEmail(); });
    ASSERT_EQ(sent.size(), 2u);
    const u32 firstId = TransIdOf(sent);
    g_authPosts.clear();
    ASSERT_EQ(PeerCommand(&m_peer, "CLOSE"), "OK");
    EXPECT_EQ(Next(), "CLOSED");
    ASSERT_TRUE(TurnUntilPosted(17));
    EXPECT_EQ(LastPost(17)->Word(), (u32)GC_ERROR_NO_CONNECTION);

    InTurn([] { NetGameClientResendEmail(); });
    EXPECT_EQ(PeerSplit(Next())[0], "CONNECT");
    EXPECT_EQ(PeerSplit(Next())[0], "1");
    EXPECT_EQ(PeerSplit(Next())[0], "2");
    Hello(2, 0, 0);
    sent = NextMessage();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "23");
    EXPECT_EQ(TransIdOf(sent), firstId + 1);
}

// Cancelling the waiting request by its type posts its result with 1 at once;
// the server's late answer finds nothing, and the request queued behind it
// goes out.
TEST_F(GcAuthPeerTest, GcAuthPeerCancelledRequestEndsAtOnce) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    std::vector<std::string> sent = Request([] {
        NetGameClientShopCatalog();
        NetGameClientQueryPromotions();
    });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "39");
    const u32 catalogId = TransIdOf(sent);
    g_authPosts.clear();
    InTurn([] { NetGameClientCancel(GC_TRANS_SHOP_CATALOG); });
    EXPECT_EQ(Joined(NextMessage()), "53 " + std::to_string(catalogId + 1));
    PeerSend("29 " + std::to_string(catalogId) + " 1 1");
    PeerSend("38 " + std::to_string(catalogId + 1) + " 12");
    PeerSend("3 " + std::to_string(catalogId + 1) + " 0");
    PeerBarrier();
    KeepResults();
    ASSERT_EQ(Kinds(), (std::vector<u32>{ 56, 193 }));
    EXPECT_EQ(g_authPosts[0].Word(), 1u);
    EXPECT_EQ(g_authPosts[0].As<GcCatalogResult>().currency, 0u);
    EXPECT_EQ(g_authPosts[1].Word(), 0u);
    EXPECT_EQ(g_authPosts[1].As<GcValueResult>().value, 12u);
}
