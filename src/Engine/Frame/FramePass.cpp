// FramePass: the frame clock, the update and render passes, and the window events that change the metrics.
#include "Engine/Frame/FrameInt.h"

#include "Engine/Frame/FrameForTest.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"

// A frame this long is a stall, not a trend: it passes through unsmoothed.
#define FRAME_STALL_SECONDS     0.25f
#define FRAME_START_AVERAGE     0.03f
#define FRAME_MAX_RENDER_TIME   1.0f

static bool  s_running;
// The frame clock.
static float s_raw;
static float s_average;
static float s_carry;
static float s_smoothed;
static float s_renderAccum;
// Metrics follow the display size; none while the window has no size.
static bool  s_metricsValid;
static bool  s_clearPending;
static u32   s_displaySize[2];
// Capture mode: every drawn picture of a playback goes to a file.
#define FRAME_CAPTURE_WIDTH     640
#define FRAME_CAPTURE_HEIGHT    480
#define FRAME_CAPTURE_PATH      260
static bool    s_playbackForTest;
static void ** s_captureBits;
static void ** s_bufferBits;
static u32     s_captureCount;

void FrameSetPlaybackForTest (bool playback) {
    s_playbackForTest = playback;
}

static void CaptureStart (HGrDevice device) {
    FrameCursorShow(false);
    TArray<PathFoundFile> found;
    PathFindFiles(&found, L"Capture", PATH_FIND_FOLDERS);
    if (!found.Count())
        return;
    GrDeviceSetModeMetric(device, GR_MODE_HIDDEN, GR_METRIC_WIDTH, FRAME_CAPTURE_WIDTH);
    GrDeviceSetModeMetric(device, GR_MODE_HIDDEN, GR_METRIC_HEIGHT, FRAME_CAPTURE_HEIGHT);
    GrDeviceSetMode(device, GR_MODE_HIDDEN);
    Coord2u dims = {FRAME_CAPTURE_WIDTH, FRAME_CAPTURE_HEIGHT};
    ASSERT_TEXT(!s_captureBits, "!s_captureBits");
    s_captureBits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    ASSERT_TEXT(!s_bufferBits, "!s_bufferBits");
    s_bufferBits   = GrImageAlloc(GR_FORMAT_RGB888, dims, 1, nullptr);
    s_captureCount = 0;
}

static void CaptureEnd () {
    if (!s_captureBits)
        return;
    ASSERT_TEXT(s_bufferBits, "s_bufferBits");
    GrImageFree(s_captureBits);
    GrImageFree(s_bufferBits);
    s_captureBits = nullptr;
    s_bufferBits  = nullptr;
}

// A picture that cannot be written is the image writer's to report; drawing goes on.
static void CapturePicture () {
    ASSERT_TEXT(s_bufferBits, "s_bufferBits");
    wchar_t name[FRAME_CAPTURE_PATH];
    wchar_t path[FRAME_CAPTURE_PATH];
    StrPrintf(name, FRAME_CAPTURE_PATH, L"%08u.bmp", s_captureCount++);
    StrPrintf(path, FRAME_CAPTURE_PATH, L"Capture\\%s", name);
    Coord2u dims = {FRAME_CAPTURE_WIDTH, FRAME_CAPTURE_HEIGHT};
    GrDeviceReadPixels(nullptr, GR_FORMAT_ARGB8888, &dims, s_captureBits[0]);
    GrImageBlt(s_bufferBits, nullptr, GR_FORMAT_RGB888, s_captureBits, nullptr, GR_FORMAT_ARGB8888, dims, 1, 0);
    GrImageWriteFile(path, s_bufferBits, nullptr, GR_FORMAT_RGB888, dims, 1);
}

