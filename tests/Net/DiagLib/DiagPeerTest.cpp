// DiagPeerTest: the diagnostic tool's web and connection tests and its whole series against loopback servers.
#include "Net/DiagLib/DiagInt.h"
#include "Net/DiagLib/DiagLibForTest.h"
#include "Net/DiagLib/DiagTestUtil.h"

#include <stdlib.h>

namespace {

// The peer's address and ports from the launcher's variables; false (the
// test then skips) when the tests run without the peer.
struct DiagPeerPorts {
    std::string address;
    unsigned    web  = 0;
    unsigned    game = 0;
};

bool DiagPeerFind (DiagPeerPorts * peer) {
    const char * peerText = getenv("VD_DIAG_PEER");
    const char * game = getenv("VD_DIAG_PEER_GAME");
    if (!peerText || !game)
        return false;
    std::string text  = peerText;
    size_t      colon = text.find(':');
    peer->address     = text.substr(0, colon);
    peer->web         = (unsigned)atoi(text.c_str() + colon + 1);
    peer->game        = (unsigned)atoi(strchr(game, ':') + 1);
    return peer->web && peer->game;
}

class DiagPeerTest : public DiagToolFixture {
protected:
    void SetUp () override {
        DiagToolFixture::SetUp();
        if (!DiagPeerFind(&m_peer))
            GTEST_SKIP() << "no diagnostic peer (run through its CTest entry)";
        std::string table = "refused.diagpeer.valdren.net=127.0.0.1;*.diagpeer.valdren.net=" + m_peer.address;
        ExeAddrSetHostTable(std::wstring(table.begin(), table.end()).c_str());
        DiagSetConnectPortsForTest(m_peer.game, m_peer.web);
    }
    std::string Web (const char * label) const {
        return std::string(label) + ".diagpeer.valdren.net:" + std::to_string(m_peer.web);
    }
    std::string Connected (unsigned port, bool succeeded) const {
        char line[128];
        snprintf(line, sizeof(line), "%20s - connect %s\n", (m_peer.address + ":" + std::to_string(port)).c_str(),
                 succeeded ? "succeeded" : "failed");
        return line;
    }
    static std::string RunPart (void (*part)(DiagText *, const char *), const std::string & host) {
        DiagStateOpen();
        DiagText log;
        DiagTextInit(&log);
        part(&log, host.c_str());
        std::string text(log.text.Data() ? log.text.Data() : "", log.text.Count());
        DiagTextDestroy(&log);
        DiagStateClose();
        return text;
    }

