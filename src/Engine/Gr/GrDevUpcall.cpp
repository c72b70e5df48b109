// GrDevUpcall: what a back-end asks of its device while it runs a command, and the table of all the core's upcalls.
#include "Engine/Gr/GrDdi.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/GrTrans.h"

//============================================================================
// Device upcalls
//============================================================================
bool GrDdiGetModeMetric (u32 deviceIndex, u32 metric, u32 * value) {
    CGrDevice * device = GrDeviceFromIndex(deviceIndex);
    u32         mode   = device->m_mode;
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    if (!(device->m_metricMasks[mode] & (1u << metric)))
        return false;
    *value = device->m_metrics[mode][metric];
    return true;
}

bool GrDdiGetMode (u32 deviceIndex, u32 * mode) {
    CGrDevice * device = GrDeviceFromIndex(deviceIndex);
    if (device->m_mode >= GR_MODES)
        return false;
    *mode = device->m_mode;
    return true;
}

u32 GrDdiGetModeState (u32 deviceIndex) {
    return GrDeviceFromIndex(deviceIndex)->m_modeState;
}

void GrDdiGetConstants (u32 deviceIndex, u32 * count, const float (**constants)[4]) {
    CGrDevice * device = GrDeviceFromIndex(deviceIndex);
    *count             = device->m_constants.Count();
    *constants         = (const float(*)[4])device->m_constants.Data();
}

const char * GrDdiGetWindowTitle (u32 deviceIndex) {
    CGrDevice * device = GrDeviceFromIndex(deviceIndex);
    return device->m_title ? device->m_title : "Untitled";
}

void GrDdiSetModeMetric (u32 deviceIndex, u32 mode, u32 metric, u32 value, bool markUpdate) {
    CGrDevice * device = GrDeviceFromIndex(deviceIndex);
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    GrDeviceStoreMetric(device, mode, metric, value, markUpdate);
}

void GrDdiSetMode (u32 deviceIndex, u32 mode, bool resetUpdates) {
    CGrDevice * device = GrDeviceFromIndex(deviceIndex);
    if (mode == device->m_mode)
        return;
    device->m_mode = mode;
    if (resetUpdates)
        device->m_updateFlags = GR_UPDATE_ALL;
}

void GrDdiNotifySurfaceRebuilt (u32 deviceIndex) {
    CGrDevice * device = GrDeviceFromIndex(deviceIndex);
    // Users compare generations to know that their render targets are gone;
    // the frame drawn before the rebuild is not worth presenting.
    ++device->m_surfaceGeneration;
    device->m_skipPresent = 1;
}

u32 GrDeviceGetQualityLevel (const CGrDevice * device) {
    u32 mode = device->m_mode;
    if (mode < GR_MODES && (device->m_metricMasks[mode] & (1u << GR_METRIC_SHADER_QUALITY)))
        return device->m_metrics[mode][GR_METRIC_SHADER_QUALITY];
    return 3;
}

u32 GrDdiGetQualityLevel (u32 deviceIndex) {
    return GrDeviceGetQualityLevel(GrDeviceFromIndex(deviceIndex));
}

//============================================================================
// The upcall table
//============================================================================
#define GR_UPCALL(fn) ((GrUpcall)(void *)(fn))

static const GrUpcallTable s_upcalls = {{
    /* 0  */                               GR_UPCALL(GrDdiGetMaterialData),
    /* 1  */                               GR_UPCALL((void (*)(const char *, int, const char *, ...))DebugNoop),
    /* 2  */                               GR_UPCALL(GrDdiGetConstants),
    /* 3  */                               GR_UPCALL(GrDdiGetModeMetric),
    /* 4  */                               GR_UPCALL(GrDdiGetMode),
    /* 5  */                               GR_UPCALL(GrDdiGetModeState),
    /* 6  */                               GR_UPCALL(GrDdiGetWindowTitle),
    /* 7  */                               GR_UPCALL(GrDdiSetModeMetric),
    /* 8  */                               GR_UPCALL(GrDdiSetMode),
    /* 9  */                               GR_UPCALL(GrDdiNotifySurfaceRebuilt),
    /* 10 GrDdiDynasetGetValue */          GR_UPCALL(GrDdiDynasetGetValue),
    /* 11 GrDdiDynasetGetValue2 */         GR_UPCALL(GrDdiDynasetGetValue2),
    /* 12 GrDdiDynasetGetValue3 */         GR_UPCALL(GrDdiDynasetGetValue3),
    /* 13 GrDdiDynasetGetData */           GR_UPCALL(GrDdiDynasetGetData),
    /* 14 */                               GR_UPCALL(GrFvfCopyVertices),
    /* 15 */                               GR_UPCALL(GrFvfConvert),
    /* 16 GrDdiGetGeosetIndexData */       GR_UPCALL(GrDdiGetGeosetIndexData),
    /* 17 GrDdiGetGeosetData */            GR_UPCALL(GrDdiGetGeosetData),
    /* 18 */                               GR_UPCALL(GrIdSetDeviceBit),
    /* 19 */                               GR_UPCALL(GrDdiGetModelTag),
    /* 20 */                               GR_UPCALL(GrPerfAddCount),
    /* 21 */                               GR_UPCALL(GrDdiGetPerfGraph),
    /* 22 */                               GR_UPCALL(GrDdiSetPerfGraphToggles),
    /* 23 */                               GR_UPCALL(GrDdiGetShaderPassData),
    /* 24 */                               GR_UPCALL(GrMatConstLookup),
    /* 25 */                               GR_UPCALL(GrConstGetName),
    /* 26 */                               GR_UPCALL(GrDdiGetShaderStages),
    /* 27 */                               GR_UPCALL(GrDdiGetPixelProgram),
    /* 28 */                               GR_UPCALL(GrDdiGetVertexProgram),
    /* 29 */                               GR_UPCALL(GrDdiShaderIsBinary),
    /* 30 */                               GR_UPCALL(GrDdiTextureReleaseBits),
    /* 31 */                               GR_UPCALL(DdiTextureBlt),
    /* 32 */                               GR_UPCALL(GrDdiTextureLoad),
    /* 33 DdiTextureCubeBlt */             GR_UPCALL(DdiTextureCubeBlt),
    /* 34 */                               GR_UPCALL(GrDdiTextureGetLevels),
    /* 35 */                               GR_UPCALL(GrDdiTextureGetFormat),
    /* 36 */                               GR_UPCALL(GrDdiTextureGetType),
    /* 37 */                               GR_UPCALL(GrDdiIdExists),
    /* 38 */                               GR_UPCALL(GrDdiGetTransform),
    /* 39 */                               GR_UPCALL(GrDdiGetSubmodelMatrices),
    /* 40 */                               GR_UPCALL(GrDdiGetSubmodelTransform),
    /* 41 */                               GR_UPCALL(GrDdiGetSubmodelTransforms4x4),
    /* 42 */                               GR_UPCALL(GrDdiGetModelTransforms),
    /* 43 */                               GR_UPCALL(GrDdiGetModelTransformsEx),
}};

const GrUpcallTable * GrGetUpcallTable () {
    return &s_upcalls;
}
