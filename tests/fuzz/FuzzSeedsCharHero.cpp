// FuzzSeedsCharHero: seeds of the buff and hero target: buffs added, extended and removed, heroes added, activated, moved, forgotten and reset.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string.h>
#include <string>

namespace {

enum {
    OP_SOURCE_ADD    = 0,
    OP_SOURCE_REMOVE = 1,
    OP_TARGET_ADD    = 2,
    OP_TARGET_TIMED  = 3,
    OP_TARGET_EXTEND = 4,
    OP_TARGET_REMOVE = 5,
    OP_HERO_DATA     = 6,
    OP_HERO_ACTIVATE = 7,
    OP_HERO_OFF      = 8,
    OP_HERO_DISABLE  = 9,
    OP_HERO_ENABLE   = 10,
    OP_HERO_VALUE    = 11,
    OP_HERO_MODE     = 12,
    OP_HERO_MOVE     = 13,
    OP_FORGET        = 14,
    OP_OTHER         = 15,
};

// The records CharCliHeroFuzz reads.
class HeroScript {
public:
    HeroScript & Put (unsigned op, unsigned agent, unsigned hero, unsigned small, unsigned a, unsigned b) {
        static_assert(CHAR_HERO_FUZZ_RECORD == 12);
        AppendRecord12(&m_bytes, (unsigned char)op, (unsigned char)agent, (unsigned char)hero, (unsigned char)small, a,
                       b);
        return *this;
    }
    static unsigned Bits (float value) {
        unsigned bits;
        memcpy(&bits, &value, 4);
        return bits;
    }
    const std::string & Bytes () const { return m_bytes; }

private:
    std::string m_bytes;
};

void Seed (const char * name, const HeroScript & script) {
    WriteSeed("CharCliHeroFuzz", name, script.Bytes().data(), script.Bytes().size());
}

} // namespace

void CharHeroSeeds () {
    // Buffs out of order, a timed one extended, one maintained, removals.
    Seed("buffs", HeroScript()
                      .Put(OP_SOURCE_ADD, 1, 0, 7, 0x00020120, 2)
                      .Put(OP_SOURCE_ADD, 1, 0, 3, 0x00010121, 3)
                      .Put(OP_TARGET_ADD, 2, 0, 5, 0x00000120, 1)
                      .Put(OP_TARGET_TIMED, 2, 0, 4, 0x00000122, HeroScript::Bits(10.0f))
                      .Put(OP_TARGET_EXTEND, 2, 0, 4, 9, HeroScript::Bits(12.0f))
                      .Put(OP_TARGET_EXTEND, 2, 0, 5, 9, HeroScript::Bits(12.0f))
                      .Put(OP_TARGET_REMOVE, 2, 0, 5, 0, 0)
                      .Put(OP_SOURCE_REMOVE, 1, 0, 9, 0, 0)
                      .Put(OP_FORGET, 1, 0, 0, 0, 0));
    // Heroes: short and full records, activation, modes, moves, levels,
    // a deactivation and a reset.
    Seed("heroes", HeroScript()
                       .Put(OP_HERO_DATA, 0, 12, 5, 0x00000302, 1000)
                       .Put(OP_HERO_DATA, 0, 30, 7, 0x00020403, 1001)
                       .Put(OP_HERO_ACTIVATE, 10, 12, 1, 0, 4)
                       .Put(OP_HERO_ACTIVATE, 11, 30, 0, 0, 5)
                       .Put(OP_HERO_MODE, 10, 0, 2, 0, 11)
                       .Put(OP_HERO_MOVE, 11, 0, 1, HeroScript::Bits(5.0f), HeroScript::Bits(-2.0f))
                       .Put(OP_OTHER, 10, 0, 0, 20, 0)
                       .Put(OP_HERO_DISABLE, 0, 12, 0, 0, 0)
                       .Put(OP_HERO_VALUE, 0, 30, 0, 0xABCD, 0)
                       .Put(OP_HERO_OFF, 10, 0, 0, 0, 0)
                       .Put(OP_FORGET, 11, 0, 0, 0, 0)
                       .Put(OP_OTHER, 0, 12, 0xFE, 1, 0)
                       .Put(OP_OTHER, 0, 0, 0xFF, 0, 0));
    // What the server may get wrong: heroes 0 and 38, modes of 3, a long
    // name, an activation out of the pool.
    Seed("bad", HeroScript()
                    .Put(OP_HERO_DATA, 0, 0, 1, 0, 0)
                    .Put(OP_HERO_DATA, 0, 38, 1, 0, 0)
                    .Put(OP_HERO_DATA, 0, 5, 35, 0x00020C0C, 0)
                    .Put(OP_HERO_DATA, 0, 6, 39, 0x00020101, 0)
                    .Put(OP_HERO_ACTIVATE, 3, 9, 0, 0, 0)
                    .Put(OP_HERO_ACTIVATE, 3, 6, 3, 0, 0)
                    .Put(OP_HERO_ACTIVATE, 0, 6, 0, 0, 0)
                    .Put(OP_HERO_ENABLE, 0, 200, 0, 0, 0)
                    .Put(OP_HERO_ACTIVATE, 0x81, 6, 0, 0, 0));
}
