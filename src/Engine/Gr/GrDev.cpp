// GrDev: the graphics device: display modes and metrics, fog, viewport, render targets, frames and read-back.
#include "Engine/Gr/GrDev.h"

#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Fnt/FntRaster.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"

// The back-ends in the order the first device tries them.
static const u32 s_probeOrder[] = {GR_INTERFACE_NULL, GR_INTERFACE_DX9, GR_INTERFACE_GLES};

// The adapter cannot be used with the back-end that answered.
#define GR_ADAPTER_UNUSABLE 0x80000

static CGrDevice * s_defaultDevice;
static u32         s_liveDevices;
static u32         s_interfaceId;

// Frame-time filter, kept across devices for the life of the process.
#define GR_FRAME_SMOOTHED_START 0.03f
static float s_frameSmoothed = GR_FRAME_SMOOTHED_START;
static float s_frameCarry;

static u64 (*s_clockForTest)();

static u64 Now () {
    return s_clockForTest ? s_clockForTest() : TimeGetReal64();
}

//============================================================================
// Record
//============================================================================
static const wchar_t * const s_frameSeriesNames[]  = {L"Time", L"Smooth time"};
static const u32             s_frameSeriesColors[] = {0xFF4040FF, 0xFFFFFF00};

CGrDevice::CGrDevice ()
    : CGrIdObject(DDI_ID_DEVICE),
      m_debug(nullptr),
      m_debugMode(0),
      m_skipPresent(0),
      m_fogStack(12),
      m_inFrame(0),
      m_inSubFrame(0),
      m_interfaceId(0),
      m_constants(16),
      m_mode(GR_MODES),
      m_modeState(0),
      m_queueFlushing(GR_QUEUES),
      m_cursor(nullptr),
      m_colorTarget(nullptr),
      m_depthTarget(nullptr),
      m_surfaceGeneration(0),
      m_title(nullptr),
      m_updateFlags(GR_UPDATE_ALL),
      m_lastFrameTime(Now()),
      m_frameGraph(nullptr) {
    MemZero(m_metrics, sizeof(m_metrics));
    MemZero(m_triangles, sizeof(m_triangles));
    // Back-ends that find no shader quality fall back to 3 themselves; the
    // device states it so that every reader agrees.
    for (u32 mode = 0; mode < GR_MODES; ++mode) {
        m_metrics[mode][GR_METRIC_SHADER_QUALITY] = 3;
        m_metricMasks[mode]                       = 1u << GR_METRIC_SHADER_QUALITY;
    }
    // The stack is never empty: pops stop at the bottom entry.
    GrFogEntry none = {};
    m_fogStack.Add(none);
    ++s_liveDevices;

    GrPerfRange range = {0.0f, 100.0f};
    m_frameGraph      = GrPerfGraphCreateObj(L"Frame Time (ms)", 2, s_frameSeriesNames, s_frameSeriesColors, &range,
                                             0, nullptr);
}

static void ReleaseTexture (CIGrTexture ** texture) {
    if (*texture)
        IGrTextureRelease(*texture);
    *texture = nullptr;
}

CGrDevice::~CGrDevice () {
    GrModelReleaseRenderList(m_id);
    GrFontFrameUpdate();

    DdiCommand * command = GrDeviceQueueAppend(this, GR_QUEUE_DRAW, sizeof(DdiCommand));
    command->type        = DDI_CMD_DESTROY_DEVICE;
    GrDeviceFlushQueues(this);

    GrIdReleaseDevice(m_id);

    if (m_debug)
        GrDebugRelease(m_debug);
    ReleaseTexture(&m_cursor);
    ReleaseTexture(&m_colorTarget);
    ReleaseTexture(&m_depthTarget);
    MemFree(m_title);
    if (m_frameGraph)
        GrPerfGraphReleaseObj(m_frameGraph);

    if (s_defaultDevice == this)
        s_defaultDevice = nullptr;
    if (!--s_liveDevices) {
        GrTransformFreeSpares();
        GrGlyphCacheAge(true);
    }
}

CGrDevice * GrDeviceLookup (HGrDevice device) {
    CGrDevice * ptr = device ? (CGrDevice *)GrIdFromHandle(device, GR_DEVICE_KEY, DDI_ID_DEVICE) : s_defaultDevice;
    ASSERT(ptr);
    return ptr;
}

