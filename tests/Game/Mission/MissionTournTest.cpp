// MissionTournTest: the tournament tables and their batches, party entries, instance party records, the
// instance request and the HUD's tournament notice.
#include "MissionTestFixture.h"

#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"

#include <string>

namespace {

// A 369 or 372 in its field names.
struct TournFields {
    u32 tournament = 0;
    u32 type       = 1;
    u32 nameText   = 4000;
    u32 start      = 0;         // relative to the server time: seconds ahead
    u32 num1       = 2;
    u32 state      = 3;
    u32 num2       = 5;
    u32 period     = 1;
};

// The server's clock runs this far behind the local one: only the difference
// of start and serverTime may count.
#define SERVER_TIME 77777u

template <class Msg>
Msg TournMsg (u32 id, const TournFields & fields) {
    Msg msg  = {};
    msg.id   = id;
    msg.f1   = fields.tournament;
    msg.f2   = fields.type;
    msg.f3   = fields.nameText;
    msg.f5   = SERVER_TIME;
    msg.f8   = SERVER_TIME + fields.start;
    msg.f11  = fields.num1;
    msg.f12  = fields.state;
    msg.f13  = fields.num2;
    msg.f23  = fields.period;
    return msg;
}

void Add (const TournFields & fields) {
    MissionCliOnTournAdd(TournMsg<MissionCliRecvMsg369>(369, fields));
}

void Replace (const TournFields & fields) {
    MissionCliOnTournReplace(TournMsg<MissionCliRecvMsg372>(372, fields));
}

MissionCliRecvMsg376 PartyMsg (u32 party, const wchar_t * name, u32 opponent = 0xFFFF) {
    MissionCliRecvMsg376 msg = {};
    msg.id                   = 376;
    msg.f1                   = party;
    wcsncpy(msg.f2, name, arrsize(msg.f2) - 1);
    msg.f4 = opponent;
    return msg;
}

// The coded text as a string, to compare and to keep past its call.
std::wstring Coded (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring();
}

struct Notice {
    std::wstring text;
    u32          kind;
    u32          tournament;
    u32          remaining;
    bool operator== (const Notice & other) const {
        return text == other.text && kind == other.kind && tournament == other.tournament &&
               remaining == other.remaining;
    }
};

std::ostream & operator<< (std::ostream & out, const Notice & notice) {
    return out << "{text of " << notice.text.size() << " words, kind " << notice.kind << ", tournament "
               << notice.tournament << ", remaining " << notice.remaining << "}";
}

// The first map of the type in the mission table.
u32 MapOfType (u32 mapType) {
    for (u32 mapId = 0; mapId < MISSIONS; ++mapId) {
        if (ConstMissionGetClientData(mapId)->mapType == mapType)
            return mapId;
    }
    return MISSIONS;
}

struct PartyAnswers {
    bool checkStateWord;
    bool hasState;
    bool leader;
};
PartyAnswers g_party;

class MissionTournTest : public MissionTest {
protected:
    void SetUp () override {
        MissionTest::SetUp();
        g_party = {};
        static const MissionCliHooks s_hooks = {
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            [] { return g_party.leader; }, [] { return g_party.hasState; }, [] { return g_party.checkStateWord; },
        };
        MissionCliSetHooks(&s_hooks);
        m_notices.clear();
        m_instances.clear();
        g_missionOnHeard = [this](u32 msgId, const void * data) {
            if (msgId == UI_MSG_MISSION_TOURN_NOTICE) {
                const MissionTournNotify * notify = (const MissionTournNotify *)data;
                m_notices.push_back({ Coded(notify->text), notify->kind, notify->tournament, notify->remaining });
            }
            else if (msgId == UI_MSG_MISSION_TOURN_INSTANCE) {
                const MissionTournInstanceNotify * notify = (const MissionTournInstanceNotify *)data;
                m_instances.push_back({ notify->tournament, notify->instance });
            }
        };
    }

    // Onto a map whose type shows notices (4) or not.
    static void EnterMapOfType (u32 mapType) {
        u32 mapId = MapOfType(mapType);
        ASSERT_NE(MISSIONS, mapId) << "no map of type " << mapType;
        MissionCliOnMapEntered({ 1, mapId, MISSION_MAP_OUTPOST, 1, 0, 0 });
    }

    static void Clear () {
        g_missionHeard.clear();
        g_missionSent.clear();
    }

    static std::vector<std::pair<u32, u32>> Entries () {
        std::vector<std::pair<u32, u32>> entries;
        for (const MissionTournEntry * entry : MissionCliGetContext()->tournEntries)
            entries.push_back({ entry->tournament, entry->team });
        return entries;
    }

    static unsigned Pending () { return MissionCliGetContext()->tournPending.Count(); }

