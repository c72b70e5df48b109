// GrDdi: the command records, queues, results and upcall table between the graphics core and its back-ends.
#pragma once

//============================================================================
// The back-end contract
//
// 1. Registration. The core names no back-end. The null back-end
//    (`NullDdiEntry`) is the core's own; every other back-end hands its entry
//    to GrDdiRegisterBackend at program start-up, before the first device.
//    An interface with no entry answers DDI_NO_LIBRARY to every command, as a
//    back-end whose system library is missing does, so the choice of the
//    default back-end (null, Direct3D 9, OpenGL ES 3) passes over it.
// 2. Threads. The core calls an entry from the thread that runs the device's
//    frame; a back-end takes the thread of its first call as its only one
//    until its last device goes, and a call from another thread is fatal.
//    Upcalls and the reset hook run on that same thread, inside the entry.
// 3. Command buffers. The core owns every queue and the bytes in it: an entry
//    reads the records only for the length of the call and keeps no pointer
//    into them. The one exception is what a record points to on purpose (the
//    upcall table, the caller's out-fields), which outlives the call.
// 4. Results. An entry answers the last record's result. A lost device and a
//    failed driver (DDI_DEVICE_LOST, DDI_DRIVER_FAILED) are the back-end's to
//    handle: they read as DDI_OK to the core, and no answer stops the walk.
// 5. Reset and lost device. A back-end that loses its device keeps running
//    commands (drawing is skipped) and resets at the next frame start. It
//    reports the reset the game must react to through GrDdiReportReset:
//    GR_RESET_NEEDED when a fault asks for one, GR_RESET_DONE after a reset
//    rebuilt the surfaces. The core passes the report to the one hook that
//    start-up installed (GrDdiSetResetHook: the event side, which turns it
//    into input records) and does nothing else with it; graphics never
//    reaches input through a window procedure.
// 6. Upcalls. The road is the upcall table that came with the device's
//    DDI_CMD_CREATE_DEVICE, not the functions' names. The table is per
//    device, so a back-end driven by another core (the tests' fake cores,
//    which feed a back-end exactly the objects a case needs) reaches that
//    core's services with no link trick, and the core's side of the contract
//    stays one fixed list of entries. The back-ends and the shared Dx library
//    call no upcall by name: they reach the table through GrDdiUpcall.h,
//    the shared code through the device (GrDdiUpcallDevice) it is handed.
//============================================================================

#include "Base/Rtl/Types.h"

#include <stddef.h>

//============================================================================
// Results a back-end answers for one command
//============================================================================
typedef u32 DdiResult;
enum {
    DDI_OK                 = 0,
    DDI_UPDATE_REFUSED     = 1,
    DDI_DEVICE_LOST        = 2,
    DDI_DRIVER_FAILED      = 3,     // the back-end has marked its device for a reset
    DDI_NO_DEVICE          = 4,     // no device context, no such adapter, or no window
    DDI_NO_LIBRARY         = 5,
    DDI_NO_SUCH_MODE       = 6,
    DDI_NOT_SUPPORTED      = 7,     // also every answer of the null back-end
    DDI_OUT_OF_VIDEO_MEMORY = 8,
    DDI_UNKNOWN_COMMAND    = 9,
};

//============================================================================
// Capability flags of an adapter, as a back-end reports them in metric
// GR_METRIC_CAPS and the core and the effects read them
//============================================================================
enum {
    DEVCAP_CUBE_MIPMAP         = 0x1,
    DEVCAP_ANISO_4             = 0x2,
    DEVCAP_ANISO_8             = 0x4,
    DEVCAP_ANISO_16            = 0x8,
    DEVCAP_TRILINEAR           = 0x10,
    DEVCAP_GAMMA               = 0x20,
    DEVCAP_HAL                 = 0x40,
    DEVCAP_HW_RASTER           = 0x80,
    DEVCAP_HW_TNL              = 0x100,
    DEVCAP_MSAA_2              = 0x400,
    DEVCAP_MSAA_3              = 0x800,
    DEVCAP_MSAA_4              = 0x1000,
    DEVCAP_MSAA_8              = 0x2000,
    DEVCAP_NONPOW2             = 0x4000,
    DEVCAP_PS_1_1              = 0x8000,
    DEVCAP_PS_1_4              = 0x10000,
    DEVCAP_PS_2_0              = 0x20000,
    DEVCAP_PS_3_0              = 0x40000,
    DEVCAP_REFERENCE           = 0x80000,
    DEVCAP_RENDER_TARGET       = 0x100000,
    DEVCAP_RENDER_TARGET_ALPHA = 0x200000,
    DEVCAP_DEPTH_TEXTURE       = 0x400000,
    DEVCAP_STENCIL             = 0x800000,
    DEVCAP_VERTEX_SHADERS      = 0x1000000,
    DEVCAP_VS_1_1              = 0x2000000,
    DEVCAP_D3D9                = 0x8000000,
};

