// ExeFile: the cached file layer beneath HFile.
// Shared disk files with whole-content buffers, ordered writes, data archives and streams, copies between archives.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/ExeArchive.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Types.h"

// Every call takes the file lock, one lock for the whole layer; it is left
// only to wait for a read (or for a closing file's writes) and to sleep in
// the throttle. Completions of the executive take it as well.

// A disk file open as a plain file; shared by every opener of its path.
struct ExeFileDisk;
// A disk file open as a data archive (File.h declares it).
struct ExeFileArchive;
// An open stream of an archive: one per stream, shared by its readers and
// writers. Its address is the "opened" mark of an open call.
struct ExeFileStream;

//============================================================================
// Plain disk files
//============================================================================
// Opens the file at the full path, or shares it when it is open already:
// error 5 when it is open as an archive, and for a writer when it is shared
// read-only (then the error that made it read-only). FILE_OPEN_WRITE asks
// for exclusive read-write access and creates the file; FILE_OPEN_SHARE_READ
// for shared reading; otherwise exclusive access is tried first and shared
// reading is the fall-back. With FILE_OPEN_READ the whole file is read into
// its buffer in the background; a file too large to be held whole fails
// with error 4. Null on failure, *error (optional) telling why.
ExeFileDisk * ExeFileDiskOpen (const wchar_t * fullPath, unsigned flags, unsigned * error);

// True when the content is not being read.
bool          ExeFileDiskIsReady (ExeFileDisk * file);

// The content and its size; waits for the read (on a thread that may
// block). The pointer goes back through ExeFileReadRelease.
const void *  ExeFileDiskRead (ExeFileDisk * file, unsigned * bytes);

// The content becomes these bytes: the buffer takes a copy and the disk is
// written in the background, one request at a time, in order. With
// exactLength the file has a usable length at every step: a longer content
// is written tail first and, after a flush, head; a shorter one is written
// and then cut. Without it the file keeps its old length until it closes.
void          ExeFileDiskWrite (ExeFileDisk * file, const void * data, unsigned bytes, bool exactLength);

// Drops one reference. The last one closes the file (cut to its content's
// length when a write left it longer); a thread that may block first waits
// for the file's writes, so the file is closed on disk when this returns.
void          ExeFileDiskRelease (ExeFileDisk * file);

// The last-write time (Windows file time) the file had when it was opened.
u64           ExeFileDiskGetWriteTime (ExeFileDisk * file);

// Deletes the file unless it is open here (error 5); error 4 when the system
// refuses.
bool          ExeFileDiskDelete (const wchar_t * fullPath, unsigned * error);

// True while a disk file or archive of that full path is open here.
bool          ExeFileIsOpen (const wchar_t * fullPath);

//============================================================================
// Content pointers
//============================================================================
// Returns a pointer from ExeFileDiskRead, ExeFileRead or ExeFileReadText.
void            ExeFileReadRelease (const void * data);

// The content (a pointer handed out above) as UTF-16 text beginning with the
// mark 0xFEFF, terminated: FF FE text as it is, FE FF text swapped, anything
// else converted from the ANSI code page. When a new buffer is needed the
// content's pointer is released here and the text's pointer is the one to
// release later. *chars counts the units with the mark.
const wchar_t * ExeFileReadText (const void * data, unsigned bytes, unsigned * chars);

//============================================================================
// Data archives
//============================================================================
// Opens the archive at the full path (always with read access), or shares it
// when it is open already: error 5 when it is open as a plain file or a
// writer asks for an archive opened read-only. FILE_OPEN_WRITE makes it
// writable (and created when absent or no archive). Error 6 when the file is
// no archive and cannot be made one. `progress` hears of a repair.
ExeFileArchive * ExeFileArchiveOpen (const wchar_t * fullPath, unsigned flags, unsigned * error,
                                     FileProgressProc progress);
// Drops one reference; the last closes the archive (after its requests on a
// thread that may block), cut to its logical end when it was changed. Open
// streams then are fatal: they are listed in the crash report.
void     ExeFileArchiveRelease (ExeFileArchive * archive);
void     ExeFileArchiveAddRef (ExeFileArchive * archive);

bool     ExeFileArchiveIsWritable (ExeFileArchive * archive);
// The last-write time of the archive file when it was opened.
u64      ExeFileArchiveGetWriteTime (ExeFileArchive * archive);

