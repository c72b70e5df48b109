// File: HFile and HArchive handles, the default and fall-back archives, archive file paths.
// HFile handles work over streams of the data archive and over disk files.
#pragma once

#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

// Id of a file in the local data archive; 0 is no file.
typedef u32 FileId;

// An open file: a stream of a file in an archive, or a disk file. Closed
// with HandleClose. Every call checks the access key.
typedef HandleRec * HFile;
// An open data archive; closed with HandleClose.
typedef HandleRec * HArchive;

// The access key of both handle types: the characters 'f', 'i', 'l', 'e'.
#define FILE_ACCESS_KEY HANDLE_KEY('f', 'i', 'l', 'e')

// The archive beneath an HArchive (ExeFile.h).
struct ExeFileArchive;

// Progress of an archive repair: (steps done, steps in all).
typedef void (*FileProgressProc)(u64 numerator, u64 denominator);

// Open flags.
enum {
    FILE_OPEN_READ         = 1,
    FILE_OPEN_WRITE        = 2,
    FILE_OPEN_EXACT_LENGTH = 4,     // a disk file keeps its exact length at every step of a write
    FILE_OPEN_SHARE_READ   = 8,     // shared read-only access, without first trying exclusive access
};

// Error codes of the optional out-parameter of the open and delete calls.
enum {
    FILE_SUCCESS           = 0,
    FILE_ERROR_ARGUMENT    = 1,     // bad argument, or no archive
    FILE_ERROR_NOT_FOUND   = 2,     // also: the id or stream is not in the archive
    FILE_ERROR_PATH        = 3,     // invalid path or path not found
    FILE_ERROR_ACCESS      = 4,     // access denied, the file exists, or it is too large to be held whole
    FILE_ERROR_SHARING     = 5,     // open already, in another way
    FILE_ERROR_NOT_ARCHIVE = 6,     // no archive, and it could not be made one
    FILE_ERROR_DISK_FULL   = 7,     // a write found no space left on the medium
};

//============================================================================
// Archive file paths: a FileId as two wide characters of 256 and above (and
// a third for a stream other than 0), so that code taking a path can be
// handed an archive file. No ordinary path begins with such a character.
//============================================================================
// The largest id that the two characters can hold.
#define FILE_ID_PATH_MAX ((FileId)65280 * 65280)

// False, with an empty path, for an id above FILE_ID_PATH_MAX: the
// characters cannot hold it. A zero id is an assertion.
bool   MakeArchiveFilePath (FileId fileId, wchar_t (&path)[3]);
bool   MakeArchiveFilePathVariant (FileId fileId, unsigned stream, wchar_t (&path)[4]);
// The id encoded in the path, or 0 when it is no archive path; *stream
// (optional) receives the stream number.
FileId ExtractArchiveFileId (const wchar_t * path, unsigned * stream = nullptr);
// The path as messages show it, in new memory the caller frees (MemFree): an
// archive file's path is no text, so "%#08x" of its id stands for it.
wchar_t * FileDisplayName (const wchar_t * path);

//============================================================================
// Files
//============================================================================
// An archive path opens that stream of the default (or a pushed) archive,
// as FileOpenArchive without an archive. Any other path is made absolute and
// opened as a disk file: FILE_OPEN_WRITE asks for exclusive read-write
// access and creates the file; FILE_OPEN_SHARE_READ for shared reading;
// otherwise exclusive access is tried first and shared reading is the
// fall-back. A path already open is shared. With FILE_OPEN_READ the content
// is read at once, asynchronously. Null on failure, with the code in *error
// when error is given.
HFile FileOpen (const wchar_t * path, unsigned flags, unsigned * error);
// Stream 0 of the file, from the default or a pushed archive.
HFile FileOpenId (FileId fileId, unsigned flags, unsigned * error);
// A stream of a file of the archive given, or (archive null) of the default
// archive and, for reading without FILE_OPEN_WRITE, of the pushed archives,
// the most recently pushed first. Error 1 when there is no archive, 2 when
// the stream is absent, 4 when the archive was not opened for the access.
HFile FileOpenArchive (HArchive archive, FileId fileId, unsigned stream, unsigned flags, unsigned * error);

