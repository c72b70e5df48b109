// FuzzSeedsCharScore: seeds of the score history target: a history, slices that grow a series, and lists that do not fit.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string>
#include <vector>

namespace {

enum { OP_HISTORY = 0, OP_SLICE = 1 };
enum { FLAG_FITS = 1, FLAG_NEXT = 2 };

// The records ChCliScoreFuzz reads, each with its values.
class ScoreScript {
public:
    ScoreScript & History (unsigned slices, unsigned mask, std::vector<unsigned> values) {
        return Put(OP_HISTORY, 0, slices, mask, values);
    }
    ScoreScript & Slice (unsigned slice, unsigned mask, std::vector<unsigned> values, unsigned flags = 0) {
        return Put(OP_SLICE, flags, slice, mask, values);
    }
    const std::string & Bytes () const { return m_bytes; }

private:
    ScoreScript & Put (unsigned op, unsigned flags, unsigned slice, unsigned mask,
                       const std::vector<unsigned> & values) {
        static_assert(CHAR_SCORE_FUZZ_RECORD == 12);
        const unsigned count = (unsigned)values.size();
        AppendRecord12(&m_bytes, (unsigned char)op, (unsigned char)count, (unsigned char)(count >> 8),
                       (unsigned char)flags, slice, mask);
        for (unsigned value : values) {
            for (unsigned i = 0; i < 4; ++i)
                m_bytes += (char)(value >> (8 * i));
        }
        return *this;
    }
    std::string m_bytes;
};

std::vector<unsigned> Run (unsigned first, unsigned count) {
    std::vector<unsigned> values(count);
    for (unsigned i = 0; i < count; ++i)
        values[i] = first + i;
    return values;
}

void Seed (const char * name, const ScoreScript & script) {
    WriteSeed("ChCliScoreFuzz", name, script.Bytes().data(), script.Bytes().size());
}

} // namespace

void CharScoreSeeds () {
    // Two series of three slices, then slices that grow a third and extend one.
    Seed("history", ScoreScript()
                        .History(3, 0b1010, Run(0, 18))
                        .Slice(3, 0b0100, Run(100, 3))
                        .Slice(4, 0b1010, Run(200, 6))
                        .Slice(0, 0x80000001u, Run(300, 6), FLAG_NEXT));
    // Lists one value short and over, slices out of order, a history that replaces all.
    Seed("misfits", ScoreScript()
                        .History(2, 0b11, Run(0, 11))
                        .History(2, 0b11, Run(0, 12))
                        .Slice(2, 0b1, Run(0, 4))
                        .Slice(5, 0b1, Run(0, 3))
                        .Slice(1, 0b1, Run(0, 3))
                        .History(1, 0b100, Run(50, 3))
                        .History(16385, 0, {}));
}
