// ArchiveSeam: the fuzz build has no file archive: no archived file exists and none opens.
#include "Base/Rtl/File.h"

bool FileArchiveFileExists (HArchive, FileId, unsigned) {
    return false;
}

HFile FileOpenArchive (HArchive, FileId, unsigned, unsigned, unsigned * error) {
    if (error)
        *error = FILE_ERROR_NOT_FOUND;
    return nullptr;
}
