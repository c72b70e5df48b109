// ArchiveBench: the data archive on a disk file through the cached file layer.
// Small files stored with commits as they come and in batches, read back against plain files, a large open.
#include "Bench.h"

#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"

#include <stdio.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

const unsigned FILES       = 10000;
const unsigned OPEN_FILES  = 250000;

std::wstring s_folder;

double Now () {
    LARGE_INTEGER freq, t;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(freq.QuadPart);
}

// Sizes of 1 to 16 KiB, the same every run.
std::vector<unsigned> Sizes (unsigned count) {
    std::vector<unsigned> sizes(count);
    uint32_t x = 12345;
    for (unsigned i = 0; i < count; ++i) {
        x        = x * 1664525 + 1013904223;
        sizes[i] = 1024 + (x >> 8) % (15 * 1024 + 1);
    }
    return sizes;
}

void Fill (std::vector<u8> * data, unsigned seed) {
    for (size_t i = 0; i < data->size(); ++i)
        (*data)[i] = (u8)(seed * 31 + i * 7);
}

u64 TotalBytes (const std::vector<unsigned> & sizes) {
    u64 total = 0;
    for (unsigned s : sizes)
        total += s;
    return total;
}

void Line (const char * what, unsigned files, u64 bytes, double seconds) {
    printf("%-44s %10.0f files/s %9.1f MB/s  (%.3f s)\n", what, files / seconds, bytes / seconds / 1e6, seconds);
    fflush(stdout);
}

// Stores every file in a new archive, as they are (the figures are of bytes on
// disk). Committed as the file layer does it, whenever the writer is ready
// (a change made while a commit is in flight waits for the next), or
// batched: one commit at the end. The close waits for the last commit.
double Store (const wchar_t * path, const std::vector<unsigned> & sizes, bool batched) {
    DeleteFileW(path);
    HArchive archive = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!archive) {
        printf("cannot create %ls\n", path);
        exit(1);
    }
    ExeFileArchive * store = FileArchiveGetStore(archive);
    std::vector<u8>  data(16 * 1024);
    Fill(&data, 1);
    double t0 = Now();
    if (batched)
        ExeFileArchiveSetFlushMode(store, 0);
    for (unsigned i = 0; i < sizes.size(); ++i) {
        ExeFileStream * opened = nullptr;
        if (!ExeFileWrite(store, i + 1, 0, data.data(), sizes[i], EXE_FILE_WRITE_UNCOMPRESSED, &opened)) {
            printf("archive write failed\n");
            exit(1);
        }
        ExeFileClose(store, i + 1, 0, &opened);
    }
    if (batched)
        ExeFileArchiveSetFlushMode(store, 1);
    HandleClose(archive);
    return Now() - t0;
}

// Every stream read whole through the file layer, one after another.
double ReadArchive (const wchar_t * path, const std::vector<unsigned> & sizes) {
    double   t0      = Now();
    HArchive archive = FileArchiveOpen(path, FILE_OPEN_READ, nullptr, nullptr);
    if (!archive) {
        printf("archive open failed\n");
        exit(1);
    }
    ExeFileArchive * store = FileArchiveGetStore(archive);
    u64              sum   = 0;
    for (unsigned i = 0; i < sizes.size(); ++i) {
        ExeFileStream * opened = nullptr;
        unsigned        size   = 0;
        if (!ExeFileOpen(store, i + 1, 0, FILE_OPEN_READ, &opened)) {
            printf("archive read failed\n");
            exit(1);
        }
        const u8 * data = (const u8 *)ExeFileRead(store, i + 1, 0, &size, opened);
        if (size != sizes[i]) {
            printf("archive read failed\n");
            exit(1);
        }
        sum += data[size - 1];
        ExeFileReadRelease(data);
        ExeFileClose(store, i + 1, 0, &opened);
    }
    HandleClose(archive);
    BenchKeep(sum);
    return Now() - t0;
}

std::wstring PlainPath (unsigned i) {
    wchar_t name[32];
    swprintf(name, 32, L"\\plain\\%05u.dat", i);
    return s_folder + name;
}

