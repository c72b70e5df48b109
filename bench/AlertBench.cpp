// AlertBench: one redraw of the alert window against a bare GDI copy of a bitmap of its size to a window.
// The redraw fills the bitmap, draws every control with its texts and copies it to
// the window; the reference only copies. The goal is a redraw within one 60 Hz
// frame (16 ms).
#include "BenchBlit.h"

#include "Game/Alert/Alert.h"
#include "Game/Alert/AlertForTest.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Services/Language.h"
#include "Base/Services/Url.h"

static const unsigned kRedraws   = 200;
static const double   kFrameMs   = 16.0;

int main () {
    OsSetLanguage(0);
    CAlertWindow * alert = AlertOpenForTest("The graphics device could not be started. Please update the drivers "
                                            "of your video card and try again.",
                                            "Do you want to open the help page?", URL_ID_SUPPORT);
    if (!alert) {
        printf("AlertBench: no alert window (no display?)\n");
        return 1;
    }
    RECT client = {};
    GetClientRect(AlertHandleForTest(alert), &client);

    double redraw = BenchTime([&] {
        for (unsigned i = 0; i < kRedraws; ++i)
            AlertRedrawForTest(alert);
        GdiFlush();
    });
    AlertDestroyForTest(alert);
    double blit = BenchBareBlit(client.right, client.bottom, kRedraws);

    printf("alert window %ld x %ld pixels, %u redraws per run, best of 5 runs\n", client.right, client.bottom,
           kRedraws);
    BenchReport("alert redraw", redraw, "bare GDI BitBlt", blit, kRedraws);
    double redrawMs = redraw * 1000.0 / kRedraws;
    double blitMs   = blit * 1000.0 / kRedraws;
    printf("alert redraw %.3f ms, bare BitBlt %.3f ms, ratio %.2f; goal: under one %.0f ms frame: %s\n", redrawMs,
           blitMs, blit > 0 ? redraw / blit : 0.0, kFrameMs, redrawMs < kFrameMs ? "met" : "MISSED");
    return 0;
}
