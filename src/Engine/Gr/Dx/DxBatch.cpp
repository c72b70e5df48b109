// DxBatch: the draw-batch code both back-ends share.
#include "Engine/Gr/Dx/DxBatch.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMatrix.h"

#include <math.h>

//============================================================================
// Lights
//============================================================================
void DxBatchLightStore (DxBatchLight * light, const u32 data[12]) {
    float values[11];
    MemCopy(values, data + 1, sizeof(values));
    light->type = data[0];
    for (unsigned i = 0; i < 3; ++i) {
        light->diffuse[i] = values[2 - i];
        light->ambient[i] = values[5 - i];
        light->vector[i]  = values[6 + i];
    }
    light->diffuse[3] = 0.0f;
    light->ambient[3] = 0.0f;
    float farDist     = values[10];
    light->invRange   = 32.0f / farDist;
    light->range      = farDist < 1e19f ? farDist : 1e19f;
}

void DxBatchGatherLights (const DxBatchLight lights[DX_BATCH_LIGHT_SLOTS], u32 mask, bool directionals, u32 * dirList,
                          u32 * dirCount, u32 * pointList, u32 * pointCount, float ambient[4]) {
    *dirCount   = 0;
    *pointCount = 0;
    MemZero(ambient, 4 * sizeof(float));
    for (int slot = DX_BATCH_LIGHT_SLOTS - 1; slot >= 0; --slot) {
        if (!(mask & (1u << slot)))
            continue;
        const DxBatchLight & light = lights[slot];
        ASSERT_TEXT((light.type == GR_LIGHT_DIRECTIONAL) || (light.type == GR_LIGHT_OMNI),
                    "(light.type == GR_LIGHT_DIRECTIONAL) || (light.type == GR_LIGHT_OMNI)");
        if (light.type == GR_LIGHT_DIRECTIONAL) {
            if (directionals && *dirCount < DX_BATCH_LIGHTS_PER_KIND)
                dirList[(*dirCount)++] = (u32)slot;
        }
        else if (*pointCount < DX_BATCH_LIGHTS_PER_KIND) {
            pointList[(*pointCount)++] = (u32)slot;
        }
        for (unsigned i = 0; i < 3; ++i)
            ambient[i] += light.ambient[i];
    }
}

//============================================================================
// Items
//============================================================================
struct DxBatchBucket {
    u32 fvf;
    int head; // -1: empty
    int tail;
};

// Appends the group's buckets, in order, to the chain and empties them.
static void CloseGroup (DxBatch * batch, DxBatchBucket buckets[DX_BATCH_BUCKETS], int * chainTail) {
    for (unsigned b = 0; b < DX_BATCH_BUCKETS; ++b) {
        DxBatchBucket & bucket = buckets[b];
        if (bucket.head < 0)
            continue;
        if (*chainTail < 0)
            batch->first = bucket.head;
        else
            batch->items[(unsigned)*chainTail].next = bucket.head;
        *chainTail  = bucket.tail;
        bucket.head = -1;
        bucket.tail = -1;
        bucket.fvf  = 0;
    }
}

static void JoinBucket (DxBatch * batch, DxBatchBucket buckets[DX_BATCH_BUCKETS], int index) {
    const u32       fvf    = batch->items[(unsigned)index].fvf;
    DxBatchBucket * bucket = nullptr;
    // Buckets fill in order, so a bucket of the format always comes before the first empty one.
    for (unsigned b = 0; b + 1 < DX_BATCH_BUCKETS && !bucket; ++b) {
        if (buckets[b].head < 0 || buckets[b].fvf == fvf)
            bucket = &buckets[b];
    }
    if (!bucket)
        bucket = &buckets[DX_BATCH_BUCKETS - 1];
    bucket->fvf = fvf;
    if (bucket->head < 0)
        bucket->head = index;
    else
        batch->items[(unsigned)bucket->tail].next = index;
    bucket->tail = index;
}

