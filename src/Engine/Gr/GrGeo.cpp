// GrGeo: geometry sets (static vertices, triangle indices and vertex groups), their data for the back-ends, and ray, cone and cylinder casts against them.
#include "Engine/Gr/GrGeo.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

// How far below the triangle's lowest corner a cone or cylinder hit may land
// before the contact arithmetic is wrong rather than merely rounded.
static const float TOLERANCE = 0.1f;

static const u32 GEOSET_TYPE = DDI_ID_GEOSET;

// Query scratch, reused by every cast: casts run on the interactive thread
// only and are not re-entrant.
static TArray<Vec3> s_points;
static TArray<u8>   s_codes;

//============================================================================
// Objects
//============================================================================
CGrGeosetData::~CGrGeosetData() {
    ASSERT(!m_refCount);
}

static void DataRelease (CGrGeosetData * data) {
    if (--data->m_refCount == 0)
        delete data;
}

CGrGeoset::CGrGeoset() : CGrIdObject(GEOSET_TYPE) {}

CGrGeoset::~CGrGeoset() {
    if (data)
        DataRelease(data);
}

// Takes the caller's block over or copies it.
template <typename T>
static void GeoTakeArray (TArray<T> * array, const T * source, u32 count, bool own) {
    if (own) {
        array->Attach((T *)source, count);
    }
    else {
        array->SetCountExact(count);
        if (count)
            MemCopy(array->Data(), source, (size_t)count * sizeof(T));
    }
}

static CGrGeoset * GeoConstruct (u32 vertexCount, u32 vertexFvf, const void * vertices, u32 indexCount,
                                 const u16 * indices, u32 groupCount, const u32 * groupTransformCount,
                                 u32 transformIndexCount, const u32 * transformIndex, u32 flags) {
    // Checked before the object takes an id, so a refused create leaves nothing behind.
    ASSERT((groupCount <= 1) || (vertexFvf & GR_FVF_GROUP));
    ASSERT(vertexFvf & GR_FVF_POSITION);
    if (groupTransformCount) {
        for (u32 group = 0; group < (groupCount ? groupCount : 1); ++group)
            ASSERT_TEXT(groupTransformCount[group], "geo->groupTransformCount[group]");
    }
    CGrGeoset * geo = new CGrGeoset;

    CGrGeosetData * data  = new CGrGeosetData;
    data->vertexFvf       = vertexFvf;
    data->vertexCount     = vertexCount;
    data->usedVertexCount = vertexCount;
    data->vertexSize      = GrFvfGetVertexSize(vertexFvf);
    GeoTakeArray(&data->vertices, (const u8 *)vertices, vertexCount * data->vertexSize,
                 (flags & GR_GEOSET_OWN_VERTICES) != 0);
    GeoTakeArray(&data->indices, indices, indexCount, (flags & GR_GEOSET_OWN_INDICES) != 0);

    if (!groupCount)
        groupCount = 1;
    data->groupCount = groupCount;
    data->groupVertexCount.SetCountExact(groupCount);
    MemZero(data->groupVertexCount.Data(), groupCount * sizeof(u32));
    if ((vertexFvf & GR_FVF_GROUP) && vertexCount) {
        const u8 * v = data->vertices.Data();
        for (u32 i = 0; i < vertexCount; ++i, v += data->vertexSize) {
            u32 group = *(const u32 *)(v + 12);
            // A group number past the table must not index it; the vertex
            // still has to be counted somewhere, and the last group is where
            // the vertex order puts stray vertices.
            if (group >= groupCount)
                group = groupCount - 1;
            ++data->groupVertexCount[group];
        }
    }
    else {
        ASSERT(groupCount == 1);
        data->groupVertexCount[0] = vertexCount;
    }

    data->groupTransformCount.SetCountExact(groupCount);
    for (u32 group = 0; group < groupCount; ++group) {
        data->groupTransformCount[group] = groupTransformCount ? groupTransformCount[group] : 1;
    }

    const u32 slots = groupCount > transformIndexCount ? groupCount : transformIndexCount;
    data->transformIndex.SetCountExact(slots);
    u32 largest = 0;
    for (u32 i = 0; i < slots; ++i) {
        const u32 t             = (transformIndex && i < transformIndexCount) ? transformIndex[i] : 0;
        data->transformIndex[i] = t;
        if (t > largest)
            largest = t;
    }
    data->transformRange = largest + 1;

    data->m_refCount = 1;
    geo->data        = data;
    return geo;
}

