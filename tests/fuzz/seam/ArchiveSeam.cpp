// ArchiveSeam: the fuzz build's file archive: each archived stream is a file of the in-memory disk, so none exists until a target or the code under test writes it.
#include "MemFile.h"

#include "Base/Rtl/File.h"

// The memory disk's name of a stream; no path the code builds looks like it.
static void StreamPath (FileId fileId, unsigned stream, wchar_t (&path)[32]) {
    static const char s_hex[] = "0123456789abcdef";
    unsigned          at      = 0;
    for (const char * p = "archive:"; *p; ++p)
        path[at++] = (wchar_t)*p;
    for (int shift = 28; shift >= 0; shift -= 4)
        path[at++] = (wchar_t)s_hex[(fileId >> shift) & 15];
    path[at++] = L':';
    for (int shift = 28; shift >= 0; shift -= 4)
        path[at++] = (wchar_t)s_hex[(stream >> shift) & 15];
    path[at] = 0;
}

bool MemArchiveGet (FileId fileId, unsigned stream, std::string * bytes) {
    wchar_t path[32];
    StreamPath(fileId, stream, path);
    return MemFileGet(path, bytes);
}

bool FileArchiveFileExists (HArchive, FileId fileId, unsigned stream) {
    std::string bytes;
    return fileId && MemArchiveGet(fileId, stream, &bytes);
}

HFile FileOpenArchive (HArchive, FileId fileId, unsigned stream, unsigned flags, unsigned * error) {
    if (!fileId) {
        if (error)
            *error = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    wchar_t path[32];
    StreamPath(fileId, stream, path);
    return FileOpen(path, flags, error);
}
