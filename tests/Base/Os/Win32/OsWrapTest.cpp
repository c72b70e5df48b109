// OsWrapTest: tests of line breaking and the code pages' lead bytes.
#include "Base/Os/Win32/OsText.h"

#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

namespace {

TEST(OsWindowText, WrapLineTable) {
    struct Case {
        const char * line;
        unsigned     fitChars;
        unsigned     codePage;
        unsigned     expected;
    };
    const Case cases[] = {
        { "hello world foo", 15, 1252, 15 },        // all fit
        { "hello world foo", 40, 1252, 15 },
        { "hello world foo", 13, 1252, 11 },        // back to the last blank
        { "hello world foo", 11, 1252, 11 },        // the blank right after the fitting part
        { "hello world foo", 5, 1252, 5 },
        { "hello world foo", 4, 1252, 4 },          // no blank before: cut inside the word
        { "a bcdef", 4, 1252, 1 },                  // a blank at the second character is taken
        { " abcdef", 3, 1252, 3 },                  // but never one before it
        { "abcdef", 0, 1252, 1 },                   // nothing fits: one character anyway
        { "", 0, 1252, 0 },
        // Japanese breaks at the last character that fits, double-byte characters kept whole.
        { "ab \x82\xa0\x82\xa2\x82\xa4", 4, 932, 5 },
        { "ab \x82\xa0\x82\xa2\x82\xa4", 5, 932, 7 },
        { "\x82\xa0\x82\xa2", 0, 932, 2 },
        { "ab \x82\xa0\x82\xa2\x82\xa4", 4, 1252, 2 }, // the same bytes on a western page
        // Korean, traditional and simplified Chinese also break anywhere.
        { "\xb0\xa1 \xb0\xa1\xb0\xa1", 3, 949, 5 },
        { "ab cd", 4, 950, 4 },
        { "ab cd", 4, 936, 4 },
    };
    for (const Case & c : cases) {
        unsigned bytes = (unsigned)strlen(c.line);
        EXPECT_EQ(c.expected, OsWindowWrapLine(c.line, bytes, c.fitChars, c.codePage))
            << "\"" << c.line << "\" fit " << c.fitChars << " cp " << c.codePage;
    }
}

TEST(OsWindowText, NextLineTable) {
    struct Case {
        const char * text;
        unsigned     drawn;
        const char * rest;
    };
    const Case cases[] = {
        { "ab  cd", 2, "cd" },
        { "ab\ncd", 2, "cd" },
        { "ab \ncd", 2, "cd" },
        { "ab\n\ncd", 2, "\ncd" },      // only one line feed is stepped over
        { "ab", 2, "" },
        { "ab\tcd", 2, "\tcd" },        // only spaces are blanks
    };
    for (const Case & c : cases)
        EXPECT_STREQ(c.rest, OsWindowNextLine(c.text, c.drawn)) << c.text;
}

TEST(OsWindowText, LeadBytesAreTheSystemsOwn) {
    for (unsigned codePage : { 932u, 936u, 949u, 950u, 1361u, 1252u, 1251u, 437u }) {
        if (!IsValidCodePage(codePage))
            continue;
        for (unsigned byte = 0; byte < 256; ++byte) {
            EXPECT_EQ(IsDBCSLeadByteEx(codePage, (BYTE)byte) != 0, OsWindowIsLeadByte(codePage, (u8)byte))
                << "code page " << codePage << " byte " << byte;
        }
    }
}

}  // namespace
