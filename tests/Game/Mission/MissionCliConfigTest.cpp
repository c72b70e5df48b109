// MissionCliConfigTest: the server's configuration tables, the feat records and the list of observable games.
#include "MissionTestFixture.h"

#include "Game/Const/Const.h"
#include "Net/GameLib/ClientFeature.h"

#include <string>
#include <wchar.h>

namespace {

//============================================================================
// Configuration
//============================================================================
TEST_F(MissionTest, WithoutConfigurationTheDefaultsStand) {
    EXPECT_EQ(16u, MissionCliConfigGetInt(L"MsgQueueFlushMs", 16));
    EXPECT_TRUE(MissionCliConfigGetValue(L"Gamepad", 1));
    EXPECT_FALSE(MissionCliConfigGetValue(L"CameraFollowsPlayer", 0));
}

TEST_F(MissionTest, TheSecondIntegerTableSwitchesByExactName) {
    MissionCliOnConfigInt2(L"Gamepad", 0);
    EXPECT_FALSE(MissionCliConfigGetValue(L"Gamepad", 1));
    MissionCliOnConfigInt2(L"Gamepad", 5);
    EXPECT_TRUE(MissionCliConfigGetValue(L"Gamepad", 1));
    EXPECT_EQ(5u, MissionCliConfigGetInt(L"Gamepad", 1));
    EXPECT_EQ(1u, MissionCliGetContext()->config.ints2.Count());

    // Letter case makes another name.
    MissionCliOnConfigInt2(L"gamepad", 0);
    EXPECT_TRUE(MissionCliConfigGetValue(L"Gamepad", 1));
    EXPECT_EQ(0u, MissionCliConfigGetInt(L"gamepad", 1));
    EXPECT_EQ(1u, MissionCliConfigGetInt(L"GAMEPAD", 1));

    // The other tables are not read as switches.
    MissionCliOnConfigInt1(L"MsgQueueFlushMs", 99);
    MissionCliOnConfigText(L"MsgQueueFlushMs", L"99");
    EXPECT_EQ(16u, MissionCliConfigGetInt(L"MsgQueueFlushMs", 16));
    MissionCliOnConfigInt2(L"MsgQueueFlushMs", 33);
    EXPECT_EQ(33u, MissionCliConfigGetInt(L"MsgQueueFlushMs", 16));
    EXPECT_STREQ(L"99", MissionCliGetContext()->config.texts[0].value);
    EXPECT_EQ(99u, MissionCliGetContext()->config.ints1[0].value);
}

// As start-up hands the reader to the feature switches.
TEST_F(MissionTest, TheFeatureSwitchesFollowTheServersConfiguration) {
    ClientFeatureSetConfigReader(MissionCliConfigGetValue);
    EXPECT_TRUE(ClientFeatureIsEnabled(CLIENT_FEATURE_GAMEPAD));
    MissionCliOnConfigInt2(L"Gamepad", 0);
    EXPECT_FALSE(ClientFeatureIsEnabled(CLIENT_FEATURE_GAMEPAD));
    MissionCliOnConfigInt2(L"Gamepad", 5);
    EXPECT_TRUE(ClientFeatureIsEnabled(CLIENT_FEATURE_GAMEPAD));
    EXPECT_FALSE(ClientFeatureIsEnabled(CLIENT_FEATURE_MOBILE_HUD));
    MissionCliOnConfigInt2(L"MobileHUD", 1);
    EXPECT_TRUE(ClientFeatureIsEnabled(CLIENT_FEATURE_MOBILE_HUD));
    ClientFeatureSetConfigReader(nullptr);
}

// Names are kept narrow and cut to the table's width: a longer one is the name it starts with.
TEST_F(MissionTest, ConfigurationNamesAreKeptToTheirWidth) {
    std::wstring name(200, L'n');
    MissionCliOnConfigInt2(name.c_str(), 7);
    EXPECT_EQ(7u, MissionCliConfigGetInt(std::wstring(127, L'n').c_str(), 0));
    EXPECT_EQ(0u, MissionCliConfigGetInt(std::wstring(126, L'n').c_str(), 0));
}

TEST_F(MissionTest, AConfigurationTableIsCapped) {
    wchar_t name[32];
    for (unsigned i = 0; i < MISSION_CONFIG_ENTRIES; ++i) {
        swprintf(name, arrsize(name), L"Entry%u", i);
        MissionCliOnConfigInt2(name, i + 1);
    }
    CTestLogCapture log;
    MissionCliOnConfigInt2(L"OneMore", 1);
    EXPECT_EQ(1, log.Count(L"MissionCliOnConfigInt2 (OneMore)"));
    EXPECT_EQ(0u, MissionCliConfigGetInt(L"OneMore", 0));
    // A name held already still takes its new value.
    MissionCliOnConfigInt2(L"Entry3", 77);
    EXPECT_EQ(77u, MissionCliConfigGetInt(L"Entry3", 0));
    EXPECT_EQ((unsigned)MISSION_CONFIG_ENTRIES, MissionCliGetContext()->config.ints2.Count());
}

//============================================================================
// Feats
//============================================================================
MissionCliRecvMsg402 Msg402 (u32 feat, u32 sub, u32 index, const wchar_t * text, std::vector<const wchar_t *> parts) {
    MissionCliRecvMsg402 msg = {};
    msg.id                   = 402;
    msg.f1                   = feat;
    msg.f2                   = 9;
    msg.f3                   = sub;
    msg.f4                   = index;
    msg.f5                   = 1000 + index;
    wcsncpy(msg.f6, text, arrsize(msg.f6) - 1);
    msg.f7 = (u32)parts.size();
    for (unsigned i = 0; i < parts.size() && i < arrsize(msg.items); ++i)
        wcsncpy(msg.items[i].f8, parts[i], arrsize(msg.items[i].f8) - 1);
    return msg;
}

TEST_F(MissionTest, FeatRecordsAreHeldByIndexWithTheirParts) {
    MissionCliOnFeatRecord(Msg402(300, 2, 3, L"Third", { L"a", L"bc" }));
    EXPECT_EQ(nullptr, MissionCliFeatGetEntry(300, 2, 0));
    EXPECT_EQ(nullptr, MissionCliFeatGetEntry(300, 2, 4));
    EXPECT_EQ(nullptr, MissionCliFeatGetEntry(300, 3, 3));
    const MissionFeatRecord * record = MissionCliFeatGetEntry(300, 2, 3);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1003u, record->number);
    EXPECT_EQ(9u, record->value);
    EXPECT_STREQ(L"Third", record->text);
    ASSERT_EQ(2u, record->partCount);
    EXPECT_STREQ(L"a", record->parts[0]);
    EXPECT_STREQ(L"bc", record->parts[1]);
    EXPECT_EQ(nullptr, record->parts[2]);

