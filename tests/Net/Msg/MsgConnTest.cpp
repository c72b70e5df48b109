// MsgConnTest: control packets, the key exchange, and the wire codec fed through the receive path of socketless connections.
#include "Net/Msg/MsgConnInt.h"
#include "TestMsgDefs.h"

#include "Base/Rtl/Prop.h"

#include "TestUtil.h"
#include "Net/Msg/MsgForTest.h"

#include <math.h>
#include <string>
#include <vector>

namespace {

#define F(kind, index, count) MSG_FIELD_MAKE(kind, index, count)

// Bit 7 clear: the field limits of the real channels (512 sent, 4,096 received).
enum { CHANNEL_CODEC = 0x51 };

typedef std::string Bytes;

// Both directions carry the same definitions, so a connection can decode
// what it encoded.
using namespace msgtestdefs;

const u32 kMsg109[] = { 109, F(MSG_FIELD_U32, 0, 0) };   // its handler refuses

#define DEF(words) { words, (u32)(sizeof(words) / sizeof(words[0])) }
const MsgSendDef kSendDefs[] = { DEF(kMsg100), DEF(kMsg101), DEF(kMsg102), DEF(kMsg103), DEF(kMsg104),
                                 DEF(kMsg105), DEF(kMsg106), DEF(kMsg107), DEF(kMsg108), DEF(kMsg109) };

// What the handlers saw: {id, record bytes as the sender's record size}.
struct Capture {
    std::vector<std::pair<u32, Bytes>> records;
};

struct KeyEvents {
    std::vector<std::string> calls;     // "key reply 0" or "refusal <code>"
    bool                     result = true;
};

// The user context both the key callback and the handlers receive.
struct Context {
    KeyEvents * events;
    Capture     capture;
};

// A sender's record: the definition's size less the spare struct item.
unsigned SenderRecordBytes (u32 id) {
    return id == 109 ? 8 : TestMsgRecordBytes(id);
}

bool Record (const void * record, void * userContext) {
    u32 id;
    memcpy(&id, record, 4);
    ((Context *)userContext)->capture.records.push_back({ id, Bytes((const char *)record, SenderRecordBytes(id)) });
    return true;
}

bool Refuse (const void * record, void * userContext) {
    Record(record, userContext);
    return false;
}

const MsgRecvDef kRecvDefs[] = {
    { kMsg100, 3, Record }, { kMsg101, 5, Record }, { kMsg102, 6, Record }, { kMsg103, 3, Record },
    { kMsg104, 5, Record }, { kMsg105, 2, Record }, { kMsg106, 5, Record }, { kMsg107, 1, Record },
    { kMsg108, 4, Record }, { kMsg109, 2, Refuse },
};

// Registered before main, so that death tests' children have it too.
struct CRegisterCodecChannel {
    CRegisterCodecChannel () {
        MsgChannelRegister(CHANNEL_CODEC, 0, kSendDefs, sizeof(kSendDefs) / sizeof(kSendDefs[0]), kRecvDefs,
                           sizeof(kRecvDefs) / sizeof(kRecvDefs[0]));
    }
} s_registerCodecChannel;

const u8 kSeed[20]  = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
const u8 kReply[20] = { 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17, 0x28, 0x39,
                        0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F, 0x10, 0x21, 0x32, 0x43 };

Bytes KeyReplyPacket () {
    return Bytes("\x01\x16", 2) + Bytes((const char *)kReply, 20);
}

//============================================================================
// Record builders
//============================================================================
struct RecordWriter {
    Bytes bytes;
    RecordWriter & U32 (u32 v) {
        bytes.append((const char *)&v, 4);
        return *this;
    }
    RecordWriter & Raw (const Bytes & b) {
        bytes += b;
        return *this;
    }
    RecordWriter & Zeros (size_t n) {
        bytes.append(n, '\0');
        return *this;
    }
    // A string field of `count` characters' room.
    RecordWriter & Str (const wchar_t * text, unsigned count) {
        Bytes field(count * 2, '\0');
        for (unsigned k = 0; text[k] && k < count; ++k) {
            field[2 * k]     = (char)(text[k] & 0xFF);
            field[2 * k + 1] = (char)(text[k] >> 8);
        }
        bytes += field;
        return *this;
    }
};

Bytes Pattern (size_t n, unsigned salt) {
    Bytes b(n, '\0');
    for (size_t k = 0; k < n; ++k)
        b[k] = (char)(k * 7 + salt);
    return b;
}

// One record of every kind of field; each with zero room where nothing was written.
std::vector<Bytes> EveryKind () {
    std::vector<Bytes> records;
    records.push_back(RecordWriter().U32(100).U32(0xDEADBEEF).Str(L"hi", 16).bytes);
    records.push_back(RecordWriter().U32(101).U32(1).U32(0x80000002).U32(3).U32(4).U32(5).U32(6).U32(7).bytes);
    records.push_back(RecordWriter().U32(102).U32(0xAB).U32(0xBEEF).U32(0xC0FFEE).U32(0xFEEDFACE).U32(0x1234).bytes);
    records.push_back(RecordWriter().U32(103).Raw(Pattern(6, 1)).Raw(Pattern(3, 2)).bytes);
    records.push_back(RecordWriter().U32(104).U32(3).Raw(Pattern(12, 3)).Zeros(20).U32(10).Raw(Pattern(10, 4)).bytes);
    records.push_back(RecordWriter().U32(104).U32(0).Zeros(32).U32(0).Zeros(10).bytes);
    records.push_back(RecordWriter().U32(105).Str(L"seven77", 8).bytes);
    records.push_back(RecordWriter().U32(105).Str(L"", 8).bytes);
    records.push_back(RecordWriter().U32(106).U32(9).U32(2).U32(0x0102).Str(L"abc", 6).U32(0x0304).Str(L"de\x263A", 6)
                          .Zeros(2 * 16).bytes);
    records.push_back(RecordWriter().U32(106).U32(9).U32(0).Zeros(4 * 16).bytes);
    records.push_back(RecordWriter().U32(107).bytes);
    return records;
}

//============================================================================
// Fixture: a socketless connection in the enciphered mode, with the test's
// own copies of its two ciphers.
//============================================================================

bool KeyCallback (void * userContext, bool refused, u32 code) {
    KeyEvents * events = *(KeyEvents **)userContext;
    events->calls.push_back((refused ? "refusal " : "key reply ") + std::to_string(code));
    return events->result;
}


class MsgConnTest : public ::testing::Test {
protected:
    void TearDown () override {
        for (MsgConn * conn : m_conns)
            MsgConnDestroy(conn, false, 0);
    }

