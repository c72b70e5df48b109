// TrnUpdateWorld: a terrain made from a written payload, driven as the map drives it, and the check that its drawn meshes meet without gaps or cracks.
#pragma once

#include "../../Gr/GrTestBackend.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnUpdate.h"
#include "TrnPayloadWriter.h"

#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <string>
#include <vector>

// Rough ground: hills and a ripple, whole units as the bloater leaves them.
inline std::vector<float> TrnRoughHeights (unsigned chunksX, unsigned chunksY, unsigned seed) {
    const unsigned     w = 32 * chunksX, h = 32 * chunksY;
    std::vector<float> out((size_t)w * h);
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const double z = 600.0 * sin(x * 0.045 + seed) * cos(y * 0.06 + 0.5 * seed) + 90.0 * sin(x * 0.31 + y * 0.23) +
                             (double)((x * 7 + y * 13 + seed * 5) % 17);
            const size_t chunk = (size_t)(y / 32) * chunksX + x / 32;
            out[chunk * 1024 + (y % 32) * 32 + x % 32] = (float)floor(z);
        }
    }
    return out;
}

class TrnUpdateWorld : public ::testing::Test {
protected:
    void SetUp () override {
        m_prev = PropContextGet();
        m_own  = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_own);
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        // Every chunk the terrain asks about is in view.
        MapVisMarkAllVisible();
    }
    void TearDown () override {
        if (m_terrain)
            TrnDestroy(m_terrain);
        m_terrain = nullptr;
        TrnSetDetailLevel(1);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        PropContextSet(m_prev);
        PropContextDestroy(m_own);
    }

    // A terrain of chunksX x chunksY chunks with its north-west corner at
    // (0, 96 * 32 * chunksY): flat at 0, or rough.
    void Make (unsigned chunksX, unsigned chunksY, unsigned radiusChunks, bool rough = false) {
        TrnWTerrain t;
        t.chunksX      = chunksX;
        t.chunksY      = chunksY;
        t.radiusChunks = radiusChunks;
        const std::vector<float> heights = TrnRoughHeights(chunksX, chunksY, 3);
        const std::string        bytes   = rough ? t.Bloated(&heights) : t.Bloated();
        MapParams                params  = {};
        params.x1                        = 3072.0f * (float)chunksX;
        params.y1                        = 3072.0f * (float)chunksY;
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        m_terrain = Terrain(params, 0, (unsigned)bytes.size(), bytes.data(), L"\0", &progress);
        ASSERT_NE(m_terrain, nullptr);
    }

    // A point over chunk (cx, cy), clear of the half-cell lines.
    Vec3 Over (float cx, float cy) const {
        return Vec3{ m_terrain->mapRect.x0 + 3072.0f * cx + 700.0f, m_terrain->mapRect.y1 - 3072.0f * cy - 700.0f,
                     -2500.0f };
    }

    void RunAll () {
        while (m_terrain->taskMgr.total)
            TrnUpdateProcess(m_terrain, 5000000);
    }

    TrnChunk * ChunkAt (unsigned x, unsigned y) {
        return TrnChunkGet(&m_terrain->chunkMgr, Coord2u{ x, y });
    }

    unsigned Queued (unsigned kind) const {
        return m_terrain->taskMgr.queues[kind].count;
    }

    PropContext *          m_prev = nullptr;
    PropContext *          m_own  = nullptr;
    GrTestBackend::Backend m_backend;
    HGrDevice              m_device  = nullptr;
    TrnTerrain *           m_terrain = nullptr;
};

//============================================================================
// The drawn mesh: every quarter of every cell of the chunks that have a
// model lies in exactly one of their triangles, and no triangle's edge runs
// through another triangle's corner.
//============================================================================
struct TrnGridTri {
    int x[3], y[3];     // grid vertices
};

inline bool TrnCollectChunkTris (TrnTerrain * terrain, const TrnChunk * chunk, std::vector<TrnGridTri> * out) {
    if (!chunk->model || !chunk->geoset)
        return false;
    const CGrGeosetData * data = IGrGeosetFromHandle(chunk->geoset)->data;
    const u8 *            verts = data->vertices.Data();
    for (unsigned i = 0; i + 2 < data->indices.Count(); i += 3) {
        TrnGridTri t;
        for (unsigned k = 0; k < 3; ++k) {
            float p[3];
            memcpy(p, verts + (size_t)data->indices[i + k] * data->vertexSize, sizeof(p));
            t.x[k] = (int)lround((p[0] - terrain->mapRect.x0) / 96.0);
            t.y[k] = (int)lround((terrain->mapRect.y1 - p[1]) / 96.0);
        }
        out->push_back(t);
    }
    return true;
}