    static std::vector<u32> Sent150 () {
        std::vector<u32> words;
        for (const MissionSent & sent : g_missionSent) {
            EXPECT_EQ(sizeof(MissionCliSendMsg150), sent.bytes.size());
            const MissionCliSendMsg150 * msg = (const MissionCliSendMsg150 *)sent.bytes.data();
            words.insert(words.end(), { msg->id, msg->f1, msg->f2, msg->f3 });
        }
        return words;
    }

    std::vector<Notice>                m_notices;
    std::vector<std::pair<u32, u32>>   m_instances;
};

typedef std::vector<u32> Ids;

//============================================================================
// Batches and the tables
//============================================================================
TEST_F(MissionTournTest, ABatchIsPublishedWholeAtItsEnd) {
    MissionCliOnTournBatchStart();
    Add({ .tournament = 3 });
    EXPECT_EQ(nullptr, MissionCliTournGet(3));
    EXPECT_EQ(0u, MissionCliTournGetCount());
    EXPECT_TRUE(g_missionHeard.empty());

    MissionCliOnTournBatchEnd();
    EXPECT_EQ(1u, MissionCliTournGetCount());
    ASSERT_NE(nullptr, MissionCliTournGet(3));
    EXPECT_EQ(3u, MissionCliTournGet(3)->tournament);
    EXPECT_EQ((Ids{ UI_MSG_MISSION_TOURN_ENTRIES, UI_MSG_MISSION_TOURN_LIST }), HeardIds());
}

TEST_F(MissionTournTest, ABatchReplacesThePublishedList) {
    Add({ .tournament = 1 });
    Add({ .tournament = 2 });
    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    MissionCliOnTournBatchStart();
    // The windows still read the old list, but the entries start again.
    EXPECT_NE(nullptr, MissionCliTournGet(1));
    EXPECT_EQ(0u, MissionCliGetEntryValue(1));
    Add({ .tournament = 9 });
    MissionCliOnTournBatchEnd();
    EXPECT_EQ(nullptr, MissionCliTournGet(1));
    EXPECT_EQ(nullptr, MissionCliTournGet(2));
    EXPECT_NE(nullptr, MissionCliTournGet(9));
    EXPECT_EQ(1u, MissionCliTournGetCount());

    // And the table that was published is the one the next batch builds in.
    MissionCliOnTournBatchStart();
    Add({ .tournament = 4 });
    MissionCliOnTournBatchEnd();
    EXPECT_EQ(nullptr, MissionCliTournGet(9));
    EXPECT_NE(nullptr, MissionCliTournGet(4));
    EXPECT_EQ(1u, MissionCliTournGetCount());
}

TEST_F(MissionTournTest, OutsideABatchEachChangeIsPublishedAtOnce) {
    Add({ .tournament = 3 });
    EXPECT_EQ((Ids{ UI_MSG_MISSION_TOURN_LIST }), HeardIds());
    EXPECT_NE(nullptr, MissionCliTournGet(3));
    Clear();
    MissionCliOnTournRemove(3);
    EXPECT_EQ((Ids{ UI_MSG_MISSION_TOURN_LIST }), HeardIds());
    EXPECT_EQ(nullptr, MissionCliTournGet(3));
    EXPECT_EQ(0u, MissionCliTournGetCount());
}

TEST_F(MissionTournTest, TheSameIndexTwiceKeepsOneRecord) {
    Add({ .tournament = 3, .nameText = 100 });
    Add({ .tournament = 3, .nameText = 200 });
    EXPECT_EQ(1u, MissionCliTournGetCount());
    EXPECT_EQ(200u, MissionCliTournGet(3)->nameText);
    Replace({ .tournament = 3, .nameText = 300 });
    EXPECT_EQ(1u, MissionCliTournGetCount());
    EXPECT_EQ(300u, MissionCliTournGet(3)->nameText);
}

TEST_F(MissionTournTest, TheRecordKeepsEveryFieldOfTheMessage) {
    MissionCliRecvMsg369 msg = { 369, 6, 1, 4000, 11, 1000, 12, 13, 1500, 14, 15, 16, 2, 17,
                                 18, 19, 20, 21, 22, 23, 24, 25, 26, 3 };
    MissionCliOnTournAdd(msg);
    const MissionTournament * t = MissionCliTournGet(6);
    ASSERT_NE(nullptr, t);
    const u32 got[] = { t->tournament, t->type, t->nameText, t->b, t->c, t->d, t->start, t->e, t->f, t->num1,
                        t->state, t->num2, t->m, t->n, t->p, t->q, t->r, t->s, t->u, t->t, t->v, t->period };
    // serverTime (1000) is not kept; u and t come as the message's fields 21 and 20.
    const u32 want[] = { 6, 1, 4000, 11, 12, 13, 1500, 14, 15, 16, 2, 17, 18, 19, 20, 21, 22, 23, 25, 24, 26, 3 };
    EXPECT_EQ(std::vector<u32>(want, want + arrsize(want)), std::vector<u32>(got, got + arrsize(got)));
    EXPECT_EQ(TimeGetRealTimeLocal() - 1000, t->clockOffset);
}

TEST_F(MissionTournTest, TheEnumerationWalksTheIndexesInOrder) {
    Add({ .tournament = 7 });
    Add({ .tournament = 2 });
    u32 cursor = 0;
    const MissionTournament * t = MissionCliTournEnum(&cursor);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2u, t->tournament);
    EXPECT_EQ(3u, cursor);
    t = MissionCliTournEnum(&cursor);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(7u, t->tournament);
    EXPECT_EQ(8u, cursor);
    EXPECT_EQ(nullptr, MissionCliTournEnum(&cursor));
}

