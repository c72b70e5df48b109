// MsgPeerTest: message connections over loopback sockets against the test peer tests/peers/msg_peer.py.
#include "Net/Msg/MsgConnInt.h"
#include "TestMsgDefs.h"

#include "Base/Os/Win32/Exe/Exe.h"

#include "TestUtil.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Named, so that its helpers stay apart from the other test files' in the
// one translation unit of the test program.
namespace msgpeer {
namespace {

#define F(kind, index, count) MSG_FIELD_MAKE(kind, index, count)

enum { CHANNEL_PEER = 0x52 };

typedef std::string Bytes;

// The peer's test channel: the same definitions both ways.
using namespace msgtestdefs;

const u32 kMsg110[] = { 110, F(MSG_FIELD_VAR_COUNT, 0, 64), F(MSG_FIELD_VAR_DATA, 0, 0) };

// An id of no definition has only its id word.
unsigned RecordBytes (u32 id) {
    if (id == 110)
        return 4 + 4 + 64;
    unsigned bytes = TestMsgRecordBytes(id);
    return bytes ? bytes : 4;
}

// One connection's view, shared by the worker's notifications and the test.
struct PeerConn {
    std::mutex                         lock;
    std::condition_variable            changed;
    NtSocket *                         sock = nullptr;
    MsgConn *                          conn = nullptr;
    bool                               connectFailed = false;
    bool                               closed        = false;
    std::vector<bool>                  results;     // of each MsgConnRecv
    std::vector<std::string>           codes;       // the key callback's: "key reply 0", "refusal <code>"
    std::vector<std::pair<u32, Bytes>> records;

    bool Wait (const std::function<bool()> & done) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(15), done);
    }
    bool Failed () const {
        for (bool r : results)
            if (!r)
                return true;
        return false;
    }
};

// Handlers and the key callback run inside MsgConnRecv, under the PeerConn lock.
bool Keep (const void * record, void * userContext) {
    u32 id;
    memcpy(&id, record, 4);
    unsigned bytes = RecordBytes(id);
    ((PeerConn *)userContext)->records.push_back({ id, Bytes((const char *)record, bytes) });
    // The record is reused: clear it so that the next one shows only its own bytes.
    memset(const_cast<void *>(record), 0, bytes);
    return true;
}

bool KeyCallback (void * userContext, bool refused, u32 code) {
    ((PeerConn *)userContext)->codes.push_back((refused ? "refusal " : "key reply ") + std::to_string(code));
    return true;
}

#define DEF(words) { words, (u32)(sizeof(words) / sizeof(words[0])) }
#define RDEF(words) { words, (u32)(sizeof(words) / sizeof(words[0])), Keep }
const MsgSendDef kSendDefs[] = { DEF(kMsg100), DEF(kMsg101), DEF(kMsg102), DEF(kMsg103),
                                 DEF(kMsg104), DEF(kMsg105), DEF(kMsg106), DEF(kMsg107), DEF(kMsg108) };
const MsgRecvDef kRecvDefs[] = { RDEF(kMsg100), RDEF(kMsg101), RDEF(kMsg102), RDEF(kMsg103), RDEF(kMsg104),
                                 RDEF(kMsg105), RDEF(kMsg106), RDEF(kMsg107), RDEF(kMsg108), RDEF(kMsg110) };

bool PeerNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue) {
    PeerConn * pc = code == IO_SOCK_NOTIFY_CONNECT_FAILED
                        ? (PeerConn *)((ExeSockConnectResult *)record)->ownerValue
                        : (PeerConn *)*ownerValue;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        switch (code) {
            case IO_SOCK_NOTIFY_CONNECT_FAILED:
                pc->connectFailed = true;
                break;
            case IO_SOCK_NOTIFY_CONNECTED: {
                unsigned bytes;
                const void * params = MsgGetKeyParams(&bytes);
                pc->sock = sock;
                // A fresh seed from the random pool, as the game's connections draw.
                pc->conn = MsgConnCreate(sock, CHANNEL_PEER, KeyCallback, bytes, params, 0, nullptr);
                break;
            }
            case IO_SOCK_NOTIFY_DATA: {
                ExeSockReadRecord * read = (ExeSockReadRecord *)record;
                pc->results.push_back(MsgConnRecv(pc->conn, read->data, read->bytes, pc));
                read->consumed = read->bytes;
                break;
            }
            case IO_SOCK_NOTIFY_CLOSED:
                pc->closed = true;
                break;
        }
    }
    pc->changed.notify_all();
    return true;
}

class MsgPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite () {
        MsgChannelRegister(CHANNEL_PEER, 0, kSendDefs, sizeof(kSendDefs) / sizeof(kSendDefs[0]), kRecvDefs,
                           sizeof(kRecvDefs) / sizeof(kRecvDefs[0]));
    }
    static void TearDownTestSuite () { MsgChannelUnregister(CHANNEL_PEER, 0); }

    void SetUp () override {
        wchar_t text[64];
        DWORD   chars = GetEnvironmentVariableW(L"VD_MSG_PEER", text, 64);
        if (!chars || chars >= 64)
            GTEST_SKIP() << "VD_MSG_PEER is not set: the peer runs in the MsgPeerTests entry";
        ASSERT_TRUE(ExeAddrFromString(&m_addr, text, 0));
    }

    // Connects with the scenario byte as connect data; true once the
    // connection object exists.
    bool Connect (PeerConn * pc, u8 scenario) {
        u32 cancelId = 0;
        ExeSockConnect(&cancelId, &m_addr, PeerNotify, 0, pc, &scenario, 1, 5000, 0, 0, 0);
        pc->Wait([&] { return pc->conn || pc->connectFailed; });
        std::lock_guard<std::mutex> hold(pc->lock);
        return pc->conn != nullptr;
    }

    static void Close (PeerConn * pc) {
        ExeSockDisconnect(pc->sock);
        EXPECT_TRUE(pc->Wait([&] { return pc->closed; }));
        MsgConnDestroy(pc->conn, false, 0);
        ExeSockDelete(pc->sock);
    }

    ExeAddr m_addr = {};
};

