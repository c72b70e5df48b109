// AccountCliTest: the account client's records handed to its handlers on a clock the test moves: features, promotions and their warnings, unlocks with their values, the list being received, skills, ids, the reset and refused input.
#include "AccountCliFixture.h"

#include "Base/Rtl/Str.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Item/ItemName.h"

#include <string.h>

namespace {

const u32 AC_FEATURE  = ACCOUNT_MSG_FEATURE;
const u32 AC_PROMOTION = ACCOUNT_MSG_PROMOTION;
const u32 AC_WARNING  = ACCOUNT_MSG_PROMOTION_WARNING;
const u32 AC_REMOVED  = ACCOUNT_MSG_PROMOTION_REMOVED;

} // namespace

//============================================================================
// Features
//============================================================================
TEST_F(AccountCliTest, FeaturesReportTheirTotalAndWhatRemains) {
    // Out of order, so that a list kept unsorted loses them to the halving search.
    Feature(9, 5, 7);
    Feature(3, 5, 2);
    Feature(6, 4, 4);
    Feature(1, 0xFFFF, 0);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_FEATURE, { 9, 5, 7 }, {} },
                                          { AC_FEATURE, { 3, 5, 2 }, {} },
                                          { AC_FEATURE, { 6, 4, 4 }, {} },
                                          { AC_FEATURE, { 1, 0xFFFF, 0 }, {} } }));
    struct Row {
        u32 feature, total, remaining;
    };
    const Row rows[] = {
        { 9, 5, 0 },        // used past the total: nothing, not a wrapped count
        { 3, 5, 3 },
        { 6, 4, 0 },
        { 1, 0xFFFF, 0xFFFF },
        { 2, 0, 0 },        // never named
        { 10, 0, 0 },
    };
    for (const Row & row : rows) {
        EXPECT_EQ(row.total, AccountCliGetFeatureTotal(row.feature)) << row.feature;
        EXPECT_EQ(row.remaining, AccountCliGetFeatureRemaining(row.feature)) << row.feature;
    }
    // A feature named again is changed, not listed twice.
    Feature(3, 8, 1);
    EXPECT_EQ(8u, AccountCliGetFeatureTotal(3));
    EXPECT_EQ(7u, AccountCliGetFeatureRemaining(3));
    EXPECT_EQ(4u, Context()->features.Count());
}

//============================================================================
// Promotions
//============================================================================
TEST_F(AccountCliTest, AShortSecondDurationPassesTheLongWarningsAndWarnsBelowSixty) {
    EXPECT_EQ((u32)ACCOUNT_PROMOTIONS, AccountCliGetPendingPromotion());
    PromotionSet(3, 1000, 100);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_PROMOTION, { 3, 100, 100, ACCOUNT_TEST_T0 + 100 }, {} } }));
    EXPECT_EQ(3u, AccountCliGetPendingPromotion());
    struct Step {
        u32              advance;
        AccountHeardList heard;
    };
    const Step steps[] = {
        { 30, {} },                                    // 70 left: 300 already passed, 60 not reached
        { 15, { { AC_WARNING, { 3, 55, 0 }, {} } } },        // the first warning, below 60
        { 5, {} },                                     // 50: given once only
        { 25, { { AC_WARNING, { 3, 25, 0 }, {} } } },        // below 30
        { 30, {} },                                    // over: every warning given
    };
    for (const Step & step : steps) {
        Advance(step.advance);
        PromotionUpdate(3, 5000);   // later than the first end: it stays
        EXPECT_EQ(Heard(), step.heard) << Now() - ACCOUNT_TEST_T0;
    }
}

