// PartyCliSearchTest: the party search: listings announced, changed and removed, the requests between the own listing and others, the search commands, and what the client refuses of the server's search messages.
#include "PartyTestFixture.h"

#include "Game/Party/PartyCliMsg.h"

#include <string.h>

namespace {

int PartySearchErrors (CTestLogCapture & log, const wchar_t * op) {
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
    return errors;
}

// Message 478 with every field its own value.
PartyCliRecvMsg478 PartySearch478 (u32 listingId, const wchar_t * text = L"come", const wchar_t * leader = L"Ann") {
    PartyCliRecvMsg478 msg = {};
    msg.id  = 478;
    msg.f1  = listingId;
    msg.f2  = 1200;     // region
    msg.f3  = 3;        // language
    msg.f4  = 14;       // value C
    msg.f5  = 15;       // value D
    msg.f6  = 16;       // value A
    msg.f7  = 17;       // value B
    wcsncpy(msg.f8, text, arrsize(msg.f8));
    wcsncpy(msg.f9, leader, arrsize(msg.f9));
    msg.f10 = 4;        // profession 1
    msg.f11 = 6;        // profession 2
    msg.f12 = 20;       // level
    msg.f13 = 0xABCDEF01;
    return msg;
}

PartyCmdSeen PartySearchSeen (u32 msgId, u32 listingId) {
    return { msgId, { listingId }, {} };
}

PartyCmdSeen PartySearchChanged (const PartyListing * listing, u32 mask) {
    PartyCmdSeen seen = { PARTY_MSG_LISTING_CHANGED, { mask }, {} };
    seen.listing      = listing;
    return seen;
}

} // namespace

class PartySearchTest : public PartyCmdTest {
protected:
    // Listings 2, 5 and 9; the own one is 5.
    void ThreeListings () {
        for (u32 id : { 2u, 5u, 9u })
            PartyCliSearchOnListing(PartySearch478(id));
        PartyCliSearchOnOwnListing(5);
        g_partyCmdSeen.clear();
    }
};

//============================================================================
// Listings
//============================================================================
TEST_F(PartySearchTest, AListingTakesEachFieldOfItsMessage) {
    PartyCliSearchOnListing(PartySearch478(4));
    const PartyListing * listing = PartyCliSearchGetListing(4);
    ASSERT_NE(nullptr, listing);
    EXPECT_EQ(4u, listing->listingId);
    EXPECT_EQ(1200u, listing->region);
    EXPECT_EQ(3u, listing->language);
    EXPECT_EQ(14u, listing->valueC);
    EXPECT_EQ(15u, listing->valueD);
    EXPECT_EQ(16u, listing->valueA);
    EXPECT_EQ(17u, listing->valueB);
    EXPECT_EQ(std::wstring(L"come"), listing->text);
    EXPECT_EQ(std::wstring(L"Ann"), listing->leaderName);
    EXPECT_EQ(4u, listing->profession1);
    EXPECT_EQ(6u, listing->profession2);
    EXPECT_EQ(20u, listing->level);
    EXPECT_EQ(0xABCDEF01u, listing->valueE);
    PartyCmdSeen added = { PARTY_MSG_LISTING_ADDED, {}, {} };
    added.listing      = listing;
    EXPECT_EQ(std::vector<PartyCmdSeen>{ added }, g_partyCmdSeen);
}

// The windows hold the listing's address: a rewrite keeps it.
TEST_F(PartySearchTest, ARewrittenListingKeepsItsRecordAndReportsMask0) {
    PartyCliSearchOnListing(PartySearch478(4));
    const PartyListing * first = PartyCliSearchGetListing(4);
    g_partyCmdSeen.clear();
    PartyCliSearchOnListing(PartySearch478(4, L"again", L"Bo"));
    EXPECT_EQ(first, PartyCliSearchGetListing(4));
    EXPECT_EQ(std::wstring(L"again"), first->text);
    EXPECT_EQ(std::wstring(L"Bo"), first->leaderName);
    EXPECT_EQ((std::vector<PartyCmdSeen>{ PartySearchChanged(first, 0) }), g_partyCmdSeen);
}