static HGrGeoset GeoMakeHandle (CGrGeoset * geo) {
    ASSERT(PropIsInteractive());
    return HandleCreate(geo, "HGrGeoset", GR_GEOSET_KEY, nullptr, nullptr);
}

HGrGeoset GrGeosetCreate (u32 vertexCount, u32 vertexFvf, const void * vertices, u32 indexCount, const u16 * indices,
                          u32 flags) {
    return GeoMakeHandle(
        GeoConstruct(vertexCount, vertexFvf, vertices, indexCount, indices, 0, nullptr, 0, nullptr, flags));
}

HGrGeoset GrGeosetCreateGrouped (u32 vertexCount, u32 vertexFvf, const void * vertices, u32 indexCount,
                                 const u16 * indices, u32 groupCount, const u32 * groupTransformCount,
                                 u32 transformIndexCount, const u32 * transformIndex, u32 flags) {
    return GeoMakeHandle(GeoConstruct(vertexCount, vertexFvf, vertices, indexCount, indices, groupCount,
                                      groupTransformCount, transformIndexCount, transformIndex, flags));
}

CGrGeoset * IGrGeosetCreate (u32 vertexCount, u32 vertexFvf, const void * vertices, u32 indexCount, const u16 * indices,
                             u32 flags) {
    ASSERT(PropIsInteractive());
    CGrGeoset * geo =
        GeoConstruct(vertexCount, vertexFvf, vertices, indexCount, indices, 0, nullptr, 0, nullptr, flags);
    ++geo->m_refCount;
    return geo;
}

void IGrGeosetRelease (CGrGeoset * geo) {
    if (--geo->m_refCount == 0)
        delete geo;
}

CGrGeoset * IGrGeosetFromHandle (HGrGeoset geoset) {
    return (CGrGeoset *)GrIdFromHandle(geoset, GR_GEOSET_KEY, GEOSET_TYPE);
}

bool GrGeosetGetView (HGrGeoset geoset, GrGeosetView * view) {
    const CGrGeoset * geo = IGrGeosetFromHandle(geoset);
    if (!geo || !geo->data)
        return false;
    const CGrGeosetData & data = *geo->data;
    view->vertices          = data.vertices.Data();
    view->vertexBytes       = data.vertices.Count();
    view->vertexFvf         = data.vertexFvf;
    view->vertexCount       = data.vertexCount;
    view->vertexSize        = data.vertexSize;
    view->indices           = data.indices.Data();
    view->indexCount        = data.indices.Count();
    view->usedVertexCount   = data.usedVertexCount;
    view->groupCount        = data.groupCount;
    view->groupVertexCounts = data.groupVertexCount.Count();
    view->badIndexLogged    = data.badIndexLogged;
    return true;
}

static void DataCopy (CGrGeosetData * dst, const CGrGeosetData & src) {
    ASSERT(dst != &src);
    ASSERT(dst->m_refCount == 0);
    dst->indices             = src.indices;
    dst->vertices            = src.vertices;
    dst->groupVertexCount    = src.groupVertexCount;
    dst->groupTransformCount = src.groupTransformCount;
    dst->transformIndex      = src.transformIndex;
    dst->groupCount          = src.groupCount;
    dst->usedVertexCount     = src.usedVertexCount;
    dst->vertexFvf           = src.vertexFvf;
    dst->vertexCount         = src.vertexCount;
    dst->vertexSize          = src.vertexSize;
    dst->transformRange      = src.transformRange;
}

HGrGeoset GrGeosetCreateWithIndices (HGrGeoset source, u32 indexCount, const u16 * indices, u32 flags) {
    CGrGeoset * sourcePtr = IGrGeosetFromHandle(source);
    ASSERT(sourcePtr);
    CGrGeoset *     geo  = new CGrGeoset;
    CGrGeosetData * data = new CGrGeosetData;
    DataCopy(data, *sourcePtr->data);
    GeoTakeArray(&data->indices, indices, indexCount, (flags & GR_GEOSET_OWN_INDICES) != 0);
    data->m_refCount = 1;
    geo->data        = data;
    return GeoMakeHandle(geo);
}

