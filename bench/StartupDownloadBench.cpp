// StartupDownloadBench: the headless start-up download of make run's synthetic data set, to the point where the game starts, against a bare loopback receive of the same bytes written as plain files.
// Run it under tests/peers/run_with_peer.py VD_FILE_PEER tests/peers/file_peer.py with VD_FILE_PEER_DATA naming
// a set written by scripts/make-run-data.py (scripts/run-benchmarks.sh does).
// The goal: the start-up download at least half as fast as the bare receive (0.5x or more).
#include "BenchBareFiles.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Profile.h"
#include "Game/Download/Download.h"
#include "Game/Main/Main.h"
#include "PeerControl.h"

#include <map>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include <winsock2.h>

// The file client's profile file, where its port is saved.
static const FileId kPortProfileFile = 1;
// The game polls the headless download every 10 ms; the benchmark polls
// faster so that the figure is the download's, not the poll period's.
static const unsigned kPollMs = 1;
static const unsigned kStepTimeoutMs = 120000;




//============================================================================
// The reference: one plain connection fetches the table the server names,
// then every file of it, each written whole to a plain file as it completes
//============================================================================
static double StartupBareRun (const std::wstring & folder, const ExeAddr & server, BenchFiles * files) {
    double start = BenchNow();
    SOCKET sock  = BenchBareConnect(server, "StartupDownloadBench");
    if (sock == INVALID_SOCKET)
        return 0;

    // The information message names the table's file id.
    u8              header[4];
    std::vector<u8> body;
    u32             table = 0;
    if (!BenchRecvMessage(sock, header, &body) || body.size() < 8) {
        closesocket(sock);
        return 0;
    }
    memcpy(&table, body.data() + 4, 4);

    u8 seq = 0xF1;
    BenchBareRequest(sock, { table }, &seq);
    bool done = BenchBareRecvFiles(sock, folder, 1, files) == 1;
    std::vector<u32> fileIds;
    if (done) {
        const std::vector<u8> & words = (*files)[table];
        // Entries {file id, base id, dependencies..., 0} after the reserved word.
        for (size_t at = 4; at + 8 <= words.size();) {
            u32 fileId;
            memcpy(&fileId, &words[at], 4);
            at += 8;
            if (fileId != table)
                fileIds.push_back(fileId);
            u32 word = 1;
            while (word && at + 4 <= words.size()) {
                memcpy(&word, &words[at], 4);
                at += 4;
            }
        }
        BenchBareRequest(sock, fileIds, &seq);
        done = BenchBareRecvFiles(sock, folder, fileIds.size(), files) == fileIds.size();
    }
    double seconds = BenchNow() - start;
    closesocket(sock);
    return done ? seconds : 0;
}

//============================================================================
// The start-up download: the archive beside the program, the headless
// start and its steps until the game may start
//============================================================================
static void StartupRemoveArchive () {
    wchar_t path[MAX_PATH];
    DnGetArchivePath(path, MAX_PATH);
    DeleteFileW(path);
}

