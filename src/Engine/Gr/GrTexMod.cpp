// GrTexMod: changes to modifiable 2-D textures, applied at once when cheap and possible, else queued and spread over frames.
#include "Engine/Gr/GrTexMod.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgUnpack.h"

#include <string.h>

//============================================================================
// Records
//============================================================================
enum {
    TEXMOD_ADJUST,
    TEXMOD_BLT,
    TEXMOD_COPY,
    TEXMOD_REMOVE_LEVEL,
    TEXMOD_UNPACK,
};

// Blended blits read and write every texel; from a large source they are
// what makes character composition slow, so they weigh ten times more.
enum {
    TEXMOD_BLEND_COST       = 1,
    TEXMOD_LARGE_BLEND_COST = 10,
    TEXMOD_LARGE_SIDE       = 64,
};

struct TexModLink {
    CIGrTexture2dData * data;
    CGrTextureMod *     prev;
    CGrTextureMod *     next;
};

struct CGrTextureMod {
    CIGrTexture2dData * m_source;       // one counted reference, or null
    TexModLink          m_linkSource;
    TexModLink          m_linkTarget;
    u32                 m_modType;
    float               m_adjust[5];
    Coord2u             m_destPos;
    Rect2u              m_srcRect;
    u32                 m_srcLevel;
    u32                 m_flags;        // blit flags, mark-changed flag or lower half

    void Apply ();
};

typedef LIST_DECL(Tex2dDirtyLink, m_link) TexModDataList;

static u32 s_modBudget = GR_TEXTURE_MOD_BUDGET;
static u32 s_modUnits;

static TexModDataList & PendingMods () {
    static TexModDataList s_pendingMods;
    return s_pendingMods;
}

static bool TexModBudgetExhausted () {
    return s_modUnits >= s_modBudget;
}

//============================================================================
// Both lists a record stands in
//============================================================================
// The link of the record that belongs to owner's list.
static TexModLink & TexModLinkOf (CGrTextureMod * mod, CIGrTexture2dData * owner) {
    if (mod->m_linkTarget.data == owner)
        return mod->m_linkTarget;
    ASSERT(mod->m_linkSource.data == owner);
    return mod->m_linkSource;
}

static void TexModAppend (CGrTextureMod * mod, CIGrTexture2dData * owner) {
    TexModLink & link = TexModLinkOf(mod, owner);
    link.prev         = owner->m_modTail;
    link.next         = nullptr;
    if (owner->m_modTail)
        TexModLinkOf(owner->m_modTail, owner).next = mod;
    else
        owner->m_modHead = mod;
    owner->m_modTail = mod;
    PendingMods().LinkTail(&owner->m_modPending);
}

static void TexModRemove (CGrTextureMod * mod, CIGrTexture2dData * owner) {
    TexModLink & link = TexModLinkOf(mod, owner);
    if (link.prev)
        TexModLinkOf(link.prev, owner).next = link.next;
    else
        owner->m_modHead = link.next;
    if (link.next)
        TexModLinkOf(link.next, owner).prev = link.prev;
    else
        owner->m_modTail = link.prev;
    link.prev = link.next = nullptr;
    if (!owner->m_modHead)
        owner->m_modPending.m_link.Unlink();
}

// Out of both lists and gone; the source may go with it.
static void TexModDelete (CGrTextureMod * mod) {
    TexModRemove(mod, mod->m_linkTarget.data);
    if (mod->m_linkSource.data)
        TexModRemove(mod, mod->m_linkSource.data);
    CIGrTexture2dData * source = mod->m_source;
    delete mod;
    if (source)
        source->Release();
}

static CGrTextureMod * TexModNew (CIGrTexture2dData * target, CIGrTexture2dData * source, u32 type) {
    ASSERT(!target->IsRenderTarget());
    if (type == TEXMOD_BLT || type == TEXMOD_COPY) {
        ASSERT(target != source);
        ASSERT(!source || !source->IsRenderTarget());
    }
    CGrTextureMod * mod = new CGrTextureMod;
    memset(mod, 0, sizeof(*mod));
    if (source)
        source->AddRef();
    mod->m_source            = source;
    mod->m_linkSource.data   = source;
    mod->m_linkTarget.data   = target;
    mod->m_modType           = type;
    return mod;
}

static void TexModQueue (CGrTextureMod * mod) {
    if (mod->m_linkSource.data)
        TexModAppend(mod, mod->m_linkSource.data);
    TexModAppend(mod, mod->m_linkTarget.data);
    // Devices must not show the texture as it was: their next look forces the queue through.
    mod->m_linkTarget.data->MarkChanged();
}

