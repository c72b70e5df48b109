// GcWebTest: the asynchronous web requests against the tests' web peer (tests/peers/web_peer.py), plain and over TLS.
#include "Game/Net/Cli/Win32/Win32GcWeb.h"
#include "Game/Net/Cli/Win32/GcApiWin32ForTest.h"
#include "Base/Rtl/Mem.h"

#include "Game/Net/Cli/PeerControl.h"
#include "TestUtil.h"

#include <atomic>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include <winsock2.h>

namespace {

// Generous: a loaded two-core machine under Wine; the tests never time anything.
const DWORD WEB_WAIT_MS = 60000;

// What one request's reply procedure saw.
struct WebOutcome {
    HANDLE                done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<unsigned> calls{ 0 };
    unsigned              error  = ~0u;
    bool                  reply  = false;
    u32                   status = 0;
    std::string           body;

    ~WebOutcome () { CloseHandle(done); }
};

void WebRecordReply (unsigned error, const GcWebReply * reply, void * context) {
    WebOutcome * outcome = (WebOutcome *)context;
    if (outcome->calls++ == 0) {
        outcome->error = error;
        outcome->reply = reply != nullptr;
        if (reply) {
            outcome->status = reply->status;
            outcome->body.assign((const char *)reply->data, reply->bytes);
        }
    }
    SetEvent(outcome->done);
}

// "127.0.0.1:port" of the variable; false when it is not set.
bool WebPeerAddress (const char * name, std::string * host, unsigned * port) {
    char  text[64];
    DWORD chars = GetEnvironmentVariableA(name, text, sizeof(text));
    if (!chars || chars >= sizeof(text))
        return false;
    const char * colon = strchr(text, ':');
    if (!colon)
        return false;
    host->assign(text, colon - text);
    *port = (unsigned)atoi(colon + 1);
    return *port != 0;
}

void * WebBody (const std::string & text) {
    if (text.empty())
        return nullptr;
    return MemAllocCopy(text.data(), text.size(), 0, __FILE__, __LINE__);
}

// Each request's record is freed just after its reply procedure returns.
bool WebWaitAllFreed () {
    for (DWORD waited = 0; GcWebTestLiveRequests(); waited += 10) {
        if (waited > WEB_WAIT_MS)
            return false;
        Sleep(10);
    }
    return true;
}

std::string WebPattern (size_t bytes) {
    std::string text(bytes, 0);
    for (size_t i = 0; i < bytes; ++i)
        text[i] = (char)(i % 251);
    return text;
}

class GcWebPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite () { GcWebOpen(); }
    static void TearDownTestSuite () { GcWebClose(); }

    void SetUp () override {
        if (!WebPeerAddress("VD_WEB_PEER", &m_host, &m_port) || !WebPeerAddress("VD_WEB_PEER_TLS", &m_host, &m_tlsPort))
            GTEST_SKIP() << "no web peer (VD_WEB_PEER)";
    }

    void TearDown () override { EXPECT_TRUE(WebWaitAllFreed()); }

    void Send (WebOutcome * outcome, unsigned method, const char * path, const std::vector<GcWebHeader> & headers = {},
               const std::string & body = "", bool secure = false, unsigned port = 0) {
        GcWebRequest(m_host.c_str(), secure, method, port ? port : secure ? m_tlsPort : m_port, path,
                     (unsigned)headers.size(), headers.empty() ? nullptr : headers.data(), (unsigned)body.size(),
                     WebBody(body), WebRecordReply, outcome);
    }

    static bool Wait (WebOutcome * outcome) { return WaitForSingleObject(outcome->done, WEB_WAIT_MS) == WAIT_OBJECT_0; }

    std::string m_host;
    unsigned    m_port    = 0;
    unsigned    m_tlsPort = 0;
};

TEST_F(GcWebPeer, RepliesByPath) {
    struct Case {
        const char * path;
        unsigned     error;
        u32          status;
        size_t       bytes;     // of the pattern; ~0 for the "status n" text
    };
    const size_t TEXT = ~(size_t)0;
    const Case   cases[] = {
        { "/status/200", 0, 200, TEXT },
        { "/status/404", 0, 404, TEXT },
        { "/status/500", 0, 500, TEXT },
        { "/empty", 0, 200, 0 },
        { "/bytes/70000", 0, 200, 70000 },
        // The cap admits a reply of exactly its size, not a byte more.
        { "/bytes/1048576", 0, 200, GC_WEB_REPLY_MAX },
        { "/bytes/1048577", 1, 0, 0 },
        { "/bytes/3000000", 1, 0, 0 },
        // Without a declared length the cap is met while reading.
        { "/chunked/0", 0, 200, 0 },
        { "/chunked/70000", 0, 200, 70000 },
        { "/chunked/1048576", 0, 200, GC_WEB_REPLY_MAX },
        { "/chunked/1048577", 1, 0, 0 },
        // A peer that closes mid-reply has not given the whole reply.
        { "/cut/5000/1000", 1, 0, 0 },
        { "/cut/100000/70000", 1, 0, 0 },
        // A length past 32 bits is no short complete reply; a length that
        // is no number is no length.
        { "/cut/4294967808/512", 1, 0, 0 },
        { "/cut/12x/12", 1, 0, 0 },
        { "/cut/-5/0", 1, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.path);
        for (unsigned method : { GC_WEB_GET, GC_WEB_POST }) {
            WebOutcome outcome;
            Send(&outcome, method, c.path, {}, method == GC_WEB_POST ? "<Request />" : "");
            ASSERT_TRUE(Wait(&outcome));
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_EQ(outcome.reply, c.error == 0);
            if (c.error)
                continue;
            EXPECT_EQ(outcome.status, c.status);
            if (c.bytes == TEXT)
                EXPECT_EQ(outcome.body, "status " + std::to_string(c.status));
            else
                EXPECT_TRUE(outcome.body == WebPattern(c.bytes)) << outcome.body.size() << " bytes";
        }
    }
}

