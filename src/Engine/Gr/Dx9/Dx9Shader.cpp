// Dx9Shader: the Direct3D 9 back-end's shader objects and the per-draw vertex shader binding.
#include "Engine/Gr/Dx9/Dx9Shader.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrShader.h"

#include <algorithm>

//============================================================================
// Shader objects
//============================================================================

CDx9Shader::CDx9Shader (DxContext * context, u32 shaderId) : m_context(context), m_shaderId(shaderId) {
    // The context is made zero-filled; the first object tells its list where the link lies.
    if (context->shaderList.LinkOffset() == LINK_OFFSET_UNINIT)
        context->shaderList.SetLinkOffset((u32)((u8 *)&m_link - (u8 *)this));
    context->shaderList.LinkTail(this);
    context->shaderArray.GrowZeroed(shaderId + 1);
    ASSERT(!context->shaderArray[shaderId]);
    context->shaderArray[shaderId] = this;
}

CDx9Shader::~CDx9Shader () {
    ASSERT(m_context->shaderArray[m_shaderId] == this);
    m_context->shaderArray[m_shaderId] = nullptr;
    m_link.Unlink();
}

CDx9Shader * Dx9ShaderGet (DxContext * context, u32 shaderId) {
    context->shaderArray.GrowZeroed(shaderId + 1);
    if (CDx9Shader * shader = context->shaderArray[shaderId])
        return shader;

    if (GrDdiUpcall::ShaderIsBinary(context, shaderId)) {
        // A precompiled material without a technique for this device draws from its stages instead.
        CDx9Shader * binary = Dx9ShaderBinaryCreate(context, shaderId);
        if (binary && !binary->GetPassCount()) {
            delete binary;
            CDx9Shader * shader = context->shaderArray[shaderId];
            ASSERT(!shader);
        }
    }
    CDx9Shader * shader = context->shaderArray[shaderId];
    if (!shader && Dx9ShaderIsProgram(context, shaderId)) {
        Dx9ShaderProgramCreate(context, shaderId);
        shader = context->shaderArray[shaderId];
        ASSERT(shader);
    }
    if (!shader) {
        Dx9ShaderStageCreate(context, shaderId);
        shader = context->shaderArray[shaderId];
        ASSERT(shader);
    }
    return shader;
}

DdiResult Dx9ShaderCreate (DxContext * context, u32 shaderId) {
    return Dx9ShaderGet(context, shaderId)->IsReady() ? DDI_OK : DDI_NOT_SUPPORTED;
}

void Dx9ShaderDestroy (DxContext * context, u32 shaderId) {
    if (shaderId >= context->shaderArray.Count())
        return;
    delete context->shaderArray[shaderId];
    ASSERT_TEXT(!context->shaderArray[shaderId], "context->shaderArray[shaderId] == NULL");
}

void Dx9ShaderDestroyAll (DxContext * context) {
    // Objects first: the precompiled ones give their ids back to the cache.
    if (context->shaderList.LinkOffset() != LINK_OFFSET_UNINIT) {
        while (CDx9Shader * shader = (CDx9Shader *)context->shaderList.Head())
            delete shader;
    }
    Dx9ShaderCacheFree(context->shaderCache);
    context->shaderCache = nullptr;
}

u32 Dx9ShaderSetPass (DxContext * context, u32 shaderId, u32 pass, const u32 ** constMap, u32 * stageCount,
                      const u32 ** stageLayers, u32 * texCoordCount, const u32 ** texGen,
                      const u32 ** texTransform, u32 * passFlags, bool * lastPass) {
    CDx9Shader * shader = Dx9ShaderGet(context, shaderId);
    u32          count  = shader->GetPassCount();
    if (!count)
        return 0;
    *lastPass = pass == count - 1;
    return shader->SetPass(pass, constMap, stageCount, stageLayers, texCoordCount, texGen, texTransform, passFlags);
}