CGrDevice * GrDeviceFromIndex (u32 deviceIndex) {
    return (CGrDevice *)GrIdDeref(DDI_ID_DEVICE, deviceIndex);
}

CGrDevice * GrDeviceGetDefault () {
    return s_defaultDevice;
}

//============================================================================
// Pending changes, frames and sub-frames
//============================================================================
static DdiCommand * Append (CGrDevice * device, u32 queue, u32 bytes, u32 type) {
    DdiCommand * command = GrDeviceQueueAppend(device, queue, bytes);
    command->type        = type;
    return command;
}

// Flags are cleared only when the back-end took the update, so a refused
// one goes out again with the next frame or validation.
static bool SendPending (CGrDevice * device) {
    if (!device->m_updateFlags)
        return true;
    DdiCmdUpdateDevice * command =
        (DdiCmdUpdateDevice *)Append(device, GR_QUEUE_DRAW, sizeof(DdiCmdUpdateDevice), DDI_CMD_UPDATE_DEVICE);
    command->flags = device->m_updateFlags;
    if (!GrDeviceFlushQueues(device))
        return false;
    device->m_updateFlags = 0;
    return true;
}

static void OpenFrame (CGrDevice * device) {
    device->m_inFrame = 1;
    if (!device->m_inSubFrame) {
        SendPending(device);
        device->m_inSubFrame = 1;
        // Whatever ran between sub-frames may have changed the back-end's lights.
        GrLightForgetSlots();
        GrTexCubeStartSubFrame();
    }
}

void GrDeviceOpenFrame (CGrDevice * device) {
    OpenFrame(device);
}

static bool CloseSubFrame (CGrDevice * device) {
    bool result = GrDeviceFlushQueues(device);
    GrModelReleaseRenderList(device->m_id);
    GrLightEndSubFrame();
    device->m_inSubFrame = 0;
    return result;
}

static void AssertNoSubFrame (CGrDevice * ptr) {
    ASSERT_TEXT(!ptr->InSubFrame(), "!ptr->InSubFrame()");
}

//============================================================================
// Back-end choice and adapters
//============================================================================
static DdiResult IdentifyAdapter (u32 interfaceId, u32 adapter, u32 descChars, wchar_t * desc, u32 * flags,
                                  u32 * data) {
    DdiCmdIdentifyAdapter command = {};
    command.hdr.size              = sizeof(command);
    command.hdr.type              = DDI_CMD_IDENTIFY_ADAPTER;
    command.adapter               = adapter;
    command.descChars             = descChars;
    command.desc                  = desc;
    command.flags                 = flags;
    command.data                  = data;
    return GrDispatch(interfaceId, 0, sizeof(command), &command);
}

u32 GrChooseInterface () {
    if (s_interfaceId)
        return s_interfaceId;
    for (u32 candidate : s_probeOrder) {
        u32 flags = 0;
        if (IdentifyAdapter(candidate, 0, 0, nullptr, &flags, nullptr) == DDI_OK && !(flags & GR_ADAPTER_UNUSABLE)) {
            s_interfaceId = candidate;
            return s_interfaceId;
        }
    }
    s_interfaceId = GR_INTERFACE_DX9;
    return s_interfaceId;
}

bool GrGetAdapterInfo (u32 interfaceId, u32 adapter, u32 descChars, wchar_t * desc, u32 * flags, u32 * data) {
    if (desc)
        desc[0] = 0;
    if (flags)
        *flags = 0;
    if (data)
        *data = 0;
    if (!interfaceId)
        interfaceId = GrChooseInterface();
    return IdentifyAdapter(interfaceId, adapter, descChars, desc, flags, data) == DDI_OK;
}

