// CharMapBench: the explored map of a 1,024 x 1,024 world of random runs, from its announcement (139) through the stream's messages (138) to the decoded bitmap, against setting the same runs' bits in a plain word array.
#include "Bench.h"
#include "BenchCharAgents.h"

#include "Game/Char/CharCliMap.h"

#include <string.h>
#include <vector>

namespace {

const unsigned kSide      = 1024;
const unsigned kBandRows  = 16;
const unsigned kBandBits  = kSide * kBandRows;
const unsigned kWords     = kSide / 32 * kSide;

// One run of a band: its first bit and length, and whether it is explored.
struct Run {
    unsigned first, count;
    bool     ones;
};

// Runs of 1 to 64 bits, 0-bits first, each band exactly filled; the stream
// codes them as the server does.
void MakeMap (std::vector<uint8_t> * stream, std::vector<Run> * runs) {
    uint32_t seed = 2024;
    for (unsigned band = 0; band < kSide / kBandRows; ++band) {
        std::vector<uint8_t> data;
        unsigned             bit   = 0;
        bool                 ones  = false;
        bool                 first = true;
        while (bit < kBandBits) {
            seed           = seed * 1664525u + 1013904223u;
            unsigned count = 1 + (seed >> 8) % 64;
            if (count > kBandBits - bit)
                count = kBandBits - bit;
            runs->push_back({ band * kBandBits + bit, count, ones });
            // Every run after the first is coded one short.
            unsigned coded = first ? count : count - 1;
            for (; coded >= 255; coded -= 255)
                data.push_back(255);
            data.push_back((uint8_t)coded);
            bit += count;
            ones  = !ones;
            first = false;
        }
        stream->push_back((uint8_t)data.size());
        stream->push_back((uint8_t)(data.size() >> 8));
        stream->insert(stream->end(), data.begin(), data.end());
    }
}

// Whole words at once between the run's partial ends.
void SetRun (uint32_t * words, unsigned first, unsigned count) {
    unsigned last = first + count - 1;
    uint32_t head = ~0u << (first & 31);
    uint32_t tail = ~0u >> (31 - (last & 31));
    if (first >> 5 == last >> 5) {
        words[first >> 5] |= head & tail;
        return;
    }
    words[first >> 5] |= head;
    for (unsigned word = (first >> 5) + 1; word < last >> 5; ++word)
        words[word] = ~0u;
    words[last >> 5] |= tail;
}

} // namespace

int main () {
    PropContext * context = BenchCharContextCreate();

    std::vector<uint8_t> stream;
    std::vector<Run>     runs;
    MakeMap(&stream, &runs);
    std::vector<uint32_t> words((stream.size() + 3) / 4);
    memcpy(words.data(), stream.data(), stream.size());

    double ours = BenchTime([&] {
        CharCliOnMapInitStart(kSide, kSide, (u32)stream.size());
        for (size_t first = 0; first < words.size(); first += CHAR_MAP_INIT_WORDS_MAX) {
            size_t count = words.size() - first < CHAR_MAP_INIT_WORDS_MAX ? words.size() - first : CHAR_MAP_INIT_WORDS_MAX;
            CharCliOnMapInitData((u32)count, words.data() + first);
        }
        BenchKeep(CharCliGetMapBitsC()->Data()[0]);
    });

    std::vector<uint32_t> plain;
    double reference = BenchTime([&] {
        plain.assign(kWords, 0);
        for (const Run & run : runs) {
            if (run.ones)
                SetRun(plain.data(), run.first, run.count);
        }
        BenchKeep(plain[0]);
    });

    const TArray<u32> & decoded = *CharCliGetMapBitsC();
    if (decoded.Count() != kWords || memcmp(decoded.Data(), plain.data(), kWords * sizeof(uint32_t))) {
        printf("the two sides disagree\n");
        return 1;
    }
    BenchReport("explored map 1,024 x 1,024 (per run)", ours, "the runs' bits set in a word array", reference,
                runs.size());
    printf("%u runs, %u stream bytes\n", (unsigned)runs.size(), (unsigned)stream.size());
    printf("goal: ratio within 3: %s\n", ours <= 3.0 * reference ? "met" : "missed");

    BenchCharContextDestroy(context);
    return 0;
}
