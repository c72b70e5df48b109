// GlDraw: the OpenGL ES 3 back-end's draw batches, lights, draw state and uniform uploads.
#include "Engine/Gr/Gles3/GlDraw.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlTex.h"

#include <string.h>

//============================================================================
// Flags of the batch records
//============================================================================
enum : u32 {
    // Texture-coordinate words.
    TEXCOORD_SOURCE_3D = 0x1,
    TEXCOORD_PERTURBED = 0x100,
    TEXCOORD_NONE      = 0xFFFFFFFF,

    // Colour masks as the pass flags choose them: red, green, blue, alpha from bit 0.
    COLOR_MASK_ALL   = 0xF,
    COLOR_MASK_ALPHA = 0x8,
};

// Render states the draw sets (Direct3D 9 numbering, as the state module keeps them).
enum : u32 {
    RS_FOGENABLE     = 28,
    RS_TEXTUREFACTOR = 60,
};

// Engine uniform ids are the shared named constants; binding-list slots from SHADER_CONSTS are material constants.
static_assert((u32)GLSTATE_UNIFORM_COUNT == (u32)SHADER_CONSTS, "the state module's uniform table holds the named constants");

#define DRAW_MAX_TEXCOORDS 7
#define DRAW_NONE          0xFFFFFFFF

static const float s_zero[4]      = { 0, 0, 0, 0 };
static const float s_identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
// GL's clip depth runs from -w to w where the core's projections give 0 to w.
static const float s_depthToGl[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1 };

//============================================================================
// Module state
//============================================================================
// An item's vertices and indices are GlBufferAlloc records.
static DxBatch s_batch;

static GlDrawSelectPassProc   s_selectPass   = GlShaderSelectPass;
static GlDrawSetupProgramProc s_setupProgram = GlShaderSetupProgram;

// What the selected pass reported.
struct GlDrawPass {
    const DdiCmdBatchShader * shader;
    u32                       pass;
    const TArray<u32> *       uniforms; // the material shader's binding list: (slot, register word) pairs
    u32                       samplerCount;
    const u32 *               samplerLayers;
    u32                       texCoordCount;
    const u32 *               texCoords;
    const u32 *               texTransforms;
    u32                       passFlags;
};

struct GlDrawWalk {
    GlContext * context;
    GlDrawPass  selected;
    DxBatchCounts counts;
};

// Locations of the material shader's own uniforms, looked up by name once per program and list in a batch.
static GLuint        s_passProgram;
static const void *  s_passList;
static TArray<GLint> s_passLocations { 16 };

//============================================================================
// Matrices
//============================================================================
void GlMatMultiply (float out[16], const float a[16], const float b[16]) {
    DxBatchMat4Multiply(out, a, b);
}

void GlMatInverse (float m[16]) {
    GrMatrix4Invert(m, m);
}

//============================================================================
// Lights
//============================================================================
DdiResult GlDrawSetLight (GlContext * context, const DdiCmdSetLight & cmd) {
    ASSERT(cmd.lightId < GL_LIGHT_SLOTS);
    DxBatchLightStore(&context->lights[cmd.lightId], cmd.data);
    return DDI_OK;
}

//============================================================================
// Draw state
//============================================================================
void GlDrawResetSelected (GlContext * context) {
    GlDrawSelected & sel = context->drawSelected;
    MemZero(&sel, sizeof(sel));
    sel.cameraPosition[3] = 1.0f;
    // All ones differs from whatever the first item asks for, so that it sets both.
    sel.colorMask     = 0xFFFFFFFF;
    sel.textureFactor = 0xFFFFFFFF;
    // GL's initial depth state.
    sel.depthFunc   = GL_LESS;
    sel.depthWrite  = 1;
    sel.depthTest   = 0;
    sel.transformId = DRAW_NONE;
    for (u32 i = 0; i < GL_LIGHTS_PER_KIND; ++i) {
        sel.dirLights[i]   = DRAW_NONE;
        sel.pointLights[i] = DRAW_NONE;
    }
    // No program is set up yet: no engine uniform has a location.
    for (u32 & word : sel.uniformLocation)
        word = DRAW_NONE;
}

// An engine uniform of the program, when it has it: at most count vec4s, as many as it declares.
static void SetEngine (GlContext * context, u32 id, const float * vectors, u32 count = 1) {
    const u32 word = context->drawSelected.uniformLocation[id];
    if (word == DRAW_NONE)
        return;
    u32 n = word >> 16;
    if (n > count)
        n = count;
    if (n)
        GlUniformSetArray(context, (word & 0xFFFF) | n << 16, vectors);
}