//============================================================================
// Effects
//============================================================================
static void TexModCheckTarget (CIGrTexture2dData * target) {
    u32 m_flags = target->m_flags;
    ASSERT(m_flags & GR_TEXTURE_ENABLE_MODIFICATION);
    ASSERT(!(m_flags & DDI_TEXTURE_RENDER_TARGET));
}

static Rect2u TexModWhole (const CIGrTexture2dData * data) {
    return Rect2u{0, 0, data->m_dims.x, data->m_dims.y};
}

static Coord2u TexModLevelDims (Coord2u dims, u32 level) {
    u32 x = level < 32 ? dims.x >> level : 0;
    u32 y = level < 32 ? dims.y >> level : 0;
    return Coord2u{x ? x : 1u, y ? y : 1u};
}

static void TexModAdjust (CIGrTexture2dData * target, const float * p) {
    TexModCheckTarget(target);
    if (!target->m_valid)
        return;
    ImgAdjMatrix matrix;
    ImgAdjMatrixIdentity(&matrix);
    if (p[0] != 0.0f || p[1] != 1.0f)
        ImgAdjBrightnessContrast2(p[0], p[1], &matrix);
    if (p[2] != 0.0f || p[3] != 1.0f || p[4] != 1.0f)
        ImgAdjHueRotate(p[2], p[3], p[4], &matrix);
    if (target->m_bits)
        ImgAdjApplyMatrix(target->m_bits, target->m_format, target->m_dims, target->m_levels, &matrix);
    target->AddDirtyRect(TexModWhole(target));
    s_modUnits += 1;
}

static void TexModUnpack (CIGrTexture2dData * target, u32 lowerHalf) {
    TexModCheckTarget(target);
    if (!target->m_valid)
        return;
    if (target->m_bits)
        ImgUnpack(target->m_bits, target->m_format, target->m_dims, target->m_levels, lowerHalf != 0);
    target->AddDirtyRect(TexModWhole(target));
    s_modUnits += 1;
}

static void TexModRemoveLevel (CIGrTexture2dData * target, u32 markChanged) {
    TexModCheckTarget(target);
    if (!target->m_valid)
        return;
    Coord2u block;
    ImgFmtGetBlockDims(&block, target->m_format);
    if (target->m_levels <= 1 || target->m_dims.x == block.x || target->m_dims.y == block.y) {
        LogPrint(LOG_ERROR, "ProcessRemoveLevel(): Attempted to remove last level");
        return;
    }
    --target->m_levels;
    target->m_dims = TexModLevelDims(target->m_dims, 1);
    if (target->m_bits)
        target->m_bits = ImgMemSetLevelsFormat(target->m_bits, target->m_format, target->m_dims, target->m_levels);
    if (markChanged)
        target->MarkChanged();
}

static void TexModCopyNow (CIGrTexture2dData * target, CIGrTexture2dData * source) {
    MemFree(target->m_bits);
    target->m_bits   = nullptr;
    target->m_format = source->m_format;
    target->m_dims   = source->m_dims;
    target->m_levels = (target->m_flags & GR_TEXTURE_NO_MIP_LEVELS) ? 1 : ImgCalcLevelCount(source->m_dims);
    target->m_valid  = source->m_valid;
    if (source->m_bits) {
        target->m_bits = ImgMemAllocFormat(target->m_format, target->m_dims, target->m_levels, nullptr);
        u32 copied     = target->m_levels < source->m_levels ? target->m_levels : source->m_levels;
        u32 passes     = 1;
        ImgBlt(target->m_bits, nullptr, target->m_format, nullptr, source->m_bits, nullptr, source->m_format,
               nullptr, target->m_dims, copied, 0, &passes);
        if (copied < target->m_levels)
            ImgMipBuild(target->m_bits, target->m_format, target->m_dims, nullptr, copied, target->m_levels);
    }
    target->m_ready = 1;
    target->MarkChanged();
}