void DxBatchPrepare (DxBatch * batch, const DdiCmdDrawBatch & cmd, DxBatchPrepareProc prepare, void * param) {
    batch->items.SetCount(0);
    batch->first = -1;

    DxBatchBucket buckets[DX_BATCH_BUCKETS];
    for (DxBatchBucket & bucket : buckets)
        bucket = { 0, -1, -1 };
    int chainTail = -1;

    const DdiCmdBatchShader *   shader    = nullptr;
    const DdiCmdBatchMaterial * material  = nullptr;
    u32                         prevGroup = 0;
    const u8 *                  curr      = (const u8 *)&cmd + cmd.hdr.size;
    const u8 *                  term      = (const u8 *)&cmd + cmd.total;
    while (curr < term) {
        const DdiCommand * sub = (const DdiCommand *)curr;
        ASSERT(sub->size);
        curr += sub->size;
        if (sub->type == DDI_CMD_BATCH_SHADER) {
            shader = (const DdiCmdBatchShader *)sub;
            ASSERT(curr != term);
            continue;
        }
        if (sub->type == DDI_CMD_BATCH_MATERIAL) {
            material = (const DdiCmdBatchMaterial *)sub;
            ASSERT(curr != term);
            continue;
        }
        if (sub->type != DDI_CMD_BATCH_DRAW && sub->type != DDI_CMD_BATCH_DRAW_DYNAMIC)
            continue;

        const DdiCmdBatchDraw * draw = (const DdiCmdBatchDraw *)sub;
        if (draw->run != prevGroup)
            CloseGroup(batch, buckets, &chainTail);
        prevGroup = draw->run;

        DxBatchItem item = {};
        item.draw        = draw;
        item.material    = material;
        item.shader      = shader;
        item.next        = -1;
        prepare(param, &item, sub->type == DDI_CMD_BATCH_DRAW_DYNAMIC);
        int index = (int)batch->items.Add(item);
        JoinBucket(batch, buckets, index);
    }
    CloseGroup(batch, buckets, &chainTail);
}

void DxBatchWalk (const DxBatch & batch, const DxBatchWalkProcs & procs, void * param) {
    int curr = batch.first;
    while (curr >= 0) {
        if (procs.stopped && procs.stopped(param))
            return;
        ASSERT_TEXT(batch.items[(unsigned)curr].draw, "!curr || selected->item");
        ASSERT_TEXT(batch.items[(unsigned)curr].shader, "!curr || curr->shader");
        const DdiCmdBatchShader * runShader = batch.items[(unsigned)curr].shader;
        int                       runEnd    = -1;
        for (u32 pass = 0;; ++pass) {
            bool selected = false;
            bool fresh    = false;
            bool lastPass = true;
            int  i        = curr;
            for (; i >= 0 && batch.items[(unsigned)i].shader == runShader; i = batch.items[(unsigned)i].next) {
                if (procs.stopped && procs.stopped(param))
                    return;
                if (!selected) {
                    lastPass = true;
                    selected = procs.select(param, runShader, pass, &lastPass);
                    fresh    = selected;
                    if (!selected)
                        continue;
                }
                procs.draw(param, batch.items[(unsigned)i], fresh);
                fresh = false;
            }
            runEnd = i;
            if (lastPass)
                break;
        }
        curr = runEnd;
    }
}

//============================================================================
// Matrices
//============================================================================
void DxBatchMat4Multiply (float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j) {
            r[4 * i + j] =
                a[4 * i + 0] * b[0 + j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
        }
    }
    MemCopy(out, r, sizeof(r));
}

void DxBatchMat4Transpose (float out[16], const float m[16]) {
    float r[16];
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j)
            r[4 * j + i] = m[4 * i + j];
    }
    MemCopy(out, r, sizeof(r));
}

