// OccludersFuzz: the map's Occluders chunk from untrusted bytes: imported, queried through the ball tree against a plain scan, freed.
#include "FuzzUtil.h"

#include "Engine/Map/Occluders/OccludersInt.h"

// What a scan of the whole list finds within the query radius.
static unsigned ScanCount (const OccluderSet * set, const Vec3 & at) {
    unsigned count = 0;
    for (const Occluder * o : set->occluders) {
        const float dx = o->centre.x - at.x, dy = o->centre.y - at.y, dz = o->centre.z - at.z;
        count += dx * dx + dy * dy + dz * dz <= OCCLUDER_QUERY_RADIUS * OCCLUDER_QUERY_RADIUS;
    }
    return count;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock     chunk(data, (unsigned)size);
    OccluderSet * set = OccludersCreateFromData(chunk.bytes, chunk.data, L"");
    if (!set)
        return 0;
    FUZZ_CHECK((u64)set->occluders.Count() * (5 + 12 * OCCLUDER_POINTS) <= chunk.bytes);
    for (const Occluder * o : set->occluders)
        FUZZ_CHECK(o->points.Count() == OCCLUDER_POINTS);
    Vec3 probes[2] = { { 0, 0, 0 }, { 0, 0, 0 } };
    if (set->occluders.Count())
        probes[1] = set->occluders[0]->centre;
    for (const Vec3 & at : probes) {
        TArray<Vec3> points;
        unsigned     count = 0;
        OccludersQuery(set, at, &points, &count);
        FUZZ_CHECK(points.Count() == count * OCCLUDER_POINTS);
        // The tree finds no occluder a scan would not; the tests hold it to
        // the scan's exact answer away from rounding at the rim.
        FUZZ_CHECK(count <= ScanCount(set, at));
    }
    OccludersDestroy(set);
    return 0;
}
