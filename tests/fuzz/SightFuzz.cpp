// SightFuzz: the map's Sight chunk from untrusted bytes: imported, every tree node's placements queried by thin and thick lines under each state and class, freed; the same bytes bloated as a Stripped chunk.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/StInt.h"

static const u32 s_guid[4] = { 1, 2, 3, 4 };

// Lines about each placement's own origin, so that the walk reaches the
// nodes and solids the chunk makes.
static void Probe (StSight * sight) {
    const StData * data  = sight->data;
    const unsigned count = data->placements.Count() < 64 ? data->placements.Count() : 64;
    for (unsigned i = 0; i < count; ++i) {
        const StPlacement & p = data->placements[i];
        // The local origin in world space, if the matrix is a plain translation.
        const Vec3 at = { -p.matrix[0][3], -p.matrix[1][3], -p.matrix[2][3] };
        StSetState(sight, (u32)p.id, 1 + i % 2);
        const Vec3 from = { at.x - 50, at.y - 30, at.z };
        const Vec3 to   = { at.x + 50, at.y + 30, at.z + 1 };
        float      fraction;
        for (u32 mask = 0; mask <= 12; mask += 4) {
            const bool hit = StQueryLine(sight, from, to, mask, &fraction, 0);
            FUZZ_CHECK(hit == (fraction < 1));
            StQueryLine(sight, to, from, mask, &fraction, 5);
            StQueryLine(sight, from, to, mask, nullptr, 0.5f);
        }
    }
    float fraction;
    StQueryLine(sight, Vec3 { -1e6f, -1e6f, 0 }, Vec3 { 1e6f, 1e6f, 0 }, 0, &fraction, 0);
    StQueryLine(sight, Vec3 { 0, -1e6f, 0 }, Vec3 { 0, 1e6f, 0 }, 8, &fraction, 100);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock chunk(data, (unsigned)size);
    MapParams params {};
    params.x1 = 4096;
    params.y1 = 4096;
    if (StSight * sight = StCreateFromBloat(s_guid, params, chunk.bytes, chunk.data)) {
        FUZZ_CHECK(sight->stamps.Count() == sight->data->placements.Count());
        FUZZ_CHECK(sight->states.Count() == sight->data->placements.Count());
        FUZZ_CHECK((u64)sight->data->placements.Count() * sizeof(StPlacement) < chunk.bytes);
        Probe(sight);
        StDestroy(sight);
    }

    // As a Stripped chunk: the bloat builds from no props and no
    // groundcover, and what it writes imports.
    PrProps *  props = PrCreate(params);
    TArray<u8> out;
    if (StDataBloat(params, 0, chunk.bytes, chunk.data, props, nullptr, nullptr, &out)) {
        StSight * sight = StCreateFromBloat(s_guid, params, out.Count(), out.Data());
        FUZZ_CHECK(sight);
        StDestroy(sight);
    }
    PrDestroy(props);
    return 0;
}
