// FcSrvPeerTest: the server layer against the tests' file servers: opening, requests, acknowledgements, windows, drops and the choice of a server.
// Tests are named FcSrvPeer* and skip without the peer (VD_FILE_PEER). The layer's clock is the test's own
// and its timer ticks only when the test says so; real time only bounds the waits for the sockets.
#include "Net/FileCli/FcForTest.h"
#include "Net/FileCli/FcInt.h"
#include "Net/FileCli/FcSrvWire.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Profile.h"
#include "../../Game/Net/Cli/GcScratchArchive.h"
#include "../../Game/Net/Cli/PeerControl.h"
#include "TestUtil.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct PeerInfo {
    u32 build, table, spare;
};
struct PeerFile {
    u32         fileId, checksum, outputBytes, compressedBytes;
    std::string data;
};

std::mutex               g_peerLock;
std::vector<PeerInfo>    g_peerInfos;
std::vector<PeerFile>    g_peerFiles;
std::vector<u32>         g_peerCancelAcks;
std::atomic<u32>         g_peerClock;

void PeerOnServerInfo (u32 build, u32 table, u32 spare) {
    std::lock_guard<std::mutex> hold(g_peerLock);
    g_peerInfos.push_back({ build, table, spare });
}
bool PeerOnFile (u32 fileId, u32 checksum, u32 outputBytes, u32 compressedBytes, void * data) {
    std::lock_guard<std::mutex> hold(g_peerLock);
    g_peerFiles.push_back({ fileId, checksum, outputBytes, compressedBytes, std::string((char *)data, compressedBytes) });
    MemFree(data);
    return true;
}
void PeerOnCancelAck (u32 fileId) {
    std::lock_guard<std::mutex> hold(g_peerLock);
    g_peerCancelAcks.push_back(fileId);
}
const FcSrvSinkForTest g_peerSink = { PeerOnServerInfo, PeerOnFile, PeerOnCancelAck };

u32 PeerClock () {
    return g_peerClock;
}

// The connect hook's script: ports mapped, attempts seen, addresses held.
std::mutex            g_hookLock;
std::vector<unsigned> g_hookPorts;      // logical port of each attempt
std::vector<u32>      g_hookAttempts;   // address of each attempt
unsigned              g_hookMapFrom[2], g_hookMapTo[2];
u32                   g_hookHold;       // address to hold, 0 none

bool PeerHook (ExeAddr * remote) {
    std::lock_guard<std::mutex> hold(g_hookLock);
    unsigned port = ExeAddrGetPort(remote);
    g_hookPorts.push_back(port);
    g_hookAttempts.push_back(remote->address);
    for (unsigned i = 0; i < 2; ++i) {
        if (g_hookMapFrom[i] && port == g_hookMapFrom[i])
            ExeAddrSetPort(remote, g_hookMapTo[i]);
    }
    return g_hookHold && remote->address == g_hookHold;
}

// Real time only bounds a wait for the sockets; nothing is measured by it.
bool PeerWaitFor (const std::function<bool()> & done) {
    for (unsigned i = 0; i < 4000; ++i) {
        if (done())
            return true;
        Sleep(5);
    }
    return done();
}

