// GcAuthPeerFixture: the network client started against the tests' authentication peer, and a scratch archive for it.
// Tests on this fixture are named GcAuthPeer* (or another prefix with its own CTest entry) and skip without the peer.
#pragma once

#include "Engine/Event/EventTestDrive.h"
#include "Base/Os/Win32/OsGuid.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Product.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcApi.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthInt.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Param/Param.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "GcScratchArchive.h"
#include "PeerControl.h"
#include "TestUtil.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string.h>
#include <string>
#include <vector>

namespace {

struct AuthPost {
    u32              kind;
    std::vector<u8>  data;
    u32 Word () const {
        u32 word = 0;
        memcpy(&word, data.data(), data.size() < 4 ? data.size() : 4);
        return word;
    }
    // The record zero-extended to the type (a short post leaves the rest 0).
    template <class T> T As () const {
        T record = {};
        memcpy(&record, data.data(), data.size() < sizeof(T) ? data.size() : sizeof(T));
        return record;
    }
};
std::vector<AuthPost> g_authPosts;

void AuthRecordPost (const EventInfo * info, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    const u8 * body = (const u8 *)data + sizeof(header);
    g_authPosts.push_back({ header.code, std::vector<u8>(body, body + header.bytes) });
}

std::vector<unsigned> g_authLookups;
void AuthFakeLookup (const wchar_t * name, unsigned defaultPort, unsigned choice) {
    g_authLookups.push_back(choice);
}

class GcAuthPeerTest : public EventDriveTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&m_peer, "VD_AUTH_PEER"))
            GTEST_SKIP() << "no authentication peer (VD_AUTH_PEER)";
        ASSERT_EQ(PeerCommand(&m_peer, "RESET"), "OK");
        m_archive = std::make_unique<CScratchArchive>(L"GcAuthPeer");
        ParamParse(L"");
        g_authPosts.clear();
        g_authLookups.clear();
        GcAuthCmdResetForTest();
        GcAuthCmdResetGuidForTest();
        // The account state is process-wide: each test starts from none.
        GcAccountResetForTest();
        GcConnSetLookupForTest(AuthFakeLookup);
        drive.Start([] { EventSetHandler(EVENT_POST, AuthRecordPost, 2); });
    }

    void TearDown () override {
        if (m_started)
            Stop();
        GcConnSetLookupForTest(nullptr);
        GcSetAuthServerAddress(L"");
        GcAuthCmdResetForTest();
        EventDriveTest::TearDown();
        m_archive.reset();
        PeerControlClose(&m_peer);
    }

    // Runs fn inside a turn of the main context. A scheduler call may find
    // the context not yet due, so the turn is asked for until fn has run.
    void InTurn (std::function<void()> fn) {
        bool ran = false;
        for (unsigned i = 0; i < 1000 && !ran; ++i) {
            CatchUp();
            drive.InTurn([&] {
                fn();
                ran = true;
            });
            if (!ran)
                Sleep(1);
        }
        // The clocks and the scheduler's answer tell a context that is not
        // due from one that is gone or run elsewhere.
        ASSERT_TRUE(ran) << "the main context ran no turn (drive clock " << drive.now << ", machine clock "
                         << TimeGetSystemMs() << ", scheduler " << drive.Turn(0) << ")";
    }

    void Start () {
        InTurn([this] { m_startResult = GcApiInit(m_serverPort); });
        m_started = true;
        ASSERT_TRUE(m_startResult);
    }
    void Stop () {
        InTurn([] { GcApiShutdown(); });
        m_started = false;
    }

    // One turn of the main context and a flush of what it sent, as the
    // screens' frame does.
    // Posts from the workers make the context due on the machine clock: the
    // drive's clock follows it so that each call runs a turn.
    void CatchUp () {
        u32 real = TimeGetSystemMs();
        if ((i32)(real - drive.now) > 0)
            drive.now = real;
    }

    void Turn () {
        CatchUp();
        drive.Turn();
        if (m_flushEachTurn)
            GcSetSendDelay(16);
    }

    // The peer's next event while the client runs: "CONNECT x..", "<id>
    // tokens..", "CLOSED", or "NONE" when none came in a generous time.
    std::string Next () {
        for (unsigned i = 0; i < 500; ++i) {
            Turn();
            std::string answer = PeerCommand(&m_peer, "NEXT 20");
            if (answer.rfind("MSG ", 0) == 0)
                return answer.substr(4);
            if (answer != "NONE")
                return answer;
        }
        return "NONE";
    }

    // Turns until a post of the kind arrived; true when it did.
    bool TurnUntilPosted (u32 kind) {
        for (unsigned i = 0; i < 1000; ++i) {
            for (const AuthPost & post : g_authPosts) {
                if (post.kind == kind)
                    return true;
            }
            Turn();
            Sleep(10);
        }
        return false;
    }

    std::vector<u32> Kinds () const {
        std::vector<u32> kinds;
        for (const AuthPost & post : g_authPosts)
            kinds.push_back(post.kind);
        return kinds;
    }

    // Starts the client at the peer and takes it through the key exchange
    // and its identity messages.
    void ConnectAndIdentify () {
        GcSetAuthServerAddress(std::wstring(m_peer.clientText.begin(), m_peer.clientText.end()).c_str());
        Start();
        const u32 connect[4] = { 0x000C0400, ProgramGetBuild(), ProgramGetId(), 4 };
        EXPECT_EQ(Next(), "CONNECT " + PeerBytes(connect, sizeof(connect)));
        wchar_t user[32];
        wchar_t computer[32];
        OsGetUserName(31, user);
        OsGetComputerName(31, computer);
        EXPECT_EQ(Next(), "1 " + PeerText(user) + " " + PeerText(computer));
        u8 guid[16];
        NetGameClientGetClientGuid(guid);
        EXPECT_EQ(Next(), "2 " + std::to_string(ProgramGetBuild()) + " " + PeerBytes(guid, 16));
    }

    // The hello with the salt and status; the client answers 0 and 35.
    void Hello (u32 salt, u32 status, u32 checkValue) {
        ASSERT_EQ(PeerCommand(&m_peer, "SEND 1 " + std::to_string(salt) + " " + std::to_string(status)), "OK");
        std::vector<std::string> keepAlive = PeerSplit(Next());
        ASSERT_EQ(keepAlive.size(), 2u);
        EXPECT_EQ(keepAlive[0], "0");
        EXPECT_EQ(std::stoul(keepAlive[1]) & 1, 1u);
        EXPECT_EQ(Next(), "35 " + std::to_string(checkValue));
        ASSERT_TRUE(TurnUntilPosted(10));
    }

    // The peer sends one message ("id tokens...").
    void PeerSend (const std::string & line) {
        ASSERT_EQ(PeerCommand(&m_peer, "SEND " + line), "OK") << line;
    }

    // The peer's next client message in tokens, past the keep-alives that a
    // long test may meet.
    std::vector<std::string> NextMessage () {
        for (;;) {
            std::vector<std::string> fields = PeerSplit(Next());
            if (fields.size() != 2 || fields[0] != "0")
                return fields;
        }
    }

    // Makes a request inside a turn and reads the message it sent: its tokens,
    // the transaction id second.
    std::vector<std::string> Request (std::function<void()> make) {
        InTurn(make);
        return NextMessage();
    }
    static u32 TransIdOf (const std::vector<std::string> & fields) {
        return fields.size() > 1 ? (u32)std::stoul(fields[1]) : 0;
    }

    // The newest post of the kind, or null.
    const AuthPost * LastPost (u32 kind) const {
        for (size_t i = g_authPosts.size(); i-- > 0;) {
            if (g_authPosts[i].kind == kind)
                return &g_authPosts[i];
        }
        return nullptr;
    }

    // The client handles the peer's messages in their order, and posts in
    // theirs: once a marker notice (message 11, kind 44) sent now is seen
    // posted, everything the peer sent before has been handled and posted.
    // The marker's post is taken off the list.
    void PeerBarrier () {
        const u32 marker = 0xBA000000 | ++m_barriers;
        PeerSend("11 " + std::to_string(marker) + " x00000000000000000000000000000000 s s");
        for (unsigned i = 0; i < 1000; ++i) {
            for (size_t k = 0; k < g_authPosts.size(); ++k) {
                if (g_authPosts[k].kind == 44 && g_authPosts[k].Word() == marker) {
                    g_authPosts.erase(g_authPosts.begin() + (ptrdiff_t)k);
                    return;
                }
            }
            Turn();
            Sleep(5);
        }
        ADD_FAILURE() << "the marker notice was never posted";
    }

    // The log-in request (the web portal's part done: its token in hand),
    // answered by the peer with the messages given ("$T" is its transaction
    // id), the log-in reply (region 1, no rights) and the completion with
    // the result. Returns the id.
    u32 LogIn (const wchar_t * account, const std::vector<std::string> & before, u32 result = 0) {
        static const u8 user[16]  = { 0x11 };
        static const u8 token[16] = { 0x22 };
        std::vector<std::string> sent = Request([&] {
            GcPortalLoginTransCreate(user, token, L"Portal", L"", account, false);
        });
        EXPECT_EQ(sent.size(), 6u);
        EXPECT_EQ(sent.empty() ? "" : sent[0], "56");
        const std::string id = sent.size() > 1 ? sent[1] : "0";
        for (std::string line : before) {
            for (size_t at; (at = line.find("$T")) != std::string::npos;)
                line.replace(at, 2, id);
            PeerSend(line);
        }
        const std::string zero8  = " x0000000000000000";
        const std::string zero16 = " x00000000000000000000000000000000";
        PeerSend("17 " + id + " 1 0" + zero8 + zero8 + zero16 + zero16 + " 0 x 0 0");
        PeerSend("3 " + id + " " + std::to_string(result));
        PeerBarrier();
        EXPECT_NE(LastPost(14), nullptr);
        return (u32)std::stoul(id);
    }

    PeerControl                      m_peer;
    unsigned                         m_barriers = 0;
    std::unique_ptr<CScratchArchive> m_archive;
    bool                             m_started     = false;
    bool                             m_flushEachTurn = true; // as the screens' frame does
    bool                             m_startResult = false;
    unsigned                         m_serverPort  = 6112; // game servers are reached on it
};

} // namespace
