// MissionCliInt: the mission client's context record and the operations its received messages call.
#pragma once

#include "Game/Mission/MissionCli.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Fifo.h"
#include "Base/Rtl/Hash.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstSkill.h"

struct MissionCliRecvMsg402;
struct MissionCliRecvMsg413;

//============================================================================
// Caps on what the server's messages may make the client hold
//============================================================================
// Distinct names per configuration table; the server sends a few dozen.
#define MISSION_CONFIG_ENTRIES     1024
// Configuration names are kept in the narrow code page, cut to this (with
// the terminator).
#define MISSION_CONFIG_NAME_CHARS  128
#define MISSION_CONFIG_TEXT_CHARS  256
// Distinct (feat, sub) pairs held; a feat board asks for one pair at a time.
#define MISSION_FEAT_ENTRIES       4096
// Record indexes of one feat entry (the index travels in a byte).
#define MISSION_FEAT_RECORDS       256
#define MISSION_FEAT_TEXT_CHARS    64
#define MISSION_FEAT_PART_CHARS    20
// Bytes of observable games received and not yet published.
#define MISSION_OBSERVE_PENDING_BYTES (1024u * 1024u)
#define MISSION_OBSERVE_NAME_CHARS 48
// Score entry indexes (the index travels in a byte).
#define MISSION_SCORE_ENTRIES      256
// Texts of the clock, score entries and bars (with the terminator).
#define MISSION_LABEL_CHARS        122
// Bytes of one manifest phase; a map's manifest holds some thousands of ids
// of a few bytes each.
#define MISSION_MANIFEST_PHASE_BYTES (1024u * 1024u)
// Missions waiting for their manifests; the server names each changed one
// once per check, so a few rounds of every mission fit.
#define MISSION_MANIFEST_QUEUE     4096
// Skill files waiting to be handed to the icon cache: each skill names at
// most three.
#define MISSION_SKILL_FILES        (3 * SKILLS)
// Tournament indexes the tables hold; the server lists a few dozen
// tournaments.
#define MISSION_TOURN_INDEXES      4096
// Instance ids of one tournament; an instance is one running bracket.
#define MISSION_TOURN_INSTANCES    1024
// Party entries: the player's teams registered for tournaments.
#define MISSION_TOURN_ENTRIES      4096
// Instance party records received and not yet attached; an instance holds
// its bracket's parties, a few hundred at most.
#define MISSION_TOURN_PENDING      65536

//============================================================================
// Records
//============================================================================
struct MissionConfigInt {
    char name[MISSION_CONFIG_NAME_CHARS];
    u32  value;
};
struct MissionConfigText {
    char    name[MISSION_CONFIG_NAME_CHARS];
    wchar_t value[MISSION_CONFIG_TEXT_CHARS];
};
struct MissionCliConfig {
    TArray<MissionConfigInt>  ints1;
    TArray<MissionConfigText> texts;
    TArray<MissionConfigInt>  ints2;
};

struct MissionFeatEntry {
    u32                          key;       // feat << 16 | sub
    u32                          feat;
    u32                          sub;
    TArray<MissionFeatRecord *>  records;   // by record index, null slots empty
    u32                          completionTime;
    u32                          complete;
};

struct MissionObserveEntry {
    MissionObserveGame game;
    wchar_t *          names;               // the parties' names, each terminated
    unsigned           bytes;               // what it weighs against the pending cap
};
struct MissionObserveTable {
    TArray<MissionObserveEntry *> published;    // in arrival order
    TArray<MissionObserveEntry *> pending;
    unsigned                      pendingBytes;

    // The published game of the key, or null.
    MissionObserveEntry * Find (u32 gameKey);
};

enum {
    MISSION_CLOCK_FLAG_SHOWN0  = 0x1,
    MISSION_CLOCK_FLAG_SHOWN1  = 0x2,
    MISSION_CLOCK_FLAG_RUNNING = 0x4,
};
struct MissionClock {
    u32       limit;                        // ms; 0 counts up
    u32       start;                        // running: the time of elapsed 0; stopped: the elapsed ms
    u32       flags;
    wchar_t * text;
};

