// GmChatText: the scripts a chat line may use in the player's region, checked before the line is sent.
// Player text is outside data: every character of any value is classed, none is asserted on.
#include "Net/GameLib/GmChatText.h"
#include "Base/Rtl/Assert.h"
#include "Base/Services/CharTable.h"

#include <atomic>

namespace {

struct ChatMask {
    u32 ranges;      // bit n: character range n (SpaceFindCharRange) allowed
    u8  ideographs;  // ideograph class bits accepted in range 11
};

constexpr u32 Bits (u32 first, u32 last) {
    return ((last >= 31 ? 0xFFFFFFFFu : (1u << (last + 1)) - 1)) & ~((1u << first) - 1);
}
constexpr u32 B (u32 n) { return 1u << n; }

const unsigned RANGE_IDEOGRAPHS = 11;

const ChatMask s_chatMasks[] = {
    { Bits(1, 4), 0 },
    { B(1) | B(2) | B(4) | B(5) | B(6) | B(10) | B(11) | B(12) | B(13) | B(14) | B(16), 0x03 },
    { Bits(1, 4), 0 },
    { B(1) | B(2) | B(4) | B(5) | B(6) | B(9) | B(11) | B(13) | B(14) | B(16), 0x10 },
    { Bits(1, 8) | B(11) | B(13) | B(14) | B(15) | B(16), 0x0C },
    { B(1) | B(2) | B(4) | B(6) | B(11) | B(13) | B(14) | B(16), 0xC0 },
    { B(1) | B(2) | B(4) | B(6) | B(11) | B(13) | B(14) | B(16), 0xC0 },
    { Bits(0, CHAR_RANGES - 1), 0xFF },
};
const ChatMask s_unrestricted = { Bits(0, CHAR_RANGES - 1), 0xFF };

// The last character classed and its range, packed in one word so that a
// reader on another thread never pairs one character with another's range:
// bits 0-15 the character, bits 16-31 the range + 1 (0: nothing cached).
std::atomic<u32> s_rangeCache;

int FindRangeCached (wchar_t ch) {
    // Most chat is printable ASCII: it needs neither the search nor the cache.
    if (ch >= 0x20 && ch <= 0x7E)
        return 1;
    u32 cached = s_rangeCache.load(std::memory_order_relaxed);
    if ((cached >> 16) && (wchar_t)(cached & 0xFFFF) == ch)
        return (int)(cached >> 16) - 1;
    int range = SpaceFindCharRange(ch);
    s_rangeCache.store(((u32)(range + 1) << 16) | (u16)ch, std::memory_order_relaxed);
    return range;
}

} // namespace

unsigned GmChatTextSanitize (wchar_t * dst, const wchar_t * src, unsigned maxDstChars, unsigned region,
                             bool unrestricted, unsigned * failureFlags) {
    ASSERT(dst);
    ASSERT(maxDstChars);
    ASSERT(src);
    ASSERT(failureFlags);

    const ChatMask & mask = unrestricted ? s_unrestricted
                                         : s_chatMasks[region < arrsize(s_chatMasks) ? region : 0];
    unsigned failed = 0;
    unsigned i      = 0;
    for (; i < maxDstChars; ++i) {
        wchar_t ch = src[i];
        dst[i]     = ch;
        if (!ch)
            break;
        int range = FindRangeCached(ch);
        if (range <= 0) {
            dst[i] = L'#';
            failed |= CHAT_TEXT_FAIL_CONTROL;
        }
        else if ((unsigned)range == RANGE_IDEOGRAPHS ? !(CharGetCjkClass(ch) & mask.ideographs)
                                                       : !(mask.ranges & (1u << range))) {
            dst[i] = L'#';
            failed |= CHAT_TEXT_FAIL_SCRIPT;
        }
    }
    if (i == maxDstChars) {
        dst[maxDstChars - 1] = 0;
        failed |= CHAT_TEXT_FAIL_TOO_LONG;
    }
    *failureFlags = failed;
    return failed ? GM_CHAT_TEXT_REFUSED : 0;
}
