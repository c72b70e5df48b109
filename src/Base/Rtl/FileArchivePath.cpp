// FileArchivePath: archive file ids written as paths, read back from them, and shown in messages.
// Kept apart from the file layer so that code which only names archive files needs nothing else.
#include "Base/Rtl/File.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

//============================================================================
// Archive file paths
//============================================================================
static const unsigned PATH_CHAR_BASE = 256;
static const unsigned PATH_CHAR_SPAN = 65280;  // characters from 256 to 0xFFFF

bool MakeArchiveFilePath (FileId fileId, wchar_t (&path)[3]) {
    ASSERT(fileId);
    // Two characters hold no more; a larger id would come out as another id's path.
    if (fileId > FILE_ID_PATH_MAX) {
        path[0] = 0;
        return false;
    }
    path[0] = (wchar_t)((fileId - 1) % PATH_CHAR_SPAN + PATH_CHAR_BASE);
    path[1] = (wchar_t)((fileId - 1) / PATH_CHAR_SPAN + PATH_CHAR_BASE);
    path[2] = 0;
    return true;
}

bool MakeArchiveFilePathVariant (FileId fileId, unsigned stream, wchar_t (&path)[4]) {
    ASSERT(stream < 256);
    wchar_t base[3];
    if (!MakeArchiveFilePath(fileId, base)) {
        path[0] = 0;
        return false;
    }
    path[0] = base[0];
    path[1] = base[1];
    path[2] = stream ? (wchar_t)(PATH_CHAR_BASE + stream) : 0;
    path[3] = 0;
    return true;
}

FileId ExtractArchiveFileId (const wchar_t * path, unsigned * stream) {
    ASSERT(path);
    if (stream)
        *stream = 0;
    if (path[0] < PATH_CHAR_BASE || path[1] < PATH_CHAR_BASE)
        return 0;
    if (path[2] && (path[2] < PATH_CHAR_BASE || path[3]))
        return 0;
    if (stream && path[2])
        *stream = path[2] & 0xFF;
    return (FileId)path[0] + PATH_CHAR_SPAN * (FileId)path[1] - 0xFF00FF;
}

wchar_t * FileDisplayName (const wchar_t * path) {
    if (FileId fileId = ExtractArchiveFileId(path)) {
        // "0x", eight hex digits and the terminator.
        const unsigned chars = 11;
        wchar_t *      text  = (wchar_t *)MEM_ALLOC(chars * sizeof(wchar_t));
        StrPrintf(text, chars, L"%#08x", fileId);
        return text;
    }
    return StrDup(path);
}
