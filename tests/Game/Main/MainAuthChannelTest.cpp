// MainAuthChannelTest: the authentication channel's tables that the start-up table registered before main.
#include "TestUtil.h"

#include "Game/Net/Cli/GcAuthMsg.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgConnInt.h"

#include <set>
#include <vector>

namespace {

const u32 kAuthChannel = 3;

// A message, the bytes of its record as the server and client know it (a
// repeated part at its most repetitions), the record type's size, and the
// bytes of one repetition (0 without a repeated part).
struct AuthRecord {
    u32      id;
    unsigned bytes;
    size_t   typeBytes;
    unsigned itemBytes;
};

const AuthRecord kAuthSendRecords[] = {
    { 0, 8, sizeof(GcAuthSendMsg0), 0 },        { 1, 132, sizeof(GcAuthSendMsg1), 0 },
    { 2, 24, sizeof(GcAuthSendMsg2), 0 },       { 4, 8, sizeof(GcAuthSendMsg4), 0 },
    { 5, 180, sizeof(GcAuthSendMsg5), 0 },      { 7, 48, sizeof(GcAuthSendMsg7), 0 },
    { 9, 116, sizeof(GcAuthSendMsg9), 0 },      { 10, 48, sizeof(GcAuthSendMsg10), 0 },
    { 11, 20, sizeof(GcAuthSendMsg11), 0 },     { 12, 28, sizeof(GcAuthSendMsg12), 0 },
    { 13, 8, sizeof(GcAuthSendMsg13), 0 },      { 14, 8, sizeof(GcAuthSendMsg14), 0 },
    { 17, 516, sizeof(GcAuthSendMsg17), 0 },    { 22, 8, sizeof(GcAuthSendMsg22), 0 },
    { 23, 8, sizeof(GcAuthSendMsg23), 0 },      { 24, 136, sizeof(GcAuthSendMsg24), 0 },
    { 25, 52, sizeof(GcAuthSendMsg25), 0 },     { 26, 92, sizeof(GcAuthSendMsg26), 0 },
    { 27, 64, sizeof(GcAuthSendMsg27), 0 },     { 32, 524, sizeof(GcAuthSendMsg32), 0 },
    { 33, 12, sizeof(GcAuthSendMsg33), 0 },     { 35, 8, sizeof(GcAuthSendMsg35), 0 },
    { 37, 40, sizeof(GcAuthSendMsg37), 0 },     { 38, 8, sizeof(GcAuthSendMsg38), 0 },
    { 39, 8, sizeof(GcAuthSendMsg39), 0 },      { 41, 28, sizeof(GcAuthSendMsg41), 0 },
    { 42, 88, sizeof(GcAuthSendMsg42), 0 },     { 44, 1052, sizeof(GcAuthSendMsg44), 0 },
    { 45, 8, sizeof(GcAuthSendMsg45), 0 },      { 53, 8, sizeof(GcAuthSendMsg53), 0 },
    { 55, 88, sizeof(GcAuthSendMsg55), 0 },     { 56, 144, sizeof(GcAuthSendMsg56), 0 },
};

const AuthRecord kAuthRecvRecords[] = {
    { 0, 8, sizeof(GcAuthRecvMsg0), 0 },        { 1, 12, sizeof(GcAuthRecvMsg1), 0 },
    { 2, 12, sizeof(GcAuthRecvMsg2), 0 },       { 3, 12, sizeof(GcAuthRecvMsg3), 0 },
    { 4, 4104, sizeof(GcAuthRecvMsg4), 0 },     { 7, 136, sizeof(GcAuthRecvMsg7), 0 },
    { 8, 40, sizeof(GcAuthRecvMsg8), 0 },       { 9, 44, sizeof(GcAuthRecvMsg9), 0 },
    { 10, 68, sizeof(GcAuthRecvMsg10), 0 },     { 11, 104, sizeof(GcAuthRecvMsg11), 0 },
    { 12, 560, sizeof(GcAuthRecvMsg12), 0 },    { 13, 1036, sizeof(GcAuthRecvMsg13), 0 },
    { 16, 620, sizeof(GcAuthRecvMsg16), 0 },    { 17, 280, sizeof(GcAuthRecvMsg17), 0 },
    { 18, 620, sizeof(GcAuthRecvMsg18), 0 },    { 19, 8, sizeof(GcAuthRecvMsg19), 0 },
    { 20, 12, sizeof(GcAuthRecvMsg20), 0 },     { 22, 2060, sizeof(GcAuthRecvMsg22), 0 },
    { 23, 4104, sizeof(GcAuthRecvMsg23), 0 },   { 24, 228, sizeof(GcAuthRecvMsg24), 0 },
    { 26, 100, sizeof(GcAuthRecvMsg26), 8 },    { 27, 20, sizeof(GcAuthRecvMsg27), 0 },
    { 28, 12, sizeof(GcAuthRecvMsg28), 0 },     { 29, 16, sizeof(GcAuthRecvMsg29), 0 },
    { 32, 60, sizeof(GcAuthRecvMsg32), 0 },     { 33, 60, sizeof(GcAuthRecvMsg33), 0 },
    { 35, 92, sizeof(GcAuthRecvMsg35), 0 },     { 38, 12, sizeof(GcAuthRecvMsg38), 0 },
};

// Holds channel 3 for one test.
class CAuthChannel {
public:
    CAuthChannel () { m_channel = MsgChannelAcquire(kAuthChannel, 0, &m_largestRecvBytes); }
    ~CAuthChannel () {
        if (m_channel)
            MsgChannelRelease(m_channel);
    }
    MsgChannel * m_channel;
    unsigned     m_largestRecvBytes = 0;
};

// Plain bytes through the decoder of a socketless authentication connection.
bool DecodeOnAuthChannel (const std::vector<u8> & plain, u32 * errorState) {
    unsigned     paramBytes;
    const void * params = MsgGetKeyParams(&paramBytes);
    u8           seed[MSGCONN_SEED_BYTES] = {};
    MsgConn *    conn = MsgConnCreate(nullptr, kAuthChannel, nullptr, paramBytes, params, sizeof(seed), seed);
    EXPECT_NE(conn, nullptr);
    if (!conn)
        return false;
    conn->reader.in  = plain.data();
    conn->reader.end = plain.data() + plain.size();
    bool sound       = MsgConnDispatchStream(conn, nullptr);
    *errorState      = conn->errorState;
    MsgConnDestroy(conn, false, 0);
    return sound;
}

} // namespace