bool GrGetDisplayMode (u32 interfaceId, u32 adapter, u32 index, u32 * width, u32 * height, u32 * colorBits,
                       u32 * refreshRate) {
    ASSERT(width);
    ASSERT(height);
    ASSERT(refreshRate);
    ASSERT(colorBits);
    *width = *height = *colorBits = *refreshRate = 0;
    if (!interfaceId)
        interfaceId = GrChooseInterface();

    DdiCmdGetDisplayMode command = {};
    command.hdr.size             = sizeof(command);
    command.hdr.type             = DDI_CMD_GET_DISPLAY_MODE;
    command.adapter              = adapter;
    command.index                = index;
    command.width                = width;
    command.height               = height;
    command.colorBits            = colorBits;
    command.refreshRate          = refreshRate;
    return GrDispatch(interfaceId, 0, sizeof(command), &command) == DDI_OK;
}

//============================================================================
// Creation
//============================================================================
HGrDevice GrDeviceCreate (u32 interfaceId, u32 adapter, HGrDevice copyFrom) {
    CGrDevice * source = nullptr;
    if (copyFrom) {
        source = (CGrDevice *)GrIdFromHandle(copyFrom, GR_DEVICE_KEY, DDI_ID_DEVICE);
        ASSERT_TEXT(source, "ptr");
    }

    CGrDevice * device    = new CGrDevice;
    device->m_interfaceId = interfaceId ? interfaceId : GrChooseInterface();

    // Only what the user chose carries over (metrics, mode, title); fog,
    // targets, cursor and constants belong to the scene of each device.
    if (source) {
        MemCopy(device->m_metrics, source->m_metrics, sizeof(device->m_metrics));
        MemCopy(device->m_metricMasks, source->m_metricMasks, sizeof(device->m_metricMasks));
        device->m_mode = source->m_mode;
        if (source->m_title) {
            ASSERT(!device->m_title);
            device->m_title = StrDupA(source->m_title);
        }
    }

    DdiCmdCreateDevice * command =
        (DdiCmdCreateDevice *)Append(device, GR_QUEUE_DRAW, sizeof(DdiCmdCreateDevice), DDI_CMD_CREATE_DEVICE);
    command->adapter = adapter;
    command->upcalls = GrGetUpcallTable();
    if (!GrDeviceFlushQueues(device)) {
        // The destructor tells the back-end to drop what it made of it.
        delete device;
        return nullptr;
    }

    if (!s_defaultDevice)
        s_defaultDevice = device;

    ASSERT(PropIsInteractive());
    return HandleCreate(device, "HGrDevice", GR_DEVICE_KEY, nullptr, nullptr);
}

void GrDeviceSetDefault (HGrDevice device) {
    ASSERT(device);
    s_defaultDevice = GrDeviceLookup(device);
}

bool GrDeviceIsCreated () {
    return s_defaultDevice != nullptr;
}

u32 GrDeviceGetIndex () {
    return s_defaultDevice ? s_defaultDevice->m_id : DDI_INVALID_ID;
}

u32 GrDeviceGetInterface (HGrDevice device) {
    return GrDeviceLookup(device)->m_interfaceId;
}

//============================================================================
// Frames
//============================================================================
void GrDeviceClear (HGrDevice device, u32 clearFlags, const u32 * color) {
    CGrDevice * ptr = GrDeviceLookup(device);
    OpenFrame(ptr);
    u32 argb = color ? *color : 0;
    if (ptr->m_debug)
        GrDebugClearOverride(ptr->m_debug, &clearFlags, &argb);
    DdiCmdClear * command = (DdiCmdClear *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdClear), DDI_CMD_CLEAR);
    command->flags        = clearFlags;
    command->color        = argb;
}

void GrDeviceBeginSubFrame (HGrDevice device) {
    OpenFrame(GrDeviceLookup(device));
}

bool GrDeviceFlush (HGrDevice device) {
    CGrDevice * ptr = GrDeviceLookup(device);
    OpenFrame(ptr);
    return CloseSubFrame(ptr);
}

static float s_lastFrameSample[2];

