// ModelCollisionFuzz: a model's collision data file from untrusted bytes (its hulls and information chunks), and the same bytes as a model file's camera chunk.
#include "FuzzUtil.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Model/ModelInt.h"

// Input: the collision data file's bytes, read whole by both readers; then
// the same bytes as the data of a camera chunk.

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

    TArray<ModelCamera> cameras;
    void *              keys = nullptr;
    if (ModelCamerasFromChunk(file.data, file.bytes, &cameras, &keys)) {
        const u32 floats[3] = { 3, 4, 1 };
        for (const ModelCamera & cam : cameras) {
            const ModelKeyTrack * tracks[3] = { &cam.positionKeys, &cam.rotationKeys, &cam.fovKeys };
            for (u32 t = 0; t < 3; ++t) {
                const ModelKeyTrack & track = *tracks[t];
                FUZZ_CHECK(track.keyCount != 1);
                for (u32 i = 1; i < track.keyCount; ++i)
                    FUZZ_CHECK(track.times[i] > track.times[i - 1]);
                float sum = 0;
                for (u32 i = 0; i < track.keyCount * floats[t]; ++i)
                    sum += ((const float *)track.values)[i];
                (void)sum;
            }
        }
    }
    MemFree(keys);
    return 0;
}
