// GrShader: material shaders, the device-independent stage and pass description that back-ends ask for one pass at a time.
#include "Engine/Gr/GrShader.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrProgram.h"

#include <string.h>
#include <vector>

static const i32 kNoValue = 0x7FFFFFFF;

enum EShaderKind : u32 {
    SHADER_LAYERS,
    SHADER_PASSES,
    SHADER_PROGRAM,
    SHADER_DATA,
};

class CIGrShader : public CGrIdObject {
public:
    CIGrShader () : CGrIdObject(DDI_ID_SHADER) {}
    ~CIGrShader () override;

    bool IsBinary () const { return m_kind == SHADER_DATA; }

    THashLink                           m_link;
    u32                                 m_kind = SHADER_LAYERS;
    u32                                 m_flags = 0;
    u32                                 m_renderTargetMask = 0;
    u32                                 m_texArrayRange = 0;
    u32                                 m_transformRange = 0;
    std::vector<u8>                     m_key;      // what equal shaders share

    // Layers shaders.
    std::vector<i32>                    m_texOp;
    std::vector<i32>                    m_texArray;
    std::vector<i32>                    m_texTransform;
    std::vector<u32>                    m_texFlags;

    // Passes and program shaders.
    std::vector<GrStageRecord>          m_records;
    std::vector<u32>                    m_passCounts;
    std::vector<CIGrMaterialProgram *>  m_programs;

    // Data shaders; m_texTransform holds the caller's transform list.
    CIGrMaterialData *                  m_data = nullptr;
};

static THash<CIGrShader> s_shaderTable;

CIGrShader::~CIGrShader () {
    if (m_link.IsLinked())
        s_shaderTable.HashRemove(this);
    for (CIGrMaterialProgram * program : m_programs)
        IGrMaterialProgramRelease(program);
    if (m_data)
        IGrMaterialDataRelease(m_data);
}

template <class T>
static void KeyAppend (std::vector<u8> & key, const T * data, size_t count) {
    const u8 * bytes = (const u8 *)data;
    key.insert(key.end(), bytes, bytes + count * sizeof(T));
}

template <class T>
static void KeyAppend (std::vector<u8> & key, const std::vector<T> & v) {
    u32 count = (u32)v.size();
    KeyAppend(key, &count, 1);
    KeyAppend(key, v.data(), v.size());
}

// Takes a newly built shader into the table, or drops it for an equal one.
static CIGrShader * ShaderIntern (CIGrShader * shader) {
    u32 hash = HashData(shader->m_key.data(), (unsigned)shader->m_key.size());
    CIGrShader * found = (CIGrShader *)s_shaderTable.FindIf(hash, [shader](void * node) {
        return ((const CIGrShader *)node)->m_key == shader->m_key;
    });
    if (found) {
        delete shader;
        IGrShaderAddRef(found);
        return found;
    }
    if (!s_shaderTable.SlotCount()) {
        // A class with virtual functions: its link offset comes from an object.
        s_shaderTable.SetLinkOffset((u32)((const u8 *)&shader->m_link - (const u8 *)shader));
        s_shaderTable.HashSetSlotCount(8);
    }
    s_shaderTable.HashAdd(shader, hash);
    IGrShaderAddRef(shader);
    return shader;
}

static bool OpKeepsOpaqueAlpha (i32 op) {
    return op == 1 || op == 2 || op == 4 || op == 5 || op == 7 || op == 8;
}