enum {
    MISSION_SCORE_FLAG_TIMED   = 0x2,
    MISSION_SCORE_FLAG_RUNNING = 0x8,
};
struct MissionScoreEntry {
    u32       flags;
    u32       limit;
    wchar_t * text;
    u32       colour;
    wchar_t * text2;
    u32       colour2;
    u32       b;
    u32       c;
    u32       time;                         // running: the time of elapsed 0; else the elapsed ms
};

struct MissionProgressBar {
    i32       value;
    u32       a, b;
    wchar_t * text;                         // null when empty
    wchar_t * text2;
    u32       id;
    float     rate;
    float     fraction;
};

//============================================================================
// Manifests
//============================================================================
// The phase message 406 appends to: composite ids, then archive file ids.
enum {
    MANIFEST_PHASE_COMPOSITES = 0,
    MANIFEST_PHASE_FILES      = 1,
    MANIFEST_PHASE_NONE       = 2,
    MANIFEST_PHASES           = 2,
};
// Manifest types of message 407; MANIFEST_TYPES while none runs.
enum {
    MANIFEST_TYPE_MAP      = 0,
    MANIFEST_TYPE_MISSION  = 3,
    MANIFEST_TYPES         = 4,
};

struct MissionCliDownload {
    TArray<u8>  buffers[MANIFEST_PHASES]{ TArray<u8>(256), TArray<u8>(256) };
    bool        refused[MANIFEST_PHASES];   // a phase that outgrew its cap: the manifest is dropped
    u32         value;
    u32         mission;                    // MISSIONS: none
    u32         phase;
    TFifo<u32>  queue;                      // missions whose manifests are still to fetch
    TArray<u32> skillFiles{ 64 };           // skill files of the game map's manifests
    u32         type;                       // MANIFEST_TYPES: none
};

// Which missions' manifests the client holds, by the check value each was
// fetched with; archive file 5 keeps it between runs.
#define MISSION_MASK_BYTES 112
static_assert(MISSION_MASK_BYTES * 8 >= MISSIONS);
enum {
    MISSION_RECORD_FLAG_DIRTY  = 0x2,
    MISSION_RECORD_FLAG_LOADED = 0x4,
};
struct MissionManifestRecord {
    u32 checkValues[MISSIONS];
    u32 flags;
    u64 time;                               // real time (100-ns units) the mask was last cleared
    u8  mask[MISSION_MASK_BYTES];
};

//============================================================================
// Teams of the current game
//============================================================================
// Party indexes travel in 16 bits: the table by index never holds more.
#define MISSION_TEAM_PARTIES 0x10000u
#define MISSION_TEAM_NAME_CHARS       20
#define MISSION_TEAM_GUILD_NAME_CHARS 32
#define MISSION_TEAM_GUILD_TAG_CHARS  5

enum {
    TEAM_PARTY_FLAG_ACCOUNT = 0x1,      // the party is one player's
    TEAM_PARTY_FLAG_GUILD   = 0x2,      // the party is a guild's
    TEAM_PARTY_FLAG_EMBLEM  = 0x4,      // the guild information carries an emblem
};

struct MissionTeamAccountInfo {
    u32     value;
    u32     value2;
    wchar_t name[MISSION_TEAM_NAME_CHARS];
};

struct MissionTeamGuildInfo {
    u32     value;
    u32     value2;
    u32     emblem[MISSION_TEAM_EMBLEM_WORDS];
    wchar_t name[MISSION_TEAM_GUILD_NAME_CHARS];
    wchar_t tag[MISSION_TEAM_GUILD_TAG_CHARS];
};

struct MissionTeamParty {
    u32                      team;          // the team token
    u32                      party;         // the party index
    u32                      flags;         // TEAM_PARTY_FLAG_*
    u32                      colour;        // team colour id, 0 none
    u32                      territory;
    wchar_t                  name[MISSION_TEAM_NAME_CHARS];
    MissionTeamAccountInfo * accountInfo;   // null until the server sends it
    MissionTeamGuildInfo *   guildInfo;
    THashLink                hashLink;      // keyed by the team token

