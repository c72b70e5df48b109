// GrMatConst: the registry of named material constants, one id per name for the whole run.
#include "Engine/Gr/GrMatConst.h"

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <stddef.h>
#include <new>
#include <string.h>

namespace {

struct MatConst {
    THashLink m_link;
    u32       id;
    u32       registerCount;
    char      name[1];      // the name's bytes follow in the same block
};

// Game code may register names from its own static initialisers, so the
// table is built on first use; its destructor deletes the records.
struct MatConstTable {
    THash<MatConst> m_hash;
    u32             m_nextId;

    MatConstTable () : m_hash((u32)offsetof(MatConst, m_link)), m_nextId(0) { m_hash.HashSetSlotCount(8); }
    ~MatConstTable () {
        while (MatConst * rec = m_hash.Head()) {
            m_hash.HashRemove(rec);
            rec->m_link.~THashLink();
            MemFree(rec);
        }
    }
};

} // namespace

static MatConstTable & Table () {
    static MatConstTable s_table;
    return s_table;
}

u32 GrMatConstLookup (const char * name, u32 registerCount) {
    MatConstTable & table = Table();
    u32             hash  = StrHashA(name);
    MatConst *      rec   = (MatConst *)table.m_hash.FindIf(hash, [name](void * node) {
        return !StrCmpA(((const MatConst *)node)->name, name);
    });
    if (rec) {
        if (rec->registerCount != registerCount) {
            LogPrint(LOG_ERROR, "Constant %s already specified as %u registers not %u.", name, rec->registerCount,
                     registerCount);
            if (registerCount < rec->registerCount)
                rec->registerCount = registerCount;
        }
        return rec->id;
    }

    size_t nameBytes = strlen(name) + 1;
    rec              = (MatConst *)MEM_ALLOC(offsetof(MatConst, name) + nameBytes);
    new (&rec->m_link) THashLink;
    rec->id            = table.m_nextId++;
    rec->registerCount = registerCount;
    memcpy(rec->name, name, nameBytes);
    table.m_hash.HashAdd(rec, hash);
    return rec->id;
}

u32 GrMatConstRegister (const char * name) {
    return GrMatConstLookup(name, 1);
}

const char * GrConstGetName (u32 id) {
    const THash<MatConst> & hash = Table().m_hash;
    for (const MatConst * rec = hash.Head(); rec; rec = hash.Next(rec)) {
        if (rec->id == id)
            return rec->name;
    }
    return "";
}

//============================================================================
// Values of a draw item
//============================================================================
// A material's constant record, as the draw item lists them sorted by id.
struct MatConstValue {
    u32   id;
    float value[4];
};

const float * GrMatConstItemValue (const void * itemList, u32 itemCount, u32 id, u32 deviceCount,
                                   const float (*deviceConstants)[4]) {
    const MatConstValue * list = (const MatConstValue *)itemList;
    u32                   low = 0, high = itemCount;
    while (low < high) {
        u32 mid = low + (high - low) / 2;
        if (list[mid].id < id)
            low = mid + 1;
        else
            high = mid;
    }
    // A material's own value wins over the device-wide constant of the same number.
    if (low < itemCount && list[low].id == id)
        return list[low].value;
    return id < deviceCount ? deviceConstants[id] : nullptr;
}
