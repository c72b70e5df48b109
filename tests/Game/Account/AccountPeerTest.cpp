// AccountPeerTest: the server's account messages sent by the scripted game peer over a real game connection, and what the account client makes of them. The peer runs beside the tests (CTest entry AccountPeerTests); without it they skip.
#include "AccountPeerFixture.h"

#include "Game/Const/ConstItem.h"

namespace {

class AccountPeer : public AccountPeerTest {};

} // namespace

TEST_F(AccountPeer, FeaturesAndIdsArriveAtTheirWidths) {
    EXPECT_EQ(Script({ "15 7 5 7", "15 65535 65535 1", "23 200 1 70000 4000000000 0", "23 5 1 2 3 1", "16 200",
                       "24 " + AccountPeerWords({ 1, 0, 0x80000000u }) }),
              (AccountHeardList{ { ACCOUNT_MSG_FEATURE, { 7, 5, 7 }, {} },
                                 { ACCOUNT_MSG_FEATURE, { 65535, 65535, 1 }, {} },
                                 { ACCOUNT_MSG_ID_SET, { 200, 1, 70000, 4000000000u }, {} },
                                 { ACCOUNT_MSG_ID_CLEARED, { 200 }, {} },
                                 { ACCOUNT_MSG_IDS, {}, {} } }));
    InTurn([] {
        EXPECT_EQ(5u, AccountCliGetFeatureTotal(7));
        EXPECT_EQ(0u, AccountCliGetFeatureRemaining(7));
        EXPECT_EQ(65534u, AccountCliGetFeatureRemaining(65535));
        const TArray<u32> & ids = AccountCliContextGet()->ids;
        EXPECT_EQ(std::vector<u32>(ids.begin(), ids.end()), (std::vector<u32>{ 1, 0, 0x80000000u }));
    });
}

TEST_F(AccountPeer, UnlocksAddedListedInstalledAndRemoved) {
    // The first record of the table that stands for an upgrade.
    unsigned announced = 1;
    while (!ConstItemPvpGetUnlock(announced)->valid)
        ++announced;
    AccountHeardList heard = Script({ "25 5 1 " + AccountPeerValues({ 1, 2 }), "25 5 1 " + AccountPeerValues({ 3, 4 }),
                                      "25 " + std::to_string(announced) + " 0 " + AccountPeerValues({ 4000000000u }) });
    ASSERT_EQ(1u, heard.size());
    std::wstring text;
    InTurn([&] {
        text = AccountUnlockText(announced, 1, { 4000000000u });
        const AccountUnlockSet & set = AccountCliContextGet()->unlocks;
        EXPECT_EQ(std::vector<u32>(set.pool.begin(), set.pool.end()), (std::vector<u32>{ 3, 4, 4000000000u }));
    });
    EXPECT_EQ(heard[0], (AccountHeard{ ACCOUNT_MSG_UNLOCK_ADDED,
                                       { announced, ConstItemPvpGetUnlock(announced)->valid }, text }));

    EXPECT_EQ(Script({ "26 9 " + AccountPeerValues({ 90, 91 }), "26 2 " + AccountPeerValues({ 20 }), "27", "17 9",
                       "17 5" }),
              (AccountHeardList{ { ACCOUNT_MSG_UNLOCKS, {}, {} }, { ACCOUNT_MSG_UNLOCK_REMOVED, { 9 }, {} } }));
    InTurn([] {
        EXPECT_TRUE(AccountCliHasFlag1());
        const TArray<u32> * bits = nullptr;
        AccountCliGetUnlockedPvpItems(&bits);
        EXPECT_EQ(std::vector<u32>(bits->begin(), bits->end()), (std::vector<u32>{ 1u << 2 }));
        const AccountUnlockEntry & entry = AccountCliContextGet()->unlocks.entries[0];
        EXPECT_EQ(1u, AccountCliContextGet()->unlocks.entries.Count());
        EXPECT_EQ(2u, entry.unlock);
        EXPECT_EQ(2u, entry.offset);
        EXPECT_EQ(1u, entry.count);
    });
}

TEST_F(AccountPeer, SkillsAddedRemovedAndAnEmptySetStillTold) {
    EXPECT_EQ(Script({ "28 100 0", "28 3435 1", "18 100", "29 " + AccountPeerWords({ 0x11, 0 }) }),
              (AccountHeardList{ { ACCOUNT_MSG_SKILL_ADDED, { 100, 0 }, {} },
                                 { ACCOUNT_MSG_SKILL_REMOVED, { 100 }, {} },
                                 { ACCOUNT_MSG_SKILLS, {}, {} } }));
    InTurn([] {
        const TArray<u32> & skills = AccountCliContextGet()->skills;
        EXPECT_EQ(std::vector<u32>(skills.begin(), skills.end()), (std::vector<u32>{ 0x11 }));
    });
    EXPECT_EQ(Script({ "29 " + AccountPeerWords({}) }), (AccountHeardList{ { ACCOUNT_MSG_SKILLS, {}, {} } }));
    InTurn([] { EXPECT_EQ(0u, AccountCliContextGet()->skills.Count()); });
}

TEST_F(AccountPeer, PromotionsSetWarnedAndRemoved) {
    AccountHeardList heard = Script({ "20 3 1000 100" });
    ASSERT_EQ(1u, heard.size());
    const u32 set = Times()[0];
    EXPECT_EQ(heard[0], (AccountHeard{ ACCOUNT_MSG_PROMOTION, { 3, 100, 100, set + 100 }, {} }));
    // A nearer first end of 5 seconds passes 60 and 30 at once.
    EXPECT_EQ(Script({ "21 3 5", "20 4 50 60" }),
              (AccountHeardList{ { ACCOUNT_MSG_PROMOTION_WARNING, { 3, 5, 0 }, {} },
                                 { ACCOUNT_MSG_PROMOTION_WARNING, { 3, 5, 0 }, {} } }));
    heard = Script({ "19 3" });
    ASSERT_EQ(2u, heard.size());
    const u32 removed = Times()[1];
    EXPECT_EQ(heard[0], (AccountHeard{ ACCOUNT_MSG_PROMOTION_REMOVED, { 3 }, {} }));
    ASSERT_EQ(4u, heard[1].words.size());
    // The second end was fixed when 20 came; what is left of it counts from the removal.
    const u32 secondEnd = heard[1].words[3];
    EXPECT_GE(secondEnd, set + 60);
    EXPECT_EQ(heard[1], (AccountHeard{ ACCOUNT_MSG_PROMOTION, { 4, 50, secondEnd - removed, secondEnd }, {} }));
    InTurn([] { EXPECT_EQ(4u, AccountCliGetPendingPromotion()); });
}

TEST_F(AccountPeer, TheNoticeIsPassedOn) {
    EXPECT_EQ(Script({ "22 " + PeerText(L"Double points this weekend") }),
              (AccountHeardList{ { ACCOUNT_MSG_NOTICE, {}, L"Double points this weekend" } }));
}
