// MissionTeam: the parties of the current game with their teams, colours and names, and the team events shown from them.
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"

#include <string.h>

//============================================================================
// The table
//============================================================================
void MissionCliTeamInit (MissionCliContext * context) {
    context->teams.parties.HashSetSlotCount(8);
}

static void PartyFree (MissionTeamParty * party) {
    if (party->accountInfo)
        MemFree(party->accountInfo);
    if (party->guildInfo)
        MemFree(party->guildInfo);
    party->~MissionTeamParty();
    MemFree(party);
}

void MissionCliTeamClear (MissionCliContext * context) {
    MissionTeamTable * table = &context->teams;
    while (MissionTeamParty * party = table->parties.Head()) {
        table->parties.HashRemove(party);
        PartyFree(party);
    }
    table->m_tableByPartyId.Free();
    table->count = 0;
}

static MissionTeamParty * PartyFind (const MissionTeamTable & table, u32 party) {
    return party < table.m_tableByPartyId.Count() ? table.m_tableByPartyId[party] : nullptr;
}

// The n-th party (from 0) of the token, in arrival order: a slot keeps its
// parties' order.
static MissionTeamParty * TeamFind (const MissionTeamTable & table, u32 team, unsigned n) {
    const THash<MissionTeamParty> & parties = table.parties;
    for (MissionTeamParty * party = parties.SlotHead(parties.SlotOf(HashDword(team))); party;
         party = parties.SlotNext(party)) {
        if (party->team == team && !n--)
            return party;
    }
    return nullptr;
}

//============================================================================
// The server's messages
//============================================================================
void MissionCliOnTeamParty (u32 party, u32 team, u32 flags, u32 colour, u32 territory, const wchar_t * name) {
    ASSERT(name);
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTeamParty");
    if (!context)
        return;
    MissionTeamTable * table = &context->teams;
    if (party >= MISSION_TEAM_PARTIES) {
        LogPrint(LOG_ERROR, "MissionCliOnTeamParty (party %u): no such party index, the party is refused", party);
        return;
    }
    if (PartyFind(*table, party)) {
        LogPrint(LOG_ERROR, "MissionCliOnTeamParty (party %u, team %u): the party index is taken, the party is refused",
                 party, team);
        return;
    }
    MissionTeamParty * record = new (MEM_ALLOCZ(sizeof(MissionTeamParty))) MissionTeamParty;
    record->team      = team;
    record->party     = party;
    record->flags     = flags;
    record->colour    = colour;
    record->territory = territory;
    StrCopy(record->name, name, arrsize(record->name));
    table->parties.HashAdd(record, HashDword(team));
    ++table->count;
    if (party >= table->m_tableByPartyId.Count())
        table->m_tableByPartyId.GrowZeroed(party + 1);
    table->m_tableByPartyId[party] = record;
}

// The party that information of the kind (flag) is for; null, logged, when
// there is none or it is not of that kind.
static MissionTeamParty * InfoTarget (const char * op, u32 party, u32 flag) {
    MissionCliContext * context = MissionCliContextFor(op);
    if (!context)
        return nullptr;
    MissionTeamParty * record = PartyFind(context->teams, party);
    if (!record) {
        LogPrint(LOG_ERROR, "%s (party %u): no such party, the information is refused", op, party);
        return nullptr;
    }
    if (!(record->flags & flag)) {
        LogPrint(LOG_ERROR, "%s (party %u, flags 0x%x): the party is not of that kind, the information is refused", op,
                 party, record->flags);
        return nullptr;
    }
    return record;
}

void MissionCliOnTeamAccount (u32 party, u32 value, u32 value2, const wchar_t * name) {
    ASSERT(name);
    MissionTeamParty * record = InfoTarget("MissionCliOnTeamAccount", party, TEAM_PARTY_FLAG_ACCOUNT);
    if (!record)
        return;
    if (!record->accountInfo)
        record->accountInfo = (MissionTeamAccountInfo *)MEM_ALLOCZ(sizeof(MissionTeamAccountInfo));
    record->accountInfo->value  = value;
    record->accountInfo->value2 = value2;
    StrCopy(record->accountInfo->name, name, arrsize(record->accountInfo->name));
}

void MissionCliOnTeamGuild (const MissionCliRecvMsg430 & msg) {
    MissionTeamParty * record = InfoTarget("MissionCliOnTeamGuild", msg.f1, TEAM_PARTY_FLAG_GUILD);
    if (!record)
        return;
    if (!record->guildInfo)
        record->guildInfo = (MissionTeamGuildInfo *)MEM_ALLOCZ(sizeof(MissionTeamGuildInfo));
    MissionTeamGuildInfo * info = record->guildInfo;
    info->value                 = msg.f9;
    info->value2                = msg.f10;
    const u32 emblem[MISSION_TEAM_EMBLEM_WORDS] = { msg.f2, msg.f3, msg.f4, msg.f5, msg.f6, msg.f7, msg.f8 };
    memcpy(info->emblem, emblem, sizeof(info->emblem));
    StrCopy(info->name, msg.f11, arrsize(info->name));
    StrCopy(info->tag, msg.f12, arrsize(info->tag));
}

