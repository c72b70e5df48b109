// FcInt: what the file client's request logic, server layer, dependency table and archive writer call of one another.
#pragma once

#include "Base/Rtl/Array.h"
#include "Net/FileCli/FileCli.h"

//============================================================================
// What start-up handed over (FcHooks); each call is safe when nothing was
//============================================================================
const char * FcExpandForbiddenKind (unsigned bytes, const void * data, unsigned * type);
unsigned     FcExpandKindFlags (unsigned bytes, const void * data);
// Without an expander: not failed, finished, nothing produced.
void         FcExpand (u32 fileId, unsigned bytes, const void * data, bool * failed, TArray<u8> * newData,
                       void ** slice);
// Null when no context is current (or none was handed over).
void *       FcContextActive ();
void         FcContextOnQuit (FcDrainProc drain);
// Nothing for a null context.
void         FcContextSetBit (void * context, unsigned sequence);

//============================================================================
// Request logic (FcApi), called by the server layer without its lock
//============================================================================
// All three 0 when the current server was lost.
void FcOnServerInfo (u32 build, u32 tableFileId, u32 spare);
// Takes the data (MemAlloc'd) when it returns true; false refuses the file
// (no record asked for it), and the server layer drops the connection.
bool FcOnFileReceived (u32 fileId, u32 checksum, u32 outputBytes, u32 compressedBytes, void * data);
void FcOnCancelAck (u32 fileId);

// ... and by the archive writer.
void FcRequestAgain (u32 fileId, u32 baseId);
void FcOnDependTable (u32 baseId, const void * data, unsigned bytes);
void FcOnArchiveStep (bool finished);

//============================================================================
// Server layer (FcSrv)
//============================================================================
struct FcFilePair {
    u32 fileId;
    u32 deltaBase;  // 0 asks for the whole file
};
#define FC_REQUEST_PAIRS_MAX 16

void     FcSrvInitialize (bool fqdn);
void     FcSrvShutdown ();
unsigned FcSrvGetState ();
void     FcSrvGetProgress (u32 * fileBytes, u32 * fileSize, u32 * totalBytes);
void     FcSrvSetTransfersActive (bool active);
void     FcSrvSendRequest (const FcFilePair * pairs, unsigned count);
void     FcSrvSendCancelAll ();
void     FcSrvSetProfile (unsigned profile);
void     FcSrvDropCurrent ();
unsigned FcSrvGetClientPort ();

//============================================================================
// Dependency table (FcDep)
//============================================================================
struct FcDepPair {
    u32 fileId;
    u32 baseId;
};
// Parse error codes: they name the fault in "File %#x:%#x corrupt (%u)".
enum {
    FC_DEP_OK            = 0,
    FC_DEP_SHORT         = 1,   // under 4 bytes, or an entry's first words cut off
    FC_DEP_RESERVED      = 2,   // the first word is not 0
    FC_DEP_ZERO_FILE     = 3,
    FC_DEP_ZERO_BASE     = 4,
    FC_DEP_UNTERMINATED  = 5,
    FC_DEP_DUPLICATE     = 6,   // a base id listed twice
    FC_DEP_UNKNOWN_DEP   = 7,   // a dependency on a base id the table lacks
    FC_DEP_CYCLE         = 8,   // the dependencies form a cycle
};
struct SortFileDepend;
unsigned FcDepParse (unsigned bytes, const void * data);
// Replaces the pairs (whose base ids are asked for) by the files they need,
// each after the files it depends on; the state is created when null.
void     FcDepExpand (TArray<FcDepPair> * pairs, SortFileDepend ** state, bool noDepends);
void     FcDepFreeState (SortFileDepend * state);
void     FcDepListAll (TArray<FcDepPair> * pairs);
// Lists a table file's entries without building a table; false (nothing
// listed) for data that does not parse.
bool     FcDepListFile (unsigned bytes, const void * data, TArray<FcDepPair> * pairs);
void     FcDepClear ();

//============================================================================
// Archive writer (FcArchive)
//============================================================================
enum {
    FC_STEP_NOTHING  = 0,
    FC_STEP_WAIT     = 2,
    FC_STEP_FINISHED = 3,
};
enum FcArchiveList {
    FC_LIST_BACKGROUND,
    FC_LIST_FOREGROUND,
};
// True when the archive holds the file in its current version; else a
// work record exists, *deltaBase is the version offered as delta base and
// *pending tells whether received data waits in memory or in the archive.
bool     FcArchiveCheck (SortFileDepend ** state, unsigned priority, u32 fileId, u32 baseId, u32 * deltaBase,
                         bool * pending);
// Takes the data (MemAlloc'd, compressedBytes long; all sizes non-zero).
// Called under the client lock, and only for a file whose request record is
// in flight: the check made the work record and reported nothing pending, so
// the record holds no data, no parked copy and no expansion. A file sent
// twice, or never asked for, must be refused by the caller before it gets
// here (as for a cancelled file): handing it over is an assertion failure.
// After the writer was stopped the data is freed.
void     FcArchiveHandOver (u32 fileId, u32 deltaBase, u32 checksum, u32 outputBytes, u32 compressedBytes,
                            void * data);
unsigned FcArchiveStep (FcArchiveList list, bool final);
void     FcArchiveStart (HArchive primary, HArchive snapshot);
void     FcArchiveStop ();
void     FcArchiveSetMode (unsigned lowestPriority, bool holdHeavy);
void     FcArchiveDemoteAll ();
void     FcArchiveRelink ();

// The largest file the server may send, and so the largest decompression
// buffer a parked copy may ask for.
#define FC_FILE_BYTES_MAX 0x3F00000u

// A parked download (stream 255 of its file id, stored uncompressed): the
// received bytes, zeros up to a multiple of 4, then this trailer as three
// little-endian words. compressedBytes 0: the bytes are already decompressed.
struct FcParkedTrailer {
    u32 checksum;
    u32 outputBytes;
    u32 compressedBytes;
};
#define FC_PARKED_TRAILER_BYTES 12
// The stream's size for dataBytes of data.
unsigned FcParkedBytes (unsigned dataBytes);
// Writes FcParkedBytes(dataBytes) bytes to out.
void     FcParkedBuild (const FcParkedTrailer & trailer, unsigned dataBytes, const void * data, u8 * out);
// False for a stream that is no parked copy; else the trailer and the size
// of the data in front of it (within the stream, and bounded by
// FC_FILE_BYTES_MAX when decompressed).
bool     FcParkedParse (unsigned bytes, const void * data, FcParkedTrailer * trailer, unsigned * dataBytes);
