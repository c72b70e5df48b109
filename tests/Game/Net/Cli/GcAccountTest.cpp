// GcAccountTest: the account state the requests and their results keep, read through the getters.
#include "GcReqFixture.h"

namespace GcAccountTests {

class GcAccountTest : public GcReqTest {};

//============================================================================
// Log-in
//============================================================================
TEST_F(GcAccountTest, LoginResultCarriesTheRepliesAndSetsTheAccount) {
    u32 id = StartLogin();
    GcAuthRecvMsg27 done = ReqMsg<GcAuthRecvMsg27>(27);
    done.transId        = id;
    done.first          = 41;
    done.second         = 42;
    GcAuthRecv27(&done, nullptr);
    ReqWorld::loggedIn = true;

    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].kind, (u32)GC_KIND_ACCOUNT_STATUS);
    EXPECT_EQ(posts[0].Word(0), 4u);
    EXPECT_EQ(posts[1].kind, (u32)GC_KIND_LOGIN);
    ASSERT_EQ(posts[1].bytes.size(), sizeof(GcLoginResult));
    GcLoginResult r = posts[1].As<GcLoginResult>();
    EXPECT_EQ(r.result, 0u);
    EXPECT_EQ(std::wstring(r.provider), L"Portal");
    EXPECT_EQ(std::wstring(r.accountName), L"ann@example.net");
    EXPECT_EQ(r.region, 2u);
    EXPECT_EQ(r.accountStatus, 4u);
    EXPECT_EQ(r.replyValue, 77u);
    EXPECT_EQ(r.accountFlags, 0x40u);
    EXPECT_EQ(r.accountId[15], 0xAC);
    EXPECT_EQ(r.accessMask, 0x1111111111111111ull);
    EXPECT_EQ(r.rightsMask, 0x2222222222222222ull);
    EXPECT_EQ(r.oneByteValue, 1u);
    EXPECT_EQ(r.paidRenamesUsed, 3u);
    EXPECT_EQ(r.completion[0], 41u);
    EXPECT_EQ(r.completion[1], 42u);
    // Kind 43 follows: the first character became current and the session is logged in.
    EXPECT_EQ(posts[2].kind, (u32)GC_KIND_AUTH_READY);
    EXPECT_EQ(posts[2].Word(0), 1u);

    EXPECT_EQ(NetGameClientGetAccountValue(), 1u);
    EXPECT_EQ(NetGameClientGetRegion(), 2u);
    EXPECT_EQ(NetGameClientGetHomeRegion(), 2u);
    EXPECT_EQ(NetGameClientGetAccountFlags(), 0x40u);
    EXPECT_EQ(NetGameClientGetRenamesUsed(), 3u);
    EXPECT_EQ(NetGameClientGetRightCount(2), 5u);
    EXPECT_EQ(NetGameClientGetRightCount(9), 1u);
    EXPECT_EQ(NetGameClientGetAccessMask(), 0x1111111111111111ull);
    wchar_t email[64];
    NetGameClientGetAccountEmail(email, 64);
    EXPECT_EQ(std::wstring(email), L"ann@example.net");
    EXPECT_TRUE(NetGameClientIsAuthReady());
    u8 accountId[16], charId[16];
    GcAccountGetIds(accountId, charId);
    EXPECT_EQ(accountId[0], 0xAC);
    EXPECT_EQ(charId[0], 0xA1);

    GcCharSummary summary;
    ASSERT_TRUE(NetGameClientGetCharacter(1, &summary));
    EXPECT_EQ(std::wstring(summary.name), L"Bo Vale");
    EXPECT_EQ(summary.value, 8u);
    EXPECT_EQ(summary.dataBytes, 3u);
    EXPECT_EQ(summary.charId[0], 0xB2);
    NetGameClientGetCharacterByName(nullptr, &summary);
    EXPECT_EQ(std::wstring(summary.name), L"Ann Lee");
    TArray<u8> blob;
    NetGameClientGetAuthData(&blob);
    EXPECT_EQ(std::string((const char *)blob.Data(), blob.Count()), "abc");
}

TEST_F(GcAccountTest, FailedLoginLeavesNoCharacters) {
    u32 id = StartLogin(L"Bo Vale");
    Complete(id, 5);
    auto & posts = Posts();
    ASSERT_GE(posts.size(), 2u);
    EXPECT_EQ(posts[1].kind, (u32)GC_KIND_LOGIN);
    EXPECT_EQ(posts[1].Word(0), 5u);
    GcCharSummary summary;
    EXPECT_FALSE(NetGameClientGetCharacter(0, &summary));
    EXPECT_EQ(GcAccountCurrentName()[0], 0);
    EXPECT_FALSE(NetGameClientIsAuthReady());
    u8 accountId[16], charId[16], zero[16] = {};
    GcAccountGetIds(accountId, charId);
    EXPECT_EQ(0, memcmp(charId, zero, 16));
}

