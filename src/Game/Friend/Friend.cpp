// Friend: the player's friend list as the authentication service reports it, the player's own online status, and the requests that change them.
#include "Game/Friend/Friend.h"
#include "Game/Friend/FriendForTest.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthTrans.h"

#include <new>
#include <stddef.h>
#include <string.h>

// Among the main context's EVENT_POST handlers, after the game-client API's
// own: the order does not matter, as each takes only its own codes.
#define FRIEND_HANDLER_PRIORITY 0
// Slots of each name table; the lists are short.
#define FRIEND_HASH_SLOTS       8
// Entries of the service's categories that its answers may make at most: a
// service that keeps adding names must not grow the table without end. The
// player's own local entries are not counted against it.
#define FRIEND_SERVICE_ENTRIES_MAX 4096
// The service's category code for every category beyond its own three.
#define FRIEND_CODE_OTHER       3

struct FriendEntry {
    FriendRecord data;                  // first: the readings hand out its address
    THashLink    nameLink;
    THashLink    characterLink;
    THashLink    guidLink;
};

// Module state: one table for the program's life.
struct FriendTable {
    TArray<FriendEntry *> m_array;              // by friend id; slot 0 is never used, a freed slot is null
    TArray<u32>           m_freeId;             // reused last freed first
    unsigned              m_categoryCount[FRIEND_CATEGORIES];
    THash<FriendEntry>    m_friendTable{ (u32)offsetof(FriendEntry, nameLink) };
    THash<FriendEntry>    m_characterTable{ (u32)offsetof(FriendEntry, characterLink) };
    THash<FriendEntry>    m_friendUserGuidTable{ (u32)offsetof(FriendEntry, guidLink) };
    u32                   m_status = FRIEND_STATUS_UNKNOWN;
};

static FriendTable                s_table;
static bool                       s_handlerSet;
static const FriendServiceProcs * s_serviceForTest;
static FriendBroadcastProc        s_broadcastForTest;

static const u8 kNoGuid[16] = {};

//============================================================================
// Calls out
//============================================================================
static void Broadcast (u32 msgId, void * data) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, data);
    FrameBroadcast(msgId, data, nullptr);
}

static void ServiceFriendAdd (const wchar_t * characterName, const wchar_t * friendName, u32 code) {
    if (s_serviceForTest)
        s_serviceForTest->friendAdd(characterName, friendName, code);
    else
        NetGameClientFriendAdd(characterName, friendName, code);
}

static void ServiceFriendChange (const u8 guid[16], const wchar_t * friendName, u32 code) {
    if (s_serviceForTest)
        s_serviceForTest->friendChange(guid, friendName, code);
    else
        NetGameClientFriendChange(guid, friendName, code);
}

static void ServiceFriendUpdate (const u8 guid[16], const wchar_t * name) {
    if (s_serviceForTest)
        s_serviceForTest->friendUpdate(guid, name);
    else
        NetGameClientFriendUpdate(guid, name);
}

static void ServiceSetStatus (u32 status) {
    if (s_serviceForTest)
        s_serviceForTest->setStatus(status);
    else
        NetGameClientSetFriendStatus(status);
}

void FriendSetServiceForTest (const FriendServiceProcs * procs) {
    s_serviceForTest = procs;
}

void FriendSetBroadcastForTest (FriendBroadcastProc proc) {
    s_broadcastForTest = proc;
}

//============================================================================
// The table
//============================================================================
static bool GuidIsSet (const u8 guid[16]) {
    return memcmp(guid, kNoGuid, sizeof(kNoGuid)) != 0;
}

// The service's category code of a category.
static u32 ServiceCode (u32 category) {
    return category < FRIEND_CATEGORY_LOCAL ? category : FRIEND_CODE_OTHER;
}

static void EnsureSlots () {
    if (!s_table.m_array.Count())
        s_table.m_array.Add(nullptr);
    for (THashBase * table : { (THashBase *)&s_table.m_friendTable, (THashBase *)&s_table.m_characterTable,
                               (THashBase *)&s_table.m_friendUserGuidTable }) {
        if (!table->SlotCount())
            table->HashSetSlotCount(FRIEND_HASH_SLOTS);
    }
}

