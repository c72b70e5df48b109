// DxShaderTable: what both back-ends' shader caches do alike: records held once by content under reference-counted ids, constant maps, vertex shader keys and their reduction.
#include "Engine/Gr/Dx/DxShaderTable.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx/DxShaderKey.h"
#include "Engine/Gr/GrMatConst.h"

#include <stddef.h>

//============================================================================
// Records by content
//============================================================================
DxShaderTable::DxShaderTable()
    : pixelTable((u32)offsetof(DxShaderEntry, hashLink)), vertexTable((u32)offsetof(DxShaderEntry, hashLink)) {
    pixelTable.HashSetSlotCount(8);
    vertexTable.HashSetSlotCount(8);
}

u32 DxShaderTableAdd (DxShaderTable * table, const DxShaderRecord * shader,
                      DxShaderEntry * (*makeEntry)(bool isPixelShader)) {
    ASSERT(shader && shader->tokenCount);
    bool                   isPixel = DxShaderRecordTokens(shader)[0] >= 0xFFFF0000;
    THash<DxShaderEntry> & hash    = isPixel ? table->pixelTable : table->vertexTable;
    u32                    key     = DxShaderRecordHash(shader);
    DxShaderEntry *        entry   = (DxShaderEntry *)hash.FindIf(
                 key, [shader] (void * node) { return DxShaderRecordEqual(((DxShaderEntry *)node)->record, shader); });
    if (!entry) {
        entry                = makeEntry(isPixel);
        entry->refCount      = 0;
        entry->isPixelShader = isPixel;
        entry->record        = (DxShaderRecord *)MemAllocCopy(shader, shader->size + 8, 0, __FILE__, __LINE__);
        // The last released id first, so ids stay small.
        entry->id = table->freeIds.Count() ? table->freeIds.Pop() : table->shaderData.Count();
        if (entry->id >= table->shaderData.Count()) {
            u32 old = table->shaderData.Count();
            table->shaderData.SetCount(entry->id + 1);
            for (u32 i = old; i <= entry->id; ++i)
                table->shaderData[i] = nullptr;
        }
        table->shaderData[entry->id] = entry;
        hash.HashAdd(entry, key);
    }
    __atomic_add_fetch(&entry->refCount, 1, __ATOMIC_SEQ_CST);
    return entry->id;
}

DxShaderEntry * DxShaderTableRelease (DxShaderTable * table, u32 id) {
    DxShaderEntry * ptr = DxShaderTableGet(table, id);
    ASSERT(ptr);
    if (ptr->refCount == 1) {
        table->shaderData[id] = nullptr;
        table->freeIds.Add(id);
    }
    if (__atomic_sub_fetch(&ptr->refCount, 1, __ATOMIC_SEQ_CST))
        return nullptr;
    (ptr->isPixelShader ? table->pixelTable : table->vertexTable).HashRemove(ptr);
    return ptr;
}

DxShaderEntry * DxShaderTableGet (const DxShaderTable * table, u32 id) {
    return id < table->shaderData.Count() ? table->shaderData[id] : nullptr;
}

DxShaderEntry * DxShaderTableTakeAny (DxShaderTable * table) {
    DxShaderEntry * entry = table->pixelTable.Head();
    if (!entry)
        entry = table->vertexTable.Head();
    if (!entry)
        return nullptr;
    (entry->isPixelShader ? table->pixelTable : table->vertexTable).HashRemove(entry);
    if (entry->id < table->shaderData.Count() && table->shaderData[entry->id] == entry)
        table->shaderData[entry->id] = nullptr;
    entry->refCount = 0;
    return entry;
}

void DxShaderEntryRetire (DxShaderEntry * entry) {
    ASSERT_TEXT(!entry->refCount, "!m_refCount");
    MemFree(entry->record);
    entry->record = nullptr;
}

//============================================================================
// Constant maps
//============================================================================
void DxShaderRecordConstMap (const GrDdiUpcallDevice & core, const DxShaderRecord * record,
                             u32 (*engineId)(const char * name), TArray<u32> * map) {
    map->Clear();
    const u32 * registers = DxShaderRecordRegisters(record);
    for (u32 i = 0; i < record->constCount; ++i) {
        const char * name = DxShaderRecordName(record, i);
        u32          id   = engineId(name);
        if (id == SHADER_CONSTS)
            id += GrDdiUpcall::MatConstLookup(&core, name, registers[i] >> 16);
        map->Add(id);
        map->Add(registers[i]);
    }
    DxConstMapSort(map);
}

void DxConstMapSort (TArray<u32> * map) {
    // Insertion sort of the pairs: maps are short and mostly in order already.
    u32 * pairs = map->Data();
    u32   count = map->Count() / 2;
    for (u32 i = 1; i < count; ++i) {
        u32 id  = pairs[2 * i];
        u32 reg = pairs[2 * i + 1];
        u32 j   = i;
        for (; j && pairs[2 * (j - 1)] > id; --j) {
            pairs[2 * j]     = pairs[2 * (j - 1)];
            pairs[2 * j + 1] = pairs[2 * (j - 1) + 1];
        }
        pairs[2 * j]     = id;
        pairs[2 * j + 1] = reg;
    }
}

//============================================================================
// Vertex shader keys
//============================================================================
DxVertexKey DxVertexKeyMake (u32 vertexShaderId, u32 lightKey, u32 vertexFormat, u32 texGenCount, const u32 * texGen) {
    DxVertexKey key = {};
    ASSERT(texGenCount < arrsize(key.texGen));
    key.vertexShaderId = vertexShaderId;
    if (vertexShaderId == 0xFFFFFFFF) {
        key.lightKey     = lightKey;
        key.vertexFormat = vertexFormat;
        key.texGenCount  = texGenCount;
        for (u32 i = 0; i < texGenCount; ++i)
            key.texGen[i] = texGen[i];
    }
    return key;
}

u32 DxVertexKeyHash (const DxVertexKey & key) {
    u32 hash = key.vertexShaderId ^ key.vertexFormat ^ key.lightKey;
    for (u32 i = 0; i < key.texGenCount; ++i)
        hash ^= key.texGen[i];
    return hash;
}

bool DxVertexKeyEqual (const DxVertexKey & a, const DxVertexKey & b) {
    if (a.lightKey != b.lightKey || a.vertexFormat != b.vertexFormat || a.vertexShaderId != b.vertexShaderId ||
        a.texGenCount != b.texGenCount)
        return false;
    return !MemCmp(a.texGen, b.texGen, a.texGenCount * sizeof(u32));
}

bool DxShaderGenTryReduced (u32 lightKey, u32 vertexFormat, bool (*attempt)(void * user, u32 lightKey), void * user) {
    u32 key = lightKey;
    for (;;) {
        if (attempt(user, key))
            return true;
        LogPrint(LOG_ERROR, "Failed to create vertex shader, reducing complexity.\n");
        if (key & SHADER_KEY_PT_COUNT_MASK)
            key -= 1 << SHADER_KEY_PT_COUNT_SHIFT;
        else if (key & SHADER_KEY_DIR_COUNT_MASK)
            key -= 1;
        else if (((key & SHADER_KEY_HAZE_MASK) >> SHADER_KEY_HAZE_SHIFT) == SHADER_HAZE_NONE)
            break;
        else
            key = (key & ~0x7Fu) | 0x80u; // bits 0-5 are zero by now: haze mode 2
    }
    LogPrint(LOG_ERROR, "No vertex shader for light key 0x%x, vertex format 0x%x: its items are not drawn.\n", lightKey,
             vertexFormat);
    return false;
}
