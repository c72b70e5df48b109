// ModelPath: the walls, ribbons and point squares of a model's path data, built once for the debug views.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <math.h>

void ModelWalkPath (const ModelPathPoint * points, u32 count,
                    void (*fn)(void * context, u32 kind, const ModelPathPoint & a, const ModelPathPoint & b),
                    void * context) {
    u32 i = 0;
    while (i < count) {
        const ModelPathPoint & curr = points[i];
        if (curr.flags & MODEL_FLAG_COLLISION_SINGLE) {
            fn(context, 0, curr, curr);
            ++i;
            continue;
        }
        // The list is downloaded: a chain must not start at its own end nor
        // run off the list.
        if (curr.flags & MODEL_FLAG_COLLISION_END) {
            LogPrint(LOG_ERROR, "Model: path point %u ends a chain that has not begun; skipped", i);
            ++i;
            continue;
        }
        if (i + 1 >= count) {
            LogPrint(LOG_ERROR, "Model: path chain at point %u runs past the end of the list; skipped", i);
            break;
        }
        const ModelPathPoint & next = points[i + 1];
        fn(context, 1, curr, next);
        i += (next.flags & MODEL_FLAG_COLLISION_END) ? 2 : 1;
    }
}

namespace {
// Triangles in both windings, so that the pieces show from either side.
struct PathMesh {
    TArray<Vec3> vertices;
    TArray<u16>  indices;
    void Quad (const Vec3 & a, const Vec3 & b, const Vec3 & c, const Vec3 & d) {
        // 16-bit indices: a path past them is drawn in part.
        if (vertices.Count() + 4 > 0xffff)
            return;
        const u16 base = (u16)vertices.Count();
        vertices.Add(a);
        vertices.Add(b);
        vertices.Add(c);
        vertices.Add(d);
        const u16 order[12] = { 0, 1, 2, 0, 2, 3, 2, 1, 0, 3, 2, 0 };
        for (u16 k : order)
            indices.Add((u16)(base + k));
    }
    HGrGeoset Create () const {
        if (!indices.Count())
            return nullptr;
        return GrGeosetCreate(vertices.Count(), GR_FVF_POSITION, vertices.Data(), indices.Count(), indices.Data(), 0);
    }
};
struct PathMeshes {
    PathMesh walls[2];   // high, low
    PathMesh flat[3];    // wide, narrow, squares
};
} // namespace

static void AddPathPiece (void * context, u32 kind, const ModelPathPoint & a, const ModelPathPoint & b) {
    PathMeshes * m = (PathMeshes *)context;
    const Vec3 & p = a.point;
    const Vec3 & q = b.point;
    if (kind == 0) {
        m->flat[2].Quad(Vec3 { p.x - 20, p.y - 20, p.z }, Vec3 { p.x + 20, p.y - 20, p.z },
                        Vec3 { p.x + 20, p.y + 20, p.z }, Vec3 { p.x - 20, p.y + 20, p.z });
        return;
    }
    const bool  wide = a.width == 0;
    const float top  = wide ? 100.0f : 0.0f;
    const float foot = wide ? -100.0f : -25.0f;
    m->walls[wide ? 0 : 1].Quad(Vec3 { p.x, p.y, p.z + foot }, Vec3 { q.x, q.y, q.z + foot },
                                Vec3 { q.x, q.y, q.z + top }, Vec3 { p.x, p.y, p.z + top });
    float dx = q.x - p.x, dy = q.y - p.y;
    const float length = sqrtf(dx * dx + dy * dy);
    if (!(length > 0))
        return;
    const float half = wide ? 10.0f : 5.0f;
    dx = -dy / length * half;
    dy = (q.x - p.x) / length * half;
    m->flat[wide ? 0 : 1].Quad(Vec3 { p.x + dx, p.y + dy, p.z }, Vec3 { q.x + dx, q.y + dy, q.z },
                               Vec3 { q.x - dx, q.y - dy, q.z }, Vec3 { p.x - dx, p.y - dy, p.z });
}

void ModelBuildPathGeosets (CModelGeom * geom) {
    if (geom->m_pathBuilt)
        return;
    geom->m_pathBuilt = true;
    TArray<ModelCollisionRecord> records;
    HFile file = ModelLoadCollision(geom->m_fileName, nullptr);
    ModelFileReadInfo(file, nullptr, nullptr, &records, nullptr);
    if (file)
        HandleClose(file);
    TArray<ModelPathPoint> points;
    for (const ModelCollisionRecord & r : records) {
        ModelPathPoint p;
        MemCopy(&p, &r, sizeof(p));
        // A point off the finite numbers would poison the geometry's bounds.
        if (!isfinite(p.point.x) || !isfinite(p.point.y) || !isfinite(p.point.z)) {
            LogPrint(LOG_ERROR, "Model: path point %u is not finite; the path is not shown", points.Count());
            return;
        }
        points.Add(p);
    }
    PathMeshes meshes;
    ModelWalkPath(points.Data(), points.Count(), AddPathPiece, &meshes);
    for (u32 i = 0; i < 2; ++i)
        geom->m_pathWalls[i] = meshes.walls[i].Create();
    for (u32 i = 0; i < 3; ++i)
        geom->m_pathFlat[i] = meshes.flat[i].Create();
}
