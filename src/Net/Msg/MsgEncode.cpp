// MsgEncode: encodes message records and word lists into a connection's send buffer.
#include "Net/Msg/MsgConnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

#include <string.h>

// The unit names the sender's checks are written in.
typedef u32     dword;
typedef wchar_t wchar;

void MsgConnAppend (MsgConn * conn, unsigned bytes, const void * data) {
    const u8 * src = (const u8 *)data;
    while (bytes) {
        unsigned room = (unsigned)(conn->sendBuffer + MSGCONN_SEND_BYTES - conn->sendCursor);
        unsigned take = bytes < room ? bytes : room;
        memcpy(conn->sendCursor, src, take);
        conn->sendCursor += take;
        src += take;
        bytes -= take;
        if (take != room)
            break;
        MsgConnFlush(conn);
    }
}

// Most fields fit in the room left: copy them in place and leave filling
// the buffer, and so flushing, to MsgConnAppend.
static inline void Put (MsgConn * conn, unsigned bytes, const void * data) {
    if ((size_t)(conn->sendBuffer + MSGCONN_SEND_BYTES - conn->sendCursor) > bytes) {
        memcpy(conn->sendCursor, data, bytes);
        conn->sendCursor += bytes;
    }
    else {
        MsgConnAppend(conn, bytes, data);
    }
}

static inline void AppendLow (MsgConn * conn, u32 value, unsigned bytes) {
    u8 le[4] = { (u8)value, (u8)(value >> 8), (u8)(value >> 16), (u8)(value >> 24) };
    Put(conn, bytes, le);
}

static u32 ReadU32 (const u8 * p) {
    u32 value;
    memcpy(&value, p, 4);
    return value;
}

[[noreturn]] static void DefinitionMismatch (u32 id) {
    char text[32];
    StrPrintfA(text, sizeof(text), "MsgDefErr: %u", id & 0x7FFF);
    FATAL(text);
}

// A waiting connection moves to the end of its queue's list.
static void Enqueue (MsgConn * conn) {
    if (conn->queue)
        conn->queue->waiting.LinkTail(conn);
}

//============================================================================
// Records
//============================================================================
// Record bytes of the fields [cmd, end): what one struct repetition takes.
static unsigned FieldsRecordBytes (const u32 * cmd, const u32 * end) {
    unsigned bytes       = 0;
    unsigned varCapacity = 0;
    for (; cmd != end; ++cmd) {
        const u32 count = MSG_FIELD_COUNT_GET(*cmd);
        switch (MSG_FIELD_KIND_GET(*cmd)) {
            case MSG_FIELD_U32:
            case MSG_FIELD_WORDS1:
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_B:
                bytes += 4;
                break;
            case MSG_FIELD_WORDS2: bytes += 8; break;
            case MSG_FIELD_WORDS3: bytes += 12; break;
            case MSG_FIELD_DATA:
            case MSG_FIELD_DATA_B:
                bytes += count;
                break;
            case MSG_FIELD_VAR_COUNT:
                bytes += 4;
                varCapacity = count << MSG_FIELD_INDEX_GET(*cmd);
                break;
            case MSG_FIELD_VAR_DATA:
            case MSG_FIELD_VAR_DATA_B:
                bytes += varCapacity;
                break;
            case MSG_FIELD_STRING: bytes += count * sizeof(wchar); break;
            DEFAULT_FATAL(*cmd);
        }
    }
    return bytes;
}

// Encodes the fields [cmd, end) from the record at *pos and advances *pos.
static void EncodeRecordFields (MsgConn * conn, const u32 * cmd, const u32 * end, const u8 ** pos) {
    const u8 * p            = *pos;
    unsigned   pendingBytes = 0;    // of the variable field after a count
    unsigned   pendingMax   = 0;
    for (; cmd != end; ++cmd) {
        const u32 count = MSG_FIELD_COUNT_GET(*cmd);
        switch (MSG_FIELD_KIND_GET(*cmd)) {
            case MSG_FIELD_U32:
            case MSG_FIELD_WORDS1:
                Put(conn, 4, p);
                p += 4;
                break;
            case MSG_FIELD_WORDS2:
                Put(conn, 8, p);
                p += 8;
                break;
            case MSG_FIELD_WORDS3:
                Put(conn, 12, p);
                p += 12;
                break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_B:
                AppendLow(conn, ReadU32(p), count);
                p += 4;
                break;
            case MSG_FIELD_DATA:
            case MSG_FIELD_DATA_B:
                Put(conn, count, p);
                p += count;
                break;
            case MSG_FIELD_VAR_COUNT: {
                u32 varBytes         = ReadU32(p);
                unsigned maxVarBytes = count;
                ASSERT(varBytes <= maxVarBytes);
                AppendLow(conn, varBytes, 2);
                p += 4;
                pendingBytes = varBytes << MSG_FIELD_INDEX_GET(*cmd);
                pendingMax   = count << MSG_FIELD_INDEX_GET(*cmd);
                break;
            }
            case MSG_FIELD_VAR_DATA:
            case MSG_FIELD_VAR_DATA_B:
                Put(conn, pendingBytes, p);
                p += pendingMax;
                break;
            case MSG_FIELD_STRING: {
                const wchar * text = (const wchar *)p;
                unsigned strLen    = 0;
                while (strLen < count && text[strLen])
                    ++strLen;
                ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
                AppendLow(conn, strLen, 2);
                Put(conn, strLen * sizeof(wchar), text);
                p += count * sizeof(wchar);
                break;
            }
            case MSG_FIELD_STRUCT: {
                u32 structCount = ReadU32(p);
                ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
                AppendLow(conn, structCount, 1);
                p += 4;
                const u8 * structBase = p;
                for (u32 r = 0; r < structCount; ++r)
                    EncodeRecordFields(conn, cmd + 1, end, &p);
                p     = structBase + count * FieldsRecordBytes(cmd + 1, end);
                *pos  = p;
                return;     // the struct is the tail of the message
            }
            DEFAULT_FATAL(*cmd);
        }
    }
    *pos = p;
}

