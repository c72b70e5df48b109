// OsStressTest: tests of the stress test's arithmetic, slices and a fault that sticks.
#include "Base/Os/Win32/OsStress.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(OsStress, ExpectedTableIsThisArithmetic) {
    // Every block starts alike, so one block replays the whole table.
    std::vector<double> cells(65536);
    for (unsigned k = 0; k < cells.size(); ++k)
        cells[k] = k + 1;
    u32 hash = 0;
    for (unsigned pass = 0; pass < 1024; ++pass) {
        hash = OsStressRoundsForTest(cells.data(), hash);
        ASSERT_EQ(OsStressExpectedForTest(pass), hash) << "pass " << pass;
    }
}

TEST(OsStress, AtLeastTenStepsAndAFaultSticks) {
    OsStressResetForTest();
    int      pass;
    unsigned block;
    u32      steps;
    // No budget, no measured time: ten steps, the eight fills and two blocks of pass 0.
    EXPECT_TRUE(OsRunHardwareCheck(0));
    OsStressGetStateForTest(&pass, &block, &steps);
    EXPECT_EQ(0, pass);
    EXPECT_EQ(2u, block);
    EXPECT_EQ(10u, steps);

    EXPECT_TRUE(OsRunHardwareCheck(0));
    OsStressGetStateForTest(&pass, &block, &steps);
    EXPECT_GE(steps, 20u);

    // A changed cell in every block: whichever block runs next shows the fault.
    for (unsigned b = 0; b < 8; ++b)
        for (unsigned k = 0; k < 65536; k += 7)
            OsStressCorruptForTest(b * 65536 + k);
    EXPECT_FALSE(OsRunHardwareCheck(0));
    EXPECT_FALSE(OsRunHardwareCheck(5));
    OsStressResetForTest();
}

}  // namespace
