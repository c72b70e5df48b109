// ChatLogInt: the chat log's state and the calls its files share; only the chat log's own files include it.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Game/Chat/Chat.h"

struct EventInfo;

// A whisperer's name, terminator included.
#define CHAT_WHISPER_NAME_CHARS 20

// One kept line; a slot without text holds none.
struct ChatLogEntry {
    u32       commType;
    u64       time;     // TimeGetReal64 when it was added
    wchar_t * text;     // the coded text, the log's own copy
};

// A whisper received while delivery was off.
struct ChatQueuedWhisper {
    wchar_t   sender[CHAT_WHISPER_NAME_CHARS];
    wchar_t * text;     // the log's own copy
};

// A recent whisperer: the last whisper's time in ms (TimeGetMs).
struct ChatWhisperer {
    wchar_t name[CHAT_WHISPER_NAME_CHARS];
    u32     timeMs;
};

// s_log: made by ChatInitialize, deleted by ChatShutdown.
struct CtChatLog {
    // The slot the next line goes into, which holds the oldest line or none.
    unsigned                  next;
    ChatLogEntry              entries[CHAT_LOG_LINES];
    bool                      enabled;
    // In arrival order.
    TArray<ChatQueuedWhisper> queue;
    // Oldest whisper first.
    TArray<ChatWhisperer>     whisperers;
};

//============================================================================
// The service's chat notifications (EVENT_POST), read and checked
//============================================================================
// Kinds only the log reads; nothing posts them yet.
#define CHAT_KIND_FLAG_NOTICE   47u     // {u32 flag}
#define CHAT_KIND_RESULT_NOTICE 49u     // {u32 code, 20 units not read, text}, sized by its text

// The longest name or text a notification carries, terminator included.
#define CHAT_NOTICE_TEXT_CHARS  512

// One notification as the log acts on it. 45: name the sender, text the
// whisper. 46: value the result, number, name the addressee, text. 47:
// value the flag. 48: key. 49: value the code, text. 50: value the count.
struct ChatNotice {
    u32     kind;
    u32     value;
    u32     number;
    u8      key[16];
    wchar_t name[CHAT_NOTICE_TEXT_CHARS];
    wchar_t text[CHAT_NOTICE_TEXT_CHARS];
};

// Reads the payload of a notification of the kind into *notice (every name
// and text terminated within its field). False for a kind not the log's, and,
// logged at Error naming the notification, for a payload too short for its
// record or with a name or text not ended within its field and the payload.
bool ChatNoticeRead (u32 kind, const void * payload, unsigned bytes, ChatNotice * notice);

//============================================================================
// The log's state
//============================================================================
// Null before ChatInitialize and after ChatShutdown.
CtChatLog *       ChatLogGet ();
const ChatHooks & ChatGetHooks ();
void              ChatBroadcast (u32 msgId, void * record);

// The log's handler of the authentication service's notifications (EVENT_POST).
void ChatWhisperOnPost (const EventInfo * info, const void * data);
// Shows the queued whispers in arrival order and empties the queue.
void ChatWhisperDeliverQueued (CtChatLog * log);
// Frees the queued whispers and forgets the recent whisperers.
void ChatWhisperFree (CtChatLog * log);
