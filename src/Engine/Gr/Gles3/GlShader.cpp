// GlShader: the OpenGL ES 3 back-end's shader objects, the programs they link and the engine uniforms an item needs.
// LEAST STAND-IN: only the object base is whole; no shader object is made yet and a release frees only
// the shader cache and the state objects of GlState, which also holds the state reset.
#include "Engine/Gr/Gles3/GlShader.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlState.h"

#include <stddef.h>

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

CGlShader * GlShaderGet (GlContext *, u32) {
    return nullptr;
}
DdiResult GlShaderObjectCreate (GlContext *, u32) {
    return DDI_NOT_SUPPORTED;
}
void GlShaderDestroy (GlContext *, u32) {}
u32  GlShaderSelectPass (GlContext *, u32, u32, const TArray<u32> **, u32 *, const u32 **, u32 *, const u32 **,
                         const u32 **, u32 *, bool *) {
    return 0;
}
bool GlShaderSetupProgram (GlContext *, u32, u32, u32, u32, u32, u32, const void *, u32, u32 *) {
    return false;
}
GlProgramRecord * GlShaderGetProgram (CGlShader *) {
    return nullptr;
}
void GlShaderReleaseAll (GlContext * context) {
    GlShaderCacheDestroy(context->shaderCache);
    context->shaderCache = nullptr;
    GlStateRelease(context);
}