//============================================================================
// Party entries
//============================================================================
TEST_F(MissionTournTest, RemovingTeamZeroTakesTheTournamentsFirstEntry) {
    MissionCliOnTournEntryAdd(5, 9, 1, L"A");
    MissionCliOnTournEntryAdd(6, 1, 1, L"B");
    MissionCliOnTournEntryAdd(5, 2, 1, L"C");
    MissionCliOnTournEntryAdd(7, 3, 1, L"D");
    Clear();
    MissionCliOnTournEntryRemove(5, 0);
    // The last entry took the removed one's place.
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 7, 3 }, { 6, 1 }, { 5, 2 } }), Entries());
    EXPECT_EQ((Ids{ UI_MSG_MISSION_TOURN_ENTRIES }), HeardIds());
    EXPECT_EQ(2u, MissionCliGetEntryValue(5));

    // A team names one entry; one not there changes nothing.
    Clear();
    MissionCliOnTournEntryRemove(6, 4);
    MissionCliOnTournEntryRemove(8, 0);
    EXPECT_EQ(3u, Entries().size());
    EXPECT_TRUE(g_missionHeard.empty());
    MissionCliOnTournEntryRemove(6, 1);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 7, 3 }, { 5, 2 } }), Entries());
}

TEST_F(MissionTournTest, AnUpdateRewritesTheTournamentsFirstEntryWhateverItsTeam) {
    MissionCliOnTournEntryAdd(5, 9, 1, L"First");
    MissionCliOnTournEntryAdd(5, 2, 1, L"Second");
    Clear();
    std::wstring longName(63, L'x');
    MissionCliOnTournEntryUpdate(5, 4, 8, longName.c_str());
    const MissionTournEntry * entry = MissionCliGetContext()->tournEntries[0];
    EXPECT_EQ(4u, entry->team);
    EXPECT_EQ(8u, entry->state);
    EXPECT_EQ(std::wstring(MISSION_TOURN_NAME_CHARS - 1, L'x'), std::wstring(entry->name));
    EXPECT_STREQ(L"Second", MissionCliGetContext()->tournEntries[1]->name);
    EXPECT_EQ((Ids{ UI_MSG_MISSION_TOURN_ENTRIES }), HeardIds());

    Clear();
    MissionCliOnTournEntryUpdate(6, 4, 8, L"None");
    EXPECT_TRUE(g_missionHeard.empty());
}

TEST_F(MissionTournTest, RemovingOrClearingATournamentTakesItsFirstEntry) {
    Add({ .tournament = 5 });
    Add({ .tournament = 6 });
    MissionCliOnTournEntryAdd(5, 9, 1, L"A");
    MissionCliOnTournEntryAdd(5, 2, 1, L"B");
    MissionCliOnTournEntryAdd(6, 3, 1, L"C");
    MissionCliOnTournClearInstances(6);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 5, 9 }, { 5, 2 } }), Entries());
    EXPECT_NE(nullptr, MissionCliTournGet(6));
    MissionCliOnTournRemove(5);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 5, 2 } }), Entries());
}

