// ArcOpen: opening an archive file, and creating a new archive over a file that holds none.
// The header, loading the MFT and the directory, and mending what they disagree on.
#include "Base/Rtl/Exe/ArcOpen.h"

#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Log.h"

#include <stdlib.h>
#include <string.h>

// How far a copy of the MFT found by the repair may place pieces that a
// truncation cut off. Anything below it keeps every sum of offset and size
// far from wrapping; the file scan drops those pieces anyway.
static const u64 CUT_PIECE_LIMIT = (u64)1 << 48;

//============================================================================
// MFT
//============================================================================
static bool ReadWait (ExeArchive * archive, u64 offset, void * buffer, u32 bytes) {
    return archive->disk.readWait(archive->disk.user, offset, buffer, bytes);
}

static bool MftReadChecked (ExeArchive * archive, u64 offset, u32 size, EArcPieceBound bound, u32 * generation) {
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    // The size is bounded by the file before it sizes anything.
    if (!ArcMftSizeIsValid(offset, size, archive->fileLength))
        return false;
    u32 count = size / ARC_ENTRY_BYTES;
    if (!entries.TryReserve(count))
        return false;

    const u32 reservedBytes = ARC_MIN_ENTRIES * ARC_ENTRY_BYTES;
    if (!ReadWait(archive, offset, entries.data, reservedBytes))
        return false;
    if (!ArcMftReservedIsValid(entries.data, offset, size))
        return false;
    ArcDescriptor descriptor;
    memcpy(&descriptor, &entries.data[INDEX_DESCRIPTOR], sizeof(descriptor));
    if (generation)
        *generation = descriptor.generation;

    if (size > reservedBytes && !ReadWait(archive, offset + reservedBytes, entries.data + ARC_MIN_ENTRIES,
                                          size - reservedBytes))
        return false;
    if (ArcMftCheck(entries.data, count) != entries.data[INDEX_MFT].crc)
        return false;
    u64 pieceLimit = bound == ARC_PIECES_IN_FILE ? archive->fileLength : CUT_PIECE_LIMIT;
    if (!ArcMftPiecesAreValid(entries.data, count, archive->m_blockSize, pieceLimit))
        return false;
    if (!ArcMftChainsAreValid(entries.data, count))
        return false;
    entries.count = count;
    return true;
}

bool ArcMftRead (ExeArchive * archive, u64 offset, u32 size, EArcPieceBound bound, u32 * generation) {
    // A half-read array must never be mistaken for an MFT.
    archive->m_entryArray.Clear();
    return MftReadChecked(archive, offset, size, bound, generation);
}

static bool AnyFileEntry (const ExeArchive * archive) {
    const ArcVec<ArcEntry> & entries = archive->m_entryArray;
    for (u32 i = INDEX_FIRST_FILE; i < entries.count; ++i)
        if (ArcEntryIsUsed(entries.data[i]))
            return true;
    return false;
}

//============================================================================
// Directory
//============================================================================
// The directory that entry 2 names, read and checked; the caller frees it.
// Null when it cannot be used (or memory for it cannot be had).
static ArcDirRecord * DirRead (ExeArchive * archive, u32 * count) {
    const ArcEntry & dir = archive->m_entryArray.data[INDEX_DIRECTORY];
    if (!dir.size || dir.extraBytes || dir.size % sizeof(ArcDirRecord))
        return nullptr;
    if (dir.offset > archive->fileLength || dir.size > archive->fileLength - dir.offset)
        return nullptr;
    ArcDirRecord * records = (ArcDirRecord *)malloc(dir.size);
    if (!records)
        return nullptr;
    if (!ReadWait(archive, dir.offset, records, dir.size) || !ArcDirIsValid(records, dir.size, dir.crc)) {
        free(records);
        return nullptr;
    }
    *count = dir.size / sizeof(ArcDirRecord);
    return records;
}