// Seconds to the game start; *connecting gets those until the build was known.
static double StartupClientRun (unsigned port, const BenchFiles & expected, unsigned * state, double * connecting) {
    StartupRemoveArchive();
    *connecting = 0;
    *state = DOWNLOAD_STEP_FAILED;
    DownloadEnable(true);
    if (!DnOpenArchives(true)) {
        printf("StartupDownloadBench: the archive did not open\n");
        return 0;
    }
    // The peer's servers listen on a port of their own: the client finds it
    // where it saves the port it last used.
    wchar_t path[3];
    MakeArchiveFilePath(kPortProfileFile, path);
    HProfile profile = ProfileCreate();
    ProfileSetUnsigned(profile, L"File", L"ClientPort", port, 0);
    ProfileSave(profile, path);
    HandleClose(profile);

    // The game's main context: its event context (slot 3) is the one the
    // file client takes as interactive when the download starts it.
    PropContext * previous = PropContextGet();
    PropContext * context  = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    double start = BenchNow();
    DownloadStart(false, 0);
    unsigned r = DOWNLOAD_STEP_CONNECTING;
    for (unsigned waited = 0; waited < kStepTimeoutMs; waited += kPollMs) {
        r = DownloadStep();
        if (r != DOWNLOAD_STEP_CONNECTING && !*connecting)
            *connecting = BenchNow() - start;
        if (r == DOWNLOAD_STEP_PATCHED || r == DOWNLOAD_STEP_DONE || r == DOWNLOAD_STEP_FAILED)
            break;
        Sleep(kPollMs);
    }
    double seconds = BenchNow() - start;
    *state         = r;

    // What the game would now read must be what the servers hold.
    unsigned stored = 0;
    for (const auto & file : expected) {
        unsigned error = 0;
        HFile    h     = FileOpenId(file.first, FILE_OPEN_READ, &error);
        if (!h)
            continue;
        unsigned     bytes = 0;
        const void * data  = FileRead(h, &bytes);
        if (data && bytes == file.second.size() && !memcmp(data, file.second.data(), bytes))
            ++stored;
        if (data)
            FileReadRelease(h, data);
        HandleClose(h);
    }
    // The download stays as it is: the game ends it through its quit event,
    // which only a running event engine delivers, so this program ends
    // without it (StartupEnd) and the next run removes the archive.
    PropContextSet(previous);
    if (stored != expected.size()) {
        printf("StartupDownloadBench: the archive holds %u of the %u files after step state %u\n", stored,
               (unsigned)expected.size(), r);
        return 0;
    }
    return r == DOWNLOAD_STEP_DONE ? seconds : 0;
}

// Ends the process at once: the file client's workers and the archive are
// left to the system, as after the game's start there is no quit to run.
static int StartupEnd (int code) {
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), (UINT)code);
    return code;
}

int main () {
    // The game's start-up table hands the file client the event engine's
    // contexts before main; without them the client would take no context
    // as the interactive one, and its first foreground step would stop the
    // program. Naming the table links it, as the game's start-up does.
    if (!MainRegisterHasRun()) {
        printf("StartupDownloadBench: the start-up table did not run\n");
        return 1;
    }
    PeerControl peer;
    if (!PeerControlOpen(&peer, "VD_FILE_PEER")) {
        printf("StartupDownloadBench: skipped, no file-server peer (VD_FILE_PEER)\n");
        return 0;
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    std::vector<std::string> servers = PeerSplit(PeerCommand(&peer, "SERVERS"));
    ExeAddr                  server  = {};
    if (servers.size() < 2 || !ExeAddrFromString(&server, std::wstring(servers[1].begin(), servers[1].end()).c_str(),
                                                 ExeAddrGetPort(&peer.clientAddr))) {
        printf("StartupDownloadBench: the peer named no servers\n");
        return 1;
    }

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring bareDir = std::wstring(temp) + L"StartupDownloadBench";
    BenchRemoveFolder(bareDir);
    CreateDirectoryW(bareDir.c_str(), nullptr);
    BenchFiles files;
    double       bare = StartupBareRun(bareDir, server, &files);
    BenchRemoveFolder(bareDir);
    if (!bare) {
        printf("StartupDownloadBench: the bare receive did not finish\n");
        return 1;
    }
    u64 bytes = 0;
    for (const auto & file : files)
        bytes += file.second.size();

    unsigned state      = 0;
    double   connecting = 0;
    double   client     = StartupClientRun(ExeAddrGetPort(&peer.clientAddr), files, &state, &connecting);
    PeerControlClose(&peer);
    if (!client) {
        printf("StartupDownloadBench: the start-up download did not finish (step state %u)\n", state);
        return StartupEnd(1);
    }
    printf("%u files (the table and the start-up set), %.2f MiB\n", (unsigned)files.size(),
           double(bytes) / (1024.0 * 1024.0));
    printf("start-up download to the game start  %8.3f s  %8.1f MiB/s\n", client, double(bytes) / client / 1048576.0);
    printf("  of which connecting to the build   %8.3f s\n", connecting);
    printf("bare receive into plain files        %8.3f s  %8.1f MiB/s\n", bare, double(bytes) / bare / 1048576.0);
    BenchReport("start-up download, per file", client, "bare receive, per file", bare, files.size());
    printf("speed against the bare receive: %.2fx (goal at least 0.5x)\n", bare / client);
    return StartupEnd(0);
}