// Ranges of the coordinate sets and transforms the stages use; also the
// set of coordinate sets, for shaders that must use them without gaps.
static u32 RangesFromStages (CIGrShader * shader, const i32 * texArray, const i32 * texTransform, const u32 * texFlags, size_t count, size_t stride) {
    u32 arrayRange = 0;
    u32 transformRange = 0;
    u32 arrayBits = 0;
    for (size_t i = 0; i < count; ++i) {
        i32 a = *(const i32 *)((const u8 *)texArray + i * stride);
        i32 t = *(const i32 *)((const u8 *)texTransform + i * stride);
        u32 f = *(const u32 *)((const u8 *)texFlags + i * stride);
        if (a != kNoValue && a >= 0) {
            if ((u32)a + 1 > arrayRange)
                arrayRange = (u32)a + 1;
            if (a < 32)
                arrayBits |= 1u << a;
        }
        if ((f & GR_TEXFLAG_TRANSFORM) && t != kNoValue && t >= 0 && (u32)t + 1 > transformRange)
            transformRange = (u32)t + 1;
    }
    shader->m_texArrayRange = arrayRange;
    shader->m_transformRange = transformRange;
    return arrayBits;
}

//============================================================================
// Layers shaders
//============================================================================
static void LayerCheckFlags (u32 flags) {
    ASSERT(!(flags & GR_TEXFLAG_TEXTURE_IDENTITY) || (flags & GR_TEXFLAG_OP_ARG_MASK));
    ASSERT(!(flags & GR_TEXFLAG_OP_ARG_MASK) || (flags & GR_TEXFLAG_ARG_COLOR_MASK) || (flags & GR_TEXFLAG_ARG_ALPHA_MASK));
    ASSERT(!(flags & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)) || (flags & GR_TEXFLAG_OP_ARG_MASK));
    ASSERT(!(flags & GR_TEXFLAG_ARG_COLOR_MASK) || ((flags & GR_TEXFLAG_ARG_COLOR_MASK) == MathLowBitValue(flags & GR_TEXFLAG_ARG_COLOR_MASK)));
    ASSERT(!(flags & GR_TEXFLAG_ARG_ALPHA_MASK) || ((flags & GR_TEXFLAG_ARG_ALPHA_MASK) == MathLowBitValue(flags & GR_TEXFLAG_ARG_ALPHA_MASK)));
    ASSERT(!(flags & GR_TEXFLAG_DXTL) || !(flags & GR_TEXFLAG_OP_ARG_MASK));
}

