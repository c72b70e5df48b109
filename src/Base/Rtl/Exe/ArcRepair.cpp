// ArcRepair: mending a damaged archive.
// A scan of the whole file for the newest intact MFT, then a check of every stored stream; failing files go.
#include "Base/Rtl/Exe/ArcOpen.h"

#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Log.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

u64 ArcRepairMftSteps (u64 fileLength, bool scanMft) {
    return scanMft ? (fileLength + ARC_REPAIR_CHUNK - 1) / ARC_REPAIR_CHUNK : 0;
}

u64 ArcRepairFileSteps (u64 fileLength) {
    u64 chunks = (fileLength + ARC_REPAIR_CHUNK - 1) / ARC_REPAIR_CHUNK;
    return chunks > ARC_REPAIR_MIN_FILE_STEPS ? chunks : ARC_REPAIR_MIN_FILE_STEPS;
}

namespace {

struct Repair {
    ExeArchive * archive;
    u8 *         chunk;         // ARC_REPAIR_CHUNK bytes, or the whole file when it is shorter
    u8 *         trailer;       // the largest trailer an entry can name
    u32 *        prevEntry;     // per entry, the entry whose chain names it; built when first needed
    u64          windowOffset;  // file bytes that `chunk` holds for the file scan
    u32          windowBytes;
    u64          mftSteps;
    u64          fileSteps;
};

enum { TRAILER_MAX = 0xFFFF };

} // namespace

static void Report (const Repair & r, u64 done) {
    if (r.archive->progress)
        r.archive->progress(done, r.mftSteps + r.fileSteps);
}

static bool ReadWait (ExeArchive * archive, u64 offset, void * buffer, u32 bytes) {
    return archive->disk.readWait(archive->disk.user, offset, buffer, bytes);
}

//============================================================================
// MFT scan
//============================================================================
// A descriptor as the scan recognises one, before anything else is checked.
static bool LooksLikeDescriptor (const u8 * bytes, ArcDescriptor * descriptor) {
    memcpy(descriptor, bytes, sizeof(*descriptor));
    return descriptor->signature == ArcDescriptor::SIGNATURE && descriptor->zero == 0
        && descriptor->entryCount >= ARC_MIN_ENTRIES;
}

static bool ScanMft (Repair & r) {
    ExeArchive * archive = r.archive;
    u64          length  = archive->fileLength;
    u32          block   = archive->m_blockSize;

    bool found          = false;
    u64  keptOffset     = 0;
    u32  keptSize       = 0;
    u32  keptGeneration = 0;
    for (u64 step = 0; step < r.mftSteps; ++step) {
        Report(r, step);
        u64 offset = step * ARC_REPAIR_CHUNK;
        u32 bytes  = (u32)(length - offset < ARC_REPAIR_CHUNK ? length - offset : ARC_REPAIR_CHUNK);
        if (!ReadWait(archive, offset, r.chunk, bytes)) {
            LogPrint(LOG_ERROR, "Archive repair could not read 0x%llx", (unsigned long long)offset);
            continue;
        }
        for (u32 pos = 0; pos + sizeof(ArcDescriptor) <= bytes; pos += block) {
            ArcDescriptor descriptor;
            if (!LooksLikeDescriptor(r.chunk + pos, &descriptor))
                continue;
            // A copy that could not replace the one kept need not be loaded:
            // only a later generation ever replaces it.
            if (found && !ArcGenerationIsNewer(descriptor.generation, keptGeneration))
                continue;
            u64 size = (u64)descriptor.entryCount * ARC_ENTRY_BYTES;
            if (size > 0xFFFFFFFF)
                continue;
            u32 generation;
            if (!ArcMftRead(archive, offset + pos, (u32)size, ARC_PIECES_MAY_BE_CUT, &generation)
                || !ArcDirIsLoadable(archive))
                continue;
            found          = true;
            keptOffset     = offset + pos;
            keptSize       = (u32)size;
            keptGeneration = generation;
        }
    }
    archive->m_entryArray.Clear();
    if (!found) {
        LogPrint(LOG_ERROR, "Archive repair found no MFT");
        return false;
    }

    // The candidates were only checked; the one kept is loaded for good.
    bool mended;
    if (!ArcMftRead(archive, keptOffset, keptSize, ARC_PIECES_MAY_BE_CUT, nullptr) || !ArcMftAdopt(archive, &mended)) {
        ArcObjectReset(archive);
        return false;
    }
    archive->m_context.mftOffset = keptOffset;
    archive->m_context.mftSize   = keptSize;
    return true;
}

