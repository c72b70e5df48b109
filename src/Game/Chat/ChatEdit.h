// ChatEdit: what the chat window's edit line keeps beyond one window's life: the history of sent lines, the unfinished message and whisper name, the recent whisper partners and the names offered for whispers.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Lines the history keeps; the oldest goes first.
#define CHAT_EDIT_HISTORY_LINES   50
// Whisper partners kept, most recent first.
#define CHAT_EDIT_PARTNERS        8
// A partner's name, terminator included.
#define CHAT_EDIT_NAME_CHARS      20

// Broadcast when the names offered for whispers change; the record is the
// packed set itself (const TArray<wchar_t> *): one terminated coded string
// per name, one after another.
#define CHAT_EDIT_MSG_NAMES       0x1000007Eu

//============================================================================
// The text routine
//============================================================================
// Copies source into dest up to, not including, the first '(' or '[' (or its
// end), without the white space that ends that part; at most
// destCharCount - 1 characters, always terminated. 'Name (Hero)' gives 'Name'.
void ChatCopyText (wchar_t * dest, const wchar_t * source, unsigned destCharCount);

//============================================================================
// The module's life (all of it on the game context's thread)
//============================================================================
// The chat module's start: resets the edit line, takes the friend list's
// notifications (EVENT_POST) on the current event context and empties both
// unfinished texts.
void ChatEditInitialize ();
// Frees the history, the partners and the name set, empties both unfinished
// texts and stops taking the notifications.
void ChatEditReset ();

//============================================================================
// History of sent lines
//============================================================================
// The line stepping shows now is not added again; an empty text is fatal.
void            ChatEditHistoryAdd (const wchar_t * text);
// The first step shows the newest line, later ones older lines; the oldest
// is shown again once reached. Null when there is none.
const wchar_t * ChatEditHistoryOlder ();
// The line after the one shown; null when none follows (the edit line then
// shows the unfinished text).
const wchar_t * ChatEditHistoryNewer ();
// Stepping starts again from the newest line.
void            ChatEditHistoryReset ();

//============================================================================
// The unfinished message and whisper name, kept while the window is closed
//============================================================================
void ChatEditStoreMessageFragment (const wchar_t * text, bool hadFocus);
void ChatEditStoreWhisperFragment (const wchar_t * text, bool hadFocus);
// Copies the stored text, terminator included, and its flag; the store keeps them.
void ChatEditGetMessageFragment (TArray<wchar_t> * text, bool * hadFocus);
void ChatEditGetWhisperFragment (TArray<wchar_t> * text, bool * hadFocus);

//============================================================================
// Whisper partners and the names offered for whispers
//============================================================================
// Copies the packed name set (see CHAT_EDIT_MSG_NAMES).
void            ChatEditGetEncodedTexts (TArray<wchar_t> * set);
// The most recent partner's name; null when there is none.
const wchar_t * ChatEditGetLastWhisperName ();
// The game view's dialog is shown: partners and names follow the game from now on.
void            ChatEditEnable ();
// The dialog is gone: partners and names stay as they are.
void            ChatEditDisable ();
// Party, guild and similar changes reached the UI: the names are built again.
void            ChatEditFlushPending ();
// A whisper was accepted or confirmed: the partner goes to the front.
void            ChatEditAddWhisperPartner (const wchar_t * name);
