// GcAuthSend: one sender per client message of the authentication channel.
// Texts are cut to their field's capacity here, so a long name from a screen never reaches the encoder's limits.
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthInt.h"
#include "Game/Net/Cli/GcApiForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Guid.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Net/Msg/Msg.h"

// The highest language word the server knows.
#define GC_AUTH_LANGUAGE_MAX 10

namespace {

// A text cut to a field of N characters (terminator included).
template <unsigned N>
struct Text {
    explicit Text (const wchar_t * source) { StrCopy(chars, source ? source : L"", N); }
    uintptr_t Word () const { return (uintptr_t)chars; }
    wchar_t   chars[N];
};

} // namespace

static GcAuthSendProc s_sendForTest;

void GcAuthSetSendForTest (GcAuthSendProc proc) {
    s_sendForTest = proc;
}

// On the current session; the transaction layer has checked there is one.
static void Send (const uintptr_t words[], unsigned count) {
    if (s_sendForTest) {
        s_sendForTest(words, count);
        return;
    }
    GcAuthSession * session = GcAuthCurrent();
    ASSERT_TEXT(session, "s_current");
    MsgConnSendWords(GcAuthSessionConn(session), words, count);
}

// Free-standing senders: only when the status query says the session is there.
static void SendChecked (const uintptr_t words[], unsigned count) {
    if (GcAuthCheckNoop())
        return;
    Send(words, count);
}

static void SendTransOnly (u32 id, u32 transId) {
    const uintptr_t words[] = { id, transId };
    Send(words, arrsize(words));
}

// A proof of the stored hash for the session's server salt under a fresh salt.
static void MakeProof (const u32 oldHash[5], u32 * salt, u32 proof[5]) {
    RandomPoolGetBytes(sizeof(*salt), salt);
    GcAuthSession * session = GcAuthCurrent();
    ASSERT_TEXT(session || s_sendForTest, "s_current");
    GmPasswordProof(*salt, session ? GcAuthSessionSalt(session) : 0, oldHash, proof);
}

void GcAuthCmdSendShopInit (u32 transId) {
    SendTransOnly(4, transId);
}

void GcAuthCmdSendAccountChangeName (u32 transId, const u32 oldHash[5], const u32 newHash[5], const wchar_t newName[]) {
    LogPrint(LOG_DEBUG, "%S", L"Gc::GcAuthCmdSendAccountChangeName");
    u32 salt;
    u32 proof[5];
    MakeProof(oldHash, &salt, proof);
    Text<GC_AUTH_ACCOUNT_CHARS> name(newName);
    const uintptr_t words[] = { 5, transId, salt, (uintptr_t)proof, (uintptr_t)newHash, name.Word() };
    Send(words, arrsize(words));
    MemZeroSecure(proof, sizeof(proof));
}

void GcAuthCmdSendDeleteCharacter (u32 transId, const wchar_t charName[]) {
    Text<GC_AUTH_NAME_CHARS> name(charName);
    const uintptr_t words[] = { 7, transId, name.Word() };
    Send(words, arrsize(words));
}

void GcAuthCmdSendCharacterSummary (u32 transId, const wchar_t charName[], unsigned bytes, const void * data) {
    ASSERT(bytes <= GC_AUTH_SUMMARY_BYTES);
    Text<GC_AUTH_NAME_CHARS> name(charName);
    const uintptr_t words[] = { 9, transId, name.Word(), bytes, (uintptr_t)data };
    Send(words, arrsize(words));
}

void GcAuthCmdSendSelectCharacter (u32 transId, const wchar_t charName[]) {
    Text<GC_AUTH_NAME_CHARS> name(charName);
    const uintptr_t words[] = { 10, transId, name.Word() };
    Send(words, arrsize(words));
}

void GcAuthCmdSendDistrictCounts (u32 transId, u32 value1, u32 value2, u32 value3) {
    const uintptr_t words[] = { 11, transId, value1, value2, value3 };
    Send(words, arrsize(words));
}

