// MsgChannelTest: the channel registry, definition tables with holes, and the checks of a definition.
#include "Net/Msg/Msg.h"

#include "TestUtil.h"

namespace {

#define F(kind, index, count) MSG_FIELD_MAKE(kind, index, count)

// Channels of these tests; bit 7 clear keeps the limits of the real channels 0 and 3.
enum {
    CHANNEL_GAME  = 0,
    CHANNEL_HOLES = 0x41,
    CHANNEL_REFS  = 0x42,
    CHANNEL_WIDE  = 0x80,
};

bool AcceptRecord (const void *, void *) {
    return true;
}

// Unregisters the channel when the test ends, whatever it checked.
class CChannelScope {
public:
    CChannelScope (u32 channelId, uintptr_t tag = 0) : m_channelId(channelId), m_tag(tag) {}
    ~CChannelScope () { MsgChannelUnregister(m_channelId, m_tag); }
private:
    u32       m_channelId;
    uintptr_t m_tag;
};

//============================================================================
// Registry
//============================================================================
// Two components: one sends ids 0-2 and receives 5, the other sends 10-12
// and receives 20; id 0 also arrives, since both directions are separate.
const u32 kSend0[]  = { 0 };
const u32 kSend1[]  = { 1, F(MSG_FIELD_U32, 0, 0) };
const u32 kSend2[]  = { 2, F(MSG_FIELD_STRING, 1, 16) };
const u32 kSend10[] = { 10, F(MSG_FIELD_INT, 0, 2) };
const u32 kSend11[] = { 11, F(MSG_FIELD_DATA, 0, 6) };
const u32 kSend12[] = { 12, F(MSG_FIELD_WORDS3, 0, 0) };
const u32 kRecv0[]  = { 0, F(MSG_FIELD_U32, 0, 0) };
const u32 kRecv5[]  = { 5, F(MSG_FIELD_VAR_COUNT, 2, 8), F(MSG_FIELD_VAR_DATA, 0, 0) };
const u32 kRecv20[] = { 20, F(MSG_FIELD_STRUCT, 0, 4), F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_INT, 0, 1) };

const MsgSendDef kSendA[] = {
    { kSend2, 2 },  // table order need not be id order
    { kSend0, 1 },
    { kSend1, 2 },
};
const MsgRecvDef kRecvA[] = {
    { kRecv5, 3, AcceptRecord },
    { kRecv0, 2, AcceptRecord },
};
const MsgSendDef kSendB[] = {
    { kSend10, 2 },
    { kSend11, 2 },
    { kSend12, 2 },
};
const MsgRecvDef kRecvB[] = {
    { kRecv20, 4, AcceptRecord },
};

TEST(MsgChannel, TwoComponentsLeaveHolesBetweenTheirRanges) {
    CChannelScope scope(CHANNEL_HOLES);
    MsgChannelRegister(CHANNEL_HOLES, 0, kSendA, 3, kRecvA, 2);
    MsgChannelRegister(CHANNEL_HOLES, 0, kSendB, 3, kRecvB, 1);

    unsigned largest = 0;
    MsgChannel * channel = MsgChannelAcquire(CHANNEL_HOLES, 0, &largest);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->m_sendMsgs.Count(), 13u);
    EXPECT_EQ(channel->m_recvMsgs.Count(), 21u);
    EXPECT_EQ(channel->GetRefCount(), 2);

    for (unsigned id = 0; id < 13; ++id) {
        bool used = id <= 2 || id >= 10;
        EXPECT_EQ(channel->m_sendMsgs[id].count != 0, used) << "send id " << id;
        if (used) {
            EXPECT_EQ(MsgChannelGetSendDef(channel, id)->fields[0], id);
        }
    }
    for (unsigned id = 0; id < 21; ++id) {
        const MsgRecvDef * def = MsgChannelGetRecvDef(channel, id);
        bool used = id == 0 || id == 5 || id == 20;
        EXPECT_EQ(def != nullptr, used) << "receive id " << id;
        if (def) {
            EXPECT_EQ(def->fields[0], id);
            EXPECT_EQ(def->dispatch, &AcceptRecord);
        }
    }
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 21), nullptr);
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 65535), nullptr);
    // Message 20: id, count, then 4 + 1 items of 8 bytes.
    EXPECT_EQ(largest, 4u + 4 + 5 * 8);
    EXPECT_EQ(channel->m_largestRecvBytes, largest);

    // Unused and out-of-range send ids are the sender's fault.
    EXPECT_ASSERTION(MsgChannelGetSendDef(channel, 5), "sendMsg->count");
    EXPECT_ASSERTION(MsgChannelGetSendDef(channel, 13), "messageId < channel->m_sendMsgs.Count()");
    MsgChannelRelease(channel);
}

