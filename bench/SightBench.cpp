// SightBench: StQueryLine, thin and thick, among 10,000 placed prop solids against clipping the line against every placement.
#include "Bench.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Sight/StInt.h"

#include "../tests/Engine/Map/Sight/SightChunkWriter.h"
#include "../tests/Engine/Model/ModelFileWriter.h"

#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

static const int   PLACEMENTS = 10000;
static const int   LINES      = 1 << 13;
static const float SIDE       = 16384.0f;

static u32 s_seed = 12345;
static float Random (float lo, float hi) {
    s_seed = s_seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s_seed >> 8) / 16777216.0f;
}

static u32 Word (const u8 * p) {
    u32 v;
    memcpy(&v, p, 4);
    return v;
}

// The reference: every placement's every solid, clipped as the layer clips.
struct Solid {
    u32           flags;
    const Plane * planes;
    u32           count;
};
struct Placed {
    const StPlacement * placement;
    std::vector<Solid>  solids;
};

static bool Clip (const Solid & solid, const Vec3 & a, const Vec3 & b, float r, float * t) {
    float in = -1, out = 1;
    bool  aOut = false, bOut = false;
    for (u32 i = 0; i < solid.count; ++i) {
        const Plane & p  = solid.planes[i];
        const float   da = p.nx * a.x + p.ny * a.y + p.nz * a.z + p.d - r;
        const float   db = p.nx * b.x + p.ny * b.y + p.nz * b.z + p.d - r;
        if (da > 0 && db > 0)
            return false;
        aOut = aOut || da > 0;
        bOut = bOut || db > 0;
        if ((da < 0 && db < 0) || (r > 0 && da <= db))
            continue;
        if (da > db)
            in = in > (da - 1e-8f) / (da - db) ? in : (da - 1e-8f) / (da - db);
        else
            out = out < (da + 1e-8f) / (da - db) ? out : (da + 1e-8f) / (da - db);
    }
    if (!aOut) {
        *t = 0;
        return r > 0;
    }
    if ((in >= out && bOut) || in <= -1)
        return false;
    *t = in > 0 ? in : 0;
    return true;
}

static float EveryPlacement (const std::vector<Placed> & all, const Vec3 & a, const Vec3 & b, float r) {
    float best = 1;
    for (const Placed & placed : all) {
        const float(*m)[4] = placed.placement->matrix;
        const Vec3 la = { m[0][0] * a.x + m[0][1] * a.y + m[0][2] * a.z + m[0][3],
                          m[1][0] * a.x + m[1][1] * a.y + m[1][2] * a.z + m[1][3],
                          m[2][0] * a.x + m[2][1] * a.y + m[2][2] * a.z + m[2][3] };
        const Vec3 lb = { m[0][0] * b.x + m[0][1] * b.y + m[0][2] * b.z + m[0][3],
                          m[1][0] * b.x + m[1][1] * b.y + m[1][2] * b.z + m[1][3],
                          m[2][0] * b.x + m[2][1] * b.y + m[2][2] * b.z + m[2][3] };
        for (const Solid & solid : placed.solids) {
            float t;
            if ((solid.flags & 8) && Clip(solid, la, lb, r, &t) && t < best)
                best = t;
        }
    }
    return best;
}

static std::string WriteModel (const char * name, const std::vector<ModelFileWriter::Hull> & hulls) {
    const std::string path  = std::string("SightBench-") + name;
    const std::string bytes = ModelFileWriter::File({ ModelFileWriter::HullChunk(hulls) });
    FILE *            out   = fopen(path.c_str(), "wb");
    if (!out)
        return "";
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    return path;
}

