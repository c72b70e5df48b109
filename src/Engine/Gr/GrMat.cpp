// GrMat: materials: texture layers with the shader that combines them, their flags and sort order, interned and shared by everything that draws.
#include "Engine/Gr/GrMatInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex.h"

#include <stdint.h>
#include <vector>

// Both tables hold no references: an object leaves its table when it dies,
// so the tables only ever point at live objects.
static THash<CIGrTextureSet> s_setTable;
static THash<CIGrMaterial>   s_materialTable;

// THash needs the link's offset; with a virtual table in front it can only
// be taken from an object.
template <class T>
static void TableInit (THash<T> * table, T * object) {
    if (table->SlotCount())
        return;
    table->SetLinkOffset((u32)((const u8 *)&object->m_link - (const u8 *)object));
    table->HashSetSlotCount(8);
}

//============================================================================
// Texture sets
//============================================================================
CIGrTextureSet::CIGrTextureSet () : CGrIdObject(DDI_ID_MATERIAL_TEXTURE_SET) {
}

CIGrTextureSet::~CIGrTextureSet () {
    if (m_link.IsLinked())
        s_setTable.HashRemove(this);
    for (CIGrTexture * texture : m_texture)
        IGrTextureRelease(texture);
}

// Textures swap their data on copy-on-write; the generation counter says
// whether any did since the ids were last read.
static void SetRefreshIds (CIGrTextureSet * set) {
    u32 generation = IGrTextureGetGeneration();
    if (generation == set->m_generation)
        return;
    for (unsigned layer = set->m_texture.Count(); layer-- > 0;)
        set->m_dataIds[layer] = IGrTextureGetId(set->m_texture[layer]);
    set->m_generation = generation;
}

CIGrTextureSet * IGrTextureSetCreateFromObjects (unsigned count, CIGrTexture * const texture[],
                                                 u32 * renderTargetMask) {
    ASSERT(!count || texture);
    u32 mask = 0;
    for (unsigned layer = 0; layer < count; ++layer) {
        CIGrTexture * tex = texture[layer];
        ASSERT(tex);
        if (layer < 32 && (tex->m_data->GetFlags() & DDI_TEXTURE_RENDER_TARGET))
            mask |= 1u << layer;
    }
    if (renderTargetMask)
        *renderTargetMask = mask;

    u32              hash  = HashData(texture, count * (unsigned)sizeof(CIGrTexture *));
    CIGrTextureSet * found = (CIGrTextureSet *)s_setTable.FindIf(hash, [count, texture](void * node) {
        const CIGrTextureSet * set = (const CIGrTextureSet *)node;
        if (set->m_texture.Count() != count)
            return false;
        for (unsigned layer = 0; layer < count; ++layer)
            if (set->m_texture[layer] != texture[layer])
                return false;
        return true;
    });
    if (found) {
        ++found->m_refCount;
        return found;
    }

    CIGrTextureSet * set = new CIGrTextureSet;
    set->m_texture.SetCount(count);
    set->m_dataIds.SetCount(count);
    for (unsigned layer = 0; layer < count; ++layer) {
        CIGrTexture * tex = texture[layer];
        IGrTextureAddRef(tex);
        set->m_texture[layer] = tex;
        set->m_dataIds[layer] = IGrTextureGetId(tex);
        if (layer < 32 && IGrTextureGetType(tex) == DDI_TEXTURE_CUBE)
            set->m_cubeMask |= 1u << layer;
    }
    set->m_generation = IGrTextureGetGeneration();
    TableInit(&s_setTable, set);
    s_setTable.HashAdd(set, hash);
    ++set->m_refCount;
    return set;
}

// The texture objects behind a call's handles: on the stack for the few
// layers materials have, so that creating one allocates nothing for them.
struct TextureObjects {
    CIGrTexture *              local[8];
    std::vector<CIGrTexture *> more;
    CIGrTexture **             data;

    explicit TextureObjects (unsigned count) : data(local) {
        if (count > sizeof(local) / sizeof(local[0])) {
            more.resize(count);
            data = more.data();
        }
    }
};

CIGrTextureSet * IGrTextureSetCreate (unsigned count, const HGrTexture texture[], u32 * renderTargetMask) {
    ASSERT(!count || texture);
    TextureObjects objects(count);
    for (unsigned layer = 0; layer < count; ++layer) {
        CIGrTexture * tex = IGrTextureFromHandle(texture[layer]);
        ASSERT(tex);
        objects.data[layer] = tex;
    }
    return IGrTextureSetCreateFromObjects(count, objects.data, renderTargetMask);
}

