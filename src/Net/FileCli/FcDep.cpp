// FcDep: the file dependency table: which file holds each base id, what it needs, and requests expanded in dependency order.
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Net/FileCli/FcInt.h"

#include <new>
#include <stddef.h>
#include <string.h>

//============================================================================
// The table
//
// Dependencies are resolved to their records once, when a table is accepted:
// the parse refuses duplicate base ids, unknown dependencies and cycles, so
// an expansion only follows pointers and can neither fail nor loop.
//============================================================================
struct LookupFileDepend {
    u32       baseId;
    THashLink link;
    u32       fileId;
    u32       depCount;
    u32       depIndex;     // first dependency in s_depends
    u32       emitStamp;    // the expansion that last emitted the record
};

// An expansion's work, kept between the expansions of one pass so that its
// arrays are allocated once.
struct SortFileDepend {
    TArray<unsigned_ptr> stack;   // records; bit 0 set once their dependencies are pushed
    TArray<FcDepPair>    output;
};

// Slot counts follow the table's size so that a lookup stays short on the
// full game's table; past this many the slots cost more than they save.
#define FC_DEP_MAX_SLOTS (1u << 18)

static OsCritSect s_lock;
static THash<LookupFileDepend> s_fileDeps(offsetof(LookupFileDepend, link));
static Pool       s_recordPool;
static TArray<LookupFileDepend *> s_depends;
static unsigned   s_recordCount;
static u32        s_emitStamp;

namespace {

class CDepLockLife {
public:
    CDepLockLife () { OsCritSectInit(&s_lock); }
    ~CDepLockLife () { OsCritSectDelete(&s_lock); }
};
CDepLockLife s_lockLife;

} // namespace

static LookupFileDepend * FindRecord (u32 baseId) {
    return (LookupFileDepend *)s_fileDeps.FindIf(HashDword(baseId), [baseId](void * node) {
        return ((const LookupFileDepend *)node)->baseId == baseId;
    });
}

static void FreeAllRecords () {
    while (LookupFileDepend * record = s_fileDeps.Head()) {
        s_fileDeps.HashRemove(record);
        record->~LookupFileDepend();
        PoolFree(&s_recordPool, record);
    }
    s_fileDeps.HashClear();
    s_recordCount = 0;
    PoolFreeAll(&s_recordPool);
    s_depends.SetAllocCount(0, 0);
}

//============================================================================
// Reading a table file
//
// A table arrives from the file servers: nothing in it is trusted until the
// whole file has been read and checked, and only then does it reach the
// table.
//============================================================================
namespace {

struct DepEntry {
    u32 fileId;
    u32 baseId;
    u32 depIndex;   // first dependency in DepScan::deps
    u32 depCount;
};

// Targets of a dependency once resolved: an entry of the same file, or a
// record of the table already in memory.
#define DEP_TARGET_TABLE 0xFFFFFFFFu

struct DepScan {
    TArray<DepEntry> entries;
    TArray<u32>      deps;      // base ids
    TArray<u32>      targets;   // per dependency: the entry it names, or DEP_TARGET_TABLE
    TArray<u32>      slots;     // open-addressed index of entries by base id; 0 empty, else index + 1
    u32              slotMask;
    u32              badBaseId; // the base id behind codes 6 to 8, for the log
};

} // namespace

static u32 ReadWord (const u8 * at) {
    u32 word;
    memcpy(&word, at, sizeof(word));
    return word;
}

// Codes 1 to 5: the file's shape, entry by entry.
static unsigned ScanEntries (unsigned bytes, const void * data, DepScan * scan) {
    if (!data || bytes < 4)
        return FC_DEP_SHORT;
    const u8 * at  = (const u8 *)data;
    const u8 * end = at + bytes;
    if (ReadWord(at))
        return FC_DEP_RESERVED;
    at += 4;

    // Each entry takes at least three words and each dependency one: sized
    // by the bytes actually received, never by a count inside them.
    scan->entries.SetAllocCount((unsigned)((end - at) / 12), 0);
    scan->deps.SetAllocCount((unsigned)((end - at) / 4), 0);
    while (at < end) {
        if (end - at < 8)
            return FC_DEP_SHORT;
        DepEntry entry;
        entry.fileId   = ReadWord(at);
        entry.baseId   = ReadWord(at + 4);
        entry.depIndex = scan->deps.Count();
        entry.depCount = 0;
        at += 8;
        if (!entry.fileId)
            return FC_DEP_ZERO_FILE;
        if (!entry.baseId)
            return FC_DEP_ZERO_BASE;
        for (;;) {
            if (end - at < 4)
                return FC_DEP_UNTERMINATED;
            u32 dep = ReadWord(at);
            at += 4;
            if (!dep)
                break;
            scan->deps.Add(dep);
            ++entry.depCount;
        }
        scan->entries.Add(entry);
    }
    return FC_DEP_OK;
}

