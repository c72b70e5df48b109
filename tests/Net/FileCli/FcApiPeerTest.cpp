// FcApiPeerTest: the whole file client against the tests' file servers: requests, shared files, cancellation, refused and corrupt files.
// Tests are named FcApiPeer* and skip without the peer (VD_FILE_PEER). The server layer's clock is the test's
// own and its timer ticks only when the test says so; real time only bounds the waits for sockets and storing.
#include "Net/FileCli/FcForTest.h"
#include "Net/FileCli/FcInt.h"
#include "Net/FileCli/FileCli.h"

#include "Base/Compress/Cmp.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "../../Game/Net/Cli/GcScratchArchive.h"
#include "../../Game/Net/Cli/PeerControl.h"
#include "TestUtil.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<u32> g_fcPeerClock;
u32 FcPeerClock () {
    return g_fcPeerClock;
}

// A server dropped before it was ready is tried next on the other port:
// both lead to the peer.
// An attempt on the held address waits until the test starts it.
std::atomic<unsigned> g_fcPeerPort;
std::atomic<u32>      g_fcPeerHeld;
bool FcPeerHook (ExeAddr * remote) {
    unsigned port = ExeAddrGetPort(remote);
    if (port == 80 || port == 6112)
        ExeAddrSetPort(remote, g_fcPeerPort);
    return g_fcPeerHeld && remote->address == g_fcPeerHeld;
}

bool FcPeerWaitFor (const std::function<bool()> & done) {
    for (unsigned i = 0; i < 4000; ++i) {
        if (done())
            return true;
        Sleep(5);
    }
    return done();
}

// The bytes the peer serves for a file it was given with PUT.
std::string FcPeerContent (u32 fileId, unsigned bytes) {
    std::string content(bytes, '\0');
    for (unsigned i = 0; i < bytes; ++i)
        content[i] = (char)((fileId * 13 + i * 5) & 0xFF);
    return content;
}

// The peer's default data set: base id -> file id, and its content.
std::string FcPeerDefault (u32 fileId, unsigned bytes) {
    std::string content(bytes, '\0');
    for (unsigned i = 0; i < bytes; ++i)
        content[i] = (char)((fileId + i * 7) & 0xFF);
    return content;
}

std::string FcPeerHex (const std::string & bytes) {
    return PeerBytes(bytes.data(), (unsigned)bytes.size());
}

