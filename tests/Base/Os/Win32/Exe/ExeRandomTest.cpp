// ExeRandomTest: the system's cryptographic generator through the executive.
#include "Base/Os/Win32/Exe/Exe.h"

#include "TestUtil.h"

#include <string.h>

namespace {

TEST(ExeRandom, FillsTheWholeBufferWithFreshBytes) {
    // Guard bytes around each buffer: the generator writes only what was asked.
    u8 first[40], second[40];
    memset(first, 0xC3, sizeof(first));
    memset(second, 0xC3, sizeof(second));
    ASSERT_TRUE(ExeGetSystemRandom(first + 10, 20));
    ASSERT_TRUE(ExeGetSystemRandom(second + 10, 20));
    EXPECT_NE(memcmp(first + 10, second + 10, 20), 0);
    for (unsigned k = 0; k < 10; ++k) {
        EXPECT_EQ(first[k], 0xC3);
        EXPECT_EQ(first[30 + k], 0xC3);
    }
    // Twenty bytes left as they were would be a 2^-160 chance.
    u8 untouched[20];
    memset(untouched, 0xC3, sizeof(untouched));
    EXPECT_NE(memcmp(first + 10, untouched, 20), 0);
    EXPECT_TRUE(ExeGetSystemRandom(nullptr, 0));
}

} // namespace