//============================================================================
// Instance party records
//============================================================================
TEST_F(MissionTournTest, AttachNumbersThePendingRecordsInOrder) {
    Add({ .tournament = 5 });
    MissionCliRecvMsg376 first = PartyMsg(40, std::wstring(63, L'n').c_str(), 1);
    wcscpy(first.f3, L"TAGGY");
    const u32 fields[] = { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36 };
    memcpy(&first.f5, fields, sizeof(fields));
    MissionCliOnTournParty(first);
    MissionCliOnTournParty(PartyMsg(41, L"Other"));
    EXPECT_EQ(0u, MissionCliTournGetPartyCount(5, 2));
    MissionCliOnTournAttach(5, 2, 0x1234);

    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 5, 2 } }), m_instances);
    EXPECT_EQ(2u, MissionCliTournGetPartyCount(5, 2));
    EXPECT_EQ(0u, Pending());
    const MissionTournParty * a = MissionCliTournGetEntry(5, 2, 0);
    const MissionTournParty * b = MissionCliTournGetEntry(5, 2, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(nullptr, MissionCliTournGetEntry(5, 2, 2));
    EXPECT_EQ(nullptr, MissionCliTournGetEntry(5, 1, 0));
    EXPECT_EQ(nullptr, MissionCliTournGetEntry(5, 3, 0));
    EXPECT_EQ(nullptr, MissionCliTournGetEntry(6, 2, 0));
    EXPECT_EQ(40u, a->party);
    EXPECT_EQ(std::wstring(MISSION_TOURN_NAME_CHARS - 1, L'n'), std::wstring(a->name));
    EXPECT_STREQ(L"TAGG", a->tag);
    EXPECT_EQ(1u, a->opponent);
    EXPECT_EQ(MISSION_TOURN_NO_OPPONENT, b->opponent);
    EXPECT_EQ(1u, a->number);
    EXPECT_EQ(2u, b->number);
    // The record's order: a..d, then f before e, g..m, then p before n, q..s, t.
    const u32 got[]  = { a->a, a->b, a->c, a->d, a->f, a->e, a->g, a->h, a->k, a->m, a->p, a->n, a->q, a->r, a->s,
                         a->t };
    const u32 want[] = { 21, 22, 23, 24, 26, 25, 27, 28, 29, 30, 32, 31, 33, 34, 35, 36 };
    EXPECT_EQ(std::vector<u32>(want, want + arrsize(want)), std::vector<u32>(got, got + arrsize(got)));

    // A new attach to the instance replaces its records.
    MissionCliOnTournParty(PartyMsg(42, L"Third"));
    MissionCliOnTournAttach(5, 2, 0);
    EXPECT_EQ(1u, MissionCliTournGetPartyCount(5, 2));
    EXPECT_EQ(42u, MissionCliTournGetEntry(5, 2, 0)->party);
    EXPECT_EQ(1u, MissionCliTournGetEntry(5, 2, 0)->number);
}

TEST_F(MissionTournTest, AttachToAnUnknownTournamentDiscardsThePendingRecords) {
    MissionCliOnTournParty(PartyMsg(40, L"A"));
    MissionCliOnTournParty(PartyMsg(41, L"B"));
    MissionCliOnTournAttach(99, 0, 0);
    EXPECT_EQ(0u, Pending());
    EXPECT_TRUE(m_instances.empty());

    Add({ .tournament = 5 });
    MissionCliOnTournParty(PartyMsg(42, L"C"));
    MissionCliOnTournAttach(5, 0, 0);
    EXPECT_EQ(1u, MissionCliTournGetPartyCount(5, 0));
    EXPECT_EQ(42u, MissionCliTournGetEntry(5, 0, 0)->party);
}

TEST_F(MissionTournTest, ClearingATournamentFreesItsInstances) {
    Add({ .tournament = 5 });
    MissionCliOnTournParty(PartyMsg(42, L"C"));
    MissionCliOnTournAttach(5, 0, 0);
    MissionCliOnTournClearInstances(5);
    EXPECT_EQ(0u, MissionCliTournGetPartyCount(5, 0));
    EXPECT_EQ(nullptr, MissionCliTournGetEntry(5, 0, 0));
}

// Inside a batch, records attach to the table being built.
TEST_F(MissionTournTest, AttachInABatchGoesToTheTableBeingBuilt) {
    MissionCliOnTournBatchStart();
    Add({ .tournament = 5 });
    MissionCliOnTournParty(PartyMsg(42, L"C"));
    MissionCliOnTournAttach(5, 0, 0);
    EXPECT_EQ(0u, MissionCliTournGetPartyCount(5, 0));
    MissionCliOnTournBatchEnd();
    EXPECT_EQ(1u, MissionCliTournGetPartyCount(5, 0));
}

//============================================================================
// The request
//============================================================================
TEST_F(MissionTournTest, ARequestWaitsTwoSecondsAndForgetsTheValueAfterAMinute) {
    Add({ .tournament = 5 });
    MissionCliOnTournAttach(5, 2, 0x1234);
    // Each request after the time since the one before (the first: since the attach).
    struct Step {
        u32 advance;
        Ids sent;
    };
    const Step steps[] = {
        { 1500, {} },                   // too soon after the attach
        { 28500, { 150, 5, 2, 0x34 } },  // the stored value's low byte
        { 61000, { 150, 5, 2, 0 } },     // the value is stale
        { 1999, {} },                   // the request itself started the wait again
        { 1, { 150, 5, 2, 0x34 } },
    };
    for (const Step & step : steps) {
        Clear();
        Advance(step.advance);
        MissionCliTournRequest(5, 2);
        EXPECT_EQ(step.sent, Sent150()) << "after " << step.advance << " ms";
    }
}