void IGrTextureSetRelease (CIGrTextureSet * set) {
    i32 prevCount = set->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete set;
}

//============================================================================
// Material objects
//============================================================================
CIGrMaterial::~CIGrMaterial () {
    if (m_link.IsLinked())
        s_materialTable.HashRemove(this);
    if (m_textureSet)
        IGrTextureSetRelease(m_textureSet);
    if (m_shader)
        IGrShaderRelease(m_shader);
}

void IGrMaterialAddRef (CIGrMaterial * material) {
    ++material->m_refCount;
}

void IGrMaterialRelease (CIGrMaterial * material) {
    i32 prevCount = material->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete material;
}

CIGrMaterial * IGrMaterialIntern (CIGrTextureSet * textureSet, CIGrShader * shader, u32 flags, u32 sortOrder) {
    ASSERT(textureSet);
    ASSERT(shader);
    // The sort order of a shader from material data comes from the data
    // when the material is bound, so it cannot tell two such materials apart.
    bool binary = IGrShaderIsBinary(shader);
    u32  hash   = (u32)(uintptr_t)textureSet ^ flags ^ (u32)(uintptr_t)shader;
    CIGrMaterial * found = (CIGrMaterial *)s_materialTable.FindIf(hash, [=](void * node) {
        const CIGrMaterial * material = (const CIGrMaterial *)node;
        return material->m_textureSet == textureSet && material->m_shader == shader && material->m_flags == flags
               && (binary || material->m_sortOrder == sortOrder);
    });
    if (found) {
        IGrTextureSetRelease(textureSet);
        IGrShaderRelease(shader);
        IGrMaterialAddRef(found);
        return found;
    }

    CIGrMaterial * material = new CIGrMaterial;
    material->m_textureSet  = textureSet;
    material->m_shader      = shader;
    material->m_flags       = flags;
    material->m_sortOrder   = sortOrder;
    material->m_bound       = binary ? 0 : 1;
    material->m_valid       = 1;
    TableInit(&s_materialTable, material);
    s_materialTable.HashAdd(material, hash);
    IGrMaterialAddRef(material);
    return material;
}

HGrMaterial IGrMaterialMakeHandle (CIGrMaterial * material) {
    HGrMaterial handle = HandleCreate(material, "HGrMaterial", GR_MATERIAL_KEY, nullptr, nullptr);
    IGrMaterialRelease(material);
    return handle;
}

CIGrMaterial * IGrMaterialFromHandle (HGrMaterial material) {
    CIGrMaterial * ptr = (CIGrMaterial *)HandleGetObject(material, GR_MATERIAL_KEY);
    ASSERT(ptr);
    return ptr;
}

void GrMaterialClose (HGrMaterial material) {
    IGrMaterialFromHandle(material);
    HandleClose(material);
}

//============================================================================
// Flags and sort order
//============================================================================
u32 IGrMaterialShaderFlags (u32 flags, u32 sortOrder) {
    u32 shaderFlags = 0;
    if (flags & GR_MATERIAL_DISABLE_CULLING)
        shaderFlags |= 0x10;
    else if (flags & 0x200000)
        shaderFlags |= 0x8;
    else
        shaderFlags |= 0x4;

    static const u32 s_direct[][2] = {
        {0x1, 0x2},           {0x8, 0x20},          {0x10, 0x40},       {0x20, 0x80},
        {0x40, 0x100},        {0x1000000, 0x80000}, {0x800000, 0x20000}, {0x400, 0x800},
        {0x8000, 0x8000},     {0x400 | 0x8000, 0x20000000}, {0x2000000, 0x80000000u},
    };
    for (const u32 * pair : s_direct)
        if (flags & pair[0])
            shaderFlags |= pair[1];

    // Only the first special sort group that is asked for counts.
    if (flags & GR_MATERIAL_SORT_12)
        shaderFlags |= 0x800000;
    else if (flags & GR_MATERIAL_SORT_13)
        shaderFlags |= 0x1000000;
    else if (flags & GR_MATERIAL_SORT_14)
        shaderFlags |= 0x2000000;
    else if (flags & 0x10000)
        shaderFlags |= 0x10000;

    if (sortOrder == 1)
        shaderFlags |= 0x2000;
    return shaderFlags;
}