static FriendEntry * FindName (const wchar_t * friendName) {
    return (FriendEntry *)s_table.m_friendTable.FindIf(StrHashI(friendName), [friendName](void * node) {
        return !StrCmp(((const FriendEntry *)node)->data.friendName, friendName);
    });
}

static FriendEntry * FindCharacter (const wchar_t * characterName) {
    return (FriendEntry *)s_table.m_characterTable.FindIf(StrHashI(characterName), [characterName](void * node) {
        return !StrCmpI(((const FriendEntry *)node)->data.characterName, characterName);
    });
}

static FriendEntry * FindGuid (const u8 guid[16]) {
    if (!GuidIsSet(guid))
        return nullptr;
    return (FriendEntry *)s_table.m_friendUserGuidTable.FindIf(HashData(guid, 16), [guid](void * node) {
        return !memcmp(((const FriendEntry *)node)->data.guid, guid, 16);
    });
}

static void Remove (FriendEntry * entry) {
    u32 friendId = entry->data.friendId;
    ASSERT(friendId && friendId < s_table.m_array.Count() && s_table.m_array[friendId] == entry);
    s_table.m_array[friendId] = nullptr;
    s_table.m_freeId.Add(friendId);
    --s_table.m_categoryCount[entry->data.category];
    s_table.m_friendTable.HashRemove(entry);
    s_table.m_characterTable.HashRemove(entry);
    if (entry->guidLink.IsLinked())
        s_table.m_friendUserGuidTable.HashRemove(entry);
    entry->~FriendEntry();
    MemFree(entry);
}

// A new entry under the next free id; an entry of the same friend name goes first.
static FriendEntry * Add (u32 category, u32 status, const u8 guid[16], const wchar_t * friendName,
                          const wchar_t * characterName) {
    ASSERT(category < FRIEND_CATEGORIES);
    EnsureSlots();
    if (FriendEntry * old = FindName(friendName))
        Remove(old);
    FriendEntry * entry   = new (MEM_ALLOCZ(sizeof(FriendEntry))) FriendEntry;
    entry->data.category = category;
    entry->data.status   = status;
    memcpy(entry->data.guid, guid, sizeof(entry->data.guid));
    StrCopy(entry->data.friendName, friendName, FRIEND_NAME_CHARS);
    StrCopy(entry->data.characterName, characterName, FRIEND_NAME_CHARS);
    if (s_table.m_freeId.Count()) {
        entry->data.friendId               = s_table.m_freeId.Pop();
        s_table.m_array[entry->data.friendId] = entry;
    } else {
        entry->data.friendId = s_table.m_array.Add(entry);
    }
    ++s_table.m_categoryCount[category];
    s_table.m_friendTable.HashAdd(entry, StrHashI(entry->data.friendName));
    s_table.m_characterTable.HashAdd(entry, StrHashI(entry->data.characterName));
    if (GuidIsSet(entry->data.guid))
        s_table.m_friendUserGuidTable.HashAdd(entry, HashData(entry->data.guid, 16));
    return entry;
}

static void SetCategory (FriendEntry * entry, u32 category) {
    ASSERT(category < FRIEND_CATEGORIES);
    if (category == FRIEND_CATEGORY_IGNORED)
        entry->data.extraValue = 0;
    --s_table.m_categoryCount[entry->data.category];
    ++s_table.m_categoryCount[category];
    entry->data.category = category;
}

// A name field holds nothing after its terminator, as a new record's.
static void SetFriendName (FriendEntry * entry, const wchar_t * name) {
    memset(entry->data.friendName, 0, sizeof(entry->data.friendName));
    StrCopy(entry->data.friendName, name, FRIEND_NAME_CHARS);
    s_table.m_friendTable.HashAdd(entry, StrHashI(entry->data.friendName));
}

// An empty name leaves the old one.
static void SetCharacterName (FriendEntry * entry, const wchar_t * name) {
    if (!*name)
        return;
    memset(entry->data.characterName, 0, sizeof(entry->data.characterName));
    StrCopy(entry->data.characterName, name, FRIEND_NAME_CHARS);
    s_table.m_characterTable.HashAdd(entry, StrHashI(entry->data.characterName));
}

// The all-zero guid leaves the old one.
static void SetGuid (FriendEntry * entry, const u8 guid[16]) {
    if (!GuidIsSet(guid))
        return;
    memcpy(entry->data.guid, guid, sizeof(entry->data.guid));
    s_table.m_friendUserGuidTable.HashAdd(entry, HashData(entry->data.guid, 16));
}

