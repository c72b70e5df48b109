// Text: the text context's string count and embedded texts, and building the string of a text id.
// LEAST STAND-IN: embedded texts only; the coded-text system reads the string files and builds coded
// strings with their parameters.
#include "Engine/Text/Text.h"
#include "Engine/Text/TextForTest.h"

#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"

// Longest string a build returns, terminator included.
#define TEXT_BUILD_CHARS 1024

struct TextContext {
    unsigned             strCount;
    const char * const * embedded;
    unsigned             embeddedCount;
};

static TextContext s_context;

// Each thread builds into its own buffer, so builds on different threads
// never overwrite each other's results.
static thread_local wchar_t s_buildBuffer[TEXT_BUILD_CHARS];

static TextContext * GetContext () {
    return &s_context;
}

void TextSetStringCount (unsigned count, const char * const * table) {
    TextContext * context = GetContext();
    ASSERT(!context->strCount || (context->strCount == count));
    context->strCount      = count;
    context->embedded      = table;
    context->embeddedCount = 0;
    // The table ends with a null entry.
    if (table) {
        while (table[context->embeddedCount])
            ++context->embeddedCount;
    }
}

unsigned TextGetStringCount () {
    return GetContext()->strCount;
}

const wchar_t * TextBuild (u32 textId) {
    const TextContext * context = GetContext();
    s_buildBuffer[0]            = 0;
    // Ids below the string count name strings of the string files, which
    // are not read yet; the ids after them name the embedded texts.
    if (context->embedded && textId >= context->strCount) {
        u32 index = textId - context->strCount;
        if (index < context->embeddedCount)
            OsStrToWide(s_buildBuffer, context->embedded[index], TEXT_BUILD_CHARS);
    }
    return s_buildBuffer;
}

void TextResetForTest () {
    s_context = TextContext();
}
