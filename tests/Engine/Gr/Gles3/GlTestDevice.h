// GlTestDevice: a GL device made through the graphics core on a hidden window, for the Gles3 tests.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestStandIn.h"

#include <gtest/gtest.h>
#include <windows.h>

// A windowed device of the given client size on the stand-in, with its surface made. A fatal failure
// ends only this call: a SetUp that goes on checks HasFatalFailure.
inline void GlTestDeviceOpen (HGrDevice * device, GlContext ** context, u32 width, u32 height) {
    GrWindowSetHiddenForTest(true);
    GlApiTestSetLibraries(nullptr, nullptr);
    *device = GrDeviceCreate(GR_INTERFACE_GLES, 0, nullptr);
    ASSERT_NE(*device, nullptr);
    GrDeviceSetDefault(*device);
    *context = GlDdiGetContextForTest(GrDeviceGetIndex());
    ASSERT_NE(*context, nullptr);
    GrDeviceSetMode(*device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(*device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(*device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
    ASSERT_TRUE(GrDeviceValidate(*device));
    ASSERT_NE((*context)->devSurface, nullptr);
}

// Recording off, the device closed, windows shown again and the messages the closing posted drained.
inline void GlTestDeviceClose (HGrDevice * device) {
    GlTestStandInSet(0);
    *device = HandleCloseSafe(*device);
    GrWindowSetHiddenForTest(false);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}
