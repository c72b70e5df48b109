// GrDebug: the objects of the device's debug modes and what they change in drawing.
#include "Engine/Gr/GrInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <atomic>

#define GR_DEBUG_CLEAR_COLOR 0x00000080
#define GR_DEBUG_MAX_SLOTS   6
// The second material of each pair takes the draws with this flag.
#define GR_DEBUG_SECOND_FLAG 0x80
#define GR_DEBUG_BLEND_FLAGS 0xE0000
#define GR_DEBUG_STATE_CLASS 0x4000000

// Materials come in pairs: the second one carries 0x80 as well.
#define GR_DEBUG_MATERIAL_FLAGS 256

struct GrDebugSlot {
    CIGrMaterial * material;
    u32            shader;
    u32            state;
    u32            materialId;
    u32            flags;
};

class CGrDebug {
public:
    CGrDebug() = default;
    virtual ~CGrDebug() {
        for (u32 i = 0; i < m_slotCount; ++i) {
            ASSERT(m_slot[i].material);
            IGrMaterialRelease(m_slot[i].material);
        }
    }

    // The replacement of one draw's material state: the draw's class picks the slot.
    virtual void Substitute (u32 * shader, u32 * state, u32 * materialId, u32 * flags) {
        u32 slot;
        if (m_slotCount == 2)
            slot = (*flags & GR_DEBUG_SECOND_FLAG) ? 1 : 0;
        else {
            slot = (*flags & GR_DEBUG_BLEND_FLAGS) ? 4 : (*state & GR_DEBUG_STATE_CLASS) ? 2 : 0;
            slot += (*flags & GR_DEBUG_SECOND_FLAG) ? 1 : 0;
        }
        const GrDebugSlot & chosen = m_slot[slot];
        *shader                    = chosen.shader;
        *state                     = chosen.state;
        *materialId                = chosen.materialId;
        *flags                     = chosen.flags;
    }

    std::atomic<u32> m_refCount { 0 };
    u32              m_clearOverride            = 0;
    u32              m_slotCount                = 0;
    GrDebugSlot      m_slot[GR_DEBUG_MAX_SLOTS] = {};
};

// One mode's materials, as the table of looks gives them.
struct GrDebugLook {
    u32  materialCount;
    u32  layerCount;
    u32  colors[GR_DEBUG_MAX_SLOTS][2]; // RGB by material, then by layer
    i32  texOp[2];
    u32  layerFlags[2];
    bool hasLayerFlags;
};

static const GrDebugLook s_looks[] = {
    // Mode 2: flat grey.
    { 2, 1, { { 0x202020 }, { 0x202020 } }, { 3 }, { 0 }, false },
    // Mode 3: flat grey in two layers.
    { 2, 2, { { 0x202020, 0x202020 }, { 0x202020, 0x202020 } }, { 3, 3 }, { 0, 0x400000 }, true },
    // Mode 4: pale blue over dark grey.
    { 2, 2, { { 0xE0E0FF, 0x303030 }, { 0xE0E0FF, 0x303030 } }, { 0, 0 }, { 34, 0x400000 }, true },
    // Mode 5: draws by class: grey or azure, red, magenta.
    { 6,
      1,
      { { 0xE0E0E0 }, { 0x00A0FF }, { 0xFF0000 }, { 0xFF0000 }, { 0xE000E0 }, { 0xE000E0 } },
      { 0 },
      { 34 },
      true },
};

// A 4 x 4 DXT1 texture of one opaque colour, every level of it.
static CIGrTexture * GrDebugSolidTexture (u32 rgb) {
    Coord2u dims   = { 4, 4 };
    u32     levels = ImgCalcLevelCount(dims);
    void ** bits   = ImgMemAllocFormat(GR_FORMAT_DXT1, dims, levels, nullptr);
    for (u32 level = 0; level < levels; ++level)
        ImgDxtSolidColorBlock(bits[level], 0xFF000000 | rgb, true);
    CIGrTexture * texture = IGrTextureCreate(bits, GR_FORMAT_DXT1, dims, levels, 0);
    MemFree(bits);
    return texture;
}

static CGrDebug * GrDebugBuild (u32 debugMode) {
    const GrDebugLook & look  = s_looks[debugMode - 2];
    CGrDebug *          debug = new CGrDebug;
    debug->m_clearOverride    = debugMode == 2 || debugMode == 3;
    for (u32 m = 0; m < look.materialCount; ++m) {
        CIGrTexture * textures[2] = {};
        for (u32 layer = 0; layer < look.layerCount; ++layer)
            textures[layer] = GrDebugSolidTexture(look.colors[m][layer]);
        i32            values[2] = { -1, -1 };
        u32            flags     = GR_DEBUG_MATERIAL_FLAGS | ((m & 1) ? GR_DEBUG_SECOND_FLAG : 0);
        CIGrMaterial * material =
            GrMaterialCreateFromTextures(look.layerCount, textures, look.texOp,
                                         look.hasLayerFlags ? look.layerFlags : nullptr, values, nullptr, flags, 0);
        for (u32 layer = 0; layer < look.layerCount; ++layer)
            IGrTextureRelease(textures[layer]);
        ASSERT(material);

        GrDebugSlot & slot = debug->m_slot[m];
        slot.material      = material;
        IGrMaterialGetDrawInfo(material, &slot.shader, &slot.state, &slot.materialId, &slot.flags, nullptr);
        debug->m_slotCount = m + 1;
    }
    return debug;
}

CGrDebug * GrDebugCreate (u32 debugMode) {
    // Every mode change tells the back-end whether the overlay is wanted; it goes to the current device
    // whichever device the mode was set on.
    if (CGrDevice * device = GrDeviceGetDefault()) {
        DdiCmdSetPerfHud * command =
            (DdiCmdSetPerfHud *)GrDeviceQueueAppend(device, GR_QUEUE_RESOURCE, sizeof(DdiCmdSetPerfHud));
        command->hdr.type = DDI_CMD_SET_PERF_HUD;
        command->on       = debugMode == 1 ? 1 : 0;
        command->pad      = 0;
    }
    if (debugMode < 2 || debugMode >= GR_DEBUGS)
        return nullptr;
    CGrDebug * debug = GrDebugBuild(debugMode);
    ++debug->m_refCount;
    return debug;
}

void GrDebugRelease (CGrDebug * debug) {
    if (debug && --debug->m_refCount == 0)
        delete debug;
}

void GrDebugClearOverride (CGrDebug * debug, u32 * clearFlags, u32 * color) {
    if (!debug || !debug->m_clearOverride)
        return;
    *clearFlags |= GR_CLEAR_COLOR;
    *color = GR_DEBUG_CLEAR_COLOR;
}

void GrDebugSubstitute (CGrDebug * debug, u32 * shader, u32 * state, u32 * materialId, u32 * flags) {
    debug->Substitute(shader, state, materialId, flags);
}