// The smoothed time follows the frame time slowly; the carry adds back what
// smoothing held back, so that the graph's sum matches the real time. A
// frame of a quarter second or more is a stall, not a trend: it is drawn as
// it is and the carry starts again.
static void AddFrameTime (CGrDevice * device) {
    u64   now  = Now();
    float tMs  = (float)(now - device->m_lastFrameTime) / 10000.0f;
    float t    = tMs / 1000.0f;
    float y;
    if (t < 0.25f) {
        s_frameSmoothed = s_frameSmoothed + (t - s_frameSmoothed) * 0.125f;
        y               = s_frameSmoothed + s_frameCarry * 0.125f;
        s_frameCarry    = s_frameCarry + (t - y);
    }
    else {
        y            = t + s_frameCarry;
        s_frameCarry = 0.0f;
    }
    s_lastFrameSample[0] = tMs;
    s_lastFrameSample[1] = y * 1000.0f;
    GrPerfGraphAddSampleObj(device->m_frameGraph, s_lastFrameSample);
    device->m_lastFrameTime = now;
}

void GrDeviceEndFrame (HGrDevice device) {
    CGrDevice * ptr = GrDeviceLookup(device);
    OpenFrame(ptr);
    ASSERT(ptr->InFrame());

    if (ptr->m_frameGraph)
        AddFrameTime(ptr);

    DdiCmdPresent * command = (DdiCmdPresent *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdPresent), DDI_CMD_PRESENT);
    command->skipPresent    = ptr->m_skipPresent;
    ptr->m_skipPresent      = 0;

    CloseSubFrame(ptr);
    ptr->m_inFrame = 0;

    GrFontFrameUpdate();
    GrLightEndFrame();
    GrPerfEndFrame();
    GrTextureResetBudget();
    GrMaterialPollFiles();
    GrTextureUpdateFrame();
    GrGlyphCacheAge(false);
}

bool GrDeviceValidate (HGrDevice device) {
    CGrDevice * ptr = GrDeviceLookup(device);
    AssertNoSubFrame(ptr);
    return SendPending(ptr);
}

bool GrDeviceValidateMaterial (HGrDevice device, HGrMaterial material) {
    CGrDevice * devicePtr = device ? (CGrDevice *)GrIdFromHandle(device, GR_DEVICE_KEY, DDI_ID_DEVICE)
                                   : s_defaultDevice;
    ASSERT(devicePtr);
    CIGrMaterial * materialPtr = (CIGrMaterial *)HandleGetObject(material, GR_MATERIAL_KEY);
    ASSERT(materialPtr);
    ASSERT(!devicePtr->InSubFrame());
    if (!IGrMaterialIsValid(materialPtr))
        return false;
    u32 shaderId = DDI_INVALID_ID;
    IGrMaterialGetDrawInfo(materialPtr, &shaderId, nullptr, nullptr, nullptr, nullptr);
    DdiCmdCreateShader * command =
        (DdiCmdCreateShader *)Append(devicePtr, GR_QUEUE_DRAW, sizeof(DdiCmdCreateShader), DDI_CMD_CREATE_SHADER);
    command->shaderId = shaderId;
    return GrDeviceFlushQueues(devicePtr);
}

