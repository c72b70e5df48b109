// MsgDecode: the resumable decoder that turns deciphered bytes into message records and hands them to their handlers.
#include "Net/Msg/MsgConnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <string.h>

// Kept apart from the connection's socket and key exchange so that the
// decoder, which parses whatever the server sends, builds on its own.

void MsgConnInitFields (MsgConn * conn, NtSocket * sock, u32 channelId, MsgChannel * channel,
                        MsgConnCallback callback) {
    conn->socket    = sock;
    conn->channelId = channelId;
    conn->channel   = channel;
    ListInitLink(&conn->queueLink);
    conn->queue             = nullptr;
    conn->recvDef           = nullptr;
    conn->fieldCursor       = nullptr;
    conn->structStart       = nullptr;
    conn->recvStructCount   = 0;
    conn->recvFieldOffset   = 0;
    conn->recvFieldBytes    = 0;
    conn->recvFieldMaxBytes = 0;
    conn->alive             = 1;
    conn->recordCursor      = conn->recvRecord;
    conn->sendCursor        = conn->sendBuffer;
    conn->reader            = MsgBitReader{};
    conn->errorState        = MSGCONN_ERROR_NONE;
    conn->lastMsgId         = 0;
    conn->mode              = MSGCONN_MODE_KEY_PENDING;
    conn->callback          = callback;
    conn->ctrlBytes         = 0;
}

// MsgBitReaderRead with its usual case inline: a whole value at hand and
// nothing accumulated.
static inline bool ReadValue (MsgBitReader * reader, unsigned bits, u32 mask, void * out) {
    if (!reader->bits && (unsigned)(reader->end - reader->in) >= bits / 8) {
        u32 value = 0;
        for (unsigned k = 0; k < bits / 8; ++k)
            value |= (u32)reader->in[k] << (8 * k);
        reader->in += bits / 8;
        value &= mask;
        memcpy(out, &value, 4);
        return true;
    }
    return MsgBitReaderRead(reader, bits, mask, out, 4);
}

// Reads bytes one at a time into dst[recvFieldOffset ..), resuming where the
// last chunk stopped. False when the input ran out first.
static bool ReadBytes (MsgConn * conn, u8 * dst, u32 bytes) {
    MsgBitReader * reader = &conn->reader;
    // Between values the accumulator is empty: whole runs copy straight over.
    if (!reader->bits && conn->recvFieldOffset < bytes) {
        u32 avail = (u32)(reader->end - reader->in);
        u32 take  = bytes - conn->recvFieldOffset;
        if (take > avail)
            take = avail;
        memcpy(dst + conn->recvFieldOffset, reader->in, take);
        reader->in += take;
        conn->recvFieldOffset += take;
    }
    while (conn->recvFieldOffset < bytes) {
        if (!MsgBitReaderRead(&conn->reader, 8, 0xFF, dst + conn->recvFieldOffset, 1))
            return false;
        ++conn->recvFieldOffset;
    }
    return true;
}

static void ClearField (MsgConn * conn) {
    conn->recvFieldOffset   = 0;
    conn->recvFieldBytes    = 0;
    conn->recvFieldMaxBytes = 0;
}

