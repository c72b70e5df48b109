// GcAccount: the client-wide account state the log-in and character requests keep.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// The account id of the log-in reply and the current character id (zero
// while none is known): the game-server hand-over carries both.
void GcAccountGetIds (u8 accountId[16], u8 characterId[16]);

// 1 when a current character name is set and the session is logged in.
bool NetGameClientIsAuthReady ();

//============================================================================
// Records the screens read
//============================================================================
#define GC_CHARACTER_DELETED 3600 // summary state once a deletion succeeded

// One character of the account, as NetGameClientGetCharacter copies it.
struct GcCharSummary {
    u32     state;      // 0, or GC_CHARACTER_DELETED
    u32     dataBytes;  // at most 64
    u8      charId[16];
    wchar_t name[20];   // the list's key, compared exactly
    u8      data[64];   // appearance data, opaque here
    u32     value;
};
static_assert(sizeof(GcCharSummary) == 132);

// A note the server sent (messages 16 and 18).
#pragma pack(push, 4)
struct GcNoteRecord {
    u8      key[16];
    u32     value;
    wchar_t name1[20];
    wchar_t name2[20];
    u64     fileTime;   // Windows file time of the server's Unix time
    wchar_t text[256];
};
#pragma pack(pop)
static_assert(sizeof(GcNoteRecord) == 620);

// One entry of the rights table as the server sends it.
struct GcRightEntry {
    u16 id;
    u16 count;
};
static_assert(sizeof(GcRightEntry) == 4);

//============================================================================
// Public getters and setters (NetGameClient.h declares the first group too)
//============================================================================
void     NetGameClientSetInstallFlag (u32 value);
u32      NetGameClientGetInstallFlag ();
unsigned NetGameClientGetRegion ();
unsigned NetGameClientGetHomeRegion ();
// -3 leaves the current region as it is.
void     NetGameClientSetDefaultDistrict (int region);

// Copies the summary at the index; past the end a zeroed one and false.
bool NetGameClientGetCharacter (unsigned index, GcCharSummary * summary);
// Zero-fills, then copies the summary of the name (null: the current
// character) when the list holds it.
void NetGameClientGetCharacterByName (const wchar_t * name, GcCharSummary * summary);

u32  NetGameClientGetAccountValue ();       // log-in kind: 0 none, 1 portal, 2 another provider
u32  NetGameClientGetAccountFlags ();
u32  NetGameClientGetRenamesUsed ();
void NetGameClientAddRenameUsed ();
u64  NetGameClientGetAccessMask ();
u64  NetGameClientGetRightsMask ();
// The count of the right, 0 when the table has none.
u32  NetGameClientGetRightCount (u32 id);
// -1 until the first chat-filter list from the server was processed, then 0.
int  NetGameClientGetChatFilterValue ();
void NetGameClientGetServerPair (float * first, u32 * second);
void NetGameClientSetServerPair (float first, u32 second);
void NetGameClientGetAccountEmail (wchar_t * buffer, unsigned chars);
// The note whose key equals the given one, and true; false when none does.
bool NetGameClientLookupInfo (const u8 key[16], GcNoteRecord * info);
bool GcAlwaysFalse ();
unsigned NetGameClientGetProgramId ();
void GcNoop ();

// The account's preference blob: true without sending when it equals the one
// last known; false while the last is not known or the session is not logged
// in; otherwise it becomes the known blob and goes to the server. More than
// 2,048 bytes is fatal.
bool NetGameClientSetAuthData (unsigned bytes, const void * data);
// The known blob; only once it is known.
void NetGameClientGetAuthData (TArray<u8> * data);

// Cancels everything and leaves the game, tells the server, forgets the
// account's session state and posts kind 43.
void NetGameClientLogout ();