TEST_F(MissionTournTest, ARequestForAnInstanceNotHeldGoesOutWithValueZeroEachTime) {
    Add({ .tournament = 5 });
    MissionCliTournRequest(5, 300);
    MissionCliTournRequest(5, 300);
    EXPECT_EQ((Ids{ 150, 5, 300, 0, 150, 5, 300, 0 }), Sent150());
    EXPECT_EQ(0u, MissionCliTournGetPartyCount(5, 300));
}

TEST_F(MissionTournTest, ARequestForATournamentNotPublishedSendsNothing) {
    MissionCliTournRequest(5, 0);
    MissionCliOnTournBatchStart();
    Add({ .tournament = 5 });
    MissionCliTournRequest(5, 0);
    EXPECT_TRUE(g_missionSent.empty());
    MissionCliOnTournBatchEnd();
    MissionCliTournRequest(5, 0);
    EXPECT_EQ((Ids{ 150, 5, 0, 0 }), Sent150());
}

//============================================================================
// The notice
//============================================================================
TEST_F(MissionTournTest, ANoticeShowsTheNearestTournamentOfThePlayersTeams) {
    EnterMapOfType(4);
    Add({ .tournament = 1, .nameText = 4001, .start = 600, .period = 1 });
    Add({ .tournament = 2, .nameText = 4002, .start = 300, .period = 1 });
    Add({ .tournament = 3, .nameText = 4003, .start = 100, .period = 1 });
    // No team of the player's in any of them: nothing to show.
    EXPECT_TRUE(m_notices.empty());

    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    ASSERT_EQ(1u, m_notices.size());
    EXPECT_EQ((Notice{ Coded(TextBuildParams(59884, TEXT_PARAM_CODED1, TextBuild(4001), 0)), 4, 1, 600 }),
              m_notices.back());

    MissionCliOnTournEntryAdd(2, 7, 4, L"Team");
    EXPECT_EQ((Notice{ Coded(TextBuildParams(59884, TEXT_PARAM_CODED1, TextBuild(4002), 0)), 4, 2, 300 }),
              m_notices.back());

    // A state that shows no notice leaves the tournament out.
    MissionCliOnTournEntryAdd(3, 7, 2, L"Team");
    EXPECT_EQ(2u, m_notices.back().tournament);
    // One further away keeps the nearer, whatever their order.
    Add({ .tournament = 4, .start = 900 });
    MissionCliOnTournEntryAdd(4, 7, 1, L"Team");
    EXPECT_EQ(2u, m_notices.back().tournament);

    // The time counts down on the local clock.
    Advance(100000);
    MissionCliTournUpdateNotice();
    EXPECT_EQ(200u, m_notices.back().remaining);
}

TEST_F(MissionTournTest, TheStatesThatShowANotice) {
    EnterMapOfType(4);
    Add({ .tournament = 1 });
    MissionCliOnTournEntryAdd(1, 7, 0, L"Team");
    std::vector<u32> shown;
    for (u32 state : { 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 31u, 32u, 33u, 0xFFFFFFFFu }) {
        m_notices.clear();
        MissionCliOnTournEntryUpdate(1, 7, state, L"Team");
        if (!m_notices.empty() && m_notices.back().kind)
            shown.push_back(state);
    }
    EXPECT_EQ((Ids{ 1, 4, 6, 7, 8, 9, 10, 11, 12 }), shown);
}

