// FuzzGameConn: a socketless connection on the game channel for the targets that feed its handlers, and the two-piece feed they share.
#pragma once

#include "FuzzUtil.h"

#include "Engine/Agent/Agent.h"
#include "Net/Msg/MsgConnInt.h"

#include <stdlib.h>

// An encrypted connection with no socket: records decode as from a game server.
inline MsgConn * FuzzGameConnOpen () {
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    FUZZ_CHECK(channel);
    MsgConn * conn = (MsgConn *)malloc(MsgConnAllocBytes(largest));
    MsgConnInitFields(conn, nullptr, GAME_CHANNEL, channel, nullptr);
    conn->mode = MSGCONN_MODE_ENCRYPTED;
    return conn;
}

// The stream in two pieces, cut at split/256 of its length, so that a message
// may arrive across the cut; the agents advance firstMs after the first piece
// and a frame after the second, with the target's check after each. The
// handlers never drop the connection: only the decoder may stop it.
inline void FuzzGameConnFeed (MsgConn * conn, const uint8_t * data, unsigned bytes, uint8_t split, u32 firstMs,
                              void (*check)()) {
    const unsigned cut     = (unsigned)(split * (bytes + 1) / 256);
    const unsigned cuts[3] = { 0, cut, bytes };
    bool           sound   = true;
    for (unsigned piece = 0; piece < 2 && sound; ++piece) {
        FuzzBlock block(data + cuts[piece], cuts[piece + 1] - cuts[piece]);
        conn->reader.in  = block.data;
        conn->reader.end = block.data + block.bytes;
        sound            = MsgConnDispatchStream(conn, nullptr);
        conn->reader.in = conn->reader.end = nullptr;
        check();
        AgentUpdate(piece ? 16 : firstMs);
        check();
    }
    FUZZ_CHECK(sound == !conn->errorState);
    FUZZ_CHECK(conn->errorState != MSGCONN_ERROR_REFUSED);
}

inline void FuzzGameConnClose (MsgConn * conn) {
    MsgChannelRelease(conn->channel);
    conn->queueLink.Unlink();
    free(conn);
}
