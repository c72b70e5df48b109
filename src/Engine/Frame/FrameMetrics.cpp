// FrameMetrics: the frame units against screen pixels: the root's logical size, the pixel size, the interface scale.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Event/EventInput.h"

#include <math.h>

// Small displays are shrunk into this logical area.
#define FRAME_MIN_WIDTH     792
#define FRAME_MIN_HEIGHT    536
// Displays whose diagonal is below 956 pixels are enlarged to it; below 1280 the scale drops a tenth.
#define FRAME_DIAG_ENLARGE  913936ull
#define FRAME_DIAG_SHRINK   1638400ull
#define FRAME_DEFAULT_DPI   96.0f

static float s_pixelSize;
static float s_rootWidth;
static float s_rootHeight;
static u32   s_lastDisplay[2];
static u32   s_dpiEnable;
static u32   s_dpiOverride;
static i32   s_uiScale;

void FrameMetricsReset () {
    s_pixelSize      = 1.0f;
    FrameRectPixelSizeChanged();
    s_rootWidth      = 1024.0f;
    s_rootHeight     = 768.0f;
    s_lastDisplay[0] = 0;
    s_lastDisplay[1] = 0;
    s_dpiEnable      = 0;
    s_dpiOverride    = 0;
    s_uiScale        = 0;
}

float FrameGetPixelSize () {
    // Before the first start the frames are laid out one unit per pixel.
    return s_pixelSize > 0 ? s_pixelSize : 1.0f;
}

void FrameGetRootSize (float * width, float * height) {
    *width  = FrameGetRootWidth();
    *height = FrameGetRootHeight();
}

float FrameGetRootWidth () {
    return s_rootWidth > 0 ? s_rootWidth : 1024.0f;
}

float FrameGetRootHeight () {
    return s_rootHeight > 0 ? s_rootHeight : 768.0f;
}

float FrameGetDpiFactor (u32 dpiX, u32 dpiY) {
    if (!s_dpiEnable)
        return 1.0f;
    if (s_dpiOverride)
        return (float)s_dpiOverride / FRAME_DEFAULT_DPI;
    u32 dpi = dpiX < dpiY ? dpiX : dpiY;
    return dpi ? (float)dpi / FRAME_DEFAULT_DPI : 1.0f;
}

void FrameComputeMetrics (u32 width, u32 height, float dpiFactor) {
    if (dpiFactor < 1.0f)
        dpiFactor = 1.0f;
    FrameFontChooseDisplayLevel(dpiFactor);
    float rootWidth  = (float)width;
    float rootHeight = (float)height;
    float scale      = FrameFontGetScale();
    ASSERT_TEXT(scale > 0, "scale > 0");
    if (width < FRAME_MIN_WIDTH || height < FRAME_MIN_HEIGHT) {
        float byHeight = (float)height / FRAME_MIN_HEIGHT;
        float byWidth  = (float)width / FRAME_MIN_WIDTH;
        float m        = byHeight < byWidth ? byHeight : byWidth;
        if (m > 0) {
            rootWidth  /= m;
            rootHeight /= m;
        }
    }
    else {
        // In 64 bits: the squares of a huge display's sides pass 32 bits.
        u64 diag = (u64)width * width + (u64)height * height;
        if (diag < FRAME_DIAG_ENLARGE) {
            float r = (float)sqrt((double)FRAME_DIAG_ENLARGE / (double)diag);
            rootWidth *= r;
            rootHeight *= r;
            scale *= 0.9f;
        }
        else if (diag < FRAME_DIAG_SHRINK)
            scale *= 0.9f;
    }
    s_pixelSize  = 1.0f / scale;
    FrameRectPixelSizeChanged();
    s_rootWidth  = rootWidth * s_pixelSize;
    s_rootHeight = rootHeight * s_pixelSize;
    if (width != s_lastDisplay[0] || height != s_lastDisplay[1]) {
        s_lastDisplay[0] = width;
        s_lastDisplay[1] = height;
        FrameMsgBroadcast(FRAME_MSG_METRICS, nullptr, nullptr);
    }
}

// The display size the metrics last used, and the window's DPI as the event engine last saw it.
static void Recompute () {
    i32 dpi[2];
    EventGetWindowSize(dpi);
    u32 width  = s_lastDisplay[0] ? s_lastDisplay[0] : 1024;
    u32 height = s_lastDisplay[1] ? s_lastDisplay[1] : 768;
    FrameComputeMetrics(width, height, FrameGetDpiFactor(dpi[0] > 0 ? (u32)dpi[0] : 0, dpi[1] > 0 ? (u32)dpi[1] : 0));
}

//============================================================================
// Setters
//============================================================================
void FrameSetUiScale (i32 scale) {
    s_uiScale = scale;
    FrameFontSetUiLevel(scale);
    Recompute();
    FrameRelayoutAll();
}

i32 FrameGetUiScale () {
    return s_uiScale;
}

bool FrameIsUiScaleAuto () {
    return false;
}

void FrameSetFontSet (i32 fontSet, u32 flags) {
    if (!(flags & 1)) {
        FrameFontSetFontSet(fontSet);
        Recompute();
        FrameRelayoutAll();
    }
    FrameNcRedecodeTitles();
    struct {
        i32 fontSet;
        u32 flag;
    } msg = {fontSet, (flags >> 1) & 1};
    FrameMsgBroadcast(FRAME_MSG_FONT_SET, &msg, nullptr);
}

void FrameSetTextLevel (i32 level) {
    FrameFontSetTextLevel(level);
    FrameRelayoutAll();
}

void FrameSetDpiScaling (u32 enable, u32 override) {
    if (enable == s_dpiEnable && override == s_dpiOverride)
        return;
    s_dpiEnable   = enable;
    s_dpiOverride = override;
    Recompute();
    FrameRelayoutAll();
}

//============================================================================
// Snapping
//============================================================================
float FrameSnapUp (float length) {
    float pixel = FrameGetPixelSize();
    return ceilf(length / pixel - 0.01f) * pixel;
}

void FrameSnapPoint (FramePointF * out, const FramePointF & point) {
    float pixel = FrameGetPixelSize();
    out->x      = roundf(point.x / pixel) * pixel;
    out->y      = roundf(point.y / pixel) * pixel;
}

void FrameSnapRectUp (FrameRectF * out, const FrameRectF & rect) {
    float pixel = FrameGetPixelSize();
    out->x0     = ceilf(rect.x0 / pixel - 0.01f) * pixel;
    out->y0     = ceilf(rect.y0 / pixel - 0.01f) * pixel;
    out->x1     = ceilf(rect.x1 / pixel - 0.01f) * pixel;
    out->y1     = ceilf(rect.y1 / pixel - 0.01f) * pixel;
}

void FrameScalePoint (FramePointF * out, const FramePointF & point) {
    float width, height;
    FrameGetRootSize(&width, &height);
    out->x = point.x / width;
    out->y = point.y / height;
}
