// GlShader: the OpenGL ES 3 back-end's shader objects, the programs they link and the engine uniforms an item needs.
#include "Engine/Gr/Gles3/GlShader.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"
#include "Engine/Gr/Gles3/GlState.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrShader.h"

#include <new>
#include <stddef.h>
#include <stdio.h>

// What glGetUniformBlockIndex answers for a block the program lacks (GL_INVALID_INDEX).
static const GLuint NO_BLOCK_INDEX = 0xFFFFFFFFu;

CGlShader::CGlShader (GlContext * context, u32 shaderId)
    : m_context(context), m_shaderId(shaderId), m_pass(0), m_programs((u32)offsetof(GlProgramRecord, link)) {
    m_programs.HashSetSlotCount(8);
    // The context is made zero-filled; the first object tells its list where the link lies.
    if (context->shaderList.LinkOffset() == LINK_OFFSET_UNINIT)
        context->shaderList.SetLinkOffset((u32)((u8 *)&m_link - (u8 *)this));
    ASSERT(shaderId < context->shaderArray.Count());
    ASSERT(!context->shaderArray[shaderId]);
    context->shaderArray[shaderId] = this;
    context->shaderList.LinkTail(this);
}

CGlShader::~CGlShader () {
    ASSERT(m_context->shaderArray[m_shaderId] == this);
    m_context->shaderArray[m_shaderId] = nullptr;
    GLuint keep = m_context->shaderCache ? GlShaderGetDefaultProgram(m_context->shaderCache) : 0;
    while (GlProgramRecord * record = m_programs.Head()) {
        m_programs.HashRemove(record);
        if (record->program && record->program != keep)
            glDeleteProgram(record->program);
        if (m_context->drawSelected.program == record)
            m_context->drawSelected.program = nullptr;
        MemFree(record);
    }
    m_link.Unlink();
}

//============================================================================
// Shader objects by id
//============================================================================

CGlShader * GlShaderGet (GlContext * context, u32 shaderId) {
    // Every id up to the new one reads as "no object yet".
    context->shaderArray.GrowZeroed(shaderId + 1);
    if (CGlShader * shader = context->shaderArray[shaderId])
        return shader;

    if (GrDdiUpcall::ShaderIsBinary(context, shaderId)) {
        // A precompiled material without a technique this device can draw falls back to its stages; a
        // precompiled object that could not be made at all counts as one without passes.
        if (CGlShader * binary = GlShaderBinaryCreate(context, shaderId)) {
            if (binary->GetPassCount())
                return binary;
            delete binary;
        }
        CGlShader * shader = context->shaderArray[shaderId];
        ASSERT(!shader);
    }
    GlShaderStageCreate(context, shaderId);
    CGlShader * shader = context->shaderArray[shaderId];
    ASSERT(shader);
    return shader;
}

DdiResult GlShaderObjectCreate (GlContext * context, u32 shaderId) {
    return GlShaderGet(context, shaderId)->IsReady() ? DDI_OK : DDI_NOT_SUPPORTED;
}

void GlShaderDestroy (GlContext * context, u32 shaderId) {
    if (shaderId >= context->shaderArray.Count())
        return;
    delete context->shaderArray[shaderId];
    ASSERT_TEXT(!context->shaderArray[shaderId], "context->shaderArray[shaderId] == NULL");
}

u32 GlShaderSelectPass (GlContext * context, u32 shaderId, u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount,
                        const u32 ** samplerLayers, u32 * texCoordCount, const u32 ** texCoords,
                        const u32 ** texTransforms, u32 * passFlags, bool * lastPass) {
    CGlShader * shader = GlShaderGet(context, shaderId);
    u32         count  = shader->GetPassCount();
    if (!count)
        return 0;
    *lastPass = pass + 1 == count;
    // The program lookup asks the pass for its samplers, whichever kind of object answers.
    shader->m_pass = pass;
    return shader->BeginPass(pass, uniforms, samplerCount, samplerLayers, texCoordCount, texCoords, texTransforms,
                             passFlags);
}

void GlShaderReleaseAll (GlContext * context) {
    // Objects first: their records keep the cache's default program, and the precompiled ones give their
    // ids back to the cache.
    if (context->shaderList.LinkOffset() != LINK_OFFSET_UNINIT) {
        while (CGlShader * shader = (CGlShader *)context->shaderList.Head())
            delete shader;
    }
    if (context->shaderCache) {
        GlShaderCacheDestroy(context->shaderCache);
        context->shaderCache = nullptr;
    }
    // The cache's shaders are gone; nothing selected may name them.
    context->drawSelected.fragmentShader = 0;
    context->drawSelected.vertexShader   = 0;
    context->drawSelected.program        = nullptr;
    GlStateRelease(context);
}

//============================================================================
// Programs
//============================================================================
static u32 ProgramHash (GLuint fragmentShader, GLuint vertexShader) {
    GLuint pair[2] = { fragmentShader, vertexShader };
    return HashData(pair, sizeof(pair));
}

