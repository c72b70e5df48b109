// CommCli: the communication client: a typed chat line's road to the game server, the ring of the texts sent, and
// coded texts put into the chat window.
#pragma once

#include "Base/Rtl/Types.h"

// The texts sent most recently are kept in this many slots; the server names
// one by its slot index (message 262) to have it passed on.
#define COMM_CLI_HISTORY 16

// The UI broadcast of a line for the chat window (FrameBroadcast, data a
// CommCliTextMsg; the text lives only during the broadcast).
#define COMM_CLI_MSG_TEXT 0x1000007f

struct CommCliTextMsg {
    u32             channel;
    const wchar_t * text;
};

// Stores a copy of the text in the next slot of the ring (freeing the one
// there), then sends it with the channel in message 100 on the game
// connection; at most its first 137 characters leave. Without a game
// connection the copy is still stored and nothing is sent.
void CommCliSend (const wchar_t * text, u32 channel);
// Frees the kept texts; the next text goes into the slot after the last used.
void CommCliClearHistory ();
// Frees the kept texts; the next text goes into slot 0.
void CommCliReset ();

// Message 262: the kept text of the slot is passed on to the authentication
// service. An empty slot is ignored; an index beyond the ring is refused.
void CommCliPassOnText (u32 slot);

// The coded text, with its player-name references resolved, to the chat
// window on the channel (COMM_CLI_MSG_TEXT). The text must be a valid coded
// text (asserted): callers build it or have checked what the server sent.
void CommCliPostCodedText (u32 channel, const wchar_t * codedText);

// The string id that explains a result code of a chat or friend request.
u32  CommCliGetResultText (u32 code);

// The coded name of a player id, or null; the character client's is handed
// over at start-up, which keeps the two modules apart.
typedef const wchar_t * (*CommCliPlayerNameProc)(u32 playerId);
void CommCliSetPlayerNameProc (CommCliPlayerNameProc proc);