// Back-ends (interface ids) and the queues of a device.
enum {
    GR_INTERFACE_DX9  = 1,
    GR_INTERFACE_GLES = 2,
    GR_INTERFACE_NULL = 3,
};

enum {
    GR_QUEUE_DESTROY  = 0,  // DDI_CMD_DESTROY_OBJECT: destructions go first
    GR_QUEUE_RESOURCE = 1,  // texture use and updates, the performance overlay switch
    GR_QUEUE_DRAW     = 2,  // everything else
    GR_QUEUES         = 3,
};

// Kinds of the objects the back-ends know by DDI id.
enum {
    DDI_ID_MATERIAL_TEXTURE_SET = 0,
    DDI_ID_DEVICE               = 1,
    DDI_ID_DYNAMIC_VERTEX_SET   = 2,
    DDI_ID_TRANSFORM_STATE      = 3,
    DDI_ID_GEOSET               = 4,
    DDI_ID_MODEL                = 5,
    DDI_ID_PERF_GRAPH           = 6,
    DDI_ID_SHADER               = 7,
    DDI_ID_PIXEL_PROGRAM        = 8,
    DDI_ID_VERTEX_PROGRAM       = 9,
    DDI_ID_TEXTURE              = 10,
    DDI_IDS                     = 11,
};
#define DDI_INVALID_ID 0xFFFFFFFFu

//============================================================================
// Commands
//============================================================================
enum {
    DDI_CMD_CLEAR               = 0,
    DDI_CMD_SET_CLIP_PLANES     = 1,
    DDI_CMD_DESTROY_WINDOW      = 2,
    DDI_CMD_COPY_BACK_BUFFER    = 3,
    DDI_CMD_SET_CURSOR          = 4,
    DDI_CMD_DESTROY_DEVICE      = 5,
    DDI_CMD_DISABLE_CAPS        = 6,
    DDI_CMD_GET_DEVICE_INFO     = 7,
    DDI_CMD_GET_WINDOW          = 8,
    DDI_CMD_SET_FOG             = 9,
    DDI_CMD_SET_HAZE            = 10,
    DDI_CMD_IME                 = 11,
    DDI_CMD_CREATE_DEVICE       = 12,
    DDI_CMD_CREATE_SURFACE      = 13,
    DDI_CMD_SET_PERF_HUD        = 14,
    DDI_CMD_PRESENT             = 15,
    DDI_CMD_READ_FRAME          = 16,
    DDI_CMD_UPDATE_DEVICE       = 17,
    DDI_CMD_SET_RENDER_TARGET   = 18,
    DDI_CMD_SET_VIEWPORT        = 20,
    DDI_CMD_DRAW_BATCH          = 21,
    DDI_CMD_BATCH_MATERIAL      = 22,
    DDI_CMD_BATCH_DRAW_DYNAMIC  = 23,
    DDI_CMD_BATCH_DRAW          = 24,
    DDI_CMD_BATCH_SHADER        = 25,
    DDI_CMD_IDENTIFY_ADAPTER    = 26,
    DDI_CMD_GET_DISPLAY_MODE    = 27,
    DDI_CMD_DESTROY_OBJECT      = 28,
    DDI_CMD_SET_LIGHT           = 29,
    DDI_CMD_PERF_GRAPH_DATA     = 30,
    DDI_CMD_CREATE_SHADER       = 32,
    DDI_CMD_TOUCH_TEXTURES      = 33,
    DDI_CMD_UPDATE_TEXTURE      = 34,
};

// Records follow one another in a queue without gaps, each starting with
// its size and type (the `hdr` of every record type below). The fields keep their order and 32-bit widths; pointer
// fields are 8 bytes here, so every record is padded to a multiple of 8 and
// pointers sit at 8-aligned offsets.
struct DdiCommand {
    u32 size;   // bytes of the whole record (DDI_CMD_DRAW_BATCH: its header only)
    u32 type;
};

#define DDI_RECORD_ALIGN 8
// The size of a record of `bytes` bytes as it lies in a queue.
inline u32 DdiRecordSize (u32 bytes) {
    return (bytes + DDI_RECORD_ALIGN - 1) & ~(u32)(DDI_RECORD_ALIGN - 1);
}

