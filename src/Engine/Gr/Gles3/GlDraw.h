// GlDraw: the OpenGL ES 3 back-end's draw batches, lights, draw state and uniform uploads.
#pragma once

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlState.h"

struct GlContext;
struct GlProgramRecord;

enum {
    GL_LIGHT_SLOTS     = 32,
    GL_LIGHTS_PER_KIND = 8,
};

// One light of the device as command 29 stores it; both colours red, green, blue and a zero.
struct GlLight {
    u32   type;          // GR_LIGHT_DIRECTIONAL or GR_LIGHT_OMNI
    float vector[3];     // direction or position
    float diffuse[4];
    float ambient[4];
    float invRange;      // 32 / far distance
    float range;         // the far distance, at most 1e19
};

// What the draw code last set; back to its template whenever a surface is made current.
struct GlDrawSelected {
    float             cameraPosition[4];
    GLenum            depthFunc;
    u32               depthWrite;
    u32               depthTest;
    i32               polygonOffset;
    u32               depthTexture;      // the depth texture is bound on its unit for the shaders' test
    u32               colorMask;
    u32               textureFactor;
    const void *      material;          // the material sub-command bound
    u32               materialPass;      // the pass it was bound for
    u32               transformId;       // 0xFFFFFFFF: none
    float             view[16];
    float             projection[16];    // as GL wants it: clip plane folded in, depth -w..w
    float             viewProj[16];
    const void *      item;
    float             ambient[4];
    u32               dirLights[GL_LIGHTS_PER_KIND];
    u32               dirCount;
    u32               pointLights[GL_LIGHTS_PER_KIND];
    u32               pointCount;
    u32               itemFlags;
    const void *      shader;            // the shader sub-command in force
    GLuint            fragmentShader;
    GLuint            vertexShader;
    GlProgramRecord * program;
    u32               texCoordCount;
    u32               uniformLocation[GLSTATE_UNIFORM_COUNT]; // -1, or vec4 count << 16 | location
};

DdiResult GlDrawBatch (GlContext * context, const DdiCmdDrawBatch & cmd);
DdiResult GlDrawSetLight (GlContext * context, const DdiCmdSetLight & cmd);
// The draw state block from its template, as a new current surface needs.
void      GlDrawResetSelected (GlContext * context);

// Uniform uploads through the current program's value caches; a call reaches GL only for a changed value.
// packed: vec4 count << 16 | location, as the uniform location table holds it.
void GlUniformSet (GlContext * context, u32 location, const float value[4]);
void GlUniformSetArray (GlContext * context, u32 packed, const float * values);
// The same through the cache of the material shader's own constants.
void GlUniformSetPass (GlContext * context, u32 location, const float value[4]);
