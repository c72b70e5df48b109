// TrnGeom: the chunks' vertex buffers of both kinds, their normals from the height grid, and the boxes' lowest vertices.
#include "Engine/Map/Terrain/TrnGeom.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/TileGrid.h"
#include "Base/Services/Space.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"

#include <math.h>
#include <string.h>

#define CELL_UNITS  96.0f
#define GRID        TRN_TABLE_GRID

static inline float Height (TrnTerrain * terrain, unsigned x, unsigned y) {
    return TrnMapHeight(&terrain->mapMgr, x, y);
}

void TrnGeoWorkInit (TrnGeoWork * work) {
    work->lodCoord  = Coord2u{};
    work->lodFilled = false;
    work->highVerts = nullptr;
}

void TrnGeoWorkFree (TrnGeoWork * work) {
    MemFree(work->highVerts);
    work->highVerts = nullptr;
    work->lodFilled = false;
}

void TrnGeoVertexNormal (TrnTerrain * terrain, const Coord2u & vertex, Vec3 * normal) {
    const unsigned x = vertex.x, y = vertex.y;
    ASSERT(x <= terrain->dims.x && y <= terrain->dims.y);
    const float h  = Height(terrain, x, y);
    const float hR = x < terrain->dims.x ? Height(terrain, x + 1, y) : h;
    const float hL = x > 0 ? Height(terrain, x - 1, y) : h;
    const float hU = y > 0 ? Height(terrain, x, y - 1) : h;
    const float hD = y < terrain->dims.y ? Height(terrain, x, y + 1) : h;
    *normal        = Vec3{ (hR - hL) / CELL_UNITS, (hU - hD) / CELL_UNITS, -2.0f };
}

void TrnGeoBuildLodVertices (TrnGeoWork * work, TrnTerrain * terrain, const Coord2u & coord) {
    if (work->lodFilled && work->lodCoord.x == coord.x && work->lodCoord.y == coord.y)
        return;
    const unsigned gx = CHUNK_SIZE * coord.x, gy = CHUNK_SIZE * coord.y;
    float          y  = terrain->mapRect.y1 - (float)gy * CELL_UNITS;
    for (unsigned r = 0; r < GRID; ++r, y -= CELL_UNITS) {
        float x = terrain->mapRect.x0 + (float)gx * CELL_UNITS;
        for (unsigned c = 0; c < GRID; ++c, x += CELL_UNITS) {
            TrnLodVertex & v = work->lodVerts[s_vertLookup[r * GRID + c]];
            v.position       = Vec3{ x, y, Height(terrain, gx + c, gy + r) };
            TrnGeoVertexNormal(terrain, Coord2u{ gx + c, gy + r }, &v.normal);
            v.u = s_texCoord[c];
            v.v = s_texCoord[r];
        }
    }
    work->lodCoord  = coord;
    work->lodFilled = true;
}

static u8 TileIndex (TrnTerrain * terrain, unsigned x, unsigned y) {
    return *TileGridCell(&terrain->mapMgr.tileIndex, x, y);
}

