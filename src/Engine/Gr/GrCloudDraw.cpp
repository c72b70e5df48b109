// GrCloudDraw: the look of particle clouds: colour and size tables by age, flipbook cells, and the vertices written for the back-ends.
#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrCloud.h"
#include "Engine/Gr/GrCloudInt.h"

#include <algorithm>
#include <math.h>

// Tables hold at most this many samples, at this many per second of the
// longest life.
static const u32   SAMPLES_MAX        = 256;
static const float SAMPLES_PER_SECOND = 60.0f;

// Draw flags: any of the sorted-translucency bits asks for back-to-front
// particles; bit 13 halves the colour, alpha included.
static const u32 DRAW_FLAGS_SORT      = 0xE0000;
static const u32 DRAW_FLAG_HALF_COLOR = 1u << 13;

// Corners of a flat quad: sixteen steps of -22.5 degrees on a circle of
// radius 1/2, so that a particle's variant turns its quad by a step and
// corners k and k + 1 are a quarter turn apart.
static const Vec2 s_flatQuad[16] = {
    { 0.5f, 0.0f },  { 0.46193977f, -0.19134172f },  { 0.35355339f, -0.35355339f },  { 0.19134172f, -0.46193977f },
    { 0.0f, -0.5f }, { -0.19134172f, -0.46193977f }, { -0.35355339f, -0.35355339f }, { -0.46193977f, -0.19134172f },
    { -0.5f, 0.0f }, { -0.46193977f, 0.19134172f },  { -0.35355339f, 0.35355339f },  { -0.19134172f, 0.46193977f },
    { 0.0f, 0.5f },  { 0.19134172f, 0.46193977f },   { 0.35355339f, 0.35355339f },   { 0.46193977f, 0.19134172f },
};

//============================================================================
// Ramps
//============================================================================
namespace {

// Walks the keys forward as the sample times grow: each sample costs at most
// the keys it passes.
struct RampWalk {
    u32           keyCount;
    const float * keyTime;
    u32           index = 0;
    float         prevTime;
    float         curTime;
    u32           prevKey = 0;
    u32           curKey  = 0;

    RampWalk(u32 count, const float * times) : keyCount(count), keyTime(times), prevTime(0), curTime(times[0]) {}

    // The weight of the current key against the previous one at time t.
    float Weight (float t) {
        while (t > curTime && index < keyCount) {
            ++index;
            prevTime = curTime;
            prevKey  = curKey;
            if (index < keyCount) {
                curTime = keyTime[index];
                curKey  = index;
            }
        }
        if (prevTime < curTime)
            return t < curTime ? (t - prevTime) / (curTime - prevTime) : 1.0f;
        return 0.0f;
    }
};

} // namespace

void GrRampSampleColors (u32 * out, u32 count, float rate, u32 keyCount, const float * keyTime, const u32 * keyColor) {
    RampWalk walk(keyCount, keyTime);
    float    t = 0;
    for (u32 k = 0; k < count; ++k) {
        const float w    = walk.Weight(t);
        const u32   prev = keyColor[walk.prevKey];
        const u32   cur  = keyColor[walk.curKey];
        u32         c    = 0;
        // cur w + prev (1 - w), written as a step from prev so that equal
        // keys, w 0 and w 1 give the keys' bytes exactly before truncation.
        for (u32 shift = 0; shift < 32; shift += 8) {
            const float a = (float)((cur >> shift) & 0xFF);
            const float b = (float)((prev >> shift) & 0xFF);
            c |= (u32)(b + (a - b) * w) << shift;
        }
        out[k] = c;
        if (rate > 0)
            t += 1 / rate;
    }
}

void GrRampSampleScales (float * out, u32 count, float rate, u32 keyCount, const float * keyTime,
                         const float * keyScale) {
    RampWalk walk(keyCount, keyTime);
    float    t = 0;
    for (u32 k = 0; k < count; ++k) {
        const float w = walk.Weight(t);
        const float a = keyScale[walk.prevKey];
        out[k]        = a + (keyScale[walk.curKey] - a) * w;
        if (rate > 0)
            t += 1 / rate;
    }
}

// Samples over the longest life, and the samples per second of age.
static u32 CloudSampleCount (const CGrCloud * cloud, float * rate) {
    const float longest = cloud->LongestLifetime();
    const float wanted  = floorf(SAMPLES_PER_SECOND * longest) + 1;
    const u32   count   = wanted < (float)SAMPLES_MAX ? (u32)wanted : SAMPLES_MAX;
    *rate               = count > 1 ? (float)(count - 1) / longest : 0.0f;
    return count;
}

