// FcDownloadBench: 2,000 files of 1 to 64 KiB from the file-server peer into the archive, against a bare loopback receive of the same bytes written as plain files.
// Run it under tests/peers/run_with_peer.py VD_FILE_PEER tests/peers/file_peer.py (scripts/run-benchmarks.sh does).
// The goal: the file client at least half as fast as the bare receive (ratio of times at most 2).
#include "BenchBareFiles.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "Net/FileCli/FileCli.h"
#include "PeerControl.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include <winsock2.h>

static const unsigned kFiles     = 2000;
static const u32      kFirstFile = 0x10000;
static const u32      kFirstBase = 0x8000;
static const u32      kTableFile = 0x2001;

static PeerControl s_peer;

static std::string Command (const std::string & line) {
    return PeerCommand(&s_peer, line);
}

// Sizes from 1 to 64 KiB; content that compresses a little, as game data does.
static unsigned FileBytes (unsigned n) {
    return 1024 + (unsigned)(((u64)n * 2654435761u) % (63 * 1024 + 1));
}
static std::string FileContent (unsigned n) {
    std::string bytes(FileBytes(n), '\0');
    u32 x = 0x9E3779B9u * (n + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = (char)((i & 64) ? (x & 0x0F) : (x >> 24));
    }
    return bytes;
}

//============================================================================
// The peer's data set: the files and a table that names them all
//============================================================================
static bool PutDataSet () {
    if (Command("RESET") != "OK")
        return false;
    std::vector<u32> words = { 0, kTableFile, 0x1001, 0 };
    for (unsigned n = 0; n < kFiles; ++n) {
        std::string content = FileContent(n);
        if (Command("PUT " + std::to_string(kFirstFile + n) + " " +
                    PeerBytes(content.data(), (unsigned)content.size())) != "OK")
            return false;
        words.insert(words.end(), { kFirstFile + n, kFirstBase + n, 0 });
    }
    return Command("PUT " + std::to_string(kTableFile) + " " + PeerBytes(words.data(), (unsigned)words.size() * 4))
        == "OK";
}

//============================================================================
// The file client: request every base id, wait until all are stored
//============================================================================
static double ClientRun (const std::wstring & folder, unsigned port) {
    unsigned error   = 0;
    HArchive archive = FileArchiveOpen((folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    if (!archive) {
        printf("FcDownloadBench: no archive (%u)\n", error);
        return 0;
    }
    FileArchiveSetDefault(archive);
    wchar_t path[3];
    MakeArchiveFilePath(1, path);
    HProfile profile = ProfileCreate();
    ProfileSetUnsigned(profile, L"File", L"ClientPort", port, 0);
    ProfileSave(profile, path);
    HandleClose(profile);

    FcInitialize(archive, nullptr, false);
    // Connected and told the build: from here on only the transfer counts.
    unsigned build = 0;
    for (unsigned i = 0; i < 20000 && FcGetBuild(&build) != FILECLI_STATE_DONE; ++i)
        Sleep(1);

    std::vector<u32> bases;
    for (unsigned n = 0; n < kFiles; ++n)
        bases.push_back(kFirstBase + n);
    double   start    = BenchNow();
    unsigned sequence = FcRequest(bases.data(), kFiles, 1);
    for (unsigned i = 0; i < 600000 && FcGetRequestState(sequence) != FILECLI_STATE_DONE; ++i)
        Sleep(1);
    double seconds = BenchNow() - start;
    bool   done    = FcGetRequestState(sequence) == FILECLI_STATE_DONE;

    FcShutdown();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
    return done ? seconds : 0;
}

//============================================================================
// The reference: the same requests on a plain socket, each file written
// whole to a plain file as soon as it is complete
//============================================================================

static double BareRun (const std::wstring & folder, const ExeAddr & server) {
    SOCKET sock = BenchBareConnect(server, "FcDownloadBench");
    if (sock == INVALID_SOCKET)
        return 0;
    // The information message.
    u8              header[4];
    std::vector<u8> body;
    BenchRecvMessage(sock, header, &body);

    double           start = BenchNow();
    std::vector<u32> fileIds;
    for (unsigned n = 0; n < kFiles; ++n)
        fileIds.push_back(kFirstFile + n);
    u8 seq = 0xF1;
    BenchBareRequest(sock, fileIds, &seq);
    size_t received = BenchBareRecvFiles(sock, folder, kFiles, nullptr);
    double seconds  = BenchNow() - start;
    closesocket(sock);
    return received == kFiles ? seconds : 0;
}

int main () {
    if (!PeerControlOpen(&s_peer, "VD_FILE_PEER")) {
        printf("FcDownloadBench: skipped, no file-server peer (VD_FILE_PEER)\n");
        return 0;
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    std::vector<std::string> servers = PeerSplit(Command("SERVERS"));
    ExeAddr                  server  = {};
    if (servers.size() < 2 || !ExeAddrFromString(&server, std::wstring(servers[1].begin(), servers[1].end()).c_str(),
                                                 ExeAddrGetPort(&s_peer.clientAddr))) {
        printf("FcDownloadBench: the peer named no servers\n");
        return 1;
    }
    if (!PutDataSet()) {
        printf("FcDownloadBench: the peer refused the data set\n");
        return 1;
    }
    u64 bytes = 0;
    for (unsigned n = 0; n < kFiles; ++n)
        bytes += FileBytes(n);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring root       = std::wstring(temp) + L"FcDownloadBench";
    std::wstring clientDir  = root + L"\\client";
    std::wstring bareDir    = root + L"\\bare";
    BenchRemoveFolder(clientDir);
    BenchRemoveFolder(bareDir);
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW(clientDir.c_str(), nullptr);
    CreateDirectoryW(bareDir.c_str(), nullptr);

    double bare   = BareRun(bareDir, server);
    double client = ClientRun(clientDir, ExeAddrGetPort(&s_peer.clientAddr));
    BenchRemoveFolder(clientDir);
    BenchRemoveFolder(bareDir);
    RemoveDirectoryW(root.c_str());
    Command("RESET");
    PeerControlClose(&s_peer);
    if (!bare || !client) {
        printf("FcDownloadBench: a run did not finish (client %.3f s, bare %.3f s)\n", client, bare);
        return 1;
    }
    printf("%u files, %.1f MiB\n", kFiles, double(bytes) / (1024.0 * 1024.0));
    printf("file client into the archive  %8.3f s  %8.1f MiB/s\n", client, double(bytes) / client / 1048576.0);
    printf("bare receive into plain files %8.3f s  %8.1f MiB/s\n", bare, double(bytes) / bare / 1048576.0);
    BenchReport("file client, per file", client, "bare receive, per file", bare, kFiles);
    printf("speed against the bare receive: %.2fx (goal at least 0.5x)\n", bare / client);
    return 0;
}