TEST(MsgChannel, AChannelHeldByAConnectionOutlivesItsRegistration) {
    MsgChannelRegister(CHANNEL_REFS, 0, kSendA, 3, kRecvA, 2);
    // The same id and tag 1 is another channel.
    MsgChannelRegister(CHANNEL_REFS, 1, kSendB, 3, nullptr, 0);

    unsigned largest = 99;
    MsgChannel * held = MsgChannelAcquire(CHANNEL_REFS, 0, &largest);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_sendMsgs.Count(), 3u);
    MsgChannel * other = MsgChannelAcquire(CHANNEL_REFS, 1, &largest);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, held);
    EXPECT_EQ(other->m_sendMsgs.Count(), 13u);
    EXPECT_EQ(largest, 0u);   // no receive definitions
    MsgChannelRelease(other);

    MsgChannelUnregister(CHANNEL_REFS, 0);
    largest = 99;
    EXPECT_EQ(MsgChannelAcquire(CHANNEL_REFS, 0, &largest), nullptr);
    EXPECT_EQ(largest, 0u);
    // Still whole for the connection that holds it.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_NE(MsgChannelGetRecvDef(held, 5), nullptr);
    MsgChannelRelease(held);

    // A fresh registration under the old id starts empty.
    MsgChannelRegister(CHANNEL_REFS, 0, nullptr, 0, kRecvB, 1);
    MsgChannel * fresh = MsgChannelAcquire(CHANNEL_REFS, 0, &largest);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_sendMsgs.Count(), 0u);
    EXPECT_EQ(MsgChannelGetRecvDef(fresh, 5), nullptr);
    EXPECT_NE(MsgChannelGetRecvDef(fresh, 20), nullptr);
    MsgChannelRelease(fresh);
    MsgChannelUnregister(CHANNEL_REFS, 0);
    MsgChannelUnregister(CHANNEL_REFS, 1);
    // Unregistering what is not registered changes nothing.
    MsgChannelUnregister(CHANNEL_REFS, 0);
    EXPECT_EQ(MsgChannelAcquire(CHANNEL_REFS, 1, &largest), nullptr);
}

//============================================================================
// Registration faults: each ends the process with the registry lock held.
//============================================================================
TEST(MsgChannelDeathTest, AnIdRegisteredTwiceInOneDirectionIsFatal) {
    EXPECT_ASSERTION_DEATH({
        MsgChannelRegister(CHANNEL_HOLES, 0, kSendA, 3, nullptr, 0);
        MsgChannelRegister(CHANNEL_HOLES, 0, kSendA + 1, 1, nullptr, 0);
    }, "!dst->count");
    EXPECT_ASSERTION_DEATH({
        MsgChannelRegister(CHANNEL_HOLES, 0, nullptr, 0, kRecvB, 1);
        MsgChannelRegister(CHANNEL_HOLES, 0, nullptr, 0, kRecvB, 1);
    }, "!dst->count");
}

TEST(MsgChannelDeathTest, ExtendingAChannelThatAConnectionHoldsIsFatal) {
    EXPECT_ASSERTION_DEATH({
        MsgChannelRegister(CHANNEL_HOLES, 0, kSendA, 3, nullptr, 0);
        MsgChannelAcquire(CHANNEL_HOLES, 0, nullptr);
        MsgChannelRegister(CHANNEL_HOLES, 0, kSendB, 3, nullptr, 0);
    }, "channel->GetRefCount() == 1");
}