//============================================================================
// Modes and metrics
//============================================================================
u32 GrDeviceMetricUpdateFlag (u32 metric) {
    static const u32 s_flags[GR_METRICS] = {
        0x1,    0x4,  0x8,    0x10,   0x20,   0x100,   0x400, 0x400, 0x800, 0x1000, 0x2000, 0x2000, 0x4000,
        0x8000, 0x20000, 0x800, 0x82400, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    ASSERT(metric < GR_METRICS);
    return s_flags[metric];
}

void GrDeviceStoreMetric (CGrDevice * device, u32 mode, u32 metric, u32 value, bool markUpdate) {
    device->m_metrics[mode][metric] = value;
    device->m_metricMasks[mode] |= 1u << metric;
    if (markUpdate && mode == device->m_mode)
        device->m_updateFlags |= GrDeviceMetricUpdateFlag(metric);
}

bool GrDeviceSetMode (HGrDevice device, u32 mode) {
    CGrDevice * ptr = GrDeviceLookup(device);
    ASSERT(mode < GR_MODES);
    if (mode != ptr->m_mode) {
        ptr->m_mode        = mode;
        ptr->m_updateFlags = GR_UPDATE_ALL;
    }
    return true;
}

u32 GrDeviceGetMode (HGrDevice device) {
    CGrDevice * ptr = GrDeviceLookup(device);
    if (!ptr->InFrame())
        SendPending(ptr);
    return ptr->m_mode;
}

bool GrDeviceSetModeMetric (HGrDevice device, u32 mode, u32 metric, u32 value) {
    CGrDevice * ptr = GrDeviceLookup(device);
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    // The largest texture sizes are the back-end's to report.
    ASSERT(metric != GR_METRIC_TEXTURE_MAX_CX);
    ASSERT(metric != GR_METRIC_TEXTURE_MAX_CY);
    GrDeviceStoreMetric(ptr, mode, metric, value, true);
    return true;
}

static u32 ReadMetric (CGrDevice * ptr, u32 mode, u32 metric) {
    ASSERT(metric < GR_METRICS);
    if (mode >= GR_MODES || !(ptr->m_metricMasks[mode] & (1u << metric)))
        return 0;
    return ptr->m_metrics[mode][metric];
}

u32 GrDeviceGetModeMetric (HGrDevice device, u32 mode, u32 metric) {
    CGrDevice * ptr = GrDeviceLookup(device);
    ASSERT(mode < GR_MODES);
    if (!ptr->InFrame())
        SendPending(ptr);
    return ReadMetric(ptr, mode, metric);
}

u32 GrDeviceGetMetric (HGrDevice device, u32 metric) {
    CGrDevice * ptr = GrDeviceLookup(device);
    if (!ptr->InFrame())
        SendPending(ptr);
    return ReadMetric(ptr, ptr->m_mode, metric);
}

//============================================================================
// Fog, haze, clip planes, viewport: queued at once; outside a frame the
// back-end keeps them and applies them with the next device update.
//============================================================================
static u32 ApplyNow (CGrDevice * ptr, u32 updateFlag) {
    if (ptr->InFrame())
        return 1;
    ptr->m_updateFlags |= updateFlag;
    return 0;
}

static void QueueFog (CGrDevice * ptr, const GrFogEntry & entry, u32 applyNow) {
    DdiCmdSetFog * command = (DdiCmdSetFog *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdSetFog), DDI_CMD_SET_FOG);
    command->color         = entry.color;
    command->fogNear       = entry.fogNear;
    command->fogFar        = entry.fogFar;
    command->applyNow      = applyNow;
}

static void QueueHaze (CGrDevice * ptr, const GrFogEntry & entry, u32 applyNow) {
    DdiCmdSetHaze * command = (DdiCmdSetHaze *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdSetHaze), DDI_CMD_SET_HAZE);
    command->hazeNear       = entry.hazeNear;
    command->hazeFar        = entry.hazeFar;
    command->applyNow       = applyNow;
}

static GrFogEntry & TopFog (CGrDevice * ptr) {
    return ptr->m_fogStack[ptr->m_fogStack.Count() - 1];
}

void GrDeviceSetFog (HGrDevice device, const u32 * color, float fogNear, float fogFar) {
    CGrDevice *  ptr = GrDeviceLookup(device);
    GrFogEntry & top = TopFog(ptr);
    top.color        = color ? *color : 0;
    top.fogNear      = fogNear;
    top.fogFar       = fogFar;
    QueueFog(ptr, top, ApplyNow(ptr, GR_UPDATE_FOG));
}

void GrDeviceSetHaze (HGrDevice device, float hazeNear, float hazeFar) {
    CGrDevice *  ptr = GrDeviceLookup(device);
    GrFogEntry & top = TopFog(ptr);
    top.hazeNear     = hazeNear;
    top.hazeFar      = hazeFar;
    QueueHaze(ptr, top, ApplyNow(ptr, GR_UPDATE_FOG));
}

void GrDevicePushFog (HGrDevice device) {
    CGrDevice * ptr  = GrDeviceLookup(device);
    GrFogEntry  copy = TopFog(ptr);
    ptr->m_fogStack.Add(copy);
}

void GrDevicePopFog (HGrDevice device) {
    CGrDevice * ptr = GrDeviceLookup(device);
    // The bottom entry stays: it is the state before any push.
    ASSERT_TEXT(ptr->m_fogStack.Count() > 1, "m_count");
    ptr->m_fogStack.SetCount(ptr->m_fogStack.Count() - 1);
    const GrFogEntry & top      = TopFog(ptr);
    u32                applyNow = ApplyNow(ptr, GR_UPDATE_FOG);
    QueueFog(ptr, top, applyNow);
    QueueHaze(ptr, top, applyNow);
}