class FcSrvPeerTest : public ::testing::Test {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&m_peer, "VD_FILE_PEER"))
            GTEST_SKIP() << "no file-server peer (VD_FILE_PEER)";
        ASSERT_EQ(PeerCommand(&m_peer, "RESET"), "OK");
        std::vector<std::string> words = PeerSplit(PeerCommand(&m_peer, "SERVERS"));
        ASSERT_EQ(words.size(), 4u);
        for (unsigned i = 0; i < 3; ++i) {
            std::wstring text(words[i + 1].begin(), words[i + 1].end());
            ASSERT_TRUE(ExeAddrFromString(&m_servers[i], text.c_str(), 1));
            ASSERT_EQ(PeerCommand(&m_peer, "SETINFO " + std::to_string(i) + " " + std::to_string(1000 + i) +
                                               " 0x2001 7 0"),
                      "OK");
        }
        m_port    = ExeAddrGetPort(&m_peer.clientAddr);
        m_archive = std::make_unique<CScratchArchive>(L"FcSrvPeer");
        {
            std::lock_guard<std::mutex> hold(g_peerLock);
            g_peerInfos.clear();
            g_peerFiles.clear();
            g_peerCancelAcks.clear();
        }
        {
            std::lock_guard<std::mutex> hold(g_hookLock);
            g_hookPorts.clear();
            g_hookAttempts.clear();
            g_hookMapFrom[0] = g_hookMapFrom[1] = 0;
            g_hookHold                         = 0;
        }
        g_peerClock = 0x10000000;
        FcSrvSetClockForTest(PeerClock);
        FcSrvSetManualTickForTest(true);
        FcSrvSetSinkForTest(&g_peerSink);
        FcSrvSetConnectHookForTest(PeerHook);
        FcSrvSetProfile(0);
        FcSrvSetTransfersActive(false);
        MapNames({ 0, 1, 2 });
    }

    void TearDown () override {
        if (m_started)
            FcSrvShutdown();
        m_started = false;
        FcSrvSetConnectHookForTest(nullptr);
        FcSrvSetSinkForTest(nullptr);
        FcSrvSetClockForTest(nullptr);
        FcSrvSetManualTickForTest(false);
        m_archive.reset();
        PeerControlClose(&m_peer);
    }

    // The peer server that answers the names of each data centre.
    void MapNames (const std::vector<unsigned> & serverOfDc) {
        static const unsigned dns2dc[] = { 0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1 };
        std::wstring          table;
        for (unsigned n = 0; n < 12; ++n) {
            wchar_t text[EXE_ADDR_STRING_CHARS];
            ExeAddrToString(&m_servers[serverOfDc[dns2dc[n]]], text, arrsize(text), EXE_ADDR_FORMAT_IP);
            table += L"File" + std::to_wstring(n + 1) + L".valdren.com=" + text + L";";
        }
        ExeAddrSetHostTable(table.c_str());
    }

    void SavePort (unsigned port, unsigned connectLimit = 0) {
        wchar_t path[3];
        ASSERT_TRUE(MakeArchiveFilePath(1, path));
        HProfile profile = ProfileCreate();
        ProfileSetUnsigned(profile, L"File", L"ClientPort", port, 0);
        if (connectLimit)
            ProfileSetUnsigned(profile, L"File", L"ConnectLimit", connectLimit, 0);
        EXPECT_TRUE(ProfileSave(profile, path));
        HandleClose(profile);
    }
    unsigned SavedPort () {
        wchar_t path[3];
        MakeArchiveFilePath(1, path);
        HProfile profile = ProfileCreate();
        unsigned port    = ProfileLoad(profile, path) ? ProfileGetUnsigned(profile, L"File", L"ClientPort", 0, 0) : 0;
        HandleClose(profile);
        return port;
    }

    void Start (unsigned port, unsigned connectLimit = 0) {
        SavePort(port, connectLimit);
        FcSrvInitialize(false);
        m_started = true;
    }

    FcSrvServerForTest Server (unsigned i) {
        FcSrvServerForTest out = {};
        FcSrvGetServerForTest(&m_servers[i], &out);
        return out;
    }
    bool IsCurrent (unsigned i) {
        return Server(i).current;
    }
    std::vector<PeerInfo> Infos () {
        std::lock_guard<std::mutex> hold(g_peerLock);
        return g_peerInfos;
    }
    std::vector<PeerFile> Files () {
        std::lock_guard<std::mutex> hold(g_peerLock);
        return g_peerFiles;
    }
    std::string Wait (const std::string & kind) {
        return PeerCommand(&m_peer, "WAIT " + kind + " 10000");
    }
    std::string Cmd (const std::string & line) {
        return PeerCommand(&m_peer, line);
    }

    // Server 0 alone under every name, connected and current. A server
    // dropped before it was ready is tried next on the other port (80 after
    // any but 80): both reach the peer.
    void StartOnOne () {
        {
            std::lock_guard<std::mutex> hold(g_hookLock);
            g_hookMapFrom[0] = 80;
            g_hookMapTo[0]   = m_port;
            g_hookMapFrom[1] = 6112;
            g_hookMapTo[1]   = m_port;
        }
        MapNames({ 0, 0, 0 });
        Start(m_port);
        ASSERT_TRUE(PeerWaitFor([this] { return IsCurrent(0); }));
    }
    // After a drop: the server may be tried again 10 s after it was dropped.
    void Reconnect () {
        ASSERT_TRUE(PeerWaitFor([this] { return !Server(0).connected; }));
        g_peerClock += 10001;
        FcSrvTickForTest();
        ASSERT_TRUE(PeerWaitFor([this] { return IsCurrent(0); }));
    }
    void Request (std::vector<FcFilePair> pairs) {
        FcSrvSendRequest(pairs.data(), (unsigned)pairs.size());
    }

    PeerControl                      m_peer;
    ExeAddr                          m_servers[3] = {};
    unsigned                         m_port       = 0;
    std::unique_ptr<CScratchArchive> m_archive;
    bool                             m_started = false;
};