// Decodes fields of the message in progress until it is complete (true with
// *complete set), the input runs out (true) or a limit is broken (false).
static bool DecodeFields (MsgConn * conn, bool * complete) {
    const u32 * fieldEnd = conn->recvDef->fields + conn->recvDef->count;
    for (;;) {
        if (conn->fieldCursor == fieldEnd) {
            if (!conn->recvStructCount)
                break;
            --conn->recvStructCount;
            conn->fieldCursor = conn->structStart;
            continue;
        }
        const u32 field = *conn->fieldCursor;
        const u32 count = MSG_FIELD_COUNT_GET(field);
        switch (MSG_FIELD_KIND_GET(field)) {
            case MSG_FIELD_U32:
                if (!ReadValue(&conn->reader, 32, 0xFFFFFFFF, conn->recordCursor))
                    return true;
                conn->recordCursor += 4;
                break;

            case MSG_FIELD_WORDS1:
            case MSG_FIELD_WORDS2:
            case MSG_FIELD_WORDS3: {
                const u32 words = MSG_FIELD_KIND_GET(field);
                while (conn->recvFieldOffset < words) {
                    if (!ReadValue(&conn->reader, 32, 0xFFFFFFFF, conn->recordCursor))
                        return true;
                    conn->recordCursor += 4;
                    ++conn->recvFieldOffset;
                }
                conn->recvFieldOffset = 0;
                break;
            }

            case MSG_FIELD_INT:
            case MSG_FIELD_INT_B: {
                u32 value;
                if (!ReadValue(&conn->reader, 8 * count, 0xFFFFFFFFu >> (32 - 8 * count), &value))
                    return true;
                memcpy(conn->recordCursor, &value, 4);
                conn->recordCursor += 4;
                break;
            }

            case MSG_FIELD_DATA:
            case MSG_FIELD_DATA_B:
                if (!ReadBytes(conn, conn->recordCursor, count))
                    return true;
                conn->recordCursor += count;
                conn->recvFieldOffset = 0;
                break;

            case MSG_FIELD_VAR_COUNT: {
                u32 n;
                if (!ReadValue(&conn->reader, 16, 0xFFFF, &n))
                    return true;
                if (n > count) {
                    conn->errorState = MSGCONN_ERROR_TOO_LONG;
                    return false;
                }
                memcpy(conn->recordCursor, &n, 4);
                conn->recordCursor += 4;
                conn->recvFieldBytes    = n << MSG_FIELD_INDEX_GET(field);
                conn->recvFieldMaxBytes = count << MSG_FIELD_INDEX_GET(field);
                break;
            }

            case MSG_FIELD_VAR_DATA:
            case MSG_FIELD_VAR_DATA_B:
                if (!ReadBytes(conn, conn->recordCursor, conn->recvFieldBytes))
                    return true;
                conn->recordCursor += conn->recvFieldMaxBytes;
                ClearField(conn);
                break;

            case MSG_FIELD_STRING: {
                // recvFieldMaxBytes is set once the length has been read.
                if (!conn->recvFieldMaxBytes) {
                    u32 chars;
                    if (!ReadValue(&conn->reader, 16, 0xFFFF, &chars))
                        return true;
                    if (chars >= count) {
                        conn->errorState = MSGCONN_ERROR_TOO_LONG;
                        return false;
                    }
                    conn->recvFieldBytes    = chars * sizeof(wchar_t);
                    conn->recvFieldMaxBytes = count * sizeof(wchar_t);
                }
                if (!ReadBytes(conn, conn->recordCursor, conn->recvFieldBytes))
                    return true;
                ASSERT(conn->recvFieldOffset + sizeof(wchar_t) <= conn->recvFieldMaxBytes);
                memset(conn->recordCursor + conn->recvFieldOffset, 0, sizeof(wchar_t));
                conn->recordCursor += conn->recvFieldMaxBytes;
                ClearField(conn);
                break;
            }

            case MSG_FIELD_STRUCT: {
                u32 n;
                if (!ReadValue(&conn->reader, 8, 0xFF, &n))
                    return true;
                if (n > count) {
                    conn->errorState = MSGCONN_ERROR_TOO_LONG;
                    return false;
                }
                memcpy(conn->recordCursor, &n, 4);
                conn->recordCursor += 4;
                conn->structStart = conn->fieldCursor + 1;
                if (!n) {
                    // The struct is the tail: nothing of the message follows.
                    conn->fieldCursor = fieldEnd;
                    continue;
                }
                conn->recvStructCount = n - 1;
                break;
            }

            DEFAULT_FATAL(MsgField);
        }
        ++conn->fieldCursor;
    }
    *complete = true;
    return true;
}

bool MsgConnDispatchStream (MsgConn * conn, void * userContext) {
    MsgBitReader * reader = &conn->reader;
    while (reader->in != reader->end || reader->bits) {
        if (!conn->recvDef) {
            u32 id;
            if (!ReadValue(reader, 16, 0xFFFF, &id))
                return true;
            conn->lastMsgId = id;
            const MsgRecvDef * def = MsgChannelGetRecvDef(conn->channel, id);
            if (!def) {
                conn->errorState = MSGCONN_ERROR_UNKNOWN;
                return false;
            }
            ASSERT(!conn->recvFieldOffset && !conn->recvFieldBytes && !conn->recvFieldMaxBytes &&
                   !conn->recvStructCount);
            conn->recvDef     = def;
            conn->fieldCursor = def->fields + 1;
            memcpy(conn->recvRecord, &id, 4);
            conn->recordCursor = conn->recvRecord + 4;
        }

        bool complete = false;
        if (!DecodeFields(conn, &complete))
            return false;
        if (!complete)
            return true;

        const MsgRecvDef * def = conn->recvDef;
        conn->recvDef          = nullptr;
        conn->fieldCursor      = nullptr;
        conn->recordCursor     = conn->recvRecord;
        if (!def->dispatch(conn->recvRecord, userContext)) {
            LogPrintW(LOG_ERROR, L"%S - msgId = {%u}", "DispatchStream", conn->lastMsgId);
            conn->errorState = MSGCONN_ERROR_REFUSED;
            return false;
        }
    }
    return true;
}
