// MainAuthChannelTest: the authentication channel's tables as the network client registers them when it starts.
#include "TestUtil.h"

#include "Game/Net/Cli/GcAuthCmd.h"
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

// A socketless authentication connection, its cipher never used: the
// decoder reads plain bytes and the sender leaves plain bytes in the buffer.
class CAuthConn {
public:
    CAuthConn () {
        unsigned     paramBytes;
        const void * params = MsgGetKeyParams(&paramBytes);
        u8           seed[MSGCONN_SEED_BYTES] = {};
        m_conn = MsgConnCreate(nullptr, kAuthChannel, nullptr, paramBytes, params, sizeof(seed), seed);
    }
    ~CAuthConn () {
        if (m_conn)
            MsgConnDestroy(m_conn, false, 0);
    }
    // Decodes whole messages; the last one's record stays in the connection.
    bool Decode (const std::vector<u8> & plain) {
        m_conn->reader.in  = plain.data();
        m_conn->reader.end = plain.data() + plain.size();
        return MsgConnDispatchStream(m_conn, nullptr);
    }
    template <typename T> const T & Record () const { return *(const T *)m_conn->recvRecord; }
    // The wire bytes of one record sent.
    template <typename T> std::vector<u8> Send (const T & record) {
        m_conn->mode = MSGCONN_MODE_ENCRYPTED;
        u8 * start   = m_conn->sendCursor;
        MsgConnSend(m_conn, sizeof(record), &record);
        std::vector<u8> wire(start, m_conn->sendCursor);
        m_conn->sendCursor = start;
        return wire;
    }
    MsgConn * m_conn;
};

void PutU16 (std::vector<u8> * out, unsigned value) {
    out->push_back((u8)value);
    out->push_back((u8)(value >> 8));
}

void PutU32 (std::vector<u8> * out, u32 value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutBytes (std::vector<u8> * out, unsigned bytes, u8 first) {
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((u8)(first + i));
}

void PutText (std::vector<u8> * out, const wchar_t * text) {
    size_t chars = wcslen(text);
    PutU16(out, (unsigned)chars);
    for (size_t i = 0; i < chars; ++i)
        PutU16(out, text[i]);
}

// Decodes plain bytes on a fresh connection.
bool DecodeOnAuthChannel (const std::vector<u8> & plain, u32 * errorState) {
    CAuthConn conn;
    EXPECT_NE(conn.m_conn, nullptr);
    if (!conn.m_conn)
        return false;
    bool sound  = conn.Decode(plain);
    *errorState = conn.m_conn->errorState;
    return sound;
}

} // namespace

// Each test registers the channel as the client's start does and takes it out
// again as its stop does.
class MainAuthChannel : public testing::Test {
protected:
    void SetUp () override { GcAuthCmdRegister(); }
    void TearDown () override { GcAuthCmdUnregister(); }
};

// A client stopped and started again in one process registers the channel
// afresh: the stop leaves no channel behind and the second start finds none.
TEST_F(MainAuthChannel, StopTakesTheChannelOutAndAStartRegistersItAgain) {
    {
        CAuthChannel auth;
        ASSERT_NE(auth.m_channel, nullptr);
    }
    GcAuthCmdUnregister();
    {
        CAuthChannel gone;
        EXPECT_EQ(gone.m_channel, nullptr);
        EXPECT_EQ(gone.m_largestRecvBytes, 0u);
    }
    GcAuthCmdRegister();
    CAuthChannel again;
    ASSERT_NE(again.m_channel, nullptr);
    EXPECT_EQ(MsgChannelGetSendDef(again.m_channel, 56)->fields[0], 56u);
    EXPECT_NE(MsgChannelGetRecvDef(again.m_channel, 38), nullptr);
}