TEST_F(AccountCliTest, UpdatesWarnOfEveryThresholdCrossedSinceTheLast) {
    PromotionSet(2, 10000, 3000);
    Heard();
    struct Step {
        u32              firstDuration;
        AccountHeardList heard;
    };
    const Step steps[] = {
        { 2700, {} },                                                   // not below 2,700 yet
        { 2699, { { AC_WARNING, { 2, 2699, 0 }, {} } } },
        { 1700, { { AC_WARNING, { 2, 1700, 0 }, {} } } },
        // A jump gives each threshold passed, and stops at the first not reached.
        { 250, { { AC_WARNING, { 2, 250, 0 }, {} }, { AC_WARNING, { 2, 250, 0 }, {} } } },
        { 900, {} },                                                    // a later end is not taken
        { 10, { { AC_WARNING, { 2, 10, 0 }, {} }, { AC_WARNING, { 2, 10, 0 }, {} } } },
    };
    for (const Step & step : steps) {
        PromotionUpdate(2, step.firstDuration);
        EXPECT_EQ(Heard(), step.heard) << step.firstDuration;
    }
    // An update for a promotion not listed changes nothing.
    PromotionUpdate(4, 1);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(AccountCliTest, RemovingTheFirstPromotionRestartsTheNextFromThatMoment) {
    PromotionSet(1, 1000, 5000);
    PromotionSet(2, 600, 9000);     // behind the first: not announced
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_PROMOTION, { 1, 1000, 5000, ACCOUNT_TEST_T0 + 5000 }, {} } }));
    Advance(400);
    PromotionRemoved(1);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_REMOVED, { 1 }, {} },
                                          { AC_PROMOTION, { 2, 600, 8600, ACCOUNT_TEST_T0 + 9000 }, {} } }));
    EXPECT_EQ(2u, AccountCliGetPendingPromotion());
    // Its first end is now + 600, not the set's time + 600 (which would have
    // left nothing): 50 seconds are left 550 seconds on. As a promotion
    // further back it had passed 2,700 and 1,800 only.
    Advance(550);
    PromotionUpdate(2, 100000);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_WARNING, { 2, 50, 0 }, {} },
                                          { AC_WARNING, { 2, 50, 0 }, {} },
                                          { AC_WARNING, { 2, 50, 0 }, {} } }));
    PromotionRemoved(2);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_REMOVED, { 2 }, {} } }));
    EXPECT_EQ((u32)ACCOUNT_PROMOTIONS, AccountCliGetPendingPromotion());
}

TEST_F(AccountCliTest, RemovingAPromotionFurtherBackLeavesTheRunningOneAlone) {
    PromotionSet(1, 1000, 5000);
    PromotionSet(2, 600, 9000);
    Heard();
    Advance(400);
    PromotionRemoved(2);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_REMOVED, { 2 }, {} } }));
    // The first keeps its end at the set's time + 1000: 40 seconds left.
    Advance(560);
    PromotionUpdate(1, 100000);
    AccountHeardList heard = Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0], (AccountHeard{ AC_WARNING, { 1, 40, 0 }, {} }));
    // Removing one never listed says nothing.
    PromotionRemoved(7);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(1u, AccountCliGetPendingPromotion());
}

TEST_F(AccountCliTest, ASetAgainKeepsThePlaceAndStartsTheWarningsOver) {
    PromotionSet(5, 100, 100);
    PromotionSet(6, 100, 100);
    Heard();
    PromotionSet(5, 4000, 4000);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_PROMOTION, { 5, 4000, 4000, ACCOUNT_TEST_T0 + 4000 }, {} } }));
    EXPECT_EQ(2u, Context()->promotions.Count());
    EXPECT_EQ(5u, AccountCliGetPendingPromotion());
    PromotionUpdate(5, 2000);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_WARNING, { 5, 2000, 0 }, {} } }));
}

TEST_F(AccountCliTest, EndsPastTheClockHoldAtItsLastSecond) {
    const u32 huge = 0xFFFFFFF0u;
    PromotionSet(0, huge, huge);
    // Wrapped, the end would be T0 - 16: over before it began.
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_PROMOTION, { 0, 0xFFFFFFFFu - ACCOUNT_TEST_T0, huge, 0xFFFFFFFFu }, {} } }));
    ASSERT_EQ(1u, Context()->promotions.Count());
    EXPECT_EQ(0xFFFFFFFFu, Context()->promotions[0].firstEnd);
    // Nor does a huge update wrap to an end in the past.
    PromotionUpdate(0, huge);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(huge, Context()->promotions[0].firstDuration);
    // After a removal the next restarts the same way.
    PromotionSet(1, huge, huge);
    PromotionRemoved(0);
    EXPECT_EQ(Heard(), (AccountHeardList{ { AC_REMOVED, { 0 }, {} },
                                          { AC_PROMOTION, { 1, huge, 0xFFFFFFFFu - ACCOUNT_TEST_T0, 0xFFFFFFFFu }, {} } }));
    EXPECT_EQ(0xFFFFFFFFu, Context()->promotions[0].firstEnd);
}