void GrDeviceSetClipPlanes (HGrDevice device, u32 count, const float (*planes)[4]) {
    CGrDevice *           ptr     = GrDeviceLookup(device);
    u32                   bytes   = sizeof(DdiCmdSetClipPlanes) + count * sizeof(DdiClipPlane);
    DdiCmdSetClipPlanes * command =
        (DdiCmdSetClipPlanes *)Append(ptr, GR_QUEUE_DRAW, bytes, DDI_CMD_SET_CLIP_PLANES);
    command->applyNow   = ApplyNow(ptr, GR_UPDATE_CLIP_PLANES);
    command->planeCount = count;
    if (count)
        MemCopy(command + 1, planes, count * sizeof(DdiClipPlane));
}

void GrDeviceSetViewport (HGrDevice device, const GrViewport & viewport) {
    CGrDevice * ptr = GrDeviceLookup(device);
    ASSERT(viewport.x0 >= 0);
    ASSERT(viewport.y0 >= 0);
    ASSERT(viewport.x1 >= viewport.x0);
    ASSERT(viewport.y1 >= viewport.y0);
    ASSERT(viewport.x1 <= 1);
    ASSERT(viewport.y1 <= 1);
    DdiCmdSetViewport * command =
        (DdiCmdSetViewport *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdSetViewport), DDI_CMD_SET_VIEWPORT);
    command->x0       = viewport.x0;
    command->y0       = viewport.y0;
    command->x1       = viewport.x1;
    command->y1       = viewport.y1;
    command->applyNow = ApplyNow(ptr, GR_UPDATE_VIEWPORT);
}

//============================================================================
// Targets, cursor, read-back
//============================================================================
static void ReplaceTexture (CIGrTexture ** slot, CIGrTexture * texture) {
    if (texture)
        IGrTextureAddRef(texture);
    if (*slot)
        IGrTextureRelease(*slot);
    *slot = texture;
}

void GrDeviceSetRenderTarget (HGrDevice device, HGrTexture texture, bool useDepthBuffer, HGrTexture depthTexture) {
    ASSERT(texture || useDepthBuffer);
    ASSERT(!depthTexture || useDepthBuffer);
    CGrDevice *   ptr        = GrDeviceLookup(device);
    CIGrTexture * texturePtr = nullptr;
    CIGrTexture * depthPtr   = nullptr;
    // A back-end may keep its lights per target.
    GrLightForgetSlots();
    if (texture) {
        texturePtr = IGrTextureFromHandle(texture);
        ASSERT(texturePtr);
        AssertNoSubFrame(ptr);
    }
    if (depthTexture) {
        depthPtr = IGrTextureFromHandle(depthTexture);
        ASSERT(depthPtr);
        AssertNoSubFrame(ptr);
    }

    // Everything queued so far was meant for the old target.
    SendPending(ptr);
    GrDeviceFlushQueues(ptr);

    ReplaceTexture(&ptr->m_colorTarget, texturePtr);
    ReplaceTexture(&ptr->m_depthTarget, depthPtr);

    DdiCmdSetRenderTarget * command = (DdiCmdSetRenderTarget *)Append(ptr, GR_QUEUE_DRAW,
                                                                       sizeof(DdiCmdSetRenderTarget),
                                                                       DDI_CMD_SET_RENDER_TARGET);
    command->colorTextureId = texturePtr ? IGrTextureGetId(texturePtr) : DDI_INVALID_ID;
    command->depthTextureId = depthPtr ? IGrTextureGetId(depthPtr) : DDI_INVALID_ID;
    command->useDepthBuffer = useDepthBuffer ? 1 : 0;

    OpenFrame(ptr);
    if (!texturePtr)
        CloseSubFrame(ptr);
}