void WritePlain (const std::vector<unsigned> & sizes) {
    CreateDirectoryW((s_folder + L"\\plain").c_str(), nullptr);
    std::vector<u8> data(16 * 1024);
    Fill(&data, 1);
    for (unsigned i = 0; i < sizes.size(); ++i) {
        HANDLE h = CreateFileW(PlainPath(i).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD  put;
        WriteFile(h, data.data(), sizes[i], &put, nullptr);
        CloseHandle(h);
    }
}

double ReadPlain (const std::vector<unsigned> & sizes) {
    double          t0 = Now();
    std::vector<u8> buffer(16 * 1024);
    u64             sum = 0;
    for (unsigned i = 0; i < sizes.size(); ++i) {
        HANDLE h = CreateFileW(PlainPath(i).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD  got = 0;
        if (h == INVALID_HANDLE_VALUE || !ReadFile(h, buffer.data(), sizes[i], &got, nullptr) || got != sizes[i]) {
            printf("plain read failed\n");
            exit(1);
        }
        CloseHandle(h);
        sum += buffer[got - 1];
    }
    BenchKeep(sum);
    return Now() - t0;
}

// Through HFile: every file opened (its read starts at once), read, closed;
// with `ahead`, that many files are opened before the first is read, so
// their reads overlap.
double ReadHandles (HArchive archive, const std::vector<unsigned> & sizes, unsigned ahead) {
    double             t0 = Now();
    std::vector<HFile> open(sizes.size(), nullptr);
    u64                sum = 0;
    auto               openFile = [&](unsigned i) {
        open[i] = archive ? FileOpenArchive(archive, i + 1, 0, FILE_OPEN_READ, nullptr)
                          : FileOpen(PlainPath(i).c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ, nullptr);
        if (!open[i]) {
            printf("HFile open failed\n");
            exit(1);
        }
    };
    for (unsigned i = 0; i < ahead && i < sizes.size(); ++i)
        openFile(i);
    for (unsigned i = 0; i < sizes.size(); ++i) {
        if (i + ahead < sizes.size())
            openFile(i + ahead);
        if (!open[i])
            openFile(i);
        unsigned     got  = 0;
        const u8 *   data = (const u8 *)FileRead(open[i], &got);
        if (got != sizes[i]) {
            printf("HFile read failed\n");
            exit(1);
        }
        sum += data[got - 1];
        FileReadRelease(open[i], data);
        HandleClose(open[i]);
    }
    BenchKeep(sum);
    return Now() - t0;
}

void RemovePlain (unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        DeleteFileW(PlainPath(i).c_str());
    RemoveDirectoryW((s_folder + L"\\plain").c_str());
}

} // namespace

int main () {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    s_folder = std::wstring(temp) + L"VdArchiveBench";
    CreateDirectoryW(s_folder.c_str(), nullptr);
    std::wstring arc = s_folder + L"\\files.arc";
    std::wstring big = s_folder + L"\\big.arc";

    std::vector<unsigned> sizes = Sizes(FILES);
    u64                   bytes = TotalBytes(sizes);
    printf("Archive: %u files of 1-16 KiB, %.1f MB\n", FILES, bytes / 1e6);

    Line("store, commit whenever the writer is ready", FILES, bytes, Store(arc.c_str(), sizes, false));
    Line("store, batched (one commit)", FILES, bytes, Store(arc.c_str(), sizes, true));

    WritePlain(sizes);
    // Warm both once so the comparison is of the code paths, not the cache.
    ReadArchive(arc.c_str(), sizes);
    ReadPlain(sizes);
    double archiveSeconds = 1e30, plainSeconds = 1e30;
    for (int run = 0; run < 3; ++run) {
        archiveSeconds = std::min(archiveSeconds, ReadArchive(arc.c_str(), sizes));
        plainSeconds   = std::min(plainSeconds, ReadPlain(sizes));
    }
    Line("read back from the archive (with its open)", FILES, bytes, archiveSeconds);
    Line("read back as plain files", FILES, bytes, plainSeconds);
    printf("%-44s ratio archive/plain time %.2f\n", "", archiveSeconds / plainSeconds);

    // The same through HFile: archive streams by id against plain files by path.
    HArchive archive = FileArchiveOpen(arc.c_str(), FILE_OPEN_READ, nullptr, nullptr);
    if (!archive) {
        printf("HFile archive open failed\n");
        return 1;
    }
    for (unsigned ahead : { 0u, 64u }) {
        ReadHandles(archive, sizes, ahead);
        ReadHandles(nullptr, sizes, ahead);
        double hArchive = 1e30, hPlain = 1e30;
        for (int run = 0; run < 3; ++run) {
            hArchive = std::min(hArchive, ReadHandles(archive, sizes, ahead));
            hPlain   = std::min(hPlain, ReadHandles(nullptr, sizes, ahead));
        }
        char what[64];
        snprintf(what, sizeof(what), "HFile read, archive streams (%u ahead)", ahead);
        Line(what, FILES, bytes, hArchive);
        snprintf(what, sizeof(what), "HFile read, plain files (%u ahead)", ahead);
        Line(what, FILES, bytes, hPlain);
        printf("%-44s ratio archive/plain time %.2f\n", "", hArchive / hPlain);
    }
    HandleClose(archive);
    RemovePlain(FILES);

    // Open time of a large archive: many small files, stored in one commit.
    std::vector<unsigned> small(OPEN_FILES, 100);
    double stored = Store(big.c_str(), small, true);
    printf("%-44s %.3f s\n", "build of the 250,000-entry archive", stored);
    double openSeconds = 1e30;
    for (int run = 0; run < 3; ++run) {
        double   t0     = Now();
        HArchive handle = FileArchiveOpen(big.c_str(), FILE_OPEN_READ, nullptr, nullptr);
        double   t      = Now() - t0;
        if (!handle) {
            printf("open failed\n");
            return 1;
        }
        HandleClose(handle);
        openSeconds = std::min(openSeconds, t);
    }
    printf("%-44s %.1f ms (%.0f ns per entry)\n", "open of a 250,000-entry archive", openSeconds * 1e3,
           openSeconds * 1e9 / OPEN_FILES);

    DeleteFileW(arc.c_str());
    DeleteFileW(big.c_str());
    RemoveDirectoryW(s_folder.c_str());
    return 0;
}