//============================================================================
// Unlocks
//============================================================================
TEST_F(AccountCliTest, TheSameCountOverwritesAndAnotherAppends) {
    UnlockAdded(5, 1, { 1, 2 });
    UnlockAdded(5, 1, { 3, 4 });
    const AccountUnlockSet & set = Context()->unlocks;
    EXPECT_EQ(Words(set.pool), (std::vector<u32>{ 3, 4 }));
    EXPECT_EQ(Entries(set), (std::vector<u32>{ 5, 0, 2 }));
    UnlockAdded(5, 1, { 7, 8, 9 });
    // The old values stay, unused, until the next install.
    EXPECT_EQ(Words(set.pool), (std::vector<u32>{ 3, 4, 7, 8, 9 }));
    EXPECT_EQ(Entries(set), (std::vector<u32>{ 5, 2, 3 }));
    UnlockAdded(2, 1, {});
    UnlockAdded(9, 1, { 6 });
    EXPECT_EQ(Entries(set), (std::vector<u32>{ 2, 5, 0, 5, 2, 3, 9, 5, 1 }));
    EXPECT_TRUE(Heard().empty());   // all quiet
    const TArray<u32> * bits = nullptr;
    AccountCliGetUnlockedPvpItems(&bits);
    ASSERT_EQ(&set.bits, bits);
    EXPECT_EQ(Words(*bits), (std::vector<u32>{ (1u << 2) | (1u << 5) | (1u << 9) }));
}

TEST_F(AccountCliTest, AnUnlockIsDescribedByTheItemClientAndAnnouncedUnlessQuiet) {
    // A record of the table with default values.
    unsigned unlock = ITEM_PVP_UNLOCK_COUNT;
    for (unsigned i = 1; i < ITEM_PVP_UNLOCK_COUNT && unlock == ITEM_PVP_UNLOCK_COUNT; ++i) {
        if (ConstItemPvpGetUnlock(i)->valid && ConstItemPvpGetUnlock(i)->valueCount)
            unlock = i;
    }
    ASSERT_LT(unlock, (unsigned)ITEM_PVP_UNLOCK_COUNT);
    const ConstItemPvpUnlock * record = ConstItemPvpGetUnlock(unlock);
    const std::vector<u32>     defaults(record->values, record->values + record->valueCount);

    const u32       flags = ITEM_NAME_ALL;
    const wchar_t * name  = L"stale";
    const wchar_t * desc  = L"stale";
    AccountCliUnlockGetText(unlock, flags, &name, &desc);
    EXPECT_EQ(AccountText(name) + L"|" + AccountText(desc), AccountUnlockText(unlock, flags, defaults));

    // Owned: its own values, and the announcement describes it with value 1.
    // (The item client's texts of unlocks do not show the values yet, so
    // these comparisons cannot tell the account's values from the table's.)
    const std::vector<u32> own = { 3, 4 };
    UnlockAdded(unlock, 0, own);
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_UNLOCK_ADDED, { unlock, record->valid },
                                            AccountUnlockText(unlock, 1, own) } }));
    AccountCliUnlockGetText(unlock, flags, &name, &desc);
    EXPECT_EQ(AccountText(name) + L"|" + AccountText(desc), AccountUnlockText(unlock, flags, own));
    // Nothing asked for, nothing written.
    AccountCliUnlockGetText(unlock, 0, nullptr, nullptr);
}

TEST_F(AccountCliTest, RemovingAnUnlockDropsItsBitAndItsValues) {
    UnlockAdded(4, 1, { 1 });
    UnlockAdded(8, 1, { 2, 3 });
    Handle(AccountCliRecvMsg17{ 17, 4 });
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_UNLOCK_REMOVED, { 4 }, {} } }));
    EXPECT_EQ(Entries(Context()->unlocks), (std::vector<u32>{ 8, 1, 2 }));
    EXPECT_FALSE(Context()->unlocks.bits.Test(4));
    // Not owned: nothing.
    Handle(AccountCliRecvMsg17{ 17, 4 });
    Handle(AccountCliRecvMsg17{ 17, 300 });
    EXPECT_TRUE(Heard().empty());
}