    MsgConn * Create () {
        unsigned bytes;
        const void * params = MsgGetKeyParams(&bytes);
        MsgConn * conn      = MsgConnCreate(nullptr, CHANNEL_CODEC, KeyCallback, bytes, params, 20, kSeed);
        EXPECT_NE(conn, nullptr);
        m_conns.push_back(conn);
        return conn;
    }

    // A connection past the key reply; serverIn enciphers what the test
    // sends to it, serverOut deciphers what it sends.
    MsgConn * Open () {
        MsgConn * conn = Create();
        u8 key[20];
        for (unsigned k = 0; k < 20; ++k)
            key[k] = conn->key[k] ^ kReply[k];
        MsgCipherInit(&m_serverIn, 20, key);
        m_serverOut = m_serverIn;
        Bytes reply = KeyReplyPacket();
        EXPECT_TRUE(MsgConnRecv(conn, reply.data(), (unsigned)reply.size(), &m_context));
        EXPECT_EQ(conn->mode, (u32)MSGCONN_MODE_ENCRYPTED);
        m_events.calls.clear();
        return conn;
    }

    Bytes Encipher (const Bytes & plain) {
        Bytes out(plain.size(), '\0');
        MsgCipherCrypt(&m_serverIn, (unsigned)plain.size(), plain.data(), out.data());
        return out;
    }

    bool Feed (MsgConn * conn, const Bytes & plain) {
        Bytes ciphered = Encipher(plain);
        return MsgConnRecv(conn, ciphered.data(), (unsigned)ciphered.size(), &m_context);
    }

    static Bytes Buffered (const MsgConn * conn) {
        return Bytes((const char *)conn->sendBuffer, conn->sendCursor - conn->sendBuffer);
    }

    static void Send (MsgConn * conn, const Bytes & record) {
        MsgConnSend(conn, (unsigned)record.size(), record.data());
    }

