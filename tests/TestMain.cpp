// TestMain: the entry of every test executable, with no system error boxes.
#include "Base/Os/Win32/ErrDump/ErrDump.h"

#include <gtest/gtest.h>
#include <windows.h>

int main (int argc, char ** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Death tests need only the assertion's lines; the whole crash report is
    // the crash reporter's own tests' business.
    EdSetReportModeForTest(ED_REPORT_STDERR);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