void MissionCliOnTeamEventNumber (u32 value) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTeamEventNumber");
    if (context)
        context->teamEventNumber = value;
}

//============================================================================
// Readers
//============================================================================
// The table of a game map's reader.
static const MissionTeamTable & GameTable () {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    ASSERT(context->map == MISSION_MAP_GAME);
    return context->teams;
}

u32 MissionCliGameGetPartyCount () {
    return GameTable().count;
}

void MissionCliGameGetTeamTokens (TArray<u32> * tokens) {
    ASSERT(tokens);
    const MissionTeamTable & table = GameTable();
    for (const MissionTeamParty * party = table.parties.Head(); party; party = table.parties.Next(party))
        tokens->Add(party->team);
}

// The party's information of the kind; null when it is of another kind or
// the server has not sent it yet. The readers take the account's before the
// guild's, and what there is while the other has not come.
static const MissionTeamAccountInfo * AccountInfo (const MissionTeamParty * party) {
    return party && (party->flags & TEAM_PARTY_FLAG_ACCOUNT) ? party->accountInfo : nullptr;
}

static const MissionTeamGuildInfo * GuildInfo (const MissionTeamParty * party) {
    return party && (party->flags & TEAM_PARTY_FLAG_GUILD) ? party->guildInfo : nullptr;
}

// The texts naming a party; the names go in as literal texts.
#define MISSION_TEAM_TEXT_NONE    3
#define MISSION_TEAM_TEXT_ACCOUNT 8
#define MISSION_TEAM_TEXT_GUILD   2654
#define MISSION_TEAM_TEXT_PARTY   2656

const wchar_t * MissionCliGamePartyGetName (u32 party) {
    const MissionTeamParty * record = PartyFind(GameTable(), party);
    if (!record)
        return TextBuild(MISSION_TEAM_TEXT_NONE);
    if (const MissionTeamAccountInfo * account = AccountInfo(record))
        return TextBuildParams(MISSION_TEAM_TEXT_ACCOUNT, TEXT_PARAM_STR1, account->name, TEXT_PARAM_END);
    if (const MissionTeamGuildInfo * guild = GuildInfo(record)) {
        return TextBuildParams(MISSION_TEAM_TEXT_GUILD, TEXT_PARAM_STR1, guild->name, TEXT_PARAM_STR1 + 1, guild->tag,
                               TEXT_PARAM_END);
    }
    return TextBuildParams(MISSION_TEAM_TEXT_PARTY, TEXT_PARAM_STR1, record->name, TEXT_PARAM_END);
}

static void InfoValues (u32 party, u32 * value, u32 * value2) {
    const MissionTeamParty * record = PartyFind(GameTable(), party);
    *value                          = 0;
    *value2                         = 0;
    if (const MissionTeamAccountInfo * account = AccountInfo(record)) {
        *value  = account->value;
        *value2 = account->value2;
    }
    else if (const MissionTeamGuildInfo * guild = GuildInfo(record)) {
        *value  = guild->value;
        *value2 = guild->value2;
    }
}

u32 MissionCliGamePartyGetInfoValue (u32 party) {
    u32 value, value2;
    InfoValues(party, &value, &value2);
    return value;
}

u32 MissionCliGamePartyGetRating (u32 party) {
    u32 value, value2;
    InfoValues(party, &value, &value2);
    return value2;
}

const u32 * MissionCliGetTeamEmblem (u32 party) {
    const MissionTeamParty * record = PartyFind(GameTable(), party);
    const MissionTeamGuildInfo * guild = GuildInfo(record);
    return guild && (record->flags & TEAM_PARTY_FLAG_EMBLEM) ? guild->emblem : nullptr;
}

u32 MissionCliGamePartyGetKind (u32 party) {
    const MissionTeamParty * record = PartyFind(GameTable(), party);
    return record ? record->territory : MISSION_TEAM_NO_TERRITORY;
}

u32 MissionCliGetTeamColor (u32 party) {
    const MissionTeamParty * record = PartyFind(GameTable(), party);
    return record ? record->colour : 0;
}

u32 MissionCliFindGameEntry (u32 teamToken, unsigned n) {
    const MissionTeamParty * record = TeamFind(GameTable(), teamToken, n);
    return record ? record->party : 0;
}

bool MissionCliValidateTeam (u32 teamToken) {
    MissionCliContext * context = MissionCliGetContext();
    return context && TeamFind(context->teams, teamToken, 0);
}

//============================================================================
// Team events
//============================================================================
#define TEAM_COLOUR_RED   0xFFFF0000u
#define TEAM_COLOUR_GREEN 0xFF00FF00u
#define TEAM_COLOUR_WHITE 0xFFFFFFFFu

// The text of the number (message 391's) that some events show after theirs.
#define TEAM_TEXT_NUMBER  2652
// Map types whose team events show no number.
static const u32 s_noNumberMapTypes[] = { 0, 3, 16 };

// What one event shows; text 0 shows nothing.
struct TeamEventLine {
    u32  text;
    bool withTeamName;
    u32  colour;
    u32  text2;             // a second text's string id, 0 none
    bool withNumber;        // the second text is the number's
};