TEST_F(MissionTournTest, ATournamentsTypeNamesTheMapTypeItsNoticeShowsOn) {
    EnterMapOfType(4);
    // Type 0 is for map type 15, type 1 for 4, any other for both.
    Add({ .tournament = 1, .type = 0, .start = 10 });
    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    EXPECT_TRUE(m_notices.empty());
    Add({ .tournament = 2, .type = 7, .start = 20 });
    MissionCliOnTournEntryAdd(2, 7, 1, L"Team");
    ASSERT_EQ(1u, m_notices.size());
    EXPECT_EQ(2u, m_notices.back().tournament);

    // On another map type nothing is recomputed at all.
    m_notices.clear();
    EnterMapOfType(3);
    MissionCliOnTournEntryRemove(2, 0);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(MissionTournTest, OnlyThreePeriodsHaveANotice) {
    EnterMapOfType(4);
    for (u32 period : { 0u, 4u, 5u, 0xFFFFFFFFu })
        Add({ .tournament = period & 0xFF, .start = 10, .period = period });
    MissionCliOnTournEntryAdd(0, 7, 1, L"Team");
    MissionCliOnTournEntryAdd(4, 7, 1, L"Team");
    MissionCliOnTournEntryAdd(5, 7, 1, L"Team");
    MissionCliOnTournEntryAdd(0xFF, 7, 1, L"Team");
    EXPECT_TRUE(m_notices.empty());

    Add({ .tournament = 9, .nameText = 4009, .start = 50, .num1 = 3, .state = 2, .num2 = 4, .period = 3 });
    MissionCliOnTournEntryAdd(9, 7, 1, L"Team");
    const wchar_t * state = TextBuildParams(73500, TEXT_PARAM_NUM1, 3u, TEXT_PARAM_NUM1 + 1, 4u, 0);
    EXPECT_EQ((Notice{ Coded(TextBuildParams(59901, TEXT_PARAM_CODED1, TextBuild(4009), TEXT_PARAM_CODED3, state,
                                             TEXT_PARAM_NUM1, 3u, TEXT_PARAM_NUM1 + 1, 4u, 0)),
                       4, 9, 50 }),
              m_notices.back());
}

TEST_F(MissionTournTest, TheEntryPeriodsTextFollowsTheEntryAndTheParty) {
    struct Case {
        u32          entryState;
        PartyAnswers party;
        u32          text;
        u32          kind;
    };
    const Case cases[] = {
        { 1, { true, true, true }, 63053, 4 },      // waiting: whatever the party
        { 4, { false, true, true }, 61782, 5 },     // the party's state word is not ready
        { 4, { true, false, false }, 59885, 4 },
        { 4, { true, true, false }, 59885, 4 },
        { 4, { true, false, true }, 59885, 4 },
        { 4, { true, true, true }, 59885, 6 },      // ready, and the leader of a party with a state
    };
    EnterMapOfType(4);
    Add({ .tournament = 8, .nameText = 4008, .start = 70, .num1 = 6, .state = 9, .num2 = 1, .period = 2 });
    MissionCliOnTournEntryAdd(8, 7, 0, L"Red Team");
    for (const Case & c : cases) {
        g_party = c.party;
        MissionCliOnTournEntryUpdate(8, 7, c.entryState, L"Red Team");
        const wchar_t * state = TextBuildParams(73496, TEXT_PARAM_NUM1, 6u, TEXT_PARAM_NUM1 + 1, 1u, 0);
        const wchar_t * text  = TextBuildParams(c.text, TEXT_PARAM_NUM1, 6u, TEXT_PARAM_NUM1 + 1, 1u,
                                                TEXT_PARAM_CODED1, TextBuild(4008), TEXT_PARAM_STR1 + 1, L"Red Team",
                                                TEXT_PARAM_CODED3, state, 0);
        EXPECT_EQ((Notice{ Coded(text), c.kind, 8, 70 }), m_notices.back()) << c.text << " " << c.kind;
    }
}

TEST_F(MissionTournTest, WithoutThePartyClientTheTeamIsNotReady) {
    MissionCliSetHooks(nullptr);
    EnterMapOfType(4);
    Add({ .tournament = 8, .start = 70, .period = 2 });
    MissionCliOnTournEntryAdd(8, 7, 4, L"Team");
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(5u, m_notices.back().kind);
}

TEST_F(MissionTournTest, AStartInThePastCountsZero) {
    EnterMapOfType(4);
    Add({ .tournament = 1, .start = (u32)-30 });
    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(0u, m_notices.back().remaining);
}

TEST_F(MissionTournTest, AVanishedNoticeIsClearedOnce) {
    EnterMapOfType(4);
    Add({ .tournament = 1, .start = 10 });
    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    ASSERT_EQ(1u, m_notices.size());
    MissionCliOnTournEntryRemove(1, 7);
    ASSERT_EQ(2u, m_notices.size());
    EXPECT_EQ((Notice{ L"", 0, 0, 0 }), m_notices.back());
    Add({ .tournament = 2 });
    MissionCliTournUpdateNotice();
    EXPECT_EQ(2u, m_notices.size());
}

// The tournament's other entry must not keep it on the HUD.
TEST_F(MissionTournTest, ARemovedTournamentLeavesTheNotice) {
    EnterMapOfType(4);
    Add({ .tournament = 5, .start = 10 });
    Add({ .tournament = 6, .start = 20 });
    MissionCliOnTournEntryAdd(5, 7, 1, L"Team");
    MissionCliOnTournEntryAdd(5, 8, 1, L"Other");
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(5u, m_notices.back().tournament);
    MissionCliOnTournRemove(5);
    EXPECT_EQ((Notice{ L"", 0, 0, 0 }), m_notices.back());
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 5, 8 } }), Entries());
}

// Nor does the last one, nor a batch that publishes none.
TEST_F(MissionTournTest, AnEmptyTableClearsTheNotice) {
    EnterMapOfType(4);
    Add({ .tournament = 5, .start = 10 });
    MissionCliOnTournEntryAdd(5, 7, 1, L"Team");
    MissionCliOnTournEntryAdd(5, 8, 1, L"Other");
    MissionCliOnTournRemove(5);
    EXPECT_EQ((Notice{ L"", 0, 0, 0 }), m_notices.back());

    Add({ .tournament = 5, .start = 10 });
    ASSERT_EQ(5u, m_notices.back().tournament);
    m_notices.clear();
    MissionCliOnTournBatchStart();
    MissionCliOnTournBatchEnd();
    EXPECT_EQ((std::vector<Notice>{ { L"", 0, 0, 0 } }), m_notices);
}

