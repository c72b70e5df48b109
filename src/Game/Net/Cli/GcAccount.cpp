// GcAccount: the client-wide account state the log-in and character requests keep.
// Main context only: the screens read it, the transactions and the server-message handlers write it.
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcApiForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcTrans.h"

#include <string.h>

//============================================================================
// State
//============================================================================
static u32                   s_installFlag;
static wchar_t               s_accountName[64];
static wchar_t               s_currentName[20];
static u8                    s_currentId[16];
static u8                    s_accountId[16];
static TArray<GcCharSummary> s_characters;
static u32                   s_loginKind;
static int                   s_region;
static int                   s_homeRegion;
static u32                   s_accountFlags;
static u32                   s_accountStatus;
static u32                   s_renamesUsed;
static u64                   s_accessMask;
static u64                   s_rightsMask;
static TArray<GcRightEntry>  s_rights;
static TArray<u8>            s_authData;
static int                   s_authDataError = GC_NET_PENDING;
static TArray<GcNoteRecord>  s_notes;
static int                   s_chatFilterValue = -1;
static float                 s_serverPairFirst;
static u32                   s_serverPairSecond;
static bool (*s_loggedInQuery)() = GcAuthCmdIsLoggedIn;

void GcAccountSetLoggedInQueryForTest (bool (*query)()) {
    s_loggedInQuery = query ? query : GcAuthCmdIsLoggedIn;
}

void GcAccountResetForTest () {
    GcAccountClearSession();
    GcAccountFreeCharacters();
    MemZero(s_accountName, sizeof(s_accountName));
    MemZero(s_accountId, sizeof(s_accountId));
    s_region = s_homeRegion = 0;
    s_accountFlags = s_accountStatus = s_renamesUsed = 0;
    s_accessMask = s_rightsMask = 0;
    s_authData.Clear();
    s_chatFilterValue = -1;
    s_serverPairFirst  = 0;
    s_serverPairSecond = 0;
}

void GcAccountPost (u32 kind, const void * data, unsigned bytes) {
    if (EventContext * context = EventContextGetMain())
        EventPost(context, 0, kind, data, bytes);
}

//============================================================================
// Session words
//============================================================================
void NetGameClientSetInstallFlag (u32 value) {
    s_installFlag = value;
}

u32 NetGameClientGetInstallFlag () {
    return s_installFlag;
}

unsigned NetGameClientGetRegion () {
    return (unsigned)s_region;
}

unsigned NetGameClientGetHomeRegion () {
    return (unsigned)s_homeRegion;
}

void NetGameClientSetDefaultDistrict (int region) {
    if (region != -3)
        s_region = region;
}

int GcAccountRegion () {
    return s_region;
}

void GcAccountSetRegion (int region) {
    s_region = region;
}

u32 NetGameClientGetAccountValue () {
    return s_loginKind;
}

u32 NetGameClientGetAccountFlags () {
    return s_accountFlags;
}

u32 NetGameClientGetRenamesUsed () {
    return s_renamesUsed;
}

void NetGameClientAddRenameUsed () {
    ++s_renamesUsed;
}

u64 NetGameClientGetAccessMask () {
    return s_accessMask;
}

u64 NetGameClientGetRightsMask () {
    return s_rightsMask;
}

u32 GcAccountStatus () {
    return s_accountStatus;
}

void GcAccountSetStatus (u32 status) {
    s_accountStatus = status;
}

const wchar_t * GcAccountName () {
    return s_accountName;
}

void GcAccountSetName (const wchar_t name[]) {
    StrCopy(s_accountName, name, arrsize(s_accountName));
}

void NetGameClientGetAccountEmail (wchar_t * buffer, unsigned chars) {
    ASSERT_TEXT(buffer, "buffer");
    StrCopy(buffer, s_accountName, chars);
}

void NetGameClientGetServerPair (float * first, u32 * second) {
    *first  = s_serverPairFirst;
    *second = s_serverPairSecond;
}

void NetGameClientSetServerPair (float first, u32 second) {
    s_serverPairFirst  = first;
    s_serverPairSecond = second;
}

bool GcAlwaysFalse () {
    return false;
}

unsigned NetGameClientGetProgramId () {
    return ProgramGetId();
}

void GcNoop () {}

int NetGameClientGetChatFilterValue () {
    return s_chatFilterValue;
}