class FcApiPeerTest : public ::testing::Test {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&m_peer, "VD_FILE_PEER"))
            GTEST_SKIP() << "no file-server peer (VD_FILE_PEER)";
        ASSERT_EQ(Cmd("RESET"), "OK");
        std::vector<std::string> words = PeerSplit(Cmd("SERVERS"));
        ASSERT_EQ(words.size(), 4u);
        m_servers.assign(words.begin() + 1, words.end());
        MapNames({ 0, 0, 0 });
        g_fcPeerPort  = ExeAddrGetPort(&m_peer.clientAddr);
        g_fcPeerClock = 0x10000000;
        g_fcPeerHeld  = 0;

        m_folder       = TestScratchFolder(L"FcApiPeer");
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr) << "error " << error;
        FileArchiveSetDefault(m_archive);
        // The servers' port, as a port change would have saved it.
        wchar_t path[3];
        ASSERT_TRUE(MakeArchiveFilePath(1, path));
        HProfile profile = ProfileCreate();
        ProfileSetUnsigned(profile, L"File", L"ClientPort", g_fcPeerPort, 0);
        EXPECT_TRUE(ProfileSave(profile, path));
        HandleClose(profile);

        FcSrvSetClockForTest(FcPeerClock);
        FcSrvSetManualTickForTest(true);
        FcSrvSetConnectHookForTest(FcPeerHook);
    }

    void TearDown () override {
        if (m_started)
            FcShutdown();
        m_started = false;
        FcSrvSetConnectHookForTest(nullptr);
        FcSrvSetManualTickForTest(false);
        FcSrvSetClockForTest(nullptr);
        FileArchiveSetDefault(nullptr);
        m_archive = HandleCloseSafe(m_archive);
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
        PeerControlClose(&m_peer);
    }

    // The peer server that answers the names of each data centre.
    void MapNames (const std::vector<unsigned> & serverOfDc) {
        static const unsigned dns2dc[] = { 0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1 };
        std::wstring          table;
        for (unsigned n = 0; n < 12; ++n) {
            const std::string & address = m_servers[serverOfDc[dns2dc[n]]];
            table += L"File" + std::to_wstring(n + 1) + L".valdren.com=" +
                     std::wstring(address.begin(), address.end()) + L";";
        }
        ExeAddrSetHostTable(table.c_str());
    }

    std::string Cmd (const std::string & line) { return PeerCommand(&m_peer, line); }
    // The next event of that kind from that server ("NONE" when none comes).
    std::string WaitFrom (const std::string & kind, unsigned server) {
        for (;;) {
            std::string              event = Wait(kind);
            std::vector<std::string> words = PeerSplit(event);
            if (event == "NONE" || (words.size() > 1 && words[1] == std::to_string(server)))
                return event;
        }
    }
    // The next event of that kind ("NONE" after ms).
    std::string Wait (const std::string & kind, unsigned ms = 10000) {
        return Cmd("WAIT " + kind + " " + std::to_string(ms));
    }
    // The pairs of the next request, "fid:base,..." in decimal.
    std::string NextRequest (unsigned ms = 10000) {
        std::vector<std::string> words = PeerSplit(Wait("REQ", ms));
        return words.size() == 5 ? words[4] : "NONE";
    }

    // Sends held files until count have gone out: the peer reports a request
    // just before it holds the files asked.
    bool Release (unsigned count) {
        unsigned sent = 0;
        for (unsigned i = 0; i < 500 && sent < count; ++i) {
            std::vector<std::string> words = PeerSplit(Cmd("RELEASE"));
            if (words.size() != 2 || words[0] != "OK")
                return false;
            sent += (unsigned)std::stoul(words[1]);
            if (sent < count)
                Sleep(5);
        }
        return sent == count;
    }

    void Start () {
        FcInitialize(m_archive, nullptr, false);
        m_started = true;
    }
    bool Done (unsigned sequence) {
        return FcPeerWaitFor([sequence] { return FcGetRequestState(sequence) == FILECLI_STATE_DONE; });
    }
    // Whether the layer still takes peer server i as its current server.
    bool IsCurrent (unsigned i) const {
        ExeAddr addr = {};
        if (!ExeAddrFromString(&addr, std::wstring(m_servers[i].begin(), m_servers[i].end()).c_str(), g_fcPeerPort))
            return false;
        FcSrvServerForTest server;
        return FcSrvGetServerForTest(&addr, &server) && server.current;
    }
    static std::string Stored (u32 fileId) { return ScratchArchiveRead(nullptr, fileId, 0); }
    static bool Holds (u32 fileId) { return FileArchiveFileExists(nullptr, fileId, 0); }
    // Stored, or parked in stream 255 until it is wanted.
    static bool Taken (u32 fileId) { return Holds(fileId) || FileArchiveFileExists(nullptr, fileId, 255); }

    // Replaces the peer's table (file 0x2001) by entries {file, base, depends...}.
    void PutTable (const std::vector<std::vector<u32>> & entries) {
        std::vector<u32> words = { 0 };
        for (const std::vector<u32> & entry : entries) {
            words.insert(words.end(), entry.begin(), entry.end());
            words.push_back(0);
        }
        std::string bytes(words.size() * 4, '\0');
        for (size_t i = 0; i < words.size(); ++i) {
            for (unsigned b = 0; b < 4; ++b)
                bytes[4 * i + b] = (char)(words[i] >> (8 * b));
        }
        ASSERT_EQ(Cmd("PUT 0x2001 " + FcPeerHex(bytes)), "OK");
    }

    PeerControl              m_peer;
    std::vector<std::string> m_servers;     // the peer servers' addresses
    std::wstring             m_folder;
    HArchive     m_archive = nullptr;
    bool         m_started = false;
};