TEST(MainAuthChannel, EveryClientMessageHasItsRecord) {
    CAuthChannel auth;
    ASSERT_NE(auth.m_channel, nullptr);
    EXPECT_EQ(arrsize(kAuthSendRecords), 32u);
    std::set<u32> listed;
    for (const AuthRecord & expected : kAuthSendRecords) {
        SCOPED_TRACE(expected.id);
        listed.insert(expected.id);
        EXPECT_EQ(expected.typeBytes, expected.bytes);
        const MsgSendDef * def = MsgChannelGetSendDef(auth.m_channel, expected.id);
        ASSERT_EQ(def->fields[0], expected.id);
        EXPECT_EQ(MsgDefGetRecordBytes(def->fields, def->count, MSG_MAX_FIELD_BYTES_SMALL),
                  expected.bytes + expected.itemBytes);
    }
    // Every other id up to the last is unused.
    const TArray<MsgSendDef> & send = auth.m_channel->m_sendMsgs;
    EXPECT_EQ(send.Count(), 57u);
    for (u32 id = 0; id < send.Count(); ++id) {
        if (!listed.count(id)) {
            EXPECT_EQ(send[id].count, 0u) << "id " << id;
        }
    }
}

TEST(MainAuthChannel, EveryServerMessageHasItsRecordAndAHandler) {
    CAuthChannel auth;
    ASSERT_NE(auth.m_channel, nullptr);
    EXPECT_EQ(arrsize(kAuthRecvRecords), 28u);
    std::vector<u32> record(MSG_MAX_BUFFER_SIZE / sizeof(u32));
    std::set<u32>    listed;
    for (const AuthRecord & expected : kAuthRecvRecords) {
        SCOPED_TRACE(expected.id);
        listed.insert(expected.id);
        EXPECT_EQ(expected.typeBytes, expected.bytes);
        const MsgRecvDef * def = MsgChannelGetRecvDef(auth.m_channel, expected.id);
        ASSERT_NE(def, nullptr);
        ASSERT_EQ(def->fields[0], expected.id);
        // The channel's own count keeps one spare repetition.
        EXPECT_EQ(MsgDefGetRecordBytes(def->fields, def->count, MSG_MAX_FIELD_BYTES_LARGE),
                  expected.bytes + expected.itemBytes);
        ASSERT_NE(def->dispatch, nullptr);
        record.assign(record.size(), 0);
        record[0] = expected.id;
        EXPECT_TRUE(def->dispatch(record.data(), nullptr));
    }
    // The longest text and the filter chunk are the largest records.
    EXPECT_EQ(auth.m_largestRecvBytes, 4104u);
    const TArray<MsgRecvDef> & recv = auth.m_channel->m_recvMsgs;
    EXPECT_EQ(recv.Count(), 39u);
    for (u32 id = 0; id < recv.Count() + 2; ++id) {
        if (!listed.count(id)) {
            EXPECT_EQ(MsgChannelGetRecvDef(auth.m_channel, id), nullptr) << "id " << id;
        }
    }
    EXPECT_EQ(MsgChannelGetRecvDef(auth.m_channel, 65535), nullptr);
}

// The wire form follows the words: a hello and a district list decode whole,
// an id without a definition ends the connection with state 3.
TEST(MainAuthChannel, DecodesKnownMessagesAndRefusesUnknownIds) {
    CAuthChannel auth;
    ASSERT_NE(auth.m_channel, nullptr);
    // Hello {salt, status}, then message 26 with two {district, population}.
    const std::vector<u8> known = {
        1, 0, 0x78, 0x56, 0x34, 0x12, 7, 0, 0, 0,
        26, 0, 9, 0, 0, 0, 2, 3, 40, 11, 5,
    };
    u32 state = ~0u;
    EXPECT_TRUE(DecodeOnAuthChannel(known, &state));
    EXPECT_EQ(state, (u32)MSGCONN_ERROR_NONE);

    for (u32 id : { 5u, 6u, 14u, 21u, 25u, 30u, 34u, 36u, 37u, 39u, 56u, 1000u }) {
        SCOPED_TRACE(id);
        std::vector<u8> hole = known;
        hole.push_back((u8)id);
        hole.push_back((u8)(id >> 8));
        EXPECT_FALSE(DecodeOnAuthChannel(hole, &state));
        EXPECT_EQ(state, (u32)MSGCONN_ERROR_UNKNOWN);
    }
    // More districts than a list may carry.
    std::vector<u8> tooMany = { 26, 0, 9, 0, 0, 0, 12 };
    tooMany.resize(tooMany.size() + 24);
    EXPECT_FALSE(DecodeOnAuthChannel(tooMany, &state));
    EXPECT_EQ(state, (u32)MSGCONN_ERROR_TOO_LONG);
}
