// ExeArchive: the operations on an open archive.
// Finding, reading and writing streams, links and removal, listing.
#include "Base/Rtl/Exe/ArcEngine.h"

#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Log.h"

#include <string.h>

//============================================================================
// Streams
//============================================================================
unsigned ExeArchiveFindStream (ExeArchive * archive, FileId fileId, unsigned stream) {
    ASSERT(archive);
    unsigned first = ArcDirFind(archive, fileId);
    return first ? ArcEntryFindStream(archive, first, stream) : 0;
}

bool ExeArchiveGetStreamInfo (ExeArchive * archive, FileId fileId, unsigned stream, unsigned * mftIndex,
                              u32 * size, unsigned * extraBytes) {
    unsigned index = ExeArchiveFindStream(archive, fileId, stream);
    if (!index)
        return false;
    const ArcEntry & entry = archive->m_entryArray[index];
    if (mftIndex)
        *mftIndex = index;
    if (size)
        *size = entry.size;
    if (extraBytes)
        *extraBytes = entry.extraBytes;
    return true;
}

bool ExeArchiveReadStream (ExeArchive * archive, unsigned mftIndex, void * buffer, u32 * crc) {
    ASSERT(archive);
    ASSERT(mftIndex >= INDEX_FIRST_FILE && mftIndex < archive->m_entryArray.count);
    const ArcEntry & entry = archive->m_entryArray.data[mftIndex];
    ASSERT(entry.size);
    if (crc)
        *crc = entry.crc;
    return archive->disk.readActive(archive->disk.user, entry.offset, buffer, entry.size) != ARC_IO_FAILED;
}

// A data write that failed leaves the stream as it was: its old piece is
// still intact (freed pieces wait for a commit before reuse), so the entry
// takes it back, and an entry or id made for this write goes again.
static void UndoWrite (ExeArchive * archive, FileId fileId, unsigned index, const ArcEntry & old, bool oldFreed,
                       bool newFile, bool newStream) {
    ArcEntry & entry = archive->m_entryArray.data[index];
    // The new blocks were never named on disk: reusable at once.
    ArcSpaceRelease(archive, entry.offset, ArcRoundUp(entry.size, archive->m_blockSize));
    if (oldFreed) {
        ArcFreeRange range = archive->m_pending.Pop();
        ASSERT(range.offset == old.offset);
    }
    if (newFile) {
        entry.size = 0;
        unsigned first = ArcDirRemove(archive, fileId);
        ASSERT(first == index);
        ArcEntryFreeStreams(archive, first);
    }
    else if (newStream) {
        unsigned   first = ArcDirFind(archive, fileId);
        ArcEntry & head  = archive->m_entryArray.data[first];
        ASSERT(head.nextStream == index);
        head.nextStream  = entry.nextStream;
        entry.nextStream = 0;
        entry.size       = 0;
        ArcEntryFreeStreams(archive, index);
    }
    else
        entry = old;
}

unsigned ExeArchiveWriteStream (ExeArchive * archive, FileId fileId, unsigned stream, const void * data, u32 size,
                                unsigned extraBytes) {
    ASSERT(archive);
    ASSERT(archive->writable);
    ASSERT(fileId != FILE_ID_UNUSED);
    ASSERT(stream <= 0xFF);
    ASSERT(extraBytes <= size && extraBytes <= 0xFFFF);
    ASSERT(data || !size);

    if (!archive->m_dirty)
        ArcMarkModified(archive);

    bool     newFile   = false;
    bool     newStream = false;
    unsigned index;
    unsigned first = ArcDirFind(archive, fileId);
    if (!first) {
        index = ArcEntryAlloc(archive, 0, stream);
        ArcDirAdd(archive, fileId, index);
        newFile = true;
    }
    else if (!(index = ArcEntryFindStream(archive, first, stream))) {
        index     = ArcEntryAlloc(archive, first, stream);
        newStream = true;
    }

    ArcEntry old      = archive->m_entryArray.data[index];
    bool     oldFreed = old.size != 0;
    if (oldFreed)
        ArcSpaceFree(archive, old.offset, old.size);
    ArcEntry & entry  = archive->m_entryArray.data[index];
    entry.extraBytes  = (u16)extraBytes;
    entry.size        = size;
    entry.offset      = size ? ArcSpaceAlloc(archive, size) : 0;
    entry.crc         = size ? CrcUpdate(0, data, size) : 0;

    if (size && archive->disk.write(archive->disk.user, entry.offset, data, size) == ARC_IO_FAILED) {
        LogPrint(LOG_ERROR, "Archive write of file 0x%x stream 0x%x failed", fileId, stream);
        UndoWrite(archive, fileId, index, old, oldFreed, newFile, newStream);
        return 0;
    }

    ArcCommitIfReady(archive);
    return index;
}

