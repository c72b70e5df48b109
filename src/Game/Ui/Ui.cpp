// Ui: the UI shell's start and shutdown, its root frame and the frame-rate limit it keeps.
// LEAST STAND-IN: the device window and a root frame only; the UI shell adds the display mode, the form file,
// the UI context, languages and the log-in screen.
#include "Game/Ui/Ui.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Composite/Composite.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"

// The device the UI opened; null when one existed before it started.
static HGrDevice s_device;
// The frame system runs from the game start to the UI's shutdown.
static bool      s_framesStarted;

//============================================================================
// Frame rate
//============================================================================
unsigned UiApplyFrameRateLimit (unsigned cap) {
    EventFrameLimit limit;
    limit.cap              = cap;
    limit.fpsLimit         = PrefGetEnum(PREF_ENUM_FPS_LIMIT);
    limit.hasDevice        = GrDeviceIsCreated();
    limit.refreshRate      = limit.hasDevice ? GrDeviceGetMetric(nullptr, GR_METRIC_DESKTOP_REFRESH) : 0;
    limit.unpacedAtRefresh = limit.hasDevice ? GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC) : 0;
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
    if (!GrDeviceIsCreated() && (s_device = GrDeviceCreate(0, 0, nullptr)) == nullptr) {
        // Without its window the game can take no input: end as a declined
        // start does.
        LogPrint(LOG_ERROR, "Ui: unable to create the graphics device, shutting down.");
        EventContextPostQuit();
        return false;
    }
    if (s_device) {
        // The single-instance rule finds the game's window by its title. The
        // shell runs in a window until the display preferences choose.
        wchar_t title[arrsize(PRODUCT_TITLE)];
        StrFromUtf8(title, PRODUCT_TITLE, arrsize(title));
        GrDeviceSetTitle(s_device, title);
        GrDeviceSetMode(s_device, GR_MODE_WINDOWED);
        // Reading the mode sends the pending changes to the back-end.
        GrDeviceGetMode(s_device);
        // The sound devices play for the game's window.
        SndSetDirectSound(GrDeviceGetWindow(s_device));
    }
    return true;
}

void UiCreateRoot () {
    ASSERT(!s_framesStarted);
    // The graphics core hands out no handle on a device that someone else
    // opened, and the frame system needs one.
    if (!s_device) {
        LogPrint(LOG_ERROR, "Ui: no device of the UI's own to start the frame system with.");
        return;
    }
    FrameInitialize(s_device);
    // The impostor pictures' sheets live on the device the frames draw with.
    ModelImpostorInitialize();
    s_framesStarted = true;
}

bool UiHasRoot () {
    return s_framesStarted;
}

// LEAST STAND-IN: until the UI shell draws, the game window is cleared and
// presented each frame; otherwise it keeps whatever picture a window before
// it (the update window) left there, and the client looks hung.
void UiDrawFrame (u32 elapsedMs) {
    // The agent view's actions are the game model's word to it: they are
    // played each frame, also before there is a window to draw them in, so
    // that a procedure deferred behind them is never left waiting.
    AvFrameUpdate();
    // Composites whose looks changed are rebuilt once a frame, after the
    // actions that changed them.
    CompositePollPending();
    if (!s_framesStarted || !GrDeviceIsCreated())
        return;
    // LEAST STAND-IN: the shell's root frame ages the texts and ends their
    // frame; until it exists the UI does it here, once per frame.
    TextCacheAge(elapsedMs);
    static const u32 s_background = 0xFF000000;
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &s_background);
    GrDeviceEndFrame(nullptr);
    TextFrameCleanup();
}

void UiShutdown () {
    if (s_framesStarted) {
        ModelImpostorShutdown();
        FrameShutdown();
        s_framesStarted = false;
    }
    // Closing the last handle destroys the device and its window.
    s_device = HandleCloseSafe(s_device);
}