//============================================================================
// File scan
//============================================================================
// The `bytes` file bytes at the offset (at most one chunk, inside the file).
// Pieces are taken in file order, so one read of a whole chunk serves every
// small piece that follows in it: a read per piece costs far more than the
// bytes it brings.
static const u8 * ReadThrough (Repair & r, u64 offset, u32 bytes) {
    if (offset >= r.windowOffset && offset - r.windowOffset + bytes <= r.windowBytes)
        return r.chunk + (offset - r.windowOffset);
    u64 left = r.archive->fileLength - offset;
    u32 want = left < ARC_REPAIR_CHUNK ? (u32)left : ARC_REPAIR_CHUNK;
    r.windowBytes = 0;
    if (!ReadWait(r.archive, offset, r.chunk, want))
        return nullptr;
    r.windowOffset = offset;
    r.windowBytes  = want;
    return r.chunk;
}

// The stored bytes of a used entry match its check, lie in the file and end
// in a trailer that this version or a later one can read (note 3).
static bool PieceIsSound (Repair & r, const ArcEntry & entry) {
    ExeArchive * archive = r.archive;
    if (!entry.size)
        return entry.crc == 0 && entry.extraBytes == 0;
    if (entry.extraBytes > entry.size)
        return false;
    if (entry.offset > archive->fileLength || entry.size > archive->fileLength - entry.offset)
        return false;

    u32 crc          = 0;
    u32 trailerStart = entry.size - entry.extraBytes;
    for (u32 done = 0; done < entry.size; ) {
        u32        part  = entry.size - done < ARC_REPAIR_CHUNK ? entry.size - done : ARC_REPAIR_CHUNK;
        const u8 * bytes = ReadThrough(r, entry.offset + done, part);
        if (!bytes)
            return false;
        crc = CrcUpdate(crc, bytes, part);
        // The trailer can straddle two parts.
        if (done + part > trailerStart) {
            u32 from = done > trailerStart ? done : trailerStart;
            memcpy(r.trailer + (from - trailerStart), bytes + (from - done), done + part - from);
        }
        done += part;
    }
    if (crc != entry.crc)
        return false;
    u32 expanded;
    if (ArcTrailerIsSound(r.trailer, entry.extraBytes, entry.size, &expanded))
        return true;
    return ArcTrailerParse(r.trailer, entry.extraBytes, &expanded) == ARC_TRAILER_UNKNOWN;
}

static void DropFile (Repair & r, u32 index) {
    if (!r.prevEntry) {
        r.prevEntry = ArcEntryPrevMap(r.archive);
        if (!r.prevEntry)
            MemOutOfMemory(__FILE__, __LINE__);
    }
    u32 first = ArcFileDrop(r.archive, index, r.prevEntry);
    if (first)
        LogPrint(LOG_ERROR, "Entry %u is damaged: removing the file of entry %u", index, first);
    else
        LogPrint(LOG_ERROR, "Entry %u is damaged and belongs to no file", index);
}

static void ScanFiles (Repair & r) {
    ArcVec<ArcEntry> & entries = r.archive->m_entryArray;
    ArcVec<u32>        order;
    for (u32 i = INDEX_FIRST_FILE; i < entries.count; ++i)
        if (ArcEntryIsUsed(entries.data[i]))
            order.Push(i);
    // In file order, so that the reads run front to back. Which files fail
    // does not depend on the order: each piece is judged on its own.
    std::sort(order.data, order.data + order.count,
              [&entries](u32 a, u32 b) { return entries.data[a].offset < entries.data[b].offset; });
    r.windowBytes = 0;

    u64 used     = order.count;
    u64 reported = 0;
    for (u32 done = 0; done < order.count; ++done) {
        while (reported < r.fileSteps && done * r.fileSteps >= reported * used)
            Report(r, r.mftSteps + reported++);
        // A file dropped before took all its entries with it.
        u32 index = order.data[done];
        if (index >= entries.count || !ArcEntryIsUsed(entries.data[index]))
            continue;
        ArcEntry entry = entries.data[index];
        if (!PieceIsSound(r, entry))
            DropFile(r, index);
    }
    order.Free();
}

//============================================================================
// Repair
//============================================================================
bool ArcRepair (ExeArchive * archive, bool scanMft) {
    Repair r    = {};
    r.archive   = archive;
    r.mftSteps  = ArcRepairMftSteps(archive->fileLength, scanMft);
    r.fileSteps = ArcRepairFileSteps(archive->fileLength);
    // No read goes past the end of the file, so a small file needs no
    // buffer of a whole chunk.
    u32 chunkBytes = archive->fileLength < ARC_REPAIR_CHUNK ? (u32)archive->fileLength : ARC_REPAIR_CHUNK;
    r.chunk     = (u8 *)MEM_ALLOC(chunkBytes ? chunkBytes : 1);
    r.trailer   = (u8 *)MEM_ALLOC(TRAILER_MAX);

    bool ok = !scanMft || ScanMft(r);
    if (ok)
        ScanFiles(r);
    // Also after a failure: whoever shows the progress learns it is over.
    Report(r, r.mftSteps + r.fileSteps);

    free(r.prevEntry);
    MemFree(r.trailer);
    MemFree(r.chunk);
    return ok;
}