TEST(MsgChannelDeathTest, DefinitionsWithoutCountOrHandlerAreFatal) {
    static const MsgSendDef noCount[] = { { kSend1, 2 }, { kSend10, 0 } };
    EXPECT_ASSERTION_DEATH(MsgChannelRegister(CHANNEL_HOLES, 0, noCount, 2, nullptr, 0), "msgs[i].count");
    static const MsgRecvDef noHandler[] = { { kRecv0, 2, nullptr } };
    EXPECT_ASSERTION_DEATH(MsgChannelRegister(CHANNEL_HOLES, 0, nullptr, 0, noHandler, 1), "src->dispatch");
}

// 258 wide characters are 516 bytes: over the 512 of a sent field on channel
// 0, within the 4,096 of a received one.
const u32 kString258[] = { 7, F(MSG_FIELD_STRING, 1, 258) };

const MsgSendDef kSendString258[] = { { kString258, 2 } };
const MsgRecvDef kRecvString258[] = { { kString258, 2, AcceptRecord } };

TEST(MsgChannelDeathTest, ALongStringIsFatalToSendOnTheGameChannel) {
    EXPECT_ASSERTION_DEATH(MsgChannelRegister(CHANNEL_GAME, 0, kSendString258, 1, nullptr, 0),
                           "strChars && (strChars <= maxFieldBytes / sizeof(wchar))");
    // A tagged channel with bit 7 clear receives small fields only.
    EXPECT_ASSERTION_DEATH(MsgChannelRegister(CHANNEL_GAME, 1, nullptr, 0, kRecvString258, 1),
                           "strChars && (strChars <= maxFieldBytes / sizeof(wchar))");
}

TEST(MsgChannel, ALongStringIsReceivedOnTheGameChannelAndSentOnAWideOne) {
    CChannelScope game(CHANNEL_GAME);
    CChannelScope wide(CHANNEL_WIDE);
    MsgChannelRegister(CHANNEL_GAME, 0, nullptr, 0, kRecvString258, 1);
    MsgChannelRegister(CHANNEL_WIDE, 0, kSendString258, 1, nullptr, 0);

    unsigned largest = 0;
    MsgChannel * channel = MsgChannelAcquire(CHANNEL_GAME, 0, &largest);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(largest, 4u + 2 * 258);
    EXPECT_NE(MsgChannelGetRecvDef(channel, 7), nullptr);
    MsgChannelRelease(channel);
}

TEST(MsgChannelDeathTest, AnEmptyStructIsFatal) {
    static const u32 fields[] = { 3, F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_STRUCT, 0, 4) };
    static const MsgSendDef defs[] = { { fields, 3 } };
    EXPECT_ASSERTION_DEATH(MsgChannelRegister(CHANNEL_GAME, 0, defs, 1, nullptr, 0), "structItemBytes");
}

TEST(MsgChannelDeathTest, ARecordAboveTheBufferSizeIsFatal) {
    // 128 + 1 items of 64 bytes: 8,264 bytes with the id and the count.
    static const u32 fields[] = { 3, F(MSG_FIELD_STRUCT, 0, 128), F(MSG_FIELD_DATA, 0, 64) };
    EXPECT_EQ(MsgDefGetRecordBytes(fields, 3, 512), 4u + 4 + 129 * 64);
    static const MsgRecvDef defs[] = { { fields, 3, AcceptRecord } };
    EXPECT_ASSERTION_DEATH(MsgChannelRegister(CHANNEL_GAME, 0, nullptr, 0, defs, 1),
                           "bytes <= MSG_MAX_BUFFER_SIZE");
}

//============================================================================
// Record sizes and the checks of a definition
//============================================================================
struct RecordCase {
    const char * name;
    u32          fields[6];
    unsigned     count;
    unsigned     bytes;
};