GlProgramRecord * GlShaderGetProgram (CGlShader * shader) {
    GlContext *      context       = shader->m_context;
    GlDrawSelected & selected      = context->drawSelected;
    u32              pixelShaderId = 0, samplerCount = 0;
    shader->GetPassSamplers(shader->m_pass, &pixelShaderId, &samplerCount);

    GLuint fragment = selected.fragmentShader;
    GLuint vertex   = selected.vertexShader;
    u32    hash     = ProgramHash(fragment, vertex);
    void * found    = shader->m_programs.FindIf(hash, [fragment, vertex] (const void * node) {
        const GlProgramRecord * r = (const GlProgramRecord *)node;
        return r->fragmentShader == fragment && r->vertexShader == vertex;
    });
    if (found)
        return (GlProgramRecord *)found;

    GLuint program = GlProgramLink(vertex, fragment);
    if (!program) {
        // Drawn magenta rather than not at all, so that the fault shows where it is.
        LogPrint(LOG_ERROR, "GlES shader %u: program of fragment shader %u and vertex shader %u does not link.",
                 shader->m_shaderId, fragment, vertex);
        program = context->shaderCache ? GlShaderGetDefaultProgram(context->shaderCache) : 0;
    }
    // The link needs its constructor; the value caches keep the allocation's zeros.
    GlProgramRecord * record = new (MEM_ALLOCZ(sizeof(GlProgramRecord))) GlProgramRecord;
    record->fragmentShader   = fragment;
    record->vertexShader     = vertex;
    record->program          = program;
    shader->m_programs.HashAdd(record, hash);
    selected.program = record;
    glUseProgram(program);

    // Samplers read the units their stages bind, the depth texture its own unit, and the render-state
    // block its binding point.
    for (u32 i = 0; i < samplerCount; ++i) {
        char name[16];
        snprintf(name, sizeof(name), "s_tex%u", (unsigned)i);
        GLint location = glGetUniformLocation(program, name);
        if (location >= 0)
            glUniform1i(location, (GLint)i);
    }
    GLint depth = glGetUniformLocation(program, "s_fragmentDepth");
    if (depth >= 0)
        glUniform1i(depth, GLSTATE_DEPTH_UNIT);
    GLuint block = glGetUniformBlockIndex(program, "GlFragmentRenderState");
    if (block != NO_BLOCK_INDEX)
        glUniformBlockBinding(program, block, 0);
    return record;
}

u32 GlShaderLightKey (const GlContext * context, u32 shaderFlags, u32 features, u32 dirLights, u32 pointLights) {
    // The wrap term of the lighting.
    if (shaderFlags & 0x800)
        features += 8;
    u32 haze;
    if (!context->fogEnabled || (shaderFlags & 0x100))
        haze = 2;
    else
        haze = context->hazeEnabled ? 1 : 0;
    return ((haze | features << 2) << 6) | ((pointLights << 3) & 0x38) | (dirLights & 7);
}

bool GlShaderSetupProgram (GlContext * context, u32 shaderId, u32 shaderFlags, u32 pass, u32 vertexFormat,
                           u32 dirLights, u32 pointLights, const void * constants, u32 constantCount,
                           u32 * uniformLocations) {
    ASSERT(shaderId < context->shaderArray.Count());
    CGlShader * shader = context->shaderArray[shaderId];
    ASSERT(shader);

    u32         vertexShaderId = 0, features = 0, texGenCount = 0;
    const u32 * texGen = nullptr;
    shader->GetVertexInputs(pass, &vertexShaderId, &features, &texGenCount, &texGen);
    u32 lightKey = GlShaderLightKey(context, shaderFlags, features, dirLights, pointLights);

    GlDrawSelected &    selected = context->drawSelected;
    const TArray<u32> * bindings = nullptr;
    GLuint vertexShader = context->shaderCache ? GlShaderGetVertex(context->shaderCache, &bindings, vertexShaderId,
                                                                   lightKey, vertexFormat, texGenCount, texGen, 67)
                                               : 0;
    // The cache has said once for this key why nothing compiles; the item is skipped rather than drawn
    // with another item's vertex shader.
    if (!vertexShader)
        return false;
    selected.vertexShader = vertexShader;

    ASSERT(context->drawSelected.shader);
    ASSERT(context->drawSelected.fragmentShader);
    ASSERT(context->drawSelected.vertexShader);

    GlProgramRecord * program = GlShaderGetProgram(shader);
    if (program != selected.program) {
        selected.program = program;
        glUseProgram(program->program);
    }

    u32 deviceCount               = 0;
    const float(*deviceValues)[4] = nullptr;
    GrDdiUpcall::GetConstants(context, &deviceCount, &deviceValues);
    for (u32 id = 0; id < GLSTATE_UNIFORM_COUNT; ++id)
        uniformLocations[id] = 0xFFFFFFFF;
    if (!bindings)
        return true;

    const u32 * pairs = bindings->Data();
    for (u32 i = 0; i + 1 < bindings->Count(); i += 2) {
        u32 slot    = pairs[i];
        u32 regWord = pairs[i + 1];
        if (slot < GLSTATE_UNIFORM_COUNT) {
            GLint location = glGetUniformLocation(program->program, GlUniformName(slot));
            if (location >= 0)
                uniformLocations[slot] = (regWord >> 16) << 16 | (u32)location;
            continue;
        }
        u32   id       = slot - GLSTATE_UNIFORM_COUNT;
        GLint location = glGetUniformLocation(program->program, GrDdiUpcall::ConstGetName(context, id));
        if (location < 0)
            continue;
        const float * value = GrMatConstItemValue(constants, constantCount, id, deviceCount, deviceValues);
        if (value)
            GlUniformSet(context, (u32)location, value);
    }
    return true;
}
