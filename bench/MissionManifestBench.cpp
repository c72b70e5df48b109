// MissionManifestBench: decoding a 1 MiB map manifest into its file ids, against memcpy of the same bytes.
#include "Bench.h"

#include "Game/Mission/MissionCliInt.h"

#include <string.h>
#include <vector>

namespace {

// A manifest of about a mebibyte: one-byte steps between near neighbours,
// and `longIn64` steps in 64 jumps to another range (three of four as a word
// step, one as a dword step).
std::vector<u8> MakeManifest (unsigned longIn64) {
    const size_t    kBytes = 1024 * 1024;
    std::vector<u8> bytes  = { 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00 };
    uint32_t        seed   = 12345;
    while (bytes.size() + 5 <= kBytes) {
        seed               = seed * 1664525u + 1013904223u;
        const unsigned use = seed >> 26;
        if (use >= longIn64) {
            bytes.push_back((u8)((seed >> 8) % 254));
        }
        else if (use % 4) {
            bytes.push_back(0xFE);
            bytes.push_back((u8)(seed >> 8));
            bytes.push_back((u8)(seed >> 16));
        }
        else {
            bytes.push_back(0xFF);
            for (unsigned b = 0; b < 4; ++b)
                bytes.push_back((u8)(seed >> (3 + 4 * b)));
        }
    }
    return bytes;
}

// False when the decoder did not read the manifest whole.
bool Run (const char * name, unsigned longIn64) {
    const std::vector<u8> bytes  = MakeManifest(longIn64);
    const unsigned        size   = (unsigned)bytes.size();
    const unsigned        passes = 50;

    TArray<u32> ids;
    bool        whole = true;
    double      ours  = BenchTime([&] {
        for (unsigned pass = 0; pass < passes; ++pass) {
            ids.Clear();
            whole = MissionManifestDecode(bytes.data(), size, &ids) && whole;
            BenchKeep(ids.Data()[ids.Count() - 1]);
        }
    });
    std::vector<u8> copy(size);
    double          reference = BenchTime([&] {
        for (unsigned pass = 0; pass < passes; ++pass) {
            memcpy(copy.data(), bytes.data(), size);
            BenchKeep(copy[pass]);
        }
    });
    printf("%s: %u bytes holding %u ids%s\n", name, size, ids.Count(), whole ? "" : " (!! not read whole)");
    BenchReport("MissionManifestDecode (1 MiB)", ours, "memcpy of the same bytes", reference, passes);
    printf("goal: within 10x of the reference (%s)\n", ours <= 10 * reference ? "met" : "missed");
    return whole;
}

} // namespace

int main () {
    bool whole = Run("one-byte steps only", 0);
    whole      = Run("one long step in 16", 4) && whole;
    return whole ? 0 : 1;
}