    // One record as a server would send it back: encoded alone, the id
    // without the client's bit 15.
    static Bytes Echo (MsgConn * conn, const Bytes & record) {
        conn->sendCursor = conn->sendBuffer;
        Send(conn, record);
        Bytes wire = Buffered(conn);
        conn->sendCursor = conn->sendBuffer;
        EXPECT_EQ((u8)wire[1] & 0x80, 0x80);
        wire[1] = (char)(wire[1] & 0x7F);
        return wire;
    }

    KeyEvents              m_events;
    Context                m_context{ &m_events, {} };
    MsgCipher              m_serverIn;
    MsgCipher              m_serverOut;
    std::vector<MsgConn *> m_conns;
};

//============================================================================
// Key exchange and control packets
//============================================================================
TEST_F(MsgConnTest, TheSameSeedAndBlockGiveTheSameX) {
    const void * params = MsgGetKeyParams(nullptr);
    u8 x1[64], x2[64], k1[20], k2[20];
    unsigned n1, n2;
    MsgKeyExchange(params, kSeed, x1, &n1, k1);
    MsgKeyExchange(params, kSeed, x2, &n2, k2);
    ASSERT_EQ(n1, n2);
    EXPECT_EQ(Bytes((char *)x1, n1), Bytes((char *)x2, n2));
    EXPECT_EQ(Bytes((char *)k1, 20), Bytes((char *)k2, 20));
    EXPECT_GE(n1, 60u);   // a 512-bit value, rarely with a leading zero digit

    u8 otherSeed[20];
    memcpy(otherSeed, kSeed, 20);
    otherSeed[19] ^= 1;
    u8 x3[64], k3[20];
    unsigned n3;
    MsgKeyExchange(params, otherSeed, x3, &n3, k3);
    EXPECT_NE(Bytes((char *)x1, n1), Bytes((char *)x3, n3));
}

TEST_F(MsgConnTest, AParameterBlockOfAnotherFormIsRefused) {
    unsigned bytes;
    const u8 * params = (const u8 *)MsgGetKeyParams(&bytes);
    EXPECT_EQ(bytes, 136u);
    Bytes version2((const char *)params, bytes);
    version2[0] = 2;
    CTestLogCapture log;
    EXPECT_EQ(MsgConnCreate(nullptr, CHANNEL_CODEC, KeyCallback, 135, params, 20, kSeed), nullptr);
    EXPECT_EQ(MsgConnCreate(nullptr, CHANNEL_CODEC, KeyCallback, 136, version2.data(), 20, kSeed), nullptr);
    EXPECT_EQ(MsgConnCreate(nullptr, CHANNEL_CODEC, KeyCallback, 0, nullptr, 20, kSeed), nullptr);
    EXPECT_EQ(log.Count(L"key parameter block refused"), 3);
    // An unregistered channel.
    EXPECT_EQ(MsgConnCreate(nullptr, 0x7E, KeyCallback, bytes, params, 0, nullptr), nullptr);
}

struct ControlCase {
    const char *       name;
    std::vector<Bytes> chunks;      // "<msgs>" stands for enciphered message 107 after the reply
    std::vector<bool>  results;
    std::vector<std::string> calls; // the key callback's
    bool               callbackResult;
    u32                mode;
    unsigned           records;     // handler calls
};

TEST_F(MsgConnTest, ControlPackets) {
    const Bytes reply = KeyReplyPacket();
    const Bytes msgs  = "<msgs>";
    const Bytes refusal6("\x02\x06\x39\x30\x00\x00", 6);    // code 12345
    const ControlCase cases[] = {
        { "key reply split over two receives", { reply.substr(0, 1), reply.substr(1, 9), reply.substr(10) },
          { true, true, true }, { "key reply 0" }, true, 2, 0 },
        { "key reply and ciphered messages in one chunk", { reply + msgs }, { true }, { "key reply 0" }, true, 2, 2 },
        { "callback returning 0", { reply, msgs }, { false, false }, { "key reply 0" }, false, 2, 0 },
        { "refusal of length 6", { refusal6, reply }, { false, false }, { "refusal 12345" }, true, 1, 0 },
        { "refusal of length 6 with more after it", { Bytes("\x02\x08\x01\x00\x00\x00zz", 8) }, { false }, { "refusal 1" },
          true, 1, 0 },
        // Code 0 is a refusal all the same, never a key reply.
        { "refusal with code 0", { Bytes("\x02\x06\x00\x00\x00\x00", 6) }, { false }, { "refusal 0" }, true, 1, 0 },
        { "refusal of length 5", { Bytes("\x02\x05\x39\x30\x00", 5) }, { false }, {}, true, 1, 0 },
        { "server type 0", { Bytes("\x00\x04\x01\x02", 4) }, { false }, {}, true, 1, 0 },
        { "unknown type", { Bytes("\x03\x02", 2) }, { false }, {}, true, 1, 0 },
        { "second key reply", { reply + reply }, { false }, { "key reply 0" }, true, 2, 0 },
        { "key reply of length 21", { Bytes("\x01\x15", 2) + Bytes(19, 'k') }, { false }, {}, true, 1, 0 },
        { "length byte 0", { Bytes("\x01\x00", 2) }, { false }, {}, true, 1, 0 },
        { "one byte waits", { Bytes("\x01", 1) }, { true }, {}, true, 1, 0 },
    };
    for (const ControlCase & c : cases) {
        SCOPED_TRACE(c.name);
        m_events.calls.clear();
        m_events.result = c.callbackResult;
        m_context.capture.records.clear();
        MsgConn * conn = Create();
        u8 key[20];
        for (unsigned k = 0; k < 20; ++k)
            key[k] = conn->key[k] ^ kReply[k];
        MsgCipherInit(&m_serverIn, 20, key);

        for (size_t i = 0; i < c.chunks.size(); ++i) {
            Bytes chunk = c.chunks[i];
            size_t at   = chunk.find(msgs);
            if (at != Bytes::npos) {
                // Two messages 107, enciphered after the reply in the stream.
                chunk = chunk.substr(0, at) + Encipher(Bytes("\x6B\x00\x6B\x00", 4));
            }
            EXPECT_EQ(MsgConnRecv(conn, chunk.data(), (unsigned)chunk.size(), &m_context), c.results[i])
                << "chunk " << i;
        }
        EXPECT_EQ(m_events.calls, c.calls);
        EXPECT_EQ(conn->mode, c.mode);
        EXPECT_EQ(m_context.capture.records.size(), c.records);
        if (!c.results.back()) {
            // A failed connection refuses everything after, without a look.
            size_t calls = m_events.calls.size();
            EXPECT_FALSE(MsgConnRecv(conn, reply.data(), (unsigned)reply.size(), &m_context));
            EXPECT_EQ(m_events.calls.size(), calls);
            EXPECT_EQ(conn->alive, 0u);
        }
    }
    m_events.result = true;
}

TEST_F(MsgConnTest, MessagesBeforeTheKeyReplyAreDropped) {
    MsgConn * conn = Create();
    Send(conn, EveryKind()[0]);
    EXPECT_EQ(Buffered(conn), Bytes());
}

//============================================================================
// Encoding
//============================================================================
TEST_F(MsgConnTest, Message100WithHiOnTheWire) {
    MsgConn * conn = Open();
    Send(conn, EveryKind()[0]);
    EXPECT_EQ(Buffered(conn), Bytes("\x64\x80\xEF\xBE\xAD\xDE\x02\x00\x68\x00\x69\x00", 12));

    // The word list gives the same bytes.
    conn->sendCursor = conn->sendBuffer;
    const uintptr_t words[] = { 100, 0xDEADBEEF, (uintptr_t)L"hi" };
    MsgConnSendWords(conn, words, 3);
    EXPECT_EQ(Buffered(conn), Bytes("\x64\x80\xEF\xBE\xAD\xDE\x02\x00\x68\x00\x69\x00", 12));
}

TEST_F(MsgConnTest, WordListsEncodeLikeRecords) {
    MsgConn * conn = Open();
    for (const Bytes & record : EveryKind())
        Send(conn, record);
    Bytes fromRecords = Buffered(conn);
    conn->sendCursor  = conn->sendBuffer;

    Bytes d6 = Pattern(6, 1), d3 = Pattern(3, 2), v12 = Pattern(12, 3), v10 = Pattern(10, 4);
    const uintptr_t w100[]  = { 100, 0xDEADBEEF, (uintptr_t)L"hi" };
    const uintptr_t w101[]  = { 101, 1, 0x80000002, 3, 4, 5, 6, 7 };
    const uintptr_t w102[]  = { 102, 0xAB, 0xBEEF, 0xC0FFEE, 0xFEEDFACE, 0x1234 };
    const uintptr_t w103[]  = { 103, (uintptr_t)d6.data(), (uintptr_t)d3.data() };
    const uintptr_t w104[]  = { 104, 3, (uintptr_t)v12.data(), 10, (uintptr_t)v10.data() };
    const uintptr_t w104b[] = { 104, 0, (uintptr_t)"", 0, (uintptr_t)"" };
    const uintptr_t w105[]  = { 105, (uintptr_t)L"seven77" };
    const uintptr_t w105b[] = { 105, (uintptr_t)L"" };
    const uintptr_t w106[]  = { 106, 9, 2, 0x0102, (uintptr_t)L"abc", 0x0304, (uintptr_t)L"de\x263A" };
    const uintptr_t w106b[] = { 106, 9, 0 };
    const uintptr_t w107[]  = { 107 };
#define SEND_WORDS(w) MsgConnSendWords(conn, w, sizeof(w) / sizeof(w[0]))
    SEND_WORDS(w100);
    SEND_WORDS(w101);
    SEND_WORDS(w102);
    SEND_WORDS(w103);
    SEND_WORDS(w104);
    SEND_WORDS(w104b);
    SEND_WORDS(w105);
    SEND_WORDS(w105b);
    SEND_WORDS(w106);
    SEND_WORDS(w106b);
    SEND_WORDS(w107);
#undef SEND_WORDS
    EXPECT_EQ(Buffered(conn), fromRecords);
}

TEST_F(MsgConnTest, AFullBufferFlushesInTheMiddleOfAMessage) {
    MsgConn * conn = Open();
    Send(conn, EveryKind()[0]);     // 12 bytes first
    Bytes record = RecordWriter().U32(108).Raw(Pattern(1500, 5)).bytes;
    Send(conn, record);
    // 12 + 2 + 1,500 bytes: one segment went, the rest waits.
    Bytes expectedTail = Pattern(1500, 5).substr(1500 - (12 + 2 + 1500 - 1460));
    EXPECT_EQ(Buffered(conn), expectedTail);

    // The flushed segment used the send cipher's first 1,460 bytes: the
    // buffered tail goes out with the bytes after them.
    MsgConnFlush(conn);
    EXPECT_EQ(Buffered(conn), Bytes());
    EXPECT_EQ(conn->sendCipher.i, (u32)((1460 + expectedTail.size()) & 0xFF));
}

TEST_F(MsgConnTest, SenderFaultsAreFatal) {
    MsgConn * conn = Open();
    EXPECT_ASSERTION_DEATH(Send(conn, RecordWriter().U32(105).Str(L"eight888", 8).bytes),
                           "strLen < MSG_FIELD_COUNT_GET(*cmd)");
    const uintptr_t longWords[] = { 105, (uintptr_t)L"eight888" };
    EXPECT_ASSERTION_DEATH(MsgConnSendWords(conn, longWords, 2), "strLen < MSG_FIELD_COUNT_GET(*cmd)");
    EXPECT_ASSERTION_DEATH(Send(conn, RecordWriter().U32(101).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).bytes),
                           "MsgDefErr: 101");
    EXPECT_ASSERTION_DEATH(Send(conn, RecordWriter().U32(104).U32(9).Zeros(32).U32(0).Zeros(10).bytes),
                           "varBytes <= maxVarBytes");
    const uintptr_t countWords[] = { 104, 9, (uintptr_t)"", 0, (uintptr_t)"" };
    EXPECT_ASSERTION_DEATH(MsgConnSendWords(conn, countWords, 5), "*msg <= MSG_FIELD_COUNT_GET(*cmd)");
    EXPECT_ASSERTION_DEATH(Send(conn, RecordWriter().U32(106).U32(0).U32(5).Zeros(64).bytes),
                           "structCount <= MSG_FIELD_COUNT_GET(*cmd)");
    EXPECT_ASSERTION_DEATH(Send(conn, RecordWriter().U32(99).bytes), "sendMsg->count");
    MsgConn * pending = Create();
    EXPECT_ASSERTION_DEATH(MsgConnFlush(pending), "conn->mode == MSGCONN_MODE_ENCRYPTED");
}

