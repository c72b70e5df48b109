// OsStrTest: tests of wide and ANSI conversions: fitting, cutting, terminating, refused sizes.
#include "Base/Os/Win32/OsStr.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

TEST(OsStr, NarrowCutToFit) {
    char dest[4];
    memset(dest, 'x', sizeof(dest));
    EXPECT_EQ(OsStrToNarrow(dest, L"0123456789", sizeof(dest)), 3u);
    EXPECT_STREQ(dest, "012");
}

TEST(OsStr, NarrowExactFitAndEmpty) {
    char dest[4];
    EXPECT_EQ(OsStrToNarrow(dest, L"abc", sizeof(dest)), 3u);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(OsStrToNarrow(dest, L"", sizeof(dest)), 0u);
    EXPECT_STREQ(dest, "");
    // Room for the terminator only.
    EXPECT_EQ(OsStrToNarrow(dest, L"abc", 1), 0u);
    EXPECT_STREQ(dest, "");
}

TEST(OsStr, WideCutToFitAndExactFit) {
    wchar_t dest[4];
    wmemset(dest, L'x', 4);
    EXPECT_EQ(OsStrToWide(dest, "0123456789", 4), 3u);
    EXPECT_STREQ(dest, L"012");
    EXPECT_EQ(OsStrToWide(dest, "abc", 4), 3u);
    EXPECT_STREQ(dest, L"abc");
    EXPECT_EQ(OsStrToWide(dest, "", 4), 0u);
    EXPECT_STREQ(dest, L"");
}

TEST(OsStr, RoundTripThroughTheCodePage) {
    // e acute exists in every Western code page; skip where it does not.
    const wchar_t text[] = L"caf\u00e9 au lait";
    BOOL          lossy  = FALSE;
    char          probe[32];
    WideCharToMultiByte(CP_ACP, 0, text, -1, probe, sizeof(probe), nullptr, &lossy);
    if (lossy)
        GTEST_SKIP() << "the ANSI code page has no e acute";
    char    narrow[32];
    wchar_t wide[32];
    size_t  narrowChars = OsStrToNarrow(narrow, text, sizeof(narrow));
    EXPECT_EQ(OsStrToWide(wide, narrow, 32), wcslen(text));
    EXPECT_EQ(narrowChars, strlen(narrow));
    EXPECT_STREQ(wide, text);
}

TEST(OsStr, UnboundedSizeIsRefused) {
    char    narrow[4];
    wchar_t wide[4];
    EXPECT_ASSERTION(OsStrToNarrow(narrow, L"x", (size_t)-1), "destChars != (size_t)-1");
    EXPECT_ASSERTION(OsStrToWide(wide, "x", (size_t)-1), "destChars != (size_t)-1");
}