//============================================================================
// Update pass
//============================================================================
static void OnUpdate (const EventInfo * info, const void * data) {
    ASSERT_TEXT(info->bytes == sizeof(u32), "hdr.bytes == sizeof(*data)");
    if (!s_running)
        return;
    u32 ms;
    MemCopy(&ms, data, sizeof(ms));
    s_raw = (float)ms / 1000.0f;
    // The carry pays back an eighth at a time what the average holds back, so
    // that the smoothed times add up to the real ones.
    if (s_raw < FRAME_STALL_SECONDS) {
        s_average  = s_average + (s_raw - s_average) * 0.125f;
        s_smoothed = s_average + s_carry * 0.125f;
        s_carry    = s_carry + (s_raw - s_smoothed);
    }
    else {
        s_smoothed = s_raw + s_carry;
        s_carry    = 0;
    }
    if (s_smoothed <= 0)
        return;
    FrameIdReleasePending();
    FrameMsgUpdate msg = {s_smoothed, s_raw};
    FrameMsgBroadcast(FRAME_MSG_UPDATE, &msg, nullptr);
}

//============================================================================
// Render pass
//============================================================================
static void OnRender (const EventInfo * info, const void * data) {
    if (!s_running || s_smoothed <= 0)
        return;
    ASSERT_TEXT(info->result, "param");
    u32 ms = 0;
    if (info->bytes >= sizeof(u32))
        MemCopy(&ms, data, sizeof(ms));

    FrameMsgRender start = {s_smoothed, s_raw, info->result};
    FrameMsgBroadcast(FRAME_MSG_RENDER, &start, nullptr);
    // Timers keep real time, also while nothing is drawn.
    FrameUpdateTimers(s_raw);
    if (!s_metricsValid) {
        s_renderAccum += s_smoothed;
        return;
    }

    float renderTime = s_smoothed;
    if (s_renderAccum != 0) {
        renderTime    = s_renderAccum;
        s_renderAccum = 0;
    }
    ASSERT_TEXT(renderTime >= 0, "renderElapsed >= 0");
    if (renderTime > FRAME_MAX_RENDER_TIME)
        renderTime = FRAME_MAX_RENDER_TIME;

    FrameLayoutProcess();
    FrameMouseRefresh(ms);
    FrameGamepadUpdate(ms);
    GrDeviceValidate(nullptr);
    FrameMsgBroadcast(FRAME_MSG_PREPARE, &renderTime, nullptr);
    FrameContentUpdate(renderTime);
    FrameCursorUpdate();
    if (s_clearPending) {
        // The picture left from the old size or DPI must not show around the new frames.
        u32 black = 0;
        GrDeviceClear(nullptr, GR_CLEAR_COLOR, &black);
        s_clearPending = false;
    }
    FrameCacheRender(renderTime);
    FrameCursorRender();
    if (s_captureBits)
        CapturePicture();
    FrameMsgBroadcast(FRAME_MSG_RENDERED, nullptr, nullptr);
    GrDeviceBeginSubFrame(nullptr);
}

//============================================================================
// Window events
//============================================================================
static void CurrentDpi (u32 dpi[2]) {
    i32 pair[2];
    EventGetWindowSize(pair);
    dpi[0] = pair[0] > 0 ? (u32)pair[0] : 0;
    dpi[1] = pair[1] > 0 ? (u32)pair[1] : 0;
}

static void OnDpi (const EventInfo * info, const void * data) {
    ASSERT_TEXT(info->bytes == 2 * sizeof(u32), "hdr.bytes == sizeof(*data)");
    if (!s_running || !s_metricsValid)
        return;
    u32 dpi[2];
    MemCopy(dpi, data, sizeof(dpi));
    // The size the metrics took, not the engine's last one, which may have been refused.
    FrameComputeMetrics(s_displaySize[0], s_displaySize[1], FrameGetDpiFactor(dpi[0], dpi[1]));
    FrameRelayoutAll();
    FrameCursorOnDisplaySize();
    s_clearPending = true;
}

