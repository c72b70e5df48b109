// FuzzSeedsCharPool: seeds of the character pool set target: the server's events, values, statuses and ceilings for a few agents between clock steps.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string.h>
#include <string>

namespace {

enum { OP_EVENT = 0, OP_VALUE = 1, OP_FLAGS = 2, OP_CEILING = 3, OP_ADVANCE = 4, OP_SET_TIME = 5 };

// The records CharPoolFuzz reads.
class PoolScript {
public:
    PoolScript & Event (unsigned agent, unsigned type, unsigned value) { return Put(OP_EVENT, agent, type, value, 0); }
    PoolScript & Value (unsigned agent, unsigned channel, float value) {
        return Put(OP_VALUE, agent, channel, Bits(value), 0);
    }
    PoolScript & Flags (unsigned agent, unsigned flags) { return Put(OP_FLAGS, agent, 0, flags, 0); }
    PoolScript & Ceiling (unsigned agent, float fraction, float rate) {
        return Put(OP_CEILING, agent, 0, Bits(fraction), Bits(rate));
    }
    PoolScript & Advance (unsigned ms) { return Put(OP_ADVANCE, 0, 0, ms, 0); }
    PoolScript & SetTime (unsigned t) { return Put(OP_SET_TIME, 0, 0, t, 0); }
    const std::string & Bytes () const { return m_bytes; }

private:
    static unsigned Bits (float value) {
        unsigned bits;
        memcpy(&bits, &value, 4);
        return bits;
    }
    PoolScript & Put (unsigned op, unsigned agent, unsigned code, unsigned a, unsigned b) {
        static_assert(CHAR_POOL_FUZZ_RECORD == 12);
        AppendRecord12(&m_bytes, (unsigned char)op, (unsigned char)agent, (unsigned char)code, 0, a, b);
        return *this;
    }
    std::string m_bytes;
};

void Seed (const char * name, const PoolScript & script) {
    WriteSeed("CharPoolFuzz", name, script.Bytes().data(), script.Bytes().size());
}

} // namespace

void CharPoolSeeds () {
    // A character's life: ranges, fractions and rates, hits and spending, refill, death.
    Seed("life", PoolScript()
                     .SetTime(1000)
                     .Event(5, 41, 100)
                     .Event(5, 42, 480)
                     .Value(5, 34, 0.5f)
                     .Value(5, 44, 0.01f)
                     .Advance(2500)
                     .Value(5, 16, -0.2f)
                     .Ceiling(5, 0.5f, 0.1f)
                     .Value(5, 52, -0.1f)
                     .Value(5, 43, 0.05f)
                     .Advance(10000)
                     .Event(5, 32, 0)
                     .Value(5, 55, -0.3f)
                     .Value(5, 62, -0.05f)
                     .Flags(5, 0x10)
                     .Event(5, 42, 300)
                     .Flags(5, 0)
                     .Value(5, 33, 1.0f));
    // Several agents, the clock moved back and a range shrunk below the pool.
    Seed("agents", PoolScript()
                       .SetTime(50000)
                       .Event(3, 42, 200)
                       .Value(3, 34, 0.1f)
                       .Value(3, 44, -0.05f)
                       .Event(90, 41, 60)
                       .Value(90, 33, 0.2f)
                       .SetTime(1000)
                       .Event(3, 42, 20)
                       .Advance(100000)
                       .Event(127, 41, 1)
                       .Event(0x80, 41, 5));
    // The server's bad values: fractions out of [0, 1], endless values, ranges of 0 or less.
    Seed("bad", PoolScript()
                    .Value(1, 33, 1.5f)
                    .Value(1, 34, -2.0f)
                    .Value(1, 44, 3e38f)
                    .Event(1, 41, 0)
                    .Event(1, 42, 0xFFFFFFFBu)
                    .Ceiling(1, 1e30f, 1e30f)
                    .Advance(0xFFFFF));
}