u32 IGrMaterialChooseSort (u32 sortOrder, u32 flags, u32 shaderFlags) {
    ASSERT(sortOrder < GR_SORTS);
    bool translucent = (shaderFlags & GR_SHADER_TRANSLUCENT) != 0;
    if (sortOrder == GR_SORT_DEFAULT) {
        if (flags & GR_MATERIAL_SORT_12)
            return 12;
        if (flags & GR_MATERIAL_SORT_13)
            return 13;
        if (flags & GR_MATERIAL_SORT_14)
            return 14;
        return translucent ? 11 : 2;
    }
    // Groups 1 to 3 draw before the opaque world is complete, so translucent
    // surfaces there would blend with what is not yet drawn behind them.
    bool early = sortOrder >= 1 && sortOrder <= 3;
    if (translucent) {
        if (early) {
            LogPrint(2, "Sort order %u not valid for translucent material", sortOrder);
            return 11;
        }
        return sortOrder;
    }
    if (early || (sortOrder >= 12 && sortOrder <= 14))
        return sortOrder;
    LogPrint(2, "Sort order %u not valid for opaque material", sortOrder);
    return 2;
}

// The common end of the create calls that build their own shader.
static CIGrMaterial * MaterialFinish (CIGrTextureSet * set, CIGrShader * shader, u32 flags, u32 sortOrder) {
    u32 shaderFlags = IGrShaderGetFlags(shader);
    u32 sort        = IGrMaterialChooseSort(sortOrder, flags, shaderFlags);
    // Bits 0x20000 to 0x80000 only tune blending that has to be sorted;
    // dropping them elsewhere lets otherwise equal materials be one.
    if (!(shaderFlags & GR_SHADER_SORTED_BLEND))
        flags &= ~0xe0000u;
    return IGrMaterialIntern(set, shader, flags, sort);
}

//============================================================================
// Creation
//============================================================================
CIGrMaterial * GrMaterialCreateFromTextures (
    unsigned            layerCount,
    CIGrTexture * const texture[],
    const i32           texOp[],
    const u32           texFlags[],
    const i32           texArray[],
    const i32           texTransform[],
    u32                 flags,
    u32                 sortOrder
) {
    ASSERT(PropIsInteractive());
    ASSERT(layerCount);
    ASSERT(texture);
    ASSERT(texOp);
    ASSERT(sortOrder < GR_SORTS);
    u32              renderTargetMask = 0;
    CIGrTextureSet * set              = IGrTextureSetCreateFromObjects(layerCount, texture, &renderTargetMask);
    CIGrShader *     shader = IGrShaderCreateLayers(IGrMaterialShaderFlags(flags, sortOrder), renderTargetMask,
                                                    layerCount, texOp, texArray, texTransform, texFlags);
    return MaterialFinish(set, shader, flags, sortOrder);
}

HGrMaterial GrMaterialCreate (
    unsigned            layerCount,
    const HGrTexture    texture[],
    const i32           texOp[],
    const u32           texFlags[],
    const i32           texArray[],
    const i32           texTransform[],
    u32                 flags,
    u32                 sortOrder
) {
    ASSERT(PropIsInteractive());
    ASSERT(layerCount);
    ASSERT(texture);
    ASSERT(texOp);
    ASSERT(sortOrder < GR_SORTS);

    // A layer that loads its texture hides everything below it, so those
    // layers would cost stages and passes for nothing.
    unsigned first = 0;
    for (unsigned layer = layerCount - 1; layer >= 1; --layer) {
        ASSERT(texOp[layer] < GR_TEXOP_FIRST_EFFECT);
        if (texOp[layer] == GR_TEXOP_LOAD) {
            first = layer;
            break;
        }
    }
    unsigned count = layerCount - first;

    TextureObjects objects(count);
    for (unsigned layer = 0; layer < count; ++layer) {
        CIGrTexture * tex = IGrTextureFromHandle(texture[first + layer]);
        ASSERT(tex);
        objects.data[layer] = tex;
    }
    CIGrMaterial * material = GrMaterialCreateFromTextures(
        count, objects.data, texOp + first, texFlags ? texFlags + first : nullptr,
        texArray ? texArray + first : nullptr, texTransform ? texTransform + first : nullptr, flags, sortOrder);
    return IGrMaterialMakeHandle(material);
}