    u32 GetValue () const { return team; }
};

struct MissionTeamTable {
    u32                             count;
    TArray<MissionTeamParty *>      m_tableByPartyId{ 64 };     // by party index, null slots empty
    HASH_DECL(MissionTeamParty, hashLink) parties;             // by team token; all in arrival order
};

enum {
    MISSION_PLAYER_FLAG_CONNECTED   = 0x2,
    MISSION_PLAYER_FLAG_TOOLS       = 0x4,
    MISSION_PLAYER_FLAG_GAME_MASTER = 0x8,
    MISSION_PLAYER_FLAG_OBSERVER    = 0x10,
};
enum {
    MISSION_GAME_FLAG_0          = 0x1,
    MISSION_GAME_FLAG_TRAVEL     = 0x20,
    MISSION_GAME_FLAG_ENTERED    = 0x80,
    MISSION_GAME_FLAG_TRAVEL2    = 0x200,
};
#define MISSION_ACCESS_UNKNOWN 0xFFFFFFFFu

// A tournament table: by index, null slots empty, and the non-null count.
struct MissionTournTable {
    TArray<MissionTournament *> tournaments;
    unsigned                    count;
};
enum {
    MISSION_TOURN_NOTICE_SHOWN = 0x2,
};

// One per property context, in slot PROP_SLOT_MISSION. The tournaments,
// manifests, joins and teams keep their state here too, with the modules
// that handle them.
struct MissionCliContext {
    // Tournaments: a batch builds the other table and publishes it whole;
    // current is the published one, building is where the messages go.
    MissionTournTable   tournTableA;
    MissionTournTable   tournTableB;
    MissionTournTable * tournCurrent;
    MissionTournTable * tournBuilding;
    u32                 tournNoticeFlags;
    TArray<MissionTournEntry *> tournEntries;   // in arrival order
    TArray<MissionTournParty *> tournPending;   // waiting for their instance

    u32                 accessA;
    u32                 accessB;
    u32                 accessC;
    MissionMapKey       mapKey;
    wchar_t             playerName[MISSION_PLAYER_NAME_CHARS];
    MissionClock *      clock;
    MissionCliConfig    config;
    TArray<MissionFeatEntry *> feats;
    u32                 gameFlags;
    u32                 district;
    u32                 districtLanguage;
    u32                 mapId;
    u32                 homeMapId;
    u32                 map;
    u32                 homeMap;
    MissionObserveTable observeTable;
    u32                 observeRequestTime;
    bool                observeRequested;
    u32                 playerFlags;
    u32                 playerId;
    TArray<MissionProgressBar *> bars;      // by bar id, null slots empty
    TArray<MissionProgressBar *> barList;   // in creation order
    TArray<MissionScoreEntry *>  scores;    // by index, null slots empty
    MissionCliDownload  download;
    MissionManifestRecord manifestRecord;
    TArray<u32>         skillFileSet;       // sorted, each id once
    i64                 serverTimeOffset;   // 100-ns units: server time minus local real time
    u32                 stateWord;
    // Teams of the current game.
    MissionTeamTable    teams;
    u32                 teamEventNumber;    // shown by the team events of the types 16 and 17
    wchar_t             charName[MISSION_CHAR_NAME_CHARS];
};

// The current property context's mission client, or null.
MissionCliContext * MissionCliGetContext ();
// The same for an operation of a received message: null, with an Error
// naming the operation, when the context has no mission client.
MissionCliContext * MissionCliContextFor (const char * op);

// The length of a text the decoder terminated, never past its field of
// `capacity` units; and an owned copy of it.
unsigned  MissionCliTextChars (const wchar_t * text, unsigned capacity);
wchar_t * MissionCliTextDup (const wchar_t * text, unsigned capacity);

// What start-up handed over; a null member means "none" (see MissionCliHooks).
const MissionCliHooks & MissionCliGetHooks ();

