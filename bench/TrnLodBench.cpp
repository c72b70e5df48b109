// TrnLodBench: predecimation, triangulation and index build of a 25 x 25 window of chunks on rough ground, per charged budget unit.
#include "Bench.h"
#include "../tests/Engine/Map/Terrain/TrnLodWorld.h"

#include "Base/Rtl/List.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnStitch.h"

#include <random>
#include <stdio.h>
#include <string.h>

namespace {

const unsigned kSide = 25;

// The work units the terrain's scheduler charges for each step.
const u32 kPredecimateUnits = 45;
const u32 kSplitUnits       = 5;

u32 TriangulateUnits (u32 leaves) {
    const u32 units = (leaves * 1433 + 204800) >> 10;
    return units < 1000 ? units : 1000;
}

u32 ModelUnits (u32 leaves) {
    return leaves + 100 < 1000 ? leaves + 100 : 1000;
}

// Fresh chunks on ground of random roughness, the camera over the middle.
void MakeWorld (TrnLodWorld * world, unsigned seed) {
    world->Create(kSide, kSide);
    std::mt19937 rng(seed);
    for (u8 & e : world->errors)
        e = (u8)(rng() % 48);
    for (TrnChunk & c : world->chunks) {
        for (float & h : c.corners)
            h = -(float)(rng() % 2000);
    }
}

const Vec3 kCamera = { 12.5f * 3072.0f, -12.5f * 3072.0f, -1500.0f };

// The three steps as the decimate task runs them; returns the units charged.
u64 RunLod (TrnLodWorld * world) {
    u64 units = 0;
    for (TrnChunk & c : world->chunks) {
        units += kPredecimateUnits;
        TrnChunkPredecimate(&c, kCamera, &world->triQueue);
    }
    for (unsigned i = 0; i < world->triQueue.Count(); ++i) {
        TrnChunk * c = world->At(world->triQueue[i].x, world->triQueue[i].y);
        units += TriangulateUnits(c->boxNext.m_leafCount);
        TrnChunkTriangulate(c, world->counts, &world->triQueue, &world->sendQueue);
        TrnChunkRequestSplits(c, &world->sendQueue);
        c->flags |= CHUNK_FLAG_AWAITING_MODELING;
    }
    world->triQueue.Clear();
    for (unsigned i = 0; i < world->sendQueue.Count(); ++i) {
        const TrnSendEntry e      = world->sendQueue[i];
        TrnChunk *         source = world->At(e.x, e.y);
        TrnChunk *         target = source->neighbours[e.direction];
        units += kSplitUnits;
        TrnChunkApplySplits(source, world->counts, target, e.direction, &world->sendQueue);
        target->flags |= CHUNK_FLAG_AWAITING_MODELING;
    }
    world->sendQueue.Clear();
    for (TrnChunk & c : world->chunks) {
        if (!(c.flags & CHUNK_FLAG_AWAITING_MODELING))
            continue;
        units += ModelUnits(c.boxNext.m_leafCount);
        TrnChunkBuildIndices(&c);
    }
    return units;
}

// The bare program: each chunk's box state copied once per step, the least
// any level of detail moves.
void RunBare (TrnLodWorld * world, u64 units) {
    static u8 sink[TRN_BOX_STATE_BYTES];
    const u64 steps = units / kPredecimateUnits;
    for (u64 i = 0; i < steps; ++i) {
        TrnChunk & c = world->chunks[i % world->chunks.size()];
        memcpy(sink, c.boxNext.m_boxMap, TRN_BOX_STATE_BYTES);
        BenchKeep(sink);
    }
}

} // namespace

int main () {
    TrnSetLodScale(nullptr, 1.0f);
    TrnLodWorld probe;
    MakeWorld(&probe, 1);
    const u64 units = RunLod(&probe);
    probe.Destroy();

    unsigned    seed = 1;
    TrnLodWorld world;
    bool        made = false;
    auto        setup = [&] {
        if (made)
            world.Destroy();
        MakeWorld(&world, seed);
        made = true;
    };
    const double lod  = BenchTimeAfter(setup, [&] { BenchKeep(RunLod(&world)); });
    const double bare = BenchTimeAfter(setup, [&] { RunBare(&world, units); });
    world.Destroy();

    printf("25 x 25 chunks: %llu units charged\n", (unsigned long long)units);
    BenchReport("lod 25x25 per unit", lod, "bare state copy per unit", bare, units);
    const double usPerUnit = lod * 1e6 / (double)units;
    printf("goal <= 1 us per unit: %.3f us per unit, %s\n", usPerUnit, usPerUnit <= 1.0 ? "met" : "MISSED");
    return 0;
}
