// GrShaderSeam: the one material the precompiled-shader reader asks the device layer for on the fuzz build.
#include "GrShaderSeam.h"

static const void * s_chunk;
static u32          s_materialFlags;
static u32          s_layerCount;
static const i32 *  s_layers;

void GrShaderSeamSet (const void * chunk, u32 materialFlags, u32 layerCount, const i32 * layers) {
    s_chunk         = chunk;
    s_materialFlags = materialFlags;
    s_layerCount    = layerCount;
    s_layers        = layers;
}

static const void * SeamGetShaderStages (u32, u32, u32 * shaderFlags, u32 * renderTargetMask,
                                         u32 * texTransformCount, const i32 ** texTransform) {
    *shaderFlags       = s_materialFlags;
    *renderTargetMask  = 0;
    *texTransformCount = s_layerCount;
    *texTransform      = s_layers;
    return s_chunk;
}

static void SeamSetDeviceBit (u32, u32, u32) {}

// No mode: the metric upcalls stay absent, so no metric is read.
static GrUpcallTable SeamUpcalls () {
    GrUpcallTable table                      = {};
    table.entry[GR_UPCALL_GET_SHADER_STAGES] = (GrUpcall)(void *)SeamGetShaderStages;
    table.entry[GR_UPCALL_ID_SET_DEVICE_BIT] = (GrUpcall)(void *)SeamSetDeviceBit;
    return table;
}

GrDdiUpcallDevice GrShaderSeamDevice () {
    static const GrUpcallTable s_upcalls = SeamUpcalls();
    return { &s_upcalls, 0 };
}