// Broadcasts to the windows (and to the test seam).
void MissionCliBroadcast (u32 msgId, void * data);
// Sends a record {u32 message id, fields} of `bytes` bytes on the game
// connection; false, with an Error naming the message, while there is none.
bool MissionCliSend (unsigned bytes, const void * record);

// The reading of a timer: counting up from its elapsed time, or down to 0
// from limit. While running, start is the local time of elapsed 0, else the
// elapsed ms.
u32 MissionCliTimerValue (u32 limit, u32 start, bool running);

// Each module's share of the context's destruction and of the game reset.
void MissionCliFeatClear (MissionCliContext * context);
void MissionCliObserveClear (MissionObserveTable * table);
void MissionCliClockFree (MissionCliContext * context);
void MissionCliScoreClear (MissionCliContext * context);
void MissionCliProgressClear (MissionCliContext * context);
void MissionCliTeamInit (MissionCliContext * context);
void MissionCliTeamClear (MissionCliContext * context);
// Frees every tournament, party entry and pending record; both table
// pointers go back to table A.
void MissionCliTournClear (MissionCliContext * context);

//============================================================================
// Operations of the received messages
//
// A field no table may hold is logged at severity Error with the operation's
// name and the message is dropped.
//============================================================================
// 409 and 420: the fields both carry.
struct MissionMapEntry {
    u32 playerId;
    u32 mapId;
    u32 kind;
    u32 district;
    u32 language;
    u32 observer;
};
void MissionCliOnMapEntered (const MissionMapEntry & entry);                             // 409
void MissionCliOnMapLoad (const MissionMapEntry & entry, const wchar_t * playerName,
                          u64 serverTime);                                               // 420
void MissionCliOnPlayerFlags (u32 flags);                                                // 366
void MissionCliOnAccessWords (u32 b, u32 c, u32 a);                                      // 380
void MissionCliOnPlayerName (const wchar_t * name);                                      // 381
void MissionCliOnStateWord (u32 value);                                                  // 427
void MissionCliOnDistrict (u32 district);                                                // 432

void MissionCliOnConfigInt1 (const wchar_t * name, u32 value);                           // 387
void MissionCliOnConfigText (const wchar_t * name, const wchar_t * value);               // 388
void MissionCliOnConfigInt2 (const wchar_t * name, u32 value);                           // 389

void MissionCliOnFeatRecord (const MissionCliRecvMsg402 & msg);                          // 402
void MissionCliOnFeatComplete (u32 feat, u32 sub);                                       // 403

void MissionCliOnObserveGame (const MissionCliRecvMsg413 & msg);                         // 413
void MissionCliOnObservePublish ();                                                      // 414

void MissionCliOnClockRemove ();                                                         // 382
void MissionCliOnClockCorrect (u32 elapsed);                                             // 383
void MissionCliOnClockStart (const wchar_t * text, u32 flags, u32 elapsed, u32 limit);   // 384
void MissionCliOnClockStop (u32 elapsed);                                                // 385
void MissionCliOnClockText (const wchar_t * text, u32 flag);                             // 386

// The record is the message's fields after the index, as received.
struct MissionScoreRecord;
void MissionCliOnScoreSet (u32 index, const MissionScoreRecord & record);                // 422
void MissionCliOnScoreRemove (u32 index);                                                // 423
void MissionCliOnScoreResume (u32 index);                                                // 424
void MissionCliOnScorePause (u32 index, u32 elapsed);                                    // 425

// value is the sent byte, sign-extended here.
void MissionCliOnProgressCreate (u32 id, const wchar_t * text, const wchar_t * text2, u32 value, float rate,
                                 float fraction, u32 a, u32 b);                          // 416
void MissionCliOnProgressRemove (u32 id);                                                // 417
void MissionCliOnProgressUpdate (u32 id, u32 value, float rate, float fraction, u32 a, u32 b);   // 418
void MissionCliOnProgressTexts (u32 id, const wchar_t * text, const wchar_t * text2);            // 419

