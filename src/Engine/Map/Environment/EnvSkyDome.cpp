// EnvSkyDome: the sky's dome and sun billboard geometry.
#include "Engine/Map/Environment/EnvSkyInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGeo.h"

#include <math.h>

// Height, radius and texture row of each ring, from the horizon up: the
// rings crowd near the horizon, where the ramp changes fastest.
static const float s_ringHeight[ENV_SKY_RINGS] = {0.0f, 0.03125f, 0.0625f, 0.125f, 0.25f, 1.0f,
                                                  1.0f, 1.0f,     1.0f,    1.0f,   1.0f};
static const float s_ringRadius[ENV_SKY_RINGS] = {1.0f, 1.0f,  1.0f,   1.0f,    1.0f,     1.0f,
                                                  0.5f, 0.25f, 0.125f, 0.0625f, 0.0f};
static const float s_ringRow[ENV_SKY_RINGS] = {1.0f,   0.96875f, 0.9375f,   0.875f,     0.75f,    0.25f,
                                               0.125f, 0.0625f,  0.03125f, 0.015625f, 0.001953f};

void EnvSkyBuildDomeData (float radius, EnvSkyVertex * vertices, u16 * indices) {
    ASSERT(vertices && indices);
    const u32 last = ENV_SKY_RING_VERTS - 1;
    for (u32 k = 0; k < ENV_SKY_RINGS; ++k) {
        float    f    = s_ringRow[k];
        float    dark = (1.0f - f) * (1.0f - f);
        u32      grey = (u32)(255.0f * dark);
        if (grey < 1)
            grey = 1;
        u32 color = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
        for (u32 j = 0; j < ENV_SKY_RING_VERTS; ++j) {
            // The seam's last vertex sits exactly on the first.
            float          angle = j == last ? 0.0f : 6.2831855f * (float)j / (float)last;
            EnvSkyVertex * v     = &vertices[k * ENV_SKY_RING_VERTS + j];
            v->x                 = radius * s_ringRadius[k] * cosf(angle);
            v->y                 = radius * s_ringRadius[k] * sinf(angle);
            v->z                 = -radius * s_ringHeight[k];
            v->color             = color;
            v->u                 = 1.0f - (float)j / (float)last;
            v->v                 = f;
        }
    }
    u16 * out = indices;
    for (u32 k = 0; k + 1 < ENV_SKY_RINGS; ++k) {
        for (u32 j = 0; j < last; ++j) {
            u16 a  = (u16)(ENV_SKY_RING_VERTS * k + j);
            u16 b  = (u16)(a + 1);
            *out++ = a;
            *out++ = (u16)(b + ENV_SKY_RING_VERTS);
            *out++ = b;
            *out++ = a;
            *out++ = (u16)(a + ENV_SKY_RING_VERTS);
            *out++ = (u16)(b + ENV_SKY_RING_VERTS);
        }
    }
    ASSERT(out == indices + ENV_SKY_DOME_INDICES);
}

// The blocks are handed over to the geoset (it owns both from here on).
HGrGeoset EnvSkyBuildDome (float radius) {
    EnvSkyVertex * vertices = (EnvSkyVertex *)MEM_ALLOC(ENV_SKY_DOME_VERTS * sizeof(EnvSkyVertex));
    u16 *          indices  = (u16 *)MEM_ALLOC(ENV_SKY_DOME_INDICES * sizeof(u16));
    EnvSkyBuildDomeData(radius, vertices, indices);
    return GrGeosetCreate(ENV_SKY_DOME_VERTS, ENV_SKY_FVF, vertices, ENV_SKY_DOME_INDICES, indices,
                          GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
}

void EnvSkyBuildSunQuadData (float radius, float halfSize, const Vec3 & d, EnvSkyVertex * vertices, u16 * indices) {
    ASSERT(vertices && indices);
    Vec3  c = {radius * d.x, radius * d.y, radius * d.z};
    Vec3  a = {d.y, -d.x, 0.0f};
    Vec3  b = {d.y * a.z - d.z * a.y, d.z * a.x - d.x * a.z, d.x * a.y - d.y * a.x};
    float la = a.x * a.x + a.y * a.y + a.z * a.z;
    float lb = b.x * b.x + b.y * b.y + b.z * b.z;
    // A sun straight overhead or underfoot has no horizontal axis; the
    // quad then lies in the x-y plane rather than collapsing to a point.
    if (la <= 0.0f) {
        a  = {1.0f, 0.0f, 0.0f};
        b  = {d.y * a.z - d.z * a.y, d.z * a.x - d.x * a.z, d.x * a.y - d.y * a.x};
        la = 1.0f;
        lb = b.x * b.x + b.y * b.y + b.z * b.z;
    }
    float sa = halfSize * MathRecipSqrtFast(la);
    float sb = lb > 0.0f ? halfSize * MathRecipSqrtFast(lb) : 0.0f;
    Vec3  A  = {a.x * sa, a.y * sa, a.z * sa};
    Vec3  B  = {b.x * sb, b.y * sb, b.z * sb};
    const float signs[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const float tex[4][2]   = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (u32 i = 0; i < 4; ++i) {
        vertices[i].x     = c.x + signs[i][0] * A.x + signs[i][1] * B.x;
        vertices[i].y     = c.y + signs[i][0] * A.y + signs[i][1] * B.y;
        vertices[i].z     = c.z + signs[i][0] * A.z + signs[i][1] * B.z;
        vertices[i].color = 0xFFFFFFFFu;
        vertices[i].u     = tex[i][0];
        vertices[i].v     = tex[i][1];
    }
    const u16 tris[6] = {0, 1, 2, 2, 1, 3};
    for (u32 i = 0; i < 6; ++i)
        indices[i] = tris[i];
}