static u32 SlotOfBase (const DepScan & scan, u32 baseId) {
    return (baseId * 0x9E3779B1u >> 7) & scan.slotMask;
}

// The entry index of a base id in the scanned file, or DEP_TARGET_TABLE.
static u32 FindEntry (const DepScan & scan, u32 baseId) {
    for (u32 slot = SlotOfBase(scan, baseId);; slot = (slot + 1) & scan.slotMask) {
        u32 held = scan.slots[slot];
        if (!held)
            return DEP_TARGET_TABLE;
        if (scan.entries[held - 1].baseId == baseId)
            return held - 1;
    }
}

// Codes 6 and 7: every base id once, every dependency known. With a table
// in memory (withTable) its records count as known and as taken.
static unsigned IndexEntries (DepScan * scan, bool withTable) {
    unsigned count = scan->entries.Count();
    unsigned slots = 16;
    while (slots < count * 2)
        slots *= 2;
    scan->slots.SetCountExact(slots);
    MemZero(scan->slots.Data(), slots * sizeof(u32));
    scan->slotMask = slots - 1;

    for (unsigned i = 0; i < count; ++i) {
        u32 baseId = scan->entries[i].baseId;
        u32 slot   = SlotOfBase(*scan, baseId);
        for (; scan->slots[slot]; slot = (slot + 1) & scan->slotMask) {
            if (scan->entries[scan->slots[slot] - 1].baseId == baseId) {
                scan->badBaseId = baseId;
                return FC_DEP_DUPLICATE;
            }
        }
        if (withTable && FindRecord(baseId)) {
            scan->badBaseId = baseId;
            return FC_DEP_DUPLICATE;
        }
        scan->slots[slot] = i + 1;
    }

    scan->targets.SetCountExact(scan->deps.Count());
    for (unsigned i = 0; i < scan->deps.Count(); ++i) {
        u32 dep    = scan->deps[i];
        u32 target = FindEntry(*scan, dep);
        if (target == DEP_TARGET_TABLE && !(withTable && FindRecord(dep))) {
            scan->badBaseId = dep;
            return FC_DEP_UNKNOWN_DEP;
        }
        scan->targets[i] = target;
    }
    return FC_DEP_OK;
}

// Code 8: a depth-first walk with its own stack, each entry and dependency
// visited once. Records already in memory cannot lead back into the file:
// none of them can name a base id they did not know when they were accepted.
static unsigned CheckCycles (DepScan * scan) {
    enum : u8 { UNSEEN, OPEN, DONE };
    struct Frame {
        u32 entry;
        u32 next;   // dependencies of the entry walked so far
    };
    unsigned    count = scan->entries.Count();
    if (!count)
        return FC_DEP_OK;
    TArray<u8>  state;
    state.SetCountExact(count);
    MemZero(state.Data(), count);
    TArray<Frame> stack(256);

    for (u32 root = 0; root < count; ++root) {
        if (state[root] != UNSEEN)
            continue;
        state[root] = OPEN;
        stack.Add({ root, 0 });
        while (stack.Count()) {
            Frame &          frame = *stack.Top();
            const DepEntry & entry = scan->entries[frame.entry];
            if (frame.next == entry.depCount) {
                state[frame.entry] = DONE;
                stack.Pop();
                continue;
            }
            u32 target = scan->targets[entry.depIndex + frame.next++];
            if (target == DEP_TARGET_TABLE || state[target] == DONE)
                continue;
            if (state[target] == OPEN) {
                scan->badBaseId = scan->entries[target].baseId;
                return FC_DEP_CYCLE;
            }
            state[target] = OPEN;
            stack.Add({ target, 0 });
        }
    }
    return FC_DEP_OK;
}

static unsigned ReadTableFile (unsigned bytes, const void * data, DepScan * scan, bool withTable) {
    unsigned code = ScanEntries(bytes, data, scan);
    if (code == FC_DEP_OK)
        code = IndexEntries(scan, withTable);
    if (code == FC_DEP_OK)
        code = CheckCycles(scan);
    switch (code) {
        case FC_DEP_DUPLICATE:
            LogPrint(LOG_ERROR, "FcDep: base id %#x listed twice", scan->badBaseId);
            break;
        case FC_DEP_UNKNOWN_DEP:
            LogPrint(LOG_ERROR, "FcDep: dependency on base id %#x, which the table lacks", scan->badBaseId);
            break;
        case FC_DEP_CYCLE:
            LogPrint(LOG_ERROR, "FcDep: base id %#x lies on a dependency cycle", scan->badBaseId);
            break;
    }
    return code;
}