void GrCloudSetColorRamp (HGrCloud cloud, u32 rampKeyCount, const float * rampTime, const u32 * rampColor) {
    CGrCloud * object = IGrCloudFromHandle(cloud);
    ASSERT(rampKeyCount);
    ASSERT(rampTime);
    ASSERT(rampColor);
    // A scale table needs a colour for each of its samples.
    if (rampKeyCount < 2 && !object->m_scaleTable.Count()) {
        object->m_colorTable.SetCountExact(1);
        object->m_colorTable[0] = rampColor[0];
        object->m_sampleRate    = 0;
        return;
    }
    const u32 count = CloudSampleCount(object, &object->m_sampleRate);
    object->m_colorTable.SetCountExact(count);
    GrRampSampleColors(object->m_colorTable.Data(), count, object->m_sampleRate, rampKeyCount, rampTime, rampColor);
}

void GrCloudSetScaleRamp (HGrCloud cloud, u32 rampKeyCount, const float * rampTime, const float * rampScale) {
    CGrCloud * object = IGrCloudFromHandle(cloud);
    ASSERT(rampKeyCount);
    ASSERT(rampTime);
    ASSERT(rampScale);
    if (rampKeyCount == 1) {
        object->m_scaleTable.SetAllocCount(0, 0);
        object->m_scale = rampScale[0];
        return;
    }
    const u32 count = CloudSampleCount(object, &object->m_sampleRate);
    object->m_scaleTable.SetCountExact(count);
    // The colour table keeps its first colour throughout when it had
    // another length (a single colour, most often).
    if (object->m_colorTable.Count() != count) {
        const u32 first = object->m_colorTable[0];
        object->m_colorTable.SetCountExact(count);
        for (u32 & c : object->m_colorTable)
            c = first;
    }
    GrRampSampleScales(object->m_scaleTable.Data(), count, object->m_sampleRate, rampKeyCount, rampTime, rampScale);
    // The largest size sets the bound's margin around the particles.
    float largest = 0;
    for (u32 k = 0; k < rampKeyCount; ++k)
        largest = rampScale[k] > largest ? rampScale[k] : largest;
    object->m_scale = largest;
}

void GrCloudSetFlipbook (HGrCloud cloud, u32 flipbookCellX, u32 flipbookCellY, u32 flipbookStart, u32 flipbookCount,
                         float flipbookFps) {
    CGrCloud * object = IGrCloudFromHandle(cloud);
    // Cells come from model files; a zero would divide by zero at every draw.
    ASSERT(flipbookCellX && flipbookCellY && flipbookCount);
    object->m_flags |= GR_CLOUD_QUAD_GEOMETRY;
    if (!object->m_flipbook)
        object->m_flipbook = new CloudFlipbook;
    CloudFlipbook * book = object->m_flipbook;
    book->cellX          = flipbookCellX;
    book->cellY          = flipbookCellY;
    book->start          = flipbookStart;
    book->count          = flipbookCount;
    book->fps            = flipbookFps;
    book->uv.SetCount(4 * flipbookCount);
    const float w = 1.0f / (float)flipbookCellX;
    const float h = 1.0f / (float)flipbookCellY;
    for (u32 i = 0; i < flipbookCount; ++i) {
        const u32   c    = flipbookStart + i;
        const float left = (float)(c % flipbookCellX) * w;
        const float top  = (float)(c / flipbookCellX) * h;
        Vec2 *      uv   = &book->uv[4 * i];
        uv[0]            = { left, top };
        uv[1]            = { left + w, top };
        uv[2]            = { left + w, top + h };
        uv[3]            = { left, top + h };
    }
}

//============================================================================
// Vertex output
//============================================================================
static inline Vec3 Transform (const GrMatrix * m, const Vec3 & p) {
    return { m->m[0][0] * p.x + m->m[0][1] * p.y + m->m[0][2] * p.z + m->m[0][3],
             m->m[1][0] * p.x + m->m[1][1] * p.y + m->m[1][2] * p.z + m->m[1][3],
             m->m[2][0] * p.x + m->m[2][1] * p.y + m->m[2][2] * p.z + m->m[2][3] };
}

static inline void PutVertex (GrCloudVertex * v, const Vec3 & p, float size, const Vec3 & offset, u32 color, float u,
                              float tv) {
    v->x     = p.x + size * offset.x;
    v->y     = p.y + size * offset.y;
    v->z     = p.z + size * offset.z;
    v->color = color;
    v->u     = u;
    v->v     = tv;
}