// The record's texts may fill their fields without a terminator.
TEST_F(PartySearchTest, UnterminatedTextsAreCutTo31And19Characters) {
    PartyCliRecvMsg478 msg = PartySearch478(4);
    for (wchar_t & unit : msg.f8)
        unit = L'a';
    for (wchar_t & unit : msg.f9)
        unit = L'b';
    PartyCliSearchOnListing(msg);
    const PartyListing * listing = PartyCliSearchGetListing(4);
    ASSERT_NE(nullptr, listing);
    EXPECT_EQ(std::wstring(31, L'a'), listing->text);
    EXPECT_EQ(std::wstring(19, L'b'), listing->leaderName);
}

TEST_F(PartySearchTest, ValuesCAndDAlwaysBroadcastAndValuesAAndBOnlyWhenChanged) {
    PartyCliSearchOnListing(PartySearch478(4));
    const PartyListing * listing = PartyCliSearchGetListing(4);
    g_partyCmdSeen.clear();
    PartyCliSearchOnValuesCD(4, 14, 15);        // unchanged
    PartyCliSearchOnValuesCD(4, 1, 2);
    EXPECT_EQ((std::vector<PartyCmdSeen>{ PartySearchChanged(listing, 1), PartySearchChanged(listing, 1) }), g_partyCmdSeen);
    EXPECT_EQ(1u, listing->valueC);
    EXPECT_EQ(2u, listing->valueD);
    EXPECT_EQ(16u, listing->valueA);

    struct Case {
        u32 a, b, mask;
    };
    const Case cases[] = { { 16, 17, 0 }, { 30, 17, 4 }, { 30, 31, 2 }, { 40, 41, 6 }, { 40, 41, 0 } };
    for (const Case & c : cases) {
        g_partyCmdSeen.clear();
        PartyCliSearchOnValuesAB(4, c.a, c.b);
        EXPECT_EQ(c.mask ? std::vector<PartyCmdSeen>{ PartySearchChanged(listing, c.mask) } : std::vector<PartyCmdSeen>{},
                  g_partyCmdSeen)
            << c.a << " " << c.b;
        EXPECT_EQ(c.a, listing->valueA);
        EXPECT_EQ(c.b, listing->valueB);
        EXPECT_EQ(1u, listing->valueC);
    }
}

TEST_F(PartySearchTest, RemovingAListingEndsItsRequestsFirst) {
    ThreeListings();
    PartyCliSearchOnRequest(5, 9);
    PartyCliSearchOnRequest(2, 5);
    g_partyCmdSeen.clear();
    PartyCliSearchOnListingRemoved(9);
    EXPECT_EQ((std::vector<PartyCmdSeen>{ PartySearchSeen(PARTY_MSG_REQUEST_ENDED, 9), PartySearchSeen(PARTY_MSG_LISTING_REMOVED, 9) }),
              g_partyCmdSeen);
    EXPECT_EQ(nullptr, PartyCliSearchGetListing(9));
    EXPECT_FALSE(PartyCliSearchHasFlagB(9));
    EXPECT_TRUE(PartyCliSearchHasFlagA(2));

    // Without a request only the removal is heard.
    g_partyCmdSeen.clear();
    PartyCliSearchOnListingRemoved(5);
    EXPECT_EQ((std::vector<PartyCmdSeen>{ PartySearchSeen(PARTY_MSG_LISTING_REMOVED, 5) }), g_partyCmdSeen);
}

TEST_F(PartySearchTest, EnumSkipsEmptySlotsAndEndsAtTheTablesSize) {
    ThreeListings();
    std::vector<u32> ids;
    u32              index = 0;
    while (const PartyListing * listing = PartyCliSearchEnum(&index)) {
        ids.push_back(listing->listingId);
        EXPECT_EQ(listing->listingId + 1, index);
    }
    EXPECT_EQ((std::vector<u32>{ 2, 5, 9 }), ids);
    EXPECT_EQ(10u, index);
    EXPECT_EQ(nullptr, PartyCliSearchEnum(&index));
    EXPECT_EQ(10u, index);
}