TEST_F(GcAccountTest, CharacterPastTheEndIsZeroed) {
    u32 id = StartLogin();
    Complete(id, 0);
    Posts();
    GcCharSummary summary;
    memset(&summary, 0xCC, sizeof(summary));
    EXPECT_FALSE(NetGameClientGetCharacter(2, &summary));
    GcCharSummary zero = {};
    EXPECT_EQ(0, memcmp(&summary, &zero, sizeof(zero)));
    memset(&summary, 0xCC, sizeof(summary));
    NetGameClientGetCharacterByName(L"Nobody", &summary);
    EXPECT_EQ(0, memcmp(&summary, &zero, sizeof(zero)));
}

TEST_F(GcAccountTest, LogoutCancelsForgetsAndPosts43) {
    u32 id = StartLogin();
    Complete(id, 0);
    ReqWorld::loggedIn = true;
    Posts();
    ReqWorld::posts.clear();
    NetGameClientShopInit(); // waiting for its reply
    NetGameClientResendEmail();
    ReqWorld::loggedIn = false;
    NetGameClientLogout();

    std::vector<u32> kinds = Kinds();
    EXPECT_EQ(kinds, std::vector<u32>({ GC_KIND_SHOP_INIT, GC_KIND_RESEND_EMAIL, GC_KIND_AUTH_READY }));
    EXPECT_EQ(ReqWorld::posts[0].Word(0), (u32)GC_ERROR_CANCELLED);
    EXPECT_EQ(ReqWorld::posts[1].Word(0), (u32)GC_ERROR_CANCELLED);
    EXPECT_EQ(ReqWorld::posts[2].Word(0), 0u);
    EXPECT_EQ(ReqWorld::leaves, 1u);
    GcCharSummary summary;
    EXPECT_FALSE(NetGameClientGetCharacter(0, &summary));
    EXPECT_EQ(NetGameClientGetAccountValue(), 0u);
    EXPECT_EQ(NetGameClientGetAccessMask(), 0u);
    EXPECT_EQ(NetGameClientGetRightsMask(), 0u);
    EXPECT_EQ(NetGameClientGetRightCount(2), 0u);
    EXPECT_EQ(GcAccountAuthDataError(), GC_NET_PENDING);
    EXPECT_EQ(GcTransHead(), nullptr);
}

//============================================================================
// Account blob
//============================================================================
TEST_F(GcAccountTest, SameBlobTwiceMakesOneTransaction) {
    // Not known yet, then known but not logged in: the caller keeps it.
    EXPECT_FALSE(NetGameClientSetAuthData(3, "xyz"));
    u32 id = StartLogin();
    Complete(id, 0);
    Posts();
    EXPECT_FALSE(NetGameClientSetAuthData(3, "xyz"));
    ReqWorld::loggedIn = true;
    EXPECT_TRUE(NetGameClientSetAuthData(3, "abc")); // the one the log-in brought
    EXPECT_EQ(GcTransHead(), nullptr);

    EXPECT_TRUE(NetGameClientSetAuthData(3, "xyz"));
    GcTrans * first = GcTransHead();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Type(), (u32)GC_TRANS_AUTH_DATA);
    EXPECT_TRUE(NetGameClientSetAuthData(3, "xyz"));
    EXPECT_EQ(GcTransHead(), first);
    EXPECT_EQ(GcTransFind(first->m_transId + 1), nullptr);

    ReqWorld::posts.clear();
    Complete(first->m_transId, 0);
    EXPECT_EQ(Kinds(), std::vector<u32>({ GC_KIND_AUTH_DATA }));
    TArray<u8> blob;
    NetGameClientGetAuthData(&blob);
    EXPECT_EQ(std::string((const char *)blob.Data(), blob.Count()), "xyz");
}

TEST_F(GcAccountTest, BlobStoreFailureIsKeptAsTheBlobState) {
    u32 id = StartLogin();
    Complete(id, 0);
    ReqWorld::loggedIn = true;
    Posts();
    EXPECT_TRUE(NetGameClientSetAuthData(2, "zz"));
    Complete(HeadId(), 12);
    Posts();
    EXPECT_EQ(GcAccountAuthDataError(), 12);
    // While the last store failed, the same blob goes again.
    EXPECT_TRUE(NetGameClientSetAuthData(2, "zz"));
    EXPECT_NE(GcTransHead(), nullptr);
}

