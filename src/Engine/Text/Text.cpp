// Text: the text context's string count and security bits, and building a reference to a string.
// LEAST STAND-IN: a bare reference only; the coded-text system builds, checks and decodes coded strings.
#include "Engine/Text/Text.h"
#include "Engine/Text/TextForTest.h"

#include "Base/Rtl/Assert.h"

struct TextStandInContext {
    unsigned    strCount;
    const u32 * securityBits;
};

static TextStandInContext s_context;

// Each thread builds into its own buffer, so builds on different threads
// never overwrite each other's results.
static thread_local wchar_t s_buildBuffer[4];

void TextSetStringCount (unsigned count, const u32 * securityBits) {
    TextStandInContext * context = &s_context;
    ASSERT(!context->strCount || (context->strCount == count));
    context->strCount     = count;
    context->securityBits = securityBits;
}

const wchar_t * TextBuild (u32 stringId) {
    // The id in base 0x7F00, most significant digit first.
    wchar_t digits[3];
    unsigned count = 0;
    do {
        digits[count++] = (wchar_t)(WORD_VALUE_BASE + stringId % TEXT_VALUE_RADIX);
        stringId /= TEXT_VALUE_RADIX;
    } while (stringId);
    for (unsigned i = 0; i < count; ++i)
        s_buildBuffer[i] = (wchar_t)(digits[count - 1 - i] | (i + 1 < count ? WORD_BIT_MORE : 0));
    s_buildBuffer[count] = TERM_FINAL;
    return s_buildBuffer;
}

void TextResetForTest () {
    s_context = TextStandInContext();
}