void CGrCloud::OutputVertices(u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                              const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags) {
    ASSERT(vertexFvf == CloudVertex::Fvf);
    ASSERT(vertexCount ==
           ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 * m_particleArray.Count() : 3 * m_particleArray.Count()));
    ASSERT(indexCount == ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 6 * m_particleArray.Count() : 0));
    // Written in world space: the renderer must not apply the model's matrix again.
    *transformed = 1;

    const u32 count = m_particleArray.Count();
    if ((drawFlags & DRAW_FLAGS_SORT) && count >= 2) {
        // Depth along the view direction, moved into the particles' space
        // so that sorting needs no transform per particle.
        const Vec3 f = { view->m[2][0], view->m[2][1], view->m[2][2] };
        const Vec3 k = { world->m[0][0] * f.x + world->m[1][0] * f.y + world->m[2][0] * f.z,
                         world->m[0][1] * f.x + world->m[1][1] * f.y + world->m[2][1] * f.z,
                         world->m[0][2] * f.x + world->m[1][2] * f.y + world->m[2][2] * f.z };
        std::sort(m_particleArray.begin(), m_particleArray.end(),
                  [&k] (const CloudParticle & a, const CloudParticle & b) {
                      return k.x * a.position.x + k.y * a.position.y + k.z * a.position.z >
                             k.x * b.position.x + k.y * b.position.y + k.z * b.position.z;
                  });
    }

    const float a =
        MathSqrt(world->m[0][0] * world->m[0][0] + world->m[0][1] * world->m[0][1] + world->m[0][2] * world->m[0][2]);
    const bool scaled  = m_scaleTable.Count() != 0;
    const u32  lastKey = m_colorTable.Count() - 1;
    Vertex *   pv      = (Vertex *)vertices;

    if (m_flags & GR_CLOUD_QUAD_GEOMETRY) {
        const bool flat = (m_flags & GR_CLOUD_FLAT_QUADS) != 0;
        Vec3       corner[4];
        if (!flat) {
            // Facing the viewer: the corners turned out of view space once.
            const float h = a / 2;
            corner[0]     = GrMatrixInverseRotate(view, Vec3 { -h, h, 0 });
            corner[1]     = GrMatrixInverseRotate(view, Vec3 { h, h, 0 });
            corner[2]     = GrMatrixInverseRotate(view, Vec3 { h, -h, 0 });
            corner[3]     = GrMatrixInverseRotate(view, Vec3 { -h, -h, 0 });
        }
        static const Vec2 plainUv[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        for (u32 j = 0; j < count; ++j) {
            const CloudParticle & q      = m_particleArray[j];
            const u32             sample = MathRoundPos(q.age * m_sampleRate);
            const u32             i      = sample < lastKey ? sample : lastKey;
            const Vec3            p      = Transform(world, q.position);
            u32                   color  = m_colorTable[i];
            if (drawFlags & DRAW_FLAG_HALF_COLOR)
                color = (color >> 1) & 0x7F7F7F7F;
            const float size = scaled ? m_scaleTable[i] : m_scale;
            if (flat) {
                for (u32 c = 0; c < 4; ++c) {
                    const Vec2 & e = s_flatQuad[(q.variant + 4 * c) & 15];
                    corner[c]      = { a * e.x, a * e.y, 0 };
                }
            }
            const Vec2 * uv = plainUv;
            if (m_flipbook) {
                const CloudFlipbook * book  = m_flipbook;
                const u32             frame = (MathRoundPos(book->fps * q.age) + book->start) % book->count;
                uv                          = &book->uv[4 * frame];
            }
            for (u32 c = 0; c < 4; ++c)
                PutVertex(pv++, p, size, corner[c], color, uv[c].x, uv[c].y);
            const u16 b  = (u16)(4 * j);
            u16 *     pi = indices + 6 * j;
            pi[0]        = b;
            pi[1]        = (u16)(b + 1);
            pi[2]        = (u16)(b + 3);
            pi[3]        = (u16)(b + 3);
            pi[4]        = (u16)(b + 1);
            pi[5]        = (u16)(b + 2);
        }
        return;
    }

    // One triangle around the unit texture square, two and a half sizes
    // across: a third of the vertices of a quad.
    const float       e         = scaled ? a : a * m_scale;
    const Vec3        offset[3] = { GrMatrixInverseRotate(view, Vec3 { 0, 1.5f * e, 0 }),
                                    GrMatrixInverseRotate(view, Vec3 { e, -0.5f * e, 0 }),
                                    GrMatrixInverseRotate(view, Vec3 { -e, -0.5f * e, 0 }) };
    static const Vec2 triUv[3]  = { { 0.5f, -1 }, { 1.5f, 1 }, { -0.5f, 1 } };
    for (u32 j = 0; j < count; ++j) {
        const CloudParticle & q      = m_particleArray[j];
        const u32             sample = MathRoundPos(q.age * m_sampleRate);
        const u32             i      = sample < lastKey ? sample : lastKey;
        const Vec3            p      = Transform(world, q.position);
        u32                   color  = m_colorTable[i];
        if (drawFlags & DRAW_FLAG_HALF_COLOR)
            color = (color >> 1) & 0x7F7F7F7F;
        const float s = scaled ? m_scaleTable[i] : 1.0f;
        for (u32 c = 0; c < 3; ++c)
            PutVertex(pv++, p, s, offset[c], color, triUv[c].x, triUv[c].y);
    }
}