TEST_F(MissionTournTest, NoNoticeIsComputedInsideABatch) {
    EnterMapOfType(4);
    Add({ .tournament = 1, .start = 10 });
    MissionCliOnTournBatchStart();
    Add({ .tournament = 1, .start = 10 });
    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    MissionCliTournUpdateNotice();
    EXPECT_TRUE(m_notices.empty());
    MissionCliOnTournBatchEnd();
    ASSERT_EQ(1u, m_notices.size());
    EXPECT_EQ((Ids{ UI_MSG_MISSION_TOURN_LIST, UI_MSG_MISSION_TOURN_ENTRIES, UI_MSG_MISSION_TOURN_ENTRIES,
                    UI_MSG_MISSION_TOURN_LIST, UI_MSG_MISSION_TOURN_NOTICE }),
              HeardIds());
}

TEST_F(MissionTournTest, WithoutAMapOrAMissionClientTheNoticeWaits) {
    Add({ .tournament = 1, .start = 10 });
    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    EXPECT_TRUE(m_notices.empty());
    PropContextSet(nullptr);
    MissionCliTournUpdateNotice();
    EXPECT_EQ(nullptr, MissionCliTournGet(1));
    EXPECT_EQ(0u, MissionCliTournGetCount());
    EXPECT_EQ(0u, MissionCliGetEntryValue(1));
    MissionCliTournRequest(1, 0);
    PropContextSet(m_context);
    EXPECT_TRUE(g_missionSent.empty());
}

//============================================================================
// The game reset
//============================================================================
TEST_F(MissionTournTest, TheGameResetEmptiesEverythingAndClosesTheBatch) {
    Add({ .tournament = 1 });
    MissionCliOnTournEntryAdd(1, 7, 1, L"Team");
    MissionCliOnTournBatchStart();
    Add({ .tournament = 2 });
    MissionCliOnTournParty(PartyMsg(42, L"C"));
    MissionCliContextReset(MissionCliGetContext());

    MissionCliContext * context = MissionCliGetContext();
    EXPECT_EQ(&context->tournTableA, context->tournCurrent);
    EXPECT_EQ(&context->tournTableA, context->tournBuilding);
    EXPECT_EQ(0u, context->tournTableA.count);
    EXPECT_EQ(0u, context->tournTableB.count);
    EXPECT_EQ(0u, context->tournTableA.tournaments.Count());
    EXPECT_EQ(0u, context->tournTableB.tournaments.Count());
    EXPECT_EQ(0u, MissionCliTournGetCount());
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(0u, Pending());

    // No batch is open: its end is refused, a new one starts.
    CTestLogCapture log;
    MissionCliOnTournBatchEnd();
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournBatchEnd"));
    MissionCliOnTournBatchStart();
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournBatch"));
}

//============================================================================
// What the server may not send
//============================================================================
TEST_F(MissionTournTest, ASecondBatchStartIsRefusedAndTheOpenBatchGoesOn) {
    MissionCliOnTournBatchStart();
    Add({ .tournament = 3 });
    CTestLogCapture log;
    MissionCliOnTournBatchStart();
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(LOG_ERROR, lines[0].first);
    EXPECT_NE(std::wstring::npos, lines[0].second.find(L"MissionCliOnTournBatchStart"));
    MissionCliOnTournBatchEnd();
    EXPECT_NE(nullptr, MissionCliTournGet(3));
}

TEST_F(MissionTournTest, AnUnopenedBatchEndIsRefused) {
    Add({ .tournament = 3 });
    Clear();
    CTestLogCapture log;
    MissionCliOnTournBatchEnd();
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournBatchEnd"));
    EXPECT_TRUE(g_missionHeard.empty());
    EXPECT_NE(nullptr, MissionCliTournGet(3));
}

TEST_F(MissionTournTest, ChangesToAnUnknownTournamentAreRefused) {
    Add({ .tournament = 3 });
    MissionCliOnTournEntryAdd(4, 7, 1, L"Team");
    Clear();
    CTestLogCapture log;
    MissionCliOnTournRemove(4);
    MissionCliOnTournClearInstances(4);
    Replace({ .tournament = 4 });
    MissionCliOnTournRemove(0xFFFFFFFF);
    EXPECT_EQ(2, log.Count(L"MissionCliOnTournRemove ("));
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournClearInstances (tournament 4)"));
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournReplace (tournament 4)"));
    EXPECT_TRUE(g_missionHeard.empty());
    EXPECT_EQ(1u, MissionCliTournGetCount());
    EXPECT_EQ(nullptr, MissionCliTournGet(4));
    // The entry of the unknown tournament stays.
    EXPECT_EQ(7u, MissionCliGetEntryValue(4));
}