void GrGeosetSetIndices (HGrGeoset geoset, u32 indexCount, const u16 * indices, u32 usedVertexCount, u32 flags) {
    CGrGeoset * ptr = IGrGeosetFromHandle(geoset);
    ASSERT(ptr);
    CGrGeosetData * data = new CGrGeosetData;
    DataCopy(data, *ptr->data);
    GeoTakeArray(&data->indices, indices, indexCount, (flags & GR_GEOSET_OWN_INDICES) != 0);
    data->usedVertexCount = usedVertexCount;
    // The groups that hold the used vertices: up to and including the one
    // whose running total first passes the used count.
    const u32 entries = data->groupVertexCount.Count();
    u32       groups = 0, total = 0;
    while (groups < entries && total <= usedVertexCount)
        total += data->groupVertexCount[groups++];
    data->groupCount = groups ? groups : 1;

    data->m_refCount = 1;
    DataRelease(ptr->data);
    ptr->data = data;
    GrIdRelease(GEOSET_TYPE, ptr->m_id);
}

//============================================================================
// Access
//============================================================================
u32 IGrGeosetGetGroupCount (const CGrGeoset * geo) {
    return geo->data->groupCount;
}
u32 IGrGeosetGetIndexCount (const CGrGeoset * geo) {
    return geo->data->indices.Count();
}
u32 IGrGeosetGetVertexCount (const CGrGeoset * geo) {
    return geo->data->usedVertexCount;
}
u32 IGrGeosetGetTransformRange (const CGrGeoset * geo) {
    return geo->data->transformRange;
}
void IGrGeosetGetTransformInfo (const CGrGeoset * geo, const u32 ** groupTransformCount, const u32 ** transformIndex) {
    *groupTransformCount = geo->data->groupTransformCount.Data();
    *transformIndex      = geo->data->transformIndex.Data();
}

void IGrGeosetGetGroupBounds (const CGrGeoset * geo, GrBound * bounds) {
    const CGrGeosetData * d     = geo->data;
    u32                   first = 0;
    for (u32 g = 0; g < d->groupCount; ++g) {
        u32 n = d->groupVertexCount[g];
        if (first + n > d->vertexCount)
            n = first < d->vertexCount ? d->vertexCount - first : 0;
        GrBoundFromPoints(&bounds[g], n, d->vertices.Data() + (size_t)first * d->vertexSize, d->vertexSize);
        first += n;
    }
}

void IGrGeosetAppend (const CGrGeoset * geo, void * destVertices, u32 destFvf, u16 * destIndices, u32 * vertexBase,
                      u32 * indexPos, const GrMatrix * transform, const GrMatrix * texTransform) {
    const CGrGeosetData * d = geo->data;
    ConvertFvf(destVertices, *vertexBase, destFvf, d->vertices.Data(), d->vertexFvf, d->vertexCount, transform,
               transform != nullptr);
    if (GR_FVF_TEXCOORD_COUNT(destFvf))
        GrFvfTransformTexCoords(destVertices, *vertexBase, destFvf, 0, d->vertexCount, texTransform);
    const u32 count = d->indices.Count();
    for (u32 i = 0; i < count; ++i)
        destIndices[*indexPos + i] = (u16)(d->indices[i] + *vertexBase);
    *vertexBase += d->vertexCount;
    *indexPos += count;
}

void IGrGeosetFillTexCoords (const CGrGeoset * geo, void * buffer, u32 destFvf, u32 stride, const float uv[2],
                             u32 texCoord) {
    const CGrGeosetData * d        = geo->data;
    const u32             texCount = GR_FVF_TEXCOORD_COUNT(destFvf);
    ASSERT(texCoord < texCount);
    // A set the geometry brings itself came over with the conversion.
    if (texCoord < GR_FVF_TEXCOORD_COUNT(d->vertexFvf))
        return;
    // The texture sets end the vertex, 8 bytes each.
    const u32 offset = GrFvfGetVertexSize(destFvf) - 8 * texCount + 8 * texCoord;
    u8 *      v      = (u8 *)buffer + offset;
    for (u32 i = 0; i < d->vertexCount; ++i, v += stride)
        MemCopy(v, uv, 2 * sizeof(float));
}