// 406 to 408 and 415. A manifest that breaks its limits is dropped whole.
void MissionCliManifestAppend (MissionCliContext * context, unsigned bytes, const void * data);        // 406
void MissionCliManifestStart (MissionCliContext * context, u32 type, u32 mission, u32 value);          // 407
void MissionCliManifestSetPhase (MissionCliContext * context, u32 phase);                             // 408
struct MissionManifestPair {
    u32 mission;
    u32 value;
};
#define MISSION_MANIFEST_CHECK_PAIRS 16
void MissionCliManifestCheck (MissionCliContext * context, unsigned count, const MissionManifestPair * pairs); // 415
// 398 in an outpost: fetches the next queued mission's manifest or offers the mask.
void MissionCliManifestOffer (MissionCliContext * context);
// On leaving the game server: the running manifest download stops and the
// record goes back to the archive, to be read again on its next use.
void MissionCliManifestStop (MissionCliContext * context);
// When the game connection is established; once per context.
void MissionCliManifestBuildSkillFileSet (MissionCliContext * context);
// The download's completion callback of the running manifest.
void MissionCliOnManifestDownloaded ();

// The teams of the current game. A party index used twice, information for
// a party that is unknown or not of its kind, is refused.
struct MissionCliRecvMsg430;
void MissionCliOnTeamParty (u32 party, u32 team, u32 flags, u32 colour, u32 territory,
                            const wchar_t * name);                                       // 429
void MissionCliOnTeamAccount (u32 party, u32 value, u32 value2, const wchar_t * name);  // 428
void MissionCliOnTeamGuild (const MissionCliRecvMsg430 & msg);                           // 430
void MissionCliOnTeamEventNumber (u32 value);                                            // 391
// An event of the team of the token (0: of no team), shown as a coloured line.
void MissionCliShowTeamEvent (u32 type, u32 team);                                       // 400

void MissionCliRequestMissionManifest (u32 mission);                    // 147
void MissionCliSendMissionMask (unsigned bytes, const u8 * mask);       // 146
void MissionCliSendManifestDone ();                                     // 136

// The manifest wire form: ids appended to *ids. False when the bytes run out
// inside an id (*ids then holds what came before); a count of 0 is an empty
// manifest.
bool MissionManifestDecode (const void * data, unsigned bytes, TArray<u32> * ids);

// The record in archive file 5: a chunk file of this type.
#define MISSION_RECORD_FILE_ID   5
#define MISSION_RECORD_RIFF_TYPE 4
// More than a day after the mask was cleared, it is cleared again.
#define MISSION_RECORD_MAX_AGE   864000000000ull
// Takes the stored form into the record and ages its mask against now; false,
// the record untouched, when the bytes are no such file.
bool MissionManifestRecordRead (MissionManifestRecord * record, const void * data, unsigned bytes, u64 now);
void MissionManifestRecordWrite (const MissionManifestRecord * record, TArray<u8> * output);
// Loaded from archive file 5 when not loaded yet; a file that is missing or
// of another shape gives a fresh record.
void MissionManifestRecordEnsure (MissionManifestRecord * record);
// To archive file 5, when loaded and dirty.
void MissionManifestRecordStore (MissionManifestRecord * record);
// Back to the unloaded state: the next use reads the archive again.
void MissionManifestRecordUnload (MissionManifestRecord * record);
// The mission's manifest is present with this check value.
void MissionManifestRecordMark (MissionManifestRecord * record, u32 mission, u32 value);
bool MissionManifestRecordHas (const MissionManifestRecord * record, u32 mission);
// Every mission's manifest is to be fetched again.
void MissionManifestRecordClearMask (MissionManifestRecord * record);