CIGrShader * IGrShaderCreateLayers (
    u32             flags,
    u32             renderTargetMask,
    unsigned        layerCount,
    const i32       texOp[],
    const i32       texArray[],
    const i32       texTransform[],
    const u32       texFlags[]
) {
    ASSERT(layerCount);
    ASSERT(texOp);
    // Checked before anything is built, so that a failed check leaves nothing behind.
    bool anyDxtl = false;
    bool anyConstant = false;
    for (unsigned layer = 0; layer < layerCount; ++layer) {
        if (layer)
            ASSERT(texOp[layer] < GR_TEXOP_FIRST_EFFECT);
        u32 f = texFlags ? texFlags[layer] : 0;
        LayerCheckFlags(f);
        anyDxtl |= (f & GR_TEXFLAG_DXTL) != 0;
        anyConstant |= (f & 0x18) != 0;
    }
    ASSERT(!anyDxtl || !anyConstant);

    CIGrShader * shader = new CIGrShader;
    shader->m_kind = SHADER_LAYERS;
    shader->m_renderTargetMask = renderTargetMask;
    for (unsigned layer = 0; layer < layerCount; ++layer) {
        i32 op = texOp[layer];
        i32 array = texArray ? texArray[layer] : 0;
        u32 f = texFlags ? texFlags[layer] : 0;
        i32 transform = (f & GR_TEXFLAG_TRANSFORM) && texTransform ? texTransform[layer] : -1;
        if (!(f & GR_TEXFLAG_TRANSFORM))
            transform = -1;
        if (!OpKeepsOpaqueAlpha(op))
            f &= ~(u32)GR_TEXFLAG_ALPHA_OPAQUE;
        if (array < 0)
            f |= GR_TEXFLAG_GENERATED_COORDS;
        else
            f &= ~(u32)GR_TEXFLAG_GEN_KEEP;
        shader->m_texOp.push_back(op);
        shader->m_texArray.push_back(array);
        shader->m_texTransform.push_back(transform);
        shader->m_texFlags.push_back(f);
    }

    u32 derived = 0;
    bool someLacksOpaque = false;
    bool allSameOp = true;
    for (unsigned layer = 0; layer < layerCount; ++layer) {
        u32 f = shader->m_texFlags[layer];
        i32 array = shader->m_texArray[layer];
        if (!(f & GR_TEXFLAG_DXTL) && (f & 0x18))
            derived |= GR_SHADER_CONSTANT_ARG;
        if (f & GR_TEXFLAG_DXTL)
            derived |= GR_SHADER_DXTL;
        if (f & 0x60)
            derived |= GR_SHADER_VERTEX_ARG;
        if (array == -2 || array == -3)
            derived |= GR_SHADER_GENERATED_COORDS;
        if (f & GR_TEXFLAG_NEW_PASS)
            derived |= GR_SHADER_NEW_PASS;
        if (!(f & GR_TEXFLAG_ALPHA_OPAQUE))
            someLacksOpaque = true;
        if (shader->m_texOp[layer] != texOp[0])
            allSameOp = false;
    }
    i32 op0 = texOp[0];
    i32 opLast = texOp[layerCount - 1];
    if (op0 != GR_TEXOP_LOAD)
        derived |= GR_SHADER_NOT_REPLACING;
    bool alphaTested = op0 == 1 || op0 == 2 || opLast == 1 || opLast == 2;
    if (op0 != GR_TEXOP_LOAD && !alphaTested && someLacksOpaque) {
        derived |= GR_SHADER_TRANSLUCENT;
        if ((op0 != GR_TEXOP_ADD && op0 != GR_TEXOP_MODULATE) || !allSameOp)
            derived |= GR_SHADER_SORTED_BLEND;
    }
    shader->m_flags = (flags & GR_SHADER_IDENTITY_MASK) | derived;
    RangesFromStages(shader, shader->m_texArray.data(), shader->m_texTransform.data(), shader->m_texFlags.data(), layerCount, sizeof(i32));

    // The key's size is known: one block instead of a growing vector.
    shader->m_key.reserve(sizeof(u32) * (2 + 4 * (1 + (size_t)layerCount)));
    u32 head[2] = {SHADER_LAYERS, flags & GR_SHADER_IDENTITY_MASK};
    KeyAppend(shader->m_key, head, 2);
    KeyAppend(shader->m_key, shader->m_texOp);
    KeyAppend(shader->m_key, shader->m_texArray);
    KeyAppend(shader->m_key, shader->m_texTransform);
    KeyAppend(shader->m_key, shader->m_texFlags);
    return ShaderIntern(shader);
}

//============================================================================
// Passes shaders
//============================================================================
// Buffer ops from GR_TEXOP_EFFECT_LOAD_ALPHA_TEST on are stored as the
// plain ops the back-ends blend with.
static i32 StoredBufferOp (i32 op) {
    static const i32 s_stored[] = {1, 2, 4, 5, 7, 8};
    if (op >= GR_TEXOP_EFFECT_LOAD_ALPHA_TEST && op <= GR_TEXOP_EFFECT_BLEND_INV)
        return s_stored[op - GR_TEXOP_EFFECT_LOAD_ALPHA_TEST];
    return op;
}