void GcAuthCmdSendFriendChange (u32 transId, u32 listKind, const u8 friendId[16]) {
    Guid guid;
    MemCopy(&guid, friendId, sizeof(guid));
    wchar_t text[GUID_STRING_CHARS];
    GuidToString(guid, arrsize(text), text);
    LogPrint(LOG_DEBUG, "GcAuthCmdSendFriendUpdate trans %u; user you; friend %S; new state %u", transId, text, listKind);
    const uintptr_t words[] = { 12, transId, listKind, (uintptr_t)friendId };
    Send(words, arrsize(words));
}

void GcAuthCmdSendLogout () {
    if (!GcAuthCurrent()) {
        // Nothing to log out of; the query still reports where the connection stands.
        GcAuthCheckNoop();
        return;
    }
    const uintptr_t words[] = { 13, 0 };
    Send(words, arrsize(words));
}

void GcAuthCmdSendAccountResendEmail (u32 transId) {
    LogPrint(LOG_DEBUG, "%S", L"Gc::GcAuthCmdSendAccountResendEmail");
    SendTransOnly(23, transId);
}

void GcAuthCmdSendAccountResetPass (u32 transId, const wchar_t accountName[]) {
    LogPrint(LOG_DEBUG, "%S", L"Gc::GcAuthCmdSendAccountResetPass");
    Text<GC_AUTH_ACCOUNT_CHARS> name(accountName);
    const uintptr_t words[] = { 24, transId, name.Word() };
    Send(words, arrsize(words));
}

void GcAuthCmdSendAccountChangePass (u32 transId, const u32 oldHash[5], const u32 newHash[5]) {
    LogPrint(LOG_DEBUG, "%S", L"Gc::GcAuthCmdSendAccountChangePass");
    u32 salt;
    u32 proof[5];
    MakeProof(oldHash, &salt, proof);
    const uintptr_t words[] = { 25, transId, salt, (uintptr_t)proof, (uintptr_t)newHash };
    Send(words, arrsize(words));
    MemZeroSecure(proof, sizeof(proof));
}

void GcAuthCmdSendFriendAdd (u32 transId, u32 listKind, const wchar_t charName[], const wchar_t friendName[]) {
    Text<GC_AUTH_NAME_CHARS> name(charName);
    Text<GC_AUTH_NAME_CHARS> friendText(friendName);
    const uintptr_t words[] = { 26, transId, listKind, name.Word(), friendText.Word() };
    Send(words, arrsize(words));
}

void GcAuthCmdSendFriendUpdate (u32 transId, const u8 friendId[16], const wchar_t name[]) {
    Text<GC_AUTH_NAME_CHARS> text(name);
    const uintptr_t words[] = { 27, transId, (uintptr_t)friendId, text.Word() };
    Send(words, arrsize(words));
}

void GcAuthCmdSendAccountData (u32 transId, unsigned bytes, const void * data) {
    const uintptr_t start[] = { 33, transId, bytes };
    Send(start, arrsize(start));
    const u8 * at   = (const u8 *)data;
    unsigned   left = bytes;
    do {
        unsigned chunk = left < GC_AUTH_ACCOUNT_CHUNK ? left : GC_AUTH_ACCOUNT_CHUNK;
        const uintptr_t words[] = { 32, transId, chunk, (uintptr_t)at };
        Send(words, arrsize(words));
        at += chunk;
        left -= chunk;
    } while (left);
}

void GcAuthCmdSendJoinGame (u32 transId, u32 gameType, u32 map, u32 district, u32 region, const u8 targetId[16],
                            u32 value) {
    // A negative type word never names a kind with a target.
    if ((i32)gameType >= 0 && (gameType & 0x1F) == 2) {
        static const u8 noTarget[GC_AUTH_ID_BYTES] = {};
        const uintptr_t words[] = { 37, transId, gameType, map, district, region,
                                    (uintptr_t)(targetId ? targetId : noTarget) };
        Send(words, arrsize(words));
        return;
    }
    const uintptr_t words[] = { 41, transId, gameType, map, district, region, value };
    Send(words, arrsize(words));
}