TEST(MsgDef, RecordBytesFollowTheFieldKinds) {
    static const RecordCase kCases[] = {
        { "id only",            { 1 }, 1, 4 },
        { "u32",                { 1, F(0, 0, 0) }, 2, 8 },
        { "words1",             { 1, F(1, 0, 0) }, 2, 8 },
        { "words2",             { 1, F(2, 0, 0) }, 2, 12 },
        { "words3",             { 1, F(3, 0, 0) }, 2, 16 },
        { "int of 1 byte",      { 1, F(4, 0, 1) }, 2, 8 },
        { "int of 4 bytes",     { 1, F(8, 0, 4) }, 2, 8 },
        { "blob of 6",          { 1, F(5, 0, 6) }, 2, 10 },
        { "blob of 512",        { 1, F(9, 0, 512) }, 2, 516 },
        { "var 10 words",       { 1, F(11, 1, 10), F(6, 0, 0) }, 3, 4 + 4 + 20 },
        { "var 3 dwords",       { 1, F(11, 2, 3), F(10, 0, 0), F(0, 0, 0) }, 4, 4 + 4 + 12 + 4 },
        { "string of 16",       { 1, F(7, 1, 16) }, 2, 4 + 32 },
        { "string of 256",      { 1, F(7, 1, 256) }, 2, 4 + 512 },
        { "struct of 3",        { 1, F(0, 0, 0), F(12, 0, 3), F(0, 0, 0), F(4, 0, 2) }, 5, 4 + 4 + 4 + 8 + 3 * 8 },
        { "struct with string", { 1, F(12, 0, 1), F(7, 1, 2), F(5, 0, 3) }, 4, 4 + 4 + 7 + 7 },
    };
    for (const RecordCase & c : kCases)
        EXPECT_EQ(MsgDefGetRecordBytes(c.fields, c.count, 512), c.bytes) << c.name;
    // The large limit admits what the small one refuses.
    static const u32 blob[] = { 1, F(5, 0, 4096) };
    EXPECT_EQ(MsgDefGetRecordBytes(blob, 2, 4096), 4u + 4096);
}

struct FaultCase {
    u32          fields[5];
    unsigned     count;
    const char * text;
};

// Checked in this process: the function holds no lock and changes nothing.
TEST(MsgDef, FaultyDefinitionsFailTheirCheck) {
    static const FaultCase kCases[] = {
        { { 1 }, 0, "count" },
        { { 1, F(4, 0, 0) }, 2, "cmdBytes && (cmdBytes <= maxFieldBytes)" },
        { { 1, F(4, 0, 5) }, 2, "cmdBytes <= sizeof(dword)" },
        { { 1, F(5, 0, 0) }, 2, "cmdBytes && (cmdBytes <= maxFieldBytes)" },
        { { 1, F(9, 0, 513) }, 2, "cmdBytes && (cmdBytes <= maxFieldBytes)" },
        { { 1, F(11, 0, 0), F(6, 0, 0) }, 3, "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)" },
        { { 1, F(11, 1, 257), F(6, 0, 0) }, 3, "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)" },
        // 2^24 - 1 elements of 2^15 bytes must not wrap to a small capacity.
        { { 1, F(11, 15, 0xFFFFFF), F(6, 0, 0) }, 3,
          "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)" },
        { { 1, F(6, 0, 0) }, 2, "lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes)" },
        { { 1, F(11, 0, 4), F(0, 0, 0) }, 3, "!lastFieldMaxVarBytes" },
        { { 1, F(11, 0, 4), F(11, 0, 4) }, 3, "!lastFieldMaxVarBytes" },
        { { 1, F(11, 0, 4) }, 2, "!lastFieldMaxVarBytes" },
        { { 1, F(7, 1, 0) }, 2, "strChars && (strChars <= maxFieldBytes / sizeof(wchar))" },
        { { 1, F(7, 1, 3) }, 2, "! (strChars & (sizeof(dword) / sizeof(wchar) - 1))" },
        { { 1, F(7, 0, 4) }, 2, "1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar)" },
        { { 1, F(12, 0, 0), F(0, 0, 0) }, 3, "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)" },
        { { 1, F(12, 0, 129), F(0, 0, 0) }, 3, "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)" },
        { { 1, F(12, 0, 2), F(0, 0, 0), F(12, 0, 2), F(0, 0, 0) }, 5, "!structCmdStartBytes" },
        { { 1, F(12, 0, 2) }, 2, "structItemBytes" },
        { { 1, F(13, 0, 0) }, 2, "No valid case for switch variable 'cmds[i]'" },
    };
    for (const FaultCase & c : kCases)
        EXPECT_ASSERTION(MsgDefGetRecordBytes(c.fields, c.count, 512), c.text);
    EXPECT_ASSERTION(MsgDefGetRecordBytes(nullptr, 1, 512), "cmds");
}

} // namespace