std::string PeerHexOf (const std::string & bytes) {
    return PeerBytes(bytes.data(), (unsigned)bytes.size());
}
std::string PeerBody (std::vector<u32> words) {
    std::string bytes(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i)
        FcWirePut32((u8 *)&bytes[4 * i], words[i]);
    return PeerHexOf(bytes);
}

TEST_F(FcSrvPeerTest, OpensRequestsAcknowledgesAndKeepsAlive) {
    ASSERT_EQ(Cmd("SETINFO 0 1000 0x2001 7 1234"), "OK");
    StartOnOne();
    EXPECT_EQ(Wait("OPEN"), "MSG 0 OPEN x0100000000f1001000010000000000000000000000");
    // The build override stands in for the build.
    ASSERT_EQ(Infos().size(), 1u);
    EXPECT_EQ(Infos()[0].build, 1234u);
    EXPECT_EQ(Infos()[0].table, 0x2001u);
    EXPECT_EQ(Infos()[0].spare, 7u);
    EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECTED);

    // Twenty pairs go out as 16 and 4; the known files come back whole, each
    // acknowledged at once while no transfers are active.
    std::vector<FcFilePair> pairs;
    for (u32 i = 0; i < 20; ++i)
        pairs.push_back({ 0x4001 + i, 0 });
    Request(pairs);
    std::string first = "MSG 0 REQ 242 ";
    for (u32 i = 0; i < 16; ++i)
        first += std::to_string(0x4001 + i) + ":0" + (i < 15 ? "," : "");
    EXPECT_EQ(Wait("REQ"), first);
    EXPECT_EQ(Wait("REQ"), "MSG 0 REQ 242 16401:0,16402:0,16403:0,16404:0");
    EXPECT_EQ(Wait("ACK"), "MSG 0 ACK 242 700");
    EXPECT_EQ(Wait("ACK"), "MSG 0 ACK 242 3000");
    EXPECT_EQ(Wait("ACK"), "MSG 0 ACK 242 40");
    std::vector<PeerFile> files = Files();
    ASSERT_EQ(files.size(), 3u);
    for (const PeerFile & file : files) {
        EXPECT_EQ(file.outputBytes, file.compressedBytes);
        u32 crc = CrcUpdate(0, file.data.data(), file.data.size());
        crc     = CrcUpdate(crc, &file.fileId, 4);
        EXPECT_EQ(file.checksum, crc) << std::hex << file.fileId;
    }
    u32 fileBytes = 1, fileSize = 1, total = 0;
    FcSrvGetProgress(&fileBytes, &fileSize, &total);
    EXPECT_EQ(fileBytes, 0u);
    EXPECT_EQ(fileSize, 0u);
    EXPECT_EQ(total, 3740u);

    // Quiet for five minutes: a keep-alive; then cancel and window messages.
    g_peerClock += 300000;
    FcSrvTickForTest();
    EXPECT_EQ(Wait("KEEP"), "MSG 0 KEEP 242");
    FcSrvSendCancelAll();
    EXPECT_EQ(Wait("CANCEL"), "MSG 0 CANCEL 242");
    ASSERT_TRUE(PeerWaitFor([] {
        std::lock_guard<std::mutex> hold(g_peerLock);
        return !g_peerCancelAcks.empty();
    }));
    EXPECT_EQ(g_peerCancelAcks[0], 0x4003u);
    FcSrvSetProfile(1);
    EXPECT_EQ(Wait("WINDOW"), "MSG 0 WINDOW 242 4 512");
}