void IGrGeosetClearTexCoords (const CGrGeoset * geo, void * buffer, u32 destFvf, u32 stride, u32 texCoord) {
    static const float zero[2] = { 0.0f, 0.0f };
    IGrGeosetFillTexCoords(geo, buffer, destFvf, stride, zero, texCoord);
}

//============================================================================
// Back-end upcalls
//============================================================================
void GrDdiGetGeosetIndexData (u32 id, u32 * indexCount, const u16 ** indices, u32 * usedVertexCount) {
    const CGrGeoset * geo = (const CGrGeoset *)GrIdDeref(GEOSET_TYPE, id);
    *indexCount           = geo->data->indices.Count();
    *indices              = geo->data->indices.Data();
    *usedVertexCount      = geo->data->usedVertexCount;
}

void GrDdiGetGeosetData (u32 id, u32 * vertexCount, const void ** vertices, u32 * vertexFvf) {
    const CGrGeoset * geo = (const CGrGeoset *)GrIdDeref(GEOSET_TYPE, id);
    *vertexCount          = geo->data->vertexCount;
    *vertices             = geo->data->vertices.Data();
    *vertexFvf            = geo->data->vertexFvf;
}

//============================================================================
// Casts
//============================================================================
enum GeoShape {
    GEO_RAY,
    GEO_CYLINDER,
    GEO_CONE
};

