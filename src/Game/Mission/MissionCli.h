// MissionCli: the mission client's services to the rest of the program.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct MsgConn;
struct MissionCliContext;

//============================================================================
// The context
//============================================================================
// Registers the create and destroy procedures of the mission client's
// context (the property slot PROP_SLOT_MISSION); run once by the start-up table before main.
void   MissionCliRegister ();
void * MissionCliContextCreate ();
void   MissionCliContextDestroy (void * context);
// The game reset, when the client leaves a game server: the map, the
// player's role, the clock, score entries, bars, feats, observable games and
// the game's teams go; the character name, the requested map key, the content access words,
// the home map and the configuration stay.
void   MissionCliContextReset (MissionCliContext * context);

// What the mission client asks of the network client above it; start-up
// hands them over. Any of them may be null: no connection, empty masks,
// region 0.
struct MissionCliHooks {
    MsgConn * (*gameConn)();
    u64 (*accessMask)();        // the account's masks, as the authentication service sent them
    u64 (*rightsMask)();
    unsigned (*region)();
    unsigned (*homeRegion)();
    // The party client's answers for the tournament notice and the team
    // events: the own party's id, and its leader, state and state-word flags.
    u32 (*ownPartyId)();
    bool (*partyIsLeader)();
    bool (*partyHasState)();
    bool (*partyCheckStateWord)();
};
void MissionCliSetHooks (const MissionCliHooks * hooks);

//============================================================================
// The map and the player's role
//============================================================================
// The kind of the current map; MISSION_MAPS while there is none.
enum {
    MISSION_MAP_OUTPOST = 0,
    MISSION_MAP_GAME    = 1,
    MISSION_MAPS        = 2,
};
// The district language while none is known.
#define MISSION_DISTRICT_LANGUAGES 18
#define MISSION_DISTRICT_NONE      0xFFFFFFFFu

// Without a mission client in the context every reader answers "no map".
u32 MissionCliGetMap ();
u32 MissionCliGetMapId ();                  // MISSIONS: none
u32 MissionCliGetHomeMap ();                // the last map entered without observing it
u32 MissionCliGetDistrict ();
u32 MissionCliGetDistrictLanguage ();
// The controlled character's player id, as the server named it on entering
// a map; 0 while none is known.
u32 MissionCliGetPlayerId ();

// The current map's client data; only while there is a map (fatal without).
u32  MissionCliGetMapType ();
u32  MissionCliGetMapDataWord1 ();
u32  MissionCliGetMapFlags ();
bool MissionCliIsMapKind5 ();
bool MissionCliIsOpenChatMap ();
// True when the account's home region is 5 or 6.
bool MissionCliGetRegionClass ();

bool MissionCliGetPlayerFlag1 ();           // connected to a game server
bool MissionCliGetPlayerFlag2 ();           // the tools' modifier-key actions are allowed
bool MissionCliIsGameMaster ();
bool MissionCliIsObserver ();
bool MissionCliGetGameFlag0 ();
bool MissionCliIsTravelPending ();
u32  MissionCliGetStateWord ();
// Local real time plus the server's offset, in 100-ns units.
u64  MissionCliGetServerTime ();

// The content access words, computed from the account's masks on first use
// after creation or MissionCliResetAccessCache, or as the server set them.
u32  MissionCliGetAccessBits ();            // A | B
u32  MissionCliGetAccessBitsB ();
u32  MissionCliGetAccessBitsC ();
void MissionCliResetAccessCache ();

// The map a join asks for.
struct MissionMapKey {
    u32 words[4];
};
void                  MissionCliSetMapKey (const MissionMapKey & key);
const MissionMapKey * MissionCliGetRequestedMapKey ();

#define MISSION_PLAYER_NAME_CHARS 20
#define MISSION_CHAR_NAME_CHARS   64
void            MissionCliSetPlayerName (const wchar_t * name);
const wchar_t * MissionCliGetPlayerName ();
void            MissionCliSetCharName (const wchar_t * name);
const wchar_t * MissionCliGetCharName ();