TEST_F(AccountCliTest, AnOwnedUnlockWithoutValuesLosesItsBitWithAnError) {
    UnlockAdded(8, 1, { 2, 3 });
    AccountCliSetUnlockBitAloneForTest(11);
    CTestLogCapture log;
    Handle(AccountCliRecvMsg17{ 17, 11 });
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(LOG_ERROR, lines[0].first);
    EXPECT_NE(std::wstring::npos, lines[0].second.find(L"AccountCliOnUnlockRemoved (unlock 11)")) << lines[0].second;
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_UNLOCK_REMOVED, { 11 }, {} } }));
    EXPECT_FALSE(Context()->unlocks.bits.Test(11));
    EXPECT_EQ(Entries(Context()->unlocks), (std::vector<u32>{ 8, 0, 2 }));
}

TEST_F(AccountCliTest, AListArrivingOutOfOrderIsInstalledInOrder) {
    UnlockAdded(1, 1, { 100 });
    UnlockStaged(9, { 90, 91 });
    UnlockStaged(2, { 20 });
    UnlockStaged(5, { 50, 51, 52 });
    // Staged only: the installed set is untouched and nothing is told.
    EXPECT_EQ(Entries(Context()->unlocks), (std::vector<u32>{ 1, 0, 1 }));
    EXPECT_FALSE(AccountCliHasFlag1());
    EXPECT_TRUE(Heard().empty());
    Handle(AccountCliRecvMsg27{ 27 });
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_UNLOCKS, {}, {} } }));
    EXPECT_TRUE(AccountCliHasFlag1());
    const AccountUnlockSet & set = Context()->unlocks;
    EXPECT_EQ(Entries(set), (std::vector<u32>{ 2, 2, 1, 5, 3, 3, 9, 0, 2 }));
    EXPECT_EQ(Words(set.pool), (std::vector<u32>{ 90, 91, 20, 50, 51, 52 }));
    EXPECT_EQ(Words(set.bits), (std::vector<u32>{ (1u << 2) | (1u << 5) | (1u << 9) }));
    EXPECT_TRUE(Words(Context()->staging.pool).empty());
    EXPECT_TRUE(Context()->staging.entries.Count() == 0 && Context()->staging.bits.Count() == 0);
    // Each is found by the halving search: the texts take its values.
    const wchar_t * name = nullptr;
    const wchar_t * desc = nullptr;
    for (u32 unlock : { 2u, 5u, 9u })
        AccountCliUnlockGetText(unlock, 0, &name, &desc);
    AccountCliUnlockGetText(9, ITEM_NAME_ALL, &name, &desc);
    EXPECT_EQ(AccountText(name) + L"|" + AccountText(desc), AccountUnlockText(9, ITEM_NAME_ALL, { 90, 91 }));
    // An empty list installs an empty set.
    Handle(AccountCliRecvMsg27{ 27 });
    EXPECT_EQ(0u, set.bits.Count());
    EXPECT_EQ(0u, set.entries.Count());
}

TEST_F(AccountCliTest, AStagedUnlockNamedAgainKeepsOneEntry) {
    UnlockStaged(7, { 1, 2 });
    UnlockStaged(7, { 3, 4 });
    UnlockStaged(7, { 5 });
    EXPECT_EQ(Entries(Context()->staging), (std::vector<u32>{ 7, 2, 1 }));
    EXPECT_EQ(Words(Context()->staging.pool), (std::vector<u32>{ 3, 4, 5 }));
}