static void Empty () {
    for (FriendEntry * entry : s_table.m_array) {
        if (entry)
            Remove(entry);
    }
    ASSERT_TEXT(!s_table.m_array.Count() || s_table.m_array.Count() == 1 + s_table.m_freeId.Count(),
                "m_array.Count() == (1 + m_freeId.Count())");
    ASSERT(!s_table.m_friendTable.Head() && !s_table.m_characterTable.Head() &&
           !s_table.m_friendUserGuidTable.Head());
    for (unsigned count : s_table.m_categoryCount)
        ASSERT(!count);
    s_table.m_array.Free();
    s_table.m_freeId.Free();
    s_table.m_friendTable.HashClear();
    s_table.m_characterTable.HashClear();
    s_table.m_friendUserGuidTable.HashClear();
    s_table.m_status = FRIEND_STATUS_UNKNOWN;
}

static FriendEntry * EntryOf (u32 friendId) {
    ASSERT_TEXT(friendId < s_table.m_array.Count(), "friendId < m_array.Count()");
    FriendEntry * data = s_table.m_array[friendId];
    ASSERT(data);
    return data;
}

static void BroadcastRemoved (u32 friendId) {
    FriendMsgRemoved msg = { friendId };
    Broadcast(FRIEND_MSG_REMOVED, &msg);
}

static void BroadcastAdded (const FriendEntry * entry) {
    FriendMsgRecord msg = { &entry->data };
    Broadcast(FRIEND_MSG_ADDED, &msg);
}

static void BroadcastChanged (const FriendEntry * entry, u32 previousCategory, u32 previousStatus) {
    FriendMsgChanged msg = { &entry->data, previousCategory, previousStatus };
    Broadcast(FRIEND_MSG_CHANGED, &msg);
}

//============================================================================
// The program's requests
//============================================================================
static void AssertName (const wchar_t * name) {
    ASSERT(name && *name);
    ASSERT(StrLen(name) < FRIEND_NAME_CHARS);
}

const FriendRecord * FriendAdd (const wchar_t * characterName, const wchar_t * friendName, u32 category) {
    AssertName(friendName);
    // An empty character name is allowed: a local entry then takes the
    // friend name, and the service looks the account up by itself.
    ASSERT(characterName && StrLen(characterName) < FRIEND_NAME_CHARS);
    if (category != FRIEND_CATEGORY_LOCAL && category != FRIEND_CATEGORY_LOCAL + 1) {
        ServiceFriendAdd(characterName, friendName, ServiceCode(category));
        return nullptr;
    }
    if (FriendEntry * entry = FindName(friendName))
        return &entry->data;
    FriendEntry * entry = Add(category, 1, kNoGuid, friendName, *characterName ? characterName : friendName);
    BroadcastAdded(entry);
    return &entry->data;
}

void FriendRemove (u32 friendId) {
    FriendEntry * entry = EntryOf(friendId);
    if (entry->data.category >= FRIEND_CATEGORY_LOCAL) {
        Remove(entry);
        BroadcastRemoved(friendId);
        return;
    }
    ServiceFriendChange(entry->data.guid, entry->data.friendName, 0);
}

void FriendRename (u32 friendId, const wchar_t * newName) {
    FriendEntry * entry = EntryOf(friendId);
    AssertName(newName);
    if (entry->data.category == 1 || entry->data.category == FRIEND_CATEGORY_IGNORED)
        ServiceFriendUpdate(entry->data.guid, newName);
}

void FriendChangeCategory (u32 friendId, u32 category) {
    FriendEntry * entry = EntryOf(friendId);
    if (category == FRIEND_CATEGORY_IGNORED)
        entry->data.extraValue = 0;
    u32 code = ServiceCode(category);
    if (entry->data.category >= FRIEND_CATEGORY_LOCAL) {
        ServiceFriendAdd(entry->data.characterName, entry->data.friendName, code);
        Remove(entry);
        BroadcastRemoved(friendId);
        return;
    }
    ServiceFriendChange(entry->data.guid, entry->data.friendName, code);
}