Bytes U32 (u32 v) {
    return Bytes((const char *)&v, 4);
}

Bytes Wide (const wchar_t * text, unsigned count) {
    Bytes field(count * 2, '\0');
    for (unsigned k = 0; text[k]; ++k) {
        field[2 * k]     = (char)(text[k] & 0xFF);
        field[2 * k + 1] = (char)(text[k] >> 8);
    }
    return field;
}

Bytes Pattern (size_t n, unsigned salt) {
    Bytes b(n, '\0');
    for (size_t k = 0; k < n; ++k)
        b[k] = (char)(k * 13 + salt);
    return b;
}

TEST_F(MsgPeerTest, ThePeerDecodesWhatIsSentAndItsEchoDecodesAlike) {
    PeerConn pc;
    ASSERT_TRUE(Connect(&pc, 1));
    EXPECT_TRUE(pc.Wait([&] { return !pc.codes.empty() || pc.Failed(); }));

    std::vector<Bytes> records = {
        U32(100) + U32(0xDEADBEEF) + Wide(L"hi", 16),
        U32(101) + U32(1) + U32(0x80000002) + U32(3) + U32(4) + U32(5) + U32(6) + U32(7),
        U32(102) + U32(0xAB) + U32(0xBEEF) + U32(0xC0FFEE) + U32(0xFEEDFACE) + U32(0x1234),
        U32(103) + Pattern(6, 1) + Pattern(3, 2),
        U32(104) + U32(3) + Pattern(12, 3) + Bytes(20, '\0') + U32(10) + Pattern(10, 4),
        U32(105) + Wide(L"seven77", 8),
        U32(106) + U32(9) + U32(2) + U32(0x0102) + Wide(L"abc", 6) + U32(0x0304) + Wide(L"de\x263A", 6) +
            Bytes(32, '\0'),
        U32(107),
        U32(108) + Pattern(1500, 5),
    };
    {
        std::lock_guard<std::mutex> hold(pc.lock);
        EXPECT_EQ(pc.codes, std::vector<std::string>{ "key reply 0" });
        for (const Bytes & record : records)
            MsgConnSend(pc.conn, (unsigned)record.size(), record.data());
        MsgConnFlush(pc.conn);
    }
    EXPECT_TRUE(pc.Wait([&] { return pc.records.size() >= records.size() + 1 || pc.Failed(); }));
    {
        std::lock_guard<std::mutex> hold(pc.lock);
        EXPECT_EQ(pc.records.size(), records.size() + 1);
        if (pc.records.size() == records.size() + 1) {
            // Message 100 with "hi" as the peer received it.
            const Bytes wire("\x64\x80\xEF\xBE\xAD\xDE\x02\x00\x68\x00\x69\x00", 12);
            EXPECT_EQ(pc.records[0].first, 110u);
            EXPECT_EQ(pc.records[0].second.substr(0, 8 + wire.size()), U32(110) + U32(12) + wire);
            for (size_t k = 0; k < records.size(); ++k)
                EXPECT_EQ(pc.records[k + 1].second, records[k]) << "message " << (unsigned)(u8)records[k][0];
        }
        for (bool r : pc.results)
            EXPECT_TRUE(r);
    }
    Close(&pc);
}

struct PeerCase {
    const char *     name;
    u8               scenario;
    bool             fails;
    std::vector<std::string> codes;
    unsigned         records;
};

TEST_F(MsgPeerTest, ControlPacketsFromTheServer) {
    const PeerCase cases[] = {
        { "key reply in two segments", 2, false, { "key reply 0" }, 2 },
        { "key reply and messages in one send", 3, false, { "key reply 0" }, 2 },
        { "refusal of length 6", 4, true, { "refusal 12345" }, 0 },
        { "refusal of length 5", 5, true, {}, 0 },
        { "server type 0", 6, true, {}, 0 },
        { "second key reply", 7, true, { "key reply 0" }, 0 },
        { "length byte 0", 8, true, {}, 0 },
    };
    for (const PeerCase & c : cases) {
        SCOPED_TRACE(c.name);
        PeerConn pc;
        ASSERT_TRUE(Connect(&pc, c.scenario));
        EXPECT_TRUE(pc.Wait([&] { return pc.Failed() || (pc.records.size() >= c.records && !pc.codes.empty()); }));
        std::unique_lock<std::mutex> hold(pc.lock);
        EXPECT_EQ(pc.Failed(), c.fails);
        EXPECT_EQ(pc.codes, c.codes);
        EXPECT_EQ(pc.records.size(), c.records);
        if (c.fails) {
            // Failed for good: later bytes are refused unread.
            EXPECT_FALSE(MsgConnRecv(pc.conn, "\x01\x16", 2, &pc));
        }
        hold.unlock();
        Close(&pc);
    }
}

} // namespace
} // namespace msgpeer
