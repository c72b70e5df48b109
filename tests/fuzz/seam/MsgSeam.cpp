// MsgSeam: the message decoder's test channel, socketless connections, and a flush that only empties the buffer.
#include "MsgSeam.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

#define F(kind, index, count) MSG_FIELD_MAKE(kind, index, count)

static const u32 kMsg100[] = { 100, F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_STRING, 1, 16) };
static const u32 kMsg101[] = { 101, F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_WORDS1, 0, 0), F(MSG_FIELD_WORDS2, 0, 0),
                               F(MSG_FIELD_WORDS3, 0, 0) };
static const u32 kMsg102[] = { 102, F(MSG_FIELD_INT, 0, 1), F(MSG_FIELD_INT, 0, 2), F(MSG_FIELD_INT, 0, 3),
                               F(MSG_FIELD_INT, 0, 4), F(MSG_FIELD_INT_B, 0, 2) };
static const u32 kMsg103[] = { 103, F(MSG_FIELD_DATA, 0, 6), F(MSG_FIELD_DATA_B, 0, 3) };
static const u32 kMsg104[] = { 104, F(MSG_FIELD_VAR_COUNT, 2, 8), F(MSG_FIELD_VAR_DATA, 0, 0),
                               F(MSG_FIELD_VAR_COUNT, 0, 10), F(MSG_FIELD_VAR_DATA_B, 0, 0) };
static const u32 kMsg105[] = { 105, F(MSG_FIELD_STRING, 1, 8) };
static const u32 kMsg106[] = { 106, F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_STRUCT, 0, 4), F(MSG_FIELD_INT, 0, 2),
                               F(MSG_FIELD_STRING, 1, 6) };
static const u32 kMsg107[] = { 107 };
static const u32 kMsg108[] = { 108, F(MSG_FIELD_STRUCT, 0, 3), F(MSG_FIELD_VAR_COUNT, 1, 5),
                               F(MSG_FIELD_VAR_DATA, 0, 0), F(MSG_FIELD_WORDS2, 0, 0) };
static const u32 kMsg109[] = { 109, F(MSG_FIELD_U32, 0, 0) };

typedef std::vector<std::pair<u32, std::string>> Records;

static bool Keep (const void * record, void * userContext) {
    u32 id;
    memcpy(&id, record, 4);
    // The whole room of the record as the definition gives it, then cleared,
    // so that each record shows only its own bytes.
    unsigned bytes = 0;
    switch (id) {
#define ROOM(words) bytes = MsgDefGetRecordBytes(words, sizeof(words) / sizeof(words[0]), MSG_MAX_FIELD_BYTES_LARGE)
        case 100: ROOM(kMsg100); break;
        case 101: ROOM(kMsg101); break;
        case 102: ROOM(kMsg102); break;
        case 103: ROOM(kMsg103); break;
        case 104: ROOM(kMsg104); break;
        case 105: ROOM(kMsg105); break;
        case 106: ROOM(kMsg106); break;
        case 107: ROOM(kMsg107); break;
        case 108: ROOM(kMsg108); break;
        case 109: ROOM(kMsg109); break;
#undef ROOM
        default: abort();
    }
    if (userContext)
        ((Records *)userContext)->push_back({ id, std::string((const char *)record, bytes) });
    memset(const_cast<void *>(record), 0, bytes);
    return true;
}

static bool Refuse (const void * record, void * userContext) {
    Keep(record, userContext);
    return false;
}

#define DEF(words) { words, (u32)(sizeof(words) / sizeof(words[0])) }
#define RDEF(words, proc) { words, (u32)(sizeof(words) / sizeof(words[0])), proc }

void MsgSeamRegisterChannel () {
    static bool s_done;
    if (s_done)
        return;
    s_done = true;
    static const MsgSendDef sendDefs[] = { DEF(kMsg100), DEF(kMsg101), DEF(kMsg102), DEF(kMsg103), DEF(kMsg104),
                                           DEF(kMsg105), DEF(kMsg106), DEF(kMsg107), DEF(kMsg108), DEF(kMsg109) };
    static const MsgRecvDef recvDefs[] = {
        RDEF(kMsg100, Keep), RDEF(kMsg101, Keep), RDEF(kMsg102, Keep), RDEF(kMsg103, Keep), RDEF(kMsg104, Keep),
        RDEF(kMsg105, Keep), RDEF(kMsg106, Keep), RDEF(kMsg107, Keep), RDEF(kMsg108, Keep), RDEF(kMsg109, Refuse),
    };
    MsgChannelRegister(MSG_SEAM_CHANNEL, 0, sendDefs, sizeof(sendDefs) / sizeof(sendDefs[0]), recvDefs,
                       sizeof(recvDefs) / sizeof(recvDefs[0]));
}

MsgConn * MsgSeamCreateConn () {
    MsgSeamRegisterChannel();
    unsigned largest;
    MsgChannel * channel = MsgChannelAcquire(MSG_SEAM_CHANNEL, 0, &largest);
    MsgConn * conn       = (MsgConn *)malloc(MsgConnAllocBytes(largest));
    MsgConnInitFields(conn, nullptr, MSG_SEAM_CHANNEL, channel, nullptr);
    conn->mode = MSGCONN_MODE_ENCRYPTED;
    return conn;
}

void MsgSeamDestroyConn (MsgConn * conn) {
    MsgChannelRelease(conn->channel);
    conn->queueLink.Unlink();
    free(conn);
}

// The encoder's flush when the buffer fills: the fuzz build has no socket
// and no cipher, and its seeds stay within one segment.
void MsgConnFlush (MsgConn * conn) {
    conn->sendCursor = conn->sendBuffer;
}