// Failures (at most a few) described into *what; true when the mesh holds.
inline bool TrnMeshConforms (TrnTerrain * terrain, const Rect2u & rect, std::string * what) {
    const int                w = 32 * (int)terrain->chunks.x, h = 32 * (int)terrain->chunks.y;
    std::vector<TrnGridTri>  tris;
    std::vector<bool>        drawn((size_t)terrain->chunks.x * terrain->chunks.y);
    for (unsigned cy = rect.y0; cy < rect.y1; ++cy)
        for (unsigned cx = rect.x0; cx < rect.x1; ++cx)
            if (const TrnChunk * chunk = TrnChunkGet(&terrain->chunkMgr, Coord2u{ cx, cy }))
                drawn[cy * terrain->chunks.x + cx] = TrnCollectChunkTris(terrain, chunk, &tris);

    std::vector<u8>   cover((size_t)4 * w * h);
    std::vector<bool> vertex((size_t)(w + 1) * (h + 1));
    static const int  s_quarter[4][2] = { { 2, 1 }, { 3, 2 }, { 2, 3 }, { 1, 2 } };
    for (const TrnGridTri & t : tris) {
        for (unsigned k = 0; k < 3; ++k) {
            if (t.x[k] < 0 || t.y[k] < 0 || t.x[k] > w || t.y[k] > h) {
                *what = "a vertex lies off the grid";
                return false;
            }
            vertex[(size_t)t.y[k] * (w + 1) + t.x[k]] = true;
        }
        const int x0 = std::min({ t.x[0], t.x[1], t.x[2] }), x1 = std::max({ t.x[0], t.x[1], t.x[2] });
        const int y0 = std::min({ t.y[0], t.y[1], t.y[2] }), y1 = std::max({ t.y[0], t.y[1], t.y[2] });
        for (int cy = y0; cy < y1; ++cy) {
            for (int cx = x0; cx < x1; ++cx) {
                for (unsigned q = 0; q < 4; ++q) {
                    const int px = 4 * cx + s_quarter[q][0], py = 4 * cy + s_quarter[q][1];
                    int       sign = 0;
                    bool      inside = true;
                    for (unsigned k = 0; k < 3 && inside; ++k) {
                        const int ax = 4 * t.x[k], ay = 4 * t.y[k];
                        const int bx = 4 * t.x[(k + 1) % 3], by = 4 * t.y[(k + 1) % 3];
                        const int s  = (bx - ax) * (py - ay) - (by - ay) * (px - ax) > 0 ? 1 : -1;
                        if (!sign)
                            sign = s;
                        inside = s == sign;
                    }
                    if (inside && cover[((size_t)cy * w + cx) * 4 + q] < 255)
                        ++cover[((size_t)cy * w + cx) * 4 + q];
                }
            }
        }
    }
    char line[160];
    for (int cy = 0; cy < h; ++cy) {
        for (int cx = 0; cx < w; ++cx) {
            const bool want = drawn[(cy / 32) * terrain->chunks.x + cx / 32];
            for (unsigned q = 0; q < 4; ++q) {
                const unsigned n = cover[((size_t)cy * w + cx) * 4 + q];
                if (n != (want ? 1u : 0u)) {
                    snprintf(line, sizeof(line), "cell (%d, %d) quarter %u covered %u times", cx, cy, q, n);
                    *what = line;
                    return false;
                }
            }
        }
    }
    for (const TrnGridTri & t : tris) {
        for (unsigned k = 0; k < 3; ++k) {
            const int ax = t.x[k], ay = t.y[k], bx = t.x[(k + 1) % 3], by = t.y[(k + 1) % 3];
            const int n = std::max(abs(bx - ax), abs(by - ay));
            if (!n)
                continue;
            const int sx = (bx - ax) / n, sy = (by - ay) / n;
            for (int i = 1; i < n; ++i) {
                if (vertex[(size_t)(ay + i * sy) * (w + 1) + ax + i * sx]) {
                    snprintf(line, sizeof(line), "vertex (%d, %d) inside the edge (%d, %d)-(%d, %d)", ax + i * sx,
                             ay + i * sy, ax, ay, bx, by);
                    *what = line;
                    return false;
                }
            }
        }
    }
    return true;
}
