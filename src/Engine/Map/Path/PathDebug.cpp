// PathDebug: the debug model of the path layer: the walls of the ground map as tall quads and the obstacles as columns.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"

// A geoset is closed after the quad that takes its indices past this, well
// inside the 16-bit vertex indices.
#define DEBUG_GEOSET_INDICES 60000u
// The walls reach this far above and below the ground.
#define DEBUG_WALL_HALF      100.0f
#define DEBUG_ALTITUDE_HINT  10.0f
#define DEBUG_COLUMN_RINGS   16u

static void AddSegment (TArray<PathDebugSegment> * out, float x0, float y0, float x1, float y1) {
    out->Add(PathDebugSegment{ Vec2{ x0, y0 }, Vec2{ x1, y1 } });
}

// A stretch of the top line at y; nothing when its ends coincide.
static void AddStretch (TArray<PathDebugSegment> * out, float x0, float x1, float y) {
    if (x0 != x1)
        AddSegment(out, x0, y, x1, y);
}

void PathCollectTrapezoidEdges (const PathMap & pathMap, TArray<PathDebugSegment> * out) {
    ASSERT(out);
    for (u32 i = 0; i < pathMap.trapezoidCount; ++i) {
        const PathTrapezoid & t         = pathMap.trapezoids[i];
        bool                  leftGate  = t.portalLeft != PATH_NO_PORTAL;
        bool                  rightGate = t.portalRight != PATH_NO_PORTAL;
        if (!leftGate && (t.topLeftX != t.bottomLeftX || t.topY != t.bottomY))
            AddSegment(out, t.topLeftX, t.topY, t.bottomLeftX, t.bottomY);
        if (!rightGate && (t.topRightX != t.bottomRightX || t.topY != t.bottomY))
            AddSegment(out, t.topRightX, t.topY, t.bottomRightX, t.bottomY);
        if (!t.above[0]) {
            if (t.topLeftX != t.topRightX)
                AddSegment(out, t.topLeftX, t.topY, t.topRightX, t.topY);
            else if (leftGate && rightGate)
                AddSegment(out, t.bottomLeftX, t.bottomY, t.bottomRightX, t.bottomY);
        }
        if (!t.below[0]) {
            if (t.bottomLeftX != t.bottomRightX)
                AddSegment(out, t.bottomLeftX, t.bottomY, t.bottomRightX, t.bottomY);
            else if (leftGate && rightGate)
                AddSegment(out, t.topLeftX, t.topY, t.topRightX, t.topY);
        }

        // The parts of the top line that no neighbour above shares.
        const PathTrapezoid * a0 = t.above[0];
        const PathTrapezoid * a1 = t.above[1];
        if (a0 && !a1) {
            if (!a0->below[1]) {
                AddStretch(out, t.topLeftX, a0->bottomLeftX, t.topY);
                AddStretch(out, t.topRightX, a0->bottomRightX, t.topY);
            }
            else if (a0->below[0] == &t) {
                AddStretch(out, t.topLeftX, a0->bottomLeftX, t.topY);
                AddStretch(out, t.topRightX, a0->below[1]->topLeftX, t.topY);
            }
            else if (a0->below[1] == &t) {
                AddStretch(out, t.topRightX, a0->bottomRightX, t.topY);
            }
        }
        else if (a0 && a1) {
            AddStretch(out, t.topLeftX, a0->bottomLeftX, t.topY);
            AddStretch(out, a0->bottomRightX, a1->bottomLeftX, t.topY);
            AddStretch(out, t.topRightX, a1->below[1] ? a1->below[1]->topLeftX : a1->bottomRightX, t.topY);
        }
    }
}

struct DebugVertex {
    float x, y, z;
};

static float GroundAltitude (float x, float y) {
    return MapQueryAltitudeOf(MapPoint{ x, y, 0, 0 }, DEBUG_ALTITUDE_HINT);
}

static void FlushGeoset (TArray<DebugVertex> * vertices, TArray<u16> * indices, TArray<HGrGeometry> * geosets) {
    if (!indices->Count())
        return;
    geosets->Add(GrGeosetCreate(vertices->Count(), GR_FVF_POSITION, vertices->Data(), indices->Count(),
                                indices->Data(), 0));
    vertices->SetCount(0);
    indices->SetCount(0);
}

static HGrModel PathBuildDebugModel (const PathState * path, u32 color) {
    HGrTexture  texture  = GrBuildSolidColorTexture(&color);
    const i32   op       = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(texture);

    const PathStaticData &   data = *path->staticData;
    TArray<PathDebugSegment> segments;
    PathCollectTrapezoidEdges(data.map[0], &segments);

    TArray<HGrGeometry> geosets;
    TArray<DebugVertex> vertices;
    TArray<u16>         indices;
    for (const PathDebugSegment & s : segments) {
        float pz = GroundAltitude(s.p.x, s.p.y);
        float qz = GroundAltitude(s.q.x, s.q.y);
        u16   first = (u16)vertices.Count();
        vertices.Add(DebugVertex{ s.p.x, s.p.y, pz + DEBUG_WALL_HALF });
        vertices.Add(DebugVertex{ s.p.x, s.p.y, pz - DEBUG_WALL_HALF });
        vertices.Add(DebugVertex{ s.q.x, s.q.y, qz - DEBUG_WALL_HALF });
        vertices.Add(DebugVertex{ s.q.x, s.q.y, qz + DEBUG_WALL_HALF });
        const u16 quad[6] = { 0, 1, 2, 0, 2, 3 };
        for (u16 index : quad)
            indices.Add((u16)(first + index));
        if (indices.Count() > DEBUG_GEOSET_INDICES)
            FlushGeoset(&vertices, &indices, &geosets);
    }
    FlushGeoset(&vertices, &indices, &geosets);

    for (const PathObstacle & obstacle : data.obstacles.obstacles) {
        float ground    = GroundAltitude(obstacle.x, obstacle.y);
        float range[2]  = { ground - DEBUG_WALL_HALF, ground };
        geosets.Add(GrBuildCylinderGeoset(Vec2{ obstacle.x, obstacle.y }, obstacle.radius, range,
                                          DEBUG_COLUMN_RINGS));
    }

    TArray<HGrMaterial> materials;
    materials.SetCount(geosets.Count());
    for (HGrMaterial & m : materials)
        m = material;
    HGrModel model = GrModelCreate(geosets.Count(), geosets.Data(), materials.Data(), nullptr, nullptr);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrMaterialClose(material);
    for (HGrGeometry geoset : geosets)
        HandleClose(geoset);
    return model;
}

void PathToggleDebugModel (PathState * path, u32 color) {
    ASSERT(path);
    if (path->debugModel) {
        GrModelClose(path->debugModel);
        path->debugModel = nullptr;
        return;
    }
    if (path->staticData->map.Count())
        path->debugModel = PathBuildDebugModel(path, color);
}

void PathCollectDebugModel (const PathState * path, TArray<HGrModel> * models) {
    ASSERT(path);
    ASSERT(models);
    if (path->debugModel)
        models->Add(path->debugModel);
}