TEST_F(FcSrvPeerTest, ProtocolFaultsDropTheServer) {
    StartOnOne();
    struct Fault {
        const char * name;
        std::string  command;
    };
    const Fault faults[] = {
        { "sequence two ahead", "BADSEQ 0" },
        { "header of 0 bytes", "RAW 0 5 " + PeerBody({ 0x4001, 0, 10, 0 }) },
        { "compressed 0 bytes", "RAW 0 5 " + PeerBody({ 0x4001, 10, 0, 0 }) },
        { "header above the largest file", "RAW 0 5 " + PeerBody({ 0x4001, FC_WIRE_FILE_MAX + 1, 10, 0 }) },
        { "data without a header", "RAW 0 6 x00" },
        { "header during a file", "RAW 0 5 " + PeerBody({ 0x4001, 10, 10, 0 }) },
        { "message too short", "RAWBYTES 0 x" },
        { "unknown type", "RAW 0 4 x00000000" },
    };
    for (const Fault & fault : faults) {
        SCOPED_TRACE(fault.name);
        size_t infos = Infos().size();
        if (fault.command == "BADSEQ 0") {
            ASSERT_EQ(Cmd("BADSEQ 0"), "OK");
            ASSERT_EQ(Cmd("RAW 0 1 x00000000"), "OK");
        }
        else if (fault.command.rfind("RAWBYTES", 0) == 0) {
            // A cancel acknowledgement under its 8 bytes.
            ASSERT_EQ(Cmd("RAWBYTES 0 xf10f0600" "0000"), "OK");
        }
        else {
            if (std::string(fault.name) == "header during a file") {
                ASSERT_EQ(Cmd(fault.command), "OK");
            }
            ASSERT_EQ(Cmd(fault.command), "OK");
        }
        EXPECT_EQ(Wait("CLOSED"), "MSG 0 CLOSED");
        ASSERT_TRUE(PeerWaitFor([&] { return Infos().size() == infos + 1; }));
        EXPECT_EQ(Infos().back().build, 0u);
        EXPECT_FALSE(IsCurrent(0));
        Reconnect();
    }
    // A file that is well formed still arrives after all that.
    Request({ { 0x4003, 0 } });
    ASSERT_TRUE(PeerWaitFor([this] { return Files().size() == 1; }));
}

TEST_F(FcSrvPeerTest, SilentServerIsDroppedSoonerWhileTransfersRun) {
    StartOnOne();
    struct Case {
        bool transfers;
        u32  silentMs;
        bool drops;
    };
    const Case cases[] = {
        { true, 29999, false },
        { true, 30000, true },
        { false, 359999, false },
        { false, 360000, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.silentMs);
        // The last bytes came when the server became current, at this time.
        ASSERT_TRUE(IsCurrent(0));
        FcSrvSetTransfersActive(c.transfers);
        u32 start = g_peerClock;
        g_peerClock = start + c.silentMs;
        FcSrvTickForTest();
        EXPECT_EQ(!IsCurrent(0), c.drops);
        if (c.drops) {
            EXPECT_EQ(Wait("CLOSED"), "MSG 0 CLOSED");
            Reconnect();
        }
        else {
            g_peerClock = start;
        }
    }
    FcSrvSetTransfersActive(false);
}

