// FcSrvWireTest: the file servers' framing: sequence bytes, lengths, long messages, and the client's message layouts.
#include "Net/FileCli/FcSrvWire.h"

#include "Base/Rtl/Mem.h"
#include "TestUtil.h"

#include <string>
#include <vector>

namespace {

struct WireSeen {
    std::vector<std::string> messages;  // whole messages as delivered
    unsigned                 newSequences = 0;
    unsigned                 longAllocs   = 0;
    bool                     refuse       = false;
};

void WireOnSequence (void * param) {
    ++((WireSeen *)param)->newSequences;
}
bool WireOnMessage (void * param, unsigned type, const u8 * msg, unsigned length) {
    WireSeen * seen = (WireSeen *)param;
    EXPECT_EQ(type, msg[1]);
    seen->messages.push_back(std::string((const char *)msg, length));
    return !seen->refuse;
}
u8 * WireAllocLong (void * param) {
    ++((WireSeen *)param)->longAllocs;
    return (u8 *)MemAlloc(FC_WIRE_LONG_MAX, 0, __FILE__, __LINE__);
}

std::string WireMsg (u8 seq, u8 type, unsigned length, unsigned declared = 0) {
    std::string msg(length, '\x5A');
    if (!declared)
        declared = length;
    msg[0] = (char)seq;
    msg[1] = (char)type;
    msg[2] = (char)(declared & 0xFF);
    msg[3] = (char)(declared >> 8);
    return msg;
}

std::string WireHex (const u8 * data, unsigned bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < bytes; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Feeds the stream as a socket would: at most 1,460 bytes at a time, the
// unconsumed rest kept in front of the next bytes.
struct WireRun {
    bool     ok       = true;
    unsigned leftover = 0;
};
WireRun WireFeed (FcWireReader * reader, const std::string & stream, WireSeen * seen) {
    FcWireSink  sink = { seen, WireOnSequence, WireOnMessage, WireAllocLong };
    std::string pending;
    size_t      next = 0;
    WireRun     run;
    while (next < stream.size()) {
        size_t take = FC_WIRE_IN_PLACE_MAX - pending.size();
        pending += stream.substr(next, take);
        next += take < stream.size() - next ? take : stream.size() - next;
        unsigned used = 0;
        run.ok = FcWireParse(reader, (const u8 *)pending.data(), (unsigned)pending.size(), &sink, &used);
        if (!run.ok)
            break;
        pending.erase(0, used);
    }
    run.leftover = (unsigned)pending.size();
    return run;
}

struct WireCase {
    const char * name;
    std::string  stream;
    bool         ok;
    unsigned     delivered;
    unsigned     newSequences;
    u8           recvSeqAfter;
    unsigned     leftover;
};

TEST(FcSrvWire, FramingTable) {
    const WireCase cases[] = {
        { "same sequence", WireMsg(0xF1, 1, 8), true, 1, 0, 0xF1, 0 },
        { "one ahead", WireMsg(0xF2, 1, 8), true, 1, 1, 0xF2, 0 },
        { "one ahead then same", WireMsg(0xF2, 1, 8) + WireMsg(0xF2, 9, 4), true, 2, 1, 0xF2, 0 },
        { "two ahead drops", WireMsg(0xF3, 1, 8), false, 0, 0, 0xF1, 0 },
        { "one behind drops", WireMsg(0xF0, 1, 8), false, 0, 0, 0xF1, 0 },
        { "good then two ahead", WireMsg(0xF1, 1, 8) + WireMsg(0xF3, 1, 8), false, 1, 0, 0xF1, 0 },
        { "length below header", WireMsg(0xF1, 1, 4, 3), false, 0, 0, 0xF1, 0 },
        { "length zero", WireMsg(0xF1, 1, 4, 0xFFFF).replace(2, 2, std::string(2, '\0')), false, 0, 0, 0xF1, 0 },
        { "length above the longest", WireMsg(0xF1, 6, 4, FC_WIRE_LONG_MAX + 1), false, 0, 0, 0xF1, 0 },
        { "client's type", WireMsg(0xF1, 3, 12), false, 0, 0, 0xF1, 0 },
        { "type above 15", WireMsg(0xF1, 16, 12), false, 0, 0, 0xF1, 0 },
        { "information one short", WireMsg(0xF1, 2, 31), false, 0, 0, 0xF1, 0 },
        { "information at its minimum", WireMsg(0xF1, 2, 32), true, 1, 0, 0xF1, 0 },
        { "header one short", WireMsg(0xF1, 5, 19), false, 0, 0, 0xF1, 0 },
        { "data without bytes", WireMsg(0xF1, 6, 4), false, 0, 0, 0xF1, 0 },
        { "cancel acknowledgement short", WireMsg(0xF1, 15, 7), false, 0, 0, 0xF1, 0 },
        { "three bytes wait", WireMsg(0xF1, 1, 8).substr(0, 3), true, 0, 0, 0xF1, 3 },
        { "incomplete message waits", WireMsg(0xF2, 6, 10).substr(0, 7), true, 0, 1, 0xF2, 7 },
        { "largest in place", WireMsg(0xF1, 6, FC_WIRE_IN_PLACE_MAX), true, 1, 0, 0xF1, 0 },
        { "smallest long", WireMsg(0xF1, 6, FC_WIRE_IN_PLACE_MAX + 1), true, 1, 0, 0xF1, 0 },
        { "longest", WireMsg(0xF1, 6, FC_WIRE_LONG_MAX) + WireMsg(0xF1, 1, 8), true, 2, 0, 0xF1, 0 },
    };
    for (const WireCase & c : cases) {
        SCOPED_TRACE(c.name);
        FcWireReader reader = {};
        reader.recvSeq      = FC_WIRE_FIRST_SEQUENCE;
        WireSeen seen;
        WireRun  run = WireFeed(&reader, c.stream, &seen);
        EXPECT_EQ(run.ok, c.ok);
        EXPECT_EQ(seen.messages.size(), c.delivered);
        EXPECT_EQ(seen.newSequences, c.newSequences);
        EXPECT_EQ(reader.recvSeq, c.recvSeqAfter);
        if (run.ok) {
            EXPECT_EQ(run.leftover, c.leftover);
        }
        if (reader.longBuf)
            MemFree(reader.longBuf);
    }
}

TEST(FcSrvWire, LongMessagesArriveWholeThroughTheBuffer) {
    // 1,460 bytes are handled where they lie; 1,461 are collected, and the
    // message around them comes out whole and in order.
    std::string inPlace = WireMsg(0xF1, 6, FC_WIRE_IN_PLACE_MAX);
    std::string longer  = WireMsg(0xF2, 6, FC_WIRE_IN_PLACE_MAX + 1);
    for (unsigned i = 4; i < longer.size(); ++i)
        longer[i] = (char)(i * 7);
    FcWireReader reader = {};
    reader.recvSeq      = FC_WIRE_FIRST_SEQUENCE;
    WireSeen seen;
    EXPECT_TRUE(WireFeed(&reader, inPlace, &seen).ok);
    EXPECT_EQ(seen.longAllocs, 0u);
    EXPECT_TRUE(WireFeed(&reader, longer + WireMsg(0xF2, 1, 8), &seen).ok);
    EXPECT_EQ(seen.longAllocs, 1u);
    ASSERT_EQ(seen.messages.size(), 3u);
    EXPECT_EQ(seen.messages[1], longer);
    EXPECT_EQ(seen.newSequences, 1u);
    // The buffer is kept for the next long message.
    EXPECT_TRUE(WireFeed(&reader, longer, &seen).ok);
    EXPECT_EQ(seen.longAllocs, 1u);
    MemFree(reader.longBuf);
}

TEST(FcSrvWire, SequenceWrapsAndRefusalDrops) {
    FcWireReader reader = {};
    reader.recvSeq      = 0xFF;
    WireSeen seen;
    EXPECT_TRUE(WireFeed(&reader, WireMsg(0x00, 1, 8), &seen).ok);
    EXPECT_EQ(reader.recvSeq, 0x00);
    seen.refuse = true;
    EXPECT_FALSE(WireFeed(&reader, WireMsg(0x00, 1, 8), &seen).ok);
}

TEST(FcSrvWire, ClientMessageLayouts) {
    u8 out[FC_WIRE_REQUEST_MAX_BYTES];
    EXPECT_EQ(WireHex(out, FcWireOpening(out, 1)), "01" "00000000" "f1001000" "01000000" "00000000" "00000000");
    EXPECT_EQ(WireHex(out, FcWireAck(out, 0xF3, 0x1234)), "f3070800" "34120000");
    EXPECT_EQ(WireHex(out, FcWireEmpty(out, 0xF2, FC_MSG_KEEP_ALIVE)), "f2080400");
    EXPECT_EQ(WireHex(out, FcWireEmpty(out, 0xF2, FC_MSG_CANCEL_ALL)), "f20f0400");
    EXPECT_EQ(WireHex(out, FcWireWindow(out, 0xF1, 0x8000)), "f1100c00" "04000000" "00800000");
    const u32 pairs[] = { 0x4001, 0, 0x4002, 0x80003002 };
    EXPECT_EQ(WireHex(out, FcWireRequest(out, 0xF4, pairs, 2)),
              "f4031400" "01400000" "00000000" "02400000" "02300080");
    u32 many[2 * FC_WIRE_REQUEST_PAIRS_MAX] = {};
    EXPECT_EQ(FcWireRequest(out, 0xF1, many, FC_WIRE_REQUEST_PAIRS_MAX), 132u);
    EXPECT_EQ(out[2] | (out[3] << 8), 132);
}

} // namespace
