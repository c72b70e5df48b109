// Chat: which chat channels the client shows.
#include "Game/Chat/Chat.h"

// A channel the servers use internally; the player never sees it.
#define CHAT_CHANNEL_HIDDEN 7

bool ChatChannelIsVisible (u32 code) {
    return code != CHAT_CHANNEL_HIDDEN;
}