TEST_F(FcSrvPeerTest, LongMessagesGoThroughTheReassemblyBuffer) {
    StartOnOne();
    std::string inPlace(FC_WIRE_IN_PLACE_MAX - FC_WIRE_HEADER_BYTES, '\0'), longer(inPlace.size() + 1, '\0');
    for (size_t i = 0; i < longer.size(); ++i)
        longer[i] = (char)(i * 13 + 5);
    inPlace = longer.substr(1);
    ASSERT_EQ(Cmd("PUT 0x5001 " + PeerHexOf(inPlace)), "OK");
    ASSERT_EQ(Cmd("PUT 0x5002 " + PeerHexOf(longer)), "OK");
    ASSERT_EQ(Cmd("CHUNKS a" + std::to_string(inPlace.size())), "OK");
    ASSERT_EQ(Cmd("SENDFILE 0 0x5001"), "OK");
    ASSERT_TRUE(PeerWaitFor([this] { return Files().size() == 1; }));
    EXPECT_FALSE(Server(0).longBuffer);
    ASSERT_EQ(Cmd("CHUNKS a" + std::to_string(longer.size())), "OK");
    ASSERT_EQ(Cmd("SENDFILE 0 0x5002"), "OK");
    ASSERT_TRUE(PeerWaitFor([this] { return Files().size() == 2; }));
    EXPECT_TRUE(Server(0).longBuffer);
    EXPECT_EQ(Files()[0].data, inPlace);
    EXPECT_EQ(Files()[1].data, longer);
    EXPECT_TRUE(IsCurrent(0));
}

TEST_F(FcSrvPeerTest, WindowDoublesAfterFourFastAndHalvesAfterFourSlowAnswers) {
    StartOnOne();
    ASSERT_EQ(Cmd("HOLDFILES 1"), "OK");
    // Answer times on the layer's clock: 0 ms is fast; twice the limit of
    // 10 s is slow.
    const u32 answerMs[] = { 0, 0, 0, 0, 20000, 20000, 20000, 20000 };
    for (unsigned round = 0; round < arrsize(answerMs); ++round) {
        SCOPED_TRACE(round);
        Request({ { 0x4003, 0 } });
        ASSERT_EQ(Wait("REQ"), "MSG 0 REQ " + std::to_string(0xF2 + round) + " 16387:0");
        g_peerClock += answerMs[round];
        ASSERT_EQ(Cmd("RELEASE"), "OK 1");
        ASSERT_TRUE(PeerWaitFor([&] { return Files().size() == round + 1; }));
        // No window message before the fourth of a kind.
        if (round == 3) {
            EXPECT_EQ(Wait("WINDOW"), "MSG 0 WINDOW " + std::to_string(0xF2 + round) + " 4 32768");
        }
        if (round == 7) {
            EXPECT_EQ(Wait("WINDOW"), "MSG 0 WINDOW " + std::to_string(0xF2 + round) + " 4 16384");
        }
        if (round == 3 || round == 7)
            EXPECT_EQ(Server(0).window, round == 3 ? 32768u : 16384u);
        else
            EXPECT_EQ(Server(0).window, round < 3 ? 0x4000u : 32768u);
    }
}

