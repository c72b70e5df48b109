// DnDiscTest: the install from a disc set: discs are scratch folders with their description and archive, changed by the test when the window asks.
#include "DnStartupFake.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct DiscSpec {
    unsigned discBytes, setBytes, number, discs;
    int      chapter;
    u32      fileId;    // the one file on the disc
};

class DnDisc : public ::testing::Test {
protected:
    void SetUp () override {
        DnStartupRegistryFolder();
        DnStartupFakeReset();
        DnGetArchivePath(m_archivePath, arrsize(m_archivePath));
        DeleteFileW(m_archivePath);
        ASSERT_TRUE(DnOpenArchives(true));
        m_root = TestScratchFolder(L"DnDisc");
        m_cd   = m_root + L"\\Data";
        CreateDirectoryW(m_cd.c_str(), nullptr);
        DnStartupSetInstallValue(L"CD", m_cd);
        // The chapter is recorded where the installation is registered.
        DnStartupSetInstallValue(L"Path", m_root + L"\\Vd.exe");
        DnStartupSetInstallValue(L"Chapter 7", L"");
    }

    void TearDown () override {
        DnStartupSetInstallValue(L"CD", L"");
        DnStartupSetInstallValue(L"Path", L"");
        DnStartupSetInstallValue(L"Chapter 7", L"");
        DnStartupFakeRestore();
        DeleteFileW(m_archivePath);
        TestRemoveTree(m_root);
    }

