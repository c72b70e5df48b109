// BenchBareFiles: the bare reference of the download benchmarks: a plain socket that asks a file server for files and writes each whole to a plain file.
#pragma once

#include "Bench.h"

#include "Base/Os/Win32/Exe/Exe.h"

#include <map>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <winsock2.h>

typedef std::map<u32, std::vector<u8>> BenchFiles;

inline double BenchNow () {
    LARGE_INTEGER freq, count;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&count);
    return double(count.QuadPart) / double(freq.QuadPart);
}

// Removes the files of a folder, then the folder.
inline void BenchRemoveFolder (const std::wstring & folder) {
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

inline bool BenchRecvAll (SOCKET sock, void * out, unsigned bytes) {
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

// One server message: its 4-byte header {sequence, type, u16 length} and body.
inline bool BenchRecvMessage (SOCKET sock, u8 header[4], std::vector<u8> * body) {
    if (!BenchRecvAll(sock, header, 4))
        return false;
    unsigned length = (unsigned)(header[2] | header[3] << 8);
    if (length < 4)
        return false;
    body->resize(length - 4u);
    return body->empty() || BenchRecvAll(sock, body->data(), (unsigned)body->size());
}

// Connects with Nagle off and sends the client's opening; INVALID_SOCKET on failure.
inline SOCKET BenchBareConnect (const ExeAddr & server, const char * bench) {
    SOCKET      sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to   = {};
    to.sin_family      = AF_INET;
    to.sin_port        = htons((u_short)ExeAddrGetPort(&server));
    to.sin_addr.s_addr = server.address;
    if (connect(sock, (sockaddr *)&to, sizeof(to))) {
        printf("%s: bare connect failed\n", bench);
        closesocket(sock);
        return INVALID_SOCKET;
    }
    BOOL noDelay = TRUE;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, (const char *)&noDelay, sizeof(noDelay));
    u8 opening[21] = { 1, 0, 0, 0, 0, 0xF1, 0x00, 0x10, 0x00, 1 };
    send(sock, (const char *)opening, sizeof(opening), 0);
    return sock;
}

// Every request at once, 16 {file id, no delta base} pairs a message: nothing
// paces the bare side.
inline void BenchBareRequest (SOCKET sock, const std::vector<u32> & fileIds, u8 * seq) {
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

// Receives files until `count` are complete, each written to a plain file
// in the folder (and kept in files when given); the files completed.
inline size_t BenchBareRecvFiles (SOCKET sock, const std::wstring & folder, size_t count, BenchFiles * files) {
    u8              header[4];
    std::vector<u8> body;
    std::vector<u8> file;
    u32             fileId = 0, want = 0;
    size_t          received = 0;
    while (received < count && BenchRecvMessage(sock, header, &body)) {
        if (header[1] == 5 && body.size() >= 12) {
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
                if (files)
                    (*files)[fileId] = file;
                ++received;
            }
        }
    }
    return received;
}
