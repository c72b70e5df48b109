// ModelMtl: one graphics material per model-file material in the form a material set asks for, the shared placeholders and fallbacks, and binary materials with effect replacement.
#include "Engine/Model/ModelMatInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Model/ModelInt.h"

static u32                s_texInitialized;
static HGrTexture         s_texTransparent;
static HGrTexture         s_texMissing;
static HGrTexture         s_texWhite;
static HGrMaterial        s_mtlShared[MODEL_MTL_SHARED_COUNT];
static HGrMaterialProgram s_program;

//============================================================================
// Shared placeholders
//============================================================================
static HGrMaterial MtlOneLayer (HGrTexture texture, i32 op, u32 layerFlags, u32 mtlFlags) {
    return GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, mtlFlags, 0);
}

void ModelTexCreateDefaults () {
    ASSERT(!s_texInitialized);
    const u32 transparent = 0x00000000, missing = 0xFF300000, white = 0xFFFFFFFF;
    s_texTransparent      = GrBuildSolidColorTexture(&transparent);
    s_texMissing          = GrBuildSolidColorTexture(&missing);
    s_texWhite            = GrBuildSolidColorTexture(&white);

    const u32  red = 0xFFFF0000, green = 0xFF00FF00;
    HGrTexture redTex   = GrBuildSolidColorTexture(&red);
    HGrTexture greenTex = GrBuildSolidColorTexture(&green);
    s_mtlShared[MODEL_MTL_RED]         = MtlOneLayer(redTex, 0, 0, 0x80);
    s_mtlShared[MODEL_MTL_GREEN]       = MtlOneLayer(greenTex, 0, 0, 0x80);
    s_mtlShared[MODEL_MTL_WHITE]       = MtlOneLayer(s_texWhite, 0, 0, 0x80);
    s_mtlShared[MODEL_MTL_WHITE_40]    = MtlOneLayer(s_texWhite, 0, 0x400000, 0x80);
    s_mtlShared[MODEL_MTL_FALLBACK]    = MtlOneLayer(s_texWhite, 0, 0x400062, 0x80);
    s_mtlShared[MODEL_MTL_DEBUG_WHITE] = MtlOneLayer(s_texWhite, 7, 0x1A, 0);
    HandleClose(redTex);
    HandleClose(greenTex);
    const u32 translucent[3] = {0x60FF0000, 0x6000FF00, 0x600000FF};
    for (u32 i = 0; i < 3; ++i) {
        HGrTexture texture = GrBuildSolidColorTexture(&translucent[i]);
        s_mtlShared[MODEL_MTL_TRANSLUCENT_RED + i] = MtlOneLayer(texture, 7, 0, 0x80);
        HandleClose(texture);
    }

    u32                 bytes;
    const void *        data;
    const char * const * names;
    u32                 nameCount = ModelMtlBuiltinProgram(&bytes, &data, &names);
    s_program                     = GrMaterialProgramCreate(0, bytes, data, nameCount, names);
    s_texInitialized              = 1;
}

void ModelTexShutdown () {
    if (s_texInitialized) {
        s_texTransparent = (HGrTexture)HandleCloseSafe(s_texTransparent);
        s_texMissing     = (HGrTexture)HandleCloseSafe(s_texMissing);
        s_texWhite       = (HGrTexture)HandleCloseSafe(s_texWhite);
        for (HGrMaterial & material : s_mtlShared)
            material = (HGrMaterial)HandleCloseSafe(material);
        if (s_program)
            GrMaterialProgramClose(s_program);
        s_program        = nullptr;
        s_texInitialized = 0;
    }
    ModelEffectTableClear(MODEL_EFFECT_TABLE_1);
    ModelEffectTableClear(MODEL_EFFECT_TABLE_2);
    ModelMtlSetFreeAll();
}

bool ModelTexIsInitialized () {
    return s_texInitialized != 0;
}

HGrTexture ModelMtlWhiteTexture () {
    if (!s_texInitialized)
        ModelTexCreateDefaults();
    return s_texWhite;
}