// The whole content and its size; waits for it to arrive. The bytes are
// followed by two zero bytes (not counted). Every pointer handed out must
// go back through FileReadRelease before the handle closes.
const void * FileRead (HFile file, unsigned * bytes);

// The content as UTF-16 text beginning with the mark 0xFEFF: little-endian
// text as it is, big-endian text swapped, anything else converted from the
// ANSI code page. *chars counts the units with the mark; text[*chars] is 0.
// A last odd byte of UTF-16 text is no character and is left out.
const wchar_t * FileReadText (HFile file, unsigned * chars);

void FileReadRelease (HFile file, const void * data);

// True once the content of a file opened for reading has arrived, so that
// FileRead will not wait: the loaders poll it between frames.
bool FileGetSize (HFile file);

// Replaces the whole content: an archive stream is stored anew, compressed
// when that saves space; a disk file is written in the background (the
// last HandleClose waits for it on a thread that may block). False when the
// archive could not take the data.
bool FileWrite (HFile file, const void * data, unsigned bytes);

// The last-write time (Windows file time) that the disk file had when it
// was opened; for an archive stream that of the archive file.
u64 FileGetWriteTime (HFile file);

// The first write since start (or since the last clear) that the system
// refused or failed, as FILE_ERROR_DISK_FULL for a full medium and
// FILE_ERROR_ACCESS for any other cause; FILE_SUCCESS while every write went
// through. A failed write of an archive leaves the commit it belongs to
// undone: what was committed before stays. Any thread may ask.
unsigned FileGetWriteFailure ();
void     FileClearWriteFailure ();

// An archive path removes the id from the default archive (false with
// error 2 when it is absent). A disk path is made absolute (error 3) and
// deleted, unless it is open here (error 5) or the system refuses (error 4).
bool FileDelete (const wchar_t * path, unsigned * error);

//============================================================================
// Archives
//============================================================================
// Opens (checking, repairing or, with FILE_OPEN_WRITE, creating) the data
// archive at the disk path. Error 6 when the file is no archive and cannot
// be made one. `progress` (optional) hears of a repair.
HArchive FileArchiveOpen (const wchar_t * path, unsigned flags, unsigned * error, FileProgressProc progress);

// The default archive, and the fall-backs pushed after it. Changed only
// outside any property context; an archive leaves both when its last handle
// closes. SetDefault(null) clears the default.
void FileArchiveSetDefault (HArchive archive);
void FileArchivePushDefault (HArchive archive);

// Whether the stream exists: in the archive given, or in the default and
// then the pushed archives (most recently pushed first).
bool FileArchiveFileExists (HArchive archive, FileId fileId, unsigned stream);
// The same for the id and stream of an archive path; false for other paths.
bool FileArchivePathExists (HArchive archive, const wchar_t * path);

// Removes the id (and its data when no other id shares it) from the archive
// given or the default archive; false when absent or the archive is read-only.
bool FileArchiveRemove (HArchive archive, FileId fileId);

// The lowest and highest ids sharing the file's data (both 0 and false when
// absent), from the archive given, or the default and then the pushed
// archives in the order they were pushed.
bool FileArchiveGetLinkRange (HArchive archive, FileId fileId, FileId * lowestFileId, FileId * highestFileId);

// The auto-commit word of the archive given or the default archive
// (nonzero: commit after every change); any call commits pending changes.
void FileArchiveSetFlushMode (HArchive archive, unsigned mode);

// The archive beneath the handle, for the archive calls of ExeFile.h.
ExeFileArchive * FileArchiveGetStore (HArchive archive);
