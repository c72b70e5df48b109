// LanguageTest: tests of the stored program language.
#include "Base/Services/Language.h"

#include <gtest/gtest.h>

TEST(Language, OutOfRangeStoresEnglish) {
    OsSetLanguage(12);
    EXPECT_EQ(OsGetProgramLanguage(), 0);
    OsSetLanguage(-1);
    EXPECT_EQ(OsGetProgramLanguage(), 0);
    OsSetLanguage(10);
    EXPECT_EQ(OsGetProgramLanguage(), 10);
    OsSetLanguage(8);
    EXPECT_EQ(OsGetProgramLanguage(), 8);
}