HGrTexture ModelMtlPlaceholder (u32 which) {
    if (!s_texInitialized)
        ModelTexCreateDefaults();
    return which == 0 ? s_texTransparent : which == 1 ? s_texMissing : s_texWhite;
}

HGrMaterial ModelMtlShared (u32 which) {
    ASSERT(which < MODEL_MTL_SHARED_COUNT);
    if (!s_texInitialized)
        ModelTexCreateDefaults();
    return s_mtlShared[which];
}

HGrMaterial ModelMtlFallback () {
    return (HGrMaterial)HandleDuplicate(ModelMtlShared(MODEL_MTL_FALLBACK));
}

//============================================================================
// Building blocks
//============================================================================
u32 ModelMtlSortOrder (u32 sortOrder, i32 firstOp) {
    return sortOrder == 11 || firstOp == 1 || firstOp == 2 || firstOp == 7 || firstOp == 8 ? 15 : 11;
}

HGrMaterial ModelMtlCreateLayers (u32 count, const HGrTexture textures[], const i32 texOps[], const u32 layerFlags[],
                                  const i32 valuesA[], const i32 valuesB[], u32 mtlFlags, u32 sortOrder) {
    ASSERT(count && count <= MDLEXP_MAX_MTL_SHADERS + 1);
    u32 flags[MDLEXP_MAX_MTL_SHADERS + 1];
    for (u32 i = 0; i < count; ++i) {
        flags[i] = layerFlags[i];
        if (ModelGetTextureQuality() && (flags[i] & 0x22) == 0x22) {
            flags[i] = (flags[i] & ~0x2u) | 0x4;
            mtlFlags |= 0x2000;
        }
    }
    return GrMaterialCreate(count, textures, texOps, flags, valuesA, valuesB, mtlFlags, sortOrder);
}

static HGrMaterial MtlValidated (HGrMaterial material) {
    if (material && !GrDeviceValidateMaterial(nullptr, material)) {
        GrMaterialClose(material);
        return nullptr;
    }
    return material;
}

// One stage of a pass form: its layer and what it does.
namespace {
struct MtlStages {
    u32        passCount = 0;
    i32        bufferOp[3];
    unsigned   stageCount[3];
    u32        total = 0;
    u32        word[MDLEXP_MAX_MTL_SHADERS];
    HGrTexture texture[MDLEXP_MAX_MTL_SHADERS];
    i32        colorOp[MDLEXP_MAX_MTL_SHADERS];
    i32        alphaOp[MDLEXP_MAX_MTL_SHADERS];
    u32        flags[MDLEXP_MAX_MTL_SHADERS];
    i32        a[MDLEXP_MAX_MTL_SHADERS];
    i32        b[MDLEXP_MAX_MTL_SHADERS];

    void Pass (i32 op) {
        bufferOp[passCount]   = op;
        stageCount[passCount] = 0;
        ++passCount;
    }
    void Stage (const ModelMtlLayerSet & l, u32 layer, u32 stageWord, i32 color, i32 alpha, u32 layerFlags) {
        word[total]    = stageWord;
        texture[total] = l.textures[layer];
        colorOp[total] = color;
        alphaOp[total] = alpha;
        flags[total]   = layerFlags;
        a[total]       = l.valuesA[layer];
        b[total]       = l.valuesB[layer];
        ++total;
        ++stageCount[passCount - 1];
    }
    HGrMaterial Create (u32 mtlFlags, u32 sortOrder) const {
        return MtlValidated(GrMaterialCreatePasses(passCount, bufferOp, stageCount, total, word, texture, colorOp,
                                                   alphaOp, flags, a, b, mtlFlags, sortOrder));
    }
};
} // namespace