bool GrDeviceCopyBackBuffer (HGrDevice device, HGrTexture texture) {
    CGrDevice * ptr = GrDeviceLookup(device);
    AssertNoSubFrame(ptr);
    CIGrTexture * texturePtr = IGrTextureFromHandle(texture);
    ASSERT(texturePtr);
    DdiCmdCopyBackBuffer * command = (DdiCmdCopyBackBuffer *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdCopyBackBuffer),
                                                                     DDI_CMD_COPY_BACK_BUFFER);
    command->textureId = IGrTextureGetId(texturePtr);
    return GrDeviceFlushQueues(ptr);
}

// The back-end's answer to DDI_CMD_READ_FRAME.
static void GrReadFrameCallback (void * destBits, u32 destFormat, const u32 * destDims, const void * sourceBits,
                                 u32 sourceFormat, const u32 * sourceDims, u32 sourcePitch) {
    u32 destBpp = ImgFmtGetBitCount(destFormat);
    if (!sourceBits) {
        // Nothing could be read: the caller still gets defined pixels.
        MemZero(destBits, (size_t)destDims[1] * destDims[0] * destBpp / 8);
        return;
    }
    Coord2u dims;
    dims.x                   = destDims[0] < sourceDims[0] ? destDims[0] : sourceDims[0];
    dims.y                   = destDims[1] < sourceDims[1] ? destDims[1] : sourceDims[1];
    u32          destPitch   = destDims[0] * destBpp / 8;
    void *       destLevel   = destBits;
    const void * sourceLevel = sourceBits;
    ImgBlt(&destLevel, nullptr, destFormat, &destPitch, &sourceLevel, nullptr, sourceFormat, &sourcePitch, dims, 1,
           0, nullptr);
}

void GrDeviceReadPixels (HGrDevice device, u32 format, const Coord2u * dims, void * bits) {
    CGrDevice * ptr = GrDeviceLookup(device);
    ASSERT(bits);
    u32 flags = ImgFmtClassify(format);
    ASSERT(!(flags & IMG_FMT_COMPRESSED));
    if (ptr->InSubFrame())
        CloseSubFrame(ptr);
    // Reading back may take the back-end through another target.
    GrLightForgetSlots();
    DdiCmdReadFrame * command =
        (DdiCmdReadFrame *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdReadFrame), DDI_CMD_READ_FRAME);
    command->callback = GrReadFrameCallback;
    command->format   = format;
    command->width    = dims->x;
    command->height   = dims->y;
    command->bits     = bits;
    GrDeviceFlushQueues(ptr);
}

void GrDeviceSetCursor (HGrDevice device, HGrTexture texture, const Coord2u * hotSpot) {
    CGrDevice *   ptr        = GrDeviceLookup(device);
    CIGrTexture * texturePtr = nullptr;
    if (texture) {
        texturePtr = IGrTextureFromHandle(texture);
        ASSERT(texturePtr);
        AssertNoSubFrame(ptr);
    }
    SendPending(ptr);
    GrDeviceFlushQueues(ptr);
    // The back-end copies the cursor's pixels once; they must all be there.
    if (texturePtr)
        IGrTextureUpdate(texturePtr);
    ReplaceTexture(&ptr->m_cursor, texturePtr);

    DdiCmdSetCursor * command =
        (DdiCmdSetCursor *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdSetCursor), DDI_CMD_SET_CURSOR);
    command->textureId = texturePtr ? IGrTextureGetId(texturePtr) : DDI_INVALID_ID;
    command->hotSpotX  = hotSpot ? (i32)hotSpot->x : 0;
    command->hotSpotY  = hotSpot ? (i32)hotSpot->y : 0;
}

//============================================================================
// Window, title, input method, capabilities, constants, surfaces
//============================================================================
void * GrDeviceGetWindow (HGrDevice device) {
    CGrDevice * ptr = GrDeviceLookup(device);
    AssertNoSubFrame(ptr);
    SendPending(ptr);
    void *            window  = nullptr;
    DdiCmdGetWindow * command =
        (DdiCmdGetWindow *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdGetWindow), DDI_CMD_GET_WINDOW);
    command->window = &window;
    GrDeviceFlushQueues(ptr);
    return window;
}