CIGrShader * IGrShaderCreatePasses (
    u32             flags,
    u32             renderTargetMask,
    unsigned        passCount,
    const unsigned  stagesPerPass[],
    const i32       bufferOp[],
    const u32       texArg[],
    const i32       texColorOp[],
    const i32       texAlphaOp[],
    const u32       texFlags[],
    const i32       texIndex[],
    const i32       texArray[],
    const i32       texTransform[]
) {
    ASSERT(passCount);
    CIGrShader * shader = new CIGrShader;
    shader->m_kind = SHADER_PASSES;
    shader->m_renderTargetMask = renderTargetMask;
    unsigned stage = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        u32 carried = 0;
        for (unsigned s = 0; s < stagesPerPass[p]; ++s, ++stage) {
            ASSERT(texColorOp[stage] < GR_TEXOPS);
            ASSERT(texAlphaOp[stage] < GR_TEXOPS);
            GrStageRecord rec;
            rec.texArg = texArg[stage];
            rec.colorOp = texColorOp[stage];
            rec.alphaOp = texAlphaOp[stage];
            u32 f = (texFlags ? texFlags[stage] : 0) | carried;
            rec.texLayer = texIndex ? texIndex[stage] : -1;
            rec.texArray = texArray ? texArray[stage] : 0;
            rec.texTransform = (f & GR_TEXFLAG_TRANSFORM) && texTransform ? texTransform[stage] : -1;
            rec.pixelProgram = -1;
            rec.vertexProgram = -1;
            if (rec.texArray < 0)
                f |= GR_TEXFLAG_GENERATED_COORDS;
            else
                f &= ~(u32)GR_TEXFLAG_GEN_KEEP;
            if (rec.colorOp == GR_TEXOP_BUMP || rec.alphaOp == GR_TEXOP_BUMP)
                f |= GR_TEXFLAG_BUMP;
            rec.texFlags = f;
            carried |= f & (GR_TEXFLAG_NEW_PASS | GR_TEXFLAG_CARRIED);
            shader->m_records.push_back(rec);
        }
        GrStageRecord end = {(u32)kNoValue, StoredBufferOp(bufferOp[p]), GR_TEXOPS, carried, -1, kNoValue, kNoValue, -1, -1};
        shader->m_records.push_back(end);
        shader->m_passCounts.push_back(stagesPerPass[p] + 1);
    }

    u32 derived = 0;
    bool replaces = false;
    bool translucent = false;
    bool decided = false;
    bool opaqueAlpha = false;
    bool allSame = true;
    i32 firstBuffer = -1;
    for (const GrStageRecord & rec : shader->m_records) {
        if (rec.alphaOp != GR_TEXOPS) {
            if (rec.colorOp == GR_TEXOP_BUMP || rec.alphaOp == GR_TEXOP_BUMP)
                derived |= GR_SHADER_BUMP;
            if (rec.texArg & 0x30C)
                derived |= GR_SHADER_CONSTANT_ARG;
            if (rec.texArg & 0xC30)
                derived |= GR_SHADER_VERTEX_ARG;
            if (rec.texArray == -2 || rec.texArray == -3)
                derived |= GR_SHADER_GENERATED_COORDS;
            if (rec.texFlags & GR_TEXFLAG_NEW_PASS)
                derived |= GR_SHADER_NEW_PASS;
            if (rec.alphaOp != GR_TEXOP_FIRST_EFFECT)
                opaqueAlpha = (rec.texFlags & GR_TEXFLAG_ALPHA_OPAQUE) != 0;
            continue;
        }
        i32 op = rec.colorOp;
        if (firstBuffer < 0)
            firstBuffer = op;
        else if (op != firstBuffer)
            allSame = false;
        if (op == GR_TEXOP_LOAD)
            replaces = true;
        if (!decided) {
            if (op == GR_TEXOP_LOAD) {
                translucent = false;
                decided = true;
            } else if (!(op == 1 || op == 2 || op == 16 || op == 17 || op == 18)) {
                if (!opaqueAlpha)
                    translucent = true;
            }
        }
        opaqueAlpha = false;
    }
    if (!replaces)
        derived |= GR_SHADER_NOT_REPLACING;
    if (translucent) {
        derived |= GR_SHADER_TRANSLUCENT;
        if (!allSame || (firstBuffer != GR_TEXOP_ADD && firstBuffer != GR_TEXOP_MODULATE))
            derived |= GR_SHADER_SORTED_BLEND;
    }
    shader->m_flags = (flags & GR_SHADER_IDENTITY_MASK) | derived;

    std::vector<GrStageRecord> & r = shader->m_records;
    u32 texArrayBits = RangesFromStages(shader, &r[0].texArray, &r[0].texTransform, &r[0].texFlags, r.size(), sizeof(GrStageRecord));
    ASSERT_TEXT((1u << shader->m_texArrayRange) - 1 == texArrayBits, "(1u << m_texArrayRange) - 1 == texArrayBits");

    shader->m_key.reserve(sizeof(u32) * 4 + sizeof(u32) * shader->m_passCounts.size() + sizeof(GrStageRecord) * r.size());
    u32 head[2] = {SHADER_PASSES, flags & GR_SHADER_IDENTITY_MASK};
    KeyAppend(shader->m_key, head, 2);
    KeyAppend(shader->m_key, shader->m_passCounts);
    KeyAppend(shader->m_key, shader->m_records);
    return ShaderIntern(shader);
}