    DiagPeerPorts m_peer;
};

// The body of the page is the external address; a page without the end of
// its body, one that never ends (cut at the size limit and closed by the
// tool) and one still open at the time limit (closed by the tool, else the
// wait would never end) are refused; a refused connection says so.
TEST_F(DiagPeerTest, DiagPeerAddressAnswers) {
    const struct {
        std::string host;
        std::string expected;
    } cases[] = {
        { Web("echo"), "127." },
        { Web("nobody"), "Invalid http response\n" },
        { Web("flood"), "Invalid http response\n" },
        { Web("hold"), "Invalid http response\n" },
        { "refused.diagpeer.valdren.net:" + std::to_string(m_peer.web), "Connect failed\n" },
        { DIAG_TEST_UNRESOLVED, DIAG_TEST_UNRESOLVED " - address lookup failed\n" },
    };
    for (const auto & c : cases) {
        std::string text = RunPart(DiagTestAddress, c.host);
        EXPECT_EQ(text.find(c.expected), 0u) << c.host << ": " << text;
        if (c.expected == "127.") {
            EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << text;
        }
    }
}

TEST_F(DiagPeerTest, DiagPeerConnectReportsEveryPort) {
    std::string text = RunPart(DiagTestConnect, "game.diagpeer.valdren.net");
    EXPECT_EQ(text.find("game.diagpeer.valdren.net\n"), 0u) << text;
    EXPECT_NE(text.find(Connected(m_peer.game, true)), std::string::npos) << text;
    EXPECT_NE(text.find(Connected(m_peer.web, true)), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << text;

    text = RunPart(DiagTestConnect, "refused.diagpeer.valdren.net");
    EXPECT_EQ(DiagTestCount(text, " - connect failed\n"), 2u) << text;
    EXPECT_EQ(DiagTestCount(text, "succeeded"), 0u) << text;
}

// The whole series as the player's "Diag" thread runs it, with the system's
// tools where the system has them and the test's route tool where it has
// none; an unresolved service host writes its one line and the series goes on.
TEST_F(DiagPeerTest, DiagPeerSeriesWritesTheWholeLog) {
    ProductSetEndpoint(PRODUCT_ENDPOINT_DIAG_ADDRESS, Web("echo").c_str());
    ProductSetEndpoint(PRODUCT_ENDPOINT_DIAG_SERVER, "game.diagpeer.valdren.net");
    ProductSetEndpoint(PRODUCT_ENDPOINT_DIAG_FILE_SERVER, DIAG_TEST_UNRESOLVED);
    ProductSetEndpoint(PRODUCT_ENDPOINT_DIAG_AUTH_SERVER, "refused.diagpeer.valdren.net");
    ProductSetEndpoint(PRODUCT_ENDPOINT_DIAG_PORTAL, "portal.diagpeer.valdren.net");
    ProductSetEndpoint(PRODUCT_ENDPOINT_DIAG_ROUTE, "route.diagpeer.valdren.net");
    std::wstring log = DiagTestFolder() + L"\\series.log";
    DeleteFileW(log.c_str());

    DiagRunTestsForTest(log.c_str());

    std::string text = DiagTestReadFile(log);
    DiagTestExpectFileForm(text);
    auto crlf = [](std::string line) {
        for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
            line.insert(at, "\r");
        return line;
    };
    EXPECT_EQ(text.find("Orvane diagnostic utility [37969]\r\n\r\nWindows version: "), 0u) << text.substr(0, 200);
    const char * titles[] = { "Gathering adapter settings", "Detecting network connections",
                              "Discovering external address", "Checking server connectivity",
                              "Tracing network paths", "Running DirectX diagnostic" };
    size_t at = 0;
    for (const char * title : titles) {
        std::string banner = crlf("\n" + std::string(78, '=') + "\n= " + title + "\n" + std::string(78, '=') + "\n");
        size_t found = text.find(banner, at);
        ASSERT_NE(found, std::string::npos) << title;
        at = found + banner.size();
    }
    EXPECT_EQ(DiagTestCount(text, "\r\nCompleted in "), 6u);
    // Tests of no host run once; the others once per host.
    EXPECT_EQ(DiagTestCount(text, "ipconfig.exe\" /all <--*\r\n"), 1u);
    EXPECT_EQ(DiagTestCount(text, "netstat.exe\" -n <--*\r\n"), 1u);
    EXPECT_EQ(DiagTestCount(text, "dxdiag.exe\" /whql:off /t \""), 1u);
    EXPECT_EQ(DiagTestCount(text, "Tracing route to "), 1u);
    EXPECT_NE(text.find("= Discovering external address\r\n" + std::string(78, '=') + "\r\n127."), std::string::npos);
    EXPECT_NE(text.find(crlf(Connected(m_peer.game, true))), std::string::npos);
    EXPECT_NE(text.find("portal.diagpeer.valdren.net\r\n"), std::string::npos);
    EXPECT_EQ(DiagTestCount(text, " - connect failed\r\n"), 2u);
    EXPECT_EQ(DiagTestCount(text, "address lookup failed"), 1u);
    EXPECT_NE(text.find(DIAG_TEST_UNRESOLVED " - address lookup failed\r\n"), std::string::npos);
    EXPECT_NE(text.find("Tracing route to " + m_peer.address + "\r\n"), std::string::npos);
    const std::string end = "= Result\r\n" + std::string(78, '=') + "\r\nTest complete\r\n<EOF>\r\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    DeleteFileW(log.c_str());
}

}  // namespace
