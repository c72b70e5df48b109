// MsgConnInt: the message connection's layout and the codec's entry points, shared by the module's files and tests.
#pragma once

#include "Net/Msg/Msg.h"

#include <stddef.h>

struct MsgConn {
    NtSocket *         socket;          // null: nothing is written, all else works
    u32                channelId;
    MsgChannel *       channel;         // counted reference, held for life
    TLink              queueLink;       // in the flush queue's waiting list
    MsgQueue *         queue;

    // Decoder state: where the message in progress stopped.
    const MsgRecvDef * recvDef;         // null between messages
    const u32 *        fieldCursor;     // next field word
    const u32 *        structStart;     // first field word of the repeated struct
    u32                recvStructCount;     // repetitions still to come
    u32                recvFieldOffset;     // bytes (words for kinds 1-3) of the field taken
    u32                recvFieldBytes;      // bytes of the current variable field
    u32                recvFieldMaxBytes;   // its capacity in the record
    u32                alive;
    u8 *               recordCursor;
    u8 *               sendCursor;      // end of the buffered bytes
    MsgBitReader       reader;
    u32                errorState;      // MSGCONN_ERROR_*
    u32                lastMsgId;
    u32                mode;            // MSGCONN_MODE_*
    MsgConnCallback    callback;
    // A control packet split over chunks waits here until its length's
    // worth has arrived (TCP may split even 22 bytes).
    u32                ctrlBytes;
    u8                 ctrlPacket[256];
    u8                 key[MSGCONN_SEED_BYTES];    // the seed, then the shared secret's first bytes
    MsgCipher          recvCipher;
    MsgCipher          sendCipher;
    u8                 sendBuffer[MSGCONN_SEND_BYTES];
    // Room for the channel's largest receive record + 3 follows.
    alignas(8) u8      recvRecord[8];
};

struct MsgQueue {
    LIST_DECL(MsgConn, queueLink) waiting;    // connections with bytes to flush
    u32                           lastFlushMs;
    u32                           intervalMs;
};

// Bytes of a connection whose channel's largest receive record is `largest`.
inline size_t MsgConnAllocBytes (unsigned largest) {
    return offsetof(MsgConn, recvRecord) + largest + 3;
}

// Sets the connection's fields for a fresh connection on that channel, as
// creation does before the key exchange (mode 1, alive, empty buffers).
void MsgConnInitFields (MsgConn * conn, NtSocket * sock, u32 channelId, MsgChannel * channel,
                        MsgConnCallback callback);

// Control packets, before the enciphered mode; lengths count the whole packet.
enum {
    MSGCONN_CTRL_PUBLIC_VALUE = 0,  // client to server: X
    MSGCONN_CTRL_KEY_REPLY    = 1,  // server to client: 20 bytes XORed into the key area
    MSGCONN_CTRL_REFUSAL      = 2,  // server to client: u32 code
};
#define MSGCONN_CTRL_MAX_PUBLIC_BYTES 64

// The control packets of a received chunk while the connection is not yet
// enciphered. A packet split over chunks waits in the connection until its
// length's worth has arrived. False on a failure; else *used says how much of
// the chunk the packets took (the rest, after a key reply, is enciphered).
bool MsgConnControlStream (MsgConn * conn, const u8 * data, unsigned bytes, unsigned * used, void * userContext);

// Decodes the reader's input into records and calls their handlers; keeps
// every partial message and field in the connection. False on a failure
// (errorState says why); true when the input is used up.
bool MsgConnDispatchStream (MsgConn * conn, void * userContext);

// The key exchange: from the parameter block (which must be of the form of
// MsgGetKeyParams) and the 20-byte seed, the public value X (at most 64
// bytes, little-endian digits) and the first 20 bytes of the shared secret,
// zero-padded.
void MsgKeyExchange (const void * params, const u8 seed[MSGCONN_SEED_BYTES], u8 publicValue[64],
                     unsigned * publicBytes, u8 secret[MSGCONN_SEED_BYTES]);
