// TrnLodWorld: a small grid of built chunk objects for the level-of-detail tests, and the decimate task's three phases over it.
#pragma once

#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnStitch.h"
#include "Engine/Map/Terrain/TrnTables.h"

#include <string.h>
#include <deque>
#include <vector>

struct TrnLodWorld {
    TrnChainAllocator     allocator;
    Coord2u               counts{};
    std::deque<TrnChunk>  chunks;     // not movable: a deque keeps them in place
    std::vector<u8>       errors;       // 341 per chunk
    TArray<TrnChunkCoord> triQueue;
    TArray<TrnSendEntry>  sendQueue;

    // nx x ny built chunks of flat ground, each one box, as new chunks are.
    void Create (unsigned nx, unsigned ny) {
        TrnChainAllocatorInit(&allocator);
        counts = Coord2u{ nx, ny };
        for (unsigned i = 0; i < nx * ny; ++i)
            chunks.emplace_back();
        errors.assign(nx * ny * TRN_TABLE_PARENT_BOXES, 0);
        for (unsigned y = 0; y < ny; ++y) {
            for (unsigned x = 0; x < nx; ++x) {
                TrnChunk * c = At(x, y);
                memset((void *)c, 0, sizeof(*c));
                c->link.Init();
                c->coord = Coord2u{ x, y };
                c->origin = Vec2{ 3072.0f * (float)x, -3072.0f * (float)y };
                c->m_errorField = &errors[(y * nx + x) * TRN_TABLE_PARENT_BOXES];
                TrnChunkBoxInit(&c->boxNext);
                TrnChunkBoxInit(&c->boxPrev);
                TrnChunkBoxReset(&c->boxNext, &allocator);
                TrnChunkBoxReset(&c->boxPrev, &allocator);
                c->meshBox       = &c->boxNext;
                c->flags         = CHUNK_FLAG_BUILT | CHUNK_FLAG_ALL_EDGES;
                c->distanceLevel = -1;
                TrnSplitPoolAddUsers(DIRECTIONS);
            }
        }
        for (unsigned y = 0; y < ny; ++y) {
            for (unsigned x = 0; x < nx; ++x) {
                TrnChunk * c      = At(x, y);
                c->neighbours[0] = x > 0 ? At(x - 1, y) : nullptr;
                c->neighbours[1] = x + 1 < nx ? At(x + 1, y) : nullptr;
                c->neighbours[2] = y > 0 ? At(x, y - 1) : nullptr;
                c->neighbours[3] = y + 1 < ny ? At(x, y + 1) : nullptr;
            }
        }
    }

    void Destroy () {
        for (TrnChunk & c : chunks) {
            for (unsigned d = 0; d < DIRECTIONS; ++d)
                TrnSplitListRelease(&c.splits[d]);
            TrnSplitPoolRemoveUsers(DIRECTIONS);
            TrnChunkBoxFree(&c.boxNext);
            TrnChunkBoxFree(&c.boxPrev);
            MemFree(c.m_indexBuffer.indices);
        }
        chunks.clear();
        TrnSplitNodesRelease();
        TrnChainAllocatorFree(&allocator);
    }

    TrnChunk * At (unsigned x, unsigned y) {
        return &chunks[y * counts.x + x];
    }

    // Every chunk queued for triangulation, in grid order.
    void QueueAll () {
        for (TrnChunk & c : chunks) {
            c.flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
            *triQueue.PushSlot() = TrnChunkCoord{ c.coord.x, c.coord.y };
        }
    }

    // The decimate task: triangulation with re-requests, sending, modelling.
    void Decimate () {
        for (unsigned i = 0; i < triQueue.Count(); ++i) {
            TrnChunk * c = At(triQueue[i].x, triQueue[i].y);
            TrnChunkTriangulate(c, counts, &triQueue, &sendQueue);
            TrnChunkRequestSplits(c, &sendQueue);
            c->flags |= CHUNK_FLAG_AWAITING_MODELING;
        }
        triQueue.Clear();
        for (unsigned i = 0; i < sendQueue.Count(); ++i) {
            const TrnSendEntry e      = sendQueue[i];
            TrnChunk *         source = At(e.x, e.y);
            TrnChunk *         target = source->neighbours[e.direction];
            TrnChunkApplySplits(source, counts, target, e.direction, &sendQueue);
            target->flags |= CHUNK_FLAG_AWAITING_MODELING;
        }
        sendQueue.Clear();
        for (TrnChunk & c : chunks) {
            if (!(c.flags & CHUNK_FLAG_AWAITING_MODELING))
                continue;
            // The installation would have taken the last array.
            MemFree(c.m_indexBuffer.indices);
            c.m_indexBuffer = TrnIndexBuffer{};
            TrnChunkBuildIndices(&c);
        }
    }

    std::vector<u16> Indices (unsigned x, unsigned y) {
        const TrnIndexBuffer & b = At(x, y)->m_indexBuffer;
        return std::vector<u16>(b.indices, b.indices + b.count);
    }
};