void GcAccountSetChatFilterReady () {
    s_chatFilterValue = 0;
}

//============================================================================
// Rate samples
//============================================================================
//============================================================================
// Characters
//============================================================================
GcCharSummary * GcAccountFindCharacter (const wchar_t name[]) {
    for (GcCharSummary & summary : s_characters) {
        if (!StrCmp(summary.name, name, arrsize(summary.name)))
            return &summary;
    }
    return nullptr;
}

GcCharSummary * GcAccountFindOrAddCharacter (const wchar_t name[]) {
    if (GcCharSummary * summary = GcAccountFindCharacter(name))
        return summary;
    GcCharSummary * summary = s_characters.PushSlot();
    MemZero(summary, sizeof(*summary));
    StrCopy(summary->name, name, arrsize(summary->name));
    return summary;
}

void GcAccountFreeCharacters () {
    s_characters.Free();
}

bool NetGameClientGetCharacter (unsigned index, GcCharSummary * summary) {
    ASSERT(summary);
    if (index >= s_characters.Count()) {
        MemZero(summary, sizeof(*summary));
        return false;
    }
    *summary = s_characters[index];
    return true;
}

void NetGameClientGetCharacterByName (const wchar_t * name, GcCharSummary * summary) {
    ASSERT(summary);
    MemZero(summary, sizeof(*summary));
    if (const GcCharSummary * found = GcAccountFindCharacter(name ? name : s_currentName))
        *summary = *found;
}

const wchar_t * GcAccountCurrentName () {
    return s_currentName;
}

void GcAccountSetCurrent (const wchar_t name[], const u8 charId[16]) {
    StrCopy(s_currentName, name, arrsize(s_currentName));
    MemCopy(s_currentId, charId, sizeof(s_currentId));
}

void GcAccountSetCurrentId (const u8 charId[16]) {
    MemCopy(s_currentId, charId, sizeof(s_currentId));
}

void GcAccountClearCurrent () {
    MemZero(s_currentName, sizeof(s_currentName));
    MemZero(s_currentId, sizeof(s_currentId));
}

void GcAccountGetIds (u8 accountId[16], u8 characterId[16]) {
    MemCopy(accountId, s_accountId, sizeof(s_accountId));
    MemCopy(characterId, s_currentId, sizeof(s_currentId));
}

bool GcAccountIsLoggedIn () {
    return s_loggedInQuery();
}

bool NetGameClientIsAuthReady () {
    return s_currentName[0] && s_loggedInQuery();
}

//============================================================================
// Rights
//============================================================================
void GcAccountSortRights (GcRightEntry * entries, unsigned count) {
    // An explicit stack of ranges; the smaller side is taken first and the
    // larger one waits, so 32 ranges are more than any 32-bit count needs.
    struct Range { int lo, hi; };
    Range stack[32];
    unsigned depth = 0;
    if (count > 1)
        stack[depth++] = { 0, (int)count - 1 };
    while (depth) {
        Range range = stack[--depth];
        while (range.lo < range.hi) {
            u16 pivot = entries[range.lo + (range.hi - range.lo) / 2].id;
            int i     = range.lo;
            int j     = range.hi;
            while (i <= j) {
                while (entries[i].id < pivot)
                    ++i;
                while (entries[j].id > pivot)
                    --j;
                if (i <= j) {
                    GcRightEntry swap = entries[i];
                    entries[i++]      = entries[j];
                    entries[j--]      = swap;
                }
            }
            // Keep the larger part for later, go on with the smaller.
            Range left  = { range.lo, j };
            Range right = { i, range.hi };
            bool leftSmaller = (left.hi - left.lo) < (right.hi - right.lo);
            ASSERT(depth < arrsize(stack));
            stack[depth++] = leftSmaller ? right : left;
            range          = leftSmaller ? left : right;
        }
    }
}

void GcAccountSetRights (const u8 accessMask[8], const u8 rightsMask[8], const void * entries, unsigned bytes) {
    MemCopy(&s_accessMask, accessMask, sizeof(s_accessMask));
    MemCopy(&s_rightsMask, rightsMask, sizeof(s_rightsMask));
    unsigned count = bytes / sizeof(GcRightEntry);
    s_rights.SetCount(count);
    if (count)
        MemCopy(s_rights.Data(), entries, count * sizeof(GcRightEntry));
    GcAccountSortRights(s_rights.Data(), count);
}

