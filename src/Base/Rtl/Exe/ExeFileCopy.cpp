// ExeFileCopy: copying files from one archive into another.
// The stored bytes as they lie, under temporary ids, linked to their own ids once a file is whole.
#include "Base/Rtl/Exe/ExeFileInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <algorithm>

static bool ByIdAndStream (const ArcCopyRecord & a, const ArcCopyRecord & b) {
    if (a.lowestFileId != b.lowestFileId)
        return a.lowestFileId < b.lowestFileId;
    return a.stream < b.stream;
}

static bool ByOffset (const ArcCopyRecord & a, const ArcCopyRecord & b) {
    return a.offset < b.offset;
}

// Sets the copy flags of the wanted records against what the destination
// holds; returns the bytes to copy. Both lists are ordered by (lowest id,
// stream), so the records of one file stand together.
static u64 Mark (TArray<ArcCopyRecord> & wanted, const TArray<ArcCopyRecord> & have) {
    u64      total = 0;
    unsigned h     = 0;
    for (unsigned first = 0; first < wanted.Count();) {
        unsigned end = first;
        while (end < wanted.Count() && wanted[end].lowestFileId == wanted[first].lowestFileId)
            ++end;
        bool     newer = false;
        unsigned last  = first;
        for (unsigned r = first; r < end; ++r) {
            ArcCopyRecord & record = wanted[r];
            record.copyFlags       = 0;
            while (h < have.Count() && ByIdAndStream(have[h], record))
                ++h;
            bool held = h < have.Count() && have[h].lowestFileId == record.lowestFileId
                     && have[h].stream == record.stream;
            if (!held) {
                record.copyFlags |= ArcCopyRecord::COPY_STREAM;
                total += record.bytes;
            }
            else if (have[h].highestFileId > record.highestFileId) {
                // The destination holds a newer version: its ids stay as they are.
                newer = true;
            }
            // The last record to be copied (ties keep their order in the
            // ordering by offset) links the file's ids.
            if (record.offset >= wanted[last].offset)
                last = r;
        }
        if (!newer)
            wanted[last].copyFlags |= ArcCopyRecord::COPY_LINK;
        first = end;
    }
    return total;
}

// Writes the stored bytes of the source stream, trailer included, as the
// stream of the temporary id.
static bool CopyStream (ExeFileArchive * source, ExeFileArchive * dest, const ArcCopyRecord & record, FileId temp) {
    ExeFileStream * s = nullptr;
    if (!ExeFileOpen(source, record.highestFileId, record.stream, FILE_OPEN_READ, &s) || !s) {
        LogPrint(LOG_ERROR, "File 0x%x stream 0x%x is missing from the copy's source", record.highestFileId,
                 record.stream);
        return false;
    }
    bool copied = false;
    {
        CExeFileLock lock;
        while (ExeFileWaitRead(s->m_buffer)) {
        }
        ExeFileBuffer * stored = s->m_buffer;
        if (stored->m_corrupt)
            LogPrint(LOG_ERROR, "File 0x%x stream 0x%x is corrupt", record.highestFileId, record.stream);
        else {
            ExeFileBuffer * out = stored;
            if (stored->m_op == OP_READY)
                ExeFileBufferAddRef(out);
            else {
                // Its own write is still in flight: a buffer carries one request at a time.
                out = ExeFileBufferCreate(stored->m_totalBytes);
                MemCopy(ExeFileBufferData(out), ExeFileBufferData(stored), stored->m_totalBytes);
                out->extraBytes = stored->extraBytes;
            }
            copied = ExeFileWriteStored(dest, temp, record.stream, out) != 0;
            ExeFileBufferRelease(out);
        }
    }
    ExeFileClose(source, record.highestFileId, record.stream, &s);
    return copied;
}

// The file's own ids name the copied data from now on; what the destination
// had under them goes.
static void LinkFile (ExeFileArchive * dest, const ArcCopyRecord & record, FileId temp) {
    FileId lowest, highest;
    while (ExeFileArchiveGetLinkRange(dest, record.lowestFileId, &lowest, &highest)) {
        ExeFileArchiveRemove(dest, highest);
        FileId twin = highest | EXE_FILE_COPY_TEMP_BIT;
        if (twin != highest && twin != temp)
            ExeFileArchiveRemove(dest, twin);
    }
    ExeFileArchiveLink(dest, record.highestFileId, temp);
    ExeFileArchiveLink(dest, record.lowestFileId, temp);
    ExeFileArchiveRemove(dest, temp);
}

void ExeFileArchiveCopyFiles (ExeFileArchive * source, ExeFileArchive * dest, TArray<ArcCopyRecord> * wanted,
                              ExeFileCopyProgressProc progress, void * param, bool * canceled) {
    ASSERT(source);
    ASSERT(dest);
    ASSERT(wanted);
    ASSERT(dest->m_writable);
    if (canceled)
        *canceled = false;

    // Every step takes the lock for itself: opening a stream may wait in the
    // throttle, and the progress procedure runs outside the lock.
    TArray<ArcCopyRecord> have;
    ExeFileArchiveListFiles(dest, &have);
    std::sort(have.begin(), have.end(), ByIdAndStream);
    std::sort(wanted->begin(), wanted->end(), ByIdAndStream);
    u64 total = Mark(*wanted, have);
    // The source is read from front to back.
    std::stable_sort(wanted->begin(), wanted->end(), ByOffset);

    ExeFileArchiveSetFlushMode(dest, 0);
    ExeFileSetThrottle(EXE_FILE_COPY_THROTTLE);
    TArray<FileId> failed;
    u64            done   = 0;
    u64            offset = 0;
    for (const ArcCopyRecord & record : *wanted) {
        ASSERT(record.offset >= offset);
        offset = record.offset;
        if (!(record.copyFlags & ArcCopyRecord::COPY_STREAM))
            continue;
        FileId temp = record.highestFileId | EXE_FILE_COPY_TEMP_BIT;
        if (!CopyStream(source, dest, record, temp))
            failed.Add(record.highestFileId);
        done += record.bytes;
        if (progress) {
            bool goOn = progress(param, done, total);
            if (!goOn) {
                if (canceled)
                    *canceled = true;
                break;
            }
        }
        if (!(record.copyFlags & ArcCopyRecord::COPY_LINK))
            continue;
        // A file with a stream that could not be copied keeps its old ids.
        if (std::find(failed.begin(), failed.end(), record.highestFileId) == failed.end())
            LinkFile(dest, record, temp);
    }
    ExeFileSetThrottle(0);
    ExeFileArchiveSetFlushMode(dest, 1);
}
