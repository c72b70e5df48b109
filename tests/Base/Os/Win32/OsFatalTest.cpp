// OsFatalTest: tests of the application caption and the fatal hardware message.
#include "Base/Os/Win32/OsFatal.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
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

TEST(OsFatal, CaptionIsCutToFit) {
    char long_[400];
    memset(long_, 'c', sizeof(long_) - 1);
    long_[sizeof(long_) - 1] = 0;
    OsSetAppCaption(long_);
    EXPECT_EQ(255u, strlen(OsGetAppCaption()));
    OsSetAppCaption("The application");
}

}  // namespace