int main () {
    // Props of a few sizes: houses, towers, walls and rocks.
    const std::string names[] = {
        WriteModel("house.col", { { 0, ModelFileWriter::CubePlanes(20) } }),
        WriteModel("tower.col", { { 0, { { 1, 0, 0, -6 }, { -1, 0, 0, -6 }, { 0, 1, 0, -6 }, { 0, -1, 0, -6 },
                                         { 0, 0, 1, 0 }, { 0, 0, -1, -60 } } } }),
        WriteModel("wall.col", { { 0, { { 1, 0, 0, -40 }, { -1, 0, 0, -40 }, { 0, 1, 0, -2 }, { 0, -1, 0, -2 },
                                        { 0, 0, 1, 0 }, { 0, 0, -1, -15 } } } }),
        WriteModel("rock.col", { { 0, ModelFileWriter::CubePlanes(3) }, { 4, ModelFileWriter::CubePlanes(5) } }),
    };
    std::vector<std::wstring> wide;
    for (const std::string & name : names) {
        if (name.empty()) {
            printf("SightBench: cannot write its model files\n");
            return 1;
        }
        wide.push_back(std::wstring(name.begin(), name.end()));
    }
    TArray<StSource> sources;
    for (int i = 0; i < PLACEMENTS; ++i) {
        const float angle = Random(-3.14159f, 3.14159f);
        sources.Add(StSource { wide[i % wide.size()].c_str(), Vec3 { Random(0, SIDE), Random(0, SIDE), 0 },
                               Vec3 { cosf(angle), sinf(angle), 0 }, Vec3 { 0, 0, -1 }, Random(0.7f, 1.5f), -1 });
    }
    const float         rect[4] = { 0, 0, SIDE, SIDE };
    TArray<u8>          tree, models;
    TArray<StPlacement> placements;
    StBuild(rect, sources, &tree, &placements, &models);
    for (const std::string & name : names)
        remove(name.c_str());
    const std::string chunk = SightChunkWriter::Chunk(std::string((const char *)tree.Data(), tree.Count()),
                                                      std::string((const char *)placements.Data(), placements.Bytes()),
                                                      std::string((const char *)models.Data(), models.Count()));
    MapParams params {};
    params.x1 = params.y1 = SIDE;
    const u32 guid[4]     = {};
    StSight * sight       = StCreateFromBloat(guid, params, (unsigned)chunk.size(), chunk.data());
    if (!sight || sight->data->placements.Count() != (unsigned)PLACEMENTS) {
        printf("SightBench: the build did not place every prop\n");
        return 1;
    }

    std::vector<Placed> all;
    const u8 *          base = sight->data->models.Data();
    for (const StPlacement & placement : sight->data->placements) {
        Placed placed { &placement, {} };
        for (u32 s = 0; s < Word(base + placement.model); ++s) {
            const u8 * solid = base + Word(base + placement.model + 4 + 4 * s);
            placed.solids.push_back(Solid { Word(solid), (const Plane *)(solid + 8), Word(solid + 4) });
        }
        all.push_back(placed);
    }

    // Sight lines of a targeting range: 50 to 2,000 units, eye height above the ground.
    std::vector<Vec3> a(LINES), b(LINES);
    for (int i = 0; i < LINES; ++i) {
        const float angle = Random(-3.14159f, 3.14159f), length = Random(50, 2000);
        a[i]              = Vec3 { Random(0, SIDE), Random(0, SIDE), Random(-40, -5) };
        b[i]              = Vec3 { a[i].x + cosf(angle) * length, a[i].y + sinf(angle) * length, Random(-40, -5) };
    }
    int   mismatches = 0, hits = 0;
    float sum        = 0;
    for (int i = 0; i < LINES; ++i) {
        float fraction;
        hits += StQueryLine(sight, a[i], b[i], 0, &fraction, 0);
        mismatches += fraction != EveryPlacement(all, a[i], b[i], 0);
    }
    const double tree1 = BenchTime([&] {
        for (int i = 0; i < LINES; ++i) {
            float fraction;
            StQueryLine(sight, a[i], b[i], 0, &fraction, 0);
            sum += fraction;
        }
    });
    const double scan1 = BenchTime([&] {
        for (int i = 0; i < LINES; ++i)
            sum += EveryPlacement(all, a[i], b[i], 0);
    }, 2);
    const double tree2 = BenchTime([&] {
        for (int i = 0; i < LINES; ++i) {
            float fraction;
            StQueryLine(sight, a[i], b[i], 0, &fraction, 10);
            sum += fraction;
        }
    });
    const double scan2 = BenchTime([&] {
        for (int i = 0; i < LINES; ++i)
            sum += EveryPlacement(all, a[i], b[i], 10);
    }, 2);
    BenchKeep(sum);
    printf("SightBench: %d placements, %d lines, %d blocked, %d answers unlike every placement's\n", PLACEMENTS,
           LINES, hits, mismatches);
    BenchReport("StQueryLine thin", tree1, "every placement", scan1, LINES);
    BenchReport("StQueryLine radius 10", tree2, "every placement", scan2, LINES);
    StDestroy(sight);
    return mismatches ? 1 : 0;
}
