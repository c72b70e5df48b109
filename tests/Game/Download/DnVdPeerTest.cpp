// DnVdPeerTest: the start-up download of Vd.exe under Wine against the tests' file servers, on both paths.
// Tests are named DownloadPeer* and skip without the peer (VD_FILE_PEER). Each runs its own copy of the
// program in a scratch folder; real time only bounds the waits.
#include "DnVdRun.h"
#include "../../Engine/Map/Path/PathEndToEndDemo.h"

#include "Game/Main/Main.h"
#include "SmallDisk/SmallDiskUtil.h"

#include <gtest/gtest.h>

namespace {

// A run ends long before this unless something hangs.
#define PEER_RUN_TIMEOUT_MS 90000

class DownloadPeer : public ::testing::Test {
protected:
    void SetUp () override {
        if (!m_peer.Open())
            GTEST_SKIP() << "no file-server peer (VD_FILE_PEER)";
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_testFolder = self;
        m_testFolder = m_testFolder.substr(0, m_testFolder.find_last_of(L'\\'));
        std::wstring built = m_testFolder.substr(0, m_testFolder.find_last_of(L'\\')) + L"\\Vd.exe";
        m_folder           = TestScratchFolder(L"DownloadPeer");
        ASSERT_TRUE(CopyFileW(built.c_str(), (m_folder + L"\\Vd.exe").c_str(), FALSE)) << "no Vd.exe";
        VdRunSetHostTable(m_peer.server0);
    }

    void TearDown () override {
        if (m_process.hProcess) {
            TerminateProcess(m_process.hProcess, 9);
            WaitForSingleObject(m_process.hProcess, PEER_RUN_TIMEOUT_MS);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
            m_process = {};
        }
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
        m_peer.Close();
    }

    void Start (const wchar_t * options) {
        std::wstring exe     = m_folder + L"\\Vd.exe";
        std::wstring cmdLine = L"\"" + exe + L"\" -log " + options;
        STARTUPINFOW startup = {};
        startup.cb           = sizeof(startup);
        ASSERT_TRUE(CreateProcessW(exe.c_str(), cmdLine.data(), nullptr, nullptr, FALSE, 0, nullptr, m_folder.c_str(),
                                   &startup, &m_process))
            << "error " << GetLastError();
    }

    // Waits until the log shows the text or the program ends.
    bool WaitForLog (const char * text) {
        for (unsigned waited = 0; waited < PEER_RUN_TIMEOUT_MS; waited += 100) {
            if (Log().find(text) != std::string::npos)
                return true;
            if (WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0)
                return Log().find(text) != std::string::npos;
        }
        return false;
    }

