// ChatLog: the chat module's life, the ring of the last lines shown, the hidden channels and whisper delivery's switch.
#include "Game/Chat/Chat.h"
#include "Game/Chat/ChatForTest.h"
#include "Game/Chat/ChatLogInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Game/Chat/ChatEdit.h"

#include <new>

// A channel the servers use internally; the player never sees it, and the log never keeps it.
#define CHAT_CHANNEL_HIDDEN     7
// The log's notifications carry nothing the other handlers of the event wait for.
#define CHAT_LOG_HANDLER_PRIORITY 0

static CtChatLog * s_log;

static const ChatHooks   s_noHooks = {};
static const ChatHooks * s_hooks   = &s_noHooks;

static ChatBroadcastProc s_broadcastForTest;

// The preference that hides each comm type; CHAT_HIDE_PREF_NONE where none does.
static const u32 s_hidePref[COMM_TYPES] = {
    4,                      // 0
    9,                      // 1
    CHAT_HIDE_PREF_NONE,    // 2
    8,                      // 3
    CHAT_HIDE_PREF_NONE,    // 4
    CHAT_HIDE_PREF_NONE,    // 5
    6,                      // 6
    CHAT_HIDE_PREF_NONE,    // 7
    CHAT_HIDE_PREF_NONE,    // 8
    7,                      // 9
    CHAT_HIDE_PREF_NONE,    // 10
    9,                      // 11
    10,                     // 12
    CHAT_HIDE_PREF_NONE,    // 13
    CHAT_HIDE_PREF_NONE,    // 14
};

//============================================================================
// Shared with the module's other files
//============================================================================
CtChatLog * ChatLogGet () {
    return s_log;
}

void ChatSetHooks (const ChatHooks * hooks) {
    s_hooks = hooks ? hooks : &s_noHooks;
}

const ChatHooks & ChatGetHooks () {
    return *s_hooks;
}

void ChatSetBroadcastForTest (ChatBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void ChatBroadcast (u32 msgId, void * record) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, record);
    FrameBroadcast(msgId, record, nullptr);
}

//============================================================================
// Life
//============================================================================
void ChatInitialize () {
    if (!s_log) {
        s_log = new (MEM_ALLOCZ(sizeof(CtChatLog))) CtChatLog;
        EventSetHandler(EVENT_POST, ChatWhisperOnPost, CHAT_LOG_HANDLER_PRIORITY);
    }
    ChatEditInitialize();
}

void ChatShutdown () {
    if (s_log) {
        ChatWhisperFree(s_log);
        EventRemoveHandler(EVENT_POST, ChatWhisperOnPost);
        for (ChatLogEntry & entry : s_log->entries)
            MemFree(entry.text);
        s_log->~CtChatLog();
        MemFree(s_log);
        s_log = nullptr;
    }
    ChatEditReset();
}

//============================================================================
// The ring
//============================================================================
void ChatLogAddText (const wchar_t * text, u32 commType) {
    if (!s_log)
        return;
    ASSERT_TEXT(text, "text");
    if (!ChatChannelIsVisible(commType))
        return;
    ChatLogEntry & entry = s_log->entries[s_log->next];
    MemFree(entry.text);
    entry.commType = commType;
    entry.time     = TimeGetReal64();
    entry.text     = StrDup(text);
    s_log->next    = (s_log->next + 1) % CHAT_LOG_LINES;
}

const wchar_t * ChatLogEnum (u32 * cursor, u32 * commType, u64 * time) {
    ASSERT_TEXT(cursor, "index");
    ASSERT_TEXT(commType, "type");
    for (u32 c = *cursor; s_log && c < CHAT_LOG_LINES; ++c) {
        const ChatLogEntry & entry = s_log->entries[(s_log->next + c) % CHAT_LOG_LINES];
        if (!entry.text)
            continue;
        *cursor   = c + 1;
        *commType = entry.commType;
        if (time)
            *time = entry.time;
        return entry.text;
    }
    *commType = COMM_TYPES;
    if (time)
        *time = 0;
    return nullptr;
}

//============================================================================
// Channels
//============================================================================
u32 ChatChannelGetHidePref (u32 commType) {
    ASSERT(commType < COMM_TYPES);
    return s_hidePref[commType];
}

bool ChatChannelIsHidden (u32 commType) {
    u32 pref = ChatChannelGetHidePref(commType);
    if (pref == CHAT_HIDE_PREF_NONE || !s_hooks->prefGetFlag)
        return false;
    return s_hooks->prefGetFlag(pref) != 0;
}

bool ChatChannelIsVisible (u32 code) {
    return code != CHAT_CHANNEL_HIDDEN;
}

//============================================================================
// Whisper delivery
//============================================================================
void ChatLogEnable () {
    ASSERT_TEXT(s_log, "s_log");
    s_log->enabled = true;
    ChatWhisperDeliverQueued(s_log);
}

void ChatLogDisable () {
    if (s_log)
        s_log->enabled = false;
}
