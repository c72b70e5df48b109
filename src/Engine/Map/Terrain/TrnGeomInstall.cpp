// TrnGeomInstall: a chunk's pending geometry, material and indices installed into its render model, and its border debug model.
#include "Engine/Map/Terrain/TrnGeom.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"

#include <string.h>

#define CELL_UNITS          96.0f
#define TERRAIN_SORT_GROUP  5

// The border ridges: half their width across the line, and their rise.
#define RIDGE_HALF_WIDTH    12.0f
#define RIDGE_RISE          50.0f
#define RIDGE_SEGMENTS      32
#define RIDGE_VERTS         6
#define RIDGE_INDICES       12
#define BORDER_COLOR        0x6000FF00u
#define MIDLINE_COLOR       0x600F0FFFu

static inline bool KindIsHighDetail (u32 flags, u32 kindFlag) {
    return (flags & kindFlag) != 0;
}

static void Release (HandleRec ** handle) {
    *handle = HandleCloseSafe(*handle);
}

// The fixed quads every high-detail geoset is made with.
static const u16 * QuadIndices () {
    static u16  s_quads[TRN_QUAD_INDICES];
    static bool s_filled = false;
    if (!s_filled) {
        TrnQuadIndicesFill(s_quads);
        s_filled = true;
    }
    return s_quads;
}

bool TrnChunkKeepGeoset (TrnChunk * chunk, u32 count, u32 fvf, const void * vertices) {
    if (chunk->pendingGeoset || !chunk->geoset || !chunk->model)
        return false;
    const bool high = chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL);
    if (KindIsHighDetail(chunk->flags, CHUNK_FLAG_MODEL_HIGH_DETAIL) != high ||
        KindIsHighDetail(chunk->flags, CHUNK_FLAG_GEOSET_HIGH_DETAIL) != high)
        return false;
    GrGeosetView data;
    if (!GrGeosetGetView(chunk->geoset, &data))
        return false;
    if (data.vertexFvf != fvf || data.vertexCount != count || data.vertexBytes != count * data.vertexSize)
        return false;
    if (memcmp(data.vertices, vertices, data.vertexBytes))
        return false;
    // A high-detail geoset draws its own quads, never an index array of the
    // level of detail: they must be those it was made with.
    if (high && (data.indexCount != TRN_QUAD_INDICES || data.usedVertexCount != count ||
                 memcmp(data.indices, QuadIndices(), TRN_QUAD_INDICES * sizeof(u16))))
        return false;
    chunk->geosetKept = true;
    chunk->flags      = (chunk->flags & ~CHUNK_FLAG_GEOSET_HIGH_DETAIL) | (high ? CHUNK_FLAG_GEOSET_HIGH_DETAIL : 0);
    return true;
}

