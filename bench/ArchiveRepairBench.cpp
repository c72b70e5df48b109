// ArchiveRepairBench: the repair of a large damaged archive against a plain read of the same file.
// The repair opens it through the file layer, scans for its MFT and checks every stored stream.
//
// Usage: ArchiveRepairBench [megabytes]   (default 256; the archive is built in the temporary folder and deleted)
#include "Base/Rtl/Exe/ArcOpen.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Bench.h"

#include <stdlib.h>
#include <string>
#include <vector>

namespace {

// Fills a buffer with bytes that do not repeat from file to file.
void Fill (std::vector<uint8_t> & data, uint32_t seed) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        memcpy(&data[i], &x, 8);
    }
}

// Stored as they are, so the archive is as large as asked.
bool Store (ExeFileArchive * store, FileId fileId, const std::vector<uint8_t> & data, u32 bytes) {
    ExeFileStream * opened = nullptr;
    bool stored = ExeFileWrite(store, fileId, 0, data.data(), bytes, EXE_FILE_WRITE_UNCOMPRESSED, &opened);
    ExeFileClose(store, fileId, 0, &opened);
    return stored;
}

// Writes an archive of about `megabytes` MiB through the file layer: files
// of 1 to 128 KiB, committed in batches so that older MFT copies lie in free
// blocks as in a real archive, and a few files rewritten so some space is
// reused.
bool Build (const std::wstring & path, unsigned megabytes, unsigned * files) {
    DeleteFileW(path.c_str());
    HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!archive)
        return false;
    ExeFileArchive *     store = FileArchiveGetStore(archive);
    std::vector<uint8_t> data(128 * 1024);
    uint64_t             total = 0, target = (uint64_t)megabytes << 20;
    uint32_t             id    = 0;
    uint32_t             rng   = 12345;
    bool                 ok    = true;
    ExeFileArchiveSetFlushMode(store, 0);
    while (ok && total < target) {
        rng       = rng * 1103515245u + 12345;
        u32 bytes = 1024 + (rng >> 8) % (127 * 1024);
        Fill(data, ++id);
        ok &= Store(store, id, data, bytes);
        total += bytes;
        if (id % 256 == 0) {
            // Rewrites leave freed space behind for the next commit to reuse.
            for (uint32_t old = id - 255; old < id; old += 64)
                ok &= Store(store, old, data, bytes / 2);
            // Commits what is pending.
            ExeFileArchiveSetFlushMode(store, 0);
        }
    }
    ExeFileArchiveSetFlushMode(store, 1);
    HandleClose(archive);
    *files = id;
    return ok;
}

HANDLE OpenDisk (const std::wstring & path, bool writable) {
    return CreateFileW(path.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                       writable ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ReadAt (HANDLE disk, u64 offset, void * dest, u32 bytes) {
    OVERLAPPED ov = {};
    ov.Offset     = (DWORD)offset;
    ov.OffsetHigh = (DWORD)(offset >> 32);
    DWORD got     = 0;
    return ReadFile(disk, dest, bytes, &got, &ov) && got == bytes;
}

bool PatchHeader (const std::wstring & path, size_t at, u32 value) {
    HANDLE disk = OpenDisk(path, true);
    if (disk == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED ov = {};
    ov.Offset     = (DWORD)at;
    DWORD put     = 0;
    bool  ok      = WriteFile(disk, &value, sizeof(value), &put, &ov) && put == sizeof(value);
    CloseHandle(disk);
    return ok;
}

u64 ReadHeader64 (const std::wstring & path, size_t at) {
    u64    value = 0;
    HANDLE disk  = OpenDisk(path, false);
    if (disk != INVALID_HANDLE_VALUE) {
        ReadAt(disk, at, &value, sizeof(value));
        CloseHandle(disk);
    }
    return value;
}

u64 FileLength (const std::wstring & path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return ((u64)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

u64 s_lastDone, s_lastTotal;
void Progress (u64 done, u64 total) {
    s_lastDone  = done;
    s_lastTotal = total;
}

// A read-only open, as the program opens an archive: the repair happens in
// memory, so every run sees the same damaged file.
bool OpenReadOnly (const std::wstring & path) {
    HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ, nullptr, &Progress);
    if (!archive)
        return false;
    HandleClose(archive);
    return true;
}

// The whole file in reads of the repair's chunk size.
u64 ReadSequential (const std::wstring & path, std::vector<uint8_t> & buffer) {
    HANDLE disk   = OpenDisk(path, false);
    u64    length = FileLength(path);
    u64    sum    = 0;
    for (u64 at = 0; at < length; at += ARC_REPAIR_CHUNK) {
        u32 bytes = (u32)(length - at < ARC_REPAIR_CHUNK ? length - at : ARC_REPAIR_CHUNK);
        ReadAt(disk, at, buffer.data(), bytes);
        sum += buffer[0];
    }
    CloseHandle(disk);
    return sum;
}

void Line (const char * name, double seconds, double refSeconds, u64 bytes) {
    double mbs    = (double)bytes / 1048576.0 / seconds;
    double refMbs = (double)bytes / 1048576.0 / refSeconds;
    printf("%-40s %8.1f MB/s   %-18s %8.1f MB/s   ratio %5.2f\n", name, mbs, "sequential read", refMbs,
           refSeconds / seconds);
    fflush(stdout);
}

} // namespace

int main (int argc, char ** argv) {
    unsigned megabytes = argc > 1 ? (unsigned)atoi(argv[1]) : 256;
    if (!megabytes)
        megabytes = 256;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"VdArchiveRepairBench.dat";

    unsigned files = 0;
    if (!Build(path, megabytes, &files)) {
        printf("cannot build the archive\n");
        return 1;
    }
    u64 length = FileLength(path);
    printf("archive of %u files, %.1f MiB\n", files, (double)length / 1048576.0);

    std::vector<uint8_t> buffer(ARC_REPAIR_CHUNK);
    ReadSequential(path, buffer);       // the same cache state for all that follows
    double seq = BenchTime([&] { BenchKeep(ReadSequential(path, buffer)); }, 3);

    // What the file scan cannot do without: a CRC-32 over every byte.
    double crc = BenchTime([&] {
        u32 sum = 0;
        for (u64 at = 0; at < length; at += ARC_REPAIR_CHUNK)
            sum = CrcUpdate(sum, buffer.data(), ARC_REPAIR_CHUNK);
        BenchKeep(sum);
    }, 3);
    Line("CRC-32 alone (in memory)", crc, seq, length);

    // A repair asked for by the last session: the file scan alone.
    PatchHeader(path, 28, ArcHeader::FLAG_REPAIR_REQUESTED);
    bool   ok       = true;
    double fileScan = BenchTime([&] { ok &= OpenReadOnly(path); }, 3);
    Line("repair, file scan only", fileScan, seq, length);

    // The header's MFT lost: the scan for an MFT, then the file scan.
    u64 mftSize = ReadHeader64(path, 24) & 0xFFFFFFFF;
    PatchHeader(path, 24, 0);
    double full = BenchTime([&] { ok &= OpenReadOnly(path); }, 3);
    Line("repair, MFT scan and file scan", full, seq, length);
    PatchHeader(path, 24, (u32)mftSize);

    DeleteFileW(path.c_str());
    if (!ok || s_lastDone != s_lastTotal) {
        printf("repair failed\n");
        return 1;
    }
    return 0;
}
