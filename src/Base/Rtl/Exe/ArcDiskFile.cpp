// ArcDiskFile: synchronous disk procedures over a plain disk file, and an archive opened and closed over them.
#include "Base/Rtl/Exe/ExeArchive.h"

#include "Base/Os/Win32/OsDisk.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"

#include <new>

static OsDisk * DiskOf (void * user) {
    return ((ArcDiskFile *)user)->file;
}

static EArcIo ReadActive (void * user, u64 offset, void * buffer, u32 bytes) {
    return OsDiskRead(DiskOf(user), offset, buffer, bytes) ? ARC_IO_DONE : ARC_IO_FAILED;
}

static bool ReadWait (void * user, u64 offset, void * buffer, u32 bytes) {
    return OsDiskRead(DiskOf(user), offset, buffer, bytes);
}

static EArcIo Write (void * user, u64 offset, const void * data, u32 bytes) {
    return OsDiskWrite(DiskOf(user), offset, data, bytes) ? ARC_IO_DONE : ARC_IO_FAILED;
}

static bool WriteWait (void * user, u64 offset, const void * data, u32 bytes) {
    return OsDiskWrite(DiskOf(user), offset, data, bytes);
}

static EArcIo Flush (void * user) {
    return OsDiskFlush(DiskOf(user)) ? ARC_IO_DONE : ARC_IO_FAILED;
}

// Every request before it has completed when a synchronous call returns.
static EArcIo Marker (void *) {
    return ARC_IO_DONE;
}

ArcDiskFile * ArcDiskFileOpen (const wchar_t * path, bool writable, ArcProgressProc progress, unsigned * error) {
    ASSERT(path);
    unsigned openError = FILE_SUCCESS;
    OsDisk * os        = OsDiskOpen(path, writable, &openError);
    if (!os) {
        if (error)
            *error = openError;
        return nullptr;
    }
    ArcDiskFile * file = new (MEM_ALLOCZ(sizeof(ArcDiskFile))) ArcDiskFile();
    file->file         = os;
    file->writable     = writable;
    file->disk.user       = file;
    file->disk.readActive = ReadActive;
    file->disk.readWait   = ReadWait;
    if (writable) {
        file->disk.write     = Write;
        file->disk.writeWait = WriteWait;
        file->disk.flush     = Flush;
        file->disk.marker    = Marker;
    }
    file->archive = ExeArchiveOpen(OsDiskGetLength(os), writable, &file->disk, progress);
    if (!file->archive) {
        OsDiskClose(os);
        MemFree(file);
        if (error)
            *error = FILE_ERROR_NOT_ARCHIVE;
        return nullptr;
    }
    if (error)
        *error = FILE_SUCCESS;
    return file;
}

void ArcDiskFileClose (ArcDiskFile * file) {
    ASSERT(file);
    u64 end = ExeArchiveClose(file->archive);
    // Whatever lies past the logical end is free space or an older archive's
    // leftovers; the header on disk names nothing there. A fresh archive whose
    // last block was never written is filled out to its logical end.
    if (file->writable && OsDiskGetLength(file->file) != end)
        OsDiskSetLength(file->file, end);
    OsDiskClose(file->file);
    MemFree(file);
}
