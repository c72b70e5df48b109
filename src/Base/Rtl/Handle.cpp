// Handle: chunks of handle records, the free lists that delay reuse, and the object references.
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Os/Win32/OsLock.h"

#include <new>
#include <stddef.h>

struct HandleChunk {
    HandleRec rec[256];
    TLink     link;
};

struct HandleTable {
    OsCritSect         lock;
    TList<HandleChunk> chunks;

    HandleTable () : chunks(offsetof(HandleChunk, link)) { OsCritSectInit(&lock); }
};

// Built on first use and never destroyed: static constructors and
// destructors of other modules create and close handles too.
alignas(HandleTable) static u8 s_tableStorage[sizeof(HandleTable)];

static HandleTable * Table () {
    static HandleTable * s_table = new (s_tableStorage) HandleTable;
    return s_table;
}

// Guarded by the table's lock. Closed records go to the list the selector
// names and new ones come from the other; the roles swap only when the
// allocating list runs dry, so a closed record waits a whole round of free
// records before it is handed out again and a stale handle stays
// detectably closed for as long as possible.
static HandleRec * s_freeList[2];
static unsigned    s_selector;
static unsigned    s_allocCount;
static unsigned    s_chunkCount;

CRefObj::~CRefObj () {
    ASSERT(!m_refCount);
}

static HandleRec * PopFree (unsigned list) {
    HandleRec * rec = s_freeList[list];
    if (rec)
        s_freeList[list] = rec->nextFree;
    return rec;
}

static void PushFree (unsigned list, HandleRec * rec) {
    rec->nextFree    = s_freeList[list];
    s_freeList[list] = rec;
}

static void AddChunk (HandleTable * table) {
    // Only when every record of every chunk is in use.
    ASSERT(s_allocCount == s_chunkCount * marrsize(HandleChunk, rec));
    ++s_chunkCount;
    HandleChunk * chunk = (HandleChunk *)MemAlloc(sizeof(HandleChunk), 0, __FILE__, __LINE__);
    ListInitLink(&chunk->link);
    table->chunks.LinkTail(chunk);
    for (HandleRec & rec : chunk->rec) {
        rec.object        = nullptr;
        rec.accessKey     = HANDLE_KEY_FREE;
        rec.closeProc     = nullptr;
        rec.duplicateProc = nullptr;
        PushFree(s_selector ^ 1, &rec);
    }
}

static void FreeChunks (HandleTable * table) {
    while (HandleChunk * chunk = table->chunks.Head()) {
        table->chunks.Unlink(chunk);
        MemFree(chunk);
    }
    s_chunkCount  = 0;
    s_freeList[0] = nullptr;
    s_freeList[1] = nullptr;
}

HandleRec * HandleCreate (CRefObj * object, const char * typeName, u32 accessKey,
                          HandleCloseProc closeProc, HandleDuplicateProc duplicateProc) {
    ASSERT(object);
    ++object->m_refCount;

    HandleTable * table = Table();
    HandleRec *   rec;
    {
        COsCritSectLock lock(&table->lock);
        rec = PopFree(s_selector ^ 1);
        if (!rec) {
            s_selector ^= 1;
            rec = PopFree(s_selector ^ 1);
        }
        if (!rec) {
            AddChunk(table);
            rec = PopFree(s_selector ^ 1);
        }
        ++s_allocCount;
        ASSERT(s_allocCount);
    }

    // The record is ours alone until the caller hands the handle out.
    rec->typeName      = typeName;
    rec->accessKey     = accessKey;
    rec->closeProc     = closeProc;
    rec->object        = object;
    rec->duplicateProc = duplicateProc;
    return rec;
}

CRefObj * HandleGetObject (HandleRec * handle, u32 accessKey) {
    if (!handle)
        return nullptr;
    HandleRec * rec = handle;
    ASSERT(rec->object);
    if (rec->accessKey && rec->accessKey != accessKey) {
        // Object addresses are 64-bit; their low half is enough to tell objects apart.
        char text[80];
        StrPrintfA(text, arrsize(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)",
                   accessKey, rec->accessKey, (u32)(uintptr_t)rec->object);
        EdAssertFailed(text, __FILE__, __LINE__);
    }
    return rec->object;
}

void HandleClose (HandleRec * handle) {
    ASSERT(handle);
    HandleRec * rec = handle;
    ASSERT(rec->object);

    CRefObj * object    = rec->object;
    i32       prevCount = object->m_refCount--;
    ASSERT_TEXT(prevCount > 0, "prevCount");
    if (prevCount == 1)
        delete object;

    HandleCloseProc closeProc = rec->closeProc;
    rec->object               = nullptr;
    rec->accessKey            = HANDLE_KEY_FREE;
    if (closeProc)
        closeProc(rec);

    HandleTable *   table = Table();
    COsCritSectLock lock(&table->lock);
    PushFree(s_selector, rec);
    ASSERT(s_allocCount);
    if (!--s_allocCount)
        FreeChunks(table);
}

HandleRec * HandleCloseSafe (HandleRec * handle) {
    if (handle)
        HandleClose(handle);
    return nullptr;
}

HandleRec * HandleDuplicate (HandleRec * handle) {
    ASSERT(handle);
    HandleRec * rec = handle;
    ASSERT(rec->object);
    HandleRec * newRec = HandleCreate(rec->object, rec->typeName, rec->accessKey, rec->closeProc, rec->duplicateProc);
    if (rec->duplicateProc)
        rec->duplicateProc(rec, newRec);
    return newRec;
}

void HandleGetCounts (unsigned * allocCount, unsigned * chunkCount) {
    HandleTable *   table = Table();
    COsCritSectLock lock(&table->lock);
    if (allocCount)
        *allocCount = s_allocCount;
    if (chunkCount)
        *chunkCount = s_chunkCount;
}