//============================================================================
// Decoding
//============================================================================
TEST_F(MsgConnTest, EveryKindRoundTrips) {
    MsgConn * conn = Open();
    std::vector<Bytes> records = EveryKind();
    for (const Bytes & record : records) {
        SCOPED_TRACE(testing::PrintToString(record.substr(0, 4)));
        Bytes wire = Echo(conn, record);
        // The receive record keeps stale bytes past what a field carries.
        memset(conn->recvRecord, 0, SenderRecordBytes(107) + 200);
        m_context.capture.records.clear();
        ASSERT_TRUE(Feed(conn, wire));
        ASSERT_EQ(m_context.capture.records.size(), 1u);
        EXPECT_EQ(m_context.capture.records[0].second, record);
    }
}

TEST_F(MsgConnTest, SplitsAtEveryOffsetGiveTheSameHandlerCalls) {
    MsgConn * sender = Open();
    std::vector<Bytes> records = EveryKind();
    Bytes stream;
    for (const Bytes & record : records)
        stream += Echo(sender, record);
    std::vector<std::pair<u32, Bytes>> whole;
    {
        MsgConn * conn = Open();
        ASSERT_TRUE(Feed(conn, stream));
        whole = m_context.capture.records;
        ASSERT_EQ(whole.size(), records.size());
        for (auto & r : whole)
            r.second = r.second.substr(0, 8);   // stale room differs between runs
    }
    // One connection per split point, each fed the same stream in two pieces.
    for (size_t at = 1; at < stream.size(); ++at) {
        MsgConn * conn = Open();
        m_context.capture.records.clear();
        ASSERT_TRUE(Feed(conn, stream.substr(0, at))) << at;
        ASSERT_TRUE(Feed(conn, stream.substr(at))) << at;
        auto got = m_context.capture.records;
        for (auto & r : got)
            r.second = r.second.substr(0, 8);
        ASSERT_EQ(got, whole) << "split at " << at;
        MsgConnDestroy(conn, false, 0);
        m_conns.pop_back();
    }
    // And byte by byte.
    MsgConn * conn = Open();
    m_context.capture.records.clear();
    Bytes ciphered = Encipher(stream);
    for (char c : ciphered)
        ASSERT_TRUE(MsgConnRecv(conn, &c, 1, &m_context));
    EXPECT_EQ(m_context.capture.records.size(), records.size());
}

