// TrnTaskBench: the terrain's tasks per kind and the texture task per phase over a flight across a rough generated map, in time per 1,000 charged budget units; the retexture of a 25 x 25 built rectangle after a quality change, in frames and time per frame.
#include "Bench.h"
#include "../tests/Engine/Gr/GrTestBackend.h"
#include "../tests/Engine/Map/Terrain/TrnPayloadWriter.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

const unsigned kChunks = 16;
// The frame's allowance at the default budget.
const i64 kAllowance = 3000;

const char * const kKindNames[TASKS] = { "Build", "Predecimate", "Decimate", "Light", "Texture" };

// The texture task's phases, each charged by the texturing.
const unsigned     kPhases              = 6;
const char * const kPhaseNames[kPhases] = { "0 start", "1 shadow mask", "2 light map", "3 blend", "4 mips",
                                            "5 finish" };
// The retexture's map: room for the largest built rectangle, 25 x 25.
const unsigned kWideChunks = 27;

struct KindFigures {
    double seconds = 0;
    i64    units   = 0;
};

std::vector<float> RoughHeights (unsigned chunks) {
    const unsigned     side = 32 * chunks;
    std::vector<float> out((size_t)side * side);
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            const double z = 600.0 * sin(x * 0.045 + 3) * cos(y * 0.06 + 1.5) + 90.0 * sin(x * 0.31 + y * 0.23) +
                             (double)((x * 7 + y * 13) % 17);
            out[((size_t)(y / 32) * chunks + x / 32) * 1024 + (y % 32) * 32 + x % 32] = (float)floor(z);
        }
    }
    return out;
}

TrnTerrain * MakeTerrain (unsigned chunks) {
    TrnWTerrain t;
    t.chunksX      = chunks;
    t.chunksY      = chunks;
    t.radiusChunks = 8;
    const std::vector<float> heights = RoughHeights(chunks);
    const std::string        bytes   = t.Bloated(&heights);
    MapParams                params  = {};
    params.x1 = params.y1 = 3072.0f * chunks;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    return Terrain(params, 0, (unsigned)bytes.size(), bytes.data(), L"\0", &progress);
}

// One frame's work as the terrain's processing runs it, each dispatch timed
// and charged to its kind; installs cost no units and are left out.
void RunFrame (TrnTerrain * terrain, u32 * served, KindFigures figures[TASKS], KindFigures phases[kPhases],
               const LARGE_INTEGER & freq) {
    TrnTaskMgr * tasks     = &terrain->taskMgr;
    i64          allowance = kAllowance;
    while (allowance >= 1 && tasks->total) {
        const u32 stamp = TrnTaskCurrent(tasks);
        if (stamp != *served) {
            *served = stamp;
            // As the processing does: the refresh waits for the newest generation.
            if ((terrain->update.flags & TRN_UPDATE_REFRESH) && stamp >= terrain->update.generation)
                TrnUpdateRefresh(terrain);
        }
        const unsigned kind = tasks->m_activeTask;
        if (kind >= TASKS)
            break;
        const i64     before = allowance;
        // The texture task's phase before the step is the one it charges for.
        const TrnTask * head  = TrnTaskHead(tasks, kind);
        const unsigned  phase = kind == TASK_TEXTURE && head && head->phase < kPhases ? head->phase : kPhases;
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        const bool progress = TrnUpdateDispatch(terrain, &allowance);
        QueryPerformanceCounter(&b);
        const double seconds = double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
        figures[kind].seconds += seconds;
        figures[kind].units += before - allowance;
        if (phase < kPhases) {
            phases[phase].seconds += seconds;
            phases[phase].units += before - allowance;
        }
        if (!progress)
            break;
    }
}