//============================================================================
// Readings
//============================================================================
const FriendRecord * FriendEnum (u32 * index) {
    ASSERT(index);
    for (u32 id = *index; id < s_table.m_array.Count(); ++id) {
        if (FriendEntry * entry = s_table.m_array[id]) {
            *index = id + 1;
            return &entry->data;
        }
    }
    *index = s_table.m_array.Count();
    return nullptr;
}

const FriendRecord * FriendGet (u32 friendId) {
    return &EntryOf(friendId)->data;
}

const FriendRecord * FriendFindByName (const wchar_t * friendName) {
    ASSERT(friendName);
    FriendEntry * entry = FindName(friendName);
    return entry ? &entry->data : nullptr;
}

const FriendRecord * FriendFindByCharacterName (const wchar_t * characterName) {
    ASSERT(characterName);
    FriendEntry * entry = FindCharacter(characterName);
    return entry ? &entry->data : nullptr;
}

const FriendRecord * FriendFindByGuid (const u8 guid[16]) {
    ASSERT(guid);
    FriendEntry * entry = FindGuid(guid);
    return entry ? &entry->data : nullptr;
}

unsigned FriendGetCategoryCount (u32 category) {
    ASSERT_TEXT(category < FRIEND_CATEGORIES, "category < FRIEND_CATEGORIES");
    return s_table.m_categoryCount[category];
}

bool FriendIsIgnored (const wchar_t * characterName) {
    ASSERT(characterName);
    FriendEntry * entry = FindCharacter(characterName);
    return entry && entry->data.category == FRIEND_CATEGORY_IGNORED;
}

//============================================================================
// The service's notifications (EVENT_POST of the game-client API)
//
// Each record comes from the authentication service through the API: its
// names are checked to end within their fields, and a record that is not
// whole or holds a name without its end is refused with an Error.
//============================================================================
static bool NameFits (const char * op, const wchar_t * name) {
    for (unsigned i = 0; i < FRIEND_NAME_CHARS; ++i) {
        if (!name[i])
            return true;
    }
    LogPrint(LOG_ERROR, "%s: a name without its end, the notification is dropped", op);
    return false;
}

// 38: the answer to an add, a move or a removal.
static void OnFriendResult (const GcFriendResult & msg) {
    static const char kOp[] = "FriendOnFriendResult";
    if (!NameFits(kOp, msg.charName) || !NameFits(kOp, msg.friendName))
        return;
    if (msg.result) {
        CommCliPostCodedText(FRIEND_CHAT_CHANNEL, TextBuildParams(CommCliGetResultText(msg.result), TEXT_PARAM_STR1,
                                                                   msg.friendName, TEXT_PARAM_END));
        Broadcast(FRIEND_MSG_REFUSED, nullptr);
        return;
    }
    if (FriendEntry * entry = FindName(msg.friendName)) {
        u32 previousCategory = entry->data.category;
        u32 previousStatus   = entry->data.status;
        SetCharacterName(entry, msg.charName);
        SetGuid(entry, msg.friendId);
        if (msg.listKind == 0) {
            u32 friendId = entry->data.friendId;
            Remove(entry);
            BroadcastRemoved(friendId);
            return;
        }
        // Codes beyond the service's own categories keep the entry's.
        if (msg.listKind == 1 || msg.listKind == FRIEND_CATEGORY_IGNORED)
            SetCategory(entry, msg.listKind);
        BroadcastChanged(entry, previousCategory, previousStatus);
        return;
    }
    if (msg.listKind == 0)
        return;
    // The service keeps only categories 1 and 2: a new name under any other
    // code has no entry it could become.
    if (msg.listKind != 1 && msg.listKind != FRIEND_CATEGORY_IGNORED) {
        LogPrint(LOG_ERROR, "%s (category code %u): no entry to file the new name under, the notification is dropped",
                 kOp, msg.listKind);
        return;
    }
    if (s_table.m_categoryCount[1] + s_table.m_categoryCount[FRIEND_CATEGORY_IGNORED] >= FRIEND_SERVICE_ENTRIES_MAX) {
        LogPrint(LOG_ERROR, "%s: the service keeps %u entries already, the notification is dropped", kOp,
                 FRIEND_SERVICE_ENTRIES_MAX);
        return;
    }
    BroadcastAdded(Add(msg.listKind, FRIEND_STATUS_UNKNOWN, msg.friendId, msg.friendName, msg.charName));
}