    // The same index replaces the record.
    MissionCliOnFeatRecord(Msg402(300, 2, 3, L"Again", {}));
    EXPECT_STREQ(L"Again", MissionCliFeatGetEntry(300, 2, 3)->text);
}

TEST_F(MissionTest, FeatRequestsWithinAMinuteOfCompletionOnlyBroadcast) {
    MissionCliFeatRequest(300, 2);
    ASSERT_EQ((std::vector<u32>{ 141 }), SentIds());
    EXPECT_EQ((std::vector<u32>{ 141, 300, 2 }),
              std::vector<u32>((const u32 *)g_missionSent[0].bytes.data(), (const u32 *)g_missionSent[0].bytes.data() + 3));

    MissionCliOnFeatRecord(Msg402(300, 2, 0, L"First", {}));
    MissionCliOnFeatComplete(300, 2);
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_FEAT_CURRENT, { 300, 2 } } }), g_missionHeard);
    g_missionHeard.clear();
    Advance(59999);
    MissionCliFeatRequest(300, 2);
    EXPECT_EQ(1u, g_missionSent.size());
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_FEAT_CURRENT, { 300, 2 } } }), g_missionHeard);
    Advance(1);
    MissionCliFeatRequest(300, 2);
    EXPECT_EQ((std::vector<u32>{ 141, 141 }), SentIds());
}

