// DnHeadless: the start-up download without a window, stepped by the main program until the game may start.
#include "Game/Download/DnInt.h"
#include "Game/Download/Download.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"

static unsigned s_step = DOWNLOAD_STEP_FAILED;
static unsigned s_sequence;
static unsigned s_build;
static bool     s_image;

void DownloadStart (bool image, unsigned fqdn) {
    ASSERT_TEXT(!PropIsDefault(), "!PropIsDefault()");
    DnStartFileClient(fqdn != 0);
    s_image    = image;
    s_sequence = 0;
    s_build    = 0;
    s_step     = DOWNLOAD_STEP_CONNECTING;
    LogPrint(LOG_DEBUG, "Download: headless start-up (image %u)", image ? 1u : 0u);
}

static void InstallProgram () {
    wchar_t folder[MAX_PATH];
    wchar_t target[MAX_PATH];
    InGetDefaultInstallFolder(arrsize(folder), folder);
    PathAddFilename(target, folder, ProductGetTag(), arrsize(target));
    PathSetExtension(target, target, L".exe", arrsize(target));
    s_step = DnInstallProgram(s_build, target, false, s_image) ? DOWNLOAD_STEP_PATCHED : DOWNLOAD_STEP_FAILED;
}

unsigned DownloadStep () {
    ASSERT_TEXT(!PropIsDefault(), "!PropIsDefault()");
    ASSERT_TEXT(PropIsInteractive(), "PropIsInteractive()");
    const DnExtern &        ext     = DnGetExtern();
    const DnStartupExtern & startup = DnGetStartupExtern();
    ext.pump();

    switch (s_step) {
        case DOWNLOAD_STEP_CONNECTING: {
            ext.pump();
            unsigned state = startup.fcGetBuild(&s_build);
            if (state < FILECLI_STATE_DONE)
                break;
            if (!s_build) {
                LogPrint(LOG_ERROR, "Download: no file server answered");
                s_step = DOWNLOAD_STEP_FAILED;
                break;
            }
            if (state == FILECLI_STATE_DONE && s_build != ConstGetBuildNumber()) {
                LogPrint(LOG_DEBUG, "Download: server build %u, own build %u: fetching the executable", s_build,
                         ConstGetBuildNumber());
                s_sequence = startup.fcRequestProgram();
                s_step     = DOWNLOAD_STEP_EXECUTABLE;
                DnTrackRequestMade();
            }
            else {
                LogPrint(LOG_DEBUG, "Download: server build %u: fetching the start-up files", s_build);
                s_sequence = DnRequestStartupFiles(s_image);
                s_step     = DOWNLOAD_STEP_MANIFEST;
            }
            ext.pump();
            break;
        }

        case DOWNLOAD_STEP_EXECUTABLE: {
            unsigned state = ext.getRequestState(s_sequence);
            if (state >= FILECLI_STATE_CONNECT_FAILURE)
                s_step = DOWNLOAD_STEP_FAILED;
            else if (state == FILECLI_STATE_DONE)
                InstallProgram();
            break;
        }

        case DOWNLOAD_STEP_MANIFEST: {
            unsigned state = ext.getRequestState(s_sequence);
            if (state >= FILECLI_STATE_CONNECT_FAILURE)
                s_step = DOWNLOAD_STEP_FAILED;
            else if (state == FILECLI_STATE_DONE) {
                // What is reported as stored is on the medium before the
                // game starts: an end of the program from here on loses none of it.
                s_step = DnCommitArchive() ? DOWNLOAD_STEP_DONE : DOWNLOAD_STEP_FAILED;
            }
            break;
        }

        default:
            break;
    }
    return s_step;
}