// 39: the answer to a rename.
static void OnFriendUpdate (const GcFriendUpdateResult & msg) {
    static const char kOp[] = "FriendOnFriendUpdate";
    if (!NameFits(kOp, msg.name))
        return;
    if (!msg.result) {
        if (FriendEntry * entry = FindGuid(msg.friendId)) {
            SetFriendName(entry, msg.name);
            BroadcastChanged(entry, entry->data.category, entry->data.status);
        }
    }
    FriendMsgRenamed renamed = { msg.name, msg.result };
    Broadcast(FRIEND_MSG_RENAMED, &renamed);
}

// 40: a value the service keeps for the entry.
static void OnFriendValue (const GcPlayerRecord & msg) {
    static const char kOp[] = "FriendOnFriendValue";
    if (!NameFits(kOp, msg.name))
        return;
    if (FriendEntry * entry = FindName(msg.name)) {
        entry->data.extraValue = msg.value;
        BroadcastChanged(entry, entry->data.category, entry->data.status);
    }
}

// 44: a friend's online status (the record's value), names and guid.
static void OnFriendNotice (const GcFriendNotice & msg) {
    static const char kOp[] = "FriendOnFriendNotice";
    if (!NameFits(kOp, msg.name) || !NameFits(kOp, msg.secondName))
        return;
    FriendEntry * entry = FindName(msg.name);
    if (!entry)
        return;
    u32 previousCategory = entry->data.category;
    u32 previousStatus   = entry->data.status;
    entry->data.status   = msg.value < FRIEND_STATUSES ? msg.value : FRIEND_STATUS_UNKNOWN;
    SetCharacterName(entry, msg.secondName);
    SetGuid(entry, msg.friendId);
    BroadcastChanged(entry, previousCategory, previousStatus);
}

// Copies the record of the code out of the posted payload and hands it to the
// handler; a payload too short to hold it is refused (logged).
template <class T>
static void Deliver (const char * op, const EventPostHeader & header, unsigned payloadBytes, const void * data,
                     void (*handler)(const T &)) {
    if (header.bytes < sizeof(T) || payloadBytes - sizeof(EventPostHeader) < sizeof(T)) {
        LogPrint(LOG_ERROR, "%s: %u bytes where the record holds %u, the notification is dropped", op, header.bytes,
                 (unsigned)sizeof(T));
        return;
    }
    T msg;
    memcpy(&msg, (const u8 *)data + sizeof(EventPostHeader), sizeof(T));
    handler(msg);
}

static void FriendOnPost (const EventInfo * info, const void * data) {
    if (info->bytes < sizeof(EventPostHeader))
        return;
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    switch (header.code) {
        case GC_KIND_FRIEND:
            Deliver("FriendOnFriendResult", header, info->bytes, data, OnFriendResult);
            break;
        case GC_KIND_FRIEND_UPDATE:
            Deliver("FriendOnFriendUpdate", header, info->bytes, data, OnFriendUpdate);
            break;
        case GC_KIND_PLAYER_40:
            Deliver("FriendOnFriendValue", header, info->bytes, data, OnFriendValue);
            break;
        case GC_KIND_FRIEND_NOTICE:
            Deliver("FriendOnFriendNotice", header, info->bytes, data, OnFriendNotice);
            break;
        // 41 to 43 carry nothing for the list; other codes are not the list's.
        default:
            break;
    }
}

//============================================================================
// Life
//============================================================================
void FriendInitialize () {
    Empty();
    if (!s_handlerSet) {
        EventSetHandler(EVENT_POST, FriendOnPost, FRIEND_HANDLER_PRIORITY);
        s_handlerSet = true;
    }
}

void FriendShutdown () {
    s_table.m_status = 0;
    ServiceSetStatus(0);
    if (s_handlerSet) {
        EventRemoveHandler(EVENT_POST, FriendOnPost);
        s_handlerSet = false;
    }
    Empty();
}

void FriendReset () {
    Empty();
}

u32 FriendGetState () {
    return s_table.m_status;
}

void FriendSetStatus (u32 status) {
    ASSERT_TEXT(status < FRIEND_STATUSES, "status < FRIEND_STATUSES");
    s_table.m_status = status;
    ServiceSetStatus(status);
}