bool ArcDirIsLoadable (ExeArchive * archive) {
    if (!AnyFileEntry(archive))
        return true;
    u32            count;
    ArcDirRecord * records = DirRead(archive, &count);
    free(records);
    return records != nullptr;
}

//============================================================================
// Mending after a load
//============================================================================
// Every further stream belongs to the one file whose chain reaches it. A
// chain that runs into an unused entry, into another file's first stream or
// into a stream another chain already holds is cut there, so that freeing
// one file can never free a piece of another or put an index on the free
// list twice. Further streams that no chain reaches then belong to nobody
// and are freed.
static bool MendChains (ExeArchive * archive, bool * mended) {
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    u32                count   = entries.count;
    u8 *               reached = (u8 *)calloc(count ? count : 1, 1);
    if (!reached)
        return false;
    for (u32 first = INDEX_FIRST_FILE; first < count; ++first) {
        if (!ArcEntryIsFirstStream(entries.data[first]))
            continue;
        // A stream number stands once in a file: readers find the first
        // entry that has it, so a later one is taken out of the chain.
        u8 streams[256 / 8] = {};
        streams[entries.data[first].stream / 8] |= (u8)(1 << entries.data[first].stream % 8);
        for (u32 prev = first, next; (next = entries.data[prev].nextStream) != 0; ) {
            const ArcEntry & entry = entries.data[next];
            if (!ArcEntryIsUsed(entry) || ArcEntryIsFirstStream(entry) || reached[next]) {
                LogPrint(LOG_ERROR, "Entry %u links to entry %u outside its file", prev, next);
                entries.data[prev].nextStream = 0;
                *mended                       = true;
                break;
            }
            u8 bit = (u8)(1 << entry.stream % 8);
            if (streams[entry.stream / 8] & bit) {
                LogPrint(LOG_ERROR, "Entry %u repeats stream %u of its file", next, entry.stream);
                entries.data[prev].nextStream = entry.nextStream;
                *mended                       = true;
                continue;
            }
            streams[entry.stream / 8] |= bit;
            reached[next] = 1;
            prev          = next;
        }
    }
    for (u32 i = INDEX_FIRST_FILE; i < count && i < entries.count; ++i) {
        ArcEntry & entry = entries.data[i];
        if (!ArcEntryIsUsed(entry) || ArcEntryIsFirstStream(entry) || reached[i])
            continue;
        LogPrint(LOG_ERROR, "Entry %u belongs to no file", i);
        // Alone: what it links to may be another file's stream.
        entry.nextStream = 0;
        ArcEntryFreeStreams(archive, i);
        *mended = true;
    }
    free(reached);
    return true;
}

u32 * ArcEntryPrevMap (const ExeArchive * archive) {
    const ArcVec<ArcEntry> & entries = archive->m_entryArray;
    u32 *                    prev    = (u32 *)calloc(entries.count ? entries.count : 1, sizeof(u32));
    if (!prev)
        return nullptr;
    for (u32 i = INDEX_FIRST_FILE; i < entries.count; ++i)
        if (ArcEntryIsUsed(entries.data[i]) && entries.data[i].nextStream)
            prev[entries.data[i].nextStream] = i;
    return prev;
}

u32 ArcFileDrop (ExeArchive * archive, u32 index, const u32 * prevMap) {
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    // Chains were checked to end and cut where two met, so the walk back ends.
    u32 first = index;
    while (first && !ArcEntryIsFirstStream(entries.data[first]))
        first = prevMap[first];
    if (!first) {
        entries.data[index].nextStream = 0;
        ArcEntryFreeStreams(archive, index);
        return 0;
    }
    ArcDirRemoveIndex(archive, first);
    ArcEntryFreeStreams(archive, first);
    return first;
}

