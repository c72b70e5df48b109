// EnvUpdateBench: the environment's per-frame blend among 500 local records against summing the same weights over every record.
#include "Bench.h"
#include "BenchDevice.h"
#include "../tests/Engine/Map/Environment/EnvChunkWriter.h"

#include "Engine/Map/Environment/EnvInt.h"
#include "Engine/Map/Map.h"

#include <vector>

static const int   RECORDS = 500;
static const int   FRAMES  = 20000;
static const float SIDE    = 30720.0f;

static u32 s_seed = 12345;
static float Random (float lo, float hi) {
    s_seed = s_seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s_seed >> 8) / 16777216.0f;
}

// Circles of 500 to 2,500 units scattered over the map, each with its own
// post-processing and cloud layer. Their fog, light and wind are the global
// record's, so that the figure is the blend's: a changed fog is a device
// command (which the test tree's back-end records) and a changed wind four
// sines and cosines, whatever the number of records.
static EnvChunkWriter::Chunk Records () {
    using namespace EnvChunkWriter;
    Chunk c = Minimal();
    Indices own;
    own.at[kCloud] = 1;
    own.at[kPost]  = 1;
    c.tables[kCloud].push_back(CloudEntry(200, 0, 2000, 30, 40));
    c.tables[kPost].push_back(PostEntry(100, 50, 20, 10, 20, 30));
    for (int i = 0; i < RECORDS; ++i) {
        uint32_t outer = (uint32_t)Random(500.0f, 2500.0f);
        c.locals.push_back(LocalEntry(own, (int32_t)Random(0, SIDE), (int32_t)Random(0, SIDE), outer / 2, outer));
    }
    return c;
}

int main () {
    CBenchDevice device("EnvUpdateBench");
    MapParams params = {};
    params.x1 = params.y1 = SIDE;
    EnvChunkWriter::Bytes body = Records().Build();
    std::vector<wchar_t>  deps = EnvChunkWriter::Deps({});
    Environment * env = EnvCreateFromData(params, (unsigned)body.size(), body.data(), deps.data(), nullptr, nullptr);
    if (!env) {
        printf("EnvUpdateBench: the chunk did not import\n");
        return 1;
    }

    // A walk across the map, a few units a frame.
    std::vector<float> path(2 * FRAMES);
    for (int f = 0; f < FRAMES; ++f) {
        path[2 * f]     = 100.0f + (SIDE - 200.0f) * (float)f / FRAMES;
        path[2 * f + 1] = 100.0f + (SIDE - 200.0f) * (float)((f * 7) % FRAMES) / FRAMES;
    }
    const float view[3] = {0.0f, 0.7071068f, 0.7071068f};

    double update = BenchTime([&] {
        for (int f = 0; f < FRAMES; ++f) {
            const float focus[3] = {path[2 * f], path[2 * f + 1], 0.0f};
            EnvUpdate(env, nullptr, 0.016f, focus, view);
        }
        BenchKeep(env->current);
    });

    // The reference: every record's weight at the focus, summed, each frame.
    double scan = BenchTime([&] {
        float total = 0.0f;
        for (int f = 0; f < FRAMES; ++f) {
            for (const EnvRecord * record : env->locals) {
                float w;
                if (EnvRecordWeight(record, path[2 * f], path[2 * f + 1], &w))
                    total += w;
            }
        }
        BenchKeep(total);
    });

    BenchReport("EnvUpdate (500 local records)", update, "weights of every record", scan, FRAMES);
    EnvDestroy(env);
    return 0;
}