struct DecodeFailure {
    const char * name;
    Bytes        plain;
    u32          state;
    unsigned     records;   // handler calls before the failure
};

TEST_F(MsgConnTest, ReceiverFaultsEndTheConnection) {
    const DecodeFailure cases[] = {
        { "string of COUNT characters", Bytes("\x69\x00\x08\x00", 4) + Bytes(16, 'a'), MSGCONN_ERROR_TOO_LONG, 0 },
        { "string of COUNT - 1 characters, then COUNT",
          Bytes("\x69\x00\x07\x00", 4) + Bytes(14, 'a') + Bytes("\x69\x00\x08\x00", 4), MSGCONN_ERROR_TOO_LONG, 1 },
        { "count over its maximum", Bytes("\x68\x00\x09\x00", 4), MSGCONN_ERROR_TOO_LONG, 0 },
        { "struct count over its maximum", Bytes("\x6A\x00\x01\x00\x00\x00\x05", 7), MSGCONN_ERROR_TOO_LONG, 0 },
        { "unknown id", Bytes("\x6B\x00\x63\x00", 4), MSGCONN_ERROR_UNKNOWN, 1 },
        { "id beyond the table", Bytes("\xFF\xFF", 2), MSGCONN_ERROR_UNKNOWN, 0 },
        { "id with bit 15", Bytes("\x6B\x80", 2), MSGCONN_ERROR_UNKNOWN, 0 },
        { "refusing handler", Bytes("\x6D\x00\x01\x00\x00\x00\x6B\x00", 8), MSGCONN_ERROR_REFUSED, 1 },
    };
    for (const DecodeFailure & c : cases) {
        SCOPED_TRACE(c.name);
        MsgConn * conn = Open();
        m_context.capture.records.clear();
        CTestLogCapture log;
        EXPECT_FALSE(Feed(conn, c.plain));
        EXPECT_EQ(conn->errorState, c.state);
        EXPECT_EQ(m_context.capture.records.size(), c.records);
        EXPECT_EQ(log.Count(L"DispatchStream - msgId = {109}"), c.state == MSGCONN_ERROR_REFUSED ? 1 : 0);
        EXPECT_FALSE(Feed(conn, Bytes("\x6B\x00", 2)));
        EXPECT_EQ(m_context.capture.records.size(), c.records);
    }
}