// The geoset the Build would have made had it not kept the installed one:
// the same vertices, the fixed quads for high detail, no indices otherwise.
static HandleRec * FreshCopy (HandleRec * geoset, bool high) {
    GrGeosetView data;
    bool         held = GrGeosetGetView(geoset, &data);
    ASSERT(held); // a kept geoset was compared through its view
    if (!high)
        return GrGeosetCreate(data.vertexCount, data.vertexFvf, data.vertices, 0, nullptr, 0);
    u8 * vertices = (u8 *)MEM_ALLOC(data.vertexBytes);
    memcpy(vertices, data.vertices, data.vertexBytes);
    u16 * quads = (u16 *)MEM_ALLOC(TRN_QUAD_INDICES * sizeof(u16));
    memcpy(quads, QuadIndices(), TRN_QUAD_INDICES * sizeof(u16));
    return GrGeosetCreate(data.vertexCount, data.vertexFvf, vertices, TRN_QUAD_INDICES, quads,
                          GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
}

// A kept geoset installs as its fresh copy would: the border model goes and
// a level-of-detail geoset is left without indices until new ones come. Only
// a model that must be rebuilt around a material of the other kind needs the
// copy itself.
static void InstallKept (TrnChunk * chunk) {
    chunk->geosetKept = false;
    if (chunk->pendingGeoset)
        return;
    const bool high     = KindIsHighDetail(chunk->flags, CHUNK_FLAG_GEOSET_HIGH_DETAIL);
    const bool rebuilds = !chunk->model || !chunk->geoset ||
                          high != KindIsHighDetail(chunk->flags, CHUNK_FLAG_MODEL_HIGH_DETAIL) ||
                          (chunk->pendingMaterial &&
                           KindIsHighDetail(chunk->flags, CHUNK_FLAG_MATERIAL_HIGH_DETAIL) != high);
    if (rebuilds) {
        if (chunk->geoset)
            chunk->pendingGeoset = FreshCopy(chunk->geoset, high);
        return;
    }
    Release(&chunk->debugModel);
    if (!high && !chunk->m_indexBuffer.indices) {
        GrGeosetView data;
        if (GrGeosetGetView(chunk->geoset, &data) && (data.indexCount || data.usedVertexCount != data.vertexCount))
            GrGeosetSetIndices(chunk->geoset, 0, nullptr, data.vertexCount, 0);
    }
}

// Whether the (one-group) geoset already holds exactly what setting these
// indices would leave in it. A retexture triangulates a chunk as before:
// new data with the same indices would copy every vertex and only make the
// devices drop their buffers.
static bool HoldsIndices (HandleRec * geoset, const TrnIndexBuffer & buffer) {
    GrGeosetView data;
    if (!GrGeosetGetView(geoset, &data))
        return false;
    if (data.groupCount != 1 || data.groupVertexCounts != 1 || data.badIndexLogged ||
        data.usedVertexCount != buffer.vertsUsed || data.indexCount != buffer.count)
        return false;
    return !memcmp(data.indices, buffer.indices, (size_t)buffer.count * sizeof(u16));
}

void TrnChunkInstall (TrnChunk * chunk, TrnTerrain * terrain) {
    if (chunk->geosetKept)
        InstallKept(chunk);
    const bool modelHigh = KindIsHighDetail(chunk->flags, CHUNK_FLAG_MODEL_HIGH_DETAIL);
    bool       rebuild   = false;

    if (chunk->pendingGeoset) {
        Release(&chunk->debugModel);
        if (chunk->model && KindIsHighDetail(chunk->flags, CHUNK_FLAG_GEOSET_HIGH_DETAIL) == modelHigh) {
            Release(&chunk->geoset);
            chunk->geoset        = chunk->pendingGeoset;
            chunk->pendingGeoset = nullptr;
            GrModelSetSubmodelGeometry(chunk->model, 0, chunk->geoset);
        }
        else
            rebuild = true;
    }
    if (chunk->pendingMaterial) {
        if (chunk->model && KindIsHighDetail(chunk->flags, CHUNK_FLAG_MATERIAL_HIGH_DETAIL) == modelHigh) {
            Release(&chunk->material);
            chunk->material        = chunk->pendingMaterial;
            chunk->pendingMaterial = nullptr;
            GrModelSetSubmodelMaterial(chunk->model, 0, chunk->material);
        }
        else
            rebuild = true;
    }
    // A new kind of geometry needs a new model, once both its halves are here.
    if (rebuild && chunk->pendingGeoset && chunk->pendingMaterial) {
        const bool high = KindIsHighDetail(chunk->flags, CHUNK_FLAG_GEOSET_HIGH_DETAIL);
        if (high == KindIsHighDetail(chunk->flags, CHUNK_FLAG_MATERIAL_HIGH_DETAIL)) {
            Release(&chunk->geoset);
            Release(&chunk->material);
            Release(&chunk->model);
            chunk->geoset          = chunk->pendingGeoset;
            chunk->material        = chunk->pendingMaterial;
            chunk->pendingGeoset   = nullptr;
            chunk->pendingMaterial = nullptr;
            chunk->model           = GrModelCreate(1, &chunk->geoset, &chunk->material, nullptr, nullptr);
            GrTransformSetIdentity(GR_TRANSFORM_WORLD);
            GrModelSetWorldTransform(chunk->model, 0);
            GrModelSetSortGroup(chunk->model, TERRAIN_SORT_GROUP);
            if (high)
                chunk->flags |= CHUNK_FLAG_MODEL_HIGH_DETAIL;
            else
                chunk->flags &= ~CHUNK_FLAG_MODEL_HIGH_DETAIL;
        }
    }

    // A level-of-detail index array never goes into high-detail geometry,
    // whose indices are fixed.
    if (chunk->m_indexBuffer.indices) {
        if ((chunk->flags & (CHUNK_FLAG_HIGH_DETAIL | CHUNK_FLAG_MODEL_HIGH_DETAIL)) || !chunk->geoset)
            MemFree(chunk->m_indexBuffer.indices);
        else if (HoldsIndices(chunk->geoset, chunk->m_indexBuffer)) {
            MemFree(chunk->m_indexBuffer.indices);
            chunk->triangleCount = chunk->m_indexBuffer.count / 3;
        }
        else {
            GrGeosetSetIndices(chunk->geoset, chunk->m_indexBuffer.count, chunk->m_indexBuffer.indices,
                               chunk->m_indexBuffer.vertsUsed, GR_GEOSET_OWN_INDICES);
            chunk->triangleCount = chunk->m_indexBuffer.count / 3;
        }
        chunk->m_indexBuffer.indices = nullptr;
    }
    chunk->flags &= ~(CHUNK_FLAG_HIGH_DETAIL_PENDING | CHUNK_FLAG_AWAITING_INSTALL);

    // A map-wide overlay texture is placed by the chunk's share of the map.
    HGrTexture overlay;
    if (chunk->model && TrnTexGetDisplayMode(terrain, &overlay) == 1) {
        const float nx = (float)terrain->chunks.x, ny = (float)terrain->chunks.y;
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0,
                             Vec3{ (float)chunk->coord.x / nx - (1.0f / nx) * 0.015625f,
                                   (float)chunk->coord.y / ny - (1.0f / ny) * 0.015625f, 0.0f });
        GrTransformScaleNonUniform(GR_TRANSFORM_TEXTURE0, Vec3{ 1.0f / nx, 1.0f / ny, 0.0f });
        GrModelSetTextureTransform(chunk->model, 0);
    }
}