TEST_F(FcSrvPeerTest, ProfileOneAcknowledgesEvery512Bytes) {
    StartOnOne();
    FcSrvSetProfile(1);
    FcSrvSetTransfersActive(true);
    EXPECT_EQ(Wait("WINDOW"), "MSG 0 WINDOW 241 4 512");
    std::string data(1536, 'q');
    ASSERT_EQ(Cmd("PUT 0x5003 " + PeerHexOf(data)), "OK");
    ASSERT_EQ(Cmd("CHUNKS a128,128,128,128,128,128,128,128,128,128,128,128"), "OK");
    Request({ { 0x5003, 0 } });
    for (unsigned i = 0; i < 3; ++i) {
        std::vector<std::string> ack = PeerSplit(Wait("ACK"));
        ASSERT_EQ(ack.size(), 5u);
        EXPECT_EQ(ack[4], "512");
    }
    EXPECT_EQ(Cmd("WAIT ACK 200"), "NONE");
    ASSERT_TRUE(PeerWaitFor([this] { return Files().size() == 1; }));
    FcSrvSetTransfersActive(false);
}

TEST_F(FcSrvPeerTest, UnacknowledgedBytesGoInFrontOfTheNextRequest) {
    StartOnOne();
    FcSrvSetTransfersActive(true);
    Request({ { 0x4003, 0 } });
    EXPECT_EQ(Wait("REQ"), "MSG 0 REQ 242 16387:0");
    ASSERT_TRUE(PeerWaitFor([this] { return Files().size() == 1; }));
    // Under the window while transfers run: nothing acknowledged yet.
    EXPECT_EQ(Cmd("WAIT ACK 200"), "NONE");
    Request({ { 0x4002, 0 } });
    EXPECT_EQ(Cmd("NEXT 10000"), "MSG 0 ACK 243 40");
    EXPECT_EQ(Cmd("NEXT 10000"), "MSG 0 REQ 243 16386:0");
    FcSrvSetTransfersActive(false);
}

TEST_F(FcSrvPeerTest, FailedAttemptSwitchesPortsAndTheNewPortIsSaved) {
    // 6112 is refused, 80 reaches the peer: neither is bound by the test.
    {
        std::lock_guard<std::mutex> hold(g_hookLock);
        g_hookMapFrom[0] = 6112;
        g_hookMapTo[0]   = PeerRefusedPort();
        g_hookMapFrom[1] = 80;
        g_hookMapTo[1]   = m_port;
    }
    MapNames({ 0, 0, 0 });
    Start(6112);
    EXPECT_EQ(FcSrvGetClientPort(), 6112u);
    ASSERT_TRUE(PeerWaitFor([this] { return (Server(0).flags & 4) && !Server(0).connecting; }));
    EXPECT_EQ(Server(0).port, 6112u);
    g_peerClock += 10001;
    FcSrvTickForTest();
    ASSERT_TRUE(PeerWaitFor([this] { return IsCurrent(0); }));
    {
        std::lock_guard<std::mutex> hold(g_hookLock);
        EXPECT_EQ(g_hookPorts, (std::vector<unsigned>{ 6112, 80 }));
    }
    EXPECT_EQ(FcSrvGetClientPort(), 80u);
    for (unsigned tick = 1; tick <= 17; ++tick) {
        EXPECT_EQ(SavedPort(), 6112u) << "before tick " << tick;
        FcSrvTickForTest();
    }
    EXPECT_EQ(SavedPort(), 80u);
}