TEST_F(MsgConnTest, AStructCountOfZeroEndsTheMessage) {
    MsgConn * conn = Open();
    ASSERT_TRUE(Feed(conn, Bytes("\x6A\x00\x07\x00\x00\x00\x00\x6B\x00", 9)));
    ASSERT_EQ(m_context.capture.records.size(), 2u);
    EXPECT_EQ(m_context.capture.records[0].second.substr(0, 12), RecordWriter().U32(106).U32(7).U32(0).bytes);
    EXPECT_EQ(m_context.capture.records[1].first, 107u);
}

//============================================================================
// Flush queues and byte counts
//============================================================================
TEST_F(MsgConnTest, FlushQueues) {
    // An interval no stall of a loaded machine outlasts: the time left after
    // a flush is read on the real clock, a few statements later.
    const unsigned intervalMs = 600000;
    MsgQueue * queue = MsgQueueCreate(intervalMs);
    EXPECT_EQ(MsgQueueGetTimeToFlush(queue), INFINITY);
    MsgConn * a = Open();
    MsgConn * b = Open();
    MsgConnSetQueue(a, queue);
    MsgConnSetQueue(b, queue);
    Send(a, EveryKind()[0]);
    Send(b, EveryKind()[0]);
    EXPECT_LT(MsgQueueGetTimeToFlush(queue), 0.0f);   // a fresh queue is overdue
    MsgQueueFlush(queue);
    EXPECT_EQ(Buffered(a), Bytes());
    EXPECT_EQ(Buffered(b), Bytes());
    EXPECT_EQ(MsgQueueGetTimeToFlush(queue), INFINITY);
    Send(a, EveryKind()[0]);
    float due = MsgQueueGetTimeToFlush(queue);
    EXPECT_GT(due, 0.0f);
    EXPECT_LE(due, intervalMs * 0.001f);
    MsgQueueDestroy(queue);
    EXPECT_EQ(Buffered(a).size(), 12u);   // waits for its owner now
    MsgConnSetQueue(a, nullptr);
    MsgConnSetQueue(b, nullptr);
}

