// MissionCli: the mission client's context in its property slot, the current map and the player's role on it.
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Game/Const/Const.h"
#include "Net/Msg/Msg.h"

#include <string.h>

static MissionCliHooks         s_hooks;
static MissionCliBroadcastProc s_broadcastForTest;
static MissionCliSendProc      s_sendForTest;

void MissionCliSetHooks (const MissionCliHooks * hooks) {
    s_hooks = hooks ? *hooks : MissionCliHooks{};
}

const MissionCliHooks & MissionCliGetHooks () {
    return s_hooks;
}

void MissionCliSetBroadcastForTest (MissionCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void MissionCliSetSendForTest (MissionCliSendProc proc) {
    s_sendForTest = proc;
}

void MissionCliBroadcast (u32 msgId, void * data) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, data);
    FrameBroadcast(msgId, data, nullptr);
}

bool MissionCliSend (unsigned bytes, const void * record) {
    ASSERT(record && bytes >= sizeof(u32));
    if (s_sendForTest) {
        s_sendForTest(bytes, record);
        return true;
    }
    MsgConn * conn = s_hooks.gameConn ? s_hooks.gameConn() : nullptr;
    if (!conn) {
        // The windows reach the commands only in a game; between the
        // connection's end and their next frame they may still ask.
        LogPrint(LOG_ERROR, "MissionCliSend (message %u): no game connection, nothing sent", *(const u32 *)record);
        return false;
    }
    MsgConnSend(conn, bytes, record);
    return true;
}

//============================================================================
// The context
//============================================================================
MissionCliContext * MissionCliGetContext () {
    return (MissionCliContext *)PropGet(PROP_SLOT_MISSION);
}

// What the reset leaves the map state as, and creation too.
static void ResetMapState (MissionCliContext * context) {
    context->playerName[0]      = 0;
    context->gameFlags          = 0;
    context->district           = MISSION_DISTRICT_NONE;
    context->districtLanguage   = MISSION_DISTRICT_LANGUAGES;
    context->mapId              = MISSIONS;
    context->map                = MISSION_MAPS;
    context->observeRequestTime = 0;
    context->observeRequested   = false;
    context->playerFlags        = 0;
    context->serverTimeOffset   = 0;
    context->stateWord          = 0;
    // The download the manifest asked for is the join module's to stop.
    context->download.mission   = MISSIONS;
    context->download.type      = MANIFEST_TYPES;
    context->download.phase     = MANIFEST_PHASE_NONE;
}

void * MissionCliContextCreate () {
    MissionCliContext * context = new (MEM_ALLOCZ(sizeof(MissionCliContext))) MissionCliContext;
    context->accessA            = MISSION_ACCESS_UNKNOWN;
    context->accessB            = MISSION_ACCESS_UNKNOWN;
    context->accessC            = MISSION_ACCESS_UNKNOWN;
    context->homeMapId          = MISSIONS;
    context->homeMap            = MISSION_MAPS;
    ResetMapState(context);
    MissionCliTeamInit(context);
    MissionCliTournClear(context);
    return context;
}

void MissionCliContextDestroy (void * object) {
    MissionCliContext * context = (MissionCliContext *)object;
    MissionCliTournClear(context);
    MissionCliClockFree(context);
    MissionCliScoreClear(context);
    MissionCliProgressClear(context);
    MissionCliFeatClear(context);
    MissionCliObserveClear(&context->observeTable);
    MissionCliTeamClear(context);
    context->~MissionCliContext();
    MemFree(context);
}

void MissionCliContextReset (MissionCliContext * context) {
    ASSERT(context);
    MissionCliClockFree(context);
    ResetMapState(context);
    MissionCliTournClear(context);
    MissionCliFeatClear(context);
    MissionCliObserveClear(&context->observeTable);
    MissionCliScoreClear(context);
    MissionCliProgressClear(context);
    MissionCliTeamClear(context);
}

void MissionCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_MISSION, MissionCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_MISSION, MissionCliContextDestroy);
}

// The context of a reader that must have one.
static MissionCliContext * Context () {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    return context;
}

MissionCliContext * MissionCliContextFor (const char * op) {
    MissionCliContext * context = MissionCliGetContext();
    if (!context)
        LogPrint(LOG_ERROR, "%s: no mission client in this context, the message is dropped", op);
    return context;
}