//============================================================================
// Characters
//============================================================================
struct CharCase {
    const char *        name;
    const wchar_t *     listed;  // the one character of the list, or null
    void (*request)();
    u32                 kind;
    const wchar_t *     after;   // the list's first name afterwards
    u32                 state;
    u32                 value;
};

void PrintTo (const CharCase & c, std::ostream * os) {
    *os << c.name;
}

const CharCase s_charCases[] = {
    { "RenameRenamesTheListedOne", L"Ann Lee", [] { NetGameClientRenameCharacter(L"Ann Lee", L"Ann Vale"); },
      GC_KIND_RENAME, L"Ann Vale", 0, 0 },
    { "RenameOfAMissingOneAddsIt", nullptr, [] { NetGameClientRenameCharacter(L"Ann Lee", L"Ann Vale"); },
      GC_KIND_RENAME, L"Ann Vale", 0, 0 },
    { "PaidRenamePostsItsOwnKind", L"Ann Lee", [] { NetGameClientPaidRename(L"Ann Lee", L"Ann Moor"); },
      GC_KIND_PAID_RENAME, L"Ann Moor", 0, 0 },
    { "DeleteMarksTheListedOne", L"Ann Lee", [] { NetGameClientDeleteCharacter(L"Ann Lee"); },
      GC_KIND_DELETE_CHARACTER, L"Ann Lee", GC_CHARACTER_DELETED, 7 },
    { "DeleteOfAMissingOneAddsIt", nullptr, [] { NetGameClientDeleteCharacter(L"Cy Moor"); },
      GC_KIND_DELETE_CHARACTER, L"Cy Moor", GC_CHARACTER_DELETED, 0 },
};

class GcCharRequestTest : public GcReqTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(GcCharRequestTest, SuccessUpdatesTheList) {
    const CharCase & c = GetParam();
    if (c.listed) {
        u32 id = GcPortalLoginTransCreate((const u8 *)"0123456789abcdef", (const u8 *)"0123456789abcdef", L"Portal",
                                          L"", L"a", false);
        Summary(id, c.listed, 7, 1);
        Complete(id, 0);
        Posts();
        ReqWorld::posts.clear();
    }
    c.request();
    Complete(HeadId(), 0);
    std::vector<u32> kinds = Kinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds[0], c.kind);
    GcCharSummary summary;
    ASSERT_TRUE(NetGameClientGetCharacter(0, &summary));
    EXPECT_EQ(std::wstring(summary.name), c.after);
    EXPECT_EQ(summary.state, c.state);
    EXPECT_EQ(summary.value, c.value);
    EXPECT_FALSE(NetGameClientGetCharacter(1, &summary));
}

INSTANTIATE_TEST_SUITE_P(Cases, GcCharRequestTest, ::testing::ValuesIn(s_charCases),
                         [](const auto & info) { return std::string(info.param.name); });

TEST_F(GcAccountTest, FailedRequestsLeaveTheListAlone) {
    NetGameClientDeleteCharacter(L"Cy Moor");
    Complete(HeadId(), 3);
    NetGameClientRenameCharacter(L"Cy Moor", L"Dee Fern");
    Complete(HeadId(), 3);
    EXPECT_EQ(Kinds(), std::vector<u32>({ GC_KIND_DELETE_CHARACTER, GC_KIND_RENAME }));
    GcCharSummary summary;
    EXPECT_FALSE(NetGameClientGetCharacter(0, &summary));
}

TEST_F(GcAccountTest, SummaryStoresTheDataUnderTheName) {
    u8 charId[16] = { 0x5C };
    NetGameClientSetCharacterSummary(L"Ann Lee", charId, 4, "\1\2\3\4");
    Complete(HeadId(), 0);
    auto & posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    GcSummaryResult result = posts[0].As<GcSummaryResult>();
    EXPECT_EQ(result.dataBytes, 4u);
    EXPECT_EQ(std::wstring(result.charName), L"Ann Lee");
    GcCharSummary summary;
    NetGameClientGetCharacterByName(L"Ann Lee", &summary);
    EXPECT_EQ(summary.charId[0], 0x5C);
    EXPECT_EQ(summary.dataBytes, 4u);
    EXPECT_EQ(summary.data[3], 4);
}