//============================================================================
// Requests (each makes its transaction and runs the queue; results are
// posted under the kinds GcAuthTrans.h names)
//============================================================================
void NetGameClientChangeAccountName (const wchar_t newName[], const wchar_t password[]);
void NetGameClientResendEmail ();
void NetGameClientResetPassword (const wchar_t accountName[]);
void NetGameClientChangePassword (const wchar_t oldPassword[], const wchar_t newPassword[]);
void NetGameClientDeleteCharacter (const wchar_t charName[]);
void NetGameClientQueryDistrictCounts (u32 first, u32 second, u32 third);
// region -3: the current region.
void NetGameClientJoinGame (u32 gameType, u32 map, u32 number, int region, const wchar_t charName[],
                            const u8 charId[16], const u8 targetId[16], u32 value);
void NetGameClientRejoinGame ();
void NetGameClientSelectCharacter (const wchar_t charName[]);
void NetGameClientSetCharacterSummary (const wchar_t charName[], const u8 charId[16], unsigned bytes, const void * data);
void NetGameClientRenameCharacter (const wchar_t charName[], const wchar_t newName[]);
void NetGameClientPaidRename (const wchar_t charName[], const wchar_t newName[]);
void NetGameClientFriendAdd (const wchar_t characterName[], const wchar_t friendName[], u32 listKind);
void NetGameClientFriendChange (const u8 friendId[16], const wchar_t friendName[], u32 listKind);
void NetGameClientFriendUpdate (const u8 friendId[16], const wchar_t name[]);
void NetGameClientShopInit ();
void NetGameClientShopCatalog ();
void NetGameClientShopCheckout (unsigned itemCount, const u32 itemIds[], const u32 quantities[], u32 value);
void NetGameClientShopEnd ();
void NetGameClientQueryPromotions ();

//============================================================================
// The state as the transactions and the server-message handlers keep it
// (main context only)
//============================================================================
#define GC_NET_PENDING (-1) // s_authDataError until a blob or a store result is known

// The summary of the name, or null; FindOrAdd appends a zeroed one named so.
GcCharSummary * GcAccountFindCharacter (const wchar_t name[]);
GcCharSummary * GcAccountFindOrAddCharacter (const wchar_t name[]);
void            GcAccountFreeCharacters ();

const wchar_t * GcAccountCurrentName ();
void            GcAccountSetCurrent (const wchar_t name[], const u8 charId[16]);
void            GcAccountSetCurrentId (const u8 charId[16]);
void            GcAccountClearCurrent ();

const wchar_t * GcAccountName ();
void            GcAccountSetName (const wchar_t name[]);
u32             GcAccountStatus ();
void            GcAccountSetStatus (u32 status);
int             GcAccountRegion ();
void            GcAccountSetRegion (int region);

// Both masks as received, the table replaced by the entries (bytes / 4 of
// them) and sorted by id.
void GcAccountSetRights (const u8 accessMask[8], const u8 rightsMask[8], const void * entries, unsigned bytes);
// The in-place sort the rights table uses (quicksort, middle pivot).
void GcAccountSortRights (GcRightEntry * entries, unsigned count);

void GcAccountAddNote (u32 value, u32 unixTime, const u8 key[16], const wchar_t name1[], const wchar_t name2[],
                       const wchar_t text[]);
unsigned GcAccountNoteCount ();

// The account data blob from the log-in, which makes it known (error 0).
void GcAccountSetAuthDataBlob (const void * data, unsigned bytes);
int  GcAccountAuthDataError ();
bool GcAccountAuthDataEquals (const void * data, unsigned bytes);
void GcAccountSetAuthDataError (int error);

// The first chat-filter list was processed.
void GcAccountSetChatFilterReady ();

struct GcLoginResult;
// The log-in result on success: every item of the account state it carries.
void GcAccountApplyLogin (const GcLoginResult * record, const void * rights, unsigned rightsBytes);
// What a log-in start and a log-out forget: the current character, the
// notes, the log-in kind, the blob's state and the rights table.
void GcAccountClearSession ();

// Whether the session is logged in.
bool GcAccountIsLoggedIn ();

// Posts a record of a kind to the main context (nothing while none runs).
void GcAccountPost (u32 kind, const void * data, unsigned bytes);