void DxBatchFoldClipPlane (const float view[16], float projection[16], const float plane[4]) {
    // Planes are carried by the transposed inverse of the matrix that carries points.
    float viewProj[16], toClip[16];
    DxBatchMat4Multiply(viewProj, view, projection);
    GrMatrix4Invert(viewProj, toClip);
    DxBatchMat4Transpose(toClip, toClip);
    float clipPlane[4];
    for (unsigned j = 0; j < 4; ++j) {
        clipPlane[j] =
            plane[0] * toClip[j] + plane[1] * toClip[4 + j] + plane[2] * toClip[8 + j] + plane[3] * toClip[12 + j];
    }
    float oblique[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    for (unsigned r = 0; r < 4; ++r)
        oblique[4 * r + 2] = clipPlane[r];
    DxBatchMat4Multiply(projection, projection, oblique);
}

void DxBatchBoneRows (const float * forms, u32 count, float * rows) {
    for (u32 b = 0; b < count; ++b) {
        const float * m   = forms + 16 * b;
        float *       out = rows + 12 * b;
        for (unsigned r = 0; r < 3; ++r) {
            for (unsigned c = 0; c < 4; ++c)
                out[4 * r + c] = m[4 * c + r];
        }
    }
}

//============================================================================
// Bump matrices
//============================================================================
// Models whose bump matrices were found broken, each reported once.
static TArray<u32> s_badBumpModels { 16 };

bool DxBatchBumpMatrix (u32 modelId, const float in[4], float out[4]) {
    u32 marker;
    MemCopy(&marker, in, sizeof(marker));
    const bool isMarker = marker == 0xFFFFFFFF;
    bool       bad      = isMarker;
    for (unsigned e = 0; e < 4; ++e) {
        float value = in[e];
        if (!(fabsf(value) <= 1.0f)) {
            bad   = true;
            value = value > 1.0f ? 1.0f : value < -1.0f ? -1.0f : 0.0f;
        }
        out[e] = value;
    }
    if (bad) {
        bool known = false;
        for (u32 id : s_badBumpModels)
            known = known || id == modelId;
        if (!known) {
            s_badBumpModels.Add(modelId);
            LogPrint(LOG_ERROR, "Bump matrix of model %u out of range.\n", modelId);
        }
    }
    return !isMarker;
}

//============================================================================
// Time and colours
//============================================================================
float DxBatchTimeSeconds (u64 realTime) {
    return (float)(realTime % DX_BATCH_TIME_CYCLE_100NS) / 10000000.0f;
}

void DxBatchColorToVector (u32 argb, float out[4]) {
    const float k = 1.0f / 255.0f;
    out[0]        = (float)((argb >> 16) & 0xFF) * k;
    out[1]        = (float)((argb >> 8) & 0xFF) * k;
    out[2]        = (float)(argb & 0xFF) * k;
    out[3]        = (float)(argb >> 24) * k;
}

void DxBatchFogVector (float start, float end, float out[4]) {
    // 2^24 over the distance: one float step before end already gives a
    // share above 1, and end x slope stays 2^24 in magnitude, so neither
    // term of the shaders' sum overflows against the other into NaN. The
    // floor on the distance keeps the slope finite for absurdly near ends.
    const float distance = fabsf(end) > 1e-30f ? fabsf(end) : 1e-30f;
    const float steepest = 16777216.0f / distance;
    const float range    = end - start;
    out[0]               = start;
    out[1]               = end;
    if (range > 0.0f && 1.0f / range <= steepest) {
        out[2] = 1.0f / range;
        out[3] = end / range;
    }
    else {
        out[2] = steepest;
        out[3] = end * steepest;
    }
}

DxBatchDepth DxBatchDepthRules (bool depthDisabled, u32 pass, u32 passFlags, u32 shaderFlags, u32 itemFlags) {
    DxBatchDepth depth;
    if (depthDisabled)
        depth.func = DX_BATCH_DEPTH_ALWAYS;
    else if (!pass || (passFlags & DX_BATCH_PASS_LESS_EQUAL) || (itemFlags & DX_BATCH_ITEM_LATER_LESS_EQUAL))
        depth.func = DX_BATCH_DEPTH_LESS_EQUAL;
    else
        depth.func = DX_BATCH_DEPTH_EQUAL;
    if (itemFlags & DX_BATCH_ITEM_DEPTH_EQUAL)
        depth.func = DX_BATCH_DEPTH_EQUAL;

    depth.write = !depthDisabled;
    if (shaderFlags & DX_BATCH_SHADER_DEPTH_WRITE_OFF)
        depth.write = false;
    else if ((shaderFlags & DX_BATCH_SHADER_DEPTH_WRITE_UNSORTED) &&
             (!(shaderFlags & DX_BATCH_SHADER_DEPTH_WRITE_KEEP) || (itemFlags & DX_BATCH_ITEM_SORT_MODE)))
        depth.write = false;
    if ((shaderFlags & DX_BATCH_SHADER_NO_DEPTH_WRITE) || (passFlags & DX_BATCH_PASS_NO_DEPTH_WRITE))
        depth.write = false;

    depth.test = !((shaderFlags & DX_BATCH_SHADER_NO_DEPTH_TEST) || (passFlags & DX_BATCH_PASS_NO_DEPTH_TEST));
    depth.offsetPasses = (pass && (shaderFlags & DX_BATCH_SHADER_DEPTH_OFFSET)) ? pass : 0;
    return depth;
}