void MsgConnSend (MsgConn * conn, unsigned bytes, const void * record) {
    MsgConn * mc     = conn;
    const void * data = record;
    ASSERT(mc);
    ASSERT(data);
    ASSERT(bytes >= sizeof(dword));
    if (conn->mode != MSGCONN_MODE_ENCRYPTED)
        return;

    const u8 * p        = (const u8 *)record;
    u32 id              = ReadU32(p);
    const MsgSendDef * def = MsgChannelGetSendDef(conn->channel, id);
    AppendLow(conn, id | 0x8000, 2);
    p += 4;
    EncodeRecordFields(conn, def->fields + 1, def->fields + def->count, &p);
    if (p != (const u8 *)record + bytes)
        DefinitionMismatch(id);
    Enqueue(conn);
}

//============================================================================
// Word lists
//============================================================================
// Encodes the fields [cmd, end) from the words at *pos and advances *pos.
static void EncodeWordFields (MsgConn * conn, const u32 * cmd, const u32 * end, const uintptr_t ** pos,
                              const uintptr_t * last) {
    const uintptr_t * msg = *pos;
    unsigned varBytes     = 0;
    for (; cmd != end; ++cmd) {
        const u32 count = MSG_FIELD_COUNT_GET(*cmd);
        // Every field takes at least one entry; running past the list is a mismatch.
        if (msg >= last) {
            *pos = msg + 1;
            return;
        }
        switch (MSG_FIELD_KIND_GET(*cmd)) {
            case MSG_FIELD_U32:
            case MSG_FIELD_WORDS1:
                AppendLow(conn, (u32)*msg++, 4);
                break;
            case MSG_FIELD_WORDS2:
            case MSG_FIELD_WORDS3:
                for (unsigned k = 0; k < MSG_FIELD_KIND_GET(*cmd) && msg < last; ++k)
                    AppendLow(conn, (u32)*msg++, 4);
                break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_B:
                AppendLow(conn, (u32)*msg++, count);
                break;
            case MSG_FIELD_DATA:
            case MSG_FIELD_DATA_B:
                Put(conn, count, (const void *)*msg++);
                break;
            case MSG_FIELD_VAR_COUNT:
                ASSERT(*msg <= MSG_FIELD_COUNT_GET(*cmd));
                AppendLow(conn, (u32)*msg, 2);
                varBytes = (unsigned)*msg++ << MSG_FIELD_INDEX_GET(*cmd);
                break;
            case MSG_FIELD_VAR_DATA:
            case MSG_FIELD_VAR_DATA_B:
                Put(conn, varBytes, (const void *)*msg++);
                break;
            case MSG_FIELD_STRING: {
                const wchar * text = (const wchar *)*msg++;
                unsigned strLen    = 0;
                while (strLen < count && text[strLen])
                    ++strLen;
                ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
                AppendLow(conn, strLen, 2);
                Put(conn, strLen * sizeof(wchar), text);
                break;
            }
            case MSG_FIELD_STRUCT: {
                uintptr_t structCount = *msg++;
                ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
                AppendLow(conn, (u32)structCount, 1);
                for (uintptr_t r = 0; r < structCount; ++r)
                    EncodeWordFields(conn, cmd + 1, end, &msg, last);
                *pos = msg;
                return;
            }
            DEFAULT_FATAL(*cmd);
        }
    }
    *pos = msg;
}

void MsgConnSendWords (MsgConn * conn, const uintptr_t words[], unsigned count) {
    MsgConn * mc         = conn;
    const uintptr_t * msg = words;
    ASSERT(mc);
    ASSERT(msg);
    ASSERT(count);
    if (conn->mode != MSGCONN_MODE_ENCRYPTED)
        return;

    u32 id                 = (u32)words[0];
    const MsgSendDef * def = MsgChannelGetSendDef(conn->channel, id);
    AppendLow(conn, id | 0x8000, 2);
    const uintptr_t * pos = words + 1;
    EncodeWordFields(conn, def->fields + 1, def->fields + def->count, &pos, words + count);
    if (pos != words + count)
        DefinitionMismatch(id);
    Enqueue(conn);
}