HGrMaterial ModelMtlCreatePasses (const ModelMtlLayerSet & l, u32 mtlFlags, u32 sortOrder, const u32 * recordFlags,
                                  u32 flag) {
    if (l.count < 2)
        return nullptr;
    i32  p   = sortOrder == 2 && !flag ? 0 : 7;
    i32  m   = ModelGetTextureQuality() ? 14 : 13;
    bool e   = recordFlags && (*recordFlags & MODEL_EFFECT_TINT);
    auto op2 = [&](u32 k) { return l.texOps[k] == 3 ? 4 : l.texOps[k]; };
    auto lastAlpha = [&](u32 k) { return l.texOps[k] == 7 ? 21 : 16; };
    MtlStages s;
    if (l.count == 2) {
        s.Pass(p);
        s.Stage(l, 1, 0x603, 14, 14, l.layerFlags[1]);
        return s.Create(mtlFlags, sortOrder);
    }
    s.Pass(p);
    s.Stage(l, 1, 0xC03, m, 14, l.layerFlags[1]);
    if (l.count == 3) {
        s.Pass(op2(2));
        s.Stage(l, 2, e ? 0x303 : 3, e ? 13 : 0, lastAlpha(2), l.layerFlags[2] | 0x80000);
        s.Stage(l, 1, 2, 16, 14, l.layerFlags[1] | 0x80000);
        return s.Create(mtlFlags, sortOrder);
    }
    s.Pass(op2(2));
    s.Stage(l, 2, 3, 0, lastAlpha(2), l.layerFlags[2] | 0x80000);
    s.Stage(l, 1, 2, 16, 14, l.layerFlags[1] | 0x80000);
    s.Pass(op2(3));
    s.Stage(l, 3, e ? 0x303 : 3, e ? 13 : 0, lastAlpha(3), l.layerFlags[3] | 0x80000);
    s.Stage(l, 1, 2, 16, 14, l.layerFlags[1] | 0x80000);
    return s.Create(mtlFlags, sortOrder);
}

HGrMaterial ModelMtlCreateProgrammable (const ModelMtlLayerSet & l, u32 mtlFlags, u32 sortOrder,
                                        const u32 * recordFlags, u32 flag) {
    u32  caps    = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    bool quality = ModelGetTextureQuality() != 0;
    if ((caps & 0x8000) && !(caps & 0x200)) {
        u32 image = MODEL_MTL_IMAGES;
        if (l.count == 2)
            image = sortOrder == 2 && !flag ? MODEL_MTL_IMAGE_OPAQUE : MODEL_MTL_IMAGE_TRANSLUCENT;
        else if (l.count == 3 && l.texOps[2] == 14 && quality)
            image = MODEL_MTL_IMAGE_THREE;
        if (image != MODEL_MTL_IMAGES) {
            if (quality && image != MODEL_MTL_IMAGE_THREE)
                ++image;    // each two-layer image is followed by its quality variant
            u32          bytes;
            const void * data = ModelMtlBuiltinImage(image, &bytes);
            return GrMaterialCreateFromData(bytes, data, l.count, l.textures, 0, nullptr, mtlFlags);
        }
    }
    else if ((caps & 0x8000) && (caps & 0x200) && l.count == 2) {
        if (!s_texInitialized)
            ModelTexCreateDefaults();
        const unsigned counts[1] = {2};
        const i32      blend[1]  = {sortOrder == 2 && !flag ? 0 : 7};
        return GrMaterialCreateWithProgram(1, &s_program, nullptr, counts, l.textures, l.layerFlags, l.valuesA,
                                           l.valuesB, blend, mtlFlags | 0x1800000, sortOrder);
    }
    return ModelMtlCreatePasses(l, mtlFlags, sortOrder, recordFlags, flag);
}

//============================================================================
// The records the validation pass checks
//============================================================================
static const char * MtlLayeredProblem (const ModelMtlFile * f) {
    if (f->layerTotal && (!f->layers.selector || !f->layers.flags || !f->layers.valueA || !f->layers.valueB
                          || !f->layers.texOp || !f->layers.pathIndex))
        return "layer arrays";
    u64 layers = 0;
    for (u32 m = 0; m < f->layeredCount; ++m) {
        const ModelLayeredMtl & mtl = f->layered[m];
        if (!mtl.shaderCount || mtl.shaderCount >= MDLEXP_MAX_MTL_SHADERS)
            return "layer count";
        if (mtl.sortOrder >= GR_SORTS)
            return "material sort order";
        if (mtl.pixelShaderId > 2)
            return "pixel shader";
        layers += mtl.shaderCount;
    }
    if (layers > f->layerTotal)
        return "layer count";
    for (u32 i = 0; i < (u32)layers; ++i) {
        if ((u32)f->layers.texOp[i] >= GR_TEXOP_FIRST_EFFECT)
            return "texture operation";
        if ((f->layers.pathIndex[i] & 0x7F) >= f->texCount)
            return "texture index";
    }
    return nullptr;
}

