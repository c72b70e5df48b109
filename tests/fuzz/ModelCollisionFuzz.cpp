// ModelCollisionFuzz: a model's collision data file from untrusted bytes: its hulls and its information chunks.
#include "FuzzUtil.h"

#include "Engine/Model/ModelInt.h"

// Input: the collision data file's bytes, read whole by both readers.

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock file(data, (unsigned)size);

    TArray<u8>    flags;
    TArray<u32>   counts;
    TArray<Plane> planes;
    ModelCollisionReadPlanes(file.data, file.bytes, &flags, &counts, &planes);
    FUZZ_CHECK(flags.Count() == counts.Count());
    u64 total = 0;
    for (unsigned i = 0; i < flags.Count(); ++i) {
        const u8 f = flags[i];
        FUZZ_CHECK(f == 12 || f == 13 || f == 14 || f == 4 || f == 8);
        total += counts[i];
    }
    FUZZ_CHECK(total == planes.Count());
    FUZZ_CHECK(planes.Count() * sizeof(Plane) <= size);

    u32                          a = 1, b = 2;
    TArray<ModelCollisionRecord> listA, listB;
    ModelCollisionReadInfo(file.data, file.bytes, &a, &b, &listA, &listB);
    FUZZ_CHECK((u64)(listA.Count() + listB.Count()) * sizeof(ModelCollisionRecord) <= size);
    // Every out pointer is optional.
    ModelCollisionReadInfo(file.data, file.bytes, nullptr, nullptr, nullptr, nullptr);
    return 0;
}
