// GrMeshReduce: lower-detail index lists of a triangle mesh by repeated edge collapse.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Services/MeshReduce/GrMeshAdj.h"

// Both entries take the vertices in vertexFormat (positions first; the first
// texture-coordinate set, when the format has one, prices texture
// stretching), the triangle list, the vertices that must stay where they are,
// and the adjacency MeshReduceBuildAdjacency made for the same mesh. Boundary
// and seam edges are held in place by constraint planes weighted by
// boundaryWeight and seamWeight. Vertices are never moved or made: the
// surviving triangles' indices, winding kept, are appended to *out.

// Collapses edges, cheapest first, while the cheapest costs less than maxCost.
void MeshReduceRun (GrFvf vertexFormat, u32 vertexCount, const void * vertices, u32 indexCount, const u16 * indices,
                    u32 lockedCount, const u16 * locked, const MeshAdjacency & adjacency, float maxCost,
                    float boundaryWeight, float seamWeight, TArray<u16> * out);

// Collapses edges, cheapest first, at most (indexCount / 3 - targetTriangles) / 2
// times (a target above the triangle count sets no limit).
void MeshReduceCloth (GrFvf vertexFormat, u32 vertexCount, const void * vertices, u32 indexCount,
                      const u16 * indices, u32 lockedCount, const u16 * locked, const MeshAdjacency & adjacency,
                      u32 targetTriangles, float boundaryWeight, float seamWeight, TArray<u16> * out);
