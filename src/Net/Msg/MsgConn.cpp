// MsgConn: message connections: the key exchange, the cipher on both directions, receiving, flushing and flush queues.
#include "Net/Msg/MsgConnInt.h"
#include "Net/Msg/MsgSettings.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/BigNum.h"

#include <math.h>
#include <string.h>

// What a received chunk or flushed buffer counts for in the byte rates:
// the TCP/IP headers of one segment besides its payload.
#define PERF_OVERHEAD_BYTES 52

// Deciphering scratch on the stack; larger chunks go through it in pieces.
#define RECV_SCRATCH_BYTES 4096

static void PutLe32 (u8 * p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    p[2] = (u8)(v >> 16);
    p[3] = (u8)(v >> 24);
}

static u32 GetLe32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

const void * MsgGetKeyParams (unsigned * bytes) {
    static u8 s_block[MSG_KEY_PARAM_BYTES];
    static bool s_built = [] {
        PutLe32(s_block + 0, KEY_PARAM_VERSION);
        PutLe32(s_block + 4, KEY_GENERATOR);
        for (unsigned k = 0; k < KEY_DIGITS; ++k) {
            PutLe32(s_block + 8 + 4 * k, s_keyPrime[k]);
            PutLe32(s_block + 72 + 4 * k, s_keyServerValue[k]);
        }
        return true;
    }();
    (void)s_built;
    if (bytes)
        *bytes = sizeof(s_block);
    return s_block;
}

//============================================================================
// Key exchange
//============================================================================
void MsgKeyExchange (const void * params, const u8 seed[MSGCONN_SEED_BYTES], u8 publicValue[64],
                     unsigned * publicBytes, u8 secret[MSGCONN_SEED_BYTES]) {
    const u8 * block = (const u8 *)params;
    BigNum g, p, y, s, x, k, pub;
    BigNumInitValue(&g, GetLe32(block + 4));
    BigNumInitBytes(&p, 64, block + 8);
    BigNumInitBytes(&y, 64, block + 72);
    BigNumInitBytes(&s, MSGCONN_SEED_BYTES, seed);
    BigNumRandom(&x, 512, &s);
    BigNumPowMod(&k, y, x, p);
    BigNumPowMod(&pub, g, x, p);

    unsigned bytes;
    const void * data = BigNumGetBytes(pub, &bytes);
    ASSERT(bytes <= MSGCONN_CTRL_MAX_PUBLIC_BYTES);
    memcpy(publicValue, data, bytes);
    *publicBytes = bytes;

    memset(secret, 0, MSGCONN_SEED_BYTES);
    data = BigNumGetBytes(k, &bytes);
    memcpy(secret, data, bytes < MSGCONN_SEED_BYTES ? bytes : MSGCONN_SEED_BYTES);
}

//============================================================================
// Creation and destruction
//============================================================================
MsgConn * MsgConnCreate (NtSocket * sock, u32 channelId, MsgConnCallback callback, unsigned paramBytes,
                         const void * params, unsigned seedBytes, const void * seed) {
    ASSERT(!seedBytes || seedBytes >= MSGCONN_SEED_BYTES);
    ASSERT(!seedBytes || seed);
    // Without an exchange the server's reply would be the stream key itself.
    if (paramBytes != MSG_KEY_PARAM_BYTES || !params || GetLe32((const u8 *)params) != KEY_PARAM_VERSION) {
        LogPrintW(LOG_ERROR, L"MsgConnCreate: key parameter block refused (%u bytes, version %u)", paramBytes,
                  paramBytes >= 4 && params ? GetLe32((const u8 *)params) : 0u);
        return nullptr;
    }

    unsigned largest;
    MsgChannel * channel = MsgChannelAcquire(channelId, 0, &largest);
    if (!channel)
        return nullptr;

    MsgConn * conn = (MsgConn *)MEM_ALLOC(MsgConnAllocBytes(largest));
    MsgConnInitFields(conn, sock, channelId, channel, callback);

    if (seedBytes) {
        memcpy(conn->key, seed, MSGCONN_SEED_BYTES);
    }
    else {
        memset(conn->key, 0, sizeof(conn->key));
        RandomPoolGetBytes(MSGCONN_SEED_BYTES, conn->key);
    }

    u8 packet[2 + MSGCONN_CTRL_MAX_PUBLIC_BYTES];
    unsigned publicBytes;
    u8 secret[MSGCONN_SEED_BYTES];
    MsgKeyExchange(params, conn->key, packet + 2, &publicBytes, secret);
    memcpy(conn->key, secret, sizeof(conn->key));
    memset(secret, 0, sizeof(secret));

    if (sock) {
        packet[0] = MSGCONN_CTRL_PUBLIC_VALUE;
        packet[1] = (u8)(2 + publicBytes);
        ExeSockSend(sock, packet, 2 + publicBytes);
    }
    return conn;
}