// One kind's (or phase's) figures per 1,000 charged units against the bare
// copy's share of them; true when within the goal of 1 ms.
bool ReportKind (const char * kind, const KindFigures & f, double bare, i64 totalUnits) {
    if (!f.units)
        return true;
    char name[80];
    snprintf(name, sizeof(name), "%s per 1,000 units", kind);
    const double thousands = (double)f.units / 1000.0;
    BenchReport(name, f.seconds, "bare vertex copy per 1,000", bare * (double)f.units / (double)totalUnits,
                (uint64_t)(thousands < 1 ? 1 : thousands));
    const double ms = f.seconds * 1e3 / thousands;
    printf("  %-28s %9lld units  %.3f ms per 1,000 units: %s\n", kind, (long long)f.units, ms,
           ms <= 1.0 ? "goal <= 1 ms met" : "goal <= 1 ms MISSED");
    return ms <= 1.0;
}

} // namespace

int main () {
    GrTestBackend::Backend backend;
    PropContext *          context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    TimeContextSet(TIME_EPOCH_2001, 1);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    // The map's visibility shows every chunk, as a map over open ground would.
    MapVisMarkAllVisible();
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);

    KindFigures figures[TASKS], phases[kPhases];
    TrnTerrain * terrain = MakeTerrain(kChunks);
    if (!terrain) {
        printf("the terrain payload was refused\n");
        return 1;
    }
    // Diagonally across the map and back along a row, 60 units a frame; then
    // every built chunk relit and the high-detail ones rebuilt, as a change
    // of the light and of the material data ask.
    u32 served = 0;
    for (unsigned round = 0; round < 2; ++round) {
        for (unsigned i = 0; i <= 600; ++i) {
            const float s      = 60.0f * (float)i;
            const Vec3  camera = round ? Vec3{ 37000.0f - s, 37000.0f, -2500.0f }
                                       : Vec3{ 1000.0f + s, 3072.0f * kChunks - 1000.0f - s, -2500.0f };
            TrnUpdate(terrain, camera, camera, 0);
            RunFrame(terrain, &served, figures, phases, freq);
        }
        TrnUpdateRequeueRect(terrain, terrain->update.builtRect, TRN_QUEUE_LIGHT | TRN_QUEUE_HEIGHTS);
        while (terrain->taskMgr.total)
            RunFrame(terrain, &served, figures, phases, freq);
    }

    // The bare program: a chunk's level-of-detail vertices copied once per
    // 100 units, the least a geoset build moves.
    i64 totalUnits = 0;
    for (const KindFigures & f : figures)
        totalUnits += f.units;
    static TrnLodVertex from[TRN_TABLE_VERTS], to[TRN_TABLE_VERTS];
    const double bare = BenchTime([&] {
        for (i64 u = 0; u < totalUnits; u += 100) {
            from[u % TRN_TABLE_VERTS].position.x = (float)u;
            memcpy(to, from, sizeof(to));
            BenchKeep(to);
        }
    });

    printf("16 x 16 chunks, flight at the default allowance of %lld units: %lld units charged\n",
           (long long)kAllowance, (long long)totalUnits);
    bool met = true;
    for (unsigned k = 0; k < TASKS; ++k)
        met = ReportKind(kKindNames[k], figures[k], bare, totalUnits) && met;
    printf("goal <= 1 ms per 1,000 units for every kind: %s\n", met ? "met" : "MISSED");
    // The texture task's steps by phase: phase 0 charges nothing.
    bool phasesMet = true;
    for (unsigned p = 1; p < kPhases; ++p) {
        char name[48];
        snprintf(name, sizeof(name), "Texture phase %s", kPhaseNames[p]);
        phasesMet = ReportKind(name, phases[p], bare, totalUnits) && phasesMet;
    }
    printf("goal <= 1 ms per 1,000 units for every texture phase: %s\n", phasesMet ? "met" : "MISSED");
    TrnDestroy(terrain);

    // A quality change over the widest built rectangle, 25 x 25 chunks,
    // worked off frame by frame at the default budget as the map's update
    // runs it.
    TrnSetDetailLevel(2);
    TrnTerrain * wide = MakeTerrain(kWideChunks);
    if (!wide) {
        printf("the wide terrain payload was refused\n");
        return 1;
    }
    const float centre = 3072.0f * (float)kWideChunks / 2.0f + 700.0f;
    const Vec3  camera = { centre, centre, -2500.0f };
    TrnUpdate(wide, camera, camera, 0);
    while (wide->taskMgr.total)
        TrnUpdateProcess(wide, 5000000);
    const Rect2u & rect   = wide->update.builtRect;
    const unsigned built  = (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
    // The change as the preferences make it: the terrain runs what it queued
    // at once, with the pending budget.
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 3);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    TrnApplyPrefs(wide);
    QueryPerformanceCounter(&b);
    const double   applySeconds = double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
    const unsigned applyLeft    = wide->taskMgr.total;
    while (wide->taskMgr.total)
        TrnUpdateProcess(wide, 5000000);
    // The same work left to the frames: the quality back to 2, the built
    // chunks queued as one generation as the change queues them, and frames
    // of the map's update at the default budget until nothing is left.
    TrnTexSetQuality(&wide->texturing, 2);
    ++wide->update.generation;
    TrnUpdateQueueRect(wide, wide->update.builtRect, 0);
    wide->update.flags |= TRN_UPDATE_REFRESH;
    unsigned frames = 0;
    double   total = 0, longest = 0;
    i64      units = 0;
    while (wide->taskMgr.total && frames < 100000) {
        QueryPerformanceCounter(&a);
        TrnUpdate(wide, camera, camera, 1);
        QueryPerformanceCounter(&b);
        const double seconds = double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
        total += seconds;
        longest = seconds > longest ? seconds : longest;
        units += wide->update.lastCharged;
        ++frames;
    }
    // The bare program: the bytes the retexture hands to the chunks (each
    // chunk's light map and, for a distant one, its texture) copied once.
    u64 bytes = 0;
    for (unsigned y = rect.y0; y < rect.y1; ++y)
        for (unsigned x = rect.x0; x < rect.x1; ++x) {
            const TrnChunk * chunk = TrnChunkGet(&wide->chunkMgr, Coord2u{ x, y });
            const u64        level = chunk && chunk->textureLevel > 0 ? (u64)chunk->textureLevel : 0;
            bytes += (256u >> level) * (256u >> level) * 4 / 3;
            if (chunk && !chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL))
                bytes += (1024u >> level) * (1024u >> level) / 2 * 4 / 3;
        }
    std::vector<u8> source(bytes), copy(bytes);
    const double    bareCopy = BenchTime([&] {
        memcpy(copy.data(), source.data(), bytes);
        BenchKeep(copy[bytes / 2]);
    });
    printf("quality change over %u built chunks: the change's own call runs it all in %.2f ms (%u tasks left)\n",
           built, applySeconds * 1e3, applyLeft);
    printf("the same retexture over frames at the default budget: %u frames (%lld units)\n", frames,
           (long long)units);
    BenchReport("retexture frame", frames ? total / frames : 0, "bare copy of the textures' bytes per frame",
                frames ? bareCopy / frames : 0, 1);
    // A frame goal holds only when every frame keeps it: judged by the
    // longest, the average shown beside it.
    const double perFrame = frames ? total * 1e3 / frames : 0;
    printf("retexture: %.3f ms a frame on average, %.3f ms the longest; goal <= 3 ms a frame: %s\n", perFrame,
           longest * 1e3, longest * 1e3 <= 3.0 ? "met" : "MISSED");
    printf("the change's own call, one frame: %.2f ms; goal <= 3 ms a frame: %s\n", applySeconds * 1e3,
           applySeconds * 1e3 <= 3.0 ? "met" : "MISSED");
    TrnDestroy(wide);
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 2);
    TrnSetDetailLevel(1);
    HandleClose(device);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
