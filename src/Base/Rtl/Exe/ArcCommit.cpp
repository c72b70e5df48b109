// ArcCommit: marking the archive modified, and committing it.
// Directory and MFT to fresh blocks, flush, header, flush, marker, release.
#include "Base/Rtl/Exe/ArcEngine.h"

#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Log.h"

#include <string.h>
#include <utility>

// Stands for "failed" where a request failed before it could report a system error.
static const unsigned ERROR_REQUEST_FAILED = 0xFFFFFFFF;

//============================================================================
// Completions
//============================================================================
static void Queue (ExeArchive * archive, unsigned code, unsigned error) {
    ASSERT(archive->m_completionCount < arrsize(archive->m_completions));
    archive->m_completions[archive->m_completionCount]      = (u8)code;
    archive->m_completionErrors[archive->m_completionCount] = error;
    ++archive->m_completionCount;
}

static void Complete (ExeArchive * archive, unsigned code, unsigned error);

// Handles queued completions until none is left. Requests that complete
// while they are issued are queued rather than handled on the spot, so the
// commit never runs inside itself.
static void Drive (ExeArchive * archive) {
    if (archive->m_driving)
        return;
    archive->m_driving = true;
    while (archive->m_completionCount) {
        unsigned code  = archive->m_completions[0];
        unsigned error = archive->m_completionErrors[0];
        --archive->m_completionCount;
        memmove(archive->m_completions, archive->m_completions + 1, archive->m_completionCount);
        memmove(archive->m_completionErrors, archive->m_completionErrors + 1, archive->m_completionCount * sizeof(u32));
        Complete(archive, code, error);
    }
    archive->m_driving = false;
}

static void IssueFlush (ExeArchive * archive) {
    switch (archive->disk.flush(archive->disk.user)) {
        case ARC_IO_DONE:    Queue(archive, ARC_COMPLETE_FLUSH, 0); break;
        case ARC_IO_FAILED:  Queue(archive, ARC_COMPLETE_FLUSH, ERROR_REQUEST_FAILED); break;
        case ARC_IO_PENDING: break;
    }
}

static void IssueMarker (ExeArchive * archive) {
    switch (archive->disk.marker(archive->disk.user)) {
        case ARC_IO_DONE:    Queue(archive, ARC_COMPLETE_MARKER, 0); break;
        case ARC_IO_FAILED:  Queue(archive, ARC_COMPLETE_MARKER, ERROR_REQUEST_FAILED); break;
        case ARC_IO_PENDING: break;
    }
}

// Writes that fail spoil the commit they belong to.
static void IssueWrite (ExeArchive * archive, u64 offset, const void * data, u32 bytes, const char * what) {
    if (archive->disk.write(archive->disk.user, offset, data, bytes) == ARC_IO_FAILED) {
        LogPrint(LOG_ERROR, "Archive %s write of %u bytes at 0x%llx failed", what, bytes, (unsigned long long)offset);
        archive->m_commitFailed = true;
    }
}

bool ArcWriteHeaderTail (ExeArchive * archive) {
    const u8 * tail = (const u8 *)&archive->m_context + ArcHeader::MUTABLE_OFFSET;
    if (archive->disk.write(archive->disk.user, ArcHeader::MUTABLE_OFFSET, tail, ArcHeader::MUTABLE_SIZE)
        == ARC_IO_FAILED) {
        LogPrint(LOG_ERROR, "Archive header write failed");
        return false;
    }
    return true;
}

//============================================================================
// Commit
//============================================================================
// A commit that cannot be trusted stops before its header names the new
// MFT: the header on disk keeps naming the last complete one, whose blocks
// stay out of reach (the committing list goes back to pending), and the
// archive stays dirty so that the next commit tries again.
static void Abort (ExeArchive * archive) {
    LogPrint(LOG_ERROR, "Archive commit failed; the changes stay uncommitted");
    ArcSpaceRestoreCommitting(archive);
    archive->m_dirty        = true;
    archive->m_commitFailed = false;
    archive->m_writeState   = STATE_READY;
}