//============================================================================
// Ids and links
//============================================================================
static void ChangeDone (ExeArchive * archive) {
    if (!archive->m_dirty)
        ArcMarkModified(archive);
    ArcCommitIfReady(archive);
}

bool ExeArchiveLink (ExeArchive * archive, FileId linkFileId, FileId existingFileId) {
    ASSERT(archive);
    ASSERT(archive->writable);
    ASSERT(linkFileId != FILE_ID_UNUSED);
    if (linkFileId == existingFileId)
        return true;
    unsigned target = ArcDirFind(archive, existingFileId);
    if (!target)
        return false;
    if (ArcDirFind(archive, linkFileId))
        if (unsigned orphan = ArcDirRemove(archive, linkFileId))
            ArcEntryFreeStreams(archive, orphan);
    ArcDirAdd(archive, linkFileId, target);
    ChangeDone(archive);
    return true;
}

bool ExeArchiveRemove (ExeArchive * archive, FileId fileId) {
    ASSERT(archive);
    ASSERT(archive->writable);
    if (!ArcDirFind(archive, fileId))
        return false;
    if (unsigned orphan = ArcDirRemove(archive, fileId))
        ArcEntryFreeStreams(archive, orphan);
    ChangeDone(archive);
    return true;
}

static void LinkRangeOfIndex (const ExeArchive * archive, unsigned mftIndex, FileId * lowest, FileId * highest) {
    FileId low  = 0xFFFFFFFF;
    FileId high = 0;
    for (u32 n = archive->m_mftArray.data[mftIndex].head; n != ARC_NO_NODE; n = archive->m_nodes[n].nextInMft) {
        FileId id = archive->m_nodes[n].fileId;
        if (id < low)
            low = id;
        if (id > high)
            high = id;
    }
    *lowest  = low;
    *highest = high;
}

bool ExeArchiveGetLinkRange (ExeArchive * archive, FileId fileId, FileId * lowestFileId, FileId * highestFileId) {
    ASSERT(archive);
    unsigned index = ArcDirFind(archive, fileId);
    FileId   low   = 0;
    FileId   high  = 0;
    if (index)
        LinkRangeOfIndex(archive, index, &low, &high);
    if (lowestFileId)
        *lowestFileId = low;
    if (highestFileId)
        *highestFileId = high;
    return index != 0;
}

void ExeArchiveListStreams (ExeArchive * archive, TArray<ArcCopyRecord> * records) {
    ASSERT(archive);
    ASSERT(records);
    for (u32 index = 0; index < archive->m_mftArray.count; ++index) {
        if (!archive->m_mftArray.data[index].refCount)
            continue;
        FileId low, high;
        LinkRangeOfIndex(archive, index, &low, &high);
        for (u32 e = index; e; e = archive->m_entryArray[e].nextStream) {
            const ArcEntry & entry = archive->m_entryArray[e];
            ArcCopyRecord    record;
            memset(&record, 0, sizeof(record));
            record.offset        = entry.offset;
            record.bytes         = entry.size + entry.extraBytes;
            record.stream        = entry.stream;
            record.lowestFileId  = low;
            record.highestFileId = high;
            records->Add(record);
        }
    }
}