//============================================================================
// Program shaders
//============================================================================
CIGrShader * IGrShaderCreateWithProgram (
    u32                         flags,
    u32                         renderTargetMask,
    unsigned                    passCount,
    const unsigned              texturesPerPass[],
    const i32                   frameBlend[],
    CIGrMaterialProgram * const pixel[],
    CIGrMaterialProgram * const vertex[],
    const u32                   texFlags[],
    const i32                   texArray[],
    const i32                   texTransform[]
) {
    ASSERT(passCount);
    CIGrShader * shader = new CIGrShader;
    shader->m_kind = SHADER_PROGRAM;
    shader->m_renderTargetMask = renderTargetMask;
    u32 derived = GR_SHADER_PROGRAM;
    unsigned k = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        for (unsigned t = 0; t < texturesPerPass[p]; ++t, ++k) {
            u32 f = texFlags ? texFlags[k] : 0;
            i32 array = texArray ? texArray[k] : 0;
            if (array < 0)
                f |= GR_TEXFLAG_GENERATED_COORDS;
            if (f & GR_TEXFLAG_BUMP)
                derived |= GR_SHADER_BUMP;
            i32 transform = (f & GR_TEXFLAG_TRANSFORM) && texTransform ? texTransform[k] : -1;
            GrStageRecord rec = {3, 0, GR_TEXOP_FIRST_EFFECT, f, (i32)k, array, transform, -1, -1};
            shader->m_records.push_back(rec);
        }
        ASSERT(pixel[p]);
        IGrMaterialProgramAddRef(pixel[p]);
        shader->m_programs.push_back(pixel[p]);
        i32 vertexId = -1;
        if (vertex && vertex[p]) {
            IGrMaterialProgramAddRef(vertex[p]);
            shader->m_programs.push_back(vertex[p]);
            vertexId = (i32)IGrMaterialProgramGetId(vertex[p]);
            derived |= GR_SHADER_VERTEX_PROGRAM;
        }
        GrStageRecord end = {(u32)kNoValue, frameBlend[p], GR_TEXOPS, 0, -1, kNoValue, kNoValue,
            (i32)IGrMaterialProgramGetId(pixel[p]), vertexId};
        const GrStageRecord * stage = &end;
        ASSERT(stage->colorOp < GR_TEXOPS);
        shader->m_records.push_back(end);
        shader->m_passCounts.push_back(texturesPerPass[p] + 1);
    }
    if (frameBlend[0] != 0 && frameBlend[0] != 1 && frameBlend[0] != 2) {
        derived |= GR_SHADER_TRANSLUCENT;
        for (unsigned p = 0; p < passCount; ++p) {
            if (frameBlend[p] != GR_TEXOP_ADD && frameBlend[p] != GR_TEXOP_MODULATE)
                derived |= GR_SHADER_SORTED_BLEND;
        }
    }
    // Program shaders keep every flag bit they were given.
    shader->m_flags = flags | derived;
    std::vector<GrStageRecord> & r = shader->m_records;
    RangesFromStages(shader, &r[0].texArray, &r[0].texTransform, &r[0].texFlags, r.size(), sizeof(GrStageRecord));

    shader->m_key.reserve(sizeof(u32) * 4 + sizeof(u32) * shader->m_passCounts.size() + sizeof(GrStageRecord) * r.size());
    u32 head[2] = {SHADER_PROGRAM, flags & GR_SHADER_IDENTITY_MASK};
    KeyAppend(shader->m_key, head, 2);
    KeyAppend(shader->m_key, shader->m_passCounts);
    KeyAppend(shader->m_key, shader->m_records);
    return ShaderIntern(shader);
}