TEST_F(MsgConnTest, DestroyTakesTheConnectionOutOfTheMessageSlot) {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    MsgProp * prop = (MsgProp *)PropGet(PROP_SLOT_MSG);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->msgConns.Chunk(), 64u);
    MsgConn * conn = Create();
    m_conns.pop_back();
    prop->msgConns.SetCount(4);
    memset(prop->msgConns.Data(), 0, 4 * sizeof(MsgConn *));
    prop->msgConns[3] = conn;
    MsgConnDestroy(conn, false, 3);
    EXPECT_EQ(prop->msgConns[3], nullptr);
    // An entry that does not hold the connection is a fault of the owner.
    MsgConn * other = Create();
    EXPECT_ASSERTION(MsgPropRemoveConn(other, 2), "prop->msgConns[playerId] == msgConn");
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

u32 s_perfNow;
u32 PerfClock () {
    return s_perfNow;
}

TEST_F(MsgConnTest, InteractiveContextsCountBytesWithTheirHeaders) {
    MsgPerfClockProc previous = MsgPerfSetClockForTest(PerfClock);
    MsgPerfResetForTest();
    MsgConn * conn = Open();

    s_perfNow = 0x10000;
    Feed(conn, Bytes("\x6B\x00", 2));       // no context current: not counted
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    Feed(conn, Bytes("\x6B\x00", 2));       // 2 + 52
    Send(conn, EveryKind()[0]);
    MsgConnFlush(conn);                     // 12 + 52
    s_perfNow += 512;
    Feed(conn, Bytes("\x6B\x00\x6B\x00\x6B\x00\x6B\x00", 8));
    Send(conn, EveryKind()[0]);
    MsgConnFlush(conn);
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), (8u + 52) * 1000 / 512);
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), (12u + 52) * 1000 / 512);
    PropContextSet(nullptr);
    PropContextDestroy(context);

    MsgPerfResetForTest();
    MsgPerfSetClockForTest(previous);
}

} // namespace