static void TexModBltNow (CIGrTexture2dData * target, CIGrTexture2dData * source, Coord2u destPos,
                          const Rect2u & srcRect, u32 srcLevel, u32 flags) {
    TexModCheckTarget(target);
    if (!target->m_valid)
        return;
    ASSERT(target->m_ready);

    bool newBits = false;
    if (!target->m_bits) {
        target->m_bits = ImgMemAllocFormat(target->m_format, target->m_dims, target->m_levels, nullptr);
        newBits        = true;
        // Texels the rectangle does not cover must not show whatever the allocator left.
        if (srcRect.x1 - srcRect.x0 != target->m_dims.x || srcRect.y1 - srcRect.y0 != target->m_dims.y) {
            for (u32 level = 0; level < target->m_levels; ++level)
                memset(target->m_bits[level], 0, ImgCalcFormatLevelSize(target->m_format, target->m_dims, level));
        }
    }
    target->ReloadDiscarded();
    // A source whose file could not be read has nothing to give; checked before
    // its pixels are required, so that such a source does nothing.
    if (!source->m_valid)
        return;
    ASSERT_TEXT(source->m_bits, "source.m_bits");
    ASSERT_TEXT(source->m_ready, "source.m_ready");

    if (!target->m_levels || srcLevel >= source->m_levels) {
        LogPrint(LOG_ERROR, "ProcessBlt(): Level offset beyond available level data");
        return;
    }
    Coord2u d = TexModLevelDims(target->m_dims, 0);
    Coord2u s = TexModLevelDims(source->m_dims, srcLevel);

    destPos.x  = destPos.x < d.x ? destPos.x : d.x;
    destPos.y  = destPos.y < d.y ? destPos.y : d.y;
    u64 right  = srcRect.x1;
    right      = right < s.x ? right : s.x;
    right      = right < (u64)srcRect.x0 + d.x - destPos.x ? right : (u64)srcRect.x0 + d.x - destPos.x;
    u64 bottom = srcRect.y1;
    bottom     = bottom < s.y ? bottom : s.y;
    bottom     = bottom < (u64)srcRect.y0 + d.y - destPos.y ? bottom : (u64)srcRect.y0 + d.y - destPos.y;
    if (srcRect.x0 >= right || srcRect.y0 >= bottom) {
        LogPrint(LOG_ERROR, "ProcessBlt(): Rectangle entirely outside bounds");
        return;
    }

    u32 levels = source->m_levels - srcLevel;
    levels     = levels < target->m_levels ? levels : target->m_levels;
    if (levels == 1 && target->m_levels > 1)
        DebugNoop(__FILE__, __LINE__, "ProcessBlt(): Mip level generation required");

    u32 passes = 1;
    if (s.x == d.x && s.y == d.y && !srcRect.x0 && !srcRect.y0 && right == s.x && bottom == s.y) {
        ImgBlt(target->m_bits, nullptr, target->m_format, nullptr, source->m_bits + srcLevel, nullptr,
               source->m_format, nullptr, d, levels, flags, &passes);
        if (levels < target->m_levels)
            ImgMipBuild(target->m_bits, target->m_format, d, nullptr, levels, target->m_levels);
    }
    else {
        Rect2u clipped = {srcRect.x0, srcRect.y0, (u32)right, (u32)bottom};
        ImgBltRect(target->m_bits, nullptr, target->m_format, destPos, d, nullptr, source->m_bits + srcLevel,
                   nullptr, source->m_format, clipped, s, nullptr, target->m_levels, flags, &passes);
    }
    if (passes > 1)
        GrPerfWarnSlowConversion(__FILE__, __LINE__, L"ProcessBlt()", target->m_format, source->m_format, flags);

    if (newBits)
        target->MarkChanged();
    else if (srcLevel)
        target->AddDirtyRect(TexModWhole(target));
    else
        target->AddDirtyRect(Rect2u{destPos.x, destPos.y, destPos.x + (u32)right - srcRect.x0,
                                    destPos.y + (u32)bottom - srcRect.y0});

    if (flags & GR_BLT_BLEND) {
        bool large = source->m_dims.x > TEXMOD_LARGE_SIDE || source->m_dims.y > TEXMOD_LARGE_SIDE;
        s_modUnits += large ? TEXMOD_LARGE_BLEND_COST : TEXMOD_BLEND_COST;
    }
}

void CGrTextureMod::Apply () {
    ASSERT(m_linkTarget.data->m_modHead == this);
    ASSERT(!m_linkSource.data || (m_linkSource.data->m_modHead == this));
    CIGrTexture2dData * target = m_linkTarget.data;
    switch (m_modType) {
        case TEXMOD_ADJUST:
            TexModAdjust(target, m_adjust);
            break;
        case TEXMOD_BLT:
            TexModBltNow(target, m_source, m_destPos, m_srcRect, m_srcLevel, m_flags);
            break;
        case TEXMOD_COPY:
            TexModCopyNow(target, m_source);
            break;
        case TEXMOD_REMOVE_LEVEL:
            TexModRemoveLevel(target, m_flags);
            break;
        case TEXMOD_UNPACK:
            TexModUnpack(target, m_flags);
            break;
        DEFAULT_FATAL(m_modType);
    }
}