unsigned MissionCliTextChars (const wchar_t * text, unsigned capacity) {
    ASSERT(text && capacity);
    unsigned chars = 0;
    while (chars + 1 < capacity && text[chars])
        ++chars;
    return chars;
}

wchar_t * MissionCliTextDup (const wchar_t * text, unsigned capacity) {
    unsigned  chars = MissionCliTextChars(text, capacity);
    wchar_t * copy  = (wchar_t *)MEM_ALLOC((chars + 1) * sizeof(wchar_t));
    memcpy(copy, text, chars * sizeof(wchar_t));
    copy[chars] = 0;
    return copy;
}

//============================================================================
// Map state
//============================================================================
u32 MissionCliGetMap () {
    MissionCliContext * context = MissionCliGetContext();
    return context ? context->map : (u32)MISSION_MAPS;
}

u32 MissionCliGetMapId () {
    MissionCliContext * context = MissionCliGetContext();
    return context ? context->mapId : MISSIONS;
}

u32 MissionCliGetHomeMap () {
    MissionCliContext * context = MissionCliGetContext();
    return context ? context->homeMapId : MISSIONS;
}

u32 MissionCliGetDistrict () {
    MissionCliContext * context = MissionCliGetContext();
    return context ? context->district : MISSION_DISTRICT_NONE;
}

u32 MissionCliGetDistrictLanguage () {
    MissionCliContext * context = MissionCliGetContext();
    return context ? context->districtLanguage : MISSION_DISTRICT_LANGUAGES;
}

u32 MissionCliGetPlayerId () {
    MissionCliContext * context = MissionCliGetContext();
    return context ? context->playerId : 0;
}

static const ConstMissionClientData * MapData () {
    return ConstMissionGetClientData(Context()->mapId);
}

u32 MissionCliGetMapType () {
    return MapData()->mapType;
}

u32 MissionCliGetMapDataWord1 () {
    return MapData()->value;
}

u32 MissionCliGetMapFlags () {
    return MapData()->flags;
}

// The map category the mission client tells apart.
#define MISSION_MAP_CATEGORY_5 5
bool MissionCliIsMapKind5 () {
    return MapData()->category == MISSION_MAP_CATEGORY_5;
}

// Map types and the account region that open the chat to everyone.
#define MISSION_MAP_TYPE_OPEN_CHAT      4
#define MISSION_MAP_TYPE_OPEN_CHAT_GAME 6
#define MISSION_REGION_OPEN_CHAT        ((unsigned)-2)
bool MissionCliIsOpenChatMap () {
    const ConstMissionClientData * data = MapData();
    if (data->mapType == MISSION_MAP_TYPE_OPEN_CHAT)
        return true;
    if (s_hooks.region && s_hooks.region() == MISSION_REGION_OPEN_CHAT)
        return true;
    return Context()->map == MISSION_MAP_GAME &&
           ((data->flags & CONST_MISSION_FLAG_SKILLS_OPEN_CHAT) || data->mapType == MISSION_MAP_TYPE_OPEN_CHAT_GAME);
}

bool MissionCliGetRegionClass () {
    unsigned region = s_hooks.homeRegion ? s_hooks.homeRegion() : 0;
    return region == 5 || region == 6;
}

static bool PlayerFlag (u32 flag) {
    MissionCliContext * context = MissionCliGetContext();
    return context && (context->playerFlags & flag);
}

bool MissionCliGetPlayerFlag1 () {
    return PlayerFlag(MISSION_PLAYER_FLAG_CONNECTED);
}

bool MissionCliGetPlayerFlag2 () {
    return PlayerFlag(MISSION_PLAYER_FLAG_TOOLS);
}

bool MissionCliIsGameMaster () {
    return PlayerFlag(MISSION_PLAYER_FLAG_GAME_MASTER);
}

bool MissionCliIsObserver () {
    return PlayerFlag(MISSION_PLAYER_FLAG_OBSERVER);
}

bool MissionCliGetGameFlag0 () {
    return (Context()->gameFlags & MISSION_GAME_FLAG_0) != 0;
}

