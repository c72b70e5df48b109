// GrMeshAdj: triangle neighbours of an index list, by shared indices and by welded positions, for mesh reduction.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Filled by MeshReduceBuildAdjacency; the caller owns it. Entry 3t + k of
// both neighbour arrays names the triangle across the edge from corner k to
// corner (k + 1) mod 3 of triangle t, or -1 when there is none.
struct MeshAdjacency {
    TArray<i32> indexAdjacency;     // neighbours sharing the edge's two vertex indices
    TArray<i32> positionAdjacency;  // neighbours sharing the edge's two welded positions
    // Groups of two or more vertices at one welded position, one after the
    // other: the vertex count, then the vertices from the highest index down.
    TArray<u16> sharedGroups;
};

// What MeshReduceBuildAdjacency made of a mesh.
enum MeshAdjResult {
    // Every directed edge between welded positions belongs to one triangle.
    MESH_ADJ_MANIFOLD,
    // Some directed edge between welded positions belongs to more than one
    // triangle: the mesh is not a consistently wound manifold there.
    MESH_ADJ_SHARED_EDGE,
    // An index names no vertex. Meshes come from model files, so this is
    // logged at Error and the result's arrays are left empty: the caller
    // must not reduce the mesh, and refuses its model.
    MESH_ADJ_REFUSED,
};

// Vertices are vertexSize bytes apart and begin with three floats of
// position; vertices closer than epsilon weld into one position.
MeshAdjResult MeshReduceBuildAdjacency (u32 vertexSize, u32 vertexCount, const void * vertex, u32 indexCount,
                                        const u16 * index, float epsilon, MeshAdjacency * result);
