// LangTest: the languages' support, their resolution through the system's language, their names and the options
// list's order.
#include "Game/Lang/Lang.h"
#include "Game/Lang/LangForTest.h"

#include "Base/Os/Win32/OsLocale.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

class LangTest : public ::testing::Test {
protected:
    void TearDown () override { LangSetSystemLanguageForTest(-1); }
};

std::vector<int> Enumeration () {
    std::vector<int> order;
    for (unsigned i = 0; i < LangGetCount(); ++i)
        order.push_back(LangEnumGet(i));
    return order;
}

TEST_F(LangTest, SupportedLanguages) {
    const int supported[] = { 0, 1, 2, 3, 4, 5, 7 };
    for (int language = -2; language <= 18; ++language) {
        bool expected = std::find(std::begin(supported), std::end(supported), language) != std::end(supported);
        EXPECT_EQ(expected, LangIsSupported(language)) << language;
    }
}

TEST_F(LangTest, NameTexts) {
    struct Case {
        int language;
        u32 name;
        u32 nativeName;
    };
    const Case cases[] = {
        { 0, 2563, 57796 },   { 1, 2564, 57797 },    { 2, 2565, 57798 },     { 3, 2566, 57799 },
        { 4, 2567, 57800 },   { 5, 2568, 57801 },    { 6, 2569, 57802 },     { 7, 2570, 57803 },
        { 8, 57795, 57804 },  { 9, 44179, 57805 },   { 10, 58781, 58782 },   { 17, 2572, 57806 },
        // Values that name no language: the "no text" id.
        { 11, 100298, 100298 }, { 16, 100298, 100298 }, { 18, 100298, 100298 }, { -1, 100298, 100298 },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(c.name, LangGetNameText(c.language)) << c.language;
        EXPECT_EQ(c.nativeName, LangGetNativeNameText(c.language)) << c.language;
    }
}

// Per system language: the options list's order and what asked languages resolve to.
TEST_F(LangTest, SystemLanguageTable) {
    struct Case {
        int                              system;
        std::vector<int>                 order;
        std::vector<std::pair<int, int>> resolved;   // {asked, expected}
    };
    const Case cases[] = {
        // Japanese: first in the list, but neither it nor the system's is supported.
        { 8, { 8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 17 }, { { 8, 0 }, { 6, 0 }, { 17, 0 }, { 5, 5 }, { 0, 0 } } },
        { 10, { 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17 }, { { 6, 0 }, { 9, 0 }, { 7, 7 } } },
        { 3, { 3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 17 },
          { { 6, 3 }, { 8, 3 }, { 17, 3 }, { -1, 3 }, { 100, 3 }, { 7, 7 }, { 0, 0 }, { 4, 4 } } },
        { 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17 }, { { 6, 0 }, { 1, 1 } } },
        { 7, { 7, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 17 }, { { 6, 7 }, { 11, 7 } } },
        { 6, { 6, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 17 }, { { 6, 0 }, { 2, 2 } } },
        // Not among the twelve: English first, and English to fall back on.
        { 13, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17 }, { { 6, 0 }, { 13, 0 } } },
    };
    for (const Case & c : cases) {
        LangSetSystemLanguageForTest(c.system);
        EXPECT_EQ(Enumeration(), c.order) << "system " << c.system;
        for (const std::pair<int, int> & r : c.resolved)
            EXPECT_EQ(LangResolve(r.first), r.second) << r.first << " on a system of " << c.system;
    }
    EXPECT_EQ(LangGetCount(), 12u);
}

TEST_F(LangTest, TheSystemLanguageIsTheLocales) {
    LangSetSystemLanguageForTest(-1);
    EXPECT_EQ(OsGetLanguage(), LangGetSystemLanguage());
    EXPECT_EQ(OsGetLanguage(), LangEnumGet(0));
}

}  // namespace
