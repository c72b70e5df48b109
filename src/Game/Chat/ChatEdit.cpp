// ChatEdit: what the chat window's edit line keeps beyond one window's life: the history of sent lines, the unfinished message and whisper name, the recent whisper partners and the names offered for whispers.
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatEditForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCli.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/GuildCli.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Party/PartyCli.h"

#include <stddef.h>
#include <string.h>
#include <utility>

// The friend list's handler runs at priority 0 and must have filed the
// change before the names are built from the list again.
#define CHAT_EDIT_HANDLER_PRIORITY (-1)
// The coded string each offered name is shown through: the name alone.
#define CHAT_EDIT_NAME_TEXT        8
// A marker or hint that names no place in the history.
#define CHAT_EDIT_NONE             (-1)

// The guild client hands out a member's key name, which opens its record.
static_assert(offsetof(GuildMember, keyName) == 0, "a guild member's key name opens its record");

// History, oldest first; each line owns its copy.
static TArray<wchar_t *> s_history;
// The lines before the stepping marker (the line just before it is the one
// last shown), or CHAT_EDIT_NONE while the marker is out of the list.
static int               s_marker = CHAT_EDIT_NONE;
// The line after which the marker is placed when stepping starts.
static int               s_hint   = CHAT_EDIT_NONE;

static TArray<wchar_t>   s_fragmentMessage;
static bool              s_fragmentMessageFocus;
static TArray<wchar_t>   s_fragmentWhisperName;
static bool              s_fragmentWhisperFocus;

// Most recent first.
static wchar_t           s_partners[CHAT_EDIT_PARTNERS][CHAT_EDIT_NAME_CHARS];
static unsigned          s_partnerCount;

static TArray<wchar_t>   s_packedEncodedTextSet;
static TextBuffer        s_built;
static bool              s_active;
static bool              s_handlerSet;

static ChatEditBroadcastProc s_broadcastForTest;

void ChatEditSetBroadcastForTest (ChatEditBroadcastProc proc) {
    s_broadcastForTest = proc;
}

static void Broadcast (u32 msgId, void * data) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, data);
    FrameBroadcast(msgId, data, nullptr);
}