// MFT index of the stream, 0 when absent.
unsigned ExeFileArchiveFind (ExeFileArchive * archive, FileId fileId, unsigned stream);
// linkFileId names the data of existingFileId; false when that is absent.
bool     ExeFileArchiveLink (ExeFileArchive * archive, FileId linkFileId, FileId existingFileId);
// Removes the id; false when absent. Removing the last id of a stream that
// is open is fatal.
bool     ExeFileArchiveRemove (ExeFileArchive * archive, FileId fileId);
bool     ExeFileArchiveGetLinkRange (ExeFileArchive * archive, FileId fileId, FileId * lowestFileId,
                                     FileId * highestFileId);
// The auto-commit word; pending changes are committed at once.
void     ExeFileArchiveSetFlushMode (ExeFileArchive * archive, unsigned autoCommit);
// True when no change waits to be committed and no commit is in flight: what
// was changed is on the medium, and the process may end without losing it.
bool     ExeFileArchiveIsCommitted (ExeFileArchive * archive);
// Turns auto-commit on, which commits what is pending, and waits (on a
// thread that may block) until no commit is in flight. True when every
// change is then on the medium; false when a commit failed (logged), the
// changes staying uncommitted.
bool     ExeFileArchiveCommitWait (ExeFileArchive * archive);
// Appends a copy record per stream of every file.
void     ExeFileArchiveListFiles (ExeFileArchive * archive, TArray<ArcCopyRecord> * records);

// Progress of a copy: (parameter, bytes copied so far, bytes to copy);
// false cancels the copy.
typedef bool (*ExeFileCopyProgressProc)(void * param, u64 done, u64 total);

// Copies the wanted files (copy records of the source) that the destination
// lacks, the source read front to back. Each file is written under its
// highest id with bit 31 set and then linked to its highest and lowest ids.
// Cancelling leaves only those temporary ids for the files not finished.
// The records' copy flags are set on the way (ArcCopyRecord).
void     ExeFileArchiveCopyFiles (ExeFileArchive * source, ExeFileArchive * dest, TArray<ArcCopyRecord> * wanted,
                                  ExeFileCopyProgressProc progress, void * param, bool * canceled);

// The bit of a temporary id of a copy.
#define EXE_FILE_COPY_TEMP_BIT 0x80000000u
// Bytes in flight allowed while a copy runs.
#define EXE_FILE_COPY_THROTTLE 0x4000000u

//============================================================================
// Streams
//============================================================================
// Write flags.
enum {
    EXE_FILE_WRITE_UNCOMPRESSED = 1,    // store the bytes as they are
};

// Opens the stream for the flags; *opened must be null on entry. Without
// FILE_OPEN_READ and FILE_OPEN_WRITE it only tells whether the stream
// exists. FILE_OPEN_WRITE alone succeeds (the writes open it). With
// FILE_OPEN_READ the stream must exist (unless FILE_OPEN_WRITE is asked as
// well); its stored bytes are read in the background and *opened is set.
// False when absent, or when the archive was not opened for the access.
bool         ExeFileOpen (ExeFileArchive * archive, FileId fileId, unsigned stream, unsigned flags,
                          ExeFileStream ** opened);

// True when the stream's content is not being read.
bool         ExeFileIsReady (ExeFileArchive * archive, FileId fileId, unsigned stream);

// The stream's content and size, expanded; waits for the read (on a thread
// that may block). A corrupt stream reads as empty, is logged and asks a
// writable archive for a repair at its next open. `opened` (optional) is the
// stream as the open or a write set it. The pointer goes back through
// ExeFileReadRelease.
const void * ExeFileRead (ExeFileArchive * archive, FileId fileId, unsigned stream, unsigned * bytes,
                          ExeFileStream * opened = nullptr);

// Stores the bytes as the stream (compressed unless the flags say not, when
// that saves 8 bytes or more); sets *opened when it is null. False when the
// archive could not take them.
bool         ExeFileWrite (ExeFileArchive * archive, FileId fileId, unsigned stream, const void * data,
                           unsigned bytes, unsigned flags, ExeFileStream ** opened);

// When *opened is set: drops the stream's reference and clears it.
void         ExeFileClose (ExeFileArchive * archive, FileId fileId, unsigned stream, ExeFileStream ** opened);

//============================================================================
// Throttle
//============================================================================
// Bytes of reads and writes issued and not yet completed.
u64  ExeFileGetBytesInFlight ();
// Opens and writes wait while the bytes in flight reach it; 0 is off.
void ExeFileSetThrottle (u64 bytes);
