// GlDraw: the OpenGL ES 3 back-end's draw batches, lights, draw state and uniform uploads.
// LEAST STAND-IN: nothing is drawn yet; the uniform uploads are whole.
#include "Engine/Gr/Gles3/GlDraw.h"

#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShader.h"

#include <string.h>

DdiResult GlDrawBatch (GlContext *, const DdiCmdDrawBatch &) {
    return DDI_UNKNOWN_COMMAND;
}
DdiResult GlDrawSetLight (GlContext *, const DdiCmdSetLight &) {
    return DDI_UNKNOWN_COMMAND;
}
void GlDrawResetSelected (GlContext *) {}

// Uploads the vectors that differ from the cache (all of them past its end), then remembers them.
static void UniformPut (float (*cache)[4], u32 location, u32 count, const float * values) {
    if (!cache || location + count > GL_UNIFORM_CACHE_SLOTS) {
        glUniform4fv((GLint)location, (GLsizei)count, values);
        return;
    }
    if (!memcmp(cache[location], values, count * 4 * sizeof(float)))
        return;
    glUniform4fv((GLint)location, (GLsizei)count, values);
    memcpy(cache[location], values, count * 4 * sizeof(float));
}

void GlUniformSet (GlContext * context, u32 location, const float value[4]) {
    GlProgramRecord * program = context->drawSelected.program;
    UniformPut(program ? program->values : nullptr, location, 1, value);
}

void GlUniformSetArray (GlContext * context, u32 packed, const float * values) {
    GlProgramRecord * program = context->drawSelected.program;
    UniformPut(program ? program->values : nullptr, packed & 0xFFFF, packed >> 16, values);
}

void GlUniformSetPass (GlContext * context, u32 location, const float value[4]) {
    GlProgramRecord * program = context->drawSelected.program;
    UniformPut(program ? program->passValues : nullptr, location, 1, value);
}