//============================================================================
// Data shaders
//============================================================================
CIGrShader * IGrShaderCreateData (
    u32                 flags,
    u32                 renderTargetMask,
    CIGrMaterialData *  data,
    unsigned            texTransformCount,
    const i32           texTransform[]
) {
    ASSERT(data);
    ASSERT(!texTransformCount || texTransform);
    CIGrShader * shader = new CIGrShader;
    shader->m_kind = SHADER_DATA;
    shader->m_flags = flags;
    shader->m_renderTargetMask = renderTargetMask;
    IGrMaterialDataAddRef(data);
    shader->m_data = data;
    u32 range = 0;
    for (unsigned i = 0; i < texTransformCount; ++i) {
        shader->m_texTransform.push_back(texTransform[i]);
        if (texTransform[i] >= 0 && (u32)texTransform[i] + 1 > range)
            range = (u32)texTransform[i] + 1;
    }
    shader->m_transformRange = range;

    // The transform list is the caller's, so callers with other lists must
    // not be handed each other's shader.
    u32 head[2] = {SHADER_DATA, flags & GR_SHADER_IDENTITY_MASK};
    KeyAppend(shader->m_key, head, 2);
    KeyAppend(shader->m_key, &data, 1);
    KeyAppend(shader->m_key, shader->m_texTransform);
    return ShaderIntern(shader);
}

CIGrMaterialData * IGrShaderGetData (const CIGrShader * shader) {
    ASSERT(shader->IsBinary());
    return shader->m_data;
}

unsigned IGrShaderGetTransformList (const CIGrShader * shader, const i32 ** texTransform) {
    ASSERT(shader->IsBinary());
    *texTransform = shader->m_texTransform.data();
    return (unsigned)shader->m_texTransform.size();
}

void IGrShaderBindData (CIGrShader * shader, u32 addFlags, u32 texArrayRange) {
    ASSERT(shader->IsBinary());
    shader->m_flags |= addFlags;
    shader->m_texArrayRange = texArrayRange;
}

void IGrShaderAddRef (CIGrShader * shader) {
    ++shader->m_refCount;
}

void IGrShaderRelease (CIGrShader * shader) {
    i32 prevCount = shader->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete shader;
}

u32 IGrShaderGetId (const CIGrShader * shader) {
    return shader->m_id;
}

u32 IGrShaderGetFlags (const CIGrShader * shader) {
    return shader->m_flags;
}

u32 IGrShaderGetRenderTargetMask (const CIGrShader * shader) {
    return shader->m_renderTargetMask;
}

u32 IGrShaderGetTexArrayRange (const CIGrShader * shader) {
    return shader->m_texArrayRange;
}

bool IGrShaderIsBinary (const CIGrShader * shader) {
    return shader->IsBinary();
}

u32 IGrShaderGetTextureMask (const CIGrShader * shader, u32 qualityLevel) {
    if (shader->IsBinary())
        return IGrMaterialDataGetTextureMask(shader->m_data, qualityLevel);
    // Stage and program shaders read every layer at every level.
    return 0xFFFFFFFFu;
}

u32 IGrShaderGetTransformRange (const CIGrShader * shader) {
    return shader->m_transformRange;
}

