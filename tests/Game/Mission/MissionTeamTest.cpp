// MissionTeamTest: the parties and teams of the current game, their names and information, and the team event lines.
#include "MissionTestFixture.h"

#include "Base/Rtl/Hash.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"

#include <string>

namespace MissionTeamTests {

// One line the team events showed, copied while its record lived.
struct ShownLine {
    std::wstring text;
    std::wstring text2;
    bool         hasText2;
    u32          zero;
    float        minusOne;
    u32          colour;
};

std::vector<ShownLine> g_shown;

void HearLine (u32 msgId, const void * data) {
    if (msgId != UI_MSG_MISSION_SCREEN_TEXT)
        return;
    const MissionScreenText * record = (const MissionScreenText *)data;
    g_shown.push_back({ record->text, record->text2 ? record->text2 : L"", record->text2 != nullptr, record->zero,
                        record->minusOne, record->colour });
}

u32 s_ownParty;
u32 OwnParty () {
    return s_ownParty;
}

std::wstring T (u32 id) {
    return TextBuild(id);
}

std::wstring Name (u32 id, const wchar_t * name) {
    return TextBuildParams(id, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
}

// The first map of the type in the mission table.
u32 MapOfType (u32 type) {
    for (u32 map = 0; map < MISSIONS; ++map) {
        if (ConstMissionGetClientData(map)->mapType == type)
            return map;
    }
    ADD_FAILURE() << "no map of type " << type;
    return 0;
}

MissionCliRecvMsg430 Guild (u32 party, const wchar_t * name, const wchar_t * tag, u32 value = 0, u32 value2 = 0) {
    MissionCliRecvMsg430 msg = { 430, party, 11, 12, 13, 14, 15, 16, 17, value, value2, {}, {} };
    StrCopy(msg.f11, name, arrsize(msg.f11));
    StrCopy(msg.f12, tag, arrsize(msg.f12));
    return msg;
}

class MissionTeamTest : public MissionTest {
protected:
    void SetUp () override {
        MissionTest::SetUp();
        g_shown.clear();
        g_missionOnHeard = HearLine;
        s_ownParty       = 0;
        m_hooks          = {};
        m_hooks.ownPartyId = OwnParty;
        MissionCliSetHooks(&m_hooks);
    }

    // A game map of the type; the player observes it when asked.
    void EnterGame (bool observer = false, u32 mapType = 13) {
        MissionCliOnMapEntered({ 7, MapOfType(mapType), MISSION_MAP_GAME, 1, 0, observer ? 1u : 0u });
    }

    MissionCliHooks m_hooks;
};

//============================================================================
// The table
//============================================================================
// Two tokens that fall into one slot of the token table, so that only the
// token itself tells their parties apart.
void SlotMates (u32 * a, u32 * b) {
    *a = 1000;
    for (*b = *a + 1; (HashDword(*b) & 7) != (HashDword(*a) & 7); ++*b) {
    }
}

TEST_F(MissionTeamTest, FindGameEntryCountsThePartiesOfOneToken) {
    EnterGame();
    u32 token, mate;
    SlotMates(&token, &mate);
    MissionCliOnTeamParty(4, token, 0, 1, 0, L"First");
    MissionCliOnTeamParty(9, mate, 0, 2, 0, L"Between");
    MissionCliOnTeamParty(2, token, 0, 1, 0, L"Second");
    MissionCliOnTeamParty(6, 77, 0, 3, 0, L"Lone");

    EXPECT_EQ(4u, MissionCliFindGameEntry(token, 0));
    EXPECT_EQ(2u, MissionCliFindGameEntry(token, 1));
    EXPECT_EQ(0u, MissionCliFindGameEntry(token, 2));
    EXPECT_EQ(9u, MissionCliFindGameEntry(mate, 0));
    EXPECT_EQ(0u, MissionCliFindGameEntry(mate, 1));
    // One party of the token: there is no second.
    EXPECT_EQ(6u, MissionCliFindGameEntry(77, 0));
    EXPECT_EQ(0u, MissionCliFindGameEntry(77, 1));
    EXPECT_EQ(0u, MissionCliFindGameEntry(78, 0));

    EXPECT_EQ(4u, MissionCliGameGetPartyCount());
    TArray<u32> tokens;
    tokens.Add(5);
    MissionCliGameGetTeamTokens(&tokens);
    EXPECT_EQ((std::vector<u32>{ 5, token, mate, token, 77 }), std::vector<u32>(tokens.begin(), tokens.end()));
}

TEST_F(MissionTeamTest, PartiesReadTheirColourTerritoryAndDefaults) {
    EnterGame();
    MissionCliOnTeamParty(3, 50, 0, 6, 4, L"Reds");
    EXPECT_EQ(6u, MissionCliGetTeamColor(3));
    EXPECT_EQ(4u, MissionCliGamePartyGetKind(3));
    // Values the windows interpret are kept as sent.
    MissionCliOnTeamParty(8, 50, 0, 200, 9, L"Odd");
    EXPECT_EQ(200u, MissionCliGetTeamColor(8));
    EXPECT_EQ(9u, MissionCliGamePartyGetKind(8));

    for (u32 none : { 0u, 4u, 9u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu }) {
        EXPECT_EQ(0u, MissionCliGetTeamColor(none)) << none;
        EXPECT_EQ(7u, MissionCliGamePartyGetKind(none)) << none;
        EXPECT_EQ(0u, MissionCliGamePartyGetInfoValue(none)) << none;
        EXPECT_EQ(0u, MissionCliGamePartyGetRating(none)) << none;
        EXPECT_EQ(nullptr, MissionCliGetTeamEmblem(none)) << none;
        EXPECT_EQ(T(3), MissionCliGamePartyGetName(none)) << none;
    }
}

TEST_F(MissionTeamTest, NamesComeFromTheAccountThenTheGuildThenTheParty) {
    EnterGame();
    MissionCliOnTeamParty(1, 10, TEAM_PARTY_FLAG_ACCOUNT | TEAM_PARTY_FLAG_GUILD, 1, 0, L"Both");
    MissionCliOnTeamParty(2, 10, TEAM_PARTY_FLAG_GUILD | TEAM_PARTY_FLAG_EMBLEM, 1, 0, L"Guild");
    MissionCliOnTeamParty(3, 20, 0, 2, 0, L"Plain");
    MissionCliOnTeamParty(4, 20, TEAM_PARTY_FLAG_ACCOUNT, 2, 0, L"Waiting");

    MissionCliOnTeamGuild(Guild(1, L"Order of Ash", L"ASH", 501, 1501));
    MissionCliOnTeamAccount(1, 401, 1401, L"Tarin Vell");
    // A tag of five keeps four; a name of 31 is kept whole.
    MissionCliOnTeamGuild(Guild(2, L"Wardens of the Long Silent Cove", L"WARDS", 502, 1502));

    EXPECT_EQ(Name(8, L"Tarin Vell"), MissionCliGamePartyGetName(1));
    EXPECT_EQ(std::wstring(TextBuildParams(2654, TEXT_PARAM_STR1, L"Wardens of the Long Silent Cove",
                                           TEXT_PARAM_STR1 + 1, L"WARD", TEXT_PARAM_END)),
              MissionCliGamePartyGetName(2));
    EXPECT_EQ(Name(2656, L"Plain"), MissionCliGamePartyGetName(3));
    // Its account has not come yet: the party's own name stands in.
    EXPECT_EQ(Name(2656, L"Waiting"), MissionCliGamePartyGetName(4));

    EXPECT_EQ(401u, MissionCliGamePartyGetInfoValue(1));
    EXPECT_EQ(1401u, MissionCliGamePartyGetRating(1));
    EXPECT_EQ(502u, MissionCliGamePartyGetInfoValue(2));
    EXPECT_EQ(1502u, MissionCliGamePartyGetRating(2));
    EXPECT_EQ(0u, MissionCliGamePartyGetInfoValue(3));
    EXPECT_EQ(0u, MissionCliGamePartyGetRating(4));

    // Only a party with the emblem flag shows the guild's emblem.
    EXPECT_EQ(nullptr, MissionCliGetTeamEmblem(1));
    const u32 * emblem = MissionCliGetTeamEmblem(2);
    ASSERT_NE(nullptr, emblem);
    EXPECT_EQ((std::vector<u32>{ 11, 12, 13, 14, 15, 16, 17 }), std::vector<u32>(emblem, emblem + 7));

    // Information sent again replaces the earlier.
    MissionCliOnTeamAccount(1, 402, 1402, L"Tarin Vell the Second Of");
    EXPECT_EQ(Name(8, L"Tarin Vell the Seco"), MissionCliGamePartyGetName(1));
    EXPECT_EQ(402u, MissionCliGamePartyGetInfoValue(1));
    MissionCliOnTeamAccount(4, 403, 1403, L"Mira");
    EXPECT_EQ(Name(8, L"Mira"), MissionCliGamePartyGetName(4));
    EXPECT_EQ(1403u, MissionCliGamePartyGetRating(4));
}

TEST_F(MissionTeamTest, TheReadersAreForAGameMapOnly) {
    MissionCliOnTeamParty(1, 10, 0, 1, 0, L"Early");
    // Before the map: the table fills, the token is known.
    EXPECT_TRUE(MissionCliValidateTeam(10));
    MissionCliOnMapEntered({ 7, 248, MISSION_MAP_OUTPOST, 1, 0, 0 });
    EXPECT_TRUE(MissionCliValidateTeam(10));
    EXPECT_FALSE(MissionCliValidateTeam(11));
    const char * text = "context->map == MISSION_MAP_GAME";
    TArray<u32>  tokens;
    EXPECT_ASSERTION(MissionCliGameGetPartyCount(), text);
    EXPECT_ASSERTION(MissionCliGameGetTeamTokens(&tokens), text);
    EXPECT_ASSERTION(MissionCliGamePartyGetName(1), text);
    EXPECT_ASSERTION(MissionCliGamePartyGetInfoValue(1), text);
    EXPECT_ASSERTION(MissionCliGamePartyGetRating(1), text);
    EXPECT_ASSERTION(MissionCliGetTeamEmblem(1), text);
    EXPECT_ASSERTION(MissionCliGamePartyGetKind(1), text);
    EXPECT_ASSERTION(MissionCliGetTeamColor(1), text);
    EXPECT_ASSERTION(MissionCliFindGameEntry(10, 0), text);
}

TEST_F(MissionTeamTest, TheGameResetEmptiesTheTable) {
    EnterGame();
    MissionCliOnTeamParty(1, 10, TEAM_PARTY_FLAG_ACCOUNT, 1, 0, L"Gone");
    MissionCliOnTeamAccount(1, 5, 6, L"Someone");
    MissionCliOnTeamEventNumber(42);
    MissionCliContextReset(MissionCliGetContext());
    EXPECT_FALSE(MissionCliValidateTeam(10));
    EnterGame();
    EXPECT_EQ(0u, MissionCliGameGetPartyCount());
    EXPECT_EQ(0u, MissionCliFindGameEntry(10, 0));
    // The index is free again, and the table works as new.
    MissionCliOnTeamParty(1, 12, 0, 1, 0, L"Again");
    EXPECT_EQ(1u, MissionCliGameGetPartyCount());
    EXPECT_EQ(1u, MissionCliFindGameEntry(12, 0));
    EXPECT_EQ(Name(2656, L"Again"), MissionCliGamePartyGetName(1));
}

//============================================================================
// What the server must not send
//============================================================================
TEST_F(MissionTeamTest, ATakenIndexOrAnIndexPastSixteenBitsIsRefused) {
    EnterGame();
    MissionCliOnTeamParty(0xFFFF, 10, 0, 1, 3, L"Last");
    EXPECT_EQ(1u, MissionCliGameGetPartyCount());
    EXPECT_EQ(0xFFFFu, MissionCliFindGameEntry(10, 0));

    struct Case {
        u32             party;
        const wchar_t * logged;
    };
    const Case cases[] = {
        { 0xFFFF, L"MissionCliOnTeamParty (party 65535, team 20): the party index is taken" },
        { 0x10000, L"MissionCliOnTeamParty (party 65536): no such party index" },
        { 0xFFFFFFFF, L"MissionCliOnTeamParty (party 4294967295): no such party index" },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        MissionCliOnTeamParty(c.party, 20, 0, 2, 5, L"Intruder");
        EXPECT_EQ(1, log.Count(c.logged)) << std::wstring(c.logged);
        EXPECT_EQ(1u, MissionCliGameGetPartyCount());
        EXPECT_FALSE(MissionCliValidateTeam(20));
        // The first party keeps its slot.
        EXPECT_EQ(3u, MissionCliGamePartyGetKind(0xFFFF));
        EXPECT_EQ(Name(2656, L"Last"), MissionCliGamePartyGetName(0xFFFF));
    }
}

TEST_F(MissionTeamTest, InformationForNoPartyOrAPartyOfAnotherKindIsRefused) {
    EnterGame();
    MissionCliOnTeamParty(1, 10, TEAM_PARTY_FLAG_GUILD | TEAM_PARTY_FLAG_EMBLEM, 1, 0, L"Guild");
    MissionCliOnTeamParty(2, 10, TEAM_PARTY_FLAG_ACCOUNT, 1, 0, L"Player");

    struct Case {
        bool            account;
        u32             party;
        const wchar_t * logged;
    };
    const Case cases[] = {
        { true, 1, L"MissionCliOnTeamAccount (party 1, flags 0x6): the party is not of that kind" },
        { true, 3, L"MissionCliOnTeamAccount (party 3): no such party" },
        { true, 0x12345, L"MissionCliOnTeamAccount (party 74565): no such party" },
        { false, 2, L"MissionCliOnTeamGuild (party 2, flags 0x1): the party is not of that kind" },
        { false, 0, L"MissionCliOnTeamGuild (party 0): no such party" },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        if (c.account)
            MissionCliOnTeamAccount(c.party, 9, 9, L"Stray");
        else
            MissionCliOnTeamGuild(Guild(c.party, L"Stray", L"ST", 9, 9));
        EXPECT_EQ(1, log.Count(c.logged)) << std::wstring(c.logged);
    }
    EXPECT_EQ(Name(2656, L"Guild"), MissionCliGamePartyGetName(1));
    EXPECT_EQ(Name(2656, L"Player"), MissionCliGamePartyGetName(2));
    EXPECT_EQ(0u, MissionCliGamePartyGetInfoValue(1));
    EXPECT_EQ(0u, MissionCliGamePartyGetInfoValue(2));
    EXPECT_EQ(nullptr, MissionCliGetTeamEmblem(1));
}

//============================================================================
// Team events
//============================================================================
// The player's party is 3 of team 100 (colour 2); the other team is 200
// (colour 4), its first party 5 with no colour in a party after it.
class MissionTeamEventTest : public MissionTeamTest {
protected:
    void SetUp () override {
        MissionTeamTest::SetUp();
        s_ownParty = 3;
    }
    void AddTeams () {
        MissionCliOnTeamParty(3, 100, 0, 2, 0, L"Mine");
        MissionCliOnTeamParty(5, 200, 0, 4, 0, L"Theirs");
        MissionCliOnTeamParty(6, 200, 0, 0, 0, L"Theirs too");
        MissionCliOnTeamParty(8, 300, 0, 0, 0, L"Colourless");
    }
};

constexpr u32 RED   = 0xFFFF0000u;
constexpr u32 GREEN = 0xFF00FF00u;
constexpr u32 WHITE = 0xFFFFFFFFu;
// The other team's second colour, what an observer sees it in.
constexpr u32 THEIRS_OBSERVED = 0xFF99FFFFu;

struct EventCase {
    u32  type;
    u32  text;          // 0: nothing shown
    bool withTeamName;
    u32  colour;
    u32  text2;         // a second text's id; 2652 is the number's
};

std::wstring TeamNamed (u32 text, u32 colourId) {
    const wchar_t * name = colourId ? TextBuild(ConstColorGetTeamNameText(colourId)) : TextBuild(3);
    return TextBuildParams(text, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
}

// Shows the event of the team and compares what was shown.
void CheckEvent (const char * role, u32 team, u32 teamColour, const EventCase & c, u32 number) {
    g_shown.clear();
    MissionCliShowTeamEvent(c.type, team);
    if (!c.text) {
        EXPECT_TRUE(g_shown.empty()) << role << " type " << c.type;
        return;
    }
    ASSERT_EQ(1u, g_shown.size()) << role << " type " << c.type;
    const ShownLine & line = g_shown[0];
    EXPECT_EQ(c.withTeamName ? TeamNamed(c.text, teamColour) : T(c.text), line.text) << role << " type " << c.type;
    EXPECT_EQ(c.colour, line.colour) << std::hex << role << " type " << std::dec << c.type;
    EXPECT_EQ(c.text2 != 0, line.hasText2) << role << " type " << c.type;
    std::wstring text2;
    if (c.text2 == 2652)
        text2 = TextBuildParams(2652, TEXT_PARAM_NUM1, number, TEXT_PARAM_END);
    else if (c.text2)
        text2 = T(c.text2);
    EXPECT_EQ(text2, line.text2) << role << " type " << c.type;
    EXPECT_EQ(0u, line.zero);
    EXPECT_EQ(-1.0f, line.minusOne);
}

TEST_F(MissionTeamEventTest, EveryTypeForThePlayersTeamAndTheOther) {
    EnterGame();
    AddTeams();
    MissionCliOnTeamEventNumber(1234);
    const EventCase own[] = {
        { 0, 2628, false, RED, 0 },       { 1, 2629, false, RED, 0 },     { 2, 2630, false, GREEN, 0 },
        { 3, 37712, false, GREEN, 0 },    { 4, 2636, false, GREEN, 0 },   { 5, 2633, false, GREEN, 0 },
        { 6, 2639, false, RED, 0 },       { 7, 2641, false, WHITE, 0 },   { 8, 2642, false, WHITE, 0 },
        { 9, 2643, false, GREEN, 0 },     { 10, 28139, false, GREEN, 0 }, { 11, 54746, false, RED, 0 },
        { 12, 58608, false, RED, 0 },     { 13, 0, false, 0, 0 },         { 14, 2646, false, WHITE, 2653 },
        { 15, 2647, false, WHITE, 0 },    { 16, 2648, false, GREEN, 2652 }, { 17, 2650, false, GREEN, 2652 },
        { 18, 0, false, 0, 0 },           { 255, 0, false, 0, 0 },
    };
    for (const EventCase & c : own)
        CheckEvent("own", 100, 2, c, 1234);

    const EventCase other[] = {
        { 0, 0, false, 0, 0 },            { 1, 0, false, 0, 0 },          { 2, 2631, false, RED, 0 },
        { 3, 54519, false, RED, 0 },      { 4, 2638, true, RED, 0 },      { 5, 2634, false, RED, 0 },
        { 6, 0, false, 0, 0 },            { 7, 2641, false, WHITE, 0 },   { 8, 2642, false, WHITE, 0 },
        { 9, 2644, false, RED, 0 },       { 10, 28139, false, RED, 0 },   { 11, 54745, false, GREEN, 0 },
        { 12, 58608, false, GREEN, 0 },   { 13, 0, false, 0, 0 },         { 14, 2646, false, WHITE, 2653 },
        { 15, 2647, false, WHITE, 0 },    { 16, 0, false, 0, 0 },         { 17, 0, false, 0, 0 },
    };
    for (const EventCase & c : other)
        CheckEvent("other", 200, 4, c, 1234);
}

TEST_F(MissionTeamEventTest, EveryTypeForAnObserver) {
    EnterGame(true);
    AddTeams();
    MissionCliOnTeamEventNumber(1234);
    const EventCase observed[] = {
        { 0, 0, false, 0, 0 },                     { 1, 0, false, 0, 0 },
        { 2, 2632, true, THEIRS_OBSERVED, 0 },     { 3, 54520, true, THEIRS_OBSERVED, 0 },
        { 4, 2638, true, THEIRS_OBSERVED, 0 },     { 5, 2635, true, THEIRS_OBSERVED, 0 },
        { 6, 2640, true, THEIRS_OBSERVED, 0 },     { 7, 2641, false, WHITE, 0 },
        { 8, 2642, false, WHITE, 0 },              { 9, 2645, true, THEIRS_OBSERVED, 0 },
        { 10, 28139, false, THEIRS_OBSERVED, 0 },  { 11, 54747, true, WHITE, 0 },
        { 12, 58608, false, WHITE, 0 },            { 13, 0, false, 0, 0 },
        { 14, 2646, false, WHITE, 2653 },          { 15, 2647, false, WHITE, 0 },
        { 16, 2649, true, THEIRS_OBSERVED, 0 },    { 17, 2651, true, THEIRS_OBSERVED, 0 },
    };
    for (const EventCase & c : observed)
        CheckEvent("observer", 200, 4, c, 1234);

    // An observer whose own party plays: its team's lines in red where the
    // row tells the own team apart, the observer's text still.
    const EventCase observedOwn[] = {
        { 4, 2636, false, 0xFFFF9999u, 0 },
        { 11, 54747, true, RED, 0 },
        { 12, 58608, false, RED, 0 },
        { 16, 2649, true, 0xFFFF9999u, 0 },
    };
    for (const EventCase & c : observedOwn)
        CheckEvent("observer's own", 100, 2, c, 1234);

    // A team without a colour is seen in green and named by "no text".
    CheckEvent("colourless", 300, 0, { 2, 2632, true, GREEN, 0 }, 0);
}

TEST_F(MissionTeamEventTest, NoTeamOrAnUnknownOne) {
    EnterGame();
    AddTeams();
    // An unknown token shows nothing, whatever the type.
    for (u32 type : { 0u, 2u, 7u, 14u })
        CheckEvent("unknown", 999, 0, { type, 0, false, 0, 0 }, 0);
    // Team 0 is no team: never the player's.
    CheckEvent("no team", 0, 0, { 0, 0, false, 0, 0 }, 0);
    CheckEvent("no team", 0, 0, { 2, 2631, false, RED, 0 }, 0);
    CheckEvent("no team", 0, 0, { 7, 2641, false, WHITE, 0 }, 0);
    // Without a party of its own (party 0) the player is never on a team,
    // though the game may list a party 0.
    MissionCliOnTeamParty(0, 100, 0, 2, 0, L"Zero");
    s_ownParty = 0;
    CheckEvent("partyless", 100, 2, { 0, 0, false, 0, 0 }, 0);
    CheckEvent("partyless", 100, 2, { 2, 2631, false, RED, 0 }, 0);
    // Nor with a party the game does not list, nor with none to ask.
    s_ownParty = 4;
    CheckEvent("unlisted", 100, 2, { 12, 58608, false, GREEN, 0 }, 0);
    s_ownParty          = 3;
    m_hooks.ownPartyId  = nullptr;
    MissionCliSetHooks(&m_hooks);
    CheckEvent("no hook", 100, 2, { 12, 58608, false, GREEN, 0 }, 0);
}

TEST_F(MissionTeamEventTest, AnObserverOfNoTeamSeesGreen) {
    EnterGame(true);
    AddTeams();
    CheckEvent("no team", 0, 0, { 2, 2632, true, GREEN, 0 }, 0);
    CheckEvent("no team", 0, 0, { 10, 28139, false, GREEN, 0 }, 0);
}

// Maps of the types 0 and 3 show no number after the texts that have one (so
// would type 16, which no map of the table has).
TEST_F(MissionTeamEventTest, TheNumberFollowsOnMostMapTypes) {
    struct Case {
        u32  mapType;
        bool number;
    };
    const Case cases[] = { { 3, false }, { 0, false }, { 13, true }, { 1, true } };
    for (const Case & c : cases) {
        MissionCliContextReset(MissionCliGetContext());
        EnterGame(false, c.mapType);
        AddTeams();
        MissionCliOnTeamEventNumber(77 + c.mapType);
        CheckEvent("own", 100, 2, { 16, 2648, false, GREEN, c.number ? 2652u : 0u }, 77 + c.mapType);
        CheckEvent("own", 100, 2, { 17, 2650, false, GREEN, c.number ? 2652u : 0u }, 77 + c.mapType);
    }
    // Before any map there is none to show it on; the number outlives the game reset.
    MissionCliContextReset(MissionCliGetContext());
    AddTeams();
    CheckEvent("no map", 100, 2, { 16, 2648, false, GREEN, 0 }, 0);
    EnterGame(false, 13);
    CheckEvent("after the reset", 100, 2, { 16, 2648, false, GREEN, 2652 }, 78);
}

} // namespace MissionTeamTests