// Changes of count append without end; each pool stops at its cap, while
// values that overwrite in place are still taken.
TEST_F(AccountCliTest, TheValuePoolsStopAtTheirCap) {
    struct Pool {
        const char *       name;
        AccountUnlockSet * set;
        void (*put)(u32, std::vector<u32>);
        const wchar_t *    op;
    };
    const Pool pools[] = {
        { "installed", &Context()->unlocks, [](u32 u, std::vector<u32> v) { UnlockAdded(u, 1, v); },
          L"AccountCliOnUnlockAdded (unlock 3)" },
        { "staged", &Context()->staging, [](u32 u, std::vector<u32> v) { UnlockStaged(u, v); },
          L"AccountCliOnUnlockStaged (unlock 3)" },
    };
    for (const Pool & pool : pools) {
        SCOPED_TRACE(pool.name);
        const std::vector<u32> of64(64, 1), of32(32, 2);
        for (unsigned i = 0; pool.set->pool.Count() < ACCOUNT_UNLOCK_POOL_MAX; ++i)
            pool.put(3, i % 2 ? of32 : of64);
        ASSERT_EQ((unsigned)ACCOUNT_UNLOCK_POOL_MAX, pool.set->pool.Count());
        ASSERT_EQ(Entries(*pool.set), (std::vector<u32>{ 3, ACCOUNT_UNLOCK_POOL_MAX - 64, 64 }));
        CTestLogCapture log;
        pool.put(3, std::vector<u32>(1, 7));
        pool.put(4, std::vector<u32>(1, 7));
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ(LOG_ERROR, lines[0].first);
        EXPECT_NE(std::wstring::npos, lines[0].second.find(pool.op)) << lines[0].second;
        EXPECT_EQ((unsigned)ACCOUNT_UNLOCK_POOL_MAX, pool.set->pool.Count());
        EXPECT_EQ(Entries(*pool.set), (std::vector<u32>{ 3, ACCOUNT_UNLOCK_POOL_MAX - 64, 64 }));
        EXPECT_FALSE(pool.set->bits.Test(4));
        // The same count overwrites in place.
        pool.put(3, std::vector<u32>(64, 9));
        EXPECT_EQ(9u, pool.set->pool[ACCOUNT_UNLOCK_POOL_MAX - 1]);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_TRUE(AccountCliCheckForTest());
    }
    EXPECT_TRUE(Heard().empty());
    // An install starts the pool over.
    Handle(AccountCliRecvMsg27{ 27 });
    UnlockStaged(3, { 1 });
    EXPECT_EQ(1u, Context()->staging.pool.Count());
}

//============================================================================
// Skills and ids
//============================================================================
TEST_F(AccountCliTest, SkillsAddedRemovedAndReplaced) {
    Handle(AccountCliRecvMsg28{ 28, 100, 0 });
    Handle(AccountCliRecvMsg28{ 28, 3435, 1 });     // quiet
    Handle(AccountCliRecvMsg18{ 18, 100 });
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_SKILL_ADDED, { 100, 0 }, {} },
                                          { ACCOUNT_MSG_SKILL_REMOVED, { 100 }, {} } }));
    const TArray<u32> * bits = nullptr;
    AccountCliGetUnlockedSkills(&bits);
    ASSERT_EQ(&Context()->skills, bits);
    EXPECT_FALSE(BitArrayTest(bits, 100));
    EXPECT_TRUE(BitArrayTest(bits, 3435));
    Skills({ 0x11, 0, 0x80000000u });
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_SKILLS, {}, {} } }));
    EXPECT_EQ(Words(*bits), (std::vector<u32>{ 0x11, 0, 0x80000000u }));
    // An empty set still tells the windows.
    Skills({});
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_SKILLS, {}, {} } }));
    EXPECT_EQ(0u, bits->Count());
    // Trailing zero words are not kept.
    Skills({ 4, 0, 0 });
    EXPECT_EQ(Words(*bits), (std::vector<u32>{ 4 }));
}

TEST_F(AccountCliTest, IdsSetClearedAndReplaced) {
    Handle(AccountCliRecvMsg23{ 23, 200, 1, 2, 3, 0 });
    Handle(AccountCliRecvMsg23{ 23, 7, 4, 5, 6, 1 });     // quiet
    Handle(AccountCliRecvMsg16{ 16, 200 });
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_ID_SET, { 200, 1, 2, 3 }, {} },
                                          { ACCOUNT_MSG_ID_CLEARED, { 200 }, {} } }));
    EXPECT_EQ(Words(Context()->ids), (std::vector<u32>{ 1u << 7 }));
    AccountCliRecvMsg24 msg = { 24, 8, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    Handle(msg);
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_IDS, {}, {} } }));
    EXPECT_EQ(Words(Context()->ids), (std::vector<u32>{ 1, 2, 3, 4, 5, 6, 7, 8 }));
}