//============================================================================
// Upcalls
//============================================================================
// Texture arguments of a planned layers pass, for every record but its end.
static void ShaderFillArgs (GrStageRecord records[], u32 count) {
    bool firstTexture = true;
    for (u32 i = 0; i + 1 < count; ++i) {
        GrStageRecord * rec = &records[i];
        u32 f = rec->texFlags;
        u32 arg = 0;
        bool keepAlpha = rec->alphaOp == GR_TEXOP_FIRST_EFFECT;
        if (rec->texLayer >= 0) {
            arg = keepAlpha ? 0x1 : 0x3;
            if (firstTexture) {
                firstTexture = false;
                u32 colorArg = (f & (0x8 | GR_TEXFLAG_DXTL)) ? 0x100 : (f & 0x20) ? 0x400 : 0;
                u32 alphaArg = (f & 0x10) ? 0x200 : (f & 0x40) ? 0x800 : 0;
                arg |= colorArg;
                if (!colorArg)
                    rec->colorOp = GR_TEXOP_LOAD;
                if (!keepAlpha) {
                    arg |= alphaArg;
                    if (!alphaArg)
                        rec->alphaOp = GR_TEXOP_LOAD;
                }
            }
        } else {
            u32 colorArg = (f & 0x8) ? 0x4 : (f & 0x20) ? 0x10 : 0;
            u32 alphaArg = (f & 0x10) ? 0x8 : (f & 0x40) ? 0x20 : 0;
            arg |= colorArg;
            if (!colorArg)
                rec->colorOp = GR_TEXOP_FIRST_EFFECT;
            if (!keepAlpha) {
                arg |= alphaArg;
                if (!alphaArg)
                    rec->alphaOp = GR_TEXOP_FIRST_EFFECT;
            }
        }
        rec->texArg = arg;
    }
}

// Plans one pass over layers; the end record is left without arguments.
static bool PlanLayers (unsigned layerCount, const i32 texOp[], const u32 texFlags[], u32 pass, u32 stageCount[],
                        GrStageRecord records[], u32 * lastPass, bool fromFile) {
    u32 budget = stageCount[pass];
    if (budget < 1)
        return false;
    // A pass beyond the last leaves its budget in place and writes
    // nothing, so no closing entry appears where the budget ends.
    records[budget - 1].alphaOp = -1;
    if (!fromFile) {
        GrStagePlanPass(layerCount, texOp, texFlags, pass, stageCount, records, lastPass);
    } else if (!GrStagePlanFilePass(layerCount, texOp, texFlags, pass, stageCount, records, lastPass)) {
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material stages break the planner's rules; the material draws its default pass.");
        return false;
    }
    if (stageCount[pass] == budget && records[budget - 1].alphaOp != GR_TEXOPS)
        return false;
    u32 count = stageCount[pass];
    for (u32 i = 0; i < count; ++i) {
        records[i].pixelProgram = -1;
        records[i].vertexProgram = -1;
    }
    records[count - 1].texArg = (u32)kNoValue;
    return true;
}