//============================================================================
// Processing
//============================================================================
static bool TexModIsCopyInto (const CGrTextureMod * mod, const CIGrTexture2dData * data) {
    return mod->m_modType == TEXMOD_COPY && mod->m_linkTarget.data == data;
}

static CIGrTexture2dData * TexModOther (const CGrTextureMod * mod, const CIGrTexture2dData * data) {
    return mod->m_linkSource.data == data ? mod->m_linkTarget.data : mod->m_linkSource.data;
}

static bool TexModIsBlocked (const CGrTextureMod * mod, const CIGrTexture2dData * other) {
    return other && (other->m_modHead != mod || (!other->m_ready && !TexModIsCopyInto(mod, other)));
}

void ProcessModifications (CIGrTexture2dData * data, bool force) {
    CGrTextureMod * head = data->m_modHead;
    if (!head)
        return;
    if (!data->m_ready && !TexModIsCopyInto(head, data))
        return;
    if (!force && TexModBudgetExhausted())
        return;

    data->AddRef();
    while (CGrTextureMod * mod = data->m_modHead) {
        if (!force && TexModBudgetExhausted())
            break;
        CIGrTexture2dData * other = TexModOther(mod, data);
        if (TexModIsBlocked(mod, other) && force && other->IsReadUnderway()) {
            // Somebody needs the result now: the other side's file cannot wait for the loader.
            other->FinishRead();
            continue;
        }
        if (TexModIsBlocked(mod, other))
            break;
        if (other)
            other->AddRef();
        mod->Apply();
        TexModDelete(mod);
        if (other) {
            ProcessModifications(other, force);
            other->Release();
        }
    }
    data->Release();
}

void GrTexModUpdateFrame () {
    TexModDataList & pending = PendingMods();
    TexModDataList   waiting;
    while (Tex2dDirtyLink * link = pending.Head()) {
        CIGrTexture2dData * data = link->m_data;
        data->AddRef();
        ProcessModifications(data, false);
        bool exhausted = TexModBudgetExhausted();
        // Whatever still waits goes aside so that the others get their turn this frame.
        if (!exhausted && data->m_modHead)
            waiting.LinkTail(&data->m_modPending);
        data->Release();
        if (exhausted)
            break;
    }
    while (Tex2dDirtyLink * link = waiting.Tail())
        pending.LinkHead(link);
}

//============================================================================
// For the 2-D texture data
//============================================================================
void GrTexModCopy (CIGrTexture2dData * dest, CIGrTexture2dData * source) {
    if (!source->m_modHead && source->m_ready) {
        TexModCopyNow(dest, source);
        return;
    }
    // The new data is not ready until the copy has run; whatever is queued on it later waits for it.
    dest->m_ready = 0;
    TexModQueue(TexModNew(dest, source, TEXMOD_COPY));
}

void GrTexModDropUnneeded (CIGrTexture2dData * data) {
    while (CGrTextureMod * mod = data->m_modTail) {
        if (mod->m_linkTarget.data != data) {
            // Reading this data for another target: needed while that target has an owner or later work.
            CIGrTexture2dData * target = mod->m_linkTarget.data;
            if (target->m_modTail != mod || target->m_ownerCount)
                break;
        }
        TexModDelete(mod);
    }
}

void GrTexModDeleteAll (CIGrTexture2dData * data) {
    while (CGrTextureMod * mod = data->m_modHead)
        TexModDelete(mod);
}

//============================================================================
// Budget
//============================================================================
void GrTextureSetModBudget (u32 enable) {
    s_modBudget = enable ? (u32)GR_TEXTURE_MOD_BUDGET : 0xFFFFFFFFu;
}

u32 GrTextureGetModBudget () {
    return s_modBudget;
}

void GrTextureResetBudget () {
    s_modUnits = 0;
}

u32 GrTextureGetModUnitsUsed () {
    return s_modUnits;
}

//============================================================================
// Public operations
//============================================================================
static CIGrTexture2dData * TexModWritable (CIGrTexture * texturePtr) {
    IGrTextureMakeWritable(texturePtr);
    CIGrTextureData & data = *texturePtr->m_data;
    ASSERT(data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION);
    return static_cast<CIGrTexture2dData *>(&data);
}