TEST_F(MainAuthChannel, EveryClientMessageHasItsRecord) {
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

TEST_F(MainAuthChannel, EveryServerMessageHasItsRecordAndAHandler) {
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
TEST_F(MainAuthChannel, DecodesKnownMessagesAndRefusesUnknownIds) {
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

// The records' members sit where the decoder puts the fields: the log-in
// reply mixes every width, message 32 the narrow integers, 35 the floats.
TEST_F(MainAuthChannel, ReceivedFieldsLandInTheirMembers) {
    CAuthConn conn;
    ASSERT_NE(conn.m_conn, nullptr);

    std::vector<u8> wire;
    PutU16(&wire, 17);
    PutU32(&wire, 0x11111111);          // transaction id
    PutU32(&wire, 5);                   // region
    PutU32(&wire, 0x22222222);
    PutBytes(&wire, 8, 0x10);           // access mask
    PutBytes(&wire, 8, 0x20);           // rights mask
    PutBytes(&wire, 16, 0x30);          // account id
    PutBytes(&wire, 16, 0x50);          // character id
    PutU32(&wire, 0x33333333);          // account flags
    PutU16(&wire, 8);                   // two rights entries
    PutBytes(&wire, 8, 0x70);
    wire.push_back(0x9A);
    PutU32(&wire, 2);                   // paid renames used
    ASSERT_TRUE(conn.Decode(wire));
    const GcAuthRecvMsg17 & login = conn.Record<GcAuthRecvMsg17>();
    EXPECT_EQ(login.id, 17u);
    EXPECT_EQ(login.transId, 0x11111111u);
    EXPECT_EQ(login.region, 5u);
    EXPECT_EQ(login.value, 0x22222222u);
    EXPECT_EQ(login.accessMask[0], 0x10);
    EXPECT_EQ(login.rightsMask[7], 0x27);
    EXPECT_EQ(login.accountId[0], 0x30);
    EXPECT_EQ(login.charId[15], 0x5F);
    EXPECT_EQ(login.accountFlags, 0x33333333u);
    EXPECT_EQ(login.rightsBytes, 8u);
    EXPECT_EQ(login.rights[7], 0x77);
    EXPECT_EQ(login.value2, 0x9Au);
    EXPECT_EQ(login.paidRenamesUsed, 2u);

    wire.clear();
    PutU16(&wire, 32);
    PutU32(&wire, 0x44444444);
    PutU16(&wire, 0xBEEF);
    wire.push_back(3);
    wire.push_back(4);
    PutText(&wire, L"Ann Lee");
    ASSERT_TRUE(conn.Decode(wire));
    const GcAuthRecvMsg32 & status = conn.Record<GcAuthRecvMsg32>();
    EXPECT_EQ(status.value, 0x44444444u);
    EXPECT_EQ(status.second, 0xBEEFu);
    EXPECT_EQ(status.third, 3u);
    EXPECT_EQ(status.fourth, 4u);
    EXPECT_STREQ(status.name, L"Ann Lee");

    wire.clear();
    PutU16(&wire, 35);
    PutU32(&wire, 9);
    PutU32(&wire, 1234);
    const float values[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f };
    for (float v : values) {
        u32 bits;
        memcpy(&bits, &v, sizeof(bits));
        PutU32(&wire, bits);
    }
    PutText(&wire, L"Cape");
    ASSERT_TRUE(conn.Decode(wire));
    const GcAuthRecvMsg35 & item = conn.Record<GcAuthRecvMsg35>();
    EXPECT_EQ(item.itemId, 1234u);
    EXPECT_EQ(item.values1[0], 1.0f);
    EXPECT_EQ(item.values2[0], 5.0f);
    EXPECT_EQ(item.values3[3], 12.5f);
    EXPECT_STREQ(item.text, L"Cape");
}

// Sent records go out field by field as the words say: the names after the
// key exchange, and the checkout with its two counted lists.
TEST_F(MainAuthChannel, SentRecordsMakeTheirWireForm) {
    CAuthConn conn;
    ASSERT_NE(conn.m_conn, nullptr);

    GcAuthSendMsg1 names = {};
    names.id = 1;
    wcscpy(names.userName, L"ann");
    wcscpy(names.computerName, L"PC7");
    std::vector<u8> expected;
    PutU16(&expected, 0x8001);
    PutText(&expected, L"ann");
    PutText(&expected, L"PC7");
    EXPECT_EQ(conn.Send(names), expected);

    GcAuthSendMsg44 cart = {};
    cart.id      = 44;
    cart.transId = 7;
    for (unsigned i = 0; i < 8; ++i)
        cart.platformUserId[i] = (u8)(0xA0 + i);
    cart.value         = 0x01020304;
    cart.itemCount     = 2;
    cart.itemIds[0]    = 100;
    cart.itemIds[1]    = 200;
    cart.quantityCount = 1;
    cart.quantities[0] = 3;
    expected.clear();
    PutU16(&expected, 0x8000 | 44);
    PutU32(&expected, 7);
    PutBytes(&expected, 8, 0xA0);
    PutU32(&expected, 0x01020304);
    PutU16(&expected, 2);
    PutU32(&expected, 100);
    PutU32(&expected, 200);
    PutU16(&expected, 1);
    PutU32(&expected, 3);
    EXPECT_EQ(conn.Send(cart), expected);

    GcAuthSendMsg38 option = { 38, 0x5A };
    EXPECT_EQ(conn.Send(option), (std::vector<u8>{ 38, 0x80, 0x5A }));
}