HGrMaterial GrMaterialCreatePasses (
    unsigned            passCount,
    const i32           bufferOp[],
    const unsigned      stageCount[],
    unsigned            stageTotalCount,
    const u32           texArg[],
    const HGrTexture    texture[],
    const i32           texColorOp[],
    const i32           texAlphaOp[],
    const u32           texFlags[],
    const i32           texArray[],
    const i32           texTransform[],
    u32                 flags,
    u32                 sortOrder
) {
    ASSERT(PropIsInteractive());
    ASSERT(passCount);
    ASSERT(bufferOp);
    ASSERT(stageCount);
    ASSERT(stageTotalCount);
    ASSERT(texture);
    ASSERT(texColorOp);
    ASSERT(texAlphaOp);
    ASSERT(texArg);
    ASSERT(sortOrder < GR_SORTS);
    unsigned stageSum = 0;
    for (unsigned pass = 0; pass < passCount; ++pass)
        stageSum += stageCount[pass];
    ASSERT(stageSum <= stageTotalCount);

    // The stages with a texture name it by its place in the texture set.
    std::vector<HGrTexture> used;
    std::vector<i32>        texIndex(stageSum ? stageSum : 1);
    for (unsigned stage = 0; stage < stageSum; ++stage) {
        if (!texture[stage]) {
            texIndex[stage] = -1;
            continue;
        }
        texIndex[stage] = (i32)used.size();
        used.push_back(texture[stage]);
    }
    u32              renderTargetMask = 0;
    CIGrTextureSet * set    = IGrTextureSetCreate((unsigned)used.size(), used.data(), &renderTargetMask);
    CIGrShader *     shader = IGrShaderCreatePasses(IGrMaterialShaderFlags(flags, sortOrder), renderTargetMask,
                                                    passCount, stageCount, bufferOp, texArg, texColorOp, texAlphaOp,
                                                    texFlags, texIndex.data(), texArray, texTransform);
    return IGrMaterialMakeHandle(MaterialFinish(set, shader, flags, sortOrder));
}

HGrMaterial GrMaterialCreateWithProgram (
    unsigned                    passCount,
    const HGrMaterialProgram    pixelProgram[],
    const HGrMaterialProgram    vertexProgram[],
    const unsigned              textureCount[],
    const HGrTexture            texture[],
    const u32                   texFlags[],
    const i32                   texArray[],
    const i32                   texTransform[],
    const i32                   frameBlend[],
    u32                         flags,
    u32                         sortOrder
) {
    ASSERT(PropIsInteractive());
    ASSERT(pixelProgram);
    ASSERT(textureCount);
    ASSERT(texture);
    ASSERT(frameBlend);
    ASSERT(passCount);
    ASSERT(sortOrder < GR_SORTS);

    std::vector<CIGrMaterialProgram *> pixel(passCount);
    std::vector<CIGrMaterialProgram *> vertex(passCount);
    unsigned                           total = 0;
    for (unsigned pass = 0; pass < passCount; ++pass) {
        // An unresolved pixel program stays null, which the shader refuses.
        pixel[pass]  = IGrMaterialProgramFromHandle(pixelProgram[pass]);
        vertex[pass] = nullptr;
        if (vertexProgram && vertexProgram[pass]) {
            vertex[pass] = IGrMaterialProgramFromHandle(vertexProgram[pass]);
            ASSERT_TEXT(vertex[pass], "vertexProgram[pass]");
        }
        total += textureCount[pass];
    }

    u32              renderTargetMask = 0;
    CIGrTextureSet * set    = IGrTextureSetCreate(total, texture, &renderTargetMask);
    CIGrShader *     shader = IGrShaderCreateWithProgram(IGrMaterialShaderFlags(flags, sortOrder), renderTargetMask,
                                                         passCount, textureCount, frameBlend, pixel.data(),
                                                         vertex.data(), texFlags, texArray, texTransform);
    return IGrMaterialMakeHandle(MaterialFinish(set, shader, flags, sortOrder));
}

//============================================================================
// Queries
//============================================================================
static void MaterialBindIfNeeded (CIGrMaterial * material) {
    if (!material->m_bound)
        IGrMaterialBind(material);
}

