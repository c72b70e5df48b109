// FuzzSeedsCharAttrib: seeds of the attribute target: professions and attribute states, raises and lowerings acknowledged or overtaken by the server's values.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string>

namespace {

// CharAttribFuzz's operations.
enum {
    OP_CREATE, OP_POINTS, OP_COUNTER, OP_LIST, OP_SET, OP_ACK, OP_BITS, OP_PROFESSIONS, OP_FORGET,
    OP_RAISE, OP_LOWER, OP_APPLY, OP_RESET, OP_ACCESS
};

class AttribScript {
public:
    AttribScript & Professions (unsigned agent, unsigned primary, unsigned secondary, unsigned flags) {
        return Put(OP_PROFESSIONS, agent, primary, secondary, flags, 0);
    }
    AttribScript & Create (unsigned agent, unsigned points, unsigned counter) {
        return Put(OP_CREATE, agent, 0, 0, points, counter);
    }
    AttribScript & List (unsigned agent, unsigned count, unsigned seed) { return Put(OP_LIST, agent, count, 0, seed, 0); }
    AttribScript & Set (unsigned agent, unsigned attrib, unsigned base, unsigned value) {
        return Put(OP_SET, agent, attrib, base, value, 0);
    }
    AttribScript & Points (unsigned agent, unsigned points) { return Put(OP_POINTS, agent, 0, 0, points, 0); }
    AttribScript & Ack (unsigned agent, unsigned sequence) { return Put(OP_ACK, agent, 0, 0, sequence, 0); }
    AttribScript & Raise (unsigned agent, unsigned attrib) { return Put(OP_RAISE, agent, attrib, 0, 0, 0); }
    AttribScript & Lower (unsigned agent, unsigned attrib) { return Put(OP_LOWER, agent, attrib, 0, 0, 0); }
    AttribScript & Bits (unsigned agent, unsigned bits) { return Put(OP_BITS, agent, 0, 0, bits, 0); }
    AttribScript & Access (unsigned b, unsigned c) { return Put(OP_ACCESS, 0, 0, 0, b, c); }
    AttribScript & Forget (unsigned agent) { return Put(OP_FORGET, agent, 0, 0, 0, 0); }
    AttribScript & Reset () { return Put(OP_RESET, 0, 0, 0, 0, 0); }
    const std::string & Bytes () const { return m_bytes; }

private:
    AttribScript & Put (unsigned op, unsigned agent, unsigned a, unsigned b, unsigned wordA, unsigned wordB) {
        static_assert(CHAR_ATTRIB_FUZZ_RECORD == 12);
        AppendRecord12(&m_bytes, (unsigned char)op, (unsigned char)agent, (unsigned char)a, (unsigned char)b, wordA,
                       wordB);
        return *this;
    }
    std::string m_bytes;
};

void Seed (const char * name, const AttribScript & script) {
    WriteSeed("CharAttribFuzz", name, script.Bytes().data(), script.Bytes().size());
}

} // namespace

void CharAttribSeeds () {
    // The controlled character (agent 1) and another: professions first, then
    // the states, raises acknowledged in order, a rank arriving under a
    // pending raise, points cut, a list replacing everything.
    Seed("play", AttribScript()
                     .Access(0x3, 0x7)
                     .Professions(1, 5, 7, 1)
                     .Bits(1, 0x7FE)
                     .Create(1, 30, 0)
                     .List(1, 0, 0)
                     .Set(1, 1, 11, 11)
                     .Raise(1, 1)
                     .Raise(1, 29)
                     .Raise(1, 2)
                     .Set(1, 1, 12, 12)
                     .Ack(1, 0)
                     .Points(1, 3)
                     .Lower(1, 2)
                     .Ack(1, 1)
                     .Ack(1, 2)
                     .Professions(2, 4, 6, 0)
                     .Create(2, 100, 5)
                     .List(2, 6, 12345)
                     .Raise(2, 4)
                     .Professions(2, 4, 3, 0)
                     .Forget(2)
                     .Reset());
    // What the server may get wrong: a second state, an acknowledgement out of
    // order, ids and ranks beyond the tables, professions beyond theirs, a
    // state before any profession.
    Seed("wrong", AttribScript()
                      .Create(3, 10, 0)
                      .Create(3, 20, 0)
                      .Set(3, 51, 1, 1)
                      .Set(3, 2, 13, 1)
                      .List(3, 52, 7)
                      .Raise(3, 2)
                      .Ack(3, 5)
                      .Professions(3, 11, 12, 9)
                      .Set(3, 45, 2, 2)
                      .Create(0x90, 1, 1)
                      .Points(4, 9)
                      .Bits(4, 1));
}
