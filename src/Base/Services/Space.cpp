// Space: the process-wide pool of work buffers, keeping those up to 64 KiB; word copies.
#include "Base/Services/Space.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/PriQ.h"

#include <new>

namespace {

// One record per buffer, lent or spare. Spares stay in the hash as well, so
// that a buffer given back twice is caught.
struct SpaceRec : public CPriority {
    THashLink m_link;
    void *    m_buffer;
    unsigned  m_size;
};

// The record is not standard-layout (CPriority is polymorphic), so its link's
// offset is measured on a record rather than taken with offsetof.
u32 LinkOffset () {
    const SpaceRec probe = {};
    return (u32)((const unsigned char *)&probe.m_link - (const unsigned char *)&probe);
}

u32 AddressHash (const void * buffer) {
    return HashData(&buffer, sizeof(buffer));
}

struct SpacePool {
    OsCritSect      lock;
    THash<SpaceRec> records;    // every record, keyed by buffer address
    TPriQ<SpaceRec> spares;     // the largest on top

    SpacePool () : records(LinkOffset()) {
        OsCritSectInit(&lock);
        records.HashSetSlotCount(8);
    }

    SpaceRec * Find (void * buffer) const {
        return (SpaceRec *)records.FindIf(AddressHash(buffer), [buffer](void * node) {
            return ((SpaceRec *)node)->m_buffer == buffer;
        });
    }
};

// Never destroyed: buffers may be given back by static destructors of other
// modules.
alignas(SpacePool) u8 s_poolStorage[sizeof(SpacePool)];

SpacePool * GetPool () {
    static SpacePool * s_pool = new (s_poolStorage) SpacePool;
    return s_pool;
}

// The pool exists before main, so that no first call has to race for it.
struct SpacePoolInit {
    SpacePoolInit () { GetPool(); }
} s_poolInit;

// The queue puts the smallest priority on top.
i32 SparePriority (unsigned size) {
    return -(i32)size;
}

} // namespace

void * SpaceAlloc (unsigned bytes, bool zero) {
    ASSERT(bytes);
    SpacePool *     pool = GetPool();
    COsCritSectLock lock(&pool->lock);

    if (bytes > SPACE_MAX_SPARE_BYTES || !pool->spares.Count()) {
        SpaceRec * rec = new SpaceRec;
        rec->m_buffer  = MemAlloc(bytes, zero ? MEM_ZERO : 0, __FILE__, __LINE__);
        rec->m_size    = bytes;
        pool->records.HashAdd(rec, AddressHash(rec->m_buffer));
        return rec->m_buffer;
    }

    SpaceRec * rec = pool->spares.PriQDequeue();
    if (rec->m_size < bytes) {
        void * buffer = MemRealloc(rec->m_buffer, bytes, MEM_INPLACE, __FILE__, __LINE__);
        if (!buffer) {
            MemFree(rec->m_buffer);
            buffer = MemAlloc(bytes, 0, __FILE__, __LINE__);
        }
        rec->m_buffer = buffer;
        rec->m_size   = bytes;
        // HashAdd takes the record out of its old slot first.
        pool->records.HashAdd(rec, AddressHash(buffer));
    }
    if (zero)
        MemZero(rec->m_buffer, bytes);
    return rec->m_buffer;
}

void SpaceFree (void * buffer) {
    ASSERT(buffer);
    SpacePool *     pool = GetPool();
    COsCritSectLock lock(&pool->lock);
    SpaceRec *      space = pool->Find(buffer);
    ASSERT(space);
    ASSERT(!space->IsLinked());
    if (space->m_size <= SPACE_MAX_SPARE_BYTES) {
        space->SetPriority(SparePriority(space->m_size));
        pool->spares.PriQInsert(space);
        return;
    }
    pool->records.HashRemove(space);
    MemFree(space->m_buffer);
    delete space;
}

void SpaceFreeSpares () {
    SpacePool *     pool = GetPool();
    COsCritSectLock lock(&pool->lock);
    while (SpaceRec * rec = pool->spares.PriQDequeue()) {
        pool->records.HashRemove(rec);
        MemFree(rec->m_buffer);
        delete rec;
    }
}

unsigned SpaceGetSpareCount () {
    SpacePool *     pool = GetPool();
    COsCritSectLock lock(&pool->lock);
    return pool->spares.Count();
}

void MemCopyWords (void * dest, const void * source, unsigned count) {
    ASSERT(dest || !count);
    ASSERT(source || !count);
    if (count)
        MemCopy(dest, source, (size_t)count * sizeof(u32));
}