    // The exit code. A window the program leaves up (the failure page, the
    // game window) is closed, as the user would.
    DWORD Finish () {
        for (unsigned waited = 0; waited < PEER_RUN_TIMEOUT_MS; waited += 200) {
            if (WaitForSingleObject(m_process.hProcess, 200) == WAIT_OBJECT_0)
                break;
            EnumWindows(
                [](HWND window, LPARAM param) -> BOOL {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(window, &pid);
                    if (pid == (DWORD)param && IsWindowVisible(window))
                        PostMessageW(window, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                (LPARAM)m_process.dwProcessId);
        }
        DWORD code = ~0u;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // The exit code of a program that ends by itself; nothing is closed for it.
    DWORD WaitForExit () {
        if (WaitForSingleObject(m_process.hProcess, PEER_RUN_TIMEOUT_MS) != WAIT_OBJECT_0)
            return ~0u;
        DWORD code = ~0u;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    std::string Log () { return TestReadFile(m_folder + L"\\Vd.log"); }

    std::string PatchMarker () {
        std::string marker;
        for (unsigned waited = 0; waited < 20000 && marker.empty(); waited += 100) {
            Sleep(100);
            marker = TestReadFile(m_folder + L"\\patched.log");
        }
        // A second start would come right after the first.
        Sleep(1000);
        return TestReadFile(m_folder + L"\\patched.log");
    }

    std::string MarkerImage () { return TestReadFile(m_testFolder + L"\\VdTestPatchMarker.exe"); }

    static unsigned Lines (const std::string & text) {
        return (unsigned)std::count(text.begin(), text.end(), '\n');
    }

    VdRunPeer           m_peer;
    std::wstring        m_testFolder;
    std::wstring        m_folder;
    PROCESS_INFORMATION m_process = {};
};

TEST_F(DownloadPeer, HeadlessSameBuildStoresTheStartupFilesAndStartsTheGame) {
    m_peer.Serve(ConstGetBuildNumber());
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, false));
    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Main: game started")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    std::vector<u32> manifest = VdRunPeer::BaseIds({});
    EXPECT_EQ(VdRunStoredIds(m_folder, manifest), manifest);
    EXPECT_EQ(Log().find("Download failed"), std::string::npos) << Log();
}

TEST_F(DownloadPeer, HeadlessNewerBuildIsCheckedInstalledAndStartedOnce) {
    const unsigned    build = ConstGetBuildNumber() + 1;
    const std::string image = MarkerImage();
    ASSERT_FALSE(image.empty()) << "no VdTestPatchMarker.exe beside the tests";
    m_peer.Serve(build);
    m_peer.Put(build, image);
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, false));
    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Executable patched, shutting down.")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    EXPECT_EQ(Log().find("Main: game started"), std::string::npos) << Log();
    std::string marker = PatchMarker();
    EXPECT_EQ(Lines(marker), 1u) << marker;
    // The program's own file stays until the new copy puts itself in place.
    EXPECT_NE(GetFileAttributesW((m_folder + L"\\Vd.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DownloadPeer, HeadlessDamagedExecutableIsNeverStarted) {
    const unsigned build = ConstGetBuildNumber() + 1;
    // Arrives whole and passes its checksum, but is no executable.
    std::string image = MarkerImage();
    ASSERT_FALSE(image.empty());
    image[0] = 'X';
    m_peer.Serve(build);
    m_peer.Put(build, image);
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, false));
    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Download failed, shutting down.")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_DOWNLOAD);
    EXPECT_NE(Log().find("fails its check"), std::string::npos) << Log();
    EXPECT_EQ(TestReadFile(m_folder + L"\\patched.log"), "");
    EXPECT_EQ(GetFileAttributesW((m_folder + L"\\Vd.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DownloadPeer, SplashFetchesTheStartupFilesAndStartsTheGame) {
    m_peer.Serve(ConstGetBuildNumber());
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, true));
    Start(L"");
    EXPECT_TRUE(WaitForLog("Main: game started")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    std::vector<u32> manifest = VdRunPeer::BaseIds({});
    EXPECT_EQ(VdRunStoredIds(m_folder, manifest), manifest);
}

TEST_F(DownloadPeer, SplashImageFetchesTheWholeTableAndEnds) {
    // Files only the table names: the image fetches them too.
    const std::vector<u32> extra = { 0x2300, 0x2301 };
    m_peer.Serve(ConstGetBuildNumber(), extra);
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, true));
    Start(L"-image");
    // The update window is left alone: closing it would end the check early.
    EXPECT_EQ(WaitForExit(), (DWORD)MAIN_EXIT_OK);
    std::string log = Log();
    EXPECT_EQ(log.find("Main: game started"), std::string::npos) << log;
    std::vector<u32> all = VdRunPeer::BaseIds(extra);
    EXPECT_EQ(VdRunStoredIds(m_folder, all), all) << log;
}

// The file servers refuse every attempt, accept it and never answer, or
// greet and then send none of the files asked for: past the file client's
// connect limit (a short one in the archive's profile) the start-up shows
// its failure, and closing it ends the program with the download failure's
// code; the headless path ends with it at once. The limit, not the drop of
// a server for 30 s of silence, tells the failure: none is logged before it.
TEST_F(DownloadPeer, RefusedOrSilentServersEndTheStartWithTheDownloadFailure) {
    struct Case {
        const char * name;
        bool         silent;
        bool         greets;
        bool         headless;
    };
    const Case cases[] = {
        { "refused, window", false, false, false },
        { "silent, window", true, false, false },
        { "greets, then silent, window", true, true, false },
        { "refused, headless", false, false, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        m_peer.Serve(ConstGetBuildNumber());
        if (c.silent) {
            for (unsigned s = 0; s < 3; ++s)
                ASSERT_EQ(m_peer.Cmd((c.greets ? "SILENT " : "HOLDINFO ") + std::to_string(s) + " 1"), "OK");
        }
        unsigned port = c.silent ? m_peer.port : PeerRefusedPort();
        ASSERT_TRUE(VdRunPrepareFolder(m_folder, port, true, 1000));
        Start(c.headless ? L"-nopatchui" : L"");
        if (c.headless) {
            EXPECT_TRUE(WaitForLog("Download failed, shutting down.")) << Log();
            EXPECT_EQ(WaitForExit(), (DWORD)MAIN_EXIT_DOWNLOAD);
        }
        else {
            // Closed only once the failure is up, as a user who read it would.
            EXPECT_TRUE(WaitForLog("start-up download failed")) << Log();
            EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_DOWNLOAD);
        }
        EXPECT_EQ(Log().find("Main: game started"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("fell silent"), std::string::npos) << Log();
    }
}

// The start-up files over a slow connection, the first of them bringing the
// demo map and its prop models as make run's data set does (the map listed
// last, so that the table has it asked for first): the map waits for its
// models and is expanded once, with no error about it and no second fetch.
TEST_F(DownloadPeer, SlowDownloadExpandsTheMapOnceAfterItsModels) {
    const u32 demoBases[] = { PathDemo::kBridgeBase, PathDemo::kBoxBase, PathDemo::kMapBase };
    const std::string demoFiles[] = { PathDemo::BridgeModel(), PathDemo::BoxModel(), PathDemo::ServedMap() };
    std::vector<u32> manifest = VdRunPeer::BaseIds({});
    std::vector<u32> table    = { 0, VD_RUN_TABLE_FILE, 0x1001, 0 };
    for (u32 baseId : manifest) {
        u32 fileId = VD_RUN_FILE_BASE + (baseId & 0xFFF);
        table.insert(table.end(), { fileId, baseId });
        if (baseId == manifest[0]) {
            table.insert(table.end(), std::begin(demoBases), std::end(demoBases));
            table.push_back(COMPOSITE_FILE_ID);
        }
        table.push_back(0);
        m_peer.Put(fileId, VdRunPeer::Content(fileId));
    }
    m_peer.ServeCompositeData(&table);
    for (unsigned i = 0; i < 3; ++i) {
        table.insert(table.end(), { demoBases[i] + PathDemo::kFileIdOf, demoBases[i], 0 });
        m_peer.Put(demoBases[i] + PathDemo::kFileIdOf, demoFiles[i]);
    }
    m_peer.Put(VD_RUN_TABLE_FILE, std::string((const char *)table.data(), table.size() * sizeof(u32)));
    for (unsigned s = 0; s < 3; ++s)
        m_peer.Cmd("SETINFO " + std::to_string(s) + " " + std::to_string(ConstGetBuildNumber()) + " " +
                   std::to_string(VD_RUN_TABLE_FILE) + " 0 0");
    ASSERT_EQ(m_peer.Cmd("DELAY 400"), "OK");
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, true));
    Start(L"");
    EXPECT_TRUE(WaitForLog("Main: game started")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);

