// ModelHull: the triangles of a convex collision hull given by its planes, for the debug views.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Log.h"

#include <math.h>

// Each plane's face starts as a square this far out from its centre.
static const float HULL_HALF_EXTENT = 100000.0f;
static const float CLIP_EPSILON     = 1e-8f;

static float HullDot (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static Vec3 HullCross (const Vec3 & a, const Vec3 & b) {
    return Vec3 { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

static Vec3 HullAdd (const Vec3 & a, const Vec3 & b, float k) {
    return Vec3 { a.x + k * b.x, a.y + k * b.y, a.z + k * b.z };
}

void PolygonClipByPlane (TArray<Vec3> * polygon, const Plane & plane) {
    const Vec3 n = { plane.nx, plane.ny, plane.nz };
    const u32  count = polygon->Count();
    bool       front = false, behind = false;
    for (u32 i = 0; i < count; ++i) {
        const float s = HullDot(n, (*polygon)[i]) + plane.d;
        front         = front || s > CLIP_EPSILON;
        behind        = behind || s < -CLIP_EPSILON;
    }
    if (!front)
        return;
    if (!behind) {
        polygon->Clear();
        return;
    }
    TArray<Vec3> out;
    for (u32 i = 0; i < count; ++i) {
        const Vec3 & a  = (*polygon)[i];
        const Vec3 & b  = (*polygon)[(i + 1) % count];
        const float  sa = HullDot(n, a) + plane.d;
        const float  sb = HullDot(n, b) + plane.d;
        if (sa <= CLIP_EPSILON)
            out.Add(a);
        if ((sa > CLIP_EPSILON && sb < -CLIP_EPSILON) || (sa < -CLIP_EPSILON && sb > CLIP_EPSILON)) {
            const float t = sa / (sa - sb);
            out.Add(Vec3 { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z) });
        }
    }
    polygon->Clear();
    for (const Vec3 & v : out)
        polygon->Add(v);
}

HGrGeoset ModelBuildHullGeoset (const Plane * planes, u32 count) {
    TArray<Vec3> vertices;
    TArray<u16>  indices;
    TArray<Vec3> face;
    for (u32 p = 0; p < count; ++p) {
        const Vec3  n = { planes[p].nx, planes[p].ny, planes[p].nz };
        const float d = planes[p].d;
        // Planes come from downloaded files: one whose centre is not on it
        // (a normal of other than unit length) gives no face.
        const Vec3 c = { -d * n.x, -d * n.y, -d * n.z };
        if (!(fabsf(HullDot(n, c) + d) < 1e-2f)) {
            LogPrint(LOG_ERROR, "Model: collision hull plane %u is not a unit plane and is skipped", p);
            continue;
        }
        const Vec3 r = fabsf(-n.z) > 0.95f ? Vec3 { 1, 0, 0 } : Vec3 { 0, 0, -1 };
        Vec3       u, v;
        MathNormalize3(&u, HullCross(n, r));
        MathNormalize3(&v, HullCross(n, u));
        face.Clear();
        face.Add(HullAdd(HullAdd(c, u, HULL_HALF_EXTENT), v, -HULL_HALF_EXTENT));
        face.Add(HullAdd(HullAdd(c, u, HULL_HALF_EXTENT), v, HULL_HALF_EXTENT));
        face.Add(HullAdd(HullAdd(c, v, HULL_HALF_EXTENT), u, -HULL_HALF_EXTENT));
        face.Add(HullAdd(HullAdd(c, u, -HULL_HALF_EXTENT), v, -HULL_HALF_EXTENT));
        for (u32 q = 0; q < count && face.Count(); ++q)
            if (q != p)
                PolygonClipByPlane(&face, planes[q]);
        // 16-bit indices: a hull past them is drawn in part.
        if (face.Count() < 3 || vertices.Count() + face.Count() > 0xffff)
            continue;
        const u32 base = vertices.Count();
        for (const Vec3 & f : face)
            vertices.Add(f);
        for (u32 i = 1; i + 1 < face.Count(); ++i) {
            indices.Add((u16)base);
            indices.Add((u16)(base + i));
            indices.Add((u16)(base + i + 1));
        }
    }
    if (!indices.Count())
        return nullptr;
    return GrGeosetCreate(vertices.Count(), GR_FVF_POSITION, vertices.Data(), indices.Count(), indices.Data(), 0);
}