    // Puts disc n of the set in the drive: its description and its archive
    // ("Vd.dat" for the first disc, "Vd<n>.dat" for the others).
    void Insert (const DiscSpec & disc, const char * description = nullptr) {
        std::wstring list = m_cd + L"\\*.dat";
        WIN32_FIND_DATAW found;
        HANDLE           search = FindFirstFileW(list.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileW((m_cd + L"\\" + found.cFileName).c_str());
            while (FindNextFileW(search, &found));
            FindClose(search);
        }
        char text[256];
        if (!description) {
            StrPrintfA(text, sizeof(text), "[CDROM]\r\nBytes=%u,%u\r\nDisc=%u,%u\r\nChapter=%d\r\n", disc.discBytes,
                       disc.setBytes, disc.number, disc.discs, disc.chapter);
            description = text;
        }
        HANDLE ini = CreateFileW((m_root + L"\\CDROM.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                 nullptr);
        ASSERT_NE(ini, INVALID_HANDLE_VALUE);
        // A profile file: UTF-16 with its byte-order mark.
        std::wstring wide = L"\xFEFF";
        for (const char * c = description; *c; ++c)
            wide += (wchar_t)(unsigned char)*c;
        DWORD written = 0;
        WriteFile(ini, wide.data(), (DWORD)(wide.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(ini);

        wchar_t name[32];
        if (disc.number == 1)
            StrPrintf(name, arrsize(name), L"\\Vd.dat");
        else
            StrPrintf(name, arrsize(name), L"\\Vd%u.dat", disc.number);
        unsigned error   = 0;
        HArchive archive = FileArchiveOpen((m_cd + name).c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(archive, nullptr) << error;
        HFile file = FileOpenArchive(archive, disc.fileId, 0, FILE_OPEN_WRITE, &error);
        ASSERT_NE(file, nullptr) << error;
        std::string content(3000 + disc.number, (char)disc.number);
        EXPECT_TRUE(FileWrite(file, content.data(), (unsigned)content.size()));
        HandleClose(file);
        FileArchiveSetFlushMode(archive, 1);
        HandleClose(archive);
    }

    std::vector<unsigned> Percents () const {
        std::vector<unsigned> percents;
        for (const std::string & call : g_dnStartup.calls) {
            if (call.rfind("percent ", 0) == 0)
                percents.push_back((unsigned)atoi(call.c_str() + 8));
        }
        return percents;
    }

    unsigned Asks () const {
        return (unsigned)std::count_if(g_dnStartup.calls.begin(), g_dnStartup.calls.end(),
                                       [](const std::string & c) { return c.rfind("ask ", 0) == 0; });
    }

    wchar_t      m_archivePath[MAX_PATH];
    std::wstring m_root, m_cd;
};

const DiscSpec kDiscSet[] = {
    { 1000, 2500, 1, 3, 7, 0x7001 },
    { 1000, 2500, 2, 3, 7, 0x7002 },
    { 500, 2500, 3, 3, 7, 0x7003 },
};

TEST_F(DnDisc, ThreeDiscsInstallInOrderAndAWrongDiscIsAskedAgain) {
    Insert(kDiscSet[0]);
    // Disc 3 comes first when disc 2 is asked for.
    std::vector<unsigned> inserted;
    g_dnStartup.askForDisc = [&](unsigned disc) {
        unsigned give = disc == 2 && inserted.empty() ? 3 : disc;
        inserted.push_back(give);
        Insert(kDiscSet[give - 1]);
        return true;
    };
    EXPECT_TRUE(DnInstallFromDiscs());
    EXPECT_EQ(inserted, (std::vector<unsigned> { 3, 2, 3 }));

    std::vector<unsigned> percents = Percents();
    EXPECT_NE(std::find(percents.begin(), percents.end(), 40u), percents.end());
    EXPECT_NE(std::find(percents.begin(), percents.end(), 80u), percents.end());
    EXPECT_EQ(percents.back(), 100u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    for (const DiscSpec & disc : kDiscSet)
        EXPECT_TRUE(FileArchiveFileExists(DnGetArchive(), disc.fileId, 0)) << std::hex << disc.fileId;
    EXPECT_EQ(DnStartupGetInstallValue(L"Chapter 7"), L"1");
    EXPECT_EQ(g_dnStartup.calls.front(), "disc 0");
    EXPECT_EQ(g_dnStartup.calls.back(), "destroy 0");
}

TEST_F(DnDisc, NoRegisteredDiscSetSucceedsAtOnce) {
    DnStartupSetInstallValue(L"CD", L"");
    EXPECT_TRUE(DnInstallFromDiscs());
    EXPECT_TRUE(g_dnStartup.calls.empty());
}

TEST_F(DnDisc, DeviceArrivalRetriesAndCancelEndsTheInstall) {
    // No disc at all: the window asks; a disc arriving retries at once.
    const DiscSpec single = { 100, 100, 1, 1, 7, 0x7101 };
    g_dnStartup.askForDisc = [&](unsigned disc) {
        Insert(single);
        return true;
    };
    EXPECT_TRUE(DnInstallFromDiscs());
    EXPECT_EQ(Asks(), 1u);
    EXPECT_TRUE(FileArchiveFileExists(DnGetArchive(), single.fileId, 0));

    // The user closes the window instead: canceled, nothing recorded.
    DnStartupSetInstallValue(L"Chapter 7", L"");
    g_dnStartup.calls.clear();
    Insert(kDiscSet[1]);
    g_dnStartup.askForDisc = [](unsigned) { return false; };
    EXPECT_FALSE(DnInstallFromDiscs());
    EXPECT_EQ(Asks(), 1u);
    EXPECT_EQ(DnStartupGetInstallValue(L"Chapter 7"), L"");
    EXPECT_EQ(g_dnStartup.calls.back(), "destroy 0");
}

TEST_F(DnDisc, NonsenseDescriptionIsAWrongDisc) {
    const char * const descriptions[] = {
        "[CDROM]\r\nBytes=1000,0\r\nDisc=1,2\r\nChapter=7\r\n",        // a set of no bytes
        "[CDROM]\r\nBytes=1000,2500\r\nDisc=1,0\r\nChapter=7\r\n",     // a set of no discs
        "[CDROM]\r\nBytes=abc,def\r\nDisc=x,y\r\nChapter=7\r\n",       // numbers that are none: defaults
    };
    for (const char * description : descriptions) {
        SCOPED_TRACE(description);
        g_dnStartup.calls.clear();
        Insert({ 0, 0, 1, 1, 7, 0x7201 }, description);
        unsigned asked         = 0;
        g_dnStartup.askForDisc = [&](unsigned) { return ++asked < 3; };
        bool done              = DnInstallFromDiscs();
        if (strstr(description, "abc")) {
            // Defaults make a set of one disc of one byte: installed.
            EXPECT_TRUE(done);
            continue;
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(Asks(), 3u);
        EXPECT_TRUE(Percents().empty());
    }

    // Disc 2 of a set whose first disc already held all of its bytes.
    g_dnStartup.calls.clear();
    const DiscSpec overfull[] = { { 3000, 2500, 1, 2, 7, 0x7301 }, { 100, 2500, 2, 2, 7, 0x7302 } };
    Insert(overfull[0]);
    unsigned asked         = 0;
    g_dnStartup.askForDisc = [&](unsigned disc) {
        Insert(overfull[disc - 1]);
        return ++asked < 4;
    };
    EXPECT_FALSE(DnInstallFromDiscs());
    EXPECT_FALSE(FileArchiveFileExists(DnGetArchive(), overfull[1].fileId, 0));
    std::vector<unsigned> percents = Percents();
    ASSERT_FALSE(percents.empty());
    EXPECT_LE(*std::max_element(percents.begin(), percents.end()), 100u);
}

} // namespace