TEST_F(AccountCliTest, TheNoticeIsPassedOnEvenWhenItFillsItsField) {
    AccountCliRecvMsg22 msg = { 22, {} };
    StrCopy(msg.f1, L"Double points this weekend", arrsize(msg.f1));
    Handle(msg);
    for (wchar_t & c : msg.f1)
        c = L'x';
    Handle(msg);
    EXPECT_EQ(Heard(), (AccountHeardList{ { ACCOUNT_MSG_NOTICE, {}, L"Double points this weekend" },
                                          { ACCOUNT_MSG_NOTICE, {}, std::wstring(121, L'x') } }));
}

//============================================================================
// Reset and life cycle
//============================================================================
TEST_F(AccountCliTest, TheResetEmptiesWhatLastsOneGame) {
    Feature(3, 5, 2);
    PromotionSet(1, 100, 200);
    UnlockAdded(4, 1, { 1 });
    UnlockStaged(6, { 2 });
    Handle(AccountCliRecvMsg23{ 23, 9, 0, 0, 0, 1 });
    Handle(AccountCliRecvMsg28{ 28, 12, 1 });
    Heard();
    AccountCliReset();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(0u, AccountCliGetFeatureTotal(3));
    EXPECT_EQ((u32)ACCOUNT_PROMOTIONS, AccountCliGetPendingPromotion());
    EXPECT_EQ(0u, Context()->staging.entries.Count());
    EXPECT_EQ(0u, Context()->staging.bits.Count());
    EXPECT_EQ(0u, Context()->staging.pool.Count());
    // A list half received before the reset is not installed after it.
    Handle(AccountCliRecvMsg27{ 27 });
    EXPECT_FALSE(Context()->unlocks.bits.Test(6));
    UnlockAdded(4, 1, { 1 });
    AccountCliReset();
    EXPECT_TRUE(Context()->unlocks.bits.Test(4));
    EXPECT_TRUE(Context()->ids.Test(9));
    EXPECT_TRUE(Context()->skills.Test(12));
    EXPECT_NE(nullptr, AccountCliGetTemplateStore());
}

TEST_F(AccountCliTest, WithoutAContextTheHandlersLogAndGoOn) {
    const AccountCliRecvMsg15 feature = { 15, 1, 2, 3 };
    const AccountCliRecvMsg27 install = { 27 };
    PropContextSet(nullptr);
    CTestLogCapture log;
    EXPECT_TRUE(AccountCliMsgHandleForTest(&feature));
    EXPECT_TRUE(AccountCliMsgHandleForTest(&install));
    AcctCliTemplate * store = AccountCliGetTemplateStore();
    std::vector<TestLogLine> lines = log.Lines();
    PropContextSet(m_context);
    EXPECT_EQ(nullptr, store);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(LOG_ERROR, lines[0].first);
    EXPECT_NE(std::wstring::npos, lines[0].second.find(L"AccountCliOnFeature")) << lines[0].second;
    EXPECT_NE(std::wstring::npos, lines[1].second.find(L"AccountCliOnUnlocksInstalled")) << lines[1].second;
    EXPECT_TRUE(Heard().empty());
    const u32 notOurs = 30;
    EXPECT_FALSE(AccountCliMsgHandleForTest(&notOurs));
}

