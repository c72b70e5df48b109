// MsgControl: the control packets a message connection reads before its enciphered mode: the key reply and the refusal.
#include "Net/Msg/MsgConnInt.h"

#include <string.h>

#define CTRL_KEY_REPLY_BYTES   22
#define CTRL_REFUSAL_MIN_BYTES 6

static u32 GetLe32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

// Runs one whole control packet. False fails the connection.
static bool ControlPacket (MsgConn * conn, const u8 * packet, unsigned bytes, void * userContext) {
    switch (packet[0]) {
        case MSGCONN_CTRL_KEY_REPLY: {
            if (conn->mode != MSGCONN_MODE_KEY_PENDING || bytes != CTRL_KEY_REPLY_BYTES)
                return false;
            u8 key[MSGCONN_SEED_BYTES];
            for (unsigned k = 0; k < MSGCONN_SEED_BYTES; ++k)
                key[k] = conn->key[k] ^ packet[2 + k];
            conn->mode = MSGCONN_MODE_ENCRYPTED;
            // One start state for both directions, as the servers expect.
            MsgCipherInit(&conn->recvCipher, sizeof(key), key);
            conn->sendCipher = conn->recvCipher;
            memset(key, 0, sizeof(key));
            return conn->callback ? conn->callback(userContext, false, 0) : true;
        }
        case MSGCONN_CTRL_REFUSAL:
            if (conn->mode == MSGCONN_MODE_KEY_PENDING && bytes >= CTRL_REFUSAL_MIN_BYTES && conn->callback)
                conn->callback(userContext, true, GetLe32(packet + 2));
            return false;
        default:
            // Type 0 comes only from clients; anything else is unknown.
            return false;
    }
}

bool MsgConnControlStream (MsgConn * conn, const u8 * data, unsigned bytes, unsigned * used, void * userContext) {
    unsigned pos = 0;
    while (conn->mode != MSGCONN_MODE_ENCRYPTED && pos < bytes) {
        while (conn->ctrlBytes < 2 && pos < bytes)
            conn->ctrlPacket[conn->ctrlBytes++] = data[pos++];
        if (conn->ctrlBytes < 2)
            break;
        unsigned type   = conn->ctrlPacket[0];
        unsigned length = conn->ctrlPacket[1];
        if (type > MSGCONN_CTRL_REFUSAL || length < 2)
            return false;
        while (conn->ctrlBytes < length && pos < bytes)
            conn->ctrlPacket[conn->ctrlBytes++] = data[pos++];
        if (conn->ctrlBytes < length)
            break;
        conn->ctrlBytes = 0;
        if (!ControlPacket(conn, conn->ctrlPacket, length, userContext))
            return false;
    }
    *used = pos;
    return true;
}