//============================================================================
// Exported
//============================================================================
unsigned FcDepParse (unsigned bytes, const void * data) {
    COsCritSectLock lock(&s_lock);
    DepScan  scan;
    unsigned code = ReadTableFile(bytes, data, &scan, true);
    if (code != FC_DEP_OK)
        return code;

    unsigned count = scan.entries.Count();
    s_recordCount += count;
    unsigned slots = s_fileDeps.SlotCount() ? s_fileDeps.SlotCount() : 8;
    while (slots < s_recordCount && slots < FC_DEP_MAX_SLOTS)
        slots *= 2;
    if (slots != s_fileDeps.SlotCount())
        s_fileDeps.HashSetSlotCount(slots);

    TArray<LookupFileDepend *> added;
    added.SetCountExact(count);
    unsigned firstDepend = s_depends.Count();
    for (unsigned i = 0; i < count; ++i) {
        const DepEntry &   entry  = scan.entries[i];
        void *             block  = PoolAlloc(&s_recordPool, sizeof(LookupFileDepend), __FILE__);
        LookupFileDepend * record = new (block) LookupFileDepend;
        record->baseId    = entry.baseId;
        record->fileId    = entry.fileId;
        record->depCount  = entry.depCount;
        record->depIndex  = firstDepend + entry.depIndex;
        record->emitStamp = 0;
        s_fileDeps.HashAdd(record, HashDword(entry.baseId));
        added[i] = record;
    }

    // Exactly what the table holds: it lives until the next table.
    unsigned depCount = scan.deps.Count();
    s_depends.SetAllocCount(firstDepend + depCount, firstDepend + depCount);
    for (unsigned d = 0; d < depCount; ++d) {
        u32 target = scan.targets[d];
        s_depends[firstDepend + d] = target == DEP_TARGET_TABLE ? FindRecord(scan.deps[d]) : added[target];
        ASSERT(s_depends[firstDepend + d]);
    }
    return FC_DEP_OK;
}

void FcDepExpand (TArray<FcDepPair> * pairs, SortFileDepend ** state, bool noDepends) {
    ASSERT(pairs && state);
    if (!*state)
        *state = new SortFileDepend;
    SortFileDepend * sort = *state;
    sort->stack.Clear();
    sort->output.Clear();

    COsCritSectLock lock(&s_lock);
    // A stamp per expansion marks what it has emitted: no set to fill and
    // empty again, and a record met again costs one comparison.
    if (!++s_emitStamp) {
        for (LookupFileDepend * record = s_fileDeps.Head(); record; record = s_fileDeps.Next(record))
            record->emitStamp = 0;
        s_emitStamp = 1;
    }
    u32 stamp = s_emitStamp;

    // The first pair asked for ends on top of the stack, so it is handled first.
    for (unsigned i = pairs->Count(); i--; ) {
        if (LookupFileDepend * record = FindRecord((*pairs)[i].baseId))
            sort->stack.Add((unsigned_ptr)record | (noDepends ? 1 : 0));
    }

    while (sort->stack.Count()) {
        unsigned_ptr       top    = sort->stack.Pop();
        LookupFileDepend * record = (LookupFileDepend *)(top & ~(unsigned_ptr)1);
        // Emitted already, and so everything it needs before it.
        if (record->emitStamp == stamp)
            continue;
        if (!(top & 1) && record->depCount) {
            // The table has no cycles, so the record cannot come back before
            // its dependencies are out; the last-listed one goes first.
            sort->stack.Add(top | 1);
            LookupFileDepend * const * depend = s_depends.Data() + record->depIndex;
            unsigned_ptr *             slot   = sort->stack.GrowBy(record->depCount);
            for (unsigned d = 0; d < record->depCount; ++d)
                slot[d] = (unsigned_ptr)depend[d];
            continue;
        }
        record->emitStamp = stamp;
        sort->output.Add({ record->fileId, record->baseId });
    }

    pairs->Clear();
    pairs->Append(sort->output);
    sort->output.Clear();
}

void FcDepFreeState (SortFileDepend * state) {
    delete state;
}

void FcDepListAll (TArray<FcDepPair> * pairs) {
    COsCritSectLock lock(&s_lock);
    for (LookupFileDepend * record = s_fileDeps.Head(); record; record = s_fileDeps.Next(record))
        pairs->Add({ record->fileId, record->baseId });
}

bool FcDepListFile (unsigned bytes, const void * data, TArray<FcDepPair> * pairs) {
    // The whole file is judged as a table of its own, as a parse into an
    // empty table would: a listing of data the parse would refuse must not
    // decide which stored files are dropped.
    DepScan scan;
    if (ReadTableFile(bytes, data, &scan, false) != FC_DEP_OK)
        return false;
    for (const DepEntry & entry : scan.entries)
        pairs->Add({ entry.fileId, entry.baseId });
    return true;
}

void FcDepClear () {
    COsCritSectLock lock(&s_lock);
    FreeAllRecords();
}