u32 NetGameClientGetRightCount (u32 id) {
    unsigned lo = 0;
    unsigned hi = s_rights.Count();
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        if (s_rights[mid].id < id)
            lo = mid + 1;
        else if (s_rights[mid].id > id)
            hi = mid;
        else
            return s_rights[mid].count;
    }
    return 0;
}

//============================================================================
// Notes
//============================================================================
void GcAccountAddNote (u32 value, u32 unixTime, const u8 key[16], const wchar_t name1[], const wchar_t name2[],
                       const wchar_t text[]) {
    GcNoteRecord * note = s_notes.PushSlot();
    MemZero(note, sizeof(*note));
    MemCopy(note->key, key, sizeof(note->key));
    note->value = value;
    StrCopy(note->name1, name1, arrsize(note->name1));
    StrCopy(note->name2, name2, arrsize(note->name2));
    // Seconds from 1970 to 100-ns steps from 1601.
    note->fileTime = ((u64)unixTime + 11644473600ull) * 10000000ull;
    StrCopy(note->text, text, arrsize(note->text));
}

unsigned GcAccountNoteCount () {
    return s_notes.Count();
}

bool NetGameClientLookupInfo (const u8 key[16], GcNoteRecord * info) {
    ASSERT_TEXT(info, "info");
    for (const GcNoteRecord & note : s_notes) {
        if (!memcmp(note.key, key, sizeof(note.key))) {
            *info = note;
            return true;
        }
    }
    return false;
}

//============================================================================
// Account data blob
//============================================================================
void GcAccountSetAuthDataBlob (const void * data, unsigned bytes) {
    ASSERT(bytes <= GC_AUTH_ACCOUNT_DATA_BYTES);
    s_authData.SetCount(bytes);
    if (bytes)
        MemCopy(s_authData.Data(), data, bytes);
    s_authDataError = 0;
}

bool GcAccountAuthDataEquals (const void * data, unsigned bytes) {
    return s_authData.Count() == bytes && (!bytes || !memcmp(s_authData.Data(), data, bytes));
}

int GcAccountAuthDataError () {
    return s_authDataError;
}

void GcAccountSetAuthDataError (int error) {
    s_authDataError = error;
}

void NetGameClientGetAuthData (TArray<u8> * data) {
    ASSERT_TEXT(data, "data");
    ASSERT_TEXT(s_authDataError != GC_NET_PENDING, "s_authDataError != NET_PENDING");
    *data = s_authData;
}

//============================================================================
// Log-in and log-out
//============================================================================
void GcAccountClearSession () {
    GcAccountClearCurrent();
    s_notes.Free();
    s_loginKind     = 0;
    s_authDataError = GC_NET_PENDING;
    s_rights.Free();
}

void GcAccountApplyLogin (const GcLoginResult * record, const void * rights, unsigned rightsBytes) {
    s_loginKind  = StrCmp(record->provider, L"Portal", arrsize(record->provider)) ? 2 : 1;
    s_region     = (int)record->region;
    s_homeRegion = (int)record->region;
    MemCopy(s_accountId, record->accountId, sizeof(s_accountId));
    MemCopy(s_currentId, record->charId, sizeof(s_currentId));
    s_accountFlags = record->accountFlags;
    s_renamesUsed  = record->paidRenamesUsed;
    u8 access[8], rightsMask[8];
    MemCopy(access, &record->accessMask, sizeof(access));
    MemCopy(rightsMask, &record->rightsMask, sizeof(rightsMask));
    GcAccountSetRights(access, rightsMask, rights, rightsBytes);
    StrCopy(s_accountName, record->accountName, arrsize(s_accountName));
    StrCopy(s_currentName, record->charName, arrsize(s_currentName));
    if (!s_currentName[0] && s_characters.Count())
        StrCopy(s_currentName, s_characters[0].name, arrsize(s_currentName));
}

void NetGameClientLogout () {
    GcTransCancel(GC_CANCEL_ALL_AND_LEAVE);
    GcTransRunQueue();
    GcAuthCmdSendLogout();
    GcAccountClearSession();
    u32 ready = NetGameClientIsAuthReady() ? 1 : 0;
    GcAccountPost(GC_KIND_AUTH_READY, &ready, sizeof(ready));
    GcAccountFreeCharacters();
    s_accessMask = 0;
    s_rightsMask = 0;
}