void GcAuthCmdSendShopCatalog (u32 transId) {
    SendTransOnly(39, transId);
}

void GcAuthCmdSendCharacterRename (u32 transId, const wchar_t charName[], const wchar_t newName[]) {
    LogPrint(LOG_DEBUG, "%S", L"Gc::GcAuthCmdSendCharacterRename");
    Text<GC_AUTH_NAME_CHARS> name(charName);
    Text<GC_AUTH_NAME_CHARS> newText(newName);
    const uintptr_t words[] = { 42, transId, name.Word(), newText.Word() };
    Send(words, arrsize(words));
}

void GcAuthCmdSendShopCheckout (u32 transId, u64 platformUserId, u32 value, unsigned itemCount, const u32 itemIds[],
                                const u32 quantities[]) {
    LogPrint(LOG_DEBUG, "%S transId %u", L"Gc::GcAuthCmdSendShopCheckout", transId);
    ASSERT(itemCount <= GC_AUTH_CART_ITEMS);
    u8 userId[8];
    for (unsigned i = 0; i < sizeof(userId); ++i)
        userId[i] = (u8)(platformUserId >> (8 * i));
    const uintptr_t words[] = { 44, transId, (uintptr_t)userId, value, itemCount, (uintptr_t)itemIds,
                                itemCount, (uintptr_t)quantities };
    Send(words, arrsize(words));
}

void GcAuthCmdSendShopEnd (u32 transId) {
    LogPrint(LOG_DEBUG, "%S", L"Gc::GcAuthCmdSendShopEnd");
    SendTransOnly(45, transId);
}

void GcAuthCmdSendPromotions (u32 transId) {
    SendTransOnly(53, transId);
}

void GcAuthCmdSendCharacterPaidRename (u32 transId, const wchar_t charName[], const wchar_t newName[]) {
    LogPrint(LOG_DEBUG, "%S", L"Gc::GcAuthCmdSendCharacterPaidRename");
    Text<GC_AUTH_NAME_CHARS> name(charName);
    Text<GC_AUTH_NAME_CHARS> newText(newName);
    const uintptr_t words[] = { 55, transId, name.Word(), newText.Word() };
    Send(words, arrsize(words));
}

void GcAuthCmdSendPortalLogin (u32 transId, const u8 userId[16], const u8 token[16], const wchar_t charName[],
                               const wchar_t provider[]) {
    Text<GC_AUTH_NAME_CHARS>    name(charName);
    Text<GC_AUTH_MACHINE_CHARS> providerText(provider);
    const uintptr_t words[] = { 56, transId, (uintptr_t)userId, (uintptr_t)token, name.Word(), providerText.Word() };
    Send(words, arrsize(words));
}

//============================================================================
// Free-standing senders
//============================================================================
void NetGameClientSetFriendStatus (u32 status) {
    const uintptr_t words[] = { 14, status };
    SendChecked(words, arrsize(words));
}

void NetGameClientSendCommValue (const wchar_t text[]) {
    Text<GC_AUTH_TEXT_CHARS> value(text);
    const uintptr_t words[] = { 17, value.Word() };
    SendChecked(words, arrsize(words));
}

void NetGameClientSendLoginOption (u8 value) {
    const uintptr_t words[] = { 38, value };
    SendChecked(words, arrsize(words));
}

void NetGameClientSetLanguage (u32 language) {
    if (language > GC_AUTH_LANGUAGE_MAX || language == GcAuthLanguage())
        return;
    GcAuthSetLanguageWord(language);
    // Without a session the key exchange of the next one sends it.
    if (GcAuthSession * session = GcAuthCurrent()) {
        const uintptr_t words[] = { 22, language };
        MsgConnSendWords(GcAuthSessionConn(session), words, arrsize(words));
    }
}