void GrDeviceSetTitle (HGrDevice device, const wchar_t * title) {
    CGrDevice * ptr = GrDeviceLookup(device);
    ASSERT(title);
    // A narrow character of the system's code page takes at most four bytes.
    size_t chars  = (size_t)StrLen(title) * 4 + 1;
    char * narrow = (char *)MemAlloc(chars, 0, __FILE__, __LINE__);
    OsStrToNarrow(narrow, title, chars);
    MemFree(ptr->m_title);
    ptr->m_title = StrDupA(narrow);
    MemFree(narrow);
    ptr->m_updateFlags |= GR_UPDATE_TITLE;
}

bool GrDeviceImeCommand (HGrDevice device, u32 command, u32 value, u32 value2) {
    CGrDevice * ptr = GrDeviceLookup(device);
    AssertNoSubFrame(ptr);
    DdiCmdIme * record = (DdiCmdIme *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdIme), DDI_CMD_IME);
    record->command    = command;
    record->value      = value;
    record->value2     = value2;
    return GrDeviceFlushQueues(ptr);
}

void GrDeviceDisableCaps (HGrDevice device, u32 caps) {
    CGrDevice *         ptr     = GrDeviceLookup(device);
    DdiCmdDisableCaps * command =
        (DdiCmdDisableCaps *)Append(ptr, GR_QUEUE_DRAW, sizeof(DdiCmdDisableCaps), DDI_CMD_DISABLE_CAPS);
    command->caps = caps;
    GrDeviceFlushQueues(ptr);
}

void GrDeviceSetConstant (HGrDevice device, u32 index, const float * value) {
    CGrDevice * ptr = GrDeviceLookup(device);
    u32         old = ptr->m_constants.Count();
    if (index >= old) {
        ptr->m_constants.SetCount(index + 1);
        MemZero(ptr->m_constants.Data() + old, (index + 1 - old) * sizeof(GrDeviceConstant));
    }
    MemCopy(ptr->m_constants[index].value, value, sizeof(GrDeviceConstant));
}

void GrDeviceRecreateSurface (HGrDevice device) {
    CGrDevice * ptr = GrDeviceLookup(device);
    GrDeviceFlushQueues(ptr);
    DdiCommand command = {sizeof(DdiCommand), DDI_CMD_CREATE_SURFACE};
    GrDispatch(ptr->m_interfaceId, ptr->m_id, sizeof(command), &command);
    ++ptr->m_surfaceGeneration;
}

u32 GrDeviceGetSurfaceGeneration (HGrDevice device) {
    return GrDeviceLookup(device)->m_surfaceGeneration;
}

void GrDeviceSetDebugMode (HGrDevice device, u32 debugMode) {
    CGrDevice * ptr = GrDeviceLookup(device);
    ASSERT(debugMode < GR_DEBUGS);
    if (ptr->m_debug)
        GrDebugRelease(ptr->m_debug);
    ptr->m_debug     = GrDebugCreate(debugMode);
    ptr->m_debugMode = debugMode;
}

u32 GrDeviceGetDebugMode (HGrDevice device) {
    return GrDeviceLookup(device)->m_debugMode;
}

void GrDeviceMarkTexturesUsed (HGrDevice device, u32 count, const HGrTexture * textures) {
    CGrDevice * ptr = GrDeviceLookup(device);
    if (!count)
        return;
    TArray<u32> ids(count);
    ids.SetCount(count);
    for (u32 i = 0; i < count; ++i) {
        CIGrTexture * texturePtr = IGrTextureFromHandle(textures[i]);
        ASSERT(texturePtr);
        ids[i] = IGrTextureGetId(texturePtr);
    }
    GrIdMarkUsed(ptr->m_id, count, ids.Data(), 0xFFFFFFFF, 0.0f);
    GrDeviceFlushQueues(ptr);
}

//============================================================================
// Test seams
//============================================================================
void GrDeviceSetClockForTest (u64 (*clock)()) {
    s_clockForTest = clock;
}

void GrDeviceResetForTest () {
    s_interfaceId        = 0;
    s_frameSmoothed      = GR_FRAME_SMOOTHED_START;
    s_frameCarry         = 0.0f;
    s_lastFrameSample[0] = 0.0f;
    s_lastFrameSample[1] = 0.0f;
}

void GrDeviceGetFrameSampleForTest (float * sample) {
    sample[0] = s_lastFrameSample[0];
    sample[1] = s_lastFrameSample[1];
}