static const char * MtlBinaryProblem (const ModelMtlFile * f) {
    if ((f->texRefTotal && !f->texRefs) || (f->constTotal && !f->consts) || (f->mtlFileCount && !f->mtlFileNames))
        return "missing material records";
    u64 refs = 0, consts = 0;
    for (u32 b = 0; b < f->binaryCount; ++b) {
        const ModelBinaryMtl & mtl = f->binary[b];
        if (mtl.nameIndex >= f->mtlFileCount)
            return "material file index";
        if (mtl.texRefCount > MDLEXP_MAX_MTL_SHADERS)
            return "texture references";
        refs += mtl.texRefCount;
        consts += mtl.constCount;
    }
    if (refs > f->texRefTotal)
        return "texture references";
    if (consts > f->constTotal)
        return "constants";
    for (u32 r = 0; r < f->texRefTotal; ++r)
        if ((f->texRefs[r].pathIndex & 0x7F) >= f->texCount)
            return "texture index";
    bool archived = f->path && ExtractArchiveFileId(f->path) != 0;
    for (u32 n = 0; n < f->mtlFileCount; ++n)
        if (!f->mtlFileNames[n] || !PathIsSafeJoinName(f->mtlFileNames[n], archived))
            return "material file name";
    return nullptr;
}

const char * ModelMtlFileProblem (const ModelMtlFile * file) {
    ASSERT(file);
    if ((file->layeredCount && !file->layered) || (file->binaryCount && !file->binary))
        return "missing material records";
    const char * why = MtlLayeredProblem(file);
    return why ? why : MtlBinaryProblem(file);
}

//============================================================================
// A layered material's layers
//============================================================================
HGrTexture ModelMtlLayerTexture (const ModelMtlFile * file, u32 selector, u32 pathIndex,
                                 const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS]) {
    u32 index = pathIndex & 0x7F;
    if (index >= file->texCount)
        return ModelMtlPlaceholder(1);
    u32 slot = selector & 0x1F;
    if (slot < MODEL_NUM_TEX_BLITIDS && blitTexs && blitTexs[slot])
        return blitTexs[slot];
    // A texture the loader refused (or never opened) draws as missing.
    if (index >= file->baseTexs.Count() || !file->baseTexs[index])
        return ModelMtlPlaceholder(1);
    return file->baseTexs[index];
}

bool ModelMtlGatherLayers (const ModelMtlFile * file, u32 mtlIndex, u32 firstLayer,
                           const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], ModelMtlLayerSet * l) {
    const ModelLayeredMtl & mtl = file->layered[mtlIndex];
    // The validation pass refuses such files; a material that still gets
    // here is drawn with the fallback.
    if (!mtl.shaderCount || mtl.shaderCount >= MDLEXP_MAX_MTL_SHADERS
        || (u64)firstLayer + mtl.shaderCount > file->layerTotal || mtl.pixelShaderId > 2) {
        wchar_t * name = FileDisplayName(file->path);
        LogPrint(LOG_ERROR, "MdlTex: material %u of '%S' has %u layers and pixel shader %u: fallback used", mtlIndex,
                 name, mtl.shaderCount, mtl.pixelShaderId);
        MemFree(name);
        return false;
    }
    l->count = mtl.shaderCount;
    for (u32 i = 0; i < l->count; ++i) {
        u32 layer        = firstLayer + i;
        l->textures[i]   = ModelMtlLayerTexture(file, file->layers.selector[layer], file->layers.pathIndex[layer],
                                                blitTexs);
        l->texOps[i]     = file->layers.texOp[layer];
        l->layerFlags[i] = file->layers.flags[layer];
        l->valuesA[i]    = file->layers.valueA[layer];
        l->valuesB[i]    = file->layers.valueB[layer];
    }
    return true;
}

