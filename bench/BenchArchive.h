// BenchArchive: a scratch archive in a folder of its own under the temporary
// folder, the default archive for as long as it lives.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"

#include <stdio.h>
#include <string>
#include <windows.h>

struct BenchArchive {
    std::wstring folder;
    std::wstring path;
    HArchive     archive = nullptr;

    // A run starts from an empty archive, whatever an interrupted run left.
    explicit BenchArchive (const wchar_t * name, unsigned flags = FILE_OPEN_READ | FILE_OPEN_WRITE) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + name;
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\bench.arc";
        DeleteFileW(path.c_str());
        unsigned error = 0;
        archive        = FileArchiveOpen(path.c_str(), flags, &error, nullptr);
        if (archive)
            FileArchiveSetDefault(archive);
        else
            printf("%ls: no archive (error %u)\n", name, error);
    }

    ~BenchArchive () {
        if (archive) {
            FileArchiveSetDefault(nullptr);
            HandleClose(archive);
        }
        DeleteFileW(path.c_str());
        RemoveDirectoryW(folder.c_str());
    }

    BenchArchive (const BenchArchive &)             = delete;
    BenchArchive & operator= (const BenchArchive &) = delete;
};