// A trailer can never be longer than its piece; a reader that trusted such
// an entry would read before the piece's start. The file goes.
static bool DropImpossibleTrailers (ExeArchive * archive, bool * mended) {
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    u32 *              prev    = nullptr;
    for (u32 i = INDEX_FIRST_FILE; i < entries.count; ++i) {
        const ArcEntry & entry = entries.data[i];
        if (!ArcEntryIsUsed(entry) || entry.extraBytes <= entry.size)
            continue;
        if (!prev && !(prev = ArcEntryPrevMap(archive)))
            return false;
        LogPrint(LOG_ERROR, "Entry %u has a trailer longer than its piece", i);
        ArcFileDrop(archive, i, prev);
        *mended = true;
    }
    free(prev);
    return true;
}

// Walks the indices the directory names and the used first-stream entries
// together, in ascending order, and mends each index that only one of them
// knows.
static void MendDirectory (ExeArchive * archive, bool * mended) {
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    for (u32 i = INDEX_HEADER; i < entries.count || i < archive->m_mftArray.count; ++i) {
        bool named = ArcDirRefCount(archive, i) != 0;
        bool file  = i >= INDEX_FIRST_FILE && i < entries.count && ArcEntryIsFirstStream(entries.data[i]);
        if (named && !file) {
            LogPrint(LOG_ERROR, "Entry %u exists in directory but not mft", i);
            ArcDirRemoveIndex(archive, i);
            *mended = true;
        }
        else if (file && !named) {
            LogPrint(LOG_ERROR, "Entry %u exists in mft but not directory", i);
            ArcEntryFreeStreams(archive, i);
            *mended = true;
        }
    }
}

bool ArcMftAdopt (ExeArchive * archive, bool * mended) {
    *mended = false;
    ArcVec<ArcEntry> & entries = archive->m_entryArray;

    // The directory first: a failure must leave nothing half adopted.
    ArcDirRecord   none        = { FILE_ID_UNUSED, 0 };
    ArcDirRecord * records     = &none;
    u32            recordCount = 0;
    if (AnyFileEntry(archive) && !(records = DirRead(archive, &recordCount)))
        return false;

    // Records that name no possible file entry are dropped by the adoption;
    // they count as mended.
    for (u32 r = 0; r < recordCount; ++r)
        if (records[r].fileId != FILE_ID_UNUSED
            && (records[r].mftIndex < INDEX_FIRST_FILE || records[r].mftIndex >= entries.count))
            *mended = true;

    // The descriptor's last word and entries 4..15 are always zero: whatever
    // stands in them names no file's piece, and a commit must not write it back.
    ArcDescriptor descriptor;
    memcpy(&descriptor, &entries.data[INDEX_DESCRIPTOR], sizeof(descriptor));
    if (descriptor.zero2) {
        LogPrint(LOG_ERROR, "Archive MFT descriptor has a nonzero last word: cleared");
        descriptor.zero2 = 0;
        memcpy(&entries.data[INDEX_DESCRIPTOR], &descriptor, sizeof(descriptor));
        *mended = true;
    }
    static const ArcEntry zero = {};
    for (u32 i = INDEX_MFT + 1; i < INDEX_FIRST_FILE; ++i) {
        if (!memcmp(&entries.data[i], &zero, sizeof(zero)))
            continue;
        LogPrint(LOG_ERROR, "Reserved entry %u is not empty: cleared", i);
        entries.data[i] = zero;
        *mended         = true;
    }

    // An unused entry holds nothing: whatever stands in it must not keep
    // blocks from the free space. A used one keeps only the flags that have
    // a meaning, and an empty stream has no piece, so no offset either.
    for (u32 i = INDEX_FIRST_FILE; i < entries.count; ++i) {
        ArcEntry & entry = entries.data[i];
        if (!ArcEntryIsUsed(entry)) {
            memset(&entry, 0, sizeof(ArcEntry));
            continue;
        }
        if (entry.flags & ~ArcEntry::FLAG_RESERVED) {
            LogPrint(LOG_ERROR, "Entry %u has unknown flags 0x%x: cleared", i, entry.flags);
            entry.flags &= ArcEntry::FLAG_RESERVED;
            *mended = true;
        }
        if (!entry.size && entry.offset) {
            LogPrint(LOG_ERROR, "Entry %u is empty but has an offset: cleared", i);
            entry.offset = 0;
            *mended      = true;
        }
    }

    bool ok = ArcSpaceRebuild(archive) && ArcDirAdopt(archive, records, recordCount);
    if (records != &none)
        free(records);
    if (!ok)
        return false;
    ArcEntryCollectFree(archive);
    if (!MendChains(archive, mended) || !DropImpossibleTrailers(archive, mended))
        return false;
    MendDirectory(archive, mended);
    return true;
}