//============================================================================
// Border debug model
//============================================================================
static Vec3 GridPoint (TrnTerrain * terrain, unsigned x, unsigned y) {
    return Vec3{ terrain->mapRect.x0 + (float)x * CELL_UNITS, terrain->mapRect.y1 - (float)y * CELL_UNITS,
                 TrnMapHeight(&terrain->mapMgr, x, y) };
}

// A ridge along 32 cell edges from grid vertex (x, y) in steps (dx, dy): per
// segment two raised rails either side of the line and the line itself.
static void AppendRidge (TrnTerrain * terrain, unsigned x, unsigned y, unsigned dx, unsigned dy, Vec3 * verts,
                         u16 * indices, unsigned * vertCount, unsigned * indexCount) {
    // Across a row the rails lie apart in world y, across a column in x.
    const Vec3 across = dx ? Vec3{ 0.0f, RIDGE_HALF_WIDTH, 0.0f } : Vec3{ RIDGE_HALF_WIDTH, 0.0f, 0.0f };
    for (unsigned s = 0; s < RIDGE_SEGMENTS; ++s) {
        const Vec3 a = GridPoint(terrain, x + s * dx, y + s * dy);
        const Vec3 b = GridPoint(terrain, x + (s + 1) * dx, y + (s + 1) * dy);
        Vec3 *     v = verts + *vertCount;
        v[0]         = Vec3{ a.x + across.x, a.y + across.y, a.z - RIDGE_RISE };
        v[1]         = Vec3{ a.x - across.x, a.y - across.y, a.z - RIDGE_RISE };
        v[2]         = Vec3{ b.x - across.x, b.y - across.y, b.z - RIDGE_RISE };
        v[3]         = Vec3{ b.x + across.x, b.y + across.y, b.z - RIDGE_RISE };
        v[4]         = a;
        v[5]         = b;
        static const u16 s_tris[RIDGE_INDICES] = { 4, 2, 1, 4, 5, 2, 4, 3, 5, 4, 0, 3 };
        for (unsigned i = 0; i < RIDGE_INDICES; ++i)
            indices[*indexCount + i] = (u16)(*vertCount + s_tris[i]);
        *vertCount += RIDGE_VERTS;
        *indexCount += RIDGE_INDICES;
    }
}

