// TextTest: tests of the string count rule.
#include "Engine/Text/Text.h"
#include "Engine/Text/TextForTest.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCount, TheCountMayBeSetAgainOnlyUnchanged) {
    TextResetForTest();
    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    EXPECT_ASSERTION(TextSetStringCount(TEXT_STRING_COUNT + 1, nullptr),
                     "!context->strCount || (context->strCount == count)");
    TextResetForTest();
}

}  // namespace