//============================================================================
// Tournament operations of the received messages
//
// A batch opened twice or closed unopened, a tournament that is not there,
// an index, instance or count past its cap: logged and the message dropped.
//============================================================================
struct MissionCliRecvMsg369;
struct MissionCliRecvMsg372;
struct MissionCliRecvMsg376;
void MissionCliOnTournBatchStart ();                                                      // 367
void MissionCliOnTournBatchEnd ();                                                        // 368
void MissionCliOnTournAdd (const MissionCliRecvMsg369 & msg);                             // 369
void MissionCliOnTournRemove (u32 tournament);                                            // 370
void MissionCliOnTournClearInstances (u32 tournament);                                    // 371
void MissionCliOnTournReplace (const MissionCliRecvMsg372 & msg);                         // 372
// The name is the decoder's terminated field; at most 31 units are kept.
void MissionCliOnTournEntryAdd (u32 tournament, u32 team, u32 state, const wchar_t * name);     // 373
void MissionCliOnTournEntryRemove (u32 tournament, u32 team);                                   // 374
void MissionCliOnTournEntryUpdate (u32 tournament, u32 team, u32 state, const wchar_t * name);  // 375
void MissionCliOnTournParty (const MissionCliRecvMsg376 & msg);                           // 376
void MissionCliOnTournAttach (u32 tournament, u32 instance, u32 value);                   // 377

//============================================================================
// Broadcasts
//============================================================================
#define UI_MSG_MISSION_ACCESS_CHANGED   0x10000006u     // no record
// A line of the game's events on the screen.
#define UI_MSG_MISSION_SCREEN_TEXT      0x10000029u     // MissionScreenText
#define UI_MSG_MISSION_FEAT_CURRENT     0x10000085u     // {feat, sub}
#define UI_MSG_MISSION_PLAYER_FLAGS     0x1000008Cu     // no record
#define UI_MSG_MISSION_CLOCK_REMOVED    0x10000093u     // no record
#define UI_MSG_MISSION_CLOCK_CHANGED    0x10000094u     // MissionClockNotify
#define UI_MSG_MISSION_PROGRESS_CREATED 0x100000AEu     // {id}
#define UI_MSG_MISSION_PROGRESS_REMOVED 0x100000AFu     // {id}
#define UI_MSG_MISSION_PROGRESS_CHANGED 0x100000B0u     // {id}
#define UI_MSG_MISSION_SCORE_SET        0x100000B1u     // MissionScoreNotify
#define UI_MSG_MISSION_SCORE_REMOVED    0x100000B2u     // {index}
#define UI_MSG_MISSION_DISTRICT         0x100000C5u     // the district itself
#define UI_MSG_MISSION_OBSERVE_LIST     0x1000010Fu     // no record
#define UI_MSG_MISSION_SKILL_FILES      0x10000113u     // MissionSkillFilesNotify
#define UI_MSG_MISSION_TOURN_ENTRIES    0x10000116u     // no record
#define UI_MSG_MISSION_TOURN_NOTICE     0x1000013Du     // MissionTournNotify
#define UI_MSG_MISSION_TOURN_LIST       0x10000160u     // no record
#define UI_MSG_MISSION_TOURN_INSTANCE   0x10000161u     // MissionTournInstanceNotify

struct MissionClockNotify {
    u32             flag0;
    u32             flag1;
    const wchar_t * text;
};
struct MissionScoreRecord {
    u32             flags;
    u32             limit;
    const wchar_t * text;
    u32             colour;
    const wchar_t * text2;
    u32             colour2;
    u32             b;
    u32             c;
};
struct MissionScoreNotify {
    u32                        index;
    const MissionScoreRecord * record;
};
struct MissionSkillFilesNotify {
    u32         count;
    const u32 * ids;
};
struct MissionFeatNotify {
    u32 feat;
    u32 sub;
};
struct MissionScreenText {
    const wchar_t * text;
    const wchar_t * text2;                  // shown after the text; null: none
    u32             zero;                   // 0 from the mission client
    float           minusOne;               // -1.0 from the mission client
    u32             colour;                 // ARGB
};
// The HUD's tournament notice; all zero when none is shown any more.
struct MissionTournNotify {
    const wchar_t * text;                   // coded text
    u32             kind;
    u32             tournament;
    u32             remaining;              // seconds to the tournament's next event
};
struct MissionTournInstanceNotify {
    u32 tournament;
    u32 instance;
};
