// Chat: the chat module's life and its log: the last lines the chat window showed, the channels the player hides, chat dumps to text files, and the whispers and chat notices of the authentication service turned into chat lines.
#pragma once

#include "Base/Rtl/Types.h"

// Comm types (chat channel classes) 0..COMM_TYPES-1.
#define COMM_TYPES              15
// Lines the log keeps; the oldest goes first.
#define CHAT_LOG_LINES          512
// What ChatChannelGetHidePref answers for a comm type no preference hides.
#define CHAT_HIDE_PREF_NONE     108

// The chat window's tip broadcast (FrameBroadcast, data a ChatMsgTip that
// lives only during the call): a whisper was refused with result 231.
#define CHAT_MSG_TIP            0x1000014Bu
struct ChatMsgTip {
    u32 value;
    u32 remaining;
    u32 kind;
};
static_assert(sizeof(ChatMsgTip) == 12, "the tip record is 12 bytes");

//============================================================================
// What the log asks of the modules above it
//
// The preferences use the chat module (ChatChannelIsVisible), so their
// getters are handed over at start-up; a null member reads as 0.
//============================================================================
struct ChatHooks {
    u32      (*prefGetFlag)(unsigned pref);
    // The chat filter's level for received whispers.
    unsigned (*prefGetRegionMode)();
};
// The table must outlive the chat module; null takes the calls back.
void ChatSetHooks (const ChatHooks * hooks);

//============================================================================
// The module's life (all of it on the game context's thread)
//============================================================================
// Creates the log when there is none (empty, whisper delivery off) and takes
// the authentication service's chat notifications (EVENT_POST) on the current
// event context; then starts the chat edit line afresh.
void ChatInitialize ();
// Frees the log, its queued whispers and its recent whisperers and stops
// taking the notifications; then resets the chat edit line.
void ChatShutdown ();

//============================================================================
// The log
//============================================================================
// Keeps a copy of the coded text with its comm type and the real time now,
// in place of the oldest line once CHAT_LOG_LINES are kept. Nothing happens
// before ChatInitialize; type 7 is never kept; a null text is fatal.
void            ChatLogAddText (const wchar_t * text, u32 commType);
// From *cursor (0 for the oldest line) the next kept line: its text (the
// log's own, valid until the line is replaced), type and real time, with
// *cursor moved past it. At the end null, type COMM_TYPES and time 0.
// cursor and commType are required; time may be null.
const wchar_t * ChatLogEnum (u32 * cursor, u32 * commType, u64 * time);

// Whether the player's preference hides the comm type; false for a type no
// preference hides. A type of COMM_TYPES or more is fatal here and below.
bool ChatChannelIsHidden (u32 commType);
// The preference that hides the type, or CHAT_HIDE_PREF_NONE.
u32  ChatChannelGetHidePref (u32 commType);
// Every channel code but 7 is shown.
bool ChatChannelIsVisible (u32 code);

// Writes the lines of the channels not hidden, oldest first, to the next
// numbered file "vd%03u.txt" of the folder "ChatDumps" in the user data
// folder, as UTF-16LE text with CR LF line ends and a final 0 unit, and posts
// the file's path on the chat (channel 10). Nothing is written when no line
// is shown. The lines are decoded first: the file may be written after the
// call returns.
void ChatLogDumpVisible ();

//============================================================================
// Whisper delivery
//============================================================================
// Whispers are shown from now on, first those that came while delivery was
// off, in arrival order. The log must exist (asserted).
void ChatLogEnable ();
// Whispers received from now on are kept until ChatLogEnable.
void ChatLogDisable ();