//============================================================================
// Creating
//============================================================================
static bool Create (ExeArchive * archive) {
    ArcObjectReset(archive);
    archive->m_blockSize = ArcHeader::BLOCK_SIZE;

    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    entries.Reserve(ARC_MIN_ENTRIES);
    memset(entries.data, 0, ARC_MIN_ENTRIES * sizeof(ArcEntry));
    entries.count = ARC_MIN_ENTRIES;
    ArcDescriptor descriptor = {};
    descriptor.signature     = ArcDescriptor::SIGNATURE;
    descriptor.entryCount    = ARC_MIN_ENTRIES;
    memcpy(&entries.data[INDEX_DESCRIPTOR], &descriptor, sizeof(descriptor));
    for (unsigned i = INDEX_HEADER; i <= INDEX_MFT; ++i)
        entries.data[i].flags = ArcEntry::FLAG_RESERVED;

    ArcHeaderInit(&archive->m_context);
    archive->m_context.flags = ArcHeader::FLAG_MODIFICATION_IN_PROGRESS;

    ArcEntry & header = entries.data[INDEX_HEADER];
    header.offset     = ArcSpaceAlloc(archive, ArcHeader::HEADER_SIZE);
    header.size       = ArcHeader::HEADER_SIZE;
    ASSERT(IsFixedLocation(INDEX_HEADER) && header.offset == 0);
    if (!archive->disk.writeWait(archive->disk.user, 0, &archive->m_context, ArcHeader::HEADER_SIZE)) {
        LogPrint(LOG_ERROR, "Archive header could not be written");
        return false;
    }

    const ArcDirRecord none = { FILE_ID_UNUSED, 0 };
    if (!ArcDirAdopt(archive, &none, 0))
        MemOutOfMemory(__FILE__, __LINE__);
    archive->m_dirty = true;
    ArcCommit(archive);
    return true;
}

//============================================================================
// Opening
//============================================================================
enum EOpen {
    OPEN_LOADED,        // the archive is open
    OPEN_EMPTY,         // nothing in the file can be loaded: a writable open creates an archive
    OPEN_REFUSED,       // the file is not ours (or cannot be read): it is left alone
};

// Puts the mended state on disk at once, as a fresh commit.
static void CommitRepair (ExeArchive * archive) {
    if (!archive->writable)
        return;
    ArcMarkModified(archive);
    ArcCommit(archive);
}

