// GcAuthRecvFuzz: the authentication server's deciphered bytes decoded by its message table and handled by its receive handlers.
#include "FuzzUtil.h"

#include "Game/Net/Cli/GcAuthMsg.h"
#include "Net/Msg/MsgConnInt.h"

// The input: one byte choosing where the stream splits in two (scaled over
// its length), then the stream as the decoder sees it after deciphering.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        GcAuthMsgRegister();
        return true;
    }();
    (void)s_registered;

    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(GC_AUTH_CHANNEL, 0, &largest);
    FUZZ_CHECK(channel);
    MsgConn * conn = (MsgConn *)malloc(MsgConnAllocBytes(largest));
    MsgConnInitFields(conn, nullptr, GC_AUTH_CHANNEL, channel, nullptr);
    conn->mode = MSGCONN_MODE_ENCRYPTED;

    // The handlers only hand the session on; the seam never reads it.
    static u8      s_session[64];
    unsigned       bytes   = (unsigned)size - 1;
    unsigned       split   = (unsigned)(data[0] * (bytes + 1) / 256);
    const unsigned cuts[3] = { 0, split, bytes };
    bool           sound   = true;
    for (unsigned piece = 0; piece < 2 && sound; ++piece) {
        // Each piece in its own block, so that a read past it is seen.
        FuzzBlock block(data + 1 + cuts[piece], cuts[piece + 1] - cuts[piece]);
        conn->reader.in  = block.data;
        conn->reader.end = block.data + block.bytes;
        sound            = MsgConnDispatchStream(conn, s_session);
        conn->reader.in = conn->reader.end = nullptr;
    }
    FUZZ_CHECK(sound == !conn->errorState);
    MsgChannelRelease(conn->channel);
    conn->queueLink.Unlink();
    free(conn);
    return 0;
}
