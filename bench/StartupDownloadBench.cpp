// StartupDownloadBench: the headless start-up download of make run's synthetic data set, to the point where the game starts, against a bare loopback receive of the same bytes written as plain files.
// Run it under tests/peers/run_with_peer.py VD_FILE_PEER tests/peers/file_peer.py with VD_FILE_PEER_DATA naming
// a set written by scripts/make-run-data.py (scripts/run-benchmarks.sh does).
// The goal: the start-up download at least half as fast as the bare receive (0.5x or more).
#include "Bench.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Profile.h"
#include "Game/Download/Download.h"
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

typedef std::map<u32, std::vector<u8>> StartupFiles;

static double StartupNow () {
    LARGE_INTEGER freq, count;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&count);
    return double(count.QuadPart) / double(freq.QuadPart);
}

static void StartupRemoveTree (const std::wstring & folder) {
    WIN32_FIND_DATAW found;
    HANDLE           find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

//============================================================================
// The reference: one plain connection fetches the table the server names,
// then every file of it, each written whole to a plain file as it completes
//============================================================================
static bool StartupRecvAll (SOCKET sock, void * out, unsigned bytes) {
    char * at = (char *)out;
    while (bytes) {
        int got = recv(sock, at, (int)bytes, 0);
        if (got <= 0)
            return false;
        at += got;
        bytes -= (unsigned)got;
    }
    return true;
}

static void StartupSendRequests (SOCKET sock, const std::vector<u32> & fileIds, u8 * seq) {
    std::string requests;
    for (size_t first = 0; first < fileIds.size(); first += 16) {
        size_t   count  = fileIds.size() - first < 16 ? fileIds.size() - first : 16;
        unsigned length = 4 + (unsigned)count * 8;
        requests += (char)++*seq;
        requests += (char)3;
        requests += (char)(length & 0xFF);
        requests += (char)(length >> 8);
        for (size_t i = 0; i < count; ++i) {
            u32 pair[2] = { fileIds[first + i], 0 };
            requests.append((const char *)pair, 8);
        }
    }
    send(sock, requests.data(), (int)requests.size(), 0);
}

// Receives files until `count` are complete; each goes to a plain file.
static bool StartupRecvFiles (SOCKET sock, const std::wstring & folder, size_t count, StartupFiles * files) {
    u8              header[4];
    std::vector<u8> body;
    std::vector<u8> file;
    u32             fileId = 0, want = 0;
    size_t          received = 0;
    while (received < count) {
        if (!StartupRecvAll(sock, header, 4))
            return false;
        unsigned length = (header[2] | header[3] << 8) - 4u;
        body.resize(length);
        if (length && !StartupRecvAll(sock, body.data(), length))
            return false;
        if (header[1] == 5 && length >= 12) {
            memcpy(&fileId, body.data(), 4);
            memcpy(&want, body.data() + 8, 4);
            file.clear();
        }
        else if (header[1] == 6) {
            file.insert(file.end(), body.begin(), body.end());
            if (file.size() == want) {
                wchar_t name[32];
                swprintf(name, 32, L"\\%08x.bin", fileId);
                FILE * out = _wfopen((folder + name).c_str(), L"wb");
                if (out) {
                    fwrite(file.data(), 1, file.size(), out);
                    fclose(out);
                }
                (*files)[fileId] = file;
                ++received;
            }
        }
    }
    return true;
}

static double StartupBareRun (const std::wstring & folder, const ExeAddr & server, StartupFiles * files) {
    double start = StartupNow();
    SOCKET sock  = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to = {};
    to.sin_family      = AF_INET;
    to.sin_port        = htons((u_short)ExeAddrGetPort(&server));
    to.sin_addr.s_addr = server.address;
    if (connect(sock, (sockaddr *)&to, sizeof(to))) {
        printf("StartupDownloadBench: bare connect failed\n");
        closesocket(sock);
        return 0;
    }
    BOOL noDelay = TRUE;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, (const char *)&noDelay, sizeof(noDelay));
    u8 opening[21] = { 1, 0, 0, 0, 0, 0xF1, 0x00, 0x10, 0x00, 1 };
    send(sock, (const char *)opening, sizeof(opening), 0);

    // The information message names the table's file id.
    u8              header[4];
    std::vector<u8> body;
    u32             table = 0;
    if (!StartupRecvAll(sock, header, 4))
        return 0;
    body.resize((header[2] | header[3] << 8) - 4u);
    if (body.size() < 8 || !StartupRecvAll(sock, body.data(), (unsigned)body.size())) {
        closesocket(sock);
        return 0;
    }
    memcpy(&table, body.data() + 4, 4);

    u8 seq = 0xF1;
    StartupSendRequests(sock, { table }, &seq);
    bool done = StartupRecvFiles(sock, folder, 1, files);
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
        StartupSendRequests(sock, fileIds, &seq);
        done = StartupRecvFiles(sock, folder, fileIds.size(), files);
    }
    double seconds = StartupNow() - start;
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
static double StartupClientRun (unsigned port, const StartupFiles & expected, unsigned * state, double * connecting) {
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

    PropContext * previous = PropContextGet();
    PropContext * context  = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    double start = StartupNow();
    DownloadStart(false, 0);
    unsigned r = DOWNLOAD_STEP_CONNECTING;
    for (unsigned waited = 0; waited < kStepTimeoutMs; waited += kPollMs) {
        r = DownloadStep();
        if (r != DOWNLOAD_STEP_CONNECTING && !*connecting)
            *connecting = StartupNow() - start;
        if (r == DOWNLOAD_STEP_PATCHED || r == DOWNLOAD_STEP_DONE || r == DOWNLOAD_STEP_FAILED)
            break;
        Sleep(kPollMs);
    }
    double seconds = StartupNow() - start;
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
    StartupRemoveTree(bareDir);
    CreateDirectoryW(bareDir.c_str(), nullptr);
    StartupFiles files;
    double       bare = StartupBareRun(bareDir, server, &files);
    StartupRemoveTree(bareDir);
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