TEST_F(MissionTest, ANewAnswerToACompleteFeatStartsANewList) {
    MissionCliOnFeatRecord(Msg402(5, 1, 0, L"Old0", {}));
    MissionCliOnFeatRecord(Msg402(5, 1, 1, L"Old1", {}));
    MissionCliOnFeatComplete(5, 1);
    MissionCliOnFeatRecord(Msg402(5, 1, 0, L"New0", {}));
    EXPECT_STREQ(L"New0", MissionCliFeatGetEntry(5, 1, 0)->text);
    EXPECT_EQ(nullptr, MissionCliFeatGetEntry(5, 1, 1));

    // A second completion of a complete feat empties it and keeps it complete.
    MissionCliOnFeatComplete(5, 1);
    MissionCliOnFeatComplete(5, 1);
    EXPECT_EQ(nullptr, MissionCliFeatGetEntry(5, 1, 0));
    g_missionSent.clear();
    MissionCliFeatRequest(5, 1);
    EXPECT_TRUE(g_missionSent.empty());

    // A completion of a feat never answered changes nothing.
    g_missionHeard.clear();
    MissionCliOnFeatComplete(6, 1);
    EXPECT_TRUE(g_missionHeard.empty());
}

TEST_F(MissionTest, FeatFieldsBeyondTheirTablesAreRefused) {
    MissionCliRecvMsg402 parts = Msg402(1, 1, 0, L"Parts", {});
    parts.f7                   = 9;
    const MissionCliRecvMsg402 cases[] = {
        Msg402(1, 1, MISSION_FEAT_RECORDS, L"Index", {}),
        Msg402(0x10000, 1, 0, L"Feat", {}),
        Msg402(1, 0x100, 0, L"Sub", {}),
        parts,
    };
    for (const MissionCliRecvMsg402 & msg : cases) {
        CTestLogCapture log;
        MissionCliOnFeatRecord(msg);
        EXPECT_EQ(1, log.Count(L"MissionCliOnFeatRecord (feat")) << msg.f1 << " " << msg.f3 << " " << msg.f4;
    }
    EXPECT_TRUE(MissionCliGetContext()->feats.Count() == 0);
    // The last index a byte can name is held.
    MissionCliOnFeatRecord(Msg402(1, 1, MISSION_FEAT_RECORDS - 1, L"Last", {}));
    EXPECT_STREQ(L"Last", MissionCliFeatGetEntry(1, 1, MISSION_FEAT_RECORDS - 1)->text);
}

//============================================================================
// Observable games
//============================================================================
MissionCliRecvMsg413 Msg413 (u32 gameKey, u32 mapId, u32 partyCount) {
    MissionCliRecvMsg413 msg = {};
    msg.id                   = 413;
    msg.f1                   = gameKey;
    msg.f2                   = mapId;
    msg.f3                   = 40 + gameKey;
    msg.f4                   = 1;
    msg.f5                   = 2;
    msg.f6                   = 3;
    msg.f7                   = partyCount;
    for (unsigned i = 0; i < partyCount && i < arrsize(msg.items); ++i) {
        MissionCliRecvMsg413::Item & item = msg.items[i];
        item.f8                           = i ? 0x2 : 0x3;
        item.f9                           = 5 + i;
        item.f10                          = 10 + i;
        item.f16                          = 16 + i;
        swprintf(item.f17, arrsize(item.f17), L"Party %u of %u", i, gameKey);
    }
    return msg;
}