static HGrMaterial MtlOrFallback (HGrMaterial material, const ModelMtlFile * file, u32 mtlIndex) {
    if (material)
        return material;
    wchar_t * name = FileDisplayName(file->path);
    LogPrint(LOG_ERROR, "MdlTex: material %u of '%S' was refused: fallback used", mtlIndex, name);
    MemFree(name);
    return ModelMtlFallback();
}

HGrMaterial ModelMtlBuildLayered (const ModelMtlFile * file, u32 mtlIndex, u32 firstLayer, u32 key,
                                  const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 texCount, u32 buildFlags,
                                  u32 * resultFlags) {
    const ModelLayeredMtl & mtl = file->layered[mtlIndex];
    ModelMtlLayerSet        l;
    if (!ModelMtlGatherLayers(file, mtlIndex, firstLayer, blitTexs, &l))
        return ModelMtlFallback();
    u32  recordFlags = 0;
    bool hasRecord   = false;
    if (key && mtl.sortOrder != 11 && l.texOps[0] != 3) {
        ModelEffectTable * table = ModelEffectTableFor(file->geomFlags);
        if (!ModelEffectLookupLayers(table, key, &l.count, l.textures, l.texOps, l.layerFlags, l.valuesA, l.valuesB,
                                     texCount, resultFlags, &recordFlags)) {
            LogPrint(LOG_ERROR, "no effect found for 0x%x", key);
            return ModelMtlFallback();
        }
        hasRecord = true;
    }
    u32         mtlFlags = mtl.flags | buildFlags;
    HGrMaterial material = nullptr;
    if (mtl.pixelShaderId == 1 || mtl.pixelShaderId == 2)
        material = ModelMtlCreateProgrammable(l, mtlFlags, mtl.sortOrder, hasRecord ? &recordFlags : nullptr, 0);
    if (!material)
        material = ModelMtlCreateLayers(l.count, l.textures, l.texOps, l.layerFlags, l.valuesA, l.valuesB, mtlFlags,
                                        mtl.sortOrder);
    return MtlOrFallback(material, file, mtlIndex);
}

static HGrMaterial MtlTranslucentPass (const ModelMtlLayerSet & l, u32 mtlFlags, u32 sortOrder) {
    i32 op0 = l.texOps[0];
    if (l.count > 4 || !(op0 == 0 || op0 == 1 || op0 == 2 || op0 == 7 || op0 == 8))
        return nullptr;
    for (u32 i = 1; i < l.count; ++i)
        if (l.texOps[i] != 13 && l.texOps[i] != 14)
            return nullptr;
    bool blend = false;
    for (u32 i = 0; i < l.count; ++i)
        blend |= (l.layerFlags[i] & 0x22) == 0x22;
    i32       m = ModelGetTextureQuality() ? 14 : 13;
    MtlStages s;
    s.Pass(7);
    s.Stage(l, 0, (blend ? 0x601 : 0x201) | (op0 ? 2 : 0x20), blend ? m : 0, 13, l.layerFlags[0] & ~0x4007Bu);
    for (u32 i = 1; i < l.count; ++i)
        if ((l.layerFlags[i] & 0x200022) != 0x200022)
            s.Stage(l, i, 1, l.texOps[i], 16, l.layerFlags[i] & ~0x4007Bu);
    return s.Create(mtlFlags, ModelMtlSortOrder(sortOrder, op0));
}

