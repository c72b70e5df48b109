// ArcEngine: the archive object's life: creation, reset before a reload, destruction.
#include "Base/Rtl/Exe/ArcEngine.h"

#include <new>
#include <string.h>

ExeArchive * ArcObjectCreate (u64 fileLength, bool writable, const ArcDisk * disk, ArcProgressProc progress) {
    ASSERT(disk);
    ASSERT(disk->readActive && disk->readWait);
    // A writable archive needs every writing procedure; a read-only one none.
    ASSERT(!writable || (disk->write && disk->writeWait && disk->flush && disk->marker));
    ExeArchive * archive = new (MEM_ALLOCZ(sizeof(ExeArchive))) ExeArchive();
    archive->disk         = *disk;
    archive->writable     = writable;
    archive->progress     = progress;
    archive->fileLength   = fileLength;
    archive->m_blockSize  = ArcHeader::BLOCK_SIZE;
    archive->m_autoCommit = 1;
    archive->m_writeState = STATE_READY;
    ArcSpaceInit(archive);
    return archive;
}

void ArcObjectReset (ExeArchive * archive) {
    ArcSpaceClear(archive);
    archive->m_entryArray.Clear();
    archive->m_freeEntries.Clear();
    ArcDirClear(archive);
}

void ArcObjectDestroy (ExeArchive * archive) {
    BTreeDestroy(&archive->m_freeBySize);
    BTreeDestroy(&archive->m_freeByOffset);
    archive->m_pending.Free();
    archive->m_committing.Free();
    archive->m_entryArray.Free();
    archive->m_freeEntries.Free();
    ArcDirClear(archive);
    archive->m_dirRecords.Free();
    archive->m_freeRecords.Free();
    archive->m_mftArray.Free();
    archive->~ExeArchive();
    MemFree(archive);
}

bool ExeArchiveIsDirty (const ExeArchive * archive) {
    return archive->m_dirty;
}

unsigned ExeArchiveGetWriteState (const ExeArchive * archive) {
    return archive->m_writeState;
}

u64 ExeArchiveGetLogicalEnd (const ExeArchive * archive) {
    return archive->m_logicalEnd;
}

u64 ExeArchiveClose (ExeArchive * archive) {
    ASSERT(archive);
    u64 end = archive->m_logicalEnd;
    ArcObjectDestroy(archive);
    return end;
}
