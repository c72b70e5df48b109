// OsClipboardTest: tests of text through the real clipboard, the reader's limit and terminator.
#include "Base/Os/Win32/OsClipboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "TestUtil.h"

namespace {

TEST(OsClipboard, TextRoundTrips) {
    const wchar_t text[] = L"Valdren \u00e9\u4e2d";
    OsClipboardSetText(text);

    TArray<wchar_t> got;
    OsClipboardGetText(256, &got);
    ASSERT_EQ(got.Count(), (unsigned) wcslen(text) + 1);
    EXPECT_STREQ(got.Data(), text);

    // The reader takes at most maxChars - 1 characters and always counts a terminator.
    TArray<wchar_t> cut;
    OsClipboardGetText(4, &cut);
    ASSERT_EQ(cut.Count(), 4u);
    EXPECT_STREQ(cut.Data(), L"Val");

    TArray<wchar_t> one;
    OsClipboardGetText(1, &one);
    ASSERT_EQ(one.Count(), 1u);
    EXPECT_EQ(one[0], 0);
}

TEST(OsClipboard, EmptyTextIsATerminatorOnlyBlock) {
    OsClipboardSetText(L"");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    const wchar_t * block = (const wchar_t *) GlobalLock(data);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(GlobalSize(data), sizeof(wchar_t));
    EXPECT_EQ(block[0], 0);
    GlobalUnlock(data);
    CloseClipboard();

    TArray<wchar_t> got;
    OsClipboardGetText(16, &got);
    ASSERT_EQ(got.Count(), 1u);
    EXPECT_EQ(got[0], 0);
}

TEST(OsClipboard, Assertions) {
    TArray<wchar_t> full;
    full.Add(L'a');
    EXPECT_ASSERTION(OsClipboardGetText(8, &full), "!text->Count()");
    EXPECT_ASSERTION(OsClipboardGetText(0, &full), "maxChars");
    EXPECT_ASSERTION(OsClipboardGetText(8, nullptr), "text");
    EXPECT_ASSERTION(OsClipboardSetText(nullptr), "text");
}

}  // namespace
