// Gr: the graphics core as the shell sees it: device, window, metrics, adapter, counters.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrPerf.h"

struct GrDevice;

//============================================================================
// Metrics
//============================================================================
#define GR_METRICS 26

enum EGrMetric {
    GR_METRIC_UNPACED_AT_REFRESH = 15,  // non-zero: a frame cap at or above the refresh rate runs unpaced
    GR_METRIC_CAPS               = 19,  // capability bits
    GR_METRIC_CAP_LEVEL_A        = 20,  // capability levels, 0 when absent
    GR_METRIC_CAP_LEVEL_B        = 21,
    GR_METRIC_REFRESH_RATE       = 22,  // Hz
    GR_METRIC_VIDEO_MEMORY       = 25,  // bytes (saturated to 32 bits)
};

// device: null = the default device. 0 for a metric nobody knows (and for
// every metric while there is no device). Fatal at GR_METRICS or above.
u32 GrDeviceGetMetric (GrDevice * device, unsigned metric);

//============================================================================
// Device
//============================================================================
// Display modes 0..GR_MODES-1; GR_MODES answers "no device".
#define GR_MODES 3
enum EGrMode {
    GR_MODE_WINDOWED = 0,
};

// Opens the device window (PRODUCT_TITLE, class "Orvane...") on the
// calling thread, which must then poll the thread's messages. The first
// device becomes the default device. Null when the window cannot be made.
GrDevice * GrDeviceCreate ();
// Closes the window without posting the quit message that a user's close
// posts. Null destroys the default device.
void       GrDeviceDestroy (GrDevice * device);

u32            GrDeviceGetMode (GrDevice * device = nullptr);
// Null when there is no such device.
OsWindowHandle GrDeviceGetWindow (GrDevice * device = nullptr);
// Whether a default device exists.
bool           GrDeviceIsCreated ();

//============================================================================
// Adapter
//============================================================================
#define GR_ADAPTER_DESC_CHARS 128

// What the adapter offers before a device exists. description (may be null)
// receives up to GR_ADAPTER_DESC_CHARS characters. caps and videoMemory may
// be null. False when there is no such interface or adapter (outputs zero).
bool GrGetAdapterInfo (unsigned interfaceId, unsigned adapter, unsigned flags, wchar_t * description, u32 * caps,
                       u64 * videoMemory);

//============================================================================
// Performance counters: GrPerf's.
//============================================================================
enum {
    GR_COUNTER_FRAME_MS = 4,    // the frame counter: over period 3, the frames of the last second
};

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// The device window is created hidden.
void GrSetHiddenForTest (bool hidden);
// GrDeviceCreate fails as a machine without a usable display would.
void GrFailCreateForTest (bool fail);
// Replaces one metric of the device (null: the default device).
void GrSetMetricForTest (GrDevice * device, unsigned metric, u32 value);