struct DdiCmdClear {
    DdiCommand hdr;
    u32 flags;      // 1 colour, 2 depth, 4 stencil
    u32 color;      // ARGB
};

struct DdiClipPlane {
    float plane[4];
};

// Followed by planeCount planes.
struct DdiCmdSetClipPlanes {
    DdiCommand hdr;
    u32 applyNow;
    u32 planeCount;
};

struct DdiCmdCopyBackBuffer {
    DdiCommand hdr;
    u32 textureId;
    u32 pad;
};

struct DdiCmdSetCursor {
    DdiCommand hdr;
    u32 textureId;  // DDI_INVALID_ID: no cursor
    i32 hotSpotX;
    i32 hotSpotY;
    u32 pad;
};

struct DdiCmdDisableCaps {
    DdiCommand hdr;
    u32 caps;
    u32 pad;
};

struct DdiCmdGetDeviceInfo {
    DdiCommand hdr;
    u32 *  flag;
    u32    bytes;
    u32    pad;
    void * buffer;
};

struct DdiCmdGetWindow {
    DdiCommand hdr;
    void ** window;     // receives the native window handle
};

struct DdiCmdSetFog {
    DdiCommand hdr;
    u32   color;        // ARGB
    float fogNear;
    float fogFar;
    u32   applyNow;
};

struct DdiCmdSetHaze {
    DdiCommand hdr;
    float hazeNear;
    float hazeFar;
    u32   applyNow;
    u32   pad;
};

struct DdiCmdIme {
    DdiCommand hdr;
    u32 command;        // 0..6
    u32 value;
    u32 value2;
    u32 pad;
};

struct GrUpcallTable;
struct DdiCmdCreateDevice {
    DdiCommand hdr;
    u32                   adapter;
    u32                   pad;
    const GrUpcallTable * upcalls;
};

struct DdiCmdSetPerfHud {
    DdiCommand hdr;
    u32 on;
    u32 pad;
};

struct DdiCmdPresent {
    DdiCommand hdr;
    u32 skipPresent;
    u32 pad;
};

// The back-end's answer to DDI_CMD_READ_FRAME: the pixels it read (or none).
typedef void (*GrReadFrameProc)(void * destBits, u32 destFormat, const u32 * destDims, const void * sourceBits,
                                u32 sourceFormat, const u32 * sourceDims, u32 sourcePitch);

struct DdiCmdReadFrame {
    DdiCommand hdr;
    GrReadFrameProc callback;
    u32             format;
    u32             width;      // width and height lie together: the callback gets their address
    u32             height;
    u32             pad;
    void *          bits;
};

struct DdiCmdUpdateDevice {
    DdiCommand hdr;
    u32 flags;
    u32 pad;
};

struct DdiCmdSetRenderTarget {
    DdiCommand hdr;
    u32 colorTextureId;     // DDI_INVALID_ID: the back buffer
    u32 depthTextureId;     // DDI_INVALID_ID: none
    u32 useDepthBuffer;
    u32 pad;
};

struct DdiCmdSetViewport {
    DdiCommand hdr;
    float x0, y0, x1, y1;
    u32   applyNow;
    u32   pad;
};

// Its sub-commands follow; total counts them and this header.
struct DdiCmdDrawBatch {
    DdiCommand hdr;
    u32 ambient;        // ARGB
    u32 total;
};

struct DdiCmdBatchMaterial {
    DdiCommand hdr;
    u32   textureSetId;
    float nearestDepth;
};

struct DdiCmdBatchDraw {
    DdiCommand hdr;
    u32          modelId;
    u32          submodel;
    u32          geosetId;      // DDI_CMD_BATCH_DRAW_DYNAMIC: the dynamic vertex set id
    u32          transformId;
    u32          materialFlags;
    u32          color;         // ARGB
    u32          run;
    u32          lightMask;
    const void * params;        // the submodel's keyed parameters
    u32          paramCount;
    u32          pad;
};

struct DdiCmdBatchShader {
    DdiCommand hdr;
    u32 shaderId;
    u32 shaderFlags;
};

struct DdiCmdIdentifyAdapter {
    DdiCommand hdr;
    u32       adapter;
    u32       descChars;        // capacity of desc in wide characters
    wchar_t * desc;
    u32 *     flags;
    u32 *     data;
};

struct DdiCmdGetDisplayMode {
    DdiCommand hdr;
    u32   adapter;
    u32   index;
    u32 * width;
    u32 * height;
    u32 * colorBits;
    u32 * refreshRate;
};

