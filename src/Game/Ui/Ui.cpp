// Ui: the UI shell's start and shutdown, its root frame and the frame-rate limit it keeps.
// LEAST STAND-IN: the device window and a root frame only; the UI shell adds the display mode, the form file,
// the UI context, languages and the log-in screen.
#include "Game/Ui/Ui.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"

static FrameRecord * s_root;

//============================================================================
// Frame rate
//============================================================================
unsigned UiApplyFrameRateLimit (unsigned cap) {
    EventFrameLimit limit;
    limit.cap              = cap;
    limit.fpsLimit         = PrefGetEnum(PREF_ENUM_FPS_LIMIT);
    limit.hasDevice        = GrDeviceIsCreated();
    limit.refreshRate      = limit.hasDevice ? GrDeviceGetMetric(nullptr, GR_METRIC_REFRESH_RATE) : 0;
    limit.unpacedAtRefresh = limit.hasDevice ? GrDeviceGetMetric(nullptr, GR_METRIC_UNPACED_AT_REFRESH) : 0;
    // The `fps` option, when given, overrides every rule of the cap.
    unsigned option = ParamGetValue(PARAM_FPS);
    unsigned rate   = option ? option : EventCalcFrameRate(&limit);
    EventSetFrameRate(rate);
    return rate;
}

//============================================================================
// Life
//============================================================================
bool UiInitialize (LogQueue ** logQueue, const void * loginParams) {
    (void)logQueue;
    (void)loginParams;
    if (!GrDeviceIsCreated() && !GrDeviceCreate()) {
        // Without its window the game can take no input: end as a declined
        // start does.
        LogPrint(LOG_ERROR, "Ui: unable to create the graphics device, shutting down.");
        EventContextPostQuit();
        return false;
    }
    return true;
}

void UiCreateRoot () {
    ASSERT(!s_root);
    s_root = FrameCreate(nullptr);
}

FrameRecord * UiGetRoot () {
    return s_root;
}

void UiShutdown () {
    if (s_root) {
        FrameFreeRecord(s_root);
        s_root = nullptr;
    }
    GrDeviceDestroy(nullptr);
}