static Vec3 Sub3 (const Vec3 & a, const Vec3 & b) {
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
static Vec3 Cross3 (const Vec3 & a, const Vec3 & b) {
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
static float Dot3 (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
static Vec3 Unit3 (const Vec3 & v) {
    const float len = sqrtf(Dot3(v, v));
    return { v.x / len, v.y / len, v.z / len };
}

// Rows: across the ray (x, y) and along it (z), so that a point's frame z is
// its distance along a unit direction. The helper axis keeps the first cross
// product away from zero.
static void GeoRayFrame (GrMatrix * f, const Vec3 & p, const Vec3 & d) {
    const Vec3 h       = fabsf(d.y) > fabsf(d.x) ? Vec3 { 1, 0, 0 } : Vec3 { 0, 1, 0 };
    const Vec3 r0      = Unit3(Cross3(h, d));
    const Vec3 r1      = Unit3(Cross3(d, r0));
    const Vec3 rows[3] = { r0, r1, d };
    for (int i = 0; i < 3; ++i) {
        f->m[i][0] = rows[i].x;
        f->m[i][1] = rows[i].y;
        f->m[i][2] = rows[i].z;
        f->m[i][3] = -Dot3(p, rows[i]);
    }
    f->flags = GR_MATRIX_ROTATION;
}

static inline Vec3 GeoTransform (const GrMatrix & m, const float * p) {
    return {
        m.m[0][0] * p[0] + m.m[0][1] * p[1] + m.m[0][2] * p[2] + m.m[0][3],
        m.m[1][0] * p[0] + m.m[1][1] * p[1] + m.m[1][2] * p[2] + m.m[1][3],
        m.m[2][0] * p[0] + m.m[2][1] * p[1] + m.m[2][2] * p[2] + m.m[2][3],
    };
}

static inline u8 GeoOutcode (GeoShape shape, const Vec3 & p, float size, float maxDist) {
    u8 code = 0;
    switch (shape) {
        case GEO_RAY:
            code = (p.x < 0 ? 0x1 : 0x2) | (p.y < 0 ? 0x4 : 0x8) | (p.z < 0 ? 0x10 : 0);
            break;
        case GEO_CYLINDER:
            code = (p.x < -size ? 0x1 : 0) | (p.x > size ? 0x2 : 0) | (p.y < -size ? 0x4 : 0) | (p.y > size ? 0x8 : 0) |
                   (p.z < 0 ? 0x10 : 0);
            break;
        case GEO_CONE:
            if (p.z > 0) {
                const float w = size * p.z;
                code          = (p.x < -w ? 0x1 : 0) | (p.x > w ? 0x2 : 0) | (p.y < -w ? 0x4 : 0) | (p.y > w ? 0x8 : 0);
            }
            else {
                code = 0x10 | (p.x < 0 ? 0x1 : 0x2) | (p.y < 0 ? 0x4 : 0x8);
            }
            break;
            DEFAULT_FATAL(shape);
    }
    if (p.z > maxDist)
        code |= 0x20;
    return code;
}

// Places every used vertex in the ray frame and codes it; false when all of
// them lie beyond one side of the shape, so nothing can be hit.
static bool GeoPlace (const CGrGeosetData * d, const GrMatrix & frame, const GrMatrix * world,
                      const GrMatrix * groupMatrix, GeoShape shape, float size, float maxDist) {
    const u32 used = d->usedVertexCount;
    if (s_points.Count() < used) {
        s_points.SetCount(used);
        s_codes.SetCount(used);
    }
    Vec3 *     points = s_points.Data();
    u8 *       codes  = s_codes.Data();
    const u8 * v      = d->vertices.Data();
    u32        done = 0, all = 0x3F;
    for (u32 g = 0; g < d->groupCount && done < used; ++g) {
        GrMatrix m;
        GrMatrixMultiply(&m, &frame, groupMatrix ? &groupMatrix[g] : world);
        u32 n = d->groupVertexCount[g];
        if (n > used - done)
            n = used - done;
        for (u32 i = done; i < done + n; ++i) {
            points[i] = GeoTransform(m, (const float *)(v + (size_t)i * d->vertexSize));
            codes[i]  = GeoOutcode(shape, points[i], size, maxDist);
            all &= codes[i];
        }
        done += n;
    }
    // Vertices past the group table's total lie outside every group: they
    // cannot be placed, so any triangle naming them is skipped below.
    for (u32 i = done; i < used; ++i)
        codes[i] = 0x40;
    return done != 0 && !(all & 0x3F);
}

static void GeoRayTest (const Vec3 & a, const Vec3 & b, const Vec3 & c, float * dist) {
    // The axis must pass inside the triangle or on its border, seen along z.
    if ((b.x - a.x) * -a.y - (b.y - a.y) * -a.x > 0 || (c.x - b.x) * -b.y - (c.y - b.y) * -b.x > 0 ||
        (a.x - c.x) * -c.y - (a.y - c.y) * -c.x > 0)
        return;
    Vec3        n    = Cross3(Sub3(c, b), Sub3(a, b));
    const float lsq  = Dot3(n, n);
    const float zmin = fminf(a.z, fminf(b.z, c.z));
    // A triangle without area (model files have them) has no normal; the
    // axis meets it at its lowest corner like an edge-on triangle.
    if (lsq == 0.0f) {
        *dist = fminf(*dist, zmin);
        return;
    }
    const float s = MathRecipSqrtFast(lsq);
    n             = { n.x * s, n.y * s, n.z * s };
    Vec3 normal   = n;
    ASSERT(!isnan(normal.z));
    if (n.z != 0.0f) {
        float z = Dot3(n, a) / n.z;
        ASSERT(!isnan(z));
        const float zmax = fmaxf(a.z, fmaxf(b.z, c.z));
        z                = fminf(fmaxf(z, zmin), zmax);
        *dist            = fminf(*dist, z);
    }
    else {
        *dist = fminf(*dist, zmin);
    }
}

// Where on the edge p..p+e the cylinder (slope 0) or cone first has the
// edge inside: the lowest point of the part within.
static void GeoEdgeHit (float lo, float hi, const Vec3 & p, const Vec3 & e, float * dist) {
    const bool loIn = lo >= 0 && lo <= 1;
    const bool hiIn = hi >= 0 && hi <= 1;
    float      t;
    if (loIn && hiIn)
        t = e.z > 0 ? lo : hi;
    else if (loIn)
        t = e.z < 0 ? 1.0f : lo;
    else if (hiIn)
        t = e.z < 0 ? hi : 0.0f;
    else
        return;
    const float z = t == 0.0f ? p.z : p.z + t * e.z;
    *dist         = fminf(*dist, z);
}

static void GeoCylinderEdge (const Vec3 & p, const Vec3 & e, float r, float * dist) {
    const float A    = e.x * e.x + e.y * e.y;
    const float B    = 2 * (p.x * e.x + p.y * e.y);
    const float C    = p.x * p.x + p.y * p.y - r * r;
    const float disc = B * B - 4 * A * C;
    if (disc < 0)
        return;
    if (A == 0) {
        if (C <= 0)
            *dist = fminf(*dist, p.z + fminf(0.0f, e.z));
        return;
    }
    const float sq = sqrtf(disc);
    float       lo = (-B - sq) / (2 * A), hi = (-B + sq) / (2 * A);
    GeoEdgeHit(lo, hi, p, e, dist);
}

static void GeoConeEdge (const Vec3 & p, const Vec3 & e, float s, float * dist) {
    const float s2   = s * s;
    const float A    = e.x * e.x + e.y * e.y - s2 * e.z * e.z;
    const float B    = 2 * (p.x * e.x + p.y * e.y - s2 * p.z * e.z);
    const float C    = p.x * p.x + p.y * p.y - s2 * p.z * p.z;
    const float disc = B * B - 4 * A * C;
    if (disc < 0)
        return;
    const float sq = sqrtf(disc);
    float       lo, hi;
    if (A == 0) {
        const float q = B > 0 ? -sq : sq;
        lo = hi = 2 * C / (q - B);
    }
    else {
        lo = (-B - sq) / (2 * A);
        hi = (-B + sq) / (2 * A);
        if (lo > hi) {
            const float t = lo;
            lo            = hi;
            hi            = t;
        }
    }
    GeoEdgeHit(lo, hi, p, e, dist);
}

// The cylinder (cone false) or cone test of one facing triangle.
static void GeoSweptTest (const Vec3 & a, const Vec3 & b, const Vec3 & c, float size, bool cone, float * dist) {
    const float zmin = fminf(a.z, fminf(b.z, c.z));
    if (!(zmin < *dist))
        return;
    const Vec3 * corners[3] = { &a, &b, &c };
    bool         allInside  = true;
    for (const Vec3 * q : corners) {
        const float reach = cone ? size * q->z : size;
        if (q->x * q->x + q->y * q->y > reach * reach)
            allInside = false;
    }
    if (allInside) {
        *dist = zmin;
        return;
    }
    const float minDist = zmin;
    Plane       pl;
    PlaneFromPoints(&pl, a, b, c);
    if (pl.nz != 0.0f) {
        float px = 0, py = 0, t;
        if (pl.nx == 0.0f && pl.ny == 0.0f) {
            t = -pl.d * pl.nz;
        }
        else {
            const float L = sqrtf(pl.nx * pl.nx + pl.ny * pl.ny);
            if (cone) {
                const float rho = size * (-pl.d / pl.nz) / (1 - size * L / pl.nz);
                px              = -rho * pl.nx / L;
                py              = -rho * pl.ny / L;
                t               = -pl.d / pl.nz + (L / pl.nz) * rho;
            }
            else {
                px = -size * pl.nx / L;
                py = -size * pl.ny / L;
                t  = -(pl.nx * px + pl.ny * py + pl.d) / pl.nz;
            }
        }
        if (t >= *dist)
            return;
        if ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x) <= 0 &&
            (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x) <= 0 &&
            (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x) <= 0) {
            *dist = t;
            ASSERT(minDist <= *dist + TOLERANCE);
            return;
        }
    }
    const Vec3 edges[3][2] = { { a, Sub3(b, a) }, { b, Sub3(c, b) }, { c, Sub3(a, c) } };
    for (const auto & edge : edges) {
        if (cone)
            GeoConeEdge(edge[0], edge[1], size, dist);
        else
            GeoCylinderEdge(edge[0], edge[1], size, dist);
    }
    ASSERT(minDist <= *dist + TOLERANCE);
}

// One pass over the triangles. With out set, every touched triangle's
// object-space corners are gathered instead of lowering *dist.
static void GeoCast (CGrGeosetData * d, const GrMatrix * world, const GrMatrix * groupMatrix, const Vec3 & start,
                     const Vec3 & dir, GeoShape shape, float size, float * dist, TArray<Vec3> * out) {
    GrMatrix frame;
    GeoRayFrame(&frame, start, dir);
    const float maxDist = out ? INFINITY : *dist;
    if (!GeoPlace(d, frame, world, groupMatrix, shape, size, maxDist))
        return;
    if (shape != GEO_RAY)
        ASSERT_TEXT(size != 0.0f, "r");

    const Vec3 * points = s_points.Data();
    const u8 *   codes  = s_codes.Data();
    const u16 *  idx    = d->indices.Data();
    const u32    used   = d->usedVertexCount;
    const u32    triEnd = d->indices.Count() / 3 * 3;
    for (u32 i = 0; i < triEnd; i += 3) {
        const u32 ia = idx[i], ib = idx[i + 1], ic = idx[i + 2];
        if (ia >= used || ib >= used || ic >= used) {
            // Index data comes from model files: a bad triangle is dropped,
            // and said once per geometry rather than every frame.
            if (!d->badIndexLogged) {
                d->badIndexLogged = true;
                LogPrint(LOG_ERROR, "Geometry set triangle %u names vertex %u of %u; such triangles are skipped.\n",
                         i / 3,
                         ia >= used   ? ia
                         : ib >= used ? ib
                                      : ic,
                         used);
            }
            continue;
        }
        if ((codes[ia] & codes[ib] & codes[ic] & 0x3F) || ((codes[ia] | codes[ib] | codes[ic]) & 0x40))
            continue;
        const Vec3 & a = points[ia];
        const Vec3 & b = points[ib];
        const Vec3 & c = points[ic];
        if ((a.y - b.y) * (c.x - b.x) - (a.x - b.x) * (c.y - b.y) > 0)
            continue;
        float   local  = INFINITY;
        float * target = out ? &local : dist;
        if (shape == GEO_RAY)
            GeoRayTest(a, b, c, target);
        else
            GeoSweptTest(a, b, c, size, shape == GEO_CONE, target);
        if (out && local != INFINITY) {
            const u8 * v = d->vertices.Data();
            out->Add(*(const Vec3 *)(v + (size_t)ia * d->vertexSize));
            out->Add(*(const Vec3 *)(v + (size_t)ib * d->vertexSize));
            out->Add(*(const Vec3 *)(v + (size_t)ic * d->vertexSize));
        }
    }
}

static CGrGeoset * GeoResolve (HGrGeoset geoset) {
    CGrGeoset * ptr = IGrGeosetFromHandle(geoset);
    ASSERT(ptr);
    return ptr;
}

void GrGeosetGatherTriangles (HGrGeoset geoset, const Vec3 & start, const Vec3 & dir, float radius,
                              TArray<Vec3> * out) {
    CGrGeoset * geo = GeoResolve(geoset);
    GeoCast(geo->data, GrTransformGetMatrix(GR_TRANSFORM_WORLD), nullptr, start, dir,
            radius != 0.0f ? GEO_CYLINDER : GEO_RAY, radius, nullptr, out);
}

u32 GrGeosetIntersectCone (HGrGeoset geoset, const Vec3 & start, const Vec3 & dir, float slope, float * dist) {
    CGrGeoset * geo  = GeoResolve(geoset);
    const float prev = *dist;
    GeoCast(geo->data, GrTransformGetMatrix(GR_TRANSFORM_WORLD), nullptr, start, dir,
            slope != 0.0f ? GEO_CONE : GEO_RAY, slope, dist, nullptr);
    return *dist != prev;
}

u32 GrGeosetIntersectCylinder (HGrGeoset geoset, const Vec3 & start, const Vec3 & dir, float radius, float * dist) {
    CGrGeoset * geo  = GeoResolve(geoset);
    const float prev = *dist;
    GeoCast(geo->data, GrTransformGetMatrix(GR_TRANSFORM_WORLD), nullptr, start, dir,
            radius != 0.0f ? GEO_CYLINDER : GEO_RAY, radius, dist, nullptr);
    return *dist != prev;
}

u32 IGrGeosetIntersectRay (CGrGeoset * geo, const GrMatrix * groupMatrix, const Vec3 & start, const Vec3 & dir,
                           float slope, float * dist) {
    const float prev = *dist;
    GeoCast(geo->data, nullptr, groupMatrix, start, dir, slope != 0.0f ? GEO_CONE : GEO_RAY, slope, dist, nullptr);
    return *dist != prev;
}