// Servers that refuse every attempt, or accept it and never answer, are
// tried on; past the connect limit (30 s, or the profile's) without a
// current server the layer reports the connection failed, and an answer
// after that still makes a server current.
TEST_F(FcSrvPeerTest, RefusedOrSilentServersFailTheConnectionAtTheLimit) {
    struct Case {
        const char * name;
        bool         silent;
        unsigned     profileLimit;
        u32          limitMs;
    };
    const Case cases[] = {
        { "refused", false, 0, 30000 },
        { "silent", true, 0, 30000 },
        { "silent, profile's limit", true, 4000, 4000 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        unsigned refused = PeerRefusedPort();
        {
            std::lock_guard<std::mutex> hold(g_hookLock);
            // Both ports a server is tried on lead to the peer (silent) or to nothing.
            g_hookMapFrom[0] = 80;
            g_hookMapTo[0]   = c.silent ? m_port : refused;
            g_hookMapFrom[1] = 6112;
            g_hookMapTo[1]   = c.silent ? m_port : refused;
        }
        ASSERT_EQ(Cmd("HOLDINFO 0 1"), "OK");
        MapNames({ 0, 0, 0 });
        u32 start = g_peerClock;
        Start(c.silent ? m_port : refused, c.profileLimit);
        // The one server has had its attempt: connected and silent, or refused.
        ASSERT_TRUE(PeerWaitFor([&] {
            std::lock_guard<std::mutex> hold(g_hookLock);
            return !g_hookAttempts.empty();
        }));
        if (c.silent)
            ASSERT_TRUE(PeerWaitFor([this] { return Server(0).connected; }));
        else
            ASSERT_TRUE(PeerWaitFor([this] { return (Server(0).flags & 4) != 0; }));

        g_peerClock = start + c.limitMs - 1;
        FcSrvTickForTest();
        EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_KNOWN);
        g_peerClock = start + c.limitMs;
        FcSrvTickForTest();
        EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECT_FAILURE);
        EXPECT_TRUE(Infos().empty());

        if (c.silent) {
            // A late answer is taken all the same.
            ASSERT_TRUE(PeerWaitFor([&] { return Cmd("INFO 0") == "OK"; }));
            ASSERT_TRUE(PeerWaitFor([this] { return IsCurrent(0); }));
            EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECTED);
        }
    }
}

// A server that greets and then sends none of the files asked for serves no
// better than one that never answers: with files owed and none coming for
// the connect limit, the layer reports the connection failed, also after the
// silent server is dropped and connected again (the wait goes on), and a
// file that comes after that still counts.
TEST_F(FcSrvPeerTest, ServerThatGreetsAndSendsNothingFailsTheConnectionAtTheLimit) {
    struct Case {
        const char * name;
        unsigned     profileLimit;
        u32          limitMs;
    };
    const Case cases[] = {
        { "30 s, the silent server dropped on the way", 0, 30000 },
        { "profile's limit, the server still current", 4000, 4000 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        {
            std::lock_guard<std::mutex> hold(g_hookLock);
            g_hookMapFrom[0] = 80;
            g_hookMapTo[0]   = m_port;
            g_hookMapFrom[1] = 6112;
            g_hookMapTo[1]   = m_port;
        }
        MapNames({ 0, 0, 0 });
        Start(m_port, c.profileLimit);
        ASSERT_TRUE(PeerWaitFor([this] { return IsCurrent(0); }));
        ASSERT_EQ(Cmd("SILENT 0 1"), "OK");

        u32 start = g_peerClock;
        FcSrvSetTransfersActive(true);
        Request({ { 0x4003, 0 } });
        EXPECT_EQ(Wait("REQ"), "MSG 0 REQ 242 16387:0");
        g_peerClock = start + c.limitMs - 1;
        FcSrvTickForTest();
        EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECTED);
        g_peerClock = start + c.limitMs;
        FcSrvTickForTest();
        EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECT_FAILURE);

        if (!IsCurrent(0)) {
            // As the client does when its server goes: what was in flight is
            // asked again of the next one.
            FcSrvSetTransfersActive(false);
            EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECT_FAILURE);
            Reconnect();
            FcSrvSetTransfersActive(true);
            Request({ { 0x4003, 0 } });
            EXPECT_EQ(Wait("REQ").rfind("MSG 0 REQ ", 0), 0u);
            FcSrvTickForTest();
            EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECT_FAILURE);
        }

        ASSERT_EQ(Cmd("SILENT 0 0"), "OK");
        Request({ { 0x4003, 0 } });
        ASSERT_TRUE(PeerWaitFor([this] { return Files().size() == 1; }));
        EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_CONNECTED);
        FcSrvSetTransfersActive(false);
    }
}

