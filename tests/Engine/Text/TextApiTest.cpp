// TextApiTest: the build operations and their temporary buffers.
#include "Engine/Text/Text.h"

#include "TextTestWorld.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

std::wstring ApiWords (const wchar_t * coded) {
    return coded ? std::wstring(coded) : std::wstring(L"<null>");
}

class TextApiFixture : public ::testing::Test {
protected:
    TextApiFixture () : scratch(L"TextApi") { TextSetStringCount(TEXT_STRING_COUNT, nullptr); }

    CTextScratch scratch;
};

TEST_F(TextApiFixture, TwoBuildsOfAFrameSurviveAThird) {
    const wchar_t * first  = TextBuild(5);
    const wchar_t * second = TextBuild(0x7F00);
    const wchar_t * third  = TextBuild(100297);
    EXPECT_EQ(ApiWords(first), TextWordsOfRef(5));
    EXPECT_EQ(ApiWords(second), TextWordsOfRef(0x7F00));
    EXPECT_EQ(ApiWords(third), TextWordsOfRef(100297));
    // After the frame the buffers are reused, not allocated anew.
    TextFrameCleanup();
    const wchar_t * next = TextBuild(6);
    EXPECT_TRUE(next == first || next == second || next == third);
    EXPECT_EQ(ApiWords(next), TextWordsOfRef(6));
}

TEST_F(TextApiFixture, ConcatOfAnEmptyStringIsTheBuild) {
    const u32 ids[] = { 0, 5, 0x7EFF, 0x7F00, 100297 };
    for (u32 id : ids)
        EXPECT_EQ(ApiWords(TextConcat(L"", id)), ApiWords(TextBuild(id))) << "id " << id;
    TextFrameCleanup();
}

TEST_F(TextApiFixture, JoinedReferencesHaveOneConcatenationWordBetween) {
    const std::wstring joined = TextWordsOfRef(5) + L'\x0002' + TextWordsOfRef(6);
    EXPECT_EQ(ApiWords(TextConcat(TextBuild(5), 6)), joined);
    EXPECT_EQ(ApiWords(TextConcatCoded(TextBuild(5), TextBuild(6))), joined);

    TextBuffer buffer;
    EXPECT_EQ(ApiWords(TextAppend(&buffer, 5)), TextWordsOfRef(5));
    EXPECT_EQ(ApiWords(TextAppend(&buffer, 6)), joined);
    EXPECT_EQ(ApiWords(TextBuildInto(&buffer, 6)), TextWordsOfRef(6));
    TextFrameCleanup();
}

const wchar_t * ApiResolveInvalid (u32) {
    return L"\x0003" L"x";
}

TEST_F(TextApiFixture, MarkupResolvedIntoAnInvalidStringIsAReferenceToStringZero) {
    const wchar_t * coded = TextBuildParams(5, TEXT_PARAM_REF1, 77u, TEXT_PARAM_END);
    EXPECT_EQ(ApiWords(TextBuildFromMarkup(coded, TEXT_PARAM_REF1, TEXT_PARAM_REF3, ApiResolveInvalid)),
              TextWordsOfRef(0));
    TextFrameCleanup();
}

TEST_F(TextApiFixture, LanguageAndGenderOutOfRangeAreRefused) {
    CTestLogCapture log;
    TextSetLanguage(3);
    TextSetLanguage(TEXT_LANGUAGES);
    EXPECT_EQ(TextGetLanguage(), 3u);
    TextSetGender(2);
    EXPECT_EQ(log.Count(L"refused"), 2);
}

}  // namespace
