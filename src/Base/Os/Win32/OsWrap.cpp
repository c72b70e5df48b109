// OsWrap: where a line of ANSI text breaks to fit a width.
#include "Base/Os/Win32/OsText.h"
#include "Base/Rtl/Assert.h"

namespace {
struct LeadRange {
    u8 first, last;
};
struct LeadPage {
    unsigned        codePage;
    const LeadRange ranges[3];
};
}

// The lead-byte ranges of the double-byte ANSI code pages, as the system's
// code-page tables give them; unused ranges are empty (first above last).
static const LeadPage s_leadPages[] = {
    { 932,  { { 0x81, 0x9F }, { 0xE0, 0xFC }, { 1, 0 } } },          // Japanese (Shift-JIS)
    { 936,  { { 0x81, 0xFE }, { 1, 0 }, { 1, 0 } } },                // simplified Chinese (GBK)
    { 949,  { { 0x81, 0xFE }, { 1, 0 }, { 1, 0 } } },                // Korean (unified Hangul)
    { 950,  { { 0x81, 0xFE }, { 1, 0 }, { 1, 0 } } },                // traditional Chinese (Big5)
    { 1361, { { 0x84, 0xD3 }, { 0xD8, 0xDE }, { 0xE0, 0xF9 } } },    // Korean (Johab)
};

bool OsWindowIsLeadByte (unsigned codePage, u8 byte) {
    for (const LeadPage & page : s_leadPages) {
        if (page.codePage != codePage)
            continue;
        for (const LeadRange & range : page.ranges) {
            if (byte >= range.first && byte <= range.last)
                return true;
        }
        return false;
    }
    return false;
}

// Pages whose text breaks at any character rather than at blanks.
static bool BreaksAnywhere (unsigned codePage) {
    return codePage == 932 || codePage == 949 || codePage == 950 || codePage == 936;
}

unsigned OsWindowWrapLine (const char * line, unsigned lineBytes, unsigned fitChars, unsigned codePage) {
    ASSERT(line);
    unsigned cut   = 0;
    unsigned first = 0;     // bytes of the first character: where the second one starts
    for (unsigned chars = 0; chars < fitChars && cut < lineBytes; ++chars) {
        cut += OsWindowIsLeadByte(codePage, (u8)line[cut]) && cut + 1 < lineBytes ? 2 : 1;
        if (!chars)
            first = cut;
    }
    if (cut >= lineBytes)
        return lineBytes;
    if (!cut) {
        // Nothing fits: one character anyway, or a caller stepping through
        // the text by next would never move on.
        return OsWindowIsLeadByte(codePage, (u8)line[0]) && lineBytes > 1 ? 2 : 1;
    }
    if (!BreaksAnywhere(codePage)) {
        for (unsigned pos = cut; pos >= first; --pos) {
            if (line[pos] == ' ')
                return pos;
        }
    }
    return cut;
}

const char * OsWindowNextLine (const char * text, unsigned drawnBytes) {
    ASSERT(text);
    const char * next = text + drawnBytes;
    while (*next == ' ')
        ++next;
    if (*next == '\n')
        ++next;
    return next;
}
