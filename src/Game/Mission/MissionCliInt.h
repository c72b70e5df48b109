// MissionCliInt: the mission client's context record and the operations its received messages call.
#pragma once

#include "Game/Mission/MissionCli.h"

#include "Base/Rtl/Array.h"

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

// One per property context, in slot PROP_SLOT_MISSION. The tournaments,
// manifests, joins and teams keep their state here too, with the modules
// that handle them.
struct MissionCliContext {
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
    i64                 serverTimeOffset;   // 100-ns units: server time minus local real time
    u32                 stateWord;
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

//============================================================================
// Broadcasts
//============================================================================
#define UI_MSG_MISSION_ACCESS_CHANGED   0x10000006u     // no record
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
struct MissionFeatNotify {
    u32 feat;
    u32 sub;
};