struct DdiCmdDestroyObject {
    DdiCommand hdr;
    u32 kind;
    u32 id;
};

struct DdiCmdSetLight {
    DdiCommand hdr;
    u32 lightId;
    u32 data[12];
    u32 pad;
};

struct DdiCmdPerfGraphData {
    DdiCommand hdr;
    u32           graphId;
    u32           pad;
    const float * sample;       // the newest sample, one value per series
};

struct DdiCmdCreateShader {
    DdiCommand hdr;
    u32 shaderId;
    u32 pad;
};

// Followed by wordCount words of the used-texture bit set (size rounded up to 8).
struct DdiCmdTouchTextures {
    DdiCommand hdr;
    u32 wordCount;
};

struct DdiCmdUpdateTexture {
    DdiCommand hdr;
    u32 textureId;
    u32 left, top, right, bottom;   // right and bottom exclusive
    u32 pad;
};

static_assert(sizeof(DdiCommand) == 8 && sizeof(DdiCmdClear) == 16 && sizeof(DdiCmdSetClipPlanes) == 16
              && sizeof(DdiCmdCopyBackBuffer) == 16 && sizeof(DdiCmdSetCursor) == 24
              && sizeof(DdiCmdDisableCaps) == 16 && sizeof(DdiCmdGetDeviceInfo) == 32
              && sizeof(DdiCmdGetWindow) == 16 && sizeof(DdiCmdSetFog) == 24 && sizeof(DdiCmdSetHaze) == 24
              && sizeof(DdiCmdIme) == 24 && sizeof(DdiCmdCreateDevice) == 24 && sizeof(DdiCmdSetPerfHud) == 16
              && sizeof(DdiCmdPresent) == 16 && sizeof(DdiCmdReadFrame) == 40 && sizeof(DdiCmdUpdateDevice) == 16
              && sizeof(DdiCmdSetRenderTarget) == 24 && sizeof(DdiCmdSetViewport) == 32
              && sizeof(DdiCmdDrawBatch) == 16 && sizeof(DdiCmdBatchMaterial) == 16
              && sizeof(DdiCmdBatchDraw) == 56 && sizeof(DdiCmdBatchShader) == 16
              && sizeof(DdiCmdIdentifyAdapter) == 40 && sizeof(DdiCmdGetDisplayMode) == 48
              && sizeof(DdiCmdDestroyObject) == 16 && sizeof(DdiCmdSetLight) == 64
              && sizeof(DdiCmdPerfGraphData) == 24 && sizeof(DdiCmdCreateShader) == 16
              && sizeof(DdiCmdTouchTextures) == 12 && sizeof(DdiCmdUpdateTexture) == 32,
              "command records keep their fixed layouts");
static_assert(offsetof(DdiCmdDrawBatch, total) == 12 && offsetof(DdiCmdBatchDraw, params) == 40
              && offsetof(DdiCmdReadFrame, width) + 4 == offsetof(DdiCmdReadFrame, height)
              && offsetof(DdiCmdIdentifyAdapter, desc) == 16 && offsetof(DdiCmdGetDisplayMode, width) == 16,
              "fields the back-ends read by offset");

