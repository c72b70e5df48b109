// DnWinBench: one refresh of the 1280 x 800 update window against a bare GDI copy of a bitmap of its size to a window.
// The refresh draws the background and logo artwork, both texts and the
// image bar into the bitmap and copies it to the window; the reference only
// copies. The goal is a refresh under 4 ms.
#include "BenchBlit.h"

#include "Game/Download/DnDlg.h"
#include "Game/Download/DownloadForTest.h"
#include "Game/Download/Download.h"
#include "Base/Services/Language.h"

static const unsigned kRefreshes = 100;
static const double   kGoalMs    = 4.0;

// The figures of a download half done.
static void BenchPoll (unsigned, const FcProgress &, u32 * signature, u32 * percent, u32 * bar, u32 * phase,
                       u32 * bytes, u32 * rate, u32 * filesRemaining) {
    *signature      = 1;
    *percent        = 50;
    *bar            = DOWNLOAD_BAR_FULL / 2;
    *phase          = DOWNLOAD_PHASE_DOWNLOADING;
    *bytes          = 3 * 1024000;
    *rate           = 250 * 1024;
    *filesRemaining = 42;
}

int main () {
    OsSetLanguage(0);
    DnDlgSetPollForTest(BenchPoll);
    DnDlg * dlg = DnDlgCreateUpdate(false);
    if (!dlg) {
        printf("DnWinBench: no update window (no display?)\n");
        return 1;
    }
    FcProgress progress = {};
    DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, progress);    // the progress page
    DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, progress);    // its texts and bar
    RECT client = {};
    GetClientRect(DnDlgHandleForTest(dlg), &client);

    double refresh = BenchTime([&] {
        for (unsigned i = 0; i < kRefreshes; ++i)
            DnDlgRedraw(dlg);
        GdiFlush();
    });
    DnDlgDestroy(dlg);
    DnDlgSetPollForTest(nullptr);
    double blit = BenchBareBlit(client.right, client.bottom, kRefreshes);

    printf("update window %ld x %ld pixels, %u refreshes per run, best of 5 runs\n", client.right, client.bottom,
           kRefreshes);
    BenchReport("update-window refresh", refresh, "bare GDI BitBlt", blit, kRefreshes);
    double refreshMs = refresh * 1000.0 / kRefreshes;
    double blitMs    = blit * 1000.0 / kRefreshes;
    printf("update-window refresh %.3f ms, bare BitBlt %.3f ms, ratio %.2f; goal: under %.0f ms: %s\n", refreshMs,
           blitMs, blit > 0 ? refresh / blit : 0.0, kGoalMs, refreshMs < kGoalMs ? "met" : "MISSED");
    return 0;
}
