// GlDraw: the OpenGL ES 3 back-end's draw batches, lights, draw state and uniform uploads.
#pragma once

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Dx/DxBatch.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlState.h"

struct GlContext;
struct GlProgramRecord;

enum {
    GL_LIGHT_SLOTS     = DX_BATCH_LIGHT_SLOTS,
    GL_LIGHTS_PER_KIND = 8, // room in the lists; at most DX_BATCH_LIGHTS_PER_KIND are listed
};

// One light of the device as command 29 stores it (the Direct3D 9 back-end keeps the same record).
typedef DxBatchLight GlLight;

// What the draw code last set; back to its template whenever a surface is made current.
struct GlDrawSelected {
    float             cameraPosition[4];
    GLenum            depthFunc;
    u32               depthWrite;
    u32               depthTest;
    i32               polygonOffset;
    u32               depthTexture; // the depth texture is bound on its unit for the shaders' test
    u32               colorMask;
    u32               textureFactor;
    const void *      material;     // the material sub-command bound
    u32               materialPass; // the pass it was bound for
    u32               transformId;  // 0xFFFFFFFF: none
    float             view[16];
    float             projection[16]; // as GL wants it: clip plane folded in, depth -w..w
    float             viewProj[16];
    const void *      item;
    float             ambient[4];
    u32               dirLights[GL_LIGHTS_PER_KIND];
    u32               dirCount;
    u32               pointLights[GL_LIGHTS_PER_KIND];
    u32               pointCount;
    u32               itemFlags;
    const void *      shader; // the shader sub-command in force
    GLuint            fragmentShader;
    GLuint            vertexShader;
    GlProgramRecord * program;
    u32               texCoordCount;
    u32               uniformLocation[GLSTATE_UNIFORM_COUNT]; // -1, or vec4 count << 16 | location
};

DdiResult GlDrawBatch (GlContext * context, const DdiCmdDrawBatch & cmd);
// The batch's items chained by vertex format, their buffers prepared (GlDrawBatch runs it first).
void      GlDrawPrepare (GlContext * context, const DdiCmdDrawBatch & cmd);
DdiResult GlDrawSetLight (GlContext * context, const DdiCmdSetLight & cmd);
// The draw state block from its template, as a new current surface needs.
void GlDrawResetSelected (GlContext * context);

// Uniform uploads through the current program's value caches; a call reaches GL only for a changed value.
// packed: vec4 count << 16 | location, as the uniform location table holds it.
void GlUniformSet (GlContext * context, u32 location, const float value[4]);
void GlUniformSetArray (GlContext * context, u32 packed, const float * values);
// The same through the cache of the material shader's own constants.
void GlUniformSetPass (GlContext * context, u32 location, const float value[4]);

// 4 x 4, row-major, transforming row vectors: out := a x b (out may be a or b).
void GlMatMultiply (float out[16], const float a[16], const float b[16]);
// In place by cofactors; a determinant within 1e-8 of zero gives the zero matrix, a mirror inverts.
void GlMatInverse (float m[16]);