// A matrix as the shaders read it: transposed, rows rows of four.
static void SetMatrix (GlContext * context, u32 id, const float m[16], u32 rows) {
    float t[16];
    DxBatchMat4Transpose(t, m);
    SetEngine(context, id, t, rows);
}

//============================================================================
// Preparation
//============================================================================
static void PrepareItem (void * param, DxBatchItem * item, bool dynamicSet) {
    GlContext *  context = (GlContext *)param;
    GlBufferItem buffers = {};
    if (dynamicSet)
        GlBufferPrepareDynaset(context, *item->draw, &buffers);
    else
        GlBufferPrepareGeoset(context, item->shader ? item->shader->shaderFlags : 0, *item->draw, &buffers);
    item->fvf             = buffers.fvf;
    item->dynamicVertices = buffers.dynamicVertices;
    item->vertices        = buffers.vertexAlloc;
    item->indices         = buffers.indexAlloc;
    item->vertexCount     = buffers.indexCount;
}

void GlDrawPrepare (GlContext * context, const DdiCmdDrawBatch & cmd) {
    DxBatchPrepare(&s_batch, cmd, PrepareItem, context);
}

//============================================================================
// Drawing one item
//============================================================================
static void BindMaterial (GlDrawWalk * walk, const DxBatchItem & item) {
    GlContext *        context = walk->context;
    const GlDrawPass & pass    = walk->selected;
    u32                ids[GL_SHADER_MAX_STAGES + 1];
    ASSERT(item.material);
    ASSERT(pass.samplerCount <= arrsize(ids));
    DxBatchMaterialTextures(context, *item.material, pass.samplerCount, pass.samplerLayers, ids);
    GlTexturesBind(context, pass.samplerCount, ids, item.material->nearestDepth);
    DxBatchCountBind(&walk->counts, pass.pass);
}

static void SetLightUniforms (GlContext * context) {
    const GlDrawSelected & sel = context->drawSelected;
    DxBatchLightVectors(context->lights, sel.dirLights, sel.dirCount, sel.pointLights, sel.pointCount, sel.ambient,
                        [context](u32 id, const float * vector) { SetEngine(context, id, vector); });
}

static void SetColorMask (GlContext * context, u32 passFlags) {
    GlDrawSelected & sel  = context->drawSelected;
    const u32        mask = (passFlags & DX_BATCH_PASS_NO_COLOR_WRITE)     ? 0u
                            : (passFlags & DX_BATCH_PASS_ALPHA_WRITE_ONLY) ? (u32)COLOR_MASK_ALPHA
                                                                       : (u32)COLOR_MASK_ALL;
    // A colour clear turns every channel back on and says so in the context.
    if (context->colorWrites && sel.colorMask != 0xFFFFFFFF)
        sel.colorMask = COLOR_MASK_ALL;
    if (mask == sel.colorMask)
        return;
    glColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
                (mask & 8) ? GL_TRUE : GL_FALSE);
    sel.colorMask        = mask;
    context->colorWrites = mask == COLOR_MASK_ALL;
}

static void SetDepthState (GlContext * context, const DxBatchItem & item, const GlDrawPass & pass) {
    GlDrawSelected &   sel   = context->drawSelected;
    const DxBatchDepth depth = DxBatchDepthRules(context->depthDisabled != 0, pass.pass, pass.passFlags,
                                                 item.shader->shaderFlags, item.draw->materialFlags);

    static const GLenum s_funcs[] = { GL_ALWAYS, GL_LEQUAL, GL_EQUAL };
    const GLenum        func      = s_funcs[depth.func];
    if (func != sel.depthFunc) {
        glDepthFunc(func);
        sel.depthFunc = func;
    }

    const u32 write = depth.write;
    // A depth clear turns writes back on and says so in the context.
    if (context->depthWrites)
        sel.depthWrite = 1;
    if (write != sel.depthWrite) {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        sel.depthWrite       = write;
        context->depthWrites = write;
    }

    const u32 test = depth.test;
    if (test != sel.depthTest) {
        if (test)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        sel.depthTest = test;
    }

    const i32 units = -(i32)depth.offsetPasses;
    if (units != sel.polygonOffset) {
        if (!units) {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        else {
            if (!sel.polygonOffset)
                glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.0f, (float)units);
        }
        sel.polygonOffset = units;
    }

    // The shaders compare against the depth of the last texture target, which lines up with the back buffer.
    const GLuint depthTexture = (test && !context->boundFramebuffer) ? context->depthTexture : 0;
    if (depthTexture != sel.depthTexture) {
        context->state.fragment.discardSettings[2] = depthTexture ? 1.0f : 0.0f;
        GlFragmentBlockUpload(context);
        GlTextureBindUnit(context, GLSTATE_DEPTH_UNIT, 0, depthTexture);
        sel.depthTexture = depthTexture;
    }
}

