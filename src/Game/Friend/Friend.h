// Friend: the player's friend list as the authentication service reports it, the player's own online status, and the requests that change them.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Categories and statuses
//============================================================================
// Categories 0..4. The service keeps entries of categories 1 and 2 (2 are
// ignored players, whose chat lines the character client drops); entries of
// 3 and 4 live only in this client until they are moved to another category.
#define FRIEND_CATEGORIES       5
#define FRIEND_CATEGORY_IGNORED 2
#define FRIEND_CATEGORY_LOCAL   3           // the first of the client's own categories
// Online statuses 0..3; an entry's status of FRIEND_STATUS_UNKNOWN means none
// is known yet, and so does the own status until the player sets one.
#define FRIEND_STATUSES         4
#define FRIEND_STATUS_UNKNOWN   4
// A name holds at most 19 characters and its terminator.
#define FRIEND_NAME_CHARS       20

// One entry of the list; the table owns it. Its address stays put while the
// entry lives.
struct FriendRecord {
    u32     category;
    u32     status;
    u8      guid[16];                       // the service's user guid; all zero: none
    wchar_t friendName[FRIEND_NAME_CHARS];  // the account name the player filed
    wchar_t characterName[FRIEND_NAME_CHARS];
    u32     friendId;                       // 1 and up
    u32     extraValue;                     // notification 40's value; cleared when moved to category 2
};
static_assert(sizeof(FriendRecord) == 112, "a friend record is 112 bytes");

//============================================================================
// Broadcasts to the windows (data as below, valid during the broadcast)
//============================================================================
#define FRIEND_MSG_ADDED    0x10000087u     // FriendMsgRecord
#define FRIEND_MSG_REFUSED  0x10000088u     // no record (null)
#define FRIEND_MSG_REMOVED  0x10000089u     // FriendMsgRemoved
#define FRIEND_MSG_RENAMED  0x1000008Au     // FriendMsgRenamed
#define FRIEND_MSG_CHANGED  0x1000008Bu     // FriendMsgChanged

// The channel of the chat window that shows refused requests.
#define FRIEND_CHAT_CHANNEL 7

struct FriendMsgRecord {
    const FriendRecord * record;
};
struct FriendMsgRemoved {
    u32 friendId;
};
struct FriendMsgRenamed {
    const wchar_t * name;
    u32             result;
};
// The record as it is now, and what it was before the change.
struct FriendMsgChanged {
    const FriendRecord * record;
    u32                  previousCategory;
    u32                  previousStatus;
};

//============================================================================
// The module: state shared by every event context, used on the game
// context's thread only
//============================================================================
// Empties the table (own status unknown) and takes the game-client API's
// friend notifications (EVENT_POST) on the current event context.
void FriendInitialize ();
// Tells the service the player went offline (status 0), stops taking the
// notifications and empties the table.
void FriendShutdown ();
// Empties the table; the own status becomes unknown.
void FriendReset ();

u32  FriendGetState ();
// A status of FRIEND_STATUSES or more is fatal.
void FriendSetStatus (u32 status);

//============================================================================
// The program's requests. A friend id that names no entry, a category of
// FRIEND_CATEGORIES or more where one is read, an empty friend name and a
// name longer than a record holds are fatal.
//============================================================================
// Categories 0..2 (and any of 5 or more, sent as 3) ask the service, whose
// answer adds or files the name: null. Categories 3 and 4 are the client's
// own: the entry of that friend name when one exists, else a new entry (an
// empty character name takes the friend name).
const FriendRecord * FriendAdd (const wchar_t * characterName, const wchar_t * friendName, u32 category);
// A local entry goes at once; any other stays until the service's answer.
void FriendRemove (u32 friendId);
// Only entries the service keeps (categories 1 and 2) can be renamed.
void FriendRename (u32 friendId, const wchar_t * newName);
void FriendChangeCategory (u32 friendId, u32 category);

//============================================================================
// Readings
//============================================================================
// The next entry at or after *index, with *index moved past it; null at the end.
const FriendRecord * FriendEnum (u32 * index);
const FriendRecord * FriendGet (u32 friendId);
// The whole name, as written.
const FriendRecord * FriendFindByName (const wchar_t * friendName);
// The whole name without regard to ASCII case, as names are kept elsewhere.
const FriendRecord * FriendFindByCharacterName (const wchar_t * characterName);
// Null for the all-zero guid, which names nobody.
const FriendRecord * FriendFindByGuid (const u8 guid[16]);
unsigned             FriendGetCategoryCount (u32 category);
// Whether an entry of that character name is an ignored player's.
bool                 FriendIsIgnored (const wchar_t * characterName);