bool MissionCliIsTravelPending () {
    return (Context()->gameFlags & (MISSION_GAME_FLAG_TRAVEL | MISSION_GAME_FLAG_TRAVEL2)) != 0;
}

u32 MissionCliGetStateWord () {
    return Context()->stateWord;
}

u64 MissionCliGetServerTime () {
    return TimeGetReal64() + (u64)Context()->serverTimeOffset;
}

void MissionCliSetMapKey (const MissionMapKey & key) {
    Context()->mapKey = key;
}

const MissionMapKey * MissionCliGetRequestedMapKey () {
    return &Context()->mapKey;
}

void MissionCliSetPlayerName (const wchar_t * name) {
    ASSERT(name);
    StrCopy(Context()->playerName, name, arrsize(Context()->playerName));
}

const wchar_t * MissionCliGetPlayerName () {
    return Context()->playerName;
}

void MissionCliSetCharName (const wchar_t * name) {
    ASSERT(name);
    StrCopy(Context()->charName, name, arrsize(Context()->charName));
}

const wchar_t * MissionCliGetCharName () {
    return Context()->charName;
}

//============================================================================
// Content access words
//============================================================================
// Row r sets bit 2 << r of a word when its condition holds; a word with any
// row also gets bit 0x1.
#define MISSION_ACCESS_ROWS 5

static void ComputeAccess (MissionCliContext * context) {
    u64 m   = s_hooks.accessMask ? s_hooks.accessMask() : 0;
    u64 r   = s_hooks.rightsMask ? s_hooks.rightsMask() : 0;
    u32 mLo = (u32)m;
    u32 rLo = (u32)r;
    u32 rHi = (u32)(r >> 32);
    const bool b[MISSION_ACCESS_ROWS] = {
        (mLo & 0x1) != 0, (mLo & 0x2) != 0, (mLo & 0x4) != 0, (rLo & 0x20000) != 0, (rHi & 0x2) != 0,
    };
    const bool c[MISSION_ACCESS_ROWS] = {
        (mLo & 0x9) != 0, (mLo & 0x12) != 0, (mLo & 0x24) != 0, (rLo & 0x20000) || (rHi & 0x1), (rHi & 0x2) != 0,
    };
    const bool a[MISSION_ACCESS_ROWS] = {
        (mLo & 0x100000) != 0, (mLo & 0x200000) != 0, (mLo & 0x400000) != 0, (rLo & 0x40000) != 0, false,
    };
    u32 words[3] = {};
    for (unsigned row = 0; row < MISSION_ACCESS_ROWS; ++row) {
        words[0] |= a[row] ? 2u << row : 0;
        words[1] |= b[row] ? 2u << row : 0;
        words[2] |= c[row] ? 2u << row : 0;
    }
    for (u32 & word : words)
        word |= word ? 1u : 0;
    context->accessA = words[0];
    context->accessB = words[1];
    context->accessC = words[2];
}

u32 MissionCliGetAccessBits () {
    MissionCliContext * context = Context();
    if (context->accessB == MISSION_ACCESS_UNKNOWN)
        ComputeAccess(context);
    return context->accessA | context->accessB;
}

u32 MissionCliGetAccessBitsB () {
    MissionCliContext * context = Context();
    if (context->accessB == MISSION_ACCESS_UNKNOWN)
        ComputeAccess(context);
    return context->accessB;
}

u32 MissionCliGetAccessBitsC () {
    MissionCliContext * context = Context();
    if (context->accessC == MISSION_ACCESS_UNKNOWN)
        ComputeAccess(context);
    return context->accessC;
}

void MissionCliResetAccessCache () {
    MissionCliContext * context = Context();
    context->accessA            = MISSION_ACCESS_UNKNOWN;
    context->accessB            = MISSION_ACCESS_UNKNOWN;
    context->accessC            = MISSION_ACCESS_UNKNOWN;
}

void MissionCliOnAccessWords (u32 b, u32 c, u32 a) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnAccessWords");
    if (!context)
        return;
    context->accessB = b;
    context->accessC = c;
    context->accessA = a;
    MissionCliBroadcast(UI_MSG_MISSION_ACCESS_CHANGED, nullptr);
}