static void SetMatrices (GlContext * context, const DxBatchItem & item) {
    GlDrawSelected &        sel  = context->drawSelected;
    const DdiCmdBatchDraw & draw = *item.draw;

    if (draw.transformId != sel.transformId) {
        GrDdiUpcall::GetTransform(context, draw.transformId, sel.view, sel.projection, sel.cameraPosition);
        if (context->clipPlanes) {
            ASSERT(context->clipPlanes == 1);
            DxBatchFoldClipPlane(sel.view, sel.projection, context->clipPlaneArray[0].v);
        }
        DxBatchMat4Multiply(sel.projection, sel.projection, s_depthToGl);
        DxBatchMat4Multiply(sel.viewProj, sel.view, sel.projection);
        sel.transformId = draw.transformId;
    }
    const auto setMatrix = [context] (u32 id, const float * m, u32 rows) { SetEngine(context, id, m, rows); };
    DxBatchViewMatrices(sel.view, sel.projection, sel.viewProj, setMatrix);

    const float * world = s_identity;
    if (!item.dynamicVertices) {
        u32           groupCount = 0;
        const float * forms      = nullptr;
        GrDdiUpcall::GetSubmodelTransforms4x4(context, draw.modelId, draw.submodel, &groupCount, &forms);
        ASSERT(groupCount);
        world = forms;
        if (sel.uniformLocation[SHADER_CONST_BONES] != DRAW_NONE) {
            static TArray<float> s_bones { 64 };
            s_bones.SetCount(12 * groupCount);
            DxBatchBoneRows(forms, groupCount, s_bones.Data());
            SetEngine(context, SHADER_CONST_BONES, s_bones.Data(), 3 * groupCount);
        }
    }

    SetEngine(context, SHADER_CONST_CAMERA_POSITION, sel.cameraPosition);
    DxBatchWorldMatrices(world, sel.view, sel.viewProj, setMatrix);
}

// The program's locations of the binding list's uniforms, by name (-1: the program lacks it).
static const GLint * PassLocations (GlContext * context, const TArray<u32> & list) {
    const GlProgramRecord * record  = context->drawSelected.program;
    const GLuint            program = record ? record->program : 0;
    if (program == s_passProgram && &list == s_passList && s_passLocations.Count() * 2 == list.Count())
        return s_passLocations.Data();
    s_passProgram = program;
    s_passList    = &list;
    s_passLocations.SetCount(list.Count() / 2);
    for (u32 i = 0; i < s_passLocations.Count(); ++i) {
        const u32    slot  = list[2 * i];
        const char * name =
            slot < SHADER_CONSTS ? GlUniformName(slot) : GrDdiUpcall::ConstGetName(context, slot - SHADER_CONSTS);
        s_passLocations[i] = (program && name) ? glGetUniformLocation(program, name) : -1;
    }
    return s_passLocations.Data();
}

static void SetPassUniforms (GlContext * context, const DxBatchItem & item, const TArray<u32> & list) {
    const GlDrawSelected & sel       = context->drawSelected;
    const GLint *          locations = PassLocations(context, list);
    for (u32 i = 0; i < list.Count() / 2; ++i) {
        if (locations[i] < 0)
            continue;
        float value[4];
        if (DxBatchPassConstant(context, list[2 * i], *item.draw, sel.dirLights, sel.dirCount, sel.ambient,
                                context->fogColor, value))
            GlUniformSetPass(context, (u32)locations[i], value);
    }
}

static void SetTexCoordMatrices (GlContext * context, const DxBatchItem & item, const GlDrawPass & pass) {
    u32 sourceCoords3d[DRAW_MAX_TEXCOORDS];
    ASSERT_TEXT(pass.texCoordCount <= arrsize(sourceCoords3d), "selected->texCoordCount <= arrsize(sourceCoords3d)");
    for (u32 i = 0; i < pass.texCoordCount; ++i)
        sourceCoords3d[i] = pass.texCoords[i] != TEXCOORD_NONE ? (pass.texCoords[i] & TEXCOORD_SOURCE_3D) : 0;
    const float * matrices = nullptr;
    GrDdiUpcall::GetModelTransformsEx(context, item.draw->modelId, pass.texCoordCount, pass.texTransforms,
                                      sourceCoords3d, &matrices);
    for (u32 i = 0; i < pass.texCoordCount; ++i) {
        if (pass.texTransforms[i] == TEXCOORD_NONE)
            continue;
        SetMatrix(context, SHADER_CONST_TEX_TRANS + i, matrices + 16 * i, 3);
    }
}