// The choice of the current server among data centres 0, 1 and 2 (peer
// servers 0, 1 and 2), with answer times on the layer's clock.
class FcSrvPeerChoiceTest : public FcSrvPeerTest {
protected:
    // Starts with the information messages of servers 0 and 1 held and the
    // attempt on server 2 held, and waits until all three attempts are made.
    void StartHeld () {
        ASSERT_EQ(Cmd("HOLDINFO 0 1"), "OK");
        ASSERT_EQ(Cmd("HOLDINFO 1 1"), "OK");
        {
            std::lock_guard<std::mutex> hold(g_hookLock);
            g_hookHold = m_servers[2].address;
        }
        m_start = g_peerClock;
        Start(m_port);
        ASSERT_TRUE(PeerWaitFor([this] { return Server(0).connected && Server(1).connected && Server(2).connecting; }));
    }
    void Answer (unsigned server, u32 ms) {
        g_peerClock = m_start + ms;
        if (server == 2) {
            ASSERT_TRUE(FcSrvReleaseHeldForTest(&m_servers[2]));
        }
        else {
            // The layer counts a server connected once its connect completes,
            // which can be a moment before the peer has taken the connection.
            ASSERT_TRUE(PeerWaitFor([&] { return Cmd("INFO " + std::to_string(server)) == "OK"; }));
        }
        ASSERT_TRUE(PeerWaitFor([&] { return (Server(server).flags & 1) != 0; }));
        EXPECT_EQ(Server(server).answerMs, ms);
    }
    u32 m_start = 0;
};

TEST_F(FcSrvPeerChoiceTest, AQuickAnswerIsTakenAndOnlyAMuchQuickerOneTakesOver) {
    struct Case {
        u32  thirdMs;
        bool takesOver;
    };
    const Case cases[] = { { 90, true }, { 110, false } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.thirdMs);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        StartHeld();
        // Within 200 ms: current at once, though data centre 2 is undecided.
        Answer(1, 150);
        ASSERT_TRUE(IsCurrent(1));
        // The layer tells the client after it has let go of its own lock: the
        // information may follow the choice by a moment.
        ASSERT_TRUE(PeerWaitFor([this] { return Infos().size() >= 1; }));
        ASSERT_EQ(Infos().size(), 1u);
        EXPECT_EQ(Infos()[0].build, 1001u);
        Answer(2, c.thirdMs);
        EXPECT_EQ(IsCurrent(2), c.takesOver);
        EXPECT_EQ(IsCurrent(1), !c.takesOver);
        if (c.takesOver) {
            ASSERT_TRUE(PeerWaitFor([this] { return Infos().size() >= 3; }));
            ASSERT_EQ(Infos().size(), 3u);
            EXPECT_EQ(Infos()[1].build, 0u);
            EXPECT_EQ(Infos()[2].build, 1002u);
        }
        else {
            EXPECT_EQ(Infos().size(), 1u);
        }
    }
}

TEST_F(FcSrvPeerChoiceTest, SlowAnswersWaitUntilEveryDataCentreIsDecided) {
    StartHeld();
    Answer(1, 300);
    Answer(0, 250);
    FcSrvTickForTest();
    EXPECT_EQ(FcSrvGetState(), (unsigned)FILECLI_STATE_KNOWN);
    EXPECT_TRUE(Infos().empty());
    // Data centre 2's attempt is 3,001 ms old: decided without an answer.
    g_peerClock = m_start + 3000;
    FcSrvTickForTest();
    EXPECT_TRUE(Infos().empty());
    g_peerClock = m_start + 3001;
    FcSrvTickForTest();
    EXPECT_TRUE(IsCurrent(0));
    ASSERT_EQ(Infos().size(), 1u);
    EXPECT_EQ(Infos()[0].build, 1000u);
}

} // namespace