static EOpen OpenExisting (ExeArchive * archive) {
    u64 fileLength = archive->fileLength;
    ArcHeader header;
    if (fileLength && !ReadWait(archive, 0, &header, fileLength < sizeof(header) ? (u32)fileLength : sizeof(header))) {
        LogPrint(LOG_ERROR, "Archive header could not be read");
        return OPEN_REFUSED;
    }
    // Too short to hold a header. Empty, or the start of a header whose first
    // write was cut off: nothing is lost by a new archive. Any other bytes
    // are someone else's, however few.
    if (fileLength < ArcHeader::HEADER_SIZE) {
        if (ArcHeaderCouldBegin(&header, (unsigned)fileLength))
            return OPEN_EMPTY;
        LogPrint(LOG_ERROR, "Archive file is not an archive: left as it is");
        return OPEN_REFUSED;
    }
    // Someone else's file, or a wrong path: never overwrite it.
    if (memcmp(header.magic, ARC_MAGIC, sizeof(ARC_MAGIC))) {
        LogPrint(LOG_ERROR, "Archive file is not an archive: left as it is");
        return OPEN_REFUSED;
    }

    // Ours, but bytes 0..11 are damaged: every archive we create has blocks
    // of 512 bytes, so the scan can still look for its MFT. A writable open
    // that finds one writes a new header.
    bool headerValid = ArcHeaderIsValid(header, fileLength);
    if (!headerValid) {
        LogPrint(LOG_ERROR, "Archive header is damaged");
        u64 mftOffset = header.mftOffset;
        u32 mftSize   = header.mftSize;
        u32 flags     = header.flags;
        ArcHeaderInit(&header);
        header.mftOffset = mftOffset;
        header.mftSize   = mftSize;
        header.flags     = flags;
    }
    archive->m_blockSize = header.blockSize;

    bool repairRequested = (header.flags & ArcHeader::FLAG_REPAIR_REQUESTED) != 0;
    // Both known bits are acted on here, and bits no version defines are
    // never written back: every commit rewrites the flags from this copy.
    bool unknownFlags = (header.flags & ~(u32)ArcHeader::FLAG_KNOWN) != 0;
    if (unknownFlags)
        LogPrint(LOG_ERROR, "Archive header has unknown flags 0x%x: cleared", header.flags);
    header.flags = 0;
    archive->m_context = header;

    bool mended = false;
    bool loaded = headerValid && ArcMftRead(archive, header.mftOffset, header.mftSize, ARC_PIECES_IN_FILE, nullptr)
        && ArcMftAdopt(archive, &mended);
    if (loaded && !repairRequested) {
        if (mended || unknownFlags)
            CommitRepair(archive);
        return OPEN_LOADED;
    }

    // A requested repair follows an Error its reader logged; an archive
    // found corrupt here is refused as it is, which is this Error.
    LogPrint(loaded ? LOG_PERF : LOG_ERROR, "Repairing corrupt archive");
    if (!loaded)
        ArcObjectReset(archive);
    if (!ArcRepair(archive, !loaded))
        return OPEN_EMPTY;
    if (archive->writable && !headerValid
        && !archive->disk.writeWait(archive->disk.user, 0, &archive->m_context, ArcHeader::MUTABLE_OFFSET)) {
        LogPrint(LOG_ERROR, "Archive header could not be written");
        return OPEN_REFUSED;
    }
    CommitRepair(archive);
    return OPEN_LOADED;
}

ExeArchive * ExeArchiveOpen (u64 fileLength, bool writable, const ArcDisk * disk, ArcProgressProc progress) {
    ExeArchive * archive = ArcObjectCreate(fileLength, writable, disk, progress);
    switch (OpenExisting(archive)) {
        case OPEN_LOADED:
            return archive;
        case OPEN_EMPTY:
            // Its files, if it held any, can be fetched again.
            if (writable && Create(archive))
                return archive;
            break;
        case OPEN_REFUSED:
            break;
    }
    ArcObjectDestroy(archive);
    return nullptr;
}

//============================================================================
// Stream trailers
//============================================================================
bool ArcTrailerIsSound (const void * trailer, unsigned extraBytes, u32 size, u32 * expandedSize) {
    *expandedSize = 0;
    if (extraBytes > size)
        return false;
    u32 expanded = 0;
    switch (ArcTrailerParse(trailer, extraBytes, &expanded)) {
        case ARC_TRAILER_PLAIN:
            return true;
        case ARC_TRAILER_COMPRESSED:
            // The decompressor needs room for at least the data it is given,
            // and nothing we write expands beyond what the compressor takes.
            if (expanded < size - extraBytes || expanded > CMP_MAX_SOURCE_BYTES)
                return false;
            *expandedSize = expanded;
            return true;
        case ARC_TRAILER_CORRUPT:
        case ARC_TRAILER_UNKNOWN:
            return false;
    }
    return false;
}
