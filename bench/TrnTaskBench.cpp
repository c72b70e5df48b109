// TrnTaskBench: the terrain's tasks per kind over a flight across a rough generated map, in time per 1,000 charged budget units.
#include "Bench.h"
#include "../tests/Engine/Gr/GrTestBackend.h"
#include "../tests/Engine/Map/Terrain/TrnPayloadWriter.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

const unsigned kChunks = 16;
// The frame's allowance at the default budget.
const i64 kAllowance = 3000;

const char * const kKindNames[TASKS] = { "Build", "Predecimate", "Decimate", "Light", "Texture (least)" };

struct KindFigures {
    double seconds = 0;
    i64    units   = 0;
};

std::vector<float> RoughHeights () {
    const unsigned     side = 32 * kChunks;
    std::vector<float> out((size_t)side * side);
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            const double z = 600.0 * sin(x * 0.045 + 3) * cos(y * 0.06 + 1.5) + 90.0 * sin(x * 0.31 + y * 0.23) +
                             (double)((x * 7 + y * 13) % 17);
            out[((size_t)(y / 32) * kChunks + x / 32) * 1024 + (y % 32) * 32 + x % 32] = (float)floor(z);
        }
    }
    return out;
}

TrnTerrain * MakeTerrain () {
    TrnWTerrain t;
    t.chunksX      = kChunks;
    t.chunksY      = kChunks;
    t.radiusChunks = 8;
    const std::vector<float> heights = RoughHeights();
    const std::string        bytes   = t.Bloated(&heights);
    MapParams                params  = {};
    params.x1 = params.y1 = 3072.0f * kChunks;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    return Terrain(params, 0, (unsigned)bytes.size(), bytes.data(), L"\0", &progress);
}

// One frame's work as the terrain's processing runs it, each dispatch timed
// and charged to its kind; installs cost no units and are left out.
void RunFrame (TrnTerrain * terrain, u32 * served, KindFigures figures[TASKS], const LARGE_INTEGER & freq) {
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
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        const bool progress = TrnUpdateDispatch(terrain, &allowance);
        QueryPerformanceCounter(&b);
        figures[kind].seconds += double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
        figures[kind].units += before - allowance;
        if (!progress)
            break;
    }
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

    KindFigures figures[TASKS];
    TrnTerrain * terrain = MakeTerrain();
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
            RunFrame(terrain, &served, figures, freq);
        }
        TrnUpdateRequeueRect(terrain, terrain->update.builtRect, TRN_QUEUE_LIGHT | TRN_QUEUE_HEIGHTS);
        while (terrain->taskMgr.total)
            RunFrame(terrain, &served, figures, freq);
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
    for (unsigned k = 0; k < TASKS; ++k) {
        const KindFigures & f = figures[k];
        if (!f.units)
            continue;
        char name[64];
        snprintf(name, sizeof(name), "%s per 1,000 units", kKindNames[k]);
        const double thousands = (double)f.units / 1000.0;
        BenchReport(name, f.seconds, "bare vertex copy per 1,000", bare * (double)f.units / (double)totalUnits,
                    (uint64_t)(thousands < 1 ? 1 : thousands));
        const double ms = f.seconds * 1e3 / thousands;
        printf("  %-16s %9lld units  %.3f ms per 1,000 units: %s\n", kKindNames[k], (long long)f.units, ms,
               ms <= 1.0 ? "goal <= 1 ms met" : "goal <= 1 ms MISSED");
        met = met && ms <= 1.0;
    }
    printf("goal <= 1 ms per 1,000 units for every kind: %s\n", met ? "met" : "MISSED");
    TrnDestroy(terrain);
    HandleClose(device);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
