// Chat: which chat channels the client shows.
// LEAST STAND-IN: the channel visibility rule only; the chat client brings the channels themselves.
#include "Game/Chat/Chat.h"

// A channel the servers use internally; the player never sees it.
#define CHAT_CHANNEL_HIDDEN 7

bool ChatChannelIsVisible (u32 code) {
    return code != CHAT_CHANNEL_HIDDEN;
}
