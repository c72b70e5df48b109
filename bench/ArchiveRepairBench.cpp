// ArchiveRepairBench: the repair of a large damaged archive (the scan for its MFT and the check of every stored stream) against a plain sequential read of the same file.
//
// Usage: ArchiveRepairBench [megabytes]   (default 256; the archive is built in the temporary folder and deleted)
#include "Base/Os/Win32/OsDisk.h"
#include "Base/Rtl/Exe/ArcOpen.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ExeArchive.h"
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

// Writes an archive of about `megabytes` MiB: files of 1 to 128 KiB,
// committed in batches so that older MFT copies lie in free blocks as in a
// real archive, and a few files rewritten so some space is reused.
bool Build (const std::wstring & path, unsigned megabytes, unsigned * files) {
    DeleteFileW(path.c_str());
    ArcDiskFile * file = ArcDiskFileOpen(path.c_str(), true, nullptr, nullptr);
    if (!file)
        return false;
    ExeArchive *         arc = file->archive;
    std::vector<uint8_t> data(128 * 1024);
    uint64_t             total = 0, target = (uint64_t)megabytes << 20;
    uint32_t             id    = 0;
    uint32_t             rng   = 12345;
    ExeArchiveSetAutoCommit(arc, 0);
    while (total < target) {
        rng       = rng * 1103515245u + 12345;
        u32 bytes = 1024 + (rng >> 8) % (127 * 1024);
        Fill(data, ++id);
        ExeArchiveWriteStream(arc, id, 0, data.data(), bytes, 0);
        total += bytes;
        if (id % 256 == 0) {
            // Rewrites leave freed space behind for the next commit to reuse.
            for (uint32_t old = id - 255; old < id; old += 64)
                ExeArchiveWriteStream(arc, old, 0, data.data(), bytes / 2, 0);
            ExeArchiveSetAutoCommit(arc, 0);
        }
    }
    ExeArchiveSetAutoCommit(arc, 1);
    ArcDiskFileClose(file);
    *files = id;
    return true;
}

bool PatchHeader (const std::wstring & path, size_t at, u32 value) {
    OsDisk * disk = OsDiskOpen(path.c_str(), true, nullptr);
    if (!disk)
        return false;
    bool ok = OsDiskWrite(disk, at, &value, sizeof(value));
    OsDiskClose(disk);
    return ok;
}

u64 ReadHeader64 (const std::wstring & path, size_t at) {
    u64      value = 0;
    OsDisk * disk  = OsDiskOpen(path.c_str(), false, nullptr);
    if (disk) {
        OsDiskRead(disk, at, &value, sizeof(value));
        OsDiskClose(disk);
    }
    return value;
}

u64 s_lastDone, s_lastTotal;
void Progress (u64 done, u64 total) {
    s_lastDone  = done;
    s_lastTotal = total;
}

// A read-only open: the repair happens in memory, so every run sees the
// same damaged file.
bool OpenReadOnly (const std::wstring & path) {
    ArcDiskFile * file = ArcDiskFileOpen(path.c_str(), false, &Progress, nullptr);
    if (!file)
        return false;
    ArcDiskFileClose(file);
    return true;
}

// The whole file in reads of the repair's chunk size.
u64 ReadSequential (const std::wstring & path, std::vector<uint8_t> & buffer) {
    OsDisk * disk   = OsDiskOpen(path.c_str(), false, nullptr);
    u64      length = OsDiskGetLength(disk);
    u64      sum    = 0;
    for (u64 at = 0; at < length; at += ARC_REPAIR_CHUNK) {
        u32 bytes = (u32)(length - at < ARC_REPAIR_CHUNK ? length - at : ARC_REPAIR_CHUNK);
        OsDiskRead(disk, at, buffer.data(), bytes);
        sum += buffer[0];
    }
    OsDiskClose(disk);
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
    OsDisk * disk   = OsDiskOpen(path.c_str(), false, nullptr);
    u64      length = OsDiskGetLength(disk);
    OsDiskClose(disk);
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