static void OnDisplaySize (const EventInfo * info, const void * data) {
    ASSERT_TEXT(info->bytes == 2 * sizeof(i32), "hdr.bytes == sizeof(*data)");
    if (!s_running)
        return;
    i32 size[2];
    MemCopy(size, data, sizeof(size));
    if (size[0] < 0 || size[1] < 0) {
        LogPrint(LOG_ERROR, "Frame: display size %d x %d refused", size[0], size[1]);
        return;
    }
    bool usable = size[0] && size[1];
    if (!s_metricsValid || usable) {
        s_metricsValid = usable;
        if (usable) {
            u32 dpi[2];
            CurrentDpi(dpi);
            s_displaySize[0] = (u32)size[0];
            s_displaySize[1] = (u32)size[1];
            FrameComputeMetrics(s_displaySize[0], s_displaySize[1], FrameGetDpiFactor(dpi[0], dpi[1]));
            FrameRelayoutAll();
            FrameCursorOnDisplaySize();
            s_clearPending = true;
        }
    }
    else {
        s_renderAccum  = 0;
        s_metricsValid = false;
    }
}

static void OnPost (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    if (info->bytes < sizeof(EventPostHeader)) {
        LogPrint(LOG_ERROR, "Frame: posted event of %u bytes refused", info->bytes);
        return;
    }
    FrameMsgNetEvent msg;
    MemCopy(msg.words, data, sizeof(msg.words));
    msg.data = (const u8 *)data + sizeof(msg.words);
    FrameMsgBroadcast(FRAME_MSG_NET_EVENT, &msg, nullptr);
}

static void OnStateWord (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    if (info->bytes < 3 * sizeof(u32)) {
        LogPrint(LOG_ERROR, "Frame: state word event of %u bytes refused", info->bytes);
        return;
    }
    u32 words[3];
    MemCopy(words, data, sizeof(words));
    if (words[2] == 3 && words[0] == 0 &&
        !GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_LOCKABLE_BACK_BUFFER)) {
        GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_LOCKABLE_BACK_BUFFER, 1);
        GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE, 0);
    }
    u32 previous = FrameKeySetStateWord(words[1], words[2]);
    if (previous != words[2]) {
        u32 change[2] = {previous, words[2]};
        FrameMsgBroadcast(FRAME_MSG_STATE_WORD, change, nullptr);
    }
}

static void OnOskDismissed (const EventInfo *, const void *) {
    if (s_running)
        FrameMsgBroadcast(FRAME_MSG_OSK_DISMISSED, nullptr, nullptr);
}

//============================================================================
// Start and end
//============================================================================
void FramePassInitialize (HGrDevice device) {
    if (EventIsPlayback() || s_playbackForTest)
        CaptureStart(device);

    s_raw          = 0;
    s_average      = FRAME_START_AVERAGE;
    s_carry        = 0;
    s_smoothed     = 0;
    s_renderAccum  = 0;
    s_clearPending = false;
    s_running      = true;

    EventSetHandler(EVENT_UPDATE, OnUpdate, 0);
    EventSetHandler(EVENT_TIMERS_RAN, OnRender, 0);
    EventSetHandler(EVENT_DPI, OnDpi, 0);
    EventSetHandler(EVENT_WINDOW_RESIZED, OnDisplaySize, 0);
    EventSetHandler(EVENT_IME_POSITION, OnStateWord, 0);
    EventSetHandler(EVENT_POST, OnPost, 0);
    EventSetHandler(EVENT_OSK_DISMISSED, OnOskDismissed, 0);
    FrameKeyInitialize();
    FrameMouseInitialize();
    FrameCursorInitialize();
    FrameTouchInitialize();
    FrameNcInitialize();
    FrameGamepadInitialize();

    FrameMetricsReset();
    i32 size[2];
    u32 dpi[2];
    EventGetDisplaySize(size);
    CurrentDpi(dpi);
    s_metricsValid = size[0] > 0 && size[1] > 0 && dpi[0] && dpi[1];
    s_displaySize[0] = s_metricsValid ? (u32)size[0] : 1024;
    s_displaySize[1] = s_metricsValid ? (u32)size[1] : 768;
    FrameComputeMetrics(s_displaySize[0], s_displaySize[1], s_metricsValid ? FrameGetDpiFactor(dpi[0], dpi[1]) : 1.0f);
}

void FramePassShutdown () {
    CaptureEnd();
    FrameTouchShutdown();
    FrameMouseShutdown();
    FrameKeyShutdown();
    s_running      = false;
    s_metricsValid = false;
}
