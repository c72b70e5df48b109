// CmpFuzzTest: tests of the decoder on random and mutated streams (fuzzing).
// A fixed number of cases, inputs against inaccessible pages and the output between canaries.
#include "Base/Compress/Cmp.h"
#include "TestCorpus.h"

#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>
#include <random>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const size_t  PAGE              = 4096;
const size_t  FUZZ_CANARY_BYTES = 64;
const uint8_t FUZZ_CANARY       = 0xC3;

// Bytes placed so that they end exactly where an inaccessible page begins,
// with another one at the front of the allocation: a read or write beyond
// either end faults instead of passing unnoticed.
class GuardedBuffer {
public:
    explicit GuardedBuffer (size_t capacity) {
        m_total = (capacity + PAGE - 1) / PAGE * PAGE + 2 * PAGE;
        m_base  = (uint8_t *)VirtualAlloc(nullptr, m_total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(m_base, PAGE, PAGE_NOACCESS, &old);
        VirtualProtect(m_base + m_total - PAGE, PAGE, PAGE_NOACCESS, &old);
    }
    ~GuardedBuffer () { VirtualFree(m_base, 0, MEM_RELEASE); }
    GuardedBuffer (const GuardedBuffer &)             = delete;
    GuardedBuffer & operator= (const GuardedBuffer &) = delete;

    // `bytes` bytes ending at the back guard page, the rest of the usable room filled with a pattern.
    uint8_t * Place (size_t bytes, uint8_t fill) {
        memset(m_base + PAGE, fill, m_total - 2 * PAGE);
        return End() - bytes;
    }
    uint8_t * Begin () const { return m_base + PAGE; }
    uint8_t * End () const { return m_base + m_total - PAGE; }

private:
    uint8_t * m_base;
    size_t    m_total;
};

struct Seed {
    Bytes data;
    Bytes stream;
    bool  delta;
};

Bytes Mutate (const Bytes & stream, std::mt19937 & rng) {
    Bytes m = stream;
    switch (rng() % 6) {
        case 0:     // a few flipped bits
            for (unsigned n = 1 + rng() % 4; n; --n)
                m[rng() % m.size()] ^= (uint8_t)(1 << (rng() % 8));
            break;
        case 1:     // overwritten bytes
            for (unsigned n = 1 + rng() % 8; n; --n)
                m[rng() % m.size()] = (uint8_t)rng();
            break;
        case 2:     // cut short
            m.resize(rng() % m.size());
            break;
        case 3: {   // a range taken out
            size_t at = rng() % m.size(), len = 1 + rng() % 64;
            m.erase(m.begin() + at, m.begin() + (at + len < m.size() ? at + len : m.size()));
            break;
        }
        case 4: {   // a range repeated
            size_t at = rng() % m.size(), len = 1 + rng() % 64;
            Bytes  piece(m.begin() + at, m.begin() + (at + len < m.size() ? at + len : m.size()));
            m.insert(m.begin() + rng() % m.size(), piece.begin(), piece.end());
            break;
        }
        default:    // a flipped bit early on, where the tables are
            m[rng() % (m.size() < 64 ? m.size() : 64)] ^= (uint8_t)(1 << (rng() % 8));
            break;
    }
    return m;
}

} // namespace

TEST(CmpFuzz, CorruptStreamsNeverReachOutsideTheBuffers) {
    std::vector<Seed> seeds;
    Bytes old = TestText(24000, 51);
    Bytes edited = old;
    for (size_t i = 0; i < edited.size(); i += 1500)
        edited.insert(edited.begin() + i, { 'x', 'y', 'z' });
    seeds.push_back({ TestText(20000, 52), {}, false });
    seeds.push_back({ TestMachineCode(20000), {}, false });
    seeds.push_back({ TestImage(64, 64), {}, false });
    seeds.push_back({ Bytes(6000, 0), {}, false });
    seeds.push_back({ edited, {}, true });
    for (Seed & s : seeds) {
        s.stream = TestCompress(s.data, s.delta ? &old : nullptr);
        ASSERT_LT(s.stream.size(), s.data.size());
    }

    GuardedBuffer input(64 * 1024), output(64 * 1024), oldBuffer(old.size());
    uint8_t * oldData = oldBuffer.Place(old.size(), 0);
    memcpy(oldData, old.data(), old.size());

    std::mt19937 rng(2024);
    unsigned     succeeded = 0, failed = 0;
    for (unsigned round = 0; round < 6000; ++round) {
        const Seed & seed = seeds[round % seeds.size()];
        Bytes        stream;
        size_t       outputBytes = seed.data.size();
        if (round % 3 == 0) {
            // Noise behind a method field of 0 or 1, so that it reaches the tables.
            stream.resize(4 + rng() % 2000);
            for (auto & b : stream)
                b = (uint8_t)rng();
            stream[3] = (uint8_t)((stream[3] & 0x0F) | ((rng() % 2) << 4));
            outputBytes = stream.size() + rng() % 20000;
        }
        else {
            stream = Mutate(seed.stream, rng);
            if (rng() % 8 == 0)
                outputBytes = stream.size() + rng() % (2 * seed.data.size());
        }
        if (stream.size() > 64 * 1024 || outputBytes + 2 * FUZZ_CANARY_BYTES > 64 * 1024)
            continue;

        uint8_t * in = input.Place(stream.size(), 0);
        memcpy(in, stream.data(), stream.size());
        uint8_t * out = output.Place(outputBytes + FUZZ_CANARY_BYTES, FUZZ_CANARY);
        bool      withOld = seed.delta || round % 5 == 0;
        size_t    oldBytes = withOld ? old.size() - (rng() % 2 ? 0 : rng() % old.size()) : 0;
        int result = CmpDecompress(out, (unsigned)outputBytes, in, (unsigned)stream.size(),
                                   withOld ? oldData + (old.size() - oldBytes) : nullptr, (unsigned)oldBytes);
        ASSERT_TRUE(result == 0 || result == 1);
        (result ? succeeded : failed) += 1;

        bool intact = true;
        for (const uint8_t * p = output.Begin(); p < out; ++p)
            intact &= *p == FUZZ_CANARY;
        for (const uint8_t * p = out + outputBytes; p < output.End(); ++p)
            intact &= *p == FUZZ_CANARY;
        ASSERT_TRUE(intact) << "round " << round << ": written outside the output";
    }
    // Both outcomes must have been exercised for the run to mean anything.
    EXPECT_GT(failed, 1000u);
    EXPECT_GT(succeeded, 10u);
}

TEST(CmpFuzz, UnchangedSeedsStillDecode) {
    // The guard of the fuzz run: the same buffers with the unmutated streams decode exactly.
    Bytes data   = TestText(30000, 61);
    Bytes stream = TestCompress(data, nullptr);
    GuardedBuffer input(stream.size()), output(data.size());
    uint8_t * in  = input.Place(stream.size(), 0);
    memcpy(in, stream.data(), stream.size());
    uint8_t * out = output.Place(data.size(), FUZZ_CANARY);
    ASSERT_EQ(CmpDecompress(out, (unsigned)data.size(), in, (unsigned)stream.size(), nullptr, 0), 1);
    EXPECT_EQ(memcmp(out, data.data(), data.size()), 0);
}
