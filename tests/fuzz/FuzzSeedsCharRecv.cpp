// FuzzSeedsCharRecv: seeds of the character client's receive target: the streams of the character peer table (accounts, attributes, challenges, coded texts, heroes, hero offers, hints, lists and the explored map) as they arrive on the game channel.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string.h>
#include <string>

namespace {

// One message as the server writes it: the u16 id, then each field
// little-endian at its width; a text as its u16 length and its units; a list
// as its u16 count and its elements.
class RecvWire {
public:
    explicit RecvWire (unsigned id) { Put(id, 2); }
    RecvWire & U8 (unsigned value) { return Put(value, 1); }
    RecvWire & U16 (unsigned value) { return Put(value, 2); }
    RecvWire & U32 (unsigned value) { return Put(value, 4); }
    RecvWire & F32 (float value) {
        unsigned bits;
        memcpy(&bits, &value, 4);
        return Put(bits, 4);
    }
    RecvWire & Pos (float x, float y, unsigned plane) { return F32(x).F32(y).U16(plane); }
    RecvWire & Text (const char16_t * text) {
        std::u16string units(text);
        Put((unsigned)units.size(), 2);
        for (char16_t unit : units)
            Put(unit, 2);
        return *this;
    }
    RecvWire & List (std::initializer_list<unsigned> values) {
        Put((unsigned)values.size(), 2);
        for (unsigned value : values)
            Put(value, 4);
        return *this;
    }
    operator std::string () const { return m_bytes; }

private:
    RecvWire & Put (unsigned value, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            m_bytes += (char)(value >> (8 * i));
        return *this;
    }
    std::string m_bytes;
};

void RecvSeed (const char * name, const std::string & stream) {
    std::string seed = std::string("\x01\x80\x02", 3) + stream;
    WriteSeed("CharCliRecvFuzz", name, seed.data(), seed.size());
}

} // namespace

void CharRecvSeeds () {
    RecvSeed("account", std::string(RecvWire(48).Text(u"Ann").U32(11).U32(12).U32(13).U32(14).U32(15).U32(16)) +
                            std::string(RecvWire(49).Text(u"Bea")) +
                            std::string(RecvWire(50).U32(21).U32(22).U32(23).U32(24).U32(25).U32(26)));
    RecvSeed("attributes", std::string(RecvWire(55).U32(7).U8(9).U8(4)) +
                               std::string(RecvWire(58).U32(7).List({ 1, 2, 3, 4, 5, 6, 7, 8 })) +
                               std::string(RecvWire(59).U32(7).U8(2).U8(3).U8(5)) +
                               std::string(RecvWire(58).U32(7).List({})));
    RecvSeed("challenges", std::string(RecvWire(73).U32(40).Pos(1, 2, 5).U16(6).U32(9).Text(u"Nm").Text(u"")
                                           .Text(u"").U16(3)) +
                               std::string(RecvWire(80).U32(41).U32(0).Text(u"A").Text(u"").Text(u"").U16(1)) +
                               std::string(RecvWire(76).U32(41).Text(u"One").Text(u"Two")) +
                               std::string(RecvWire(84).U32(41).Text(u"Three")) +
                               std::string(RecvWire(81).U32(40).Pos(3, 4, 1).U16(8)) +
                               std::string(RecvWire(74).U32(41)));
    RecvSeed("coded", std::string(RecvWire(93).Text(u"\u0137")) + std::string(RecvWire(97).U16(12).U8(4)) +
                          std::string(RecvWire(128).Text(u"\u0137")) + std::string(RecvWire(129).U32(7)));
    RecvSeed("heroes", std::string(RecvWire(115).U16(30).U8(20).U8(1).U8(2).U32(300).U32(400).U8(5).U8(0)) +
                           std::string(RecvWire(121).U16(30).U32(999)) +
                           std::string(RecvWire(120).U8(3).U8(2).U16(30).U8(4).U32(500).U32(600).U8(1)
                                           .U16(31).U8(5).U32(700).U32(800).U8(0)) +
                           std::string(RecvWire(120).U8(3).U8(0)));
    RecvSeed("hints", std::string(RecvWire(122).U32(5).Text(u"A").Text(u"B").Text(u"C").U32(2).U32(6).U32(7)
                                      .U32(8).U32(9)) +
                          std::string(RecvWire(122).U32(0x10000005).Text(u"A").Text(u"B").Text(u"C").U32(2).U32(6)
                                          .U32(7).U32(8).U32(9)) +
                          std::string(RecvWire(123).U32(5)));
    RecvSeed("lists", std::string(RecvWire(132).List({ 5, 6, 7 })) + std::string(RecvWire(133).U8(4)) +
                          std::string(RecvWire(134).U8(2)));
    RecvSeed("map", std::string(RecvWire(139).U32(4).U32(4).U32(8)) + std::string(RecvWire(138).List({ 0, 0 })) +
                        std::string(RecvWire(138).List({ 1, 2 })) + std::string(RecvWire(140).U32(2).U32(3)));
}
