// OsFatalTest: tests of the application caption, the message box and the fatal hardware message.
#include "Base/Os/Win32/OsFatal.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

int PrintingMessageBox (OsWindowHandle, const char * text, const char * caption, unsigned flags) {
    fprintf(stderr, "[%s|%s|%s]\n", caption, text, (flags & MB_TASKMODAL) ? "task" : "other");
    fflush(stderr);
    return IDOK;
}

TEST(OsFatal, HardwareMalfunctionShowsTheCaptionAndEnds) {
    EXPECT_STREQ("The application", OsGetAppCaption());
    EXPECT_EXIT(
        {
            OsSetMessageBoxProc(PrintingMessageBox);
            OsSetAppCaption("Valdren Ascendant");
            OsFatalHardwareMalfunction();
        },
        ::testing::ExitedWithCode(1),
        TestRegexEscape("[Valdren Ascendant|Valdren Ascendant detected a possible hardware malfunction. This may be "
                        "due to a faulty or overheating processor or memory chip. The application will now "
                        "terminate.|task]"));
}

int QuietMessageBox (OsWindowHandle, const char *, const char *, unsigned) {
    return IDOK;
}

// Every box is told to the parent process on the standard error, framed, its
// text as it is (a Windows path keeps its backslashes).
TEST(OsFatal, MessageBoxIsToldToTheParent) {
    EXPECT_EXIT(
        {
            OsSetMessageBoxProc(QuietMessageBox);
            OsMessageBox(nullptr, "Could not write C:\\tmp\\build\\vault\\Vd.dat.", "Disk Trouble", 0);
            fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        TestRegexEscape("*--> Box <--*") + "\\s+" + TestRegexEscape("Disk Trouble") + "\\s+"
            + TestRegexEscape("Could not write C:\\tmp\\build\\vault\\Vd.dat.") + "\\s+"
            + TestRegexEscape("*--> End of box <--*"));
}

TEST(OsFatal, CaptionIsCutToFit) {
    char long_[400];
    memset(long_, 'c', sizeof(long_) - 1);
    long_[sizeof(long_) - 1] = 0;
    OsSetAppCaption(long_);
    EXPECT_EQ(255u, strlen(OsGetAppCaption()));
    OsSetAppCaption("The application");
}

}  // namespace