// One geoset of lineCount ridges; the geoset owns both arrays.
static HandleRec * RidgeGeoset (TrnTerrain * terrain, unsigned lineCount, const unsigned (*lines)[4]) {
    const unsigned maxVerts = lineCount * RIDGE_SEGMENTS * RIDGE_VERTS;
    Vec3 *         verts    = (Vec3 *)MEM_ALLOC(maxVerts * sizeof(Vec3));
    u16 *          indices  = (u16 *)MEM_ALLOC(lineCount * RIDGE_SEGMENTS * RIDGE_INDICES * sizeof(u16));
    unsigned       vertCount = 0, indexCount = 0;
    for (unsigned i = 0; i < lineCount; ++i)
        AppendRidge(terrain, lines[i][0], lines[i][1], lines[i][2], lines[i][3], verts, indices, &vertCount,
                    &indexCount);
    return GrGeosetCreate(vertCount, GR_FVF_POSITION, verts, indexCount, indices,
                          GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
}

static HandleRec * SolidMaterial (u32 argb) {
    HGrTexture  texture = GrBuildSolidColorTexture(&argb);
    const i32   op      = 7;
    HGrMaterial mat     = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0xC0, 0);
    HandleClose(texture);
    return mat;
}

HandleRec * TrnChunkBuildBorderModel (TrnChunk * chunk, TrnTerrain * terrain) {
    if (!TrnTexGetDebugDisplay(terrain)) {
        Release(&chunk->debugModel);
        return nullptr;
    }
    if (chunk->debugModel)
        return chunk->debugModel;

    const unsigned x = CHUNK_SIZE * chunk->coord.x, y = CHUNK_SIZE * chunk->coord.y;
    const unsigned cx = chunk->coord.x, cy = chunk->coord.y, nx = terrain->chunks.x, ny = terrain->chunks.y;
    HGrGeometry    geosets[3];
    HGrMaterial    materials[3];
    unsigned       count = 0;

    // The top row and the left column of the chunk.
    const unsigned border[2][4] = { { x, y, 1, 0 }, { x, y, 0, 1 } };
    geosets[count]   = RidgeGeoset(terrain, 2, border);
    materials[count] = SolidMaterial(BORDER_COLOR);
    ++count;
    // Middle lines of the chunks one in from the terrain's sides.
    if ((cy == 1 || cy + 2 == ny) && cx > 0 && cx + 1 < nx) {
        const unsigned row[1][4] = { { x, y + CHUNK_SIZE / 2, 1, 0 } };
        geosets[count]   = RidgeGeoset(terrain, 1, row);
        materials[count] = SolidMaterial(MIDLINE_COLOR);
        ++count;
    }
    if ((cx == 1 || cx + 2 == nx) && cy > 0 && cy + 1 < ny) {
        const unsigned column[1][4] = { { x + CHUNK_SIZE / 2, y, 0, 1 } };
        geosets[count]   = RidgeGeoset(terrain, 1, column);
        materials[count] = SolidMaterial(MIDLINE_COLOR);
        ++count;
    }

    chunk->debugModel = GrModelCreate(count, geosets, materials, nullptr, nullptr);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(chunk->debugModel, 0);
    for (unsigned i = 0; i < count; ++i) {
        HandleClose(geosets[i]);
        HandleClose(materials[i]);
    }
    return chunk->debugModel;
}