// The line of the event for the player: own team (T), observer (O), and
// the colour every row takes by default (C).
static TeamEventLine ChooseLine (u32 type, bool own, bool observer, u32 c) {
    // Most rows: T's text, else the others' (0: none), and the observer's with the team's name.
    struct Row {
        u32 own, other, observed;
    };
    auto pick = [&](const Row & row, u32 colour) {
        if (observer)
            return TeamEventLine{ row.observed, row.observed != 0, colour, 0, false };
        return TeamEventLine{ own ? row.own : row.other, false, colour, 0, false };
    };
    switch (type) {
        case 0:  return pick({ 2628, 0, 0 }, TEAM_COLOUR_RED);
        case 1:  return pick({ 2629, 0, 0 }, TEAM_COLOUR_RED);
        case 2:  return pick({ 2630, 2631, 2632 }, c);
        case 3:  return pick({ 37712, 54519, 54520 }, c);
        case 4:  return own ? TeamEventLine{ 2636, false, c, 0, false } : TeamEventLine{ 2638, true, c, 0, false };
        case 5:  return pick({ 2633, 2634, 2635 }, c);
        case 6:  return pick({ 2639, 0, 2640 }, observer ? c : TEAM_COLOUR_RED);
        case 7:  return { 2641, false, TEAM_COLOUR_WHITE, 0, false };
        case 8:  return { 2642, false, TEAM_COLOUR_WHITE, 0, false };
        case 9:  return pick({ 2643, 2644, 2645 }, c);
        case 10: return { 28139, false, c, 0, false };
        case 11:
            if (observer)
                return { 54747, true, own ? TEAM_COLOUR_RED : TEAM_COLOUR_WHITE, 0, false };
            return own ? TeamEventLine{ 54746, false, TEAM_COLOUR_RED, 0, false }
                       : TeamEventLine{ 54745, false, TEAM_COLOUR_GREEN, 0, false };
        case 12:
            return { 58608, false, own ? TEAM_COLOUR_RED : observer ? TEAM_COLOUR_WHITE : TEAM_COLOUR_GREEN, 0, false };
        case 14: return { 2646, false, TEAM_COLOUR_WHITE, 2653, false };
        case 15: return { 2647, false, TEAM_COLOUR_WHITE, 0, false };
        case 16:
        case 17: {
            TeamEventLine line = pick(type == 16 ? Row{ 2648, 0, 2649 } : Row{ 2650, 0, 2651 }, c);
            line.withNumber    = !observer;
            return line;
        }
        default: return {};
    }
}

// Whether the current map's team events show the number; with no map known
// (the event came before the map) they show none.
static bool MapShowsNumber (const MissionCliContext * context) {
    if (context->mapId >= MISSIONS)
        return false;
    u32 mapType = ConstMissionGetClientData(context->mapId)->mapType;
    for (u32 type : s_noNumberMapTypes) {
        if (mapType == type)
            return false;
    }
    return true;
}

void MissionCliShowTeamEvent (u32 type, u32 team) {
    MissionCliContext * context = MissionCliContextFor("MissionCliShowTeamEvent");
    if (!context)
        return;
    const MissionTeamTable & table = context->teams;
    const MissionTeamParty * p     = nullptr;
    if (team) {
        p = TeamFind(table, team, 0);
        if (!p)
            return;
    }
    const bool observer = MissionCliIsObserver();
    bool       own      = false;
    if (p) {
        const MissionCliHooks & hooks = MissionCliGetHooks();
        u32 ownParty                  = hooks.ownPartyId ? hooks.ownPartyId() : 0;
        // The party client's 0 is no party, whatever the game calls party 0.
        const MissionTeamParty * mine = ownParty ? PartyFind(table, ownParty) : nullptr;
        own                           = mine && mine->team == p->team;
    }

    u32 c;
    if (observer && p) {
        c = TEAM_COLOUR_GREEN;
        if (p->colour)
            ConstColorGetTeamColor2(&c, p->colour);
    }
    else
        c = own || observer ? TEAM_COLOUR_GREEN : TEAM_COLOUR_RED;

    TeamEventLine line = ChooseLine(type, own, observer, c);
    if (!line.text)
        return;
    const wchar_t * text;
    if (line.withTeamName) {
        const wchar_t * teamName = p && p->colour ? TextBuild(ConstColorGetTeamNameText(p->colour))
                                                  : TextBuild(MISSION_TEAM_TEXT_NONE);
        text = TextBuildParams(line.text, TEXT_PARAM_CODED1, teamName, TEXT_PARAM_END);
    }
    else
        text = TextBuild(line.text);
    const wchar_t * text2 = nullptr;
    if (line.text2)
        text2 = TextBuild(line.text2);
    else if (line.withNumber && MapShowsNumber(context))
        text2 = TextBuildParams(TEAM_TEXT_NUMBER, TEXT_PARAM_NUM1, context->teamEventNumber, TEXT_PARAM_END);

    MissionScreenText record = { text, text2, 0, -1.0f, line.colour };
    MissionCliBroadcast(UI_MSG_MISSION_SCREEN_TEXT, &record);
}
