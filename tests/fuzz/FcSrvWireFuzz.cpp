// FcSrvWireFuzz: bytes from a file server, fed through the framing as the socket hands them over.
#include "FuzzUtil.h"

#include "Net/FileCli/FcSrvWire.h"

#include <string>

// The input: u8 sequence the reader starts at, u8 largest piece the socket
// hands over at once (0 means 1,460), then the received bytes.
struct WireFuzzState {
    u8   lastSeq;
    bool longAllocated;
};

static void WireFuzzSequence (void * param) {
    WireFuzzState * state = (WireFuzzState *)param;
    ++state->lastSeq;
}

static bool WireFuzzMessage (void * param, unsigned type, const u8 * msg, unsigned length) {
    unsigned declared = msg[2] | (unsigned)msg[3] << 8;
    FUZZ_CHECK(declared == length);
    FUZZ_CHECK(length >= FC_WIRE_HEADER_BYTES && length <= FC_WIRE_LONG_MAX);
    FUZZ_CHECK(FcWireMinLength(type) && length >= FcWireMinLength(type));
    // Touch every byte, so that a message that reaches past what was
    // received shows under the address sanitizer.
    unsigned sum = 0;
    for (unsigned i = 0; i < length; ++i)
        sum += msg[i];
    return (sum & 0xFF) != 0xA5;
}

static u8 * WireFuzzAlloc (void * param) {
    WireFuzzState * state = (WireFuzzState *)param;
    FUZZ_CHECK(!state->longAllocated);
    state->longAllocated = true;
    return (u8 *)malloc(FC_WIRE_LONG_MAX);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 1 << 20)
        return 0;
    FcWireReader reader = {};
    reader.recvSeq      = data[0];
    unsigned piece      = data[1] ? data[1] : FC_WIRE_IN_PLACE_MAX;
    WireFuzzState state = { data[0], false };
    FcWireSink    sink  = { &state, WireFuzzSequence, WireFuzzMessage, WireFuzzAlloc };
    const u8 *    next  = data + 2;
    size_t        left  = size - 2;
    std::string   pending;
    while (left) {
        size_t room = FC_WIRE_IN_PLACE_MAX - pending.size();
        size_t take = left < piece ? left : piece;
        if (take > room)
            take = room;
        pending.append((const char *)next, take);
        next += take;
        left -= take;
        FuzzBlock block((const uint8_t *)pending.data(), (unsigned)pending.size());
        unsigned  used = 0;
        bool      ok   = FcWireParse(&reader, block.data, block.bytes, &sink, &used);
        FUZZ_CHECK(used <= block.bytes);
        FUZZ_CHECK(reader.recvSeq == state.lastSeq);
        if (!ok)
            break;
        pending.erase(0, used);
        // The socket's buffer holds 1,460 bytes: a rest that filled it would
        // never be completed.
        FUZZ_CHECK(pending.size() < FC_WIRE_IN_PLACE_MAX);
    }
    free(reader.longBuf);
    return 0;
}
