// File: HFile handles over disk files and archive paths: opening, reading and replacing whole files.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

// Id of a file in the local data archive; 0 is no file.
typedef u32 FileId;

// An open file; closed with HandleClose. Every call checks the access key.
typedef HandleRec * HFile;

#define FILE_ACCESS_KEY HANDLE_KEY('f', 'i', 'l', 'e')

// Open flags.
enum {
    FILE_OPEN_READ         = 1,
    FILE_OPEN_WRITE        = 2,
    FILE_OPEN_EXACT_LENGTH = 4,     // the file keeps its exact length at every step of a write
    FILE_OPEN_SHARE_READ   = 8,     // shared read-only access, without first trying exclusive access
};

// Error codes of the open calls' optional out-parameter.
enum {
    FILE_SUCCESS           = 0,
    FILE_ERROR_ARGUMENT    = 1,     // bad argument, or no archive
    FILE_ERROR_NOT_FOUND   = 2,
    FILE_ERROR_PATH        = 3,     // invalid path or path not found
    FILE_ERROR_ACCESS      = 4,     // access denied, or the file exists
    FILE_ERROR_SHARING     = 5,     // open already, in another way
    FILE_ERROR_NOT_ARCHIVE = 6,
};

//============================================================================
// Archive file paths: a FileId as two wide characters of 256 and above (and
// a third for a stream other than 0), so that code taking a path can be
// handed an archive file. No ordinary path begins with such a character.
//============================================================================
// The largest id that the two characters can hold.
#define FILE_ID_PATH_MAX ((FileId)65280 * 65280)

void   MakeArchiveFilePath (FileId fileId, wchar_t (&path)[3]);
void   MakeArchiveFilePathVariant (FileId fileId, unsigned stream, wchar_t (&path)[4]);
// The id encoded in the path, or 0 when it is no archive path.
FileId ExtractArchiveFileId (const wchar_t * path);

//============================================================================
// Files
//============================================================================
// A disk path is made absolute and opened with the access the flags ask
// for; with FILE_OPEN_READ its whole content is read at once. Null on
// failure, with the code in *error when error is given. An archive path
// needs an open archive.
HFile FileOpen (const wchar_t * path, unsigned flags, unsigned * error);

// The whole content and its size. The bytes are followed by two zero bytes
// (not counted), so text is always terminated. Every pointer handed out must
// go back through FileReadRelease before the handle closes.
const void * FileRead (HFile file, unsigned * bytes);

// The content as UTF-16 text beginning with the mark 0xFEFF: little-endian
// text as it is, big-endian text swapped, anything else converted from the
// ANSI code page. *chars counts the units with the mark, without the
// terminator.
const wchar_t * FileReadText (HFile file, unsigned * chars);

void FileReadRelease (HFile file, const void * data);

// True once the content of a file opened for reading has arrived.
bool FileIsReady (HFile file);

// Replaces the whole content; false when the disk refuses it.
bool FileWrite (HFile file, const void * data, unsigned bytes);

// The last-write time (Windows file time) the file had when it was opened.
u64 FileGetWriteTime (HFile file);
