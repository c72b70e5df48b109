// FuzzSeedsCharMap: seeds of the explored-map target: maps announced and streamed whole, in pieces and cut short, reveals inside and outside them, and refused announcements.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string>
#include <vector>

namespace {

// The records CharCliMapFuzz reads.
class MapScript {
public:
    // A map the target's small values describe: width in words, rows, bytes.
    MapScript & Start (unsigned widthWords, unsigned rows, unsigned bytes) {
        Head(CHAR_MAP_FUZZ_START, (unsigned char)widthWords);
        return Words({ rows, bytes, 0 });
    }
    MapScript & StartRaw (unsigned x, unsigned y, unsigned bytes) {
        Head(CHAR_MAP_FUZZ_START, 0x80);
        return Words({ x, y, bytes });
    }
    // The stream's bytes in messages of at most 64 words.
    MapScript & Data (std::vector<unsigned char> bytes) {
        bytes.resize((bytes.size() + 3) / 4 * 4);
        for (size_t first = 0; first < bytes.size(); first += 256) {
            size_t count = bytes.size() - first < 256 ? bytes.size() - first : 256;
            Head(CHAR_MAP_FUZZ_DATA, (unsigned char)(count / 4));
            m_bytes.append((const char *)bytes.data() + first, count);
        }
        return *this;
    }
    MapScript & Reveal (unsigned cx, unsigned cy, bool raw = false) {
        Head(CHAR_MAP_FUZZ_REVEAL, raw ? 0x80 : 0);
        return Words({ cx, cy, 0 });
    }
    MapScript & Reset () {
        Head(CHAR_MAP_FUZZ_RESET, 0);
        return Words({ 0, 0, 0 });
    }
    const std::string & Bytes () const { return m_bytes; }

private:
    void Head (unsigned op, unsigned char selector) {
        m_bytes += (char)op;
        m_bytes += (char)selector;
    }
    MapScript & Words (std::initializer_list<unsigned> words) {
        for (unsigned word : words) {
            for (unsigned i = 0; i < 4; ++i)
                m_bytes += (char)(word >> (8 * i));
        }
        return *this;
    }
    std::string m_bytes;
};

void Seed (const char * name, const MapScript & script) {
    WriteSeed("CharCliMapFuzz", name, script.Bytes().data(), script.Bytes().size());
}

} // namespace

void CharMapSeeds () {
    // One band: no 0-bits, then 256 1-bits; reveals at the corners and beyond.
    Seed("band", MapScript().Start(1, 16, 5).Data({ 3, 0, 0, 255, 0 }).Reveal(0, 0).Reveal(31, 15).Reveal(32, 3));
    // Two bands, the second cut short, over a map of 8 words a row.
    Seed("bands", MapScript()
                      .Start(8, 32, 12)
                      .Data({ 4, 0, 10, 200, 255, 3, 40, 0, 0, 31, 0, 7 })
                      .Reveal(100, 17));
    // A long band in pieces, with bytes beyond the announced size.
    std::vector<unsigned char> runs = { 1, 1, 0 };
    runs.insert(runs.end(), 256, 31);
    Seed("split", MapScript().Start(16, 16, (unsigned)runs.size()).Data(runs).Data({ 9, 9, 9, 9 }));
    // Announcements the client refuses, data without one, and a game's end mid-stream.
    Seed("refused", MapScript()
                        .StartRaw(33, 16, 4)
                        .Data({ 1, 2, 3, 4 })
                        .StartRaw(0x80000000, 0x80000000, 8)
                        .StartRaw(32, 16, 0xFFFFFFFF)
                        .Start(2, 16, 40)
                        .Data({ 30, 0, 1, 2 })
                        .Reset()
                        .Data({ 5, 6, 7, 8 })
                        .Reveal(0xFFFFFFFF, 0xFFFFFFFF, true));
    // An empty map of the announced size.
    Seed("empty", MapScript().Start(4, 48, 0).Reveal(5, 47));
}