HGrMaterial ModelMtlBuildTranslucent (const ModelMtlFile * file, u32 firstLayer, u32 mtlIndex,
                                      const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 texCount, u32 buildFlags,
                                      u32 * resultFlags) {
    const ModelLayeredMtl & mtl = file->layered[mtlIndex];
    ModelMtlLayerSet        l;
    if (!ModelMtlGatherLayers(file, mtlIndex, firstLayer, blitTexs, &l))
        return ModelMtlFallback();
    u32         mtlFlags = mtl.flags | buildFlags;
    HGrMaterial material = nullptr;
    if (mtl.pixelShaderId == 1 || mtl.pixelShaderId == 2)
        material = ModelMtlCreateProgrammable(l, mtlFlags, 15, nullptr, 1);
    if (!material)
        material = MtlTranslucentPass(l, mtlFlags, mtl.sortOrder);
    if (!material && l.count == 2 && l.texOps[0] == 0 && l.texOps[1] == 5 && (l.layerFlags[1] & 0x22) == 0x22) {
        i32       m = ModelGetTextureQuality() ? 14 : 13;
        MtlStages s;
        s.Pass(7);
        s.Stage(l, 1, 0xC03, m, 0, l.layerFlags[1] & ~0x7Bu);
        s.Stage(l, 0, 9, 19, 0, l.layerFlags[0] & ~0x7Bu);
        material = s.Create(mtlFlags, mtl.sortOrder == 11 ? 15 : 11);
    }
    if (!material) {
        bool allOp3 = true;
        for (u32 i = 0; i < l.count; ++i)
            allOp3 &= l.texOps[i] == 3 && !(l.layerFlags[i] & 0x7);
        if (allOp3) {
            i32 ops[MDLEXP_MAX_MTL_SHADERS];
            u32 flags[MDLEXP_MAX_MTL_SHADERS];
            for (u32 i = 0; i < l.count; ++i) {
                ops[i]   = 4;
                flags[i] = l.layerFlags[i] | 0x12;
            }
            material = GrMaterialCreate(l.count, l.textures, ops, flags, l.valuesA, l.valuesB, mtlFlags,
                                        mtl.sortOrder == 11 ? 15 : 11);
        }
    }
    if (!material)
        return ModelMtlBuildLayered(file, mtlIndex, firstLayer, 0, blitTexs, texCount, buildFlags, resultFlags);
    return material;
}

HGrMaterial ModelMtlBuildExtraLayer (const ModelMtlFile * file, u32 firstLayer,
                                     const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 mtlIndex, u32 buildFlags) {
    const ModelLayeredMtl & mtl = file->layered[mtlIndex];
    ModelMtlLayerSet        l;
    if (!ModelMtlGatherLayers(file, mtlIndex, firstLayer, blitTexs, &l))
        return ModelMtlFallback();
    u32 n           = l.count++;
    l.textures[n]   = ModelMtlPlaceholder(0);
    l.texOps[n]     = 1;
    l.layerFlags[n] = 0;
    l.valuesA[n]    = -1;
    l.valuesB[n]    = 0;
    u32         mtlFlags = mtl.flags | buildFlags | 0x10;
    HGrMaterial material = nullptr;
    if (mtl.pixelShaderId == 1 || mtl.pixelShaderId == 2)
        material = ModelMtlCreateProgrammable(l, mtlFlags, mtl.sortOrder, nullptr, 0);
    if (!material && l.texOps[0])
        material = ModelMtlCreateLayers(l.count, l.textures, l.texOps, l.layerFlags, l.valuesA, l.valuesB, mtlFlags, 0);
    else if (!material) {
        HGrTexture white = ModelMtlPlaceholder(2);
        material = ModelMtlCreateLayers(1, &white, l.texOps, l.layerFlags, l.valuesA, l.valuesB, mtlFlags, 0);
    }
    return MtlOrFallback(material, file, mtlIndex);
}

HGrMaterial ModelMtlBuildMipDebug (const ModelMtlFile * file, u32 firstLayer, u32 mtlIndex) {
    const ModelLayeredMtl & mtl = file->layered[mtlIndex];
    ModelMtlLayerSet        l;
    if (!ModelMtlGatherLayers(file, mtlIndex, firstLayer, nullptr, &l))
        return ModelMtlFallback();
    for (u32 i = 0; i < l.count; ++i) {
        u32 index       = file->layers.pathIndex[firstLayer + i] & 0x7F;
        l.textures[i]   = index < file->debugTexs.Count() && file->debugTexs[index] ? file->debugTexs[index]
                                                                                    : ModelMtlPlaceholder(1);
        l.layerFlags[i] |= 0x10000;
    }
    HGrMaterial material = ModelMtlCreateLayers(l.count, l.textures, l.texOps, l.layerFlags, l.valuesA, l.valuesB,
                                                mtl.flags, mtl.sortOrder);
    return MtlOrFallback(material, file, mtlIndex);
}