    const std::string log = Log();
    EXPECT_EQ(log.find("corrupt"), std::string::npos) << log;
    EXPECT_EQ(log.find("does not expand"), std::string::npos) << log;
    const u32 mapFile   = PathDemo::kMapBase + PathDemo::kFileIdOf;
    unsigned  mapAsked  = 0;
    for (std::string event = m_peer.Cmd("NEXT 200"); event != "NONE"; event = m_peer.Cmd("NEXT 200")) {
        if (event.find(" REQ ") != std::string::npos &&
            (event.find(" " + std::to_string(mapFile) + ":") != std::string::npos ||
             event.find("," + std::to_string(mapFile) + ":") != std::string::npos))
            ++mapAsked;
    }
    EXPECT_EQ(mapAsked, 1u) << log;
    unsigned error   = 0;
    HArchive archive = FileArchiveOpen((m_folder + L"\\Vd.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ,
                                       &error, nullptr);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_TRUE(FileArchiveFileExists(archive, mapFile, 1)) << "the map's loadable form";
    HandleClose(archive);
}

// Bytes that occur once in an archive file: found there, one of them is damaged.
std::string PeerDamageContent (unsigned bytes) {
    std::string out(bytes, '\0');
    u32         x = 0x9E3779B9u;
    for (char & ch : out) {
        x  = x * 1103515245u + 12345u;
        ch = (char)(x >> 16);
    }
    return out;
}

TEST_F(DownloadPeer, DamagedStoredStartupFileIsFetchedAgain) {
    m_peer.Serve(ConstGetBuildNumber());
    const u32         baseId  = VdRunPeer::BaseIds({})[0];
    const u32         fileId  = VD_RUN_FILE_BASE + (baseId & 0xFFF);
    const std::string content = PeerDamageContent(600);
    m_peer.Put(fileId, content);
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, false));
    ASSERT_TRUE(VdRunStoreFile(m_folder, baseId, fileId, content));
    ASSERT_EQ(VdRunReadFile(m_folder, fileId), content);

    // One bit flipped in the stored bytes, beneath the archive's back.
    const std::wstring path  = m_folder + L"\\Vd.dat";
    std::string        bytes = TestReadFile(path);
    size_t             at    = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(content, at + 1), std::string::npos);
    bytes[at + content.size() / 2] ^= 0x10;
    FILE * file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    ASSERT_EQ(VdRunReadFile(m_folder, fileId), "");

    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Main: game started")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    EXPECT_EQ(VdRunReadFile(m_folder, fileId), content) << Log();
    std::vector<u32> manifest = VdRunPeer::BaseIds({});
    EXPECT_EQ(VdRunStoredIds(m_folder, manifest), manifest);
}