static bool ShaderPassStages (CIGrShader * shader, u32 pass, u32 stageCount[], GrStageRecord records[], u32 * lastPass) {
    if (shader->m_kind == SHADER_PASSES || shader->m_kind == SHADER_PROGRAM) {
        if (pass >= shader->m_passCounts.size())
            return false;
        u32 offset = 0;
        for (u32 p = 0; p < pass; ++p)
            offset += shader->m_passCounts[p];
        u32 count = shader->m_passCounts[pass];
        if (stageCount[pass] < count)
            return false;
        memcpy(records, &shader->m_records[offset], count * sizeof(GrStageRecord));
        stageCount[pass] = count;
        *lastPass = pass + 1 == shader->m_passCounts.size() ? 1 : 0;
        return true;
    }
    if (shader->m_kind == SHADER_LAYERS) {
        if (!PlanLayers((unsigned)shader->m_texOp.size(), shader->m_texOp.data(), shader->m_texFlags.data(), pass, stageCount, records, lastPass, false))
            return false;
        u32 count = stageCount[pass];
        for (u32 i = 0; i < count; ++i) {
            GrStageRecord * curr = &records[i];
            if (curr->texLayer >= 0) {
                ASSERT_TEXT((u32)curr->texLayer < shader->m_texArray.size(), "curr->texLayer < m_data->normal.texArray.Count()");
                ASSERT_TEXT((u32)curr->texLayer < shader->m_texTransform.size(), "curr->texLayer < m_data->normal.texTransform.Count()");
                curr->texArray = shader->m_texArray[curr->texLayer];
                curr->texTransform = shader->m_texTransform[curr->texLayer];
            } else {
                curr->texArray = kNoValue;
                curr->texTransform = -1;
            }
        }
        ShaderFillArgs(records, count);
        return true;
    }
    ASSERT(shader->m_kind == SHADER_DATA);
    GrMatFileStages stages;
    if (!IGrMatFileReadStages(shader->m_data, (unsigned)shader->m_texTransform.size(), shader->m_texTransform.data(), &stages))
        return false;
    unsigned layerCount = (unsigned)stages.texOp.size();
    if (!PlanLayers(layerCount, stages.texOp.data(), stages.texFlags.data(), pass, stageCount, records, lastPass, true))
        return false;
    u32 count = stageCount[pass];
    // The arguments follow the planned layers, before the file's texture
    // indices replace them.
    ShaderFillArgs(records, count);
    for (u32 i = 0; i < count; ++i) {
        GrStageRecord * curr = &records[i];
        i32 layer = curr->texLayer;
        if (layer >= 0) {
            ASSERT_TEXT((u32)layer < layerCount, "layer < data->layerCount");
            curr->texArray = stages.texArray[layer];
            curr->texLayer = stages.texLayer[layer];
            curr->texTransform = stages.texTransform[layer];
        } else {
            curr->texArray = kNoValue;
            curr->texTransform = -1;
        }
    }
    return true;
}

u32 GrDdiGetShaderPassData (
    u32             shaderId,
    u32             pass,
    u32             stageCount[],
    GrStageRecord   records[],
    u32 *           shaderFlags,
    u32 *           renderTargetMask,
    u32 *           lastPass
) {
    CIGrShader * shader = (CIGrShader *)GrIdDeref(DDI_ID_SHADER, shaderId);
    *shaderFlags = shader->m_flags;
    *renderTargetMask = shader->m_renderTargetMask;
    *lastPass = 0;
    if (ShaderPassStages(shader, pass, stageCount, records, lastPass))
        return 1;
    // Vertex colour, replacing the frame: something visible the back-end can always draw.
    static const GrStageRecord s_default[2] = {
        {16, 0, 16, 0, -1, -1, -1, -1, -1},
        {0, 0, 24, 0, -1, -1, -1, -1, -1},
    };
    stageCount[pass] = 2;
    memcpy(records, s_default, sizeof(s_default));
    return 0;
}

const void * GrDdiGetShaderStages (
    u32             shaderId,
    u32             tag,
    u32 *           shaderFlags,
    u32 *           renderTargetMask,
    u32 *           texTransformCount,
    const i32 **    texTransform
) {
    CIGrShader * shader = (CIGrShader *)GrIdDeref(DDI_ID_SHADER, shaderId);
    ASSERT(shader->IsBinary());
    *shaderFlags = shader->m_flags;
    *renderTargetMask = shader->m_renderTargetMask;
    *texTransformCount = (u32)shader->m_texTransform.size();
    *texTransform = shader->m_texTransform.data();
    return IGrMatFindChunk(shader->m_data, tag);
}

u32 GrDdiShaderIsBinary (u32 shaderId) {
    const CIGrShader * shader = (const CIGrShader *)GrIdDeref(DDI_ID_SHADER, shaderId);
    return shader->IsBinary() ? 1 : 0;
}