//============================================================================
// Refused input
//============================================================================
TEST_F(AccountCliTest, ValuesPastTheTablesAreRefusedWithOneError) {
    Feature(3, 5, 2);
    PromotionSet(1, 100, 200);
    UnlockAdded(4, 1, { 1 });
    Skills({ 1 });
    Heard();
    AccountCliRecvMsg25 tooMany25 = { 25, 4, 0, 65, {} };
    AccountCliRecvMsg26 tooMany26 = { 26, 4, 65, {} };
    AccountCliRecvMsg24 tooMany24 = { 24, 9, {} };
    AccountCliRecvMsg29 tooMany29 = { 29, 129, {} };
    AccountCliRecvMsg29 pastTable = { 29, 108, {} };
    pastTable.f2[SKILLS / 32] = 1u << (SKILLS % 32);
    AccountCliRecvMsg29 farPast = { 29, 128, {} };
    farPast.f2[127] = 1;
    const AccountCliRecvMsg15 feature  = { 15, 0x10000, 1, 0 };
    const AccountCliRecvMsg16 id16     = { 16, 256 };
    const AccountCliRecvMsg17 unlock17 = { 17, ITEM_PVP_UNLOCK_COUNT };
    const AccountCliRecvMsg18 skill18  = { 18, SKILLS };
    const AccountCliRecvMsg19 promo19  = { 19, ACCOUNT_PROMOTIONS };
    const AccountCliRecvMsg20 promo20  = { 20, ACCOUNT_PROMOTIONS, 1, 1 };
    const AccountCliRecvMsg21 promo21  = { 21, 0xFFFFFFFF, 1 };
    const AccountCliRecvMsg23 id23     = { 23, 0x1FF, 0, 0, 0, 0 };
    const AccountCliRecvMsg25 unlock25 = { 25, ITEM_PVP_UNLOCK_COUNT, 0, 0, {} };
    const AccountCliRecvMsg26 unlock26 = { 26, 0xFFFF, 0, {} };
    const AccountCliRecvMsg28 skill28  = { 28, 0x10000, 0 };
    struct Row {
        const void *    record;
        const wchar_t * logged;
    };
    const Row rows[] = {
        { &feature, L"AccountCliOnFeature: feature 65536" },
        { &id16, L"AccountCliOnIdCleared: id 256" },
        { &unlock17, L"AccountCliOnUnlockRemoved: unlock 390" },
        { &skill18, L"AccountCliOnSkillRemoved: skill 3436" },
        { &promo19, L"AccountCliOnPromotionRemoved: promotion 10" },
        { &promo20, L"AccountCliOnPromotionSet: promotion 10" },
        { &promo21, L"AccountCliOnPromotionUpdate: promotion 4294967295" },
        { &id23, L"AccountCliOnIdSet: id 511" },
        { &tooMany24, L"AccountCliOnIds: word count 9" },
        { &unlock25, L"AccountCliOnUnlockAdded: unlock 390" },
        { &tooMany25, L"AccountCliOnUnlockAdded: value count 65" },
        { &unlock26, L"AccountCliOnUnlockStaged: unlock 65535" },
        { &tooMany26, L"AccountCliOnUnlockStaged: value count 65" },
        { &skill28, L"AccountCliOnSkillAdded: skill 65536" },
        { &tooMany29, L"AccountCliOnSkills: word count 129" },
        { &pastTable, L"AccountCliOnSkills: word 107" },
        { &farPast, L"AccountCliOnSkills: word 127" },
    };
    for (const Row & row : rows) {
        CTestLogCapture log;
        EXPECT_TRUE(AccountCliMsgHandleForTest(row.record));
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(1u, lines.size()) << *(const u32 *)row.record;
        EXPECT_EQ(LOG_ERROR, lines[0].first);
        EXPECT_NE(std::wstring::npos, lines[0].second.find(row.logged)) << lines[0].second;
        EXPECT_TRUE(Heard().empty()) << *(const u32 *)row.record;
        EXPECT_TRUE(AccountCliCheckForTest());
    }
    // Nothing of what was there changed.
    EXPECT_EQ(3u, AccountCliGetFeatureRemaining(3));
    EXPECT_EQ(1u, AccountCliGetPendingPromotion());
    EXPECT_EQ(Entries(Context()->unlocks), (std::vector<u32>{ 4, 0, 1 }));
    EXPECT_EQ(Words(Context()->skills), (std::vector<u32>{ 1 }));
    EXPECT_EQ(0u, Context()->staging.entries.Count());
    // The last skill of the table is taken, in either message.
    Handle(AccountCliRecvMsg28{ 28, SKILLS - 1, 1 });
    AccountCliRecvMsg29 last = { 29, 108, {} };
    last.f2[SKILLS / 32] = 1u << (SKILLS % 32 - 1);
    Handle(last);
    EXPECT_TRUE(Context()->skills.Test(SKILLS - 1));
}