//============================================================================
// A real small disk
//============================================================================
// The program's runs in a folder on a small file system mounted for the
// entry (tests/SmallDisk/with_small_disk.py names it in VD_SMALL_DISK), which
// a filler file beside the folder fills to the free space each test asks for.
class SmallDiskDownloadPeer : public DownloadPeer {
protected:
    void SetUp () override {
        wchar_t root[MAX_PATH] = {};
        // Not a skip: the entry that runs this suite names the disk and starts the peer.
        ASSERT_TRUE(GetEnvironmentVariableW(L"VD_SMALL_DISK", root, MAX_PATH))
            << "VD_SMALL_DISK names no disk: run through tests/SmallDisk/with_small_disk.py";
        ASSERT_TRUE(m_peer.Open()) << "no file-server peer (VD_FILE_PEER)";
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_testFolder = self;
        m_testFolder = m_testFolder.substr(0, m_testFolder.find_last_of(L'\\'));
        std::wstring built = m_testFolder.substr(0, m_testFolder.find_last_of(L'\\')) + L"\\Vd.exe";
        m_filler           = std::wstring(root) + L"\\filler";
        m_folder           = std::wstring(root) + L"\\run";
        TestRemoveTree(m_folder);
        DeleteFileW(m_filler.c_str());
        ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(built.c_str(), (m_folder + L"\\Vd.exe").c_str(), FALSE)) << "no Vd.exe";
        VdRunSetHostTable(m_peer.server0);
    }

    void TearDown () override {
        DownloadPeer::TearDown();
        DeleteFileW(m_filler.c_str());
    }

    // Fills the disk until no more than `leave` bytes are free.
    bool Fill (u64 leave) {
        HANDLE file = CreateFileW(m_filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        std::string block = SmallDiskNoise(64 * 1024, 7);
        for (;;) {
            u64 free = SmallDiskFree(m_folder);
            if (free <= leave)
                break;
            DWORD chunk = free - leave < block.size() ? (DWORD)(free - leave) : (DWORD)block.size();
            DWORD done  = 0;
            if (!WriteFile(file, block.data(), chunk, &done, nullptr) || !done)
                break;
        }
        CloseHandle(file);
        return SmallDiskFree(m_folder) <= leave;
    }

    // Until the program shows a system message box (the full disk's), or
    // ends: the update window is left alone meanwhile, since closing it would
    // end the start-up before the disk is found full.
    bool WaitForMessageBox () {
        for (unsigned waited = 0; waited < PEER_RUN_TIMEOUT_MS; waited += 100) {
            struct Find {
                DWORD pid;
                bool  found;
            } find = { m_process.dwProcessId, false };
            EnumWindows(
                [](HWND window, LPARAM param) -> BOOL {
                    Find *  find = (Find *)param;
                    DWORD   pid  = 0;
                    wchar_t name[32];
                    GetWindowThreadProcessId(window, &pid);
                    if (pid == find->pid && IsWindowVisible(window) && GetClassNameW(window, name, 32) &&
                        !wcscmp(name, L"#32770"))
                        find->found = true;
                    return TRUE;
                },
                (LPARAM)&find);
            if (find.found)
                return true;
            if (WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0)
                return false;
        }
        return false;
    }

    std::wstring m_filler;
};

// The start-up files do not fit in what is left of the disk: the program
// says the disk is full and ends with its code, whether the write that found
// the disk full was refused or written in part, on the first run and on the
// run that resumes it; with room made, the next run completes the download.
TEST_F(SmallDiskDownloadPeer, DownloadThatFillsTheDiskEndsWithTheDiskFullCode) {
    m_peer.Serve(ConstGetBuildNumber());
    std::vector<u32> manifest = VdRunPeer::BaseIds({});
    for (unsigned i = 0; i < manifest.size() && i < 4; ++i)
        m_peer.Put(VD_RUN_FILE_BASE + (manifest[i] & 0xFFF), SmallDiskNoise(1024 * 1024, 100 + i));
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, true));
    ASSERT_TRUE(Fill(300 * 1024));
    for (const char * run : { "first run", "resumed run" }) {
        SCOPED_TRACE(run);
        Start(L"");
        EXPECT_TRUE(WaitForMessageBox()) << Log();
        EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_DISK) << Log();
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = {};
    }

    ASSERT_TRUE(DeleteFileW(m_filler.c_str()));
    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Main: game started")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    EXPECT_EQ(VdRunStoredIds(m_folder, manifest), manifest) << Log();
}

// A first start on a disk with no room for the archive says the disk is
// full (the box, and the disk's exit code), rather than blaming access to
// the archive file.
TEST_F(SmallDiskDownloadPeer, FreshStartOnAFullDiskEndsWithTheDiskFullCode) {
    m_peer.Serve(ConstGetBuildNumber());
    ASSERT_TRUE(Fill(0));
    Start(L"");
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_DISK) << Log();
}

} // namespace