TEST_F(MissionTournTest, IndexesBeyondTheCapAreRefused) {
    CTestLogCapture log;
    Add({ .tournament = MISSION_TOURN_INDEXES });
    Add({ .tournament = 0xFFFFFFFF });
    EXPECT_EQ(2, log.Count(L"MissionCliOnTournAdd ("));
    EXPECT_EQ(0u, MissionCliTournGetCount());
    EXPECT_EQ(0u, MissionCliGetContext()->tournCurrent->tournaments.Count());
    Add({ .tournament = MISSION_TOURN_INDEXES - 1 });
    EXPECT_NE(nullptr, MissionCliTournGet(MISSION_TOURN_INDEXES - 1));
}

TEST_F(MissionTournTest, InstancesBeyondTheCapAreRefusedWithTheirRecords) {
    Add({ .tournament = 5 });
    MissionCliOnTournParty(PartyMsg(42, L"C"));
    CTestLogCapture log;
    MissionCliOnTournAttach(5, MISSION_TOURN_INSTANCES, 0);
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournAttach (tournament 5"));
    EXPECT_EQ(0u, Pending());
    EXPECT_TRUE(m_instances.empty());
    EXPECT_EQ(0u, MissionCliTournGet(5)->instances.Count());
    MissionCliOnTournParty(PartyMsg(43, L"D"));
    MissionCliOnTournAttach(5, MISSION_TOURN_INSTANCES - 1, 0);
    EXPECT_EQ(1u, MissionCliTournGetPartyCount(5, MISSION_TOURN_INSTANCES - 1));
}

TEST_F(MissionTournTest, PendingRecordsAreCapped) {
    MissionCliRecvMsg376 msg = PartyMsg(1, L"P");
    for (unsigned i = 0; i < MISSION_TOURN_PENDING; ++i)
        MissionCliOnTournParty(msg);
    CTestLogCapture log;
    msg.f1 = 2;
    MissionCliOnTournParty(msg);
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournParty (party 2)"));
    EXPECT_EQ((unsigned)MISSION_TOURN_PENDING, Pending());
    Add({ .tournament = 5 });
    MissionCliOnTournAttach(5, 0, 0);
    EXPECT_EQ((unsigned)MISSION_TOURN_PENDING, MissionCliTournGetPartyCount(5, 0));
    EXPECT_EQ(1u, MissionCliTournGetEntry(5, 0, MISSION_TOURN_PENDING - 1)->party);
}

TEST_F(MissionTournTest, PartyEntriesAreCapped) {
    for (unsigned i = 0; i < MISSION_TOURN_ENTRIES; ++i)
        MissionCliOnTournEntryAdd(i, 1, 1, L"T");
    CTestLogCapture log;
    MissionCliOnTournEntryAdd(99999, 1, 1, L"T");
    EXPECT_EQ(1, log.Count(L"MissionCliOnTournEntryAdd (tournament 99999"));
    EXPECT_EQ((unsigned)MISSION_TOURN_ENTRIES, Entries().size());
    EXPECT_EQ(0u, MissionCliGetEntryValue(99999));
}

// Every field at its extremes, on a map that computes notices.
TEST_F(MissionTournTest, AnyFieldValuesAreTakenWithoutHarm) {
    EnterMapOfType(4);
    MissionCliRecvMsg369 msg;
    memset(&msg, 0xFF, sizeof(msg));
    msg.id = 369;
    msg.f1 = 12;
    MissionCliOnTournAdd(msg);
    MissionCliRecvMsg372 replace;
    memcpy(&replace, &msg, sizeof(replace));
    replace.id  = 372;
    replace.f23 = 2;
    MissionCliOnTournReplace(replace);
    MissionCliOnTournEntryAdd(12, 0xFFFFFFFF, 0xFFFFFFFF, L"");
    MissionCliOnTournEntryUpdate(12, 0xFFFFFFFF, 1, L"\x1\x2[x]");
    MissionCliRecvMsg376 party;
    memset(&party, 0xFF, sizeof(party));
    party.f2[arrsize(party.f2) - 1] = 0;
    party.f3[arrsize(party.f3) - 1] = 0;
    MissionCliOnTournParty(party);
    MissionCliOnTournAttach(12, 0xFFFF, 0xFFFFFFFF);
    MissionCliOnTournAttach(12, 0xFFFFFFFF, 0xFFFFFFFF);
    MissionCliTournRequest(12, 0xFFFF);
    EXPECT_EQ(1u, MissionCliTournGetCount());
    EXPECT_FALSE(m_notices.empty());
    EXPECT_EQ(2u, MissionCliTournGet(12)->period);
    EXPECT_EQ(0xFFFFFFFFu, MissionCliGetEntryValue(12));
    EXPECT_EQ(0u, m_notices.back().remaining);
}

}  // namespace