//============================================================================
// Languages of the game's texts
//============================================================================
// Tell the server (while connected) and fetch every mission's manifest again
// for the new language; languages above 10 are ignored.
void MissionCliSetTextLanguage (u32 language);
void MissionCliSetSecondLanguage (u32 language);

//============================================================================
// Server configuration
//============================================================================
// The value of the name in the server's second integer table, or the
// default while the server sent none. Names compare exactly.
u32  MissionCliConfigGetInt (const wchar_t * name, u32 defaultValue);
// The server-sent configuration: true when the named entry's value (or the
// default, when the server sent no such entry) is not 0.
bool MissionCliConfigGetValue (const wchar_t * name, u32 defaultValue);

//============================================================================
// Feats
//============================================================================
#define MISSION_FEAT_PARTS 8
struct MissionFeatRecord {
    u32             feat;
    u32             value;
    u32             sub;
    u32             index;
    u32             number;
    const wchar_t * text;
    u32             partCount;
    const wchar_t * parts[MISSION_FEAT_PARTS];  // null past partCount
};
// Null when the feat has no record at the index.
const MissionFeatRecord * MissionCliFeatGetEntry (u32 feat, u32 sub, u32 index);
// Asks the server for the feat's records, unless those held were completed
// less than a minute ago: then only tells the windows they are current.
void MissionCliFeatRequest (u32 feat, u32 sub);

//============================================================================
// Observable games
//============================================================================
#define MISSION_OBSERVE_PARTIES      2
#define MISSION_OBSERVE_EMBLEM_WORDS 7
struct MissionObserveParty {
    u32             colour;                 // team colour id, 0 none
    u32             flag;
    u32             hasEmblem;
    u32             emblem[MISSION_OBSERVE_EMBLEM_WORDS];
    const wchar_t * name;
};
struct MissionObserveGame {
    u32                 gameKey;
    u32                 mapId;
    u32                 minutes;            // how long it had been running when listed
    u32                 c, d, e;
    u32                 partyCount;
    MissionObserveParty parties[MISSION_OBSERVE_PARTIES];  // zero past partyCount
};
unsigned                   MissionCliObserveGetCount ();
const MissionObserveGame * MissionCliObserveGetGameAt (unsigned position);
const MissionObserveGame * MissionCliObserveGetGame (u32 gameKey);
// Only for a published game (fatal otherwise).
void                       MissionCliObserveJoin (u32 gameKey);
// Asks for the list, at most once in MISSION_OBSERVE_REQUEST_MS.
#define MISSION_OBSERVE_REQUEST_MS 15000
void                       MissionCliObserveRefresh ();

//============================================================================
// Clock, score entries and progress bars
//============================================================================
// False, *value 0, without a clock; else the clock's reading in ms.
bool MissionCliGetClock (u32 * value);
// The timed score entry's reading in ms; 0 when absent or untimed.
u32  MissionCliGetScoreValue (unsigned index);

#define MISSION_PROGRESS_BARS 32
struct MissionProgressData {
    u32             id;
    const wchar_t * codedContentText;       // null: none
    const wchar_t * text2;
    i32             value;
    float           rate;
    float           fraction;
    u32             a;
    u32             b;
};
// False and a zero-filled record when there is no such bar.
bool MissionCliProgressGet (unsigned id, MissionProgressData * data);
// Advances every bar by one frame step of the HUD.
void MissionCliProgressTick (float step);

//============================================================================
// Teams of the current game
//
// The parties playing on a game map. Every reader but MissionCliValidateTeam
// is for a game map only (fatal elsewhere: callers ask MissionCliGetMap
// first); a party index no party has gives the stated default.
//============================================================================
#define MISSION_TEAM_EMBLEM_WORDS 7
#define MISSION_TEAM_NO_TERRITORY 7