void TrnGeoBuildHighVertices (TrnGeoWork * work, TrnTerrain * terrain, const Coord2u & coord) {
    MemFree(work->highVerts);
    work->highVerts = (TrnHighVertex *)MEM_ALLOC(TRN_HIGH_DETAIL_VERTS * sizeof(TrnHighVertex));
    TrnTexState * tex = &terrain->texturing;
    TrnTexCornerCodes(tex, terrain, coord);
    TrnTexSeedChunk(tex, coord);

    const unsigned  gx = CHUNK_SIZE * coord.x, gy = CHUNK_SIZE * coord.y;
    TrnHighVertex * v  = work->highVerts;
    for (unsigned r = 0; r < CHUNK_SIZE; ++r) {
        for (unsigned c = 0; c < CHUNK_SIZE; ++c, v += 4) {
            const unsigned X = gx + c, Y = gy + r;
            const float    x = terrain->mapRect.x0 + (float)X * CELL_UNITS;
            const float    y = terrain->mapRect.y1 - (float)Y * CELL_UNITS;
            v[0].position    = Vec3{ x, y, Height(terrain, X, Y) };
            v[1].position    = Vec3{ x + CELL_UNITS, y, Height(terrain, X + 1, Y) };
            v[2].position    = Vec3{ x, y - CELL_UNITS, Height(terrain, X, Y + 1) };
            v[3].position    = Vec3{ x + CELL_UNITS, y - CELL_UNITS, Height(terrain, X + 1, Y + 1) };
            const u8 tiles[4] = { TileIndex(terrain, X, Y), TileIndex(terrain, X + 1, Y), TileIndex(terrain, X, Y + 1),
                                  TileIndex(terrain, X + 1, Y + 1) };
            TrnTexBlendHiTile(tex, terrain, tiles, tex->cornerCodes[r * CHUNK_SIZE + c],
                              TrnTexTileVariation(terrain, X, Y), v);
            const float u0 = (float)c / 32.0f, u1 = (float)(c + 1) / 32.0f;
            const float v0 = (float)r / 32.0f, v1 = (float)(r + 1) / 32.0f;
            v[0].u = u0, v[0].v = v0;
            v[1].u = u1, v[1].v = v0;
            v[2].u = u0, v[2].v = v1;
            v[3].u = u1, v[3].v = v1;
        }
    }

    // Each grid vertex's normal once, then copied to the cells' corners.
    Vec3 * normals = (Vec3 *)SpaceAlloc(GRID * GRID * sizeof(Vec3), false);
    for (unsigned r = 0; r < GRID; ++r) {
        for (unsigned c = 0; c < GRID; ++c)
            TrnGeoVertexNormal(terrain, Coord2u{ gx + c, gy + r }, &normals[r * GRID + c]);
    }
    v = work->highVerts;
    for (unsigned r = 0; r < CHUNK_SIZE; ++r) {
        for (unsigned c = 0; c < CHUNK_SIZE; ++c, v += 4) {
            v[0].normal = normals[r * GRID + c];
            v[1].normal = normals[r * GRID + c + 1];
            v[2].normal = normals[(r + 1) * GRID + c];
            v[3].normal = normals[(r + 1) * GRID + c + 1];
        }
    }
    SpaceFree(normals);
}

//============================================================================
// Peaks
//============================================================================
void TrnChunkComputePeaks (TrnTerrain * terrain, const Coord2u & coord) {
    TrnChunk * chunk = TrnChunkGet(&terrain->chunkMgr, coord);
    ASSERT(chunk);
    u16   peak[TRN_TABLE_PARENT_BOXES];
    float lowest[TRN_TABLE_PARENT_BOXES];
    float largest = -INFINITY, smallest = INFINITY;

    const unsigned gx = CHUNK_SIZE * coord.x, gy = CHUNK_SIZE * coord.y;
    // Boxes of size 2: the first strictly smaller height of their 3 x 3
    // vertices. Heights that are no number never win, so a box of them
    // keeps its first vertex.
    for (unsigned b = 85; b < TRN_TABLE_PARENT_BOXES; ++b) {
        const TrnBoxCoord o = s_boxOrigin[b];
        float             m = INFINITY;
        u16               id = (u16)s_vertLookup[o.y * GRID + o.x];
        for (unsigned i = 0; i <= 2; ++i) {
            for (unsigned j = 0; j <= 2; ++j) {
                const float h = Height(terrain, gx + o.x + j, gy + o.y + i);
                if (h < m) {
                    m  = h;
                    id = (u16)s_vertLookup[(o.y + i) * GRID + o.x + j];
                }
                if (h > largest)
                    largest = h;
                if (h < smallest)
                    smallest = h;
            }
        }
        peak[b]   = id;
        lowest[b] = m;
    }
    // Above them, level by level, the child with the strictly lowest minimum.
    static const unsigned s_levelFirst[5] = { 0, 1, 5, 21, 85 };
    for (int level = 3; level >= 0; --level) {
        for (unsigned b = s_levelFirst[level]; b < s_levelFirst[level + 1]; ++b) {
            unsigned best = 4 * b + 1;
            for (unsigned child = 4 * b + 2; child <= 4 * b + 4; ++child) {
                if (lowest[child] < lowest[best])
                    best = child;
            }
            peak[b]   = peak[best];
            lowest[b] = lowest[best];
        }
    }
    memcpy(chunk->m_peakField, peak, sizeof(peak));

    const unsigned index = coord.y * terrain->chunks.x + coord.x;
    ASSERT(index < terrain->mapMgr.ranges.Count());
    terrain->mapMgr.ranges[index].min = smallest;
    terrain->mapMgr.ranges[index].max = largest;
}