static void SetBumpMatrices (GlContext * context, const DxBatchItem & item, const GlDrawPass & pass) {
    const float * matrices = nullptr;
    GrDdiUpcall::GetModelTransforms(context, item.draw->modelId, pass.texCoordCount, pass.texTransforms, &matrices);
    GlFragmentRenderState & block   = context->state.fragment;
    bool                    changed = false;
    for (u32 coord = 0; coord < pass.texCoordCount && coord < 8; ++coord) {
        const u32 word = pass.texTransforms[coord];
        if (word == TEXCOORD_NONE)
            continue;
        const u32 source = pass.texCoords ? pass.texCoords[coord] : TEXCOORD_NONE;
        if (!(word & TEXCOORD_PERTURBED) && (source == TEXCOORD_NONE || !(source & TEXCOORD_PERTURBED)))
            continue;
        // Model data: a marker or an entry out of range is reported once per model and made harmless.
        float entries[4];
        if (!DxBatchBumpMatrix(item.draw->modelId, matrices + 4 * coord, entries))
            continue;
        float * field = block.bumpEnvMat + 4 * coord;
        if (memcmp(field, entries, sizeof(entries))) {
            MemCopy(field, entries, sizeof(entries));
            changed = true;
        }
    }
    if (changed)
        GlFragmentBlockUpload(context);
}

static void DrawItem (GlDrawWalk * walk, const DxBatchItem & item, bool selected) {
    GlContext *        context     = walk->context;
    GlDrawSelected &   sel         = context->drawSelected;
    const GlDrawPass & pass        = walk->selected;
    const u32          shaderFlags = item.shader->shaderFlags;
    if (!item.vertices)
        return;

    if (selected || sel.material != item.material || sel.materialPass != pass.pass) {
        BindMaterial(walk, item);
        sel.material     = item.material;
        sel.materialPass = pass.pass;
    }
    sel.item = &item;

    sel.dirCount   = 0;
    sel.pointCount = 0;
    if ((shaderFlags & DX_BATCH_SHADER_LIT) && !(item.fvf & GR_FVF_DIFFUSE)) {
        DxBatchGatherLights(context->lights, item.draw->lightMask,
                            !(item.draw->materialFlags & DX_BATCH_ITEM_NO_DIRECTIONAL), sel.dirLights, &sel.dirCount,
                            sel.pointLights, &sel.pointCount, sel.ambient);
    }

    if (!s_setupProgram(context, pass.shader->shaderId, shaderFlags, pass.pass, item.fvf, sel.dirCount, sel.pointCount,
                        item.draw->params, item.draw->paramCount, sel.uniformLocation))
        return;
    sel.texCoordCount = pass.texCoordCount;

    if (shaderFlags & DX_BATCH_SHADER_LIT)
        SetLightUniforms(context);

    SetColorMask(context, pass.passFlags);

    // The state module keeps the factor and skips values it holds already.
    const u32 factor = GlShaderRsGet(context, RS_TEXTUREFACTOR);
    if ((shaderFlags & DX_BATCH_SHADER_FACTOR_ZERO) && factor) {
        GlShaderSetRenderState(context, RS_TEXTUREFACTOR, 0);
    }
    else if ((shaderFlags & DX_BATCH_SHADER_FACTOR_ITEM_COLOR) && item.draw->color != factor) {
        GlShaderSetRenderState(context, RS_TEXTUREFACTOR, item.draw->color);
    }
    sel.textureFactor = GlShaderRsGet(context, RS_TEXTUREFACTOR);

    float color[4];
    DxBatchColorToVector(item.draw->color, color);
    SetEngine(context, SHADER_CONST_MODEL_COLOR, color);

    // Against the state the fog enable holds, which the pass's states may also have set.
    const u32 itemFlags = item.draw->materialFlags | (context->fogEnabled ? 0u : (u32)DX_BATCH_ITEM_NO_FOG);
    GlShaderSetRenderState(context, RS_FOGENABLE, (itemFlags & DX_BATCH_ITEM_NO_FOG) ? 0 : 1);
    sel.itemFlags = itemFlags;

    SetDepthState(context, item, pass);

    SetEngine(context, SHADER_CONST_HAZE_COLOR, context->fogColor);
    SetEngine(context, SHADER_CONST_HAZE_HEIGHT, context->haze);
    SetEngine(context, SHADER_CONST_HAZE_PARAMS, context->fog);

    SetMatrices(context, item);

    if (pass.uniforms)
        SetPassUniforms(context, item, *pass.uniforms);

    if (sel.uniformLocation[SHADER_CONST_TIME] != DRAW_NONE) {
        const float t    = DxBatchTimeSeconds(TimeGetReal64());
        const float v[4] = { t, t, t, t };
        SetEngine(context, SHADER_CONST_TIME, v);
    }

    if ((pass.passFlags & DX_BATCH_PASS_TEXCOORD_MATRICES) && pass.texTransforms)
        SetTexCoordMatrices(context, item, pass);
    if ((pass.passFlags & DX_BATCH_PASS_BUMP_MATRICES) && pass.texTransforms)
        SetBumpMatrices(context, item, pass);

    GlBufferAlloc * vertices = (GlBufferAlloc *)item.vertices;
    GlBufferAlloc * indices  = (GlBufferAlloc *)item.indices;
    GlBufferBind(context, item.draw->hdr.type == DDI_CMD_BATCH_DRAW_DYNAMIC, item.draw->geosetId, vertices, indices);
    if (indices) {
        u32 first = 0, count = 0;
        GlBufferAllocGetRange(indices, &first, &count);
        glDrawElements(GL_TRIANGLES, (GLsizei)count, GL_UNSIGNED_SHORT, (const void *)(uintptr_t)(first * 2));
    }
    else {
        u32 first = 0, count = 0;
        GlBufferAllocGetRange(vertices, &first, &count);
        glDrawArrays(GL_TRIANGLES, 0, (GLsizei)count);
    }
    ++walk->counts.items;
}