std::string FcPeerPairs (std::initializer_list<u32> ids) {
    std::string text;
    for (u32 id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id) + ":0";
    return text;
}

TEST_F(FcApiPeerTest, ARequestBeforeAnyServerGoesOutAfterTheTableAndEndsStored) {
    ASSERT_EQ(Cmd("HOLDINFO 0 1"), "OK");
    Start();
    u32      bases[] = { 0x3003 };
    unsigned sequence = FcRequest(bases, 1, 1);
    EXPECT_NE(Wait("OPEN"), "NONE");
    EXPECT_EQ(NextRequest(300), "NONE") << "nothing is asked before the server's information";
    EXPECT_NE(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_DONE);

    ASSERT_EQ(Cmd("INFO 0"), "OK");
    EXPECT_EQ(NextRequest(), FcPeerPairs({ 0x2001 })) << "the table first";
    // Dependencies before the files that need them: 0x3001 needs 0x3002.
    EXPECT_EQ(NextRequest(), FcPeerPairs({ 0x4002, 0x4001, 0x4003 }));
    ASSERT_TRUE(Done(sequence));
    EXPECT_EQ(Stored(0x4001), FcPeerDefault(0x4001, 700));
    EXPECT_EQ(Stored(0x4002), FcPeerDefault(0x4002, 3000));
    EXPECT_EQ(Stored(0x4003), FcPeerDefault(0x4003, 40));
    FileId low = 0, high = 0;
    EXPECT_TRUE(FileArchiveGetLinkRange(nullptr, 0x3003, &low, &high));
    EXPECT_EQ(high, 0x4003u) << "the base id names the stored file";
    unsigned build = 0;
    EXPECT_EQ(FcGetBuild(&build), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(build, 1000u);
    FcProgress progress;
    EXPECT_EQ(FcGetProgress(&progress), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(progress.waiting, 0u);
}

TEST_F(FcApiPeerTest, FortyMissingFilesGoOutAsSixteenSixteenThenEight) {
    std::vector<std::vector<u32>> entries = { { 0x2001, 0x1001 } };
    std::vector<u32>              bases;
    for (u32 n = 0; n < 40; ++n) {
        entries.push_back({ 0x6000 + n, 0x5000 + n });
        bases.push_back(0x5000 + n);
        ASSERT_EQ(Cmd("PUT " + std::to_string(0x6000 + n) + " " + FcPeerHex(FcPeerContent(0x6000 + n, 100 + n))),
                  "OK");
    }
    PutTable(entries);
    ASSERT_EQ(Cmd("HOLDFILES 1"), "OK");
    Start();
    unsigned sequence = FcRequest(bases.data(), 40, 1);
    ASSERT_EQ(NextRequest(), FcPeerPairs({ 0x2001 }));
    ASSERT_TRUE(Release(1));

    std::string first, second;
    for (u32 n = 0; n < 32; ++n)
        (n < 16 ? first : second) += (n % 16 ? "," : "") + std::to_string(0x6000 + n) + ":0";
    EXPECT_EQ(NextRequest(), first);
    EXPECT_EQ(NextRequest(), second);
    EXPECT_EQ(NextRequest(500), "NONE") << "32 in flight: the rest waits";

    ASSERT_TRUE(Release(32));
    std::string rest;
    for (u32 n = 32; n < 40; ++n)
        rest += (n > 32 ? "," : "") + std::to_string(0x6000 + n) + ":0";
    EXPECT_EQ(NextRequest(), rest);
    ASSERT_EQ(Cmd("HOLDFILES 0"), "OK");
    ASSERT_TRUE(Release(8));
    ASSERT_TRUE(Done(sequence));
    for (u32 n = 0; n < 40; n += 13)
        EXPECT_EQ(Stored(0x6000 + n), FcPeerContent(0x6000 + n, 100 + n)) << n;
}

TEST_F(FcApiPeerTest, AFileOfTwoTasksIsAskedOnceAndUnknownIdsFinishAtOnce) {
    ASSERT_EQ(Cmd("HOLDFILES 1"), "OK");
    Start();
    u32      needsAll[] = { 0x3003 };
    u32      shared[]   = { 0x3002 };
    unsigned a = FcRequest(needsAll, 1, 1);
    unsigned b = FcRequest(shared, 1, 1);
    ASSERT_EQ(NextRequest(), FcPeerPairs({ 0x2001 }));
    ASSERT_TRUE(Release(1));
    EXPECT_EQ(NextRequest(), FcPeerPairs({ 0x4002, 0x4001, 0x4003 }));
    u32      unknown[] = { 0x3777 };
    unsigned c = FcRequest(unknown, 1, 1);
    EXPECT_EQ(FcGetRequestState(c), (unsigned)FILECLI_STATE_DONE) << "a base id the table lacks needs nothing";
    EXPECT_NE(FcGetRequestState(b), (unsigned)FILECLI_STATE_DONE);

    ASSERT_EQ(Cmd("HOLDFILES 0"), "OK");
    ASSERT_TRUE(Release(3));
    ASSERT_TRUE(Done(a));
    ASSERT_TRUE(Done(b));
    EXPECT_EQ(NextRequest(300), "NONE") << "0x4002 was asked once";
}

TEST_F(FcApiPeerTest, CancelTakesFilesInFlightUntilTheAcknowledgementAndRefusesLaterOnes) {
    ASSERT_EQ(Cmd("HOLDFILES 1"), "OK");
    Start();
    u32      bases[] = { 0x3003 };
    unsigned sequence = FcRequest(bases, 1, 1);
    ASSERT_EQ(NextRequest(), FcPeerPairs({ 0x2001 }));
    ASSERT_TRUE(Release(1));
    ASSERT_EQ(NextRequest(), FcPeerPairs({ 0x4002, 0x4001, 0x4003 }));
    // The server answers nothing by itself from here: the test sends.
    ASSERT_EQ(Cmd("SILENT 0 1"), "OK");

    FcCancel(sequence);
    EXPECT_EQ(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_DONE);
    EXPECT_NE(Wait("CANCEL"), "NONE");
    // Still in flight: taken (after a cancel the writer parks what it is
    // handed until someone wants it).
    ASSERT_EQ(Cmd("SENDFILE 0 0x4001"), "OK");
    EXPECT_TRUE(FcPeerWaitFor([] { return Taken(0x4001); }));
    // The server was sending 0x4002 when the cancel reached it: that one is
    // still taken, 0x4003 is not.
    ASSERT_EQ(Cmd("RAW 0 15 x02400000"), "OK");
    ASSERT_EQ(Cmd("SENDFILE 0 0x4002"), "OK");
    EXPECT_TRUE(FcPeerWaitFor([] { return Taken(0x4002); }));
    EXPECT_EQ(Wait("CLOSED", 300), "NONE");
    ASSERT_EQ(Cmd("SENDFILE 0 0x4003"), "OK");
    EXPECT_NE(Wait("CLOSED"), "NONE") << "a file no longer asked for drops the connection";
    EXPECT_FALSE(Taken(0x4003));
}

TEST_F(FcApiPeerTest, FilesSentTwiceOrNeverAskedForDropTheConnection) {
    struct Case {
        const char * name;
        const char * script;    // peer command before the request
        const char * send;      // peer command after the files were asked for
    } cases[] = {
        { "sent twice", "DUP 0x4003", nullptr },
        { "never asked for", nullptr, "SENDFILE 0 0x4002" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        if (c.script) {
            ASSERT_EQ(Cmd(c.script), "OK");
        }
        Start();
        u32      bases[] = { 0x3003 };
        unsigned sequence = FcRequest(bases, 1, 1 | FC_REQUEST_NO_DEPENDS);
        ASSERT_EQ(NextRequest(), FcPeerPairs({ 0x2001 }));
        ASSERT_EQ(NextRequest(), FcPeerPairs({ 0x4003 }));
        if (c.send) {
            ASSERT_TRUE(Done(sequence));
            ASSERT_EQ(Cmd(c.send), "OK");
        }
        EXPECT_NE(Wait("CLOSED"), "NONE");
        // The layer drops the server on its own thread, which can be a moment
        // after the peer sees the close; the next attempt counts from then.
        ASSERT_TRUE(FcPeerWaitFor([this] { return !IsCurrent(0); }));
        // The next server finds the first copy stored.
        g_fcPeerClock += 10001;
        FcSrvTickForTest();
        ASSERT_TRUE(Done(sequence));
        EXPECT_EQ(Stored(0x4003), FcPeerDefault(0x4003, 40));
        EXPECT_FALSE(Holds(0x4002));
    }
}

TEST_F(FcApiPeerTest, ABadChecksumIsAskedAgainWholeAndASecondChangesServers) {
    // The archive holds an older version of base 0x3002: it is offered as
    // delta base.
    ExeFileArchive * store = FileArchiveGetStore(m_archive);
    HFile            old   = FileOpenArchive(m_archive, 0x4000, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(FileWrite(old, "old version", 11));
    HandleClose(old);
    ASSERT_TRUE(ExeFileArchiveLink(store, 0x3002, 0x4000));

    // Data centre 0 is server 0, data centres 1 and 2 server 1, whose
    // connection attempt waits until server 0 is gone.
    MapNames({ 0, 1, 1 });
    ExeAddr second = {};
    ASSERT_TRUE(ExeAddrFromString(&second, std::wstring(m_servers[1].begin(), m_servers[1].end()).c_str(),
                                  g_fcPeerPort));
    g_fcPeerHeld = second.address;
    ASSERT_EQ(Cmd("BADCRC 0x4002"), "OK");
    ASSERT_EQ(Cmd("HOLDFILES 1"), "OK");
    Start();
    u32      bases[] = { 0x3002 };
    unsigned sequence = FcRequest(bases, 1, 1);
    ASSERT_EQ(NextRequest(), FcPeerPairs({ 0x2001 }));
    ASSERT_TRUE(Release(1));
    EXPECT_EQ(NextRequest(), "16386:16384") << "asked as a delta";
    ASSERT_TRUE(Release(1));
    EXPECT_EQ(NextRequest(), "16386:0") << "asked again whole";
    ASSERT_EQ(Cmd("BADCRC 0x4002"), "OK");
    ASSERT_TRUE(Release(1));
    // The second bad copy drops server 0; server 1 answers the next attempts.
    EXPECT_NE(WaitFrom("CLOSED", 0), "NONE");
    ASSERT_EQ(Cmd("HOLDFILES 0"), "OK");
    ASSERT_EQ(Cmd("HOLDINFO 0 1"), "OK");
    g_fcPeerHeld = 0;
    ASSERT_TRUE(FcPeerWaitFor([&second] { return FcSrvReleaseHeldForTest(&second); }));
    std::vector<std::string> request = PeerSplit(Wait("REQ"));
    ASSERT_EQ(request.size(), 5u);
    EXPECT_EQ(request[1], "1") << "another server is asked";
    EXPECT_EQ(request[4], "16386:0");
    ASSERT_TRUE(Done(sequence));
    EXPECT_EQ(Stored(0x4002), FcPeerDefault(0x4002, 3000));
}

} // namespace

namespace {

// Downloads the peer's table and waits for the end it brings.
void FcPeerDieOfTable (HArchive * archive, const std::wstring & path) {
    unsigned error = 0;
    *archive       = FileArchiveOpen(path.c_str(), FILE_OPEN_WRITE, &error, nullptr);
    FileArchiveSetDefault(*archive);
    FcInitialize(*archive, nullptr, false);
    u32 bases[] = { 0x3001 };
    FcRequest(bases, 1, 1);
    Sleep(30000);
}

TEST_F(FcApiPeerTest, ADownloadedTableThatDoesNotParseIsRemovedAndEndsTheProgram) {
    struct Case {
        const char *                  name;
        std::vector<std::vector<u32>> entries;
        unsigned                      code;
    } cases[] = {
        { "a base id twice", { { 0x2001, 0x1001 }, { 0x4001, 0x3001 }, { 0x4005, 0x3001 } }, 6 },
        { "a dependency the table lacks", { { 0x2001, 0x1001 }, { 0x4001, 0x3001, 0x3999 } }, 7 },
        { "a cycle", { { 0x2001, 0x1001 }, { 0x4001, 0x3001, 0x3002 }, { 0x4002, 0x3002, 0x3001 } }, 8 },
    };
    std::wstring path = m_folder + L"\\data.arc";
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        PutTable(c.entries);
        // The child opens the archive itself.
        FileArchiveSetDefault(nullptr);
        m_archive = HandleCloseSafe(m_archive);
        char text[64];
        snprintf(text, sizeof(text), "File 0x2001:0x1001 corrupt (%u)", c.code);
        EXPECT_EXIT(FcPeerDieOfTable(&m_archive, path), ::testing::ExitedWithCode(1), TestRegexEscape(text));

        unsigned error = 0;
        m_archive      = FileArchiveOpen(path.c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr);
        FileArchiveSetDefault(m_archive);
        EXPECT_FALSE(Taken(0x2001)) << "the next start downloads the table again";
        EXPECT_FALSE(Holds(0x1001));
    }
}

} // namespace

namespace {

std::string FcPeerWords (std::initializer_list<u32> words) {
    std::string bytes;
    for (u32 word : words) {
        for (unsigned b = 0; b < 4; ++b)
            bytes += (char)(word >> (8 * b));
    }
    return bytes;
}

// The table is offered as a delta against the one the archive holds: the
// comparison of the two must not judge the new one, its parse does.
TEST_F(FcApiPeerTest, ACorruptTableSentAsADeltaIsJudgedByItsParse) {
    std::string oldTable = FcPeerWords({ 0, 0x2000, 0x1001, 0, 0x4001, 0x3001, 0 });
    std::string newTable = FcPeerWords({ 0, 0x2001, 0x1001, 0, 0x4001, 0x3001, 0x3002, 0, 0x4002, 0x3002, 0x3001, 0 });
    std::string stream(newTable.size(), '\0');
    unsigned    streamBytes = 0;
    CmpCompress(&stream[0], &streamBytes, newTable.data(), (unsigned)newTable.size(), oldTable.data(),
                (unsigned)oldTable.size(), 0);
    stream.resize(streamBytes);
    ASSERT_EQ(Cmd("DELTA 0x2001 0x2000 " + FcPeerHex(newTable) + " " + FcPeerHex(stream)), "OK");

    HFile file = FileOpenArchive(m_archive, 0x2000, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileWrite(file, oldTable.data(), (unsigned)oldTable.size()));
    HandleClose(file);
    ASSERT_TRUE(ExeFileArchiveLink(FileArchiveGetStore(m_archive), 0x1001, 0x2000));
    FileArchiveSetFlushMode(m_archive, 1);
    FileArchiveSetDefault(nullptr);
    m_archive = HandleCloseSafe(m_archive);

    std::wstring path = m_folder + L"\\data.arc";
    EXPECT_EXIT(FcPeerDieOfTable(&m_archive, path), ::testing::ExitedWithCode(1),
                TestRegexEscape("File 0x2001:0x1001 corrupt (8)"));
    EXPECT_EQ(NextRequest(), "8193:8192") << "the table was asked as a delta";

    unsigned error = 0;
    m_archive      = FileArchiveOpen(path.c_str(), FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(m_archive, nullptr);
    FileArchiveSetDefault(m_archive);
    EXPECT_FALSE(Taken(0x2001));
    EXPECT_FALSE(Holds(0x1001));
}

} // namespace
