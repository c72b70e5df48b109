// FuzzSeedsManifest: seeds of the manifest target: map manifests with each step form, and archive file 5 as the mission client writes it.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "Base/Rtl/Time.h"
#include "Game/Mission/MissionCliInt.h"

#include <string>

namespace {

void PutPart (std::string * input, const std::string & part) {
    for (unsigned b = 0; b < 4; ++b)
        *input += (char)(part.size() >> (8 * b));
    *input += part;
}

void Seed (const char * name, const std::string & manifest, const std::string & file5) {
    std::string input;
    PutPart(&input, manifest);
    PutPart(&input, file5);
    WriteSeed("MissionManifestFuzz", name, input.data(), input.size());
}

std::string File5 (u64 time) {
    MissionManifestRecord * record = (MissionManifestRecord *)calloc(1, sizeof(MissionManifestRecord));
    record->time = time;
    for (u32 mission = 0; mission < MISSIONS; mission += 5) {
        record->mask[mission / 8] |= (u8)(1 << (mission % 8));
        record->checkValues[mission] = mission * 40503u;
    }
    TArray<u8> bytes;
    MissionManifestRecordWrite(record, &bytes);
    free(record);
    return std::string((const char *)bytes.Data(), bytes.Count());
}

} // namespace

void ManifestSeeds () {
    const u64 now = TIME_EPOCH_2001 + 1000ull * TIME_FILETIME_PER_SECOND;
    Seed("short", std::string("\x02\x00\x10\x00\x00\x00\x05", 7), File5(now - 1));
    Seed("forms", std::string("\x03\x00\x01\x00\x00\x00\xFE\x01\x00\xFF\x00\x00\x01\x00", 14), File5(0));
    std::string run("\x20\x00\x00\x01\x00\x00", 6);
    for (unsigned i = 0; i < 40; ++i)
        run += (char)(i % 9 == 8 ? 0xFE : i * 7);
    Seed("run", run, File5(now + 1));
}
