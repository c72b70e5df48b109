// CompositeDataBench: parsing a composite data file of 10,000 entries into the catalogue, against one pass summing the file's 32-bit words.
#include "Bench.h"

#include "../tests/Game/Composite/CompositeDataWriter.h"
#include "Game/Composite/CompositeInt.h"

#include <string.h>

namespace {

const unsigned kEntries = 10000;
const unsigned kPasses  = 50;

} // namespace

int main () {
    const std::string bytes = CompositeDataWriter::Large(kEntries).Bytes();
    const uint64_t    ops   = (uint64_t)kPasses;

    unsigned loaded = 0;
    double   ours   = BenchTime([&] {
        for (unsigned pass = 0; pass < kPasses; ++pass) {
            loaded += CompositeDataLoad(bytes.data(), (unsigned)bytes.size(), "CompositeDataBench");
            BenchKeep(CompositeDataGetEntryCount());
        }
    });
    if (CompositeDataGetEntryCount() != kEntries || !loaded) {
        printf("the file did not load whole: %u entries\n", CompositeDataGetEntryCount());
        return 1;
    }

    uint32_t sum       = 0;
    double   reference = BenchTime([&] {
        for (unsigned pass = 0; pass < kPasses; ++pass) {
            uint32_t s = 0;
            for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
                uint32_t word;
                memcpy(&word, bytes.data() + at, 4);
                s += word;
            }
            sum += s;
            BenchKeep(sum);
        }
    });
    CompositeDataFree();
    char name[80];
    snprintf(name, sizeof(name), "CompositeDataLoad (%u entries, %u bytes)", kEntries, (unsigned)bytes.size());
    BenchReport(name, ours, "one pass summing its 32-bit words", reference, ops);
    printf("goal: within 5x of the reference\n");
    return 0;
}
