// TextPeerTest: a string file downloaded from the tests' file servers through the download requests, then decoded.
// Tests are named TextPeer* and skip without the peer (VD_FILE_PEER).
#include "Engine/Text/Text.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FcForTest.h"
#include "Net/FileCli/FileCli.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Profile.h"
#include "../../Game/Net/Cli/PeerControl.h"
#include "TextTestWorld.h"
#include "TestUtil.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

// The client's fixed ports lead to the peer's port.
std::atomic<unsigned> g_textPeerPort;
bool TextPeerHook (ExeAddr * remote) {
    unsigned port = ExeAddrGetPort(remote);
    if (port == 80 || port == 6112)
        ExeAddrSetPort(remote, g_textPeerPort);
    return false;
}

std::vector<u32> g_textPeerAsked;

// The download function start-up installs, recording what it was asked.
void TextPeerDownload (u32 archiveFileId) {
    g_textPeerAsked.push_back(archiveFileId);
    DownloadRequest(1, &archiveFileId, DOWNLOAD_FLAG_HIGH_PRIORITY);
}

// The string file's base id, the file the peer stores for it, and the table.
const u32 kTextPeerBase  = 0x5100;
const u32 kTextPeerFile  = 0x6100;
const u32 kTextPeerTable = 0x2001;

class TextPeerTest : public ::testing::Test {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&m_peer, "VD_FILE_PEER"))
            GTEST_SKIP() << "no file-server peer (VD_FILE_PEER)";
        ASSERT_EQ(Cmd("RESET"), "OK");
        std::vector<std::string> servers = PeerSplit(Cmd("SERVERS"));
        ASSERT_EQ(servers.size(), 4u);
        // Every server name leads to server 0.
        std::wstring table;
        for (unsigned n = 0; n < 12; ++n)
            table += L"File" + std::to_wstring(n + 1) + L".valdren.com=" +
                     std::wstring(servers[1].begin(), servers[1].end()) + L";";
        ExeAddrSetHostTable(table.c_str());
        g_textPeerPort = ExeAddrGetPort(&m_peer.clientAddr);
        g_textPeerAsked.clear();

        m_folder       = TestScratchFolder(L"TextPeer");
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr) << "error " << error;
        FileArchiveSetDefault(m_archive);
        wchar_t profilePath[3];
        ASSERT_TRUE(MakeArchiveFilePath(1, profilePath));
        HProfile profile = ProfileCreate();
        ProfileSetUnsigned(profile, L"File", L"ClientPort", g_textPeerPort, 0);
        EXPECT_TRUE(ProfileSave(profile, profilePath));
        HandleClose(profile);
        FcSrvSetConnectHookForTest(TextPeerHook);

        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }

    void TearDown () override {
        if (m_context) {
            PropContextSet(nullptr);
            PropContextDestroy(m_context);
        }
        if (m_started) {
            DownloadEnable(false);
            FcShutdown();
        }
        FcSrvSetConnectHookForTest(nullptr);
        FileArchiveSetDefault(nullptr);
        m_archive = HandleCloseSafe(m_archive);
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
        PeerControlClose(&m_peer);
    }

    std::string Cmd (const std::string & line) { return PeerCommand(&m_peer, line); }

    static std::string Hex (const TextBytes & bytes) { return PeerBytes(bytes.data(), (unsigned)bytes.size()); }

    // The peer's table: {table file, its base}, {string file, its base}.
    void PutTable () {
        const u32   words[] = { 0, kTextPeerTable, 0x1001, 0, kTextPeerFile, kTextPeerBase, 0 };
        TextBytes   bytes;
        for (u32 word : words) {
            for (unsigned b = 0; b < 4; ++b)
                bytes.push_back((unsigned char)(word >> (8 * b)));
        }
        ASSERT_EQ(Cmd("PUT " + std::to_string(kTextPeerTable) + " " + Hex(bytes)), "OK");
    }

    void Start () {
        PropContextSet(nullptr);
        FcInitialize(m_archive, nullptr, false);
        DownloadEnable(true);
        m_started = true;
        PropContextSet(m_context);
    }

    PeerControl   m_peer;
    std::wstring  m_folder;
    HArchive      m_archive = nullptr;
    PropContext * m_context = nullptr;
    bool          m_started = false;
};

TEST_F(TextPeerTest, AStringFileComesFromTheFileServersAndItsStringsDecode) {
    ASSERT_EQ(Cmd("PUT " + std::to_string(kTextPeerFile) + " " +
                  Hex(TextFileOf({ TextRecordPlain(L"first"), TextRecordPacked(0, 5, { 2, 3, 0 }),
                                   TextRecordPlain(L"third"), TextRecordRaw(6, 0, 16, {}) }))),
              "OK");
    PutTable();
    Start();

    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    TextSetDownloadFunc(TextPeerDownload, 4);
    const std::wstring path    = TextArchivePath(kTextPeerBase);
    const wchar_t *    files[] = { path.c_str() };
    TextSetStringFiles(0, 1, files);

    TextResults results;
    TextDecode((TextWordsOfRef(1) + L'\x0002' + TextWordsOfRef(2)).c_str(), TextCollectResult, &results);
    // The cache polls as a frame would; the file client works on its own threads.
    for (unsigned i = 0; i < 4000 && results.texts.empty(); ++i) {
        Sleep(5);
        TextCacheAge(5);
    }
    EXPECT_EQ(results.texts, std::vector<std::wstring>({ L"12third" }));
    EXPECT_EQ(g_textPeerAsked, std::vector<u32>({ kTextPeerBase }));
}

}  // namespace