TEST_F(GcAccountTest, SelectClearsTheCurrentOneAndTakesTheReplysId) {
    u8 charId[16] = { 1 };
    GcAccountSetCurrent(L"Bo Vale", charId);
    NetGameClientSelectCharacter(L"Ann Lee");
    u32 id = HeadId();
    EXPECT_EQ(GcAccountCurrentName()[0], 0);
    GcAuthRecvMsg17 reply = ReqMsg<GcAuthRecvMsg17>(17);
    reply.transId         = id;
    memset(reply.charId, 0x3C, 16);
    GcAuthRecv17(&reply, nullptr);
    Complete(id, 0);
    EXPECT_EQ(Kinds(), std::vector<u32>({ GC_KIND_SELECT_CHARACTER, GC_KIND_AUTH_READY }));
    EXPECT_EQ(ReqWorld::posts[0].As<GcSelectResult>().charId[0], 0x3C);
    u8 accountId[16], current[16];
    GcAccountGetIds(accountId, current);
    EXPECT_EQ(current[0], 0x3C);
}

TEST_F(GcAccountTest, DeletingTheCurrentCharacterClearsIt) {
    u8 charId[16] = { 1 };
    struct { const wchar_t * deleted; bool cleared; } cases[] = { { L"Bo Vale", false }, { L"Ann Lee", true } };
    for (auto & c : cases) {
        GcAccountSetCurrent(L"Ann Lee", charId);
        ReqWorld::posts.clear();
        NetGameClientDeleteCharacter(c.deleted);
        EXPECT_EQ(GcAccountCurrentName()[0] == 0, c.cleared);
        Complete(HeadId(), 0);
        std::vector<u32> kinds = Kinds();
        EXPECT_EQ(kinds.size(), c.cleared ? 2u : 1u); // kind 43 follows the change
    }
}

//============================================================================
// Game entry
//============================================================================
TEST_F(GcAccountTest, JoinCancelsEarlierEntriesAndTakesTheRegion) {
    NetGameClientSetDefaultDistrict(6);
    NetGameClientSetDefaultDistrict(-3); // leaves it
    EXPECT_EQ(NetGameClientGetRegion(), 6u);
    ReqWorld::status = GC_STATUS_PENDING;
    NetGameClientQueryDistrictCounts(1, 2, 3);
    u8 charId[16] = { 9 }, target[16] = {};
    NetGameClientJoinGame(5, 10, 0, -3, L"Ann Lee", charId, target, 0);
    EXPECT_EQ(std::wstring(GcAccountCurrentName()), L"Ann Lee");
    ReqWorld::status = 0;
    GcTransRunQueue();
    u32 id = HeadId();
    Complete(id, 0);
    std::vector<u32> kinds = Kinds();
    EXPECT_EQ(kinds, std::vector<u32>({ GC_KIND_DISTRICT_COUNTS, GC_KIND_JOIN_GAME, GC_KIND_AUTH_READY }));
    EXPECT_EQ(ReqWorld::posts[0].Word(0), (u32)GC_ERROR_CANCELLED);
    EXPECT_EQ(ReqWorld::posts[1].As<GcJoinResult>().region, 6u);
    EXPECT_EQ(ReqWorld::leaves, 0u);

    ReqWorld::posts.clear();
    NetGameClientJoinGame(5, 10, 0, 8, L"Ann Lee", charId, target, 0);
    Complete(HeadId(), 0);
    Posts();
    EXPECT_EQ(NetGameClientGetRegion(), 8u);
    NetGameClientRejoinGame();
    Complete(HeadId(), 0);
    auto & posts = Posts();
    ASSERT_GE(posts.size(), 3u);
    GcJoinResult rejoin = posts[2].As<GcJoinResult>();
    EXPECT_EQ(rejoin.gameType, 11u);
    EXPECT_EQ(rejoin.region, 8u);
    EXPECT_EQ(std::wstring(GcAccountCurrentName()), L"Ann Lee");
}

//============================================================================
// Account name
//============================================================================
TEST_F(GcAccountTest, NameChangeAppliesLocallyUnlessTheStatusSaysNot) {
    struct { u32 status; const wchar_t * after; } cases[] = {
        { 0, L"new@example.net" },
        { 2, L"old@example.net" },
        { 3, L"old@example.net" },
    };
    for (auto & c : cases) {
        GcAccountSetName(L"old@example.net");
        GcAccountSetStatus(c.status);
        ReqWorld::posts.clear();
        NetGameClientChangeAccountName(L"New@Example.net", L"secret");
        Complete(HeadId(), 0);
        auto & posts = Posts();
        ASSERT_EQ(posts.size(), 1u);
        GcChangeNameResult result = posts[0].As<GcChangeNameResult>();
        EXPECT_EQ(std::wstring(result.currentName), L"old@example.net");
        EXPECT_EQ(std::wstring(result.newName), L"new@example.net");
        EXPECT_EQ(std::wstring(GcAccountName()), c.after);
    }
}

} // namespace GcAccountTests
