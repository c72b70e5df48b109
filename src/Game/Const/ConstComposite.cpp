// ConstComposite: the composite textures' tables: the component of each composite kind, the sheets' sizes and formats, and the rectangles each component paints.
#include "Game/Const/ConstColorInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

// By composite kind.
static const u8 s_components[COMPOSITE_KINDS] = {
    8, 8, 8, 3, 6, 4, 5, 7, 7, 7, 0, 0, 2, 2, 6, 3, 4, 2, 5, 1,
};
// By blit id: skin, armour, emblem; the others are no composite's.
static const ConstCompositeDims s_dims[MODEL_NUM_TEX_BLITIDS] = {
    { 512, 256 }, { 512, 512 }, { 256, 128 }, { 0, 0 }, { 0, 0 }, { 0, 0 },
};
// The image library's format numbers: DXT1, DXT5 and none.
static const u8 s_format[MODEL_NUM_TEX_BLITIDS] = { 15, 19, 19, 27, 27, 27 };

// The emblem component covers its whole sheet; the size comes from s_dims.
#define EMBLEM_COMPONENT 7
static ConstCompositeBlit s_emblemBlit;

void ConstCompositeBuildEmblemBlit () {
    s_emblemBlit = { 0, 0, s_dims[CONST_COMPOSITE_BLIT_EMBLEM].width, s_dims[CONST_COMPOSITE_BLIT_EMBLEM].height };
}

const ConstCompositeBlit * ConstCompositeGetBlitRects (unsigned profession, unsigned sex, unsigned blitId,
                                                       unsigned component, unsigned * count) {
    ASSERT(profession < CHAR_PROFESSIONS);
    ASSERT(sex < CHAR_APPEARANCE_SEXES);
    ASSERT(blitId < MODEL_NUM_TEX_BLITIDS);
    ASSERT(component < COMPOSITE_COMPONENTS);
    ASSERT(count);
    if (blitId < CONST_COMPOSITE_BLIT_LISTS) {
        const ConstCompositeBlitList & list = g_constCompositeBlitLists[profession][sex][blitId];
        *count                              = list.bounds[component + 1] - list.bounds[component];
        return g_constCompositeBlits + list.bounds[component];
    }
    if (blitId == CONST_COMPOSITE_BLIT_EMBLEM && component == EMBLEM_COMPONENT) {
        ASSERT(s_emblemBlit.x1);
        *count = 1;
        return &s_emblemBlit;
    }
    *count = 0;
    return nullptr;
}

const ConstCompositeBlit * ConstCompositeGetBlitRectsChecked (unsigned profession, unsigned sex, unsigned blitId,
                                                              unsigned component, unsigned * count) {
    ASSERT(count);
    if (profession >= CHAR_PROFESSIONS || sex >= CHAR_APPEARANCE_SEXES) {
        LogPrint(LOG_ERROR, "ConstCompositeGetBlitRects (profession %u, sex %u): no such profession or sex",
                 profession, sex);
        *count = 0;
        return nullptr;
    }
    return ConstCompositeGetBlitRects(profession, sex, blitId, component, count);
}

unsigned ConstCompositeGetComponent (unsigned type) {
    ASSERT_TEXT(type < COMPOSITE_KINDS, "type < arrsize(s_components)");
    return s_components[type];
}

ConstCompositeDims ConstCompositeGetBlitDims (unsigned blitId) {
    ASSERT_TEXT(blitId < MODEL_NUM_TEX_BLITIDS, "blitId < arrsize(s_dims)");
    return s_dims[blitId];
}

unsigned ConstCompositeGetBlitFormat (unsigned blitId) {
    ASSERT_TEXT(blitId < MODEL_NUM_TEX_BLITIDS, "blitId < arrsize(s_format)");
    return s_format[blitId];
}
