// TrnQueryWorld: a terrain imported from the test writer's payload, with chunk objects meshed by the real decimation, and the drawn mesh read back for references.
#pragma once

#include "../../Gr/GrTestBackend.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnStitch.h"
#include "Engine/Map/Terrain/TrnTables.h"
#include "TrnPayloadWriter.h"
#include "TrnQueryRef.h"

#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <math.h>
#include <random>
#include <vector>

class TrnQueryWorld : public ::testing::Test {
protected:
    // The map rectangle's north-west corner.
    static constexpr float kX0 = -1536.0f;
    static constexpr float kY1 = 3072.0f;

    void SetUp () override {
        m_prev = PropContextGet();
        m_own  = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_own);
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown () override {
        if (m_terrain)
            TrnDestroy(m_terrain);
        m_terrain = nullptr;
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        PropContextSet(m_prev);
        PropContextDestroy(m_own);
    }

    // A terrain of nx x ny chunks whose vertex (c, r) has z(c, r), through
    // the Bloated payload; every chunk counts as built.
    void Make (unsigned nx, unsigned ny, const std::function<float(unsigned, unsigned)> & z, u32 flags = 0) {
        if (m_terrain)
            TrnDestroy(m_terrain);
        TrnWTerrain t;
        t.chunksX = nx;
        t.chunksY = ny;
        std::vector<float> heights(t.Cells());
        for (unsigned i = 0; i < nx * ny; ++i)
            for (unsigned r = 0; r < 32; ++r)
                for (unsigned c = 0; c < 32; ++c)
                    heights[i * 1024 + r * 32 + c] = z(32 * (i % nx) + c, 32 * (i / nx) + r);
        const std::string bloated = t.Bloated(&heights);
        MapParams         params  = {};
        params.x0 = kX0;
        params.y1 = kY1;
        params.x1 = kX0 + 3072.0f * (float)nx;
        params.y0 = kY1 - 3072.0f * (float)ny;
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        m_terrain = Terrain(params, flags, (unsigned)bloated.size(), bloated.data(), L"", &progress);
        ASSERT_NE(m_terrain, nullptr);
        m_terrain->update.builtRect = Rect2u{ 0, 0, nx, ny };
    }

    // Random heights in [-spread, spread] from a fixed seed.
    void MakeRough (unsigned nx, unsigned ny, unsigned seed, float spread, u32 flags = 0) {
        std::mt19937                          rng(seed);
        std::uniform_real_distribution<float> h(-spread, spread);
        std::vector<float>                    z((32 * nx) * (32 * ny));
        for (float & v : z)
            v = h(rng);
        const unsigned w = 32 * nx;
        Make(nx, ny, [&](unsigned c, unsigned r) { return z[r * w + c]; }, flags);
    }

    float H (unsigned c, unsigned r) { return TrnMapHeight(&m_terrain->mapMgr, c, r); }
    double X (unsigned c) const { return (double)kX0 + 96.0 * c; }
    double Y (unsigned r) const { return (double)kY1 - 96.0 * r; }

