// Handle: the process-wide table of handles to reference-counted objects, checked by access key.
#pragma once

#include "Base/Rtl/Types.h"

#include <atomic>

//============================================================================
// CRefObj: the base of every object behind a handle. The table counts the
// handles on the object and deletes it when the last one closes; destroying
// it while handles remain is a fault.
//============================================================================
class CRefObj {
public:
    CRefObj () : m_refCount(0) {}
    virtual ~CRefObj ();
    CRefObj (const CRefObj &)             = delete;
    CRefObj & operator= (const CRefObj &) = delete;

    std::atomic<i32> m_refCount;
};

// Access keys are four-character codes, first character in the high byte
// so that the hex value reads in order: HANDLE_KEY('c','m','d','d').
#define HANDLE_KEY(a, b, c, d) \
    (((u32)(u8)(a) << 24) | ((u32)(u8)(b) << 16) | ((u32)(u8)(c) << 8) | (u32)(u8)(d))

// A key of 0 is accepted with any key on lookup.
#define HANDLE_KEY_ANY  0u
// The key of a free record: no lookup key matches it by accident.
#define HANDLE_KEY_FREE 0xFFFFFFFFu

struct HandleRec;
typedef void (*HandleCloseProc)(HandleRec * rec);
typedef void (*HandleDuplicateProc)(HandleRec * oldRec, HandleRec * newRec);

// A handle is the address of its record; records never move while any
// handle is open.
struct HandleRec {
    CRefObj * object;                   // null when free
    union {
        const char * typeName;          // in use: "HFile", "HCmdParser", ...
        HandleRec *  nextFree;          // free: next record of its free list
    };
    u32                 accessKey;      // HANDLE_KEY_FREE when free
    HandleCloseProc     closeProc;      // optional
    HandleDuplicateProc duplicateProc;  // optional
};
static_assert(sizeof(HandleRec) == 5 * sizeof(void *), "a handle record is five words");

HandleRec * HandleCreate (CRefObj * object, const char * typeName, u32 accessKey,
                          HandleCloseProc closeProc, HandleDuplicateProc duplicateProc);

// Null for a null handle. Takes no lock: a handle must not be closed while
// another thread uses it.
CRefObj * HandleGetObject (HandleRec * handle, u32 accessKey);

void        HandleClose (HandleRec * handle);
HandleRec * HandleCloseSafe (HandleRec * handle);   // accepts null; returns null
HandleRec * HandleDuplicate (HandleRec * handle);

// Records in use and chunks allocated, for diagnostics and tests.
void HandleGetCounts (unsigned * allocCount, unsigned * chunkCount);