//============================================================================
// The batch
//============================================================================
static bool WalkSelect (void * param, const DdiCmdBatchShader * shader, u32 pass, bool * lastPass) {
    GlDrawWalk * walk                  = (GlDrawWalk *)param;
    walk->selected                     = {};
    GlDrawPass & sel                   = walk->selected;
    sel.shader                         = shader;
    sel.pass                           = pass;
    walk->context->drawSelected.shader = shader;
    const u32 answer =
        s_selectPass(walk->context, shader->shaderId, pass, &sel.uniforms, &sel.samplerCount, &sel.samplerLayers,
                     &sel.texCoordCount, &sel.texCoords, &sel.texTransforms, &sel.passFlags, lastPass);
    if (!answer) {
        walk->context->drawSelected.shader = nullptr;
        return false;
    }
    return true;
}

static void WalkDraw (void * param, const DxBatchItem & item, bool selected) {
    DrawItem((GlDrawWalk *)param, item, selected);
}

DdiResult GlDrawBatch (GlContext * context, const DdiCmdDrawBatch & cmd) {
    // A device index that was never made has nothing to draw with; a made one must have its EGL context.
    if (!context)
        return DDI_NO_DEVICE;
    ASSERT(context->devContext);
    GlDrawPrepare(context, cmd);
    if (s_batch.first < 0)
        return DDI_OK;
    // Programs and binding lists may have gone since the last batch, and their names and addresses come back.
    s_passProgram = 0;
    s_passList    = nullptr;

    GlDrawWalk walk              = {};
    walk.context                 = context;
    context->drawInBatch         = 1;
    const DxBatchWalkProcs procs = { nullptr, WalkSelect, WalkDraw };
    DxBatchWalk(s_batch, procs, &walk);
    context->drawInBatch = 0;

    GlTexturesUnbindAll(context);
    GlDrawSelected & sel = context->drawSelected;
    sel.material         = nullptr;
    sel.item             = nullptr;
    sel.transformId      = DRAW_NONE;
    sel.shader           = nullptr;

    DxBatchReportCounts(context, walk.counts);
    return DDI_OK;
}

void GlDrawSetShaderProcsForTest (GlDrawSelectPassProc selectPass, GlDrawSetupProgramProc setupProgram) {
    s_selectPass   = selectPass ? selectPass : GlShaderSelectPass;
    s_setupProgram = setupProgram ? setupProgram : GlShaderSetupProgram;
}

//============================================================================
// Uniform uploads
//============================================================================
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