    // Chunk objects for the chunks of rect, built and meshed for a camera
    // as the decimate task meshes them; full splits every box.
    void Mesh (const Rect2u & rect, const Vec3 & camera, bool full = false) {
        TrnChunkMgr & mgr = m_terrain->chunkMgr;
        for (u32 y = rect.y0; y < rect.y1; ++y)
            for (u32 x = rect.x0; x < rect.x1; ++x) {
                const Coord2u coord = { x, y };
                TrnChunk *    chunk = TrnChunkGetOrCreate(&mgr, coord);
                TrnChunkSetOrigin(chunk, coord, m_terrain->mapRect);
                const float corners[4] = { H(32 * x, 32 * y), H(32 * x + 32, 32 * y), H(32 * x, 32 * y + 32),
                                           H(32 * x + 32, 32 * y + 32) };
                TrnChunkSetCorners(chunk, corners);
                TrnChunkComputeErrors(m_terrain, coord);
                TrnChunkComputePeaks(m_terrain, coord);
                chunk->flags |= CHUNK_FLAG_BUILT;
                if (full)
                    chunk->flags |= CHUNK_FLAG_FULL_SPLIT;
            }
        for (u32 y = rect.y0; y < rect.y1; ++y)
            for (u32 x = rect.x0; x < rect.x1; ++x)
                TrnChunkLinkNeighbours(m_terrain, m_terrain->chunks, Coord2u{ x, y });
        TArray<TrnChunkCoord> triQueue;
        TArray<TrnSendEntry>  sendQueue;
        for (u32 y = rect.y0; y < rect.y1; ++y)
            for (u32 x = rect.x0; x < rect.x1; ++x)
                TrnChunkPredecimate(TrnChunkGet(&mgr, Coord2u{ x, y }), camera, &triQueue);
        // A new chunk is triangulated once whether or not its boxes changed.
        for (u32 y = rect.y0; y < rect.y1; ++y)
            for (u32 x = rect.x0; x < rect.x1; ++x) {
                TrnChunk * c = TrnChunkGet(&mgr, Coord2u{ x, y });
                if (c->flags & CHUNK_FLAG_AWAITING_TRIANGULATION)
                    continue;
                c->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
                *triQueue.PushSlot() = TrnChunkCoord{ x, y };
            }
        for (unsigned i = 0; i < triQueue.Count(); ++i) {
            TrnChunk * c = TrnChunkGet(&mgr, Coord2u{ triQueue[i].x, triQueue[i].y });
            TrnChunkTriangulate(c, m_terrain->chunks, &triQueue, &sendQueue);
            TrnChunkRequestSplits(c, &sendQueue);
            c->flags |= CHUNK_FLAG_AWAITING_MODELING;
        }
        for (unsigned i = 0; i < sendQueue.Count(); ++i) {
            const TrnSendEntry e      = sendQueue[i];
            TrnChunk *         source = TrnChunkGet(&mgr, Coord2u{ e.x, e.y });
            TrnChunk *         target = source->neighbours[e.direction];
            TrnChunkApplySplits(source, m_terrain->chunks, target, e.direction, &sendQueue);
            target->flags |= CHUNK_FLAG_AWAITING_MODELING;
        }
        // Splits sent across may reach chunks meshed before.
        for (u32 y = 0; y < m_terrain->chunks.y; ++y)
            for (u32 x = 0; x < m_terrain->chunks.x; ++x) {
                TrnChunk * c = TrnChunkGet(&mgr, Coord2u{ x, y });
                if (!c || !(c->flags & CHUNK_FLAG_AWAITING_MODELING))
                    continue;
                MemFree(c->m_indexBuffer.indices);
                c->m_indexBuffer = TrnIndexBuffer{};
                TrnChunkBuildIndices(c);
            }
    }

    // The triangles a chunk object draws, from its index array.
    std::vector<TrnQTri> Drawn (u32 x, u32 y) {
        std::vector<TrnQTri>   out;
        const TrnChunk *       chunk = TrnChunkGet(&m_terrain->chunkMgr, Coord2u{ x, y });
        const TrnIndexBuffer & b     = chunk->m_indexBuffer;
        for (u32 i = 0; i + 2 < b.count; i += 3) {
            TrnQTri t;
            for (unsigned k = 0; k < 3; ++k) {
                const TrnBoxCoord v = s_vertCoord[b.indices[i + k]];
                const unsigned    c = 32 * x + v.x, r = 32 * y + v.y;
                t.p[k][0] = X(c);
                t.p[k][1] = Y(r);
                t.p[k][2] = H(c, r);
            }
            out.push_back(t);
        }
        return out;
    }

    // The two triangles of cell (c, r): (NW, NE, SW) and (NE, SE, SW).
    void CellTris (unsigned c, unsigned r, TrnQTri out[2]) {
        TrnQCellTris([&](unsigned x, unsigned y) { return (double)H(x, y); }, kX0, kY1, c, r, out);
    }

    TrnTerrain * m_terrain = nullptr;

private:
    PropContext *          m_prev = nullptr;
    PropContext *          m_own  = nullptr;
    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