//============================================================================
// The text routine
//============================================================================
static bool IsWhite (wchar_t ch) {
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

void ChatCopyText (wchar_t * dest, const wchar_t * source, unsigned destCharCount) {
    ASSERT(dest);
    ASSERT(source);
    ASSERT(destCharCount);
    unsigned end = 0;
    while (source[end] && source[end] != L'(' && source[end] != L'[')
        ++end;
    while (end && IsWhite(source[end - 1]))
        --end;
    if (end > destCharCount - 1)
        end = destCharCount - 1;
    memcpy(dest, source, end * sizeof(wchar_t));
    dest[end] = 0;
}

//============================================================================
// History of sent lines
//============================================================================
static void HistoryFree () {
    for (wchar_t * line : s_history)
        MemFree(line);
    s_history.Free();
    s_marker = CHAT_EDIT_NONE;
    s_hint   = CHAT_EDIT_NONE;
}

void ChatEditHistoryAdd (const wchar_t * text) {
    ASSERT(text);
    if (s_marker > 0 && !StrCmp(s_history[(unsigned)s_marker - 1], text)) {
        s_hint = s_marker - 1;
        return;
    }
    ASSERT_TEXT(*text, "length");
    s_history.Add(StrDup(text));
    if (s_history.Count() > CHAT_EDIT_HISTORY_LINES) {
        MemFree(s_history[0]);
        s_history.DeleteOrdered(0);
        // The marker keeps its neighbours, which moved down by one.
        if (s_marker > 0)
            --s_marker;
    }
    s_hint = (int)s_history.Count() - 1;
}

// A marker out of the list goes after the hint line, or at the end.
static void MarkerPlace () {
    if (s_marker == CHAT_EDIT_NONE)
        s_marker = s_hint != CHAT_EDIT_NONE ? s_hint + 1 : (int)s_history.Count();
}

const wchar_t * ChatEditHistoryOlder () {
    if (s_marker == CHAT_EDIT_NONE)
        MarkerPlace();
    else if (s_marker > 1)
        --s_marker;
    return s_marker > 0 ? s_history[(unsigned)s_marker - 1] : nullptr;
}

const wchar_t * ChatEditHistoryNewer () {
    MarkerPlace();
    if ((unsigned)s_marker >= s_history.Count())
        return nullptr;
    ++s_marker;
    return s_history[(unsigned)s_marker - 1];
}

void ChatEditHistoryReset () {
    s_marker = CHAT_EDIT_NONE;
}

//============================================================================
// The unfinished texts
//============================================================================
static void FragmentStore (TArray<wchar_t> * store, const wchar_t * text) {
    ASSERT(text);
    unsigned chars = StrLen(text) + 1;
    store->SetCount(chars);
    memcpy(store->Data(), text, chars * sizeof(wchar_t));
}

void ChatEditStoreMessageFragment (const wchar_t * text, bool hadFocus) {
    FragmentStore(&s_fragmentMessage, text);
    s_fragmentMessageFocus = hadFocus;
}

void ChatEditStoreWhisperFragment (const wchar_t * text, bool hadFocus) {
    FragmentStore(&s_fragmentWhisperName, text);
    s_fragmentWhisperFocus = hadFocus;
}

void ChatEditGetMessageFragment (TArray<wchar_t> * text, bool * hadFocus) {
    ASSERT(text);
    ASSERT(hadFocus);
    ASSERT_TEXT(s_fragmentMessage.Count(), "s_fragmentMessage.Count()");
    *text     = s_fragmentMessage;
    *hadFocus = s_fragmentMessageFocus;
}

void ChatEditGetWhisperFragment (TArray<wchar_t> * text, bool * hadFocus) {
    ASSERT(text);
    ASSERT(hadFocus);
    ASSERT_TEXT(s_fragmentWhisperName.Count(), "s_fragmentWhisperName.Count()");
    *text     = s_fragmentWhisperName;
    *hadFocus = s_fragmentWhisperFocus;
}

//============================================================================
// The names offered for whispers
//============================================================================
static void AppendName (TArray<wchar_t> * set, const wchar_t * name) {
    const wchar_t * built = TextBuildIntoParams(&s_built, CHAT_EDIT_NAME_TEXT, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
    set->Append(built, StrLen(built) + 1);
}

static void AppendPartyMembers (TArray<wchar_t> * set) {
    u32 self  = MissionCliGetPlayerId();
    u32 count = PartyCliCountMembers(0);
    for (u32 i = 0; i < count; ++i) {
        const PartyMember * member = PartyCliGetMemberEntry(0, i);
        ASSERT(member);
        if (!(member->flags & PARTY_MEMBER_FLAG_1) || member->playerId == self)
            continue;
        // The server names the members; an id that is no player's cannot be looked up.
        if (member->playerId & CHAR_CLASS_BASE_MASK) {
            LogPrint(LOG_ERROR, "ChatEditRebuildNames: party member 0x%08x is no player, left out", member->playerId);
            continue;
        }
        const wchar_t * account = CharCliPlayerGetAccountName(member->playerId);
        if (!account)
            continue;
        wchar_t name[CHAT_EDIT_NAME_CHARS];
        ChatCopyText(name, account, CHAT_EDIT_NAME_CHARS);
        AppendName(set, name);
    }
}

static void RebuildNames () {
    if (!s_active)
        return;
    const wchar_t * own = GuildCliGetPlayerName();
    if (!own)
        own = L"";
    TArray<wchar_t> set;
    for (unsigned i = 0; i < s_partnerCount; ++i) {
        if (StrCmp(s_partners[i], own))
            AppendName(&set, s_partners[i]);
    }
    AppendPartyMembers(&set);
    u32 index = 0;
    while (const FriendRecord * record = FriendEnum(&index)) {
        if (record->status && StrCmp(record->characterName, own))
            AppendName(&set, record->characterName);
    }
    index = 0;
    while (const wchar_t * name = GuildCliEnumMembers(&index)) {
        if (((const GuildMember *)name)->online && StrCmp(name, own))
            AppendName(&set, name);
    }
    if (set.Count() == s_packedEncodedTextSet.Count() &&
        (!set.Count() || !memcmp(set.Data(), s_packedEncodedTextSet.Data(), set.Bytes())))
        return;
    s_packedEncodedTextSet = std::move(set);
    Broadcast(CHAT_EDIT_MSG_NAMES, &s_packedEncodedTextSet);
}

void ChatEditGetEncodedTexts (TArray<wchar_t> * set) {
    ASSERT_TEXT(set, "packedEncodedTextSet");
    *set = s_packedEncodedTextSet;
}

const wchar_t * ChatEditGetLastWhisperName () {
    return s_partnerCount ? s_partners[0] : nullptr;
}

void ChatEditEnable () {
    s_active = true;
    RebuildNames();
}

void ChatEditDisable () {
    s_active = false;
}

void ChatEditFlushPending () {
    RebuildNames();
}

static void PartnerToFront (unsigned index) {
    wchar_t name[CHAT_EDIT_NAME_CHARS];
    memcpy(name, s_partners[index], sizeof(name));
    memmove(s_partners[1], s_partners[0], index * sizeof(s_partners[0]));
    memcpy(s_partners[0], name, sizeof(name));
}

void ChatEditAddWhisperPartner (const wchar_t * name) {
    ASSERT(name);
    if (!s_active)
        return;
    for (unsigned i = 0; i < s_partnerCount; ++i) {
        if (!StrCmp(s_partners[i], name, CHAT_EDIT_NAME_CHARS)) {
            PartnerToFront(i);
            return;
        }
    }
    // With the list full the oldest entry, the last, takes the name.
    unsigned index = s_partnerCount < CHAT_EDIT_PARTNERS ? s_partnerCount++ : CHAT_EDIT_PARTNERS - 1;
    StrCopy(s_partners[index], name, CHAT_EDIT_NAME_CHARS);
    RebuildNames();
    PartnerToFront(index);
}

//============================================================================
// The friend list's notifications
//============================================================================
static void ChatEditOnPost (const EventInfo * info, const void * data) {
    if (info->bytes < sizeof(EventPostHeader))
        return;
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code == GC_KIND_FRIEND || header.code == GC_KIND_FRIEND_NOTICE)
        RebuildNames();
}

//============================================================================
// Life
//============================================================================
void ChatEditReset () {
    HistoryFree();
    s_partnerCount = 0;
    memset(s_partners, 0, sizeof(s_partners));
    s_packedEncodedTextSet.Free();
    s_fragmentMessage.Clear();
    s_fragmentWhisperName.Clear();
    if (s_handlerSet) {
        EventRemoveHandler(EVENT_POST, ChatEditOnPost);
        s_handlerSet = false;
    }
}

void ChatEditInitialize () {
    ChatEditReset();
    EventSetHandler(EVENT_POST, ChatEditOnPost, CHAT_EDIT_HANDLER_PRIORITY);
    s_handlerSet = true;
    ChatEditStoreMessageFragment(L"", false);
    ChatEditStoreWhisperFragment(L"", false);
}