void ArcCommit (ExeArchive * archive) {
    ASSERT(archive->writable);
    ASSERT(archive->m_dirty);
    ASSERT(archive->m_writeState == STATE_READY);
    ASSERT(IsModificationInProgress(archive->m_context));
    ASSERT(!archive->m_committing.count);

    // 1. Everything freed so far becomes reusable when this commit is done.
    archive->m_dirty = false;
    std::swap(archive->m_committing, archive->m_pending);

    // 2. Directory to fresh blocks.
    ArcVec<ArcEntry> &     entries = archive->m_entryArray;
    ArcVec<ArcDirRecord> & records = archive->m_dirRecords;
    u64 dirBytes = (u64)records.count * sizeof(ArcDirRecord);
    ASSERT(dirBytes <= 0xFFFFFFFF);
    {
        ArcEntry & dir = entries.data[INDEX_DIRECTORY];
        if (dir.size)
            ArcSpaceFree(archive, dir.offset, dir.size);
        dir.size   = (u32)dirBytes;
        dir.offset = dirBytes ? ArcSpaceAlloc(archive, dir.size) : 0;
        dir.crc    = CrcUpdate(0, records.data, (size_t)dirBytes);
        if (dirBytes)
            IssueWrite(archive, dir.offset, records.data, dir.size, "directory");
    }

    // 3. Descriptor.
    ArcDescriptor descriptor;
    memcpy(&descriptor, &entries.data[INDEX_DESCRIPTOR], sizeof(descriptor));
    ASSERT(descriptor.signature == ArcDescriptor::SIGNATURE);
    descriptor.generation = ArcGenerationNext(descriptor.generation);
    descriptor.entryCount = entries.count;
    memcpy(&entries.data[INDEX_DESCRIPTOR], &descriptor, sizeof(descriptor));

    // 4. MFT to fresh blocks.
    u64 mftBytes = (u64)entries.count * sizeof(ArcEntry);
    ASSERT(mftBytes <= 0xFFFFFFFF);
    {
        ArcEntry & mft = entries.data[INDEX_MFT];
        if (mft.size)
            ArcSpaceFree(archive, mft.offset, mft.size);
        mft.size   = (u32)mftBytes;
        mft.offset = ArcSpaceAlloc(archive, mft.size);
        mft.crc    = ArcMftCheck(entries.data, entries.count);
        IssueWrite(archive, mft.offset, entries.data, mft.size, "MFT");
        archive->m_newMftOffset = mft.offset;
        archive->m_newMftSize   = mft.size;
    }

    // 5. The header may name them only once they are on the medium.
    archive->m_writeState = STATE_FLUSHING;
    IssueFlush(archive);
    Drive(archive);
}

void ArcCommitIfReady (ExeArchive * archive) {
    if (archive->m_dirty && archive->m_writeState == STATE_READY && archive->m_autoCommit)
        ArcCommit(archive);
}

static void Complete (ExeArchive * archive, unsigned code, unsigned error) {
    switch (code) {
        case ARC_COMPLETE_WRITE:
            if (error) {
                LogPrint(LOG_ERROR, "Archive write failed (%u)", error);
                archive->m_commitFailed = true;
            }
            return;

        case ARC_COMPLETE_FLUSH:
            if (error)
                LogPrint(LOG_ERROR, "Archive flush failed (%u)", error);
            if (archive->m_writeState == STATE_FLUSHING) {
                if (error || archive->m_commitFailed) {
                    Abort(archive);
                    return;
                }
                // 6. The directory and MFT are on the medium: the header may name them.
                archive->m_context.mftOffset = archive->m_newMftOffset;
                archive->m_context.mftSize   = archive->m_newMftSize;
                if (!ArcWriteHeaderTail(archive)) {
                    Abort(archive);
                    return;
                }
                archive->m_writeState = STATE_HEADER;
                IssueFlush(archive);
                IssueMarker(archive);
            }
            else if (archive->m_writeState == STATE_HEADER && error)
                archive->m_commitFailed = true;
            return;

        case ARC_COMPLETE_MARKER:
            if (archive->m_writeState != STATE_HEADER)
                return;
            if (error || archive->m_commitFailed) {
                // The header may not be on the medium: nothing it stopped
                // naming may be reused yet.
                Abort(archive);
                return;
            }
            // 7. The new header is on the medium: what the old MFT named is free.
            ArcSpaceReleaseCommitting(archive);
            archive->m_writeState = STATE_READY;
            if (archive->m_dirty) {
                if (archive->m_autoCommit)
                    ArcCommit(archive);
            }
            else {
                archive->m_context.flags &= ~(u32)ArcHeader::FLAG_MODIFICATION_IN_PROGRESS;
                ArcWriteHeaderTail(archive);
            }
            return;
    }
}

void ExeArchiveOnIoComplete (ExeArchive * archive, unsigned code, unsigned error) {
    ASSERT(archive);
    // Only flushes and markers move the commit; a write matters only when it
    // failed, and then only as a mark on the commit.
    if (code == ARC_COMPLETE_WRITE) {
        Complete(archive, code, error);
        return;
    }
    if (code != ARC_COMPLETE_FLUSH && code != ARC_COMPLETE_MARKER)
        return;
    Queue(archive, code, error);
    Drive(archive);
}

//============================================================================
// Modification
//============================================================================
void ArcMarkModified (ExeArchive * archive) {
    ASSERT(archive->writable);
    archive->m_dirty = true;
    if (archive->m_writeState == STATE_READY) {
        archive->m_context.flags |= ArcHeader::FLAG_MODIFICATION_IN_PROGRESS;
        ArcWriteHeaderTail(archive);
    }
}

void ExeArchiveSetAutoCommit (ExeArchive * archive, unsigned autoCommit) {
    ASSERT(archive);
    archive->m_autoCommit = autoCommit;
    if (archive->m_dirty && archive->m_writeState == STATE_READY)
        ArcCommit(archive);
}

void ExeArchiveRequestRepair (ExeArchive * archive) {
    ASSERT(archive);
    if (!archive->writable)
        return;
    archive->m_context.flags |= ArcHeader::FLAG_REPAIR_REQUESTED;
    if (archive->m_writeState == STATE_READY)
        ArcWriteHeaderTail(archive);
}