//============================================================================
// Per-draw vertex shader
//============================================================================
bool Dx9ShaderBindVertex (DxContext * context, u32 shaderId, u32 drawFlags, u32 pass, u32 vertexFormat,
                          u32 dirLights, u32 pointLights, const void * materialConsts, u32 materialConstCount,
                          u32 * constReg) {
    ASSERT(shaderId < context->shaderArray.Count());
    CDx9Shader * shader = context->shaderArray[shaderId];
    ASSERT(shader);
    u32         vertexShaderId = 0;
    u32         keyBits        = 0;
    u32         texGenCount    = 0;
    const u32 * texGen         = nullptr;
    shader->GetVertexInfo(pass, &vertexShaderId, &keyBits, &texGenCount, &texGen);

    if (drawFlags & 0x800)
        keyBits += 8;
    u32 haze;
    if (!context->fogEnable || (drawFlags & 0x100))
        haze = SHADER_HAZE_NONE;
    else
        haze = context->hazeEnable ? SHADER_HAZE_DEPTH_HEIGHT : SHADER_HAZE_DEPTH;
    u32 lightKey = ((haze | keyBits << 2) << SHADER_KEY_HAZE_SHIFT) | ((pointLights * 8) & SHADER_KEY_PT_COUNT_MASK)
                 | (dirLights & SHADER_KEY_DIR_COUNT_MASK);

    const TArray<u32> *      map;
    IDirect3DVertexShader9 * vertexShader = Dx9ShaderCacheGetVertex(context->shaderCache, &map, vertexShaderId,
                                                                     lightKey, vertexFormat, texGenCount, texGen,
                                                                     context->boneMatrixCount);
    // The cache has logged why; the item is not drawn rather than drawn with another item's shader.
    if (!vertexShader)
        return false;

    DxDrawState & state = context->draw;
    if (vertexShader != state.vertexShader) {
        DX9_ASSERT_RESULT(context->device->SetVertexShader(vertexShader));
        state.vertexShader = vertexShader;
    }
    if (vertexFormat != state.vertexFormat) {
        // Without its declaration the vertices would be read with the last item's layout.
        if (!Dx9FvfSetDeclaration(context, vertexFormat))
            return false;
        state.vertexFormat = vertexFormat;
    }

    u32                 deviceCount = 0;
    const float (*deviceConsts)[4]  = nullptr;
    GrDdiUpcall::GetConstants(context, &deviceCount, &deviceConsts);
    MemSet(constReg, 0xFF, DX9_ENGINE_CONSTS * sizeof(u32));

    const u32 * pairs = map->Data();
    for (u32 i = 0; i + 1 < map->Count(); i += 2) {
        u32 id      = pairs[i];
        u32 regWord = pairs[i + 1];
        if (id < DX9_ENGINE_CONSTS) {
            constReg[id] = regWord;
            continue;
        }
        const float * value = GrMatConstItemValue(materialConsts, materialConstCount, id - DX9_ENGINE_CONSTS,
                                                  deviceCount, deviceConsts);
        if (!value)
            continue;
        u32 reg = regWord & 0xFFFF;
        if (reg >= DX9_VS_CONST_CACHED) {
            // Beyond the registers the context copies: sent every time.
            context->device->SetVertexShaderConstantF(reg, value, 1);
            continue;
        }
        float * cached = context->vsConst[reg];
        if (cached[0] != value[0] || cached[1] != value[1] || cached[2] != value[2] || cached[3] != value[3]) {
            MemCopy(cached, value, 4 * sizeof(float));
            context->device->SetVertexShaderConstantF(reg, value, 1);
        }
    }
    return true;
}

//============================================================================
// Engine constant names
//============================================================================
// The catalog's ids in byte order of their names, for the binary search.
static const u32 * SortedEngineConsts () {
    static u32  s_sorted[DX9_ENGINE_CONSTS];
    static bool s_ready;
    if (!s_ready) {
        for (u32 i = 0; i < DX9_ENGINE_CONSTS; ++i)
            s_sorted[i] = i;
        std::sort(s_sorted, s_sorted + DX9_ENGINE_CONSTS,
                  [](u32 a, u32 b) { return StrCmpA(g_shaderConstNames[a], g_shaderConstNames[b]) < 0; });
        s_ready = true;
    }
    return s_sorted;
}

u32 Dx9ShaderFindEngineConst (const char * name) {
    if (name[0] != 'g' || name[1] != 'r')
        return DX9_ENGINE_CONSTS;
    const u32 * sorted = SortedEngineConsts();
    u32         low = 0, high = DX9_ENGINE_CONSTS;
    while (low < high) {
        u32 mid   = low + (high - low) / 2;
        int order = StrCmpA(g_shaderConstNames[sorted[mid]], name);
        if (!order)
            return sorted[mid];
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return DX9_ENGINE_CONSTS;
}