void MsgConnDestroy (MsgConn * conn, bool deleteSocket, unsigned playerId) {
    MsgChannelRelease(conn->channel);
    if (deleteSocket && conn->socket)
        ExeSockDelete(conn->socket);
    if (playerId)
        MsgPropRemoveConn(conn, playerId);
    conn->queueLink.Unlink();
    MemFree(conn);
}

void MsgConnSetDelay (MsgConn * conn, bool delay) {
    if (conn->socket)
        ExeSockSetDelay(conn->socket, delay);
}

//============================================================================
// Receiving
//============================================================================
bool MsgConnRecv (MsgConn * conn, const void * data, unsigned bytes, void * userContext) {
    if (PropIsInteractive())
        MsgPerfAdd(MSG_PERF_RECV, bytes + PERF_OVERHEAD_BYTES);
    if (!conn->alive)
        return false;

    const u8 * in = (const u8 *)data;
    if (conn->mode != MSGCONN_MODE_ENCRYPTED) {
        unsigned used;
        if (!MsgConnControlStream(conn, in, bytes, &used, userContext)) {
            conn->alive = 0;
            return false;
        }
        in += used;
        bytes -= used;
    }

    u8 scratch[RECV_SCRATCH_BYTES];
    while (bytes) {
        unsigned piece = bytes < sizeof(scratch) ? bytes : (unsigned)sizeof(scratch);
        MsgCipherCrypt(&conn->recvCipher, piece, in, scratch);
        conn->reader.in  = scratch;
        conn->reader.end = scratch + piece;
        bool sound       = MsgConnDispatchStream(conn, userContext);
        conn->reader.in  = nullptr;
        conn->reader.end = nullptr;
        if (!sound) {
            conn->alive = 0;
            return false;
        }
        in += piece;
        bytes -= piece;
    }
    return true;
}

//============================================================================
// Flushing and flush queues
//============================================================================
void MsgConnFlush (MsgConn * conn) {
    ASSERT(conn->mode == MSGCONN_MODE_ENCRYPTED);
    unsigned n = (unsigned)(conn->sendCursor - conn->sendBuffer);
    u8 scratch[MSGCONN_SEND_BYTES];
    MsgCipherCrypt(&conn->sendCipher, n, conn->sendBuffer, scratch);
    if (conn->socket)
        ExeSockSend(conn->socket, scratch, n);
    conn->sendCursor = conn->sendBuffer;
    if (PropIsInteractive())
        MsgPerfAdd(MSG_PERF_SEND, n + PERF_OVERHEAD_BYTES);
}

void MsgConnFlushPending (MsgConn * conn) {
    if (conn->sendCursor != conn->sendBuffer)
        MsgConnFlush(conn);
}

void MsgConnSetQueue (MsgConn * conn, MsgQueue * queue) {
    if (conn->queue != queue)
        conn->queueLink.Unlink();
    conn->queue = queue;
}

MsgQueue * MsgQueueCreate (unsigned intervalMs) {
    MsgQueue * queue   = new MsgQueue;
    queue->intervalMs  = intervalMs;
    // Due at once.
    queue->lastFlushMs = ExeTimeGetMs() - intervalMs - 1;
    return queue;
}

void MsgQueueDestroy (MsgQueue * queue) {
    while (MsgConn * conn = queue->waiting.Head()) {
        queue->waiting.Unlink(conn);
        conn->queue = nullptr;
    }
    delete queue;
}

void MsgQueueFlush (MsgQueue * queue) {
    if (queue->waiting.Empty())
        return;
    queue->lastFlushMs = ExeTimeGetMs();
    while (MsgConn * conn = queue->waiting.Head()) {
        MsgConnFlushPending(conn);
        queue->waiting.Unlink(conn);
    }
}

float MsgQueueGetTimeToFlush (const MsgQueue * queue) {
    if (queue->waiting.Empty())
        return INFINITY;
    i32 remaining = (i32)(queue->lastFlushMs + queue->intervalMs - ExeTimeGetMs());
    return (float)remaining * 0.001f;
}

void MsgQueueSetInterval (MsgQueue * queue, unsigned intervalMs) {
    queue->intervalMs = intervalMs;
}
