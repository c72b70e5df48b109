// Dx9ShaderCache: a Direct3D 9 device's shaders, once per distinct bytecode and once per vertex shader key, with their constant maps.
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrMatConst.h"

#include <stddef.h>

// Engine constants by name, material constants by the id the graphics core gives their name; sorted by
// id so that the draw code can search it.
static void BuildConstMap (const DxShaderRecord * record, TArray<u32> * map) {
    map->Clear();
    const u32 * registers = Dx9ShaderRecordRegisters(record);
    for (u32 i = 0; i < record->constCount; ++i) {
        const char * name = Dx9ShaderRecordName(record, i);
        u32          id   = Dx9ShaderFindEngineConst(name);
        if (id == DX9_ENGINE_CONSTS)
            id += GrMatConstLookup(name, registers[i] >> 16);
        map->Add(id);
        map->Add(registers[i]);
    }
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
// Entries
//============================================================================
struct DxVertexKey {
    u32 lightKey;
    u32 vertexFormat;
    u32 vertexShaderId;     // 0xFFFFFFFF: generated
    u32 texGenCount;
    u32 texGen[8];
};

struct DxVertexEntry {
    THashLink                hashLink;
    TLink                    dataLink;      // in its precompiled shader's list of users
    DxVertexKey              key;
    TArray<u32>              constMap { 64 };
    IDirect3DVertexShader9 * shader = nullptr;
};

struct DxShaderData {
    THashLink               hashLink;
    volatile LONG           refCount = 0;
    DxShaderRecord *        record   = nullptr;     // private copy
    u32                     id       = 0;
    bool                    isPixelShader = false;
    // Pixel shaders: made on first use, once.
    bool                    pixelTried = false;
    TArray<u32>             constMap { 64 };
    IDirect3DPixelShader9 * pixelShader = nullptr;
    // Vertex shaders: the vertex entries made from it.
    TListBase               users { (u32)offsetof(DxVertexEntry, dataLink) };
};

struct DxShaderCache {
    TArray<u32>            tokens { 64 };       // the generator's output, reused by every build
    IDirect3DDevice9 *     device = nullptr;
    THash<DxVertexEntry>   vertexTable { (u32)offsetof(DxVertexEntry, hashLink) };
    TArray<DxShaderData *> shaderData { 64 };
    TArray<u32>            freeIds { 64 };
    THash<DxShaderData>    pixelDataTable { (u32)offsetof(DxShaderData, hashLink) };
    THash<DxShaderData>    vertexDataTable { (u32)offsetof(DxShaderData, hashLink) };
};

static void DestroyVertexEntry (DxShaderCache * cache, DxVertexEntry * entry) {
    cache->vertexTable.HashRemove(entry);
    if (entry->shader)
        entry->shader->Release();
    delete entry;
}

static void DestroyData (DxShaderCache * cache, DxShaderData * data) {
    ASSERT_TEXT(!data->refCount, "!m_refCount");
    if (data->pixelShader)
        data->pixelShader->Release();
    data->users.UnlinkAll();
    MemFree(data->record);
    (data->isPixelShader ? cache->pixelDataTable : cache->vertexDataTable).HashRemove(data);
    delete data;
}

//============================================================================
// The cache
//============================================================================
DxShaderCache * Dx9ShaderCacheCreate (IDirect3DDevice9 * device) {
    DxShaderCache * cache = new DxShaderCache();
    cache->device         = device;
    cache->vertexTable.HashSetSlotCount(8);
    cache->pixelDataTable.HashSetSlotCount(8);
    cache->vertexDataTable.HashSetSlotCount(8);
    return cache;
}

void Dx9ShaderCacheFree (DxShaderCache * cache) {
    if (!cache)
        return;
    while (DxVertexEntry * entry = cache->vertexTable.Head())
        DestroyVertexEntry(cache, entry);
    // Whatever references are left belong to shader objects that are already gone.
    for (THash<DxShaderData> * table : { &cache->pixelDataTable, &cache->vertexDataTable }) {
        while (DxShaderData * data = table->Head()) {
            data->refCount = 0;
            DestroyData(cache, data);
        }
    }
    delete cache;
}

u32 Dx9ShaderCacheAdd (DxShaderCache * cache, const DxShaderRecord * shader) {
    ASSERT(shader && shader->tokenCount);
    bool                  isPixel = Dx9ShaderRecordTokens(shader)[0] >= 0xFFFF0000;
    THash<DxShaderData> & table   = isPixel ? cache->pixelDataTable : cache->vertexDataTable;
    u32                   hash    = Dx9ShaderRecordHash(shader);
    DxShaderData * data = (DxShaderData *)table.FindIf(hash, [shader](void * node) {
        return Dx9ShaderRecordEqual(((DxShaderData *)node)->record, shader);
    });
    if (!data) {
        data                = new DxShaderData();
        data->isPixelShader = isPixel;
        data->record        = (DxShaderRecord *)MemAllocCopy(shader, shader->size + 8, 0, __FILE__, __LINE__);
        // The last released id first, so ids stay small.
        data->id = cache->freeIds.Count() ? cache->freeIds.Pop() : cache->shaderData.Count();
        if (data->id >= cache->shaderData.Count()) {
            u32 old = cache->shaderData.Count();
            cache->shaderData.SetCount(data->id + 1);
            for (u32 i = old; i <= data->id; ++i)
                cache->shaderData[i] = nullptr;
        }
        cache->shaderData[data->id] = data;
        table.HashAdd(data, hash);
    }
    InterlockedIncrement(&data->refCount);
    return data->id;
}

void Dx9ShaderCacheRelease (DxShaderCache * cache, u32 id) {
    DxShaderData * ptr = id < cache->shaderData.Count() ? cache->shaderData[id] : nullptr;
    ASSERT(ptr);
    if (ptr->refCount == 1) {
        cache->shaderData[id] = nullptr;
        cache->freeIds.Add(id);
        if (!ptr->isPixelShader) {
            while (DxVertexEntry * entry = (DxVertexEntry *)ptr->users.Head())
                DestroyVertexEntry(cache, entry);
        }
    }
    if (!InterlockedDecrement(&ptr->refCount))
        DestroyData(cache, ptr);
}

IDirect3DPixelShader9 * Dx9ShaderCacheGetPixel (DxShaderCache * cache, u32 pixelShaderId,
                                                const TArray<u32> ** constMap) {
    ASSERT_TEXT(pixelShaderId < cache->shaderData.Count(), "pixelShaderId < m_shaderData.Count()");
    DxShaderData * ptr = cache->shaderData[pixelShaderId];
    ASSERT(ptr);
    ASSERT(ptr->id == pixelShaderId);
    ASSERT(ptr->isPixelShader);
    if (!ptr->pixelTried) {
        // Tried once: a refused shader would otherwise be sent to the driver, and logged, at every draw.
        ptr->pixelTried = true;
        BuildConstMap(ptr->record, &ptr->constMap);
        HRESULT result = cache->device->CreatePixelShader((const DWORD *)Dx9ShaderRecordTokens(ptr->record),
                                                          &ptr->pixelShader);
        if (FAILED(result)) {
            ptr->pixelShader = nullptr;
            LogPrint(LOG_ERROR, "Failed to create pixel shader %u, result = 0x%x.\n", pixelShaderId, (u32)result);
        }
    }
    *constMap = &ptr->constMap;
    return ptr->pixelShader;
}

// A generated shader the device refuses, or whose constants do not fit, is built again with one point
// light fewer, then one directional light fewer, then once without haze. The entry keeps the key it was
// asked under, so the next draw of that key finds the reduced shader (or the null) at once.
static void MakeGeneratedShader (DxShaderCache * cache, DxVertexEntry * entry, u32 boneCount) {
    const DxVertexKey & key      = entry->key;
    u32                 lightKey = key.lightKey;
    for (;;) {
        // The generator appends to the map: a refused attempt's constants must not stay in it.
        entry->constMap.Clear();
        HRESULT result = E_FAIL;
        if (Dx9ShaderGenBuild(&cache->tokens, &entry->constMap, lightKey, key.vertexFormat, key.texGenCount,
                              key.texGen, boneCount))
            result = cache->device->CreateVertexShader((const DWORD *)cache->tokens.Data(), &entry->shader);
        if (SUCCEEDED(result))
            return;
        entry->shader = nullptr;
        LogPrint(LOG_ERROR, "Failed to create vertex shader, reducing complexity.\n");
        if (lightKey & SHADER_KEY_PT_COUNT_MASK)
            lightKey -= 1 << SHADER_KEY_PT_COUNT_SHIFT;
        else if (lightKey & SHADER_KEY_DIR_COUNT_MASK)
            lightKey -= 1;
        else if (((lightKey & SHADER_KEY_HAZE_MASK) >> SHADER_KEY_HAZE_SHIFT) == SHADER_HAZE_NONE)
            break;
        else
            lightKey = (lightKey & ~0xFFu) | (SHADER_HAZE_NONE << SHADER_KEY_HAZE_SHIFT);
    }
    entry->constMap.Clear();
    LogPrint(LOG_ERROR, "No vertex shader for light key 0x%x, vertex format 0x%x: its items are not drawn.\n",
             key.lightKey, key.vertexFormat);
}

static void MakePrecompiledShader (DxShaderCache * cache, DxVertexEntry * entry) {
    u32            id   = entry->key.vertexShaderId;
    DxShaderData * data = id < cache->shaderData.Count() ? cache->shaderData[id] : nullptr;
    ASSERT(data);
    ASSERT_TEXT(data->id == id, "data->id == vertexShaderId");
    ASSERT_TEXT(!data->isPixelShader, "!vsData->isPixelShader");
    data->users.LinkTail(entry);
    BuildConstMap(data->record, &entry->constMap);
    HRESULT result = cache->device->CreateVertexShader((const DWORD *)Dx9ShaderRecordTokens(data->record),
                                                       &entry->shader);
    if (FAILED(result)) {
        entry->shader = nullptr;
        LogPrint(LOG_ERROR, "Failed to create precompiled vertex shader %u, result = 0x%x: its items are not drawn.\n",
                 id, (u32)result);
    }
}

IDirect3DVertexShader9 * Dx9ShaderCacheGetVertex (DxShaderCache * cache, const TArray<u32> ** constMap,
                                                  u32 vertexShaderId, u32 lightKey, u32 vertexFormat,
                                                  u32 texGenCount, const u32 * texGen, u32 boneCount) {
    // A precompiled vertex shader depends on nothing but its id.
    DxVertexKey key    = {};
    key.vertexShaderId = vertexShaderId;
    if (vertexShaderId == 0xFFFFFFFF) {
        ASSERT(texGenCount < arrsize(key.texGen));
        key.lightKey     = lightKey;
        key.vertexFormat = vertexFormat;
        key.texGenCount  = texGenCount;
        for (u32 i = 0; i < texGenCount; ++i)
            key.texGen[i] = texGen[i];
    }
    u32 hash = key.vertexShaderId ^ key.vertexFormat ^ key.lightKey;
    for (u32 i = 0; i < key.texGenCount; ++i)
        hash ^= key.texGen[i];

    DxVertexEntry * entry = (DxVertexEntry *)cache->vertexTable.FindIf(hash, [&key](void * node) {
        const DxVertexKey & other = ((DxVertexEntry *)node)->key;
        if (other.lightKey != key.lightKey || other.vertexFormat != key.vertexFormat
            || other.vertexShaderId != key.vertexShaderId || other.texGenCount != key.texGenCount)
            return false;
        return !MemCmp(other.texGen, key.texGen, key.texGenCount * sizeof(u32));
    });
    if (!entry) {
        entry      = new DxVertexEntry();
        entry->key = key;
        cache->vertexTable.HashAdd(entry, hash);
        if (vertexShaderId == 0xFFFFFFFF)
            MakeGeneratedShader(cache, entry, boneCount);
        else
            MakePrecompiledShader(cache, entry);
    }
    *constMap = &entry->constMap;
    return entry->shader;
}
