// MsgDecodeFuzz: deciphered server bytes through the message decoder, whole and split in two at any byte.
#include "FuzzUtil.h"
#include "seam/MsgSeam.h"

#include <string>
#include <utility>
#include <vector>

// The input: one byte choosing where the second run splits the stream
// (scaled over its length), then the plaintext stream as the decoder sees
// it after deciphering.
typedef std::vector<std::pair<u32, std::string>> Records;

struct Outcome {
    bool    sound;
    u32     errorState;
    Records records;
};

// Feeds the pieces in order until one fails, as MsgConnRecv does.
static Outcome Decode (const uint8_t * data, unsigned bytes, unsigned split) {
    Outcome   outcome = { true, 0, {} };
    MsgConn * conn    = MsgSeamCreateConn();
    const unsigned cuts[3] = { 0, split, bytes };
    for (unsigned piece = 0; piece < 2 && outcome.sound; ++piece) {
        // Each piece in its own block, so that a read past it is seen.
        FuzzBlock block(data + cuts[piece], cuts[piece + 1] - cuts[piece]);
        conn->reader.in  = block.data;
        conn->reader.end = block.data + block.bytes;
        outcome.sound    = MsgConnDispatchStream(conn, &outcome.records);
        FUZZ_CHECK(!outcome.sound || conn->reader.in == conn->reader.end);
        conn->reader.in = conn->reader.end = nullptr;
    }
    outcome.errorState = conn->errorState;
    FUZZ_CHECK(outcome.sound == !outcome.errorState);
    MsgSeamDestroyConn(conn);
    return outcome;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    unsigned bytes = (unsigned)size - 1;
    unsigned split = bytes ? (unsigned)(((uint64_t)data[0] * (bytes + 1)) >> 8) : 0;
    Outcome whole  = Decode(data + 1, bytes, 0);
    Outcome parts  = Decode(data + 1, bytes, split);
    FUZZ_CHECK(whole.sound == parts.sound);
    FUZZ_CHECK(whole.errorState == parts.errorState);
    FUZZ_CHECK(whole.records == parts.records);
    return 0;
}