//============================================================================
// Entering a map
//============================================================================
// The common steps of 409 and 420; false when the entry is refused.
static bool EnterMap (MissionCliContext * context, const char * op, const MissionMapEntry & entry) {
    // The map id indexes the mission table; the kind is read as one of the
    // three; the language indexes the district language tables.
    if (entry.mapId >= MISSIONS || entry.kind >= MISSION_MAPS || entry.language > MISSION_DISTRICT_LANGUAGES) {
        LogPrint(LOG_ERROR, "%s (map %u, kind %u, language %u): no such map, kind or language, the map is refused",
                 op, entry.mapId, entry.kind, entry.language);
        return false;
    }
    context->playerId         = entry.playerId;
    context->mapId            = entry.mapId;
    context->map              = entry.kind;
    context->district         = entry.district;
    context->districtLanguage = entry.language;
    if (entry.observer) {
        // Cleared only by the game reset.
        context->playerFlags |= MISSION_PLAYER_FLAG_OBSERVER;
    }
    else {
        context->homeMapId = entry.mapId;
        context->homeMap   = entry.kind;
    }
    return true;
}

void MissionCliOnMapEntered (const MissionMapEntry & entry) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnMapEntered");
    if (!context || !EnterMap(context, "MissionCliOnMapEntered", entry))
        return;
    context->gameFlags |= MISSION_GAME_FLAG_ENTERED;
    // LEAST STAND-IN: the entry report to the server comes with the join and travel module.
}

void MissionCliOnMapLoad (const MissionMapEntry & entry, const wchar_t * playerName, u64 serverTime) {
    ASSERT(playerName);
    MissionCliContext * context = MissionCliContextFor("MissionCliOnMapLoad");
    if (!context || !EnterMap(context, "MissionCliOnMapLoad", entry))
        return;
    context->serverTimeOffset = (i64)(serverTime - TimeGetReal64());
    StrCopy(context->playerName, playerName, arrsize(context->playerName));
    // LEAST STAND-IN: the map load request comes with the join and travel module.
}

//============================================================================
// The player's role and the server's words
//============================================================================
// Bits of message 366's flag byte.
#define MISSION_MSG_FLAG_TOOLS       0x2
#define MISSION_MSG_FLAG_GAME_MASTER 0x4

void MissionCliOnPlayerFlags (u32 flags) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnPlayerFlags");
    if (!context)
        return;
    context->playerFlags &= ~(u32)(MISSION_PLAYER_FLAG_TOOLS | MISSION_PLAYER_FLAG_GAME_MASTER);
    if (flags & MISSION_MSG_FLAG_TOOLS)
        context->playerFlags |= MISSION_PLAYER_FLAG_TOOLS;
    if (flags & MISSION_MSG_FLAG_GAME_MASTER)
        context->playerFlags |= MISSION_PLAYER_FLAG_GAME_MASTER;
    // The message may come before any map is loaded: only a map's path data
    // can disagree with the server's.
    if (MapIsCreated() && !MapPathIsValid()) {
        LogPrint(LOG_ERROR,
                 "Client pathing data out of sync with server.  You may observe your character 'warping' during "
                 "movement.");
        AgentSetPathMismatch();
    }
    MissionCliBroadcast(UI_MSG_MISSION_PLAYER_FLAGS, nullptr);
}

void MissionCliOnPlayerName (const wchar_t * name) {
    ASSERT(name);
    MissionCliContext * context = MissionCliContextFor("MissionCliOnPlayerName");
    if (!context)
        return;
    StrCopy(context->playerName, name, arrsize(context->playerName));
}

void MissionCliOnStateWord (u32 value) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnStateWord");
    if (!context)
        return;
    // LEAST STAND-IN: the item client's file notices start here once it keeps the item files.
    context->stateWord = value;
}

void MissionCliOnDistrict (u32 district) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnDistrict");
    if (!context)
        return;
    context->district = district;
    MissionCliBroadcast(UI_MSG_MISSION_DISTRICT, (void *)(uintptr_t)district);
}

//============================================================================
// Test seams
//============================================================================
void MissionCliSetPlayerIdForTest (u32 playerId) {
    Context()->playerId = playerId;
}

void MissionCliSetMapForTest (u32 mapKind) {
    ASSERT(mapKind <= MISSION_MAPS);
    Context()->map = mapKind;
}