//============================================================================
// Requests between listings
//============================================================================
TEST_F(PartySearchTest, RequestsChangeOnlyBetweenTheOwnListingAndAnExistingOne) {
    struct Case {
        const char *              what;
        bool                      ended;     // 477, else 476
        u32                       a, b;
        std::vector<PartyCmdSeen> heard;
        bool                      flagA2, flagB9;
    };
    const Case cases[] = {
        { "own asks 9", false, 5, 9, { PartySearchSeen(PARTY_MSG_REQUEST_OUT, 9) }, false, true },
        { "2 asks own", false, 2, 5, { PartySearchSeen(PARTY_MSG_REQUEST_IN, 2) }, true, true },
        { "between others", false, 2, 9, {}, true, true },
        { "own asks a missing one", false, 5, 7, {}, true, true },
        { "a missing one asks own", false, 7, 5, {}, true, true },
        { "beyond the table", false, 5, 0xFFFFFFFF, {}, true, true },
        { "ended between others", true, 2, 9, {}, true, true },
        { "ended onto a missing one", true, 5, 7, {}, true, true },
        { "own ends with 9", true, 5, 9, { PartySearchSeen(PARTY_MSG_REQUEST_ENDED, 9) }, true, false },
        { "2 ends with own", true, 2, 5, { PartySearchSeen(PARTY_MSG_REQUEST_ENDED, 2) }, false, false },
    };
    ThreeListings();
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        g_partyCmdSeen.clear();
        if (c.ended)
            PartyCliSearchOnRequestEnded(c.a, c.b);
        else
            PartyCliSearchOnRequest(c.a, c.b);
        EXPECT_EQ(c.heard, g_partyCmdSeen);
        EXPECT_EQ(c.flagA2, PartyCliSearchHasFlagA(2));
        EXPECT_EQ(c.flagB9, PartyCliSearchHasFlagB(9));
        EXPECT_FALSE(PartyCliSearchHasFlagA(9));
        EXPECT_FALSE(PartyCliSearchHasFlagB(2));
        EXPECT_FALSE(PartyCliSearchHasFlagB(7));
    }
}

// While the party is not listed (own id 0) no listing is the own one, not even a listing 0.
TEST_F(PartySearchTest, WithoutAnOwnListingNoRequestIsTheOwn) {
    PartyCliSearchOnListing(PartySearch478(0));
    PartyCliSearchOnListing(PartySearch478(3));
    g_partyCmdSeen.clear();
    PartyCliSearchOnRequest(0, 3);
    PartyCliSearchOnRequest(3, 0);
    EXPECT_TRUE(g_partyCmdSeen.empty());
    EXPECT_FALSE(PartyCliSearchHasFlagB(3));
    EXPECT_FALSE(PartyCliSearchHasFlagA(3));
}

TEST_F(PartySearchTest, ANewOwnListingForgetsEveryRequest) {
    ThreeListings();
    PartyCliSearchOnRequest(5, 9);
    PartyCliSearchOnRequest(2, 5);
    g_partyCmdSeen.clear();
    PartyCliSearchOnOwnListing(9);
    EXPECT_EQ((std::vector<PartyCmdSeen>{ PartySearchSeen(PARTY_MSG_OWN_LISTING, 9) }), g_partyCmdSeen);
    EXPECT_EQ(9u, PartyCliSearchGetOwnListingId());
    for (u32 id : { 2u, 5u, 9u }) {
        EXPECT_FALSE(PartyCliSearchHasFlagA(id)) << id;
        EXPECT_FALSE(PartyCliSearchHasFlagB(id)) << id;
    }
}

