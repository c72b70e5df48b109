// FileCli: the file client: fills the data archive with the game's files on demand, by base id.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Types.h"

struct PropContext;

// Base ids the client itself knows.
#define FC_BASE_RESERVED_TABLE 0x1000u  // content received under it is refused
#define FC_BASE_DEPEND_TABLE   0x1001u  // the dependency table
#define FC_BASE_PROGRAM        0x1006u  // the executable
// Bit 31 marks the saved copy of an older version, kept as a delta base.
#define FC_SAVED_ID_BIT        0x80000000u

#define FILECLI_NUM_PRIORITY 3

// FcRequest flags: bits 0-1 the priority (0 low, 1 normal, 2 high).
enum {
    FC_REQUEST_PRIORITY_MASK = 0x03,
    FC_REQUEST_NO_DEPENDS    = 0x20,
    FC_REQUEST_WHOLE_TABLE   = 0x40,
};

// FcSetMode: bits 0-1 the lowest priority the background writer serves.
enum {
    FC_MODE_PRIORITY_MASK = 0x03,
    FC_MODE_HOLD_HEAVY    = 0x40000000,
    FC_MODE_PROFILE_1     = 0x80000000,
};

enum EFileCliState {
    FILECLI_STATE_LOOKUP          = 0,  // no server known, look-ups running
    FILECLI_STATE_KNOWN           = 1,  // servers known, none chosen
    FILECLI_STATE_CONNECTED       = 2,  // a current server is connected
    FILECLI_STATE_DONE            = 3,  // the request, or all work, is finished
    FILECLI_STATE_CONNECT_FAILURE = 4,  // no server known and no look-up running
};

struct FcProgress {
    u32 fileBytes;          // of the file now being received
    u32 fileSize;           // its compressed size; both 0 when none
    u32 downloadIndex;      // files counted as downloaded
    u32 noTransferCount;    // of those, counted without a transfer
    u32 bloatIndex;         // file records ended
    u32 totalFileCount;     // file records created
    u32 totalBytes;         // received since start-up
    u32 waiting;            // the build is not known, or base ids wait for the table
};
static_assert(sizeof(FcProgress) == 32, "FcProgress is eight words");

void          FcInitialize (HArchive primary, HArchive snapshot, bool fqdn);
void          FcShutdown ();
// The sequence of the new request (never 0).
unsigned      FcRequest (const u32 * baseIds, unsigned count, unsigned flags);
unsigned      FcRequestProgram ();
void          FcCancel (unsigned sequence);
// EFileCliState; sequence 0 asks about any task of the caller's context.
unsigned      FcGetRequestState (unsigned sequence);
unsigned      FcGetBuild (unsigned * build);
unsigned      FcGetProgress (FcProgress * progress);
void          FcSetMode (u32 mode);
// One foreground step of the archive writer; true when a file finished.
bool          FcPump ();
// The size and CRC-32 of the executable's content as it arrived in this run
// under the file id and passed the server's checksum; false when that file
// did not arrive in this run. The protocol carries no signature: this only
// ties what is read back from the archive to what the server sent.
bool          FcGetReceivedProgram (u32 fileId, unsigned * bytes, u32 * crc);
PropContext * FcGetPropContext ();
// The file servers' port in use: 6112 until a saved port is loaded or a
// server on another port is chosen.
unsigned      FcGetClientPort ();

//============================================================================
// What start-up hands the file client, before FcInitialize
//============================================================================
// The re-expansion of received files into the form the game loads, by kind.
enum {
    FC_EXPAND_INTERACTIVE = 0x1,  // expanded only in the client's interactive context
    FC_EXPAND_HEAVY       = 0x2,  // may be held back during play
};
struct FcExpander {
    // What a file no client may store is (its type in *type), or null: such
    // a file ends the program once its copy is removed.
    const char * (*getForbiddenKind)(unsigned bytes, const void * data, unsigned * type);
    // The FC_EXPAND_* flags of the file's kind.
    unsigned (*getKindFlags)(unsigned bytes, const void * data);
    // Expands into newData (left empty: the file is stored as received).
    // With slice non-null it may return unfinished, *slice set for the next call.
    void (*expand)(u32 fileId, unsigned bytes, const void * data, bool * failed, TArray<u8> * newData,
                   void ** slice);
};
// Copied; every entry filled. Null (the default): no file is forbidden,
// interactive or heavy, and every file is stored as received.
void FcSetExpander (const FcExpander * expander);

// The event contexts of the requesters and of the interactive client.
typedef void (*FcDrainProc)();
struct FcContextHooks {
    // The calling thread's event context (never asked outside a property
    // context). A request remembers its requester's; the archive writer
    // takes the one current at its start as the interactive context.
    void * (*getActive)();
    // Has drain run inside the current context when it quits: the writer
    // stores or parks what waits for that context, which is then gone.
    void (*onQuit)(FcDrainProc drain);
    // Sets the request's sequence bit in its requester's context when the
    // request finishes.
    void (*setBit)(void * context, unsigned sequence);
};
// Copied; every entry filled. Null (the default): no context is ever
// current, so files of interactive kinds are parked in the archive for a
// later run that has one, and a finished request sets no bit (its state
// still reads FILECLI_STATE_DONE).
void FcSetContextHooks (const FcContextHooks * hooks);
