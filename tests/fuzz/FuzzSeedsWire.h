// FuzzSeedsWire: a game server's message written as it arrives on the game channel, for the seeds of the targets that feed the channel's decoder.
#pragma once

#include <string.h>
#include <initializer_list>
#include <string>

// One message as the server writes it: the u16 id, then each field
// little-endian at its width; a text as its u16 length and its UTF-16 units;
// a list as its u16 count and its elements; a position as its vector and its
// u16 plane.
class CharWire {
public:
    explicit CharWire (unsigned id) { Put(id, 2); }
    CharWire & U8 (unsigned value) { return Put(value, 1); }
    CharWire & U16 (unsigned value) { return Put(value, 2); }
    CharWire & U32 (unsigned value) { return Put(value, 4); }
    CharWire & F32 (float value) {
        unsigned bits;
        memcpy(&bits, &value, 4);
        return Put(bits, 4);
    }
    CharWire & Vec (float x, float y) { return F32(x).F32(y); }
    CharWire & Pos (float x, float y, unsigned plane) { return Vec(x, y).U16(plane); }
    CharWire & Text (const char16_t * text) {
        std::u16string units(text);
        Put((unsigned)units.size(), 2);
        for (char16_t unit : units)
            Put(unit, 2);
        return *this;
    }
    CharWire & List (std::initializer_list<unsigned> values) {
        Put((unsigned)values.size(), 2);
        for (unsigned value : values)
            Put(value, 4);
        return *this;
    }
    const std::string & Bytes () const { return m_bytes; }

private:
    CharWire & Put (unsigned value, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            m_bytes += (char)(value >> (8 * i));
        return *this;
    }
    std::string m_bytes;
};

// A creation order (message 32) of a standing agent of the definition at (x, y).
inline std::string CharCreate (unsigned agent, unsigned def, float x, float y) {
    CharWire w(32);
    w.U32(agent).U32(9).U8(def).U8(1).Vec(x, y).U16(0).Vec(1, 0).U8(1).F32(100).F32(1).F32(30).U32(0).F32(10);
    w.U32(0).U32(0).U32(0).U32(0).Vec(0, 0).Vec(x, y).U16(0).U32(0).Vec(x, y).U16(0);
    return w.Bytes();
}