//============================================================================
// What the client refuses
//============================================================================
TEST_F(PartySearchTest, SearchMessagesNamingNoUsableListingAreRefusedAndLogged) {
    struct Case {
        const char *          what;
        std::function<void()> receive;
        const wchar_t *       op;
    };
    const Case cases[] = {
        { "478 beyond the id range", [] { PartyCliSearchOnListing(PartySearch478(PARTY_ID_LIMIT)); }, L"PartyCliSearchOnListing" },
        { "478 far beyond", [] { PartyCliSearchOnListing(PartySearch478(0xFFFFFFFF)); }, L"PartyCliSearchOnListing" },
        { "479 beyond the id range", [] { PartyCliSearchOnOwnListing(0x12345678); }, L"PartyCliSearchOnOwnListing" },
        { "480 of an empty slot", [] { PartyCliSearchOnListingRemoved(3); }, L"PartyCliSearchOnListingRemoved" },
        { "480 beyond the table", [] { PartyCliSearchOnListingRemoved(0xFFFFFFFF); }, L"PartyCliSearchOnListingRemoved" },
        { "481 beyond the table", [] { PartyCliSearchOnValuesCD(10, 1, 1); }, L"PartyCliSearchOnValuesCD" },
        { "482 beyond the table", [] { PartyCliSearchOnValuesAB(0xFFFFFFFF, 1, 1); }, L"PartyCliSearchOnValuesAB" },
    };
    ThreeListings();
    PartyCliSearchOnRequest(5, 9);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        CTestLogCapture log;
        g_partyCmdSeen.clear();
        c.receive();
        EXPECT_EQ(1, PartySearchErrors(log, c.op));
        EXPECT_TRUE(g_partyCmdSeen.empty());
        EXPECT_EQ(10u, Context()->m_search.listings.Count());
        EXPECT_EQ(5u, PartyCliSearchGetOwnListingId());
        EXPECT_TRUE(PartyCliSearchHasFlagB(9));
    }
}

// An empty slot inside the table is a listing already gone: its changes are ignored quietly.
TEST_F(PartySearchTest, ChangesOfAListingAlreadyGoneAreIgnored) {
    ThreeListings();
    CTestLogCapture log;
    PartyCliSearchOnValuesCD(3, 1, 1);
    PartyCliSearchOnValuesAB(3, 1, 1);
    EXPECT_TRUE(g_partyCmdSeen.empty());
    EXPECT_EQ(0, PartySearchErrors(log, L"PartyCli"));
    EXPECT_EQ(nullptr, PartyCliSearchGetListing(3));
}

//============================================================================
// Commands
//============================================================================
TEST_F(PartySearchTest, PostingNamesOnlyAKnownListingAndOnlyTheLeaderPosts) {
    ThreeListings();
    OwnParty(false);
    PartyCliSearchPost(1, L"x", 2);
    PartyCliSearchWithdraw();
    EXPECT_TRUE(g_partySent.empty());

    Context()->m_partyFlags = PARTY_FLAG_LEADER;
    PartyCliSearchPost(1, L"come", 3);          // no listing 3
    PartyCliSearchPost(2, L"come", 9);
    PartyCliSearchPost(3, L"come", 0xFFFFFFFF);
    PartyCliSearchWithdraw();
    ASSERT_EQ((std::vector<u32>{ 170, 170, 170, 171 }), SentIds());
    const u32 expected[][2] = { { 1, 0 }, { 2, 9 }, { 3, 0 } };
    for (unsigned i = 0; i < 3; ++i) {
        PartyCliSendMsg170 msg;
        ASSERT_EQ(sizeof(msg), g_partySent[i].bytes.size());
        memcpy(&msg, g_partySent[i].bytes.data(), sizeof(msg));
        EXPECT_EQ(expected[i][0], msg.f1);
        EXPECT_EQ(std::wstring(L"come"), msg.f2);
        EXPECT_EQ(expected[i][1], msg.f3);
    }
}

TEST_F(PartySearchTest, RequestsGoOnlyToKnownListingsAndTheValueOnlyWhileListed) {
    PartyCliSearchCommand174(1);
    PartyCliSearchOnListing(PartySearch478(4));
    PartyCliSearchCommand172(3);
    PartyCliSearchCommand173(0xFFFFFFFF);
    EXPECT_TRUE(g_partySent.empty());
    PartyCliSearchCommand172(4);
    PartyCliSearchCommand173(4);
    PartyCliSearchOnOwnListing(4);
    PartyCliSearchCommand174(8);
    ASSERT_EQ((std::vector<u32>{ 172, 173, 174 }), SentIds());
    for (unsigned i = 0; i < 3; ++i) {
        PartyCliSendMsg172 msg;
        ASSERT_EQ(sizeof(msg), g_partySent[i].bytes.size());
        memcpy(&msg, g_partySent[i].bytes.data(), sizeof(msg));
        EXPECT_EQ(i < 2 ? 4u : 8u, msg.f1);
    }
}
