// LangTest: tests of the supported languages and the fall-back through the system language.
#include "Game/Lang/Lang.h"
#include "Game/Lang/LangForTest.h"

#include "Base/Os/Win32/OsLocale.h"

#include <gtest/gtest.h>

namespace {

class LangTest : public ::testing::Test {
protected:
    void TearDown () override { LangSetSystemLanguageForTest(-1); }
};

TEST_F(LangTest, ResolveTable) {
    struct Case {
        int asked;
        int system;
        int expected;
    };
    const Case cases[] = {
        { 0, 3, 0 },
        { 5, 3, 5 },
        { 7, 3, 7 },
        { 6, 3, 3 },    // no texts of its own: the system's
        { 8, 4, 4 },
        { -1, 2, 2 },
        { 11, 7, 7 },
        { 6, 6, 0 },    // neither is supported: English
        { 9, 10, 0 },
        { 100, 8, 0 },
    };
    for (const Case & c : cases) {
        LangSetSystemLanguageForTest(c.system);
        EXPECT_EQ(c.expected, LangResolve(c.asked)) << c.asked << " on a system of " << c.system;
    }
}

TEST_F(LangTest, SupportedLanguages) {
    const bool supported[] = { true, true, true, true, true, true, false, true, false, false, false };
    for (int language = 0; language < (int)(sizeof(supported) / sizeof(supported[0])); ++language)
        EXPECT_EQ(supported[language], LangIsSupported(language)) << language;
    EXPECT_FALSE(LangIsSupported(-1));
}

TEST_F(LangTest, TheSystemLanguageIsTheLocales) {
    EXPECT_EQ(OsGetLanguage(), LangGetSystemLanguage());
}

}  // namespace