TEST_F(MissionTest, ObservableGamesArePublishedAsAWhole) {
    MissionCliOnObserveGame(Msg413(11, 248, 2));
    MissionCliOnObserveGame(Msg413(12, 300, 1));
    EXPECT_EQ(0u, MissionCliObserveGetCount());
    EXPECT_TRUE(g_missionHeard.empty());

    MissionCliOnObservePublish();
    EXPECT_EQ(std::vector<u32>{ UI_MSG_MISSION_OBSERVE_LIST }, HeardIds());
    ASSERT_EQ(2u, MissionCliObserveGetCount());
    const MissionObserveGame * first = MissionCliObserveGetGameAt(0);
    EXPECT_EQ(11u, first->gameKey);
    EXPECT_EQ(248u, first->mapId);
    EXPECT_EQ(51u, first->minutes);
    EXPECT_EQ(2u, first->partyCount);
    EXPECT_EQ(1u, first->parties[0].flag);
    EXPECT_EQ(1u, first->parties[0].hasEmblem);
    EXPECT_EQ(0u, first->parties[1].flag);
    EXPECT_EQ(6u, first->parties[1].colour);
    EXPECT_EQ(11u, first->parties[1].emblem[0]);
    EXPECT_EQ(17u, first->parties[1].emblem[6]);
    EXPECT_STREQ(L"Party 0 of 11", first->parties[0].name);
    EXPECT_STREQ(L"Party 1 of 11", first->parties[1].name);
    const MissionObserveGame * second = MissionCliObserveGetGame(12);
    EXPECT_EQ(second, MissionCliObserveGetGameAt(1));
    EXPECT_EQ(1u, second->partyCount);
    EXPECT_EQ(nullptr, second->parties[1].name);
    EXPECT_EQ(0u, second->parties[1].colour);
    EXPECT_EQ(nullptr, MissionCliObserveGetGameAt(2));
    EXPECT_EQ(nullptr, MissionCliObserveGetGame(13));

    MissionCliObserveJoin(12);
    ASSERT_EQ(std::vector<u32>{ 142 }, SentIds());
    EXPECT_EQ(12u, ((const u32 *)g_missionSent[0].bytes.data())[1]);
    EXPECT_ASSERTION(MissionCliObserveJoin(13), "context->observeTable.Find(gameKey)");

    // A publication with nothing new empties the list.
    MissionCliOnObservePublish();
    EXPECT_EQ(0u, MissionCliObserveGetCount());
    EXPECT_EQ(nullptr, MissionCliObserveGetGame(11));
}

TEST_F(MissionTest, ObserveRequestsAtMostOnceIn15Seconds) {
    MissionCliObserveRefresh();
    Advance(14999);
    MissionCliObserveRefresh();
    EXPECT_EQ(std::vector<u32>{ 143 }, SentIds());
    EXPECT_EQ(std::vector<u32>{ UI_MSG_MISSION_OBSERVE_LIST }, HeardIds());
    Advance(1);
    MissionCliObserveRefresh();
    EXPECT_EQ((std::vector<u32>{ 143, 143 }), SentIds());
    // The game reset forgets the last request.
    MissionCliContextReset(MissionCliGetContext());
    MissionCliObserveRefresh();
    EXPECT_EQ(3u, g_missionSent.size());
}

TEST_F(MissionTest, ObservableGamesNoTableHoldsAreRefusedAndThePendingListIsCapped) {
    CTestLogCapture log;
    MissionCliOnObserveGame(Msg413(1, MISSIONS, 0));
    MissionCliRecvMsg413 parties = Msg413(2, 10, 2);
    parties.f7                   = 3;
    MissionCliOnObserveGame(parties);
    EXPECT_EQ(1, log.Count(L"MissionCliOnObserveGame (game 1, map 877"));
    EXPECT_EQ(1, log.Count(L"MissionCliOnObserveGame (game 2, map 10, parties 3)"));

    unsigned accepted = 0;
    for (u32 key = 100; log.Count(L"bytes of games wait already") == 0; ++key) {
        MissionCliOnObserveGame(Msg413(key, 10, 2));
        ++accepted;
        ASSERT_LT(accepted, 100000u);
    }
    --accepted;
    MissionObserveTable & table = MissionCliGetContext()->observeTable;
    EXPECT_LE(table.pendingBytes, MISSION_OBSERVE_PENDING_BYTES);
    EXPECT_GT(table.pendingBytes + 2 * table.pending[0]->bytes, MISSION_OBSERVE_PENDING_BYTES);
    EXPECT_EQ(accepted, table.pending.Count());
    MissionCliOnObservePublish();
    EXPECT_EQ(accepted, MissionCliObserveGetCount());
    // Published games no longer weigh on the pending list.
    MissionCliOnObserveGame(Msg413(1, 10, 0));
    EXPECT_EQ(1u, table.pending.Count());
}

}  // namespace