u32             MissionCliGameGetPartyCount ();
// Appends every party's team token, in the parties' arrival order.
void            MissionCliGameGetTeamTokens (TArray<u32> * tokens);
// Temporary coded text: the player's account name, else the guild's name
// and tag, else the party's name; "no text" for no party. A party named by
// information the server has not sent yet is named by the next there is.
const wchar_t * MissionCliGamePartyGetName (u32 party);
// The account information's value, else the guild information's; 0 when
// the party has neither (or it has not arrived).
u32             MissionCliGamePartyGetInfoValue (u32 party);
u32             MissionCliGamePartyGetRating (u32 party);
// The guild's emblem words; null without one.
const u32 *     MissionCliGetTeamEmblem (u32 party);
// The party's territory; MISSION_TEAM_NO_TERRITORY for no party.
u32             MissionCliGamePartyGetKind (u32 party);
// The team colour id; 0 for none.
u32             MissionCliGetTeamColor (u32 party);
// The index of the n-th party (from 0) of the team token; 0 when none.
u32             MissionCliFindGameEntry (u32 teamToken, unsigned n);
// On any map or none: whether a party has the token.
bool            MissionCliValidateTeam (u32 teamToken);

//============================================================================
// Tournaments
//============================================================================
// The records the tournament windows read; the server's fields are kept as
// sent, their meaning beyond the notice's belongs to the windows.
#define MISSION_TOURN_NAME_CHARS 32         // with the terminator
#define MISSION_TOURN_TAG_CHARS  5
#define MISSION_TOURN_NO_OPPONENT 0xFFFFFFFFu

// One party of a tournament instance, with its pairing.
struct MissionTournParty {
    u32     party;
    wchar_t name[MISSION_TOURN_NAME_CHARS];
    wchar_t tag[MISSION_TOURN_TAG_CHARS];
    u32     opponent;                       // index of the opposing party in the instance, or MISSION_TOURN_NO_OPPONENT
    u32     a, b, c, d;
    u32     f, e;
    u32     g, h, k, m;
    u32     p, n;
    u32     q, r, s;
    u32     number;                         // 1-based position in its instance
    u32     t;
};
static_assert(sizeof(MissionTournParty) == 152);

struct MissionTournInstance {
    u32                          time;      // TimeGetMs of the last update or request, 0 none
    u32                          value;     // its low byte goes out with a request
    TArray<MissionTournParty *>  parties;
};

struct MissionTournament {
    u32 tournament;                         // its index
    u32 type;                               // the map type the notice applies to: 1 type 4, 0 type 15, else any
    u32 nameText;
    u32 b;
    u32 c;                                  // seconds since 2001 by the server's clock
    u32 d;
    u32 start;                              // the next event, seconds since 2001 by the server's clock
    u32 e, f;
    u32 num1;
    u32 state;
    u32 num2;
    u32 m, n, p, q, r;
    u32 s;
    u32 u, t;
    u32 v;
    u32 period;                             // 1, 2 and 3 have a notice text
    TArray<MissionTournInstance *> instances;   // by instance id, null slots empty
    u32 clockOffset;                        // local seconds since 2001 minus the server's, when received
};

// A team of the player registered for a tournament.
struct MissionTournEntry {
    u32     tournament;
    u32     team;
    u32     state;
    wchar_t name[MISSION_TOURN_NAME_CHARS];
};

// All read the published table; without a mission client there is none.
// The tournament of the index, or null.
const MissionTournament * MissionCliTournGet (u32 index);
// The next tournament at or after *cursor, which moves past it; null at the end.
const MissionTournament * MissionCliTournEnum (u32 * cursor);
unsigned                  MissionCliTournGetCount ();
// The party record at the 0-based index of the instance, or null.
const MissionTournParty * MissionCliTournGetEntry (u32 tournament, u32 instance, u32 index);
unsigned                  MissionCliTournGetPartyCount (u32 tournament, u32 instance);
// The team of the tournament's first party entry; 0 when none.
u32  MissionCliGetEntryValue (u32 tournament);
// Asks the server for the parties of one instance, at most once in
// MISSION_TOURN_REQUEST_MS.
#define MISSION_TOURN_REQUEST_MS 2000
void MissionCliTournRequest (u32 tournament, u32 instance);
// Recomputes the tournament notice of the HUD; the party client calls it
// when the player's party state changes.
void MissionCliTournUpdateNotice ();
