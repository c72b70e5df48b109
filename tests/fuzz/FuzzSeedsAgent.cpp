// FuzzSeedsAgent: seeds of the agent message target: the server's agent messages as they arrive on the game channel.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string.h>
#include <string>

// One message as the server writes it: the u16 id, then each field
// little-endian at its width (an f32 as its bit pattern).
class AgentWire {
public:
    explicit AgentWire (unsigned id) { Put(id, 2); }
    AgentWire & U8 (unsigned value) { return Put(value, 1); }
    AgentWire & U16 (unsigned value) { return Put(value, 2); }
    AgentWire & U32 (unsigned value) { return Put(value, 4); }
    AgentWire & F32 (float value) {
        unsigned bits;
        memcpy(&bits, &value, 4);
        return Put(bits, 4);
    }
    AgentWire & Vec (float x, float y) { return F32(x).F32(y); }
    const std::string & Bytes () const { return m_bytes; }

private:
    AgentWire & Put (unsigned value, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            m_bytes += (char)(value >> (8 * i));
        return *this;
    }
    std::string m_bytes;
};

// A creation order of an agent of definition 1 at (x, y); moving to
// (tx, y) at vx units a second until stop when stop is nonzero.
static std::string Create (unsigned agent, float x, float y, unsigned stop = 0, float vx = 0, float tx = 0) {
    AgentWire w(32);
    w.U32(agent).U32(9).U8(1).U8(1).Vec(x, y).U16(0).Vec(1, 0).U8(1).F32(100).F32(1).F32(30).U32(0).F32(10);
    w.U32(stop).U32(0).U32(0).U32(0).Vec(vx, 0).Vec(stop ? tx : x, y).U16(0).U32(0).Vec(stop ? tx : x, y).U16(0);
    return w.Bytes();
}

static void Seed (const char * name, unsigned char split, unsigned char frame, const std::string & stream) {
    std::string seed;
    seed += (char)split;
    seed += (char)frame;
    seed += stream;
    WriteSeed("AgentMsgFuzz", name, seed.data(), seed.size());
}

void AgentSeeds () {
    const std::string reset   = AgentWire(31).U32(0).Bytes();
    const std::string time    = AgentWire(30).U32(100).Bytes();
    const std::string one     = Create(5, 100, 100);
    const std::string two     = Create(6, 200, 100);
    const std::string walking = Create(7, 300, 300, 2000, 100, 500);
    const std::string move    = AgentWire(41).U32(5).Vec(400, 100).U16(0).U16(0).Bytes();
    const std::string chase   = AgentWire(42).U32(6).Vec(100, 100).U16(0).U16(0).U32(5).Bytes();
    const std::string speed   = AgentWire(43).U32(5).F32(0.5f).U8(2).Bytes();
    const std::string turn    = AgentWire(46).U32(6).F32(1.0f).F32(2.0f).Bytes();
    const std::string face    = AgentWire(37).U32(5).Vec(0, 1).U8(4).Bytes();
    const std::string flags   = AgentWire(38).U32(6).U8(3).Bytes();
    const std::string maxSpd  = AgentWire(39).U32(5).F32(250).Bytes();
    const std::string stop    = AgentWire(40).U32(5).Bytes();
    const std::string jump    = AgentWire(44).U32(6).Vec(1000, 1000).U16(0).Bytes();
    const std::string spin    = AgentWire(45).U32(6).Bytes();
    const std::string team    = AgentWire(47).U32(5).U32(0x41424344).Bytes();
    const std::string word    = AgentWire(36).U32(5).U32(3).Bytes();
    const std::string notify  = AgentWire(34).U32(5).U32(7).Bytes();
    const std::string check   = AgentWire(35).U32(5).U32(0x00800003).Bytes();
    const std::string clear   = AgentWire(34).U32(0).U32(0).Bytes();
    const std::string destroy = AgentWire(33).U32(5).Bytes();
    Seed("life", 0x80, 4, reset + one + two + move + time + chase + time + destroy);
    Seed("orders", 0x60, 10, reset + one + two + speed + move + turn + face + flags + maxSpd + time + stop + jump + spin);
    Seed("words", 0x40, 1, one + team + word + notify + check + time);
    Seed("walking", 0xA0, 60, reset + walking + time + time + walking);
    Seed("clear", 0x80, 2, one + two + clear + time + one);
    Seed("stall", 0x20, 255, one + move + time);
}