bool GrMaterialObjIsReady (CIGrMaterial * material) {
    if (!material->m_valid)
        return false;
    if (!(material->m_flags & GR_MATERIAL_WAIT_FOR_TEXTURES))
        return true;
    if (!material->m_bound)
        return false;
    CIGrTextureSet * set = material->m_textureSet;
    if (set->m_ready)
        return true;
    for (CIGrTexture * texture : set->m_texture)
        if (!IGrTextureIsReady(texture))
            return false;
    // Once drawn with all its textures, a material must not flicker back
    // to not ready when a texture is reloaded or replaced.
    set->m_ready = 1;
    return true;
}

bool GrMaterialIsReady (HGrMaterial material) {
    return GrMaterialObjIsReady(IGrMaterialFromHandle(material));
}

bool IGrMaterialIsValid (CIGrMaterial * material) {
    MaterialBindIfNeeded(material);
    return material->m_valid != 0;
}

bool GrMaterialIsValid (HGrMaterial material) {
    return IGrMaterialIsValid(IGrMaterialFromHandle(material));
}

void IGrMaterialGetDrawInfo (CIGrMaterial * material, u32 * shaderId, u32 * shaderFlags, u32 * textureSetId,
                             u32 * flags, u32 * sortOrder) {
    MaterialBindIfNeeded(material);
    ASSERT_TEXT(material->m_sortOrder != GR_SORT_DEFAULT, "m_sortOrder != GR_SORT_DEFAULT");
    ASSERT_TEXT(material->m_shader, "m_shader");
    if (shaderId)
        *shaderId = IGrShaderGetId(material->m_shader);
    if (shaderFlags)
        *shaderFlags = IGrShaderGetFlags(material->m_shader);
    if (textureSetId)
        *textureSetId = material->m_textureSet->m_id;
    if (flags)
        *flags = material->m_flags;
    if (sortOrder)
        *sortOrder = material->m_sortOrder;
}

void GrMaterialGetDrawInfo (HGrMaterial material, u32 * shaderId, u32 * shaderFlags, u32 * textureSetId, u32 * flags,
                            u32 * sortOrder) {
    IGrMaterialGetDrawInfo(IGrMaterialFromHandle(material), shaderId, shaderFlags, textureSetId, flags, sortOrder);
}

u32 IGrMaterialGetTexArrayRange (CIGrMaterial * material) {
    MaterialBindIfNeeded(material);
    return IGrShaderGetTexArrayRange(material->m_shader);
}

u32 IGrMaterialGetTexTransformRange (CIGrMaterial * material) {
    MaterialBindIfNeeded(material);
    return IGrShaderGetTransformRange(material->m_shader);
}

u32 GrMaterialGetTexArrayRange (HGrMaterial material) {
    return IGrMaterialGetTexArrayRange(IGrMaterialFromHandle(material));
}

u32 GrMaterialGetTexTransformRange (HGrMaterial material) {
    return IGrMaterialGetTexTransformRange(IGrMaterialFromHandle(material));
}

void GrMaterialMarkTexturesUsed (CIGrMaterial * material, u32 deviceIndex, u32 qualityLevel, float depth) {
    CIGrTextureSet * set = material->m_textureSet;
    SetRefreshIds(set);
    u32 mask = IGrShaderGetTextureMask(material->m_shader, qualityLevel);
    GrIdMarkUsed(deviceIndex, set->m_dataIds.Count(), set->m_dataIds.Data(), mask, depth);
}

void GrMaterialGetUsedTextureIds (CIGrMaterial * material, u32 qualityLevel, TArray<u32> * ids) {
    CIGrTextureSet * set = material->m_textureSet;
    SetRefreshIds(set);
    u32 mask  = IGrShaderGetTextureMask(material->m_shader, qualityLevel);
    u32 count = set->m_dataIds.Count();
    for (u32 i = 0; i < count; ++i) {
        u32 id = set->m_dataIds[i];
        // As the marking reads the mask: a set of more than 31 layers uses them all.
        if (id == DDI_INVALID_ID || (count <= 31 && !(mask & (1u << i))))
            continue;
        ids->Add(id);
    }
}

//============================================================================
// Upcall
//============================================================================
void GrDdiGetMaterialData (u32 textureSetId, u32 * count, const u32 ** ids) {
    CIGrTextureSet * set = (CIGrTextureSet *)GrIdDeref(DDI_ID_MATERIAL_TEXTURE_SET, textureSetId);
    SetRefreshIds(set);
    *count = set->m_dataIds.Count();
    *ids   = set->m_dataIds.Data();
}