// The peer echoes what arrived: the request line, the headers and the body.
TEST_F(GcWebPeer, SendsAgentHeadersAndBody) {
    const std::string body = "<Request><Name>a&amp;b</Name></Request>";
    const std::vector<GcWebHeader> headers = {
        { L"Authorization", L"Velm 0" },
        { L"X-Empty", L"" },
        { L"X-Null", nullptr },
        { L"X-Last", L"last value" },
    };
    struct Case {
        unsigned     method;
        const char * line;
        std::string  body;
    };
    const Case cases[] = {
        { GC_WEB_GET, "GET /echo HTTP/1.1\r\n", "" },
        { GC_WEB_POST, "POST /echo HTTP/1.1\r\n", body },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.line);
        WebOutcome outcome;
        Send(&outcome, c.method, "/echo", headers, c.body);
        ASSERT_TRUE(Wait(&outcome));
        ASSERT_EQ(outcome.error, 0u);
        EXPECT_EQ(outcome.status, 200u);
        const std::string & echo = outcome.body;
        EXPECT_EQ(echo.compare(0, strlen(c.line), c.line), 0) << echo;
        EXPECT_NE(echo.find("\r\nUser-Agent: Vd/38033.0 (Win32)\r\n"), std::string::npos) << echo;
        EXPECT_NE(echo.find("\r\nAuthorization: Velm 0\r\n"), std::string::npos) << echo;
        EXPECT_NE(echo.find("\r\nX-Last: last value\r\n"), std::string::npos) << echo;
        EXPECT_EQ(echo.find("X-Empty"), std::string::npos) << echo;
        EXPECT_EQ(echo.find("X-Null"), std::string::npos) << echo;
        size_t end = echo.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << echo;
        EXPECT_EQ(echo.substr(end + 4), c.body);
        if (!c.body.empty()) {
            EXPECT_NE(echo.find("\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n"), std::string::npos);
        }
    }
}

TEST_F(GcWebPeer, FailuresEndWithErrorOne) {
    struct Case {
        const char *    name;
        bool            secure;
        unsigned        port;
        const wchar_t * logged;
        const wchar_t * notLogged;
    };
    const Case cases[] = {
        { "refused", false, PeerRefusedPort(), L"Web request error: ", L"certificate" },
        // The peer's certificate is self-signed and names another host.
        { "certificate", true, 0, L"Web request invalid certificate", L"common name" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        CTestLogCapture log;
        WebOutcome      outcome;
        Send(&outcome, GC_WEB_GET, "/status/200", {}, "", c.secure, c.port);
        ASSERT_TRUE(Wait(&outcome));
        EXPECT_EQ(outcome.error, 1u);
        EXPECT_FALSE(outcome.reply);
        std::wstring logged;
        for (const TestLogLine & line : log.Lines())
            logged += line.second + L"\n";
        std::string loggedText(logged.begin(), logged.end());
        EXPECT_NE(logged.find(c.logged), std::wstring::npos) << "logged:\n" << loggedText;
        EXPECT_EQ(logged.find(c.notLogged), std::wstring::npos) << "logged:\n" << loggedText;
    }
}

// Many requests at once, of every ending (complete, too large, cut short,
// refused, certificate rejected): each reply procedure runs once and every
// record is freed.
TEST_F(GcWebPeer, EveryRequestEndsOnce) {
    const char * paths[] = { "/empty", "/bytes/1048577", "/cut/5000/100", "/echo", "/status/403" };
    const unsigned ROUNDS = 6;
    std::vector<WebOutcome> outcomes(ROUNDS * arrsize(paths) + ROUNDS);
    unsigned refused = PeerRefusedPort();
    for (unsigned i = 0; i < outcomes.size(); ++i) {
        if (i < ROUNDS * arrsize(paths))
            Send(&outcomes[i], i % 2, paths[i % arrsize(paths)], { { L"X-Round", L"r" } }, i % 2 ? "body" : "");
        else if (i % 2)
            Send(&outcomes[i], GC_WEB_GET, "/empty", {}, "", true);
        else
            Send(&outcomes[i], GC_WEB_GET, "/empty", {}, "", false, refused);
    }
    for (unsigned i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Wait(&outcomes[i]));
        bool ok = i < ROUNDS * arrsize(paths) && (i % arrsize(paths) == 0 || i % arrsize(paths) >= 3);
        EXPECT_EQ(outcomes[i].error, ok ? 0u : 1u);
    }
    ASSERT_TRUE(WebWaitAllFreed());
    // A late second call of any of them would have come by the time a fresh
    // request through the same session has ended.
    WebOutcome last;
    Send(&last, GC_WEB_GET, "/empty");
    ASSERT_TRUE(Wait(&last));
    for (const WebOutcome & outcome : outcomes)
        EXPECT_EQ(outcome.calls.load(), 1u);
}

} // namespace

TEST(GcWebRequest, RefusesUnknownMethod) {
    EXPECT_ASSERTION(GcWebRequest("127.0.0.1", false, 2, 80, "/", 0, nullptr, 0, nullptr, WebRecordReply, nullptr),
                     "No valid case for switch variable 'method'");
}
