// TextTest: the string count rule and the strings a build gives for embedded, unknown and string-file ids.
#include "Engine/Text/Text.h"

#include "Game/Const/Const.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

const char * const s_table[] = { "first", "second text", "", nullptr };

class TextTest : public ::testing::Test {
protected:
    void SetUp () override { TextResetForTest(); }
    void TearDown () override { TextResetForTest(); }
};

TEST_F(TextTest, TheCountMayBeSetAgainOnlyUnchanged) {
    TextSetStringCount(100, s_table);
    TextSetStringCount(100, s_table);
    EXPECT_EQ(100u, TextGetStringCount());
    EXPECT_ASSERTION(TextSetStringCount(101, s_table), "!context->strCount || (context->strCount == count)");
}

TEST_F(TextTest, BuildGivesTheEmbeddedTextsAfterTheStringFiles) {
    EXPECT_STREQ(L"", TextBuild(100)) << "nothing before the table is known";

    TextSetStringCount(100, s_table);
    struct Case {
        u32             textId;
        const wchar_t * text;
    };
    const Case cases[] = {
        { 0, L"" },             // string files are not read yet
        { 99, L"" },
        { 100, L"first" },
        { 101, L"second text" },
        { 102, L"" },
        { 103, L"" },           // past the table's end
        { 0xFFFFFFFF, L"" },
    };
    for (const Case & c : cases)
        EXPECT_STREQ(c.text, TextBuild(c.textId)) << c.textId;
}

TEST_F(TextTest, TheStartUpTableIsCountedToItsEnd) {
    TextSetStringCount(100298, ConstTxtEmbGetTable());
    EXPECT_STREQ(L"Valdren", TextBuild(100298 + 27));
    EXPECT_STREQ(L"OK", TextBuild(100298 + 55));
    EXPECT_STRNE(L"", TextBuild(100298 + CONST_TXT_EMB_COUNT - 1));
    EXPECT_STREQ(L"", TextBuild(100298 + CONST_TXT_EMB_COUNT));
}

TEST_F(TextTest, EachThreadBuildsIntoItsOwnBuffer) {
    TextSetStringCount(10, s_table);
    const wchar_t * mine = TextBuild(10);
    std::thread     other([] { TextBuild(11); });
    other.join();
    EXPECT_STREQ(L"first", mine);
}

}  // namespace
