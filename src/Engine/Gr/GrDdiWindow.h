// GrDdiWindow: a back-end's device window placed and moved from the core's mode metrics.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"

// Context is a back-end's device context: besides what GrDdiUpcall reads it holds `devWindow`, `devMode`
// and `monitor`.
namespace GrDdiUpcall {

// Where the window goes: the mode's position (windowed only) and size, the client area standing in for
// what the mode does not set, fitted to the monitor's work area when windowed. The metrics then hold what
// was placed, so that the core sees the fitted rectangle.
template <class Context>
GrWindowRect PlaceWindow (Context * context, bool toCorner) {
    GrWindowRect area;
    GrWindowGetClientArea(context->devWindow, &area);
    bool windowed = context->devMode == GR_MODE_WINDOWED;
    i32  x        = windowed ? (i32)GetMetricOr(context, GR_METRIC_WINDOW_X, (u32)area.left) : area.left;
    i32  y        = windowed ? (i32)GetMetricOr(context, GR_METRIC_WINDOW_Y, (u32)area.top) : area.top;
    i32  width    = (i32)GetMetricOr(context, GR_METRIC_WIDTH, (u32)(area.right - area.left));
    i32  height   = (i32)GetMetricOr(context, GR_METRIC_HEIGHT, (u32)(area.bottom - area.top));
    area          = { x, y, x + width, y + height };
    context->monitor = GrWindowGetMonitor(context->devWindow);
    if (windowed) {
        GrWindowRect wanted = area;
        GrWindowFitToWorkArea(context->devWindow, &area, wanted, toCorner);
    }
    SetMetric(context, context->devMode, GR_METRIC_WINDOW_X, (u32)area.left, false);
    SetMetric(context, context->devMode, GR_METRIC_WINDOW_Y, (u32)area.top, false);
    SetMetric(context, context->devMode, GR_METRIC_WIDTH, (u32)(area.right - area.left), false);
    SetMetric(context, context->devMode, GR_METRIC_HEIGHT, (u32)(area.bottom - area.top), false);
    return area;
}

// The window to the rectangle the metrics hold; a full-screen window sits at the origin.
template <class Context>
void MoveDeviceWindow (const Context * context) {
    if (context->devMode == GR_MODE_HIDDEN)
        return;
    i32 x      = (i32)GetMetricOr(context, GR_METRIC_WINDOW_X, 0);
    i32 y      = (i32)GetMetricOr(context, GR_METRIC_WINDOW_Y, 0);
    i32 width  = (i32)GetMetricOr(context, GR_METRIC_WIDTH, 0);
    i32 height = (i32)GetMetricOr(context, GR_METRIC_HEIGHT, 0);
    if (context->devMode == GR_MODE_FULLSCREEN) {
        ASSERT(!x);
        ASSERT(!y);
    }
    GrWindowMove(context->devWindow, x, y, width, height);
}

// The device window's own doings kept in the mode's metrics: its end leaves the device hidden, a move or a
// resize is written to the mode. While updating, the window moves itself and what it reports is the
// update's own doing. False for any other event, which is the back-end's to handle.
template <class Context>
bool TrackWindow (Context * context, const GrWindowEvent & event, bool updating) {
    switch (event.kind) {
        case GR_WINDOW_EVENT_DESTROY:
            context->devWindow = nullptr;
            context->monitor   = nullptr;
            context->devMode   = GR_MODE_HIDDEN;
            return true;

        case GR_WINDOW_EVENT_MOVE:
            if (updating || !context->devWindow || GrWindowIsMinimized(context->devWindow))
                return true;
            SetMetric(context, context->devMode, GR_METRIC_WINDOW_X, (u32)event.a, true);
            SetMetric(context, context->devMode, GR_METRIC_WINDOW_Y, (u32)event.b, true);
            if (context->devMode == GR_MODE_WINDOWED && GrWindowGetMonitor(context->devWindow) != context->monitor) {
                // Another monitor: writing the width back makes the device update for it.
                u32 width = GetMetricOr(context, GR_METRIC_WIDTH, 0);
                SetMetric(context, context->devMode, GR_METRIC_WIDTH, width, true);
            }
            return true;

        case GR_WINDOW_EVENT_SIZE:
            if (updating)
                return true;
            SetMetric(context, context->devMode, GR_METRIC_WIDTH, (u32)event.a, true);
            SetMetric(context, context->devMode, GR_METRIC_HEIGHT, (u32)event.b, true);
            return true;

        default:
            return false;
    }
}

} // namespace GrDdiUpcall
