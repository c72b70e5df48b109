// DxShaderTable: what both back-ends' shader caches do alike: records held once by content under reference-counted ids, constant maps, vertex shader keys and their reduction.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx/DxShaderRecord.h"
#include "Engine/Gr/GrDdiUpcall.h"

//============================================================================
// Records by content
//============================================================================
// The part of a cache's entry that the table manages; each back-end derives its entry from it.
struct DxShaderEntry {
    THashLink        hashLink;
    volatile long    refCount;
    DxShaderRecord * record; // private copy (size + 8 bytes)
    u32              id;
    bool             isPixelShader; // version token 0xFFFF0000 or above
};

struct DxShaderTable {
    TArray<DxShaderEntry *> shaderData { 64 }; // by id; a free id's slot is null
    TArray<u32>             freeIds { 64 };    // released ids, the last one reused first
    THash<DxShaderEntry>    pixelTable;
    THash<DxShaderEntry>    vertexTable;
    DxShaderTable();
};

// The id of an equal record already held, with one more reference; else makeEntry makes the back-end's
// entry (base fields zero) for a private copy of the record, which takes the next free id.
u32 DxShaderTableAdd (DxShaderTable * table, const DxShaderRecord * record,
                      DxShaderEntry * (*makeEntry)(bool isPixelShader));
// Drops one reference of a held id. The last one clears the id's slot, frees the id and takes the entry out
// of its table: the entry is returned for the caller to free (DxShaderEntryRetire); else null.
DxShaderEntry * DxShaderTableRelease (DxShaderTable * table, u32 id);
// The entry of an id, or null.
DxShaderEntry * DxShaderTableGet (const DxShaderTable * table, u32 id);
// Takes any entry left out of the table, references dropped, or null when none is: for freeing a whole
// cache, whose shader objects are gone whatever they still hold.
DxShaderEntry * DxShaderTableTakeAny (DxShaderTable * table);
// Frees what the table gave the entry (its record copy); the caller frees the entry itself.
void DxShaderEntryRetire (DxShaderEntry * entry);

//============================================================================
// Constant maps
//============================================================================
// Pairs {id, register | register count << 16} of a record's constants, sorted by id: engineId gives an
// engine constant's id (0 to 53) or 54 for any other name, which then takes 54 + the material constant
// number the core behind core's upcall table gives the name.
void DxShaderRecordConstMap (const GrDdiUpcallDevice & core, const DxShaderRecord * record,
                             u32 (*engineId)(const char * name), TArray<u32> * map);
// Sorts a map's pairs by id, ascending (the order of equal ids is kept).
void DxConstMapSort (TArray<u32> * map);

//============================================================================
// Vertex shader keys
//============================================================================
struct DxVertexKey {
    u32 lightKey;
    u32 vertexFormat;
    u32 vertexShaderId; // 0xFFFFFFFF: generated
    u32 texGenCount;
    u32 texGen[8];
};

// A precompiled vertex shader depends on its id alone; a generated one (id 0xFFFFFFFF) on the rest.
DxVertexKey DxVertexKeyMake (u32 vertexShaderId, u32 lightKey, u32 vertexFormat, u32 texGenCount, const u32 * texGen);
// Every word of the key XORed: one cheap probe per draw.
u32  DxVertexKeyHash (const DxVertexKey & key);
bool DxVertexKeyEqual (const DxVertexKey & a, const DxVertexKey & b);

// Runs attempt with the light key and, while it fails, with ever simpler keys: one point light fewer at a
// time, then one directional light fewer, then once without haze. Each failure logs an Error line; giving
// up logs one more, naming the key and format. True when an attempt succeeded.
bool DxShaderGenTryReduced (u32 lightKey, u32 vertexFormat, bool (*attempt)(void * user, u32 lightKey), void * user);