static CIGrTexture2dData * TexModTarget (HGrTexture texture) {
    CIGrTexture * texturePtr = IGrTextureFromHandleChecked(texture);
    ASSERT(IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D);
    return TexModWritable(texturePtr);
}

// Adjust and unpack: the data alone must be complete, and the frame must have units left.
static bool TexModCanRunNow (const CIGrTexture2dData * data) {
    return !data->m_modHead && data->m_ready && !TexModBudgetExhausted();
}

void GrTextureAdjust (HGrTexture texture, float offset, float contrast, float hue, float saturation, float value) {
    CIGrTexture2dData * data      = TexModTarget(texture);
    float               params[5] = {offset, contrast, hue, saturation, value};
    if (TexModCanRunNow(data)) {
        TexModAdjust(data, params);
        return;
    }
    CGrTextureMod * mod = TexModNew(data, nullptr, TEXMOD_ADJUST);
    memcpy(mod->m_adjust, params, sizeof(params));
    TexModQueue(mod);
}

void GrTextureBlt (HGrTexture dest, Coord2u destPos, HGrTexture source, const Rect2u & srcRect, u32 srcLevel,
                   u32 flags) {
    CIGrTexture * destPtr   = IGrTextureFromHandle(dest);
    CIGrTexture * sourcePtr = IGrTextureFromHandle(source);
    ASSERT(destPtr);
    ASSERT(sourcePtr);
    ASSERT(IGrTextureGetType(destPtr) == DDI_TEXTURE_2D);
    ASSERT(IGrTextureGetType(sourcePtr) == DDI_TEXTURE_2D);
    IGrTextureMakeWritable(destPtr);
    CIGrTextureData & destData = *destPtr->m_data;
    ASSERT(destData.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION);
    CIGrTexture2dData * target = static_cast<CIGrTexture2dData *>(&destData);
    // Only read: the source keeps sharing its data.
    CIGrTexture2dData * from = static_cast<CIGrTexture2dData *>(sourcePtr->m_data);

    if (!target->m_modHead && !from->m_modHead && target->m_ready && from->m_ready && target != from
        && !TexModBudgetExhausted()) {
        TexModBltNow(target, from, destPos, srcRect, srcLevel, flags);
        return;
    }
    CGrTextureMod * mod = TexModNew(target, from, TEXMOD_BLT);
    mod->m_destPos      = destPos;
    mod->m_srcRect      = srcRect;
    mod->m_srcLevel     = srcLevel;
    mod->m_flags        = flags;
    TexModQueue(mod);
}

void GrTextureCopy (HGrTexture dest, Coord2u destPos, HGrTexture source, u32 flags) {
    GrTextureBlt(dest, destPos, source, Rect2u{0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0, flags);
}

void GrTextureRemoveLevel (HGrTexture texture, u32 markChanged) {
    CIGrTexture2dData * data = TexModTarget(texture);
    if (!data->m_modHead && data->m_ready) {
        TexModRemoveLevel(data, markChanged);
        return;
    }
    CGrTextureMod * mod = TexModNew(data, nullptr, TEXMOD_REMOVE_LEVEL);
    mod->m_flags        = markChanged;
    TexModQueue(mod);
}

void GrTextureUnpack (HGrTexture texture, u32 lowerHalf) {
    CIGrTexture2dData * data = TexModTarget(texture);
    if (TexModCanRunNow(data)) {
        TexModUnpack(data, lowerHalf);
        return;
    }
    CGrTextureMod * mod = TexModNew(data, nullptr, TEXMOD_UNPACK);
    mod->m_flags        = lowerHalf ? 1 : 0;
    TexModQueue(mod);
}

u32 GrTextureSampleAlpha (HGrTexture texture, Vec2 uv, u32 level) {
    CIGrTexture * texturePtr = IGrTextureFromHandleChecked(texture);
    ASSERT(IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D);
    CIGrTexture2dData * data = static_cast<CIGrTexture2dData *>(texturePtr->m_data);
    data->ReloadDiscarded();
    if (data->m_modHead || !data->m_ready) {
        DebugNoop(__FILE__, __LINE__, "GrTextureSampleAlpha blocking on texture data.");
        data->FinishRead();
        data->Update();
    }
    if (data->m_levels && level >= data->m_levels)
        level = data->m_levels - 1;
    void *  bits;
    u32     format;
    Coord2u dims;
    data->GetLevel(level, &bits, &format, &dims);
    return ImgSampleAlphaDxt5(bits, format, dims, uv);
}
