// FuzzSeedsCharEvent: seeds of the agent-event target: staged actions, pending sources, costume and bundle changes, statuses, ceilings and sounds of a few characters.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string.h>
#include <string>

namespace {

enum {
    OP_EVENT  = 0,
    OP_VALUE  = 1,
    OP_PROP   = 2,
    OP_ALL    = 3,
    OP_STATUS = 4,
    OP_SCALE  = 6,
    OP_FLAGS  = 7,
    OP_SOUND  = 8,
    OP_FRAME  = 9,
};

// The records CharCliEventFuzz reads.
class EventScript {
public:
    EventScript & Event (unsigned agent, unsigned type, unsigned source, unsigned value) {
        return Put(OP_EVENT, agent, type, source, value, 0);
    }
    EventScript & Value (unsigned agent, unsigned channel, unsigned source, float value) {
        return Put(OP_VALUE, agent, channel, source, Bits(value), 0);
    }
    EventScript & Prop (unsigned agent, unsigned prop, unsigned item) { return Put(OP_PROP, agent, prop, 0, item, 0); }
    // Items of props 0..7 one byte each, prop 8 in the source byte.
    EventScript & All (unsigned agent, unsigned low, unsigned high, unsigned prop8) {
        return Put(OP_ALL, agent, 0, prop8, low, high);
    }
    EventScript & Status (unsigned agent, unsigned status) { return Put(OP_STATUS, agent, 0, 0, status, 0); }
    EventScript & Scale (unsigned agent, float a, float b) { return Put(OP_SCALE, agent, 0, 0, Bits(a), Bits(b)); }
    EventScript & Flags (unsigned flags) { return Put(OP_FLAGS, 0, 0, 0, flags, 0); }
    EventScript & Sound (float x, float y, unsigned fileId) { return Put(OP_SOUND, 0, 0, fileId, Bits(x), Bits(y)); }
    EventScript & Frame () { return Put(OP_FRAME, 0, 0, 0, 0, 0); }
    const std::string & Bytes () const { return m_bytes; }

private:
    static unsigned Bits (float value) {
        unsigned bits;
        memcpy(&bits, &value, 4);
        return bits;
    }
    EventScript & Put (unsigned op, unsigned agent, unsigned code, unsigned source, unsigned a, unsigned b) {
        static_assert(CHAR_EVENT_FUZZ_RECORD == 12);
        AppendRecord12(&m_bytes, (unsigned char)op, (unsigned char)agent, (unsigned char)code, (unsigned char)source, a,
                       b);
        return *this;
    }
    std::string m_bytes;
};

void Seed (const char * name, const EventScript & script) {
    WriteSeed("CharCliEventFuzz", name, script.Bytes().data(), script.Bytes().size());
}

} // namespace

void CharEventSeeds () {
    // A hit: staged words, the action they shape, a staged source and the values that take it.
    Seed("hit", EventScript()
                    .Event(1, 23, 0, 4)
                    .Event(1, 24, 0, 9)
                    .Event(1, 26, 0, 3)
                    .Event(1, 22, 0, 100)
                    .Event(2, 10, 0, 1)
                    .Value(2, 16, 1, -0.25f)
                    .Value(2, 55, 1, -0.5f)
                    .Event(1, 28, 0, 7)
                    .Event(2, 4, 1, 0)
                    .Frame());
    // Equipment: bundles in the hands, costumes with auras on and off.
    Seed("equip", EventScript()
                      .Prop(1, 0, 1)
                      .Prop(1, 0, 2)
                      .Prop(1, 0, 8)
                      .All(3, 0x00000001, 0x00040000, 5)
                      .All(3, 0, 0x00030000, 6)
                      .Prop(3, 8, 7)
                      .Prop(3, 8, 0)
                      .Prop(4, 9, 1)
                      .Prop(9, 0, 1));
    // Per-agent records, levels, a synthetic client and statuses.
    Seed("records", EventScript()
                        .Event(5, 0, 0, 77)
                        .Event(5, 14, 4, 12)
                        .Event(5, 15, 5, 12)
                        .Event(5, 36, 0, 20)
                        .Flags(2)
                        .Event(5, 23, 0, 9)
                        .Event(5, 22, 0, 1)
                        .Flags(0)
                        .Status(5, 0x10)
                        .Scale(5, 0.5f, 0.1f)
                        .Event(0x81, 1, 0, 0));
    // Sounds at the server's positions.
    Seed("sound", EventScript().Sound(10.0f, 20.0f, 5000).Sound(1e30f, 0.0f, 5001).Sound(0.0f, 0.0f, 0));
}
