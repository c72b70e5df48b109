// GmChatText: the scripts a chat line may use in the player's region, checked before the line is sent.
#pragma once

#include "Base/Rtl/Types.h"

// failureFlags bits.
enum {
    CHAT_TEXT_FAIL_TOO_LONG = 0x01,  // cut to fit the destination
    CHAT_TEXT_FAIL_CONTROL  = 0x02,  // a control character or one of no known script
    CHAT_TEXT_FAIL_SCRIPT   = 0x08,  // a script the region does not allow
};

#define GM_CHAT_TEXT_REFUSED 138

// Copies src into dst (at most maxDstChars characters with the terminator),
// writing '#' for each refused character. An unrestricted check allows every
// script but still refuses control characters and characters of no known
// script. Regions 8 and above read as 0. Returns 0, or GM_CHAT_TEXT_REFUSED
// when any failure bit is set.
unsigned GmChatTextSanitize (wchar_t * dst, const wchar_t * src, unsigned maxDstChars, unsigned region,
                             bool unrestricted, unsigned * failureFlags);