//============================================================================
// Upcalls: the core's services that a back-end calls while it runs a
// command. The table's address travels in DDI_CMD_CREATE_DEVICE; its order
// is fixed (rule 6).
//============================================================================
typedef void (*GrUpcall)();
enum {
    GR_UPCALL_GET_MATERIAL_DATA = 0,
    GR_UPCALL_DEBUG_NOOP,
    GR_UPCALL_GET_CONSTANTS,
    GR_UPCALL_GET_MODE_METRIC,
    GR_UPCALL_GET_MODE,
    GR_UPCALL_GET_MODE_STATE,
    GR_UPCALL_GET_WINDOW_TITLE,
    GR_UPCALL_SET_MODE_METRIC,
    GR_UPCALL_SET_MODE,
    GR_UPCALL_NOTIFY_SURFACE_REBUILT,
    GR_UPCALL_DYNASET_GET_VALUE,            // 10 to 13: dynamic vertex sets
    GR_UPCALL_DYNASET_GET_VALUE2,
    GR_UPCALL_DYNASET_GET_VALUE3,
    GR_UPCALL_DYNASET_GET_DATA,
    GR_UPCALL_FVF_COPY_VERTICES,            // 14, 15: vertex formats
    GR_UPCALL_FVF_CONVERT,
    GR_UPCALL_GET_GEOSET_INDEX_DATA,        // 16, 17: geometry sets
    GR_UPCALL_GET_GEOSET_DATA,
    GR_UPCALL_ID_SET_DEVICE_BIT,
    GR_UPCALL_GET_MODEL_TAG,
    GR_UPCALL_PERF_ADD_COUNT,               // 20 to 22: performance counters and graphs
    GR_UPCALL_GET_PERF_GRAPH,
    GR_UPCALL_SET_PERF_GRAPH_TOGGLES,
    GR_UPCALL_GET_SHADER_PASS_DATA,
    GR_UPCALL_MAT_CONST_LOOKUP,             // 24, 25: material constants
    GR_UPCALL_CONST_GET_NAME,
    GR_UPCALL_GET_SHADER_STAGES,
    GR_UPCALL_GET_PIXEL_PROGRAM,
    GR_UPCALL_GET_VERTEX_PROGRAM,
    GR_UPCALL_SHADER_IS_BINARY,
    GR_UPCALL_TEXTURE_GET_VALUE,            // 30: textures
    GR_UPCALL_TEXTURE_BLT,
    GR_UPCALL_TEXTURE_LOAD,
    GR_UPCALL_TEXTURE_CUBE_BLT,
    GR_UPCALL_TEXTURE_GET_LEVELS,
    GR_UPCALL_TEXTURE_GET_FORMAT,
    GR_UPCALL_TEXTURE_GET_VALUE2,
    GR_UPCALL_TEXTURE_IS_LIVE,
    GR_UPCALL_GET_TRANSFORM,                // 38 to 43: transforms
    GR_UPCALL_GET_SUBMODEL_MATRICES,
    GR_UPCALL_GET_SUBMODEL_TRANSFORM,
    GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4,
    GR_UPCALL_GET_MODEL_TRANSFORMS,
    GR_UPCALL_GET_MODEL_TRANSFORMS_EX,
    GR_UPCALLS                              // 44
};

struct GrUpcallTable {
    GrUpcall entry[GR_UPCALLS];
};

// The table the core hands to every back-end.
const GrUpcallTable * GrGetUpcallTable ();

//============================================================================
// Back-end entries: (device index = the device's DDI id, bytes of records)
// -> the result of the last command, 2 and 3 reported as 0.
//============================================================================
typedef DdiResult (*GrDdiEntryProc)(u32 deviceIndex, u32 bytes, const void * records);

// The null back-end: answers DDI_NOT_SUPPORTED to everything and reads nothing.
DdiResult NullDdiEntry (u32 deviceIndex, u32 bytes, const void * records);

// Hands the entry of a back-end (GR_INTERFACE_DX9 or GR_INTERFACE_GLES) to
// the core, null takes it back (rule 1); answers the entry it replaces.
GrDdiEntryProc GrDdiRegisterBackend (u32 interfaceId, GrDdiEntryProc entry);

// Walks records as a back-end does: runs each, stepping by its size word
// except DDI_CMD_DRAW_BATCH, which steps over its sub-commands by its total;
// stops when a step reaches or passes the end. Answers the last command's
// result, with 2 and 3 reported as 0 (a lost device is the back-end's to handle).
typedef DdiResult (*GrDdiRunProc)(void * context, const DdiCommand * command);
DdiResult GrDdiWalk (u32 bytes, const void * records, GrDdiRunProc run, void * context);

// Sends records to back-end 1, 2 or 3 (any other id is fatal); an interface
// with no registered entry answers DDI_NO_LIBRARY.
DdiResult GrDispatch (u32 interfaceId, u32 deviceIndex, u32 bytes, const void * records);

//============================================================================
// Queues, for code that knows a device only by its DDI id (the id table,
// lights, performance graphs, the debug module): a new record of `bytes`
// bytes (rounded up to DDI_RECORD_ALIGN) at the end of the queue, its size
// word written. A record appended to the queue being sent goes to the next.
//============================================================================
DdiCommand * GrDdiQueueAppend (u32 deviceIndex, u32 queue, u32 bytes);

//============================================================================
// Device resets as the back-ends report them (rule 5)
//============================================================================
enum {
    GR_RESET_NEEDED = 0,    // a device fault asks the game for a reset
    GR_RESET_DONE   = 1,    // the device was reset and its surfaces rebuilt
};
// window: the device window's native handle.
typedef void (*GrResetHookProc)(u32 what, void * window);

// The one receiver of the reports (null: none, the reports are dropped).
void GrDdiSetResetHook (GrResetHookProc hook);
void GrDdiReportReset (u32 what, void * window);
