// CtFilter: the chat filter that cleans a chat text in place before it is shown.
#pragma once

#include "Base/Rtl/Types.h"

// The player's own word lists: this file of the user data folder.
#define CT_FILTER_USER_FILE L"ChatFilter.ini"

// Cleans the writable, terminated text in place: the network layer's fixed
// filter first, then the player's word lists from CT_FILTER_USER_FILE, then,
// for a non-zero level, the word lists of the message-of-the-day file. A word
// list either empties the whole text (suppress) or overwrites the word with
// '-' (censor). The level is the filter level the caller was given
// (PrefGetRegionMode for the chat log). Runs on the game context's thread.
void ChatFilterApply (wchar_t * text, unsigned level);
