// MsgControlFuzz: a server's bytes before the enciphered mode (the key reply, the refusal), whole and split in two.
#include "FuzzUtil.h"
#include "seam/MsgSeam.h"

#include <string.h>
#include <string>

// The input: one byte choosing where the second run splits the stream
// (scaled over its length), one byte whose low bit is the key callback's
// answer, then the bytes the server sends after the client's public value.
struct ControlOutcome {
    bool        sound;
    u32         mode;
    unsigned    used;       // bytes the control packets took
    std::string calls;      // per callback call: 'K' key reply, 'R' and the code for a refusal
    MsgCipher   cipher;
};

struct ControlContext {
    ControlOutcome * outcome;
    bool             answer;
};

static bool ControlFuzzCallback (void * userContext, bool refused, u32 code) {
    ControlContext * context = (ControlContext *)userContext;
    if (refused) {
        context->outcome->calls += 'R';
        context->outcome->calls.append((const char *)&code, sizeof(code));
        return context->answer;
    }
    FUZZ_CHECK(code == 0);
    context->outcome->calls += 'K';
    return context->answer;
}

static ControlOutcome ControlRun (const uint8_t * data, unsigned bytes, unsigned split, bool answer) {
    ControlOutcome outcome = { true, 0, 0, {}, {} };
    ControlContext context = { &outcome, answer };
    MsgConn *      conn    = MsgSeamCreateConn();
    conn->mode             = MSGCONN_MODE_KEY_PENDING;
    conn->callback         = ControlFuzzCallback;
    for (unsigned k = 0; k < MSGCONN_SEED_BYTES; ++k)
        conn->key[k] = (u8)(k * 37 + 1);
    const unsigned cuts[3] = { 0, split, bytes };
    for (unsigned piece = 0; piece < 2 && conn->mode != MSGCONN_MODE_ENCRYPTED; ++piece) {
        // Each piece in its own block, so that a read past it is seen.
        FuzzBlock block(data + cuts[piece], cuts[piece + 1] - cuts[piece]);
        unsigned  used  = ~0u;
        bool      sound = MsgConnControlStream(conn, block.data, block.bytes, &used, &context);
        if (!sound) {
            outcome.sound = false;
            break;
        }
        FUZZ_CHECK(used <= block.bytes);
        // Only the key reply ends the control packets before a chunk's end.
        FUZZ_CHECK(used == block.bytes || conn->mode == MSGCONN_MODE_ENCRYPTED);
        outcome.used += used;
        FUZZ_CHECK(conn->ctrlBytes < sizeof(conn->ctrlPacket));
    }
    outcome.mode = conn->mode;
    if (conn->mode == MSGCONN_MODE_ENCRYPTED) {
        outcome.cipher = conn->recvCipher;
        FUZZ_CHECK(!memcmp(&conn->recvCipher, &conn->sendCipher, sizeof(MsgCipher)));
    }
    MsgSeamDestroyConn(conn);
    // A refusal always fails the connection, whatever the callback answers.
    FUZZ_CHECK(outcome.calls.find('R') == std::string::npos || !outcome.sound);
    return outcome;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 4096)
        return 0;
    unsigned bytes  = (unsigned)size - 2;
    unsigned split  = (unsigned)(data[0] * (bytes + 1) / 256);
    bool     answer = data[1] & 1;
    ControlOutcome whole = ControlRun(data + 2, bytes, 0, answer);
    ControlOutcome split2 = ControlRun(data + 2, bytes, split, answer);
    FUZZ_CHECK(whole.sound == split2.sound);
    FUZZ_CHECK(whole.calls == split2.calls);
    FUZZ_CHECK(whole.mode == split2.mode);
    if (whole.sound) {
        FUZZ_CHECK(whole.used == split2.used);
        if (whole.mode == MSGCONN_MODE_ENCRYPTED)
            FUZZ_CHECK(!memcmp(&whole.cipher, &split2.cipher, sizeof(MsgCipher)));
    }
    return 0;
}
