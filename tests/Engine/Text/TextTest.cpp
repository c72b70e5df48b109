// TextTest: tests of the string count rule and of the strings a build gives.
#include "Engine/Text/Text.h"
#include "Engine/Text/TextForTest.h"

#include "Base/Rtl/Product.h"
#include "Game/Const/Const.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <thread>

namespace {

const char * const s_table[] = { "first", "second text", "", nullptr };

// The strings per string file of the tests' own table, and of the main
// context, which hands the text system the embedded texts at start-up.
const u32 TEST_STRING_COUNT     = 100;
const u32 STARTUP_STRING_COUNT  = 100298;

// An embedded text (ASCII) as the build gives it.
std::wstring Widen (const char * text) {
    return std::wstring(text, text + strlen(text));
}

class TextTest : public ::testing::Test {
protected:
    void SetUp () override { TextResetForTest(); }
    void TearDown () override { TextResetForTest(); }
};

TEST_F(TextTest, TheCountMayBeSetAgainOnlyUnchanged) {
    TextSetStringCount(TEST_STRING_COUNT, s_table);
    TextSetStringCount(TEST_STRING_COUNT, s_table);
    EXPECT_EQ(TEST_STRING_COUNT, TextGetStringCount());
    EXPECT_ASSERTION(TextSetStringCount(TEST_STRING_COUNT + 1, s_table),
                     "!context->strCount || (context->strCount == count)");
}

TEST_F(TextTest, BuildGivesTheEmbeddedTextsAfterTheStringFiles) {
    EXPECT_STREQ(L"", TextBuild(TEST_STRING_COUNT)) << "nothing before the table is known";

    TextSetStringCount(TEST_STRING_COUNT, s_table);
    struct Case {
        u32             textId;
        const wchar_t * text;
    };
    const Case cases[] = {
        { 0, L"" },                             // string files are not read yet
        { TEST_STRING_COUNT - 1, L"" },
        { TEST_STRING_COUNT + 0, L"first" },
        { TEST_STRING_COUNT + 1, L"second text" },
        { TEST_STRING_COUNT + 2, L"" },
        { TEST_STRING_COUNT + 3, L"" },         // past the table's end
        { 0xFFFFFFFF, L"" },
    };
    for (const Case & c : cases)
        EXPECT_STREQ(c.text, TextBuild(c.textId)) << c.textId;
}

TEST_F(TextTest, TheStartUpTableIsCountedToItsEnd) {
    TextSetStringCount(STARTUP_STRING_COUNT, ConstTxtEmbGetTable());
    for (u32 textId = 0; textId < CONST_TXT_EMB_COUNT; ++textId)
        EXPECT_EQ(Widen(ConstTxtEmbGet(textId)), TextBuild(STARTUP_STRING_COUNT + textId)) << textId;
    EXPECT_EQ(Widen(PRODUCT_TITLE), TextBuild(STARTUP_STRING_COUNT + CONST_TXT_EMB_COUNT - 1));
    EXPECT_STREQ(L"", TextBuild(STARTUP_STRING_COUNT + CONST_TXT_EMB_COUNT));
}

TEST_F(TextTest, EachThreadBuildsIntoItsOwnBuffer) {
    TextSetStringCount(TEST_STRING_COUNT, s_table);
    const wchar_t * mine = TextBuild(TEST_STRING_COUNT);
    std::thread     other([] { TextBuild(TEST_STRING_COUNT + 1); });
    other.join();
    EXPECT_STREQ(L"first", mine);
}

}  // namespace
