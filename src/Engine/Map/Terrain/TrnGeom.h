// TrnGeom: chunk geometry: level-of-detail and high-detail vertex buffers, normals, peaks, installation and the border debug model.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnTables.h"

struct HandleRec;
struct TrnChunk;
struct TrnTerrain;

// Graphics vertex formats of the two meshes.
#define TRN_FVF_LOD             0x105   // position, normal, one coordinate pair
#define TRN_FVF_HIGH_DETAIL     0xF05   // position, normal, four coordinate pairs

#define TRN_HIGH_DETAIL_VERTS   4096    // four per cell

// Vertex format 0x105: one per grid vertex, in bintree vertex order.
struct TrnLodVertex {
    Vec3  position;
    Vec3  normal;       // not normalised
    float u, v;         // over the chunk
};
static_assert(sizeof(TrnLodVertex) == 32, "level-of-detail vertex");

// Vertex format 0xF05: four per cell, corners top-left, top-right,
// bottom-left, bottom-right.
struct TrnHighVertex {
    Vec3  position;
    Vec3  normal;
    float layers[6];    // the three tile layers' coordinate pairs
    float u, v;         // over the chunk
};
static_assert(sizeof(TrnHighVertex) == 56, "high-detail vertex");

// The Build task's work area: the level-of-detail vertices of the chunk it
// last filled them for, and a high-detail buffer until its geoset takes it.
struct TrnGeoWork {
    TrnLodVertex    lodVerts[TRN_TABLE_VERTS];
    Coord2u         lodCoord;
    bool            lodFilled;
    TrnHighVertex * highVerts;  // MemAlloc'd, TRN_HIGH_DETAIL_VERTS
};

void TrnGeoWorkInit (TrnGeoWork * work);
void TrnGeoWorkFree (TrnGeoWork * work);

// Fills the level-of-detail vertices unless they hold this chunk already.
void TrnGeoBuildLodVertices (TrnGeoWork * work, TrnTerrain * terrain, const Coord2u & coord);
// A new high-detail buffer in work->highVerts (the previous one freed).
void TrnGeoBuildHighVertices (TrnGeoWork * work, TrnTerrain * terrain, const Coord2u & coord);
// ((hR - hL) / 96, (hU - hD) / 96, -2) at grid vertex (x, y); a missing
// neighbour beyond the grid is the vertex itself.
void TrnGeoVertexNormal (TrnTerrain * terrain, const Coord2u & vertex, Vec3 * normal);

// The lowest vertex of each box into the chunk's peak field, and the
// chunk's height range.
void TrnChunkComputePeaks (TrnTerrain * terrain, const Coord2u & coord);

// Installs the pending geoset, material and index array into the chunk's
// render model, rebuilding the model when the geometry kind changed.
void TrnChunkInstall (TrnChunk * chunk, TrnTerrain * terrain);

// For a Build about to make the chunk's geoset of count vertices in format
// fvf: true when nothing is pending, the installed geoset already holds
// exactly these vertices (and, high detail, the fixed quads) and its model is
// of the same kind. The chunk then keeps that geoset instead of a pending
// copy (geosetKept, and the geoset's kind flag set as the setter sets it),
// so that a retexture does not rebuild the model's bounds from every vertex.
bool TrnChunkKeepGeoset (TrnChunk * chunk, u32 count, u32 fvf, const void * vertices);

// The chunk's border debug model while the terrain's debug display is on,
// built when first asked; null (and released) while it is off.
HandleRec * TrnChunkBuildBorderModel (TrnChunk * chunk, TrnTerrain * terrain);
