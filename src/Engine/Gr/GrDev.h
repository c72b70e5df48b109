// GrDev: the graphics device: display modes and metrics, fog, viewport, render targets, frames and read-back.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

typedef HandleRec * HGrDevice;
typedef HandleRec * HGrTexture;
typedef HandleRec * HGrMaterial;

#define GR_DEVICE_KEY HANDLE_KEY('g', 'r', 'd', 'v')

// Display modes; GR_MODES also stands for "no mode".
enum {
    GR_MODE_FULLSCREEN = 0,
    GR_MODE_HIDDEN     = 1,
    GR_MODE_WINDOWED   = 2,
    GR_MODES           = 3,
};

// Metrics, one set per mode.
enum {
    GR_METRIC_COLOR_BITS        = 0,
    GR_METRIC_RESET             = 1,
    GR_METRIC_LOCKABLE_BACK_BUFFER = 2,
    GR_METRIC_FRAME_CAP         = 3,
    GR_METRIC_GAMMA             = 4,
    GR_METRIC_MULTISAMPLE       = 5,
    GR_METRIC_WINDOW_X          = 6,
    GR_METRIC_WINDOW_Y          = 7,
    GR_METRIC_REFRESH_RATE      = 8,
    GR_METRIC_SHADER_QUALITY    = 9,
    GR_METRIC_WIDTH             = 10,
    GR_METRIC_HEIGHT            = 11,
    GR_METRIC_ADVANCED_OPTION   = 12,
    GR_METRIC_TEXTURE_REDUCTION = 13,
    GR_METRIC_SHADER_OPTION     = 14,
    GR_METRIC_VSYNC             = 15,
    GR_METRIC_WINDOW_PLACEMENT  = 16,
    GR_METRIC_ADAPTER_DATA_0    = 17,
    GR_METRIC_ADAPTER_DATA_1    = 18,
    GR_METRIC_CAPS              = 19,
    GR_METRIC_ADAPTER_DATA_2    = 20,
    GR_METRIC_ADAPTER_DATA_3    = 21,
    GR_METRIC_DESKTOP_REFRESH   = 22,
    GR_METRIC_TEXTURE_MAX_CX    = 23,
    GR_METRIC_TEXTURE_MAX_CY    = 24,
    GR_METRIC_VIDEO_MEMORY      = 25,
    GR_METRICS                  = 26,
};

// Pending changes that DDI_CMD_UPDATE_DEVICE carries (besides the metrics' own flags).
enum {
    GR_UPDATE_CLIP_PLANES = 0x2,
    GR_UPDATE_FOG         = 0x40,
    GR_UPDATE_TITLE       = 0x10000,
    GR_UPDATE_VIEWPORT    = 0x40000,
    GR_UPDATE_PLACEMENT   = 0x80000,
    GR_UPDATE_ALL         = 0xFFF7FFFF,     // every flag but the placement's
};

enum { GR_DEBUGS = 6 };

// Clear flags.
enum {
    GR_CLEAR_COLOR   = 1,
    GR_CLEAR_DEPTH   = 2,
    GR_CLEAR_STENCIL = 4,
};

struct GrViewport {
    float x0, y0, x1, y1;
};

// Every operation takes a device handle; null means the default device.
HGrDevice GrDeviceCreate (u32 interfaceId, u32 adapter, HGrDevice copyFrom);
void      GrDeviceSetDefault (HGrDevice device);
bool      GrDeviceIsCreated ();
u32       GrDeviceGetIndex ();
u32       GrDeviceGetInterface (HGrDevice device);
u32       GrChooseInterface ();
bool      GrGetAdapterInfo (u32 interfaceId, u32 adapter, u32 descChars, wchar_t * desc, u32 * flags, u32 * data);
bool      GrGetDisplayMode (u32 interfaceId, u32 adapter, u32 index, u32 * width, u32 * height, u32 * colorBits,
                            u32 * refreshRate);

void GrDeviceClear (HGrDevice device, u32 clearFlags, const u32 * color);
bool GrDeviceFlush (HGrDevice device);
void GrDeviceEndFrame (HGrDevice device);
// Opens the device frame when needed and a drawing sub-frame, as the first draw command would.
void GrDeviceBeginSubFrame (HGrDevice device);
bool GrDeviceValidate (HGrDevice device);
bool GrDeviceValidateMaterial (HGrDevice device, HGrMaterial material);

bool GrDeviceSetMode (HGrDevice device, u32 mode);
u32  GrDeviceGetMode (HGrDevice device);
bool GrDeviceSetModeMetric (HGrDevice device, u32 mode, u32 metric, u32 value);
u32  GrDeviceGetModeMetric (HGrDevice device, u32 mode, u32 metric);
u32  GrDeviceGetMetric (HGrDevice device, u32 metric);

void GrDeviceSetFog (HGrDevice device, const u32 * color, float fogNear, float fogFar);
void GrDeviceSetHaze (HGrDevice device, float hazeNear, float hazeFar);
void GrDevicePushFog (HGrDevice device);
void GrDevicePopFog (HGrDevice device);
void GrDeviceSetClipPlanes (HGrDevice device, u32 count, const float (*planes)[4]);
void GrDeviceSetViewport (HGrDevice device, const GrViewport & viewport);
void GrDeviceSetRenderTarget (HGrDevice device, HGrTexture texture, bool useDepthBuffer, HGrTexture depthTexture);
bool GrDeviceCopyBackBuffer (HGrDevice device, HGrTexture texture);
void GrDeviceReadPixels (HGrDevice device, u32 format, const Coord2u * dims, void * bits);
void GrDeviceSetCursor (HGrDevice device, HGrTexture texture, const Coord2u * hotSpot);
void * GrDeviceGetWindow (HGrDevice device);
void GrDeviceSetTitle (HGrDevice device, const wchar_t * title);
bool GrDeviceImeCommand (HGrDevice device, u32 command, u32 value, u32 value2);
void GrDeviceDisableCaps (HGrDevice device, u32 caps);
void GrDeviceSetConstant (HGrDevice device, u32 index, const float * value);
void GrDeviceRecreateSurface (HGrDevice device);
u32  GrDeviceGetSurfaceGeneration (HGrDevice device);
void GrDeviceSetDebugMode (HGrDevice device, u32 mode);
u32  GrDeviceGetDebugMode (HGrDevice device);
void GrDeviceMarkTexturesUsed (HGrDevice device, u32 count, const HGrTexture * textures);

// Metric 9 of the current mode when set, else 3: the models' material quality.
u32 GrDdiGetQualityLevel (u32 deviceIndex);

// Device upcalls (by DDI id).
bool         GrDdiGetModeMetric (u32 deviceIndex, u32 metric, u32 * value);
bool         GrDdiGetMode (u32 deviceIndex, u32 * mode);
u32          GrDdiGetModeState (u32 deviceIndex);
void         GrDdiGetConstants (u32 deviceIndex, u32 * count, const float (**constants)[4]);
const char * GrDdiGetWindowTitle (u32 deviceIndex);
void         GrDdiSetModeMetric (u32 deviceIndex, u32 mode, u32 metric, u32 value, bool markUpdate);
void         GrDdiSetMode (u32 deviceIndex, u32 mode, bool resetUpdates);
void         GrDdiNotifySurfaceRebuilt (u32 deviceIndex);
