// TestMain: the entry of every test executable, with no system error boxes.
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

int main (int argc, char ** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Death tests need only the assertion's lines; the whole crash report is
    // the crash reporter's own tests' business.
    EdSetReportModeForTest(ED_REPORT_STDERR);
    // Plain precondition checks catch the assertion in this process rather
    // than start a new one for each (TestUtil.h says when a test must die).
    // A death test's child, started with the flag below, must die of it.
    for (int i = 1; i < argc; ++i)
        g_testDeathChild |= strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0;
    EdSetAssertThrowForTest(!g_testDeathChild);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // The exit routines' own checks end the process as in the product.
    EdSetAssertThrowForTest(false);
    return result;
}
