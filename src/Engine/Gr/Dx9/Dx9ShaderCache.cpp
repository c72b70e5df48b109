// Dx9ShaderCache: a Direct3D 9 device's shaders, once per distinct bytecode and once per vertex shader key, with their constant maps.
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx/DxShaderTable.h"

#include <stddef.h>

//============================================================================
// Entries
//============================================================================
struct DxVertexEntry {
    THashLink                hashLink;
    TLink                    dataLink;      // in its precompiled shader's list of users
    DxVertexKey              key;
    TArray<u32>              constMap { 64 };
    IDirect3DVertexShader9 * shader = nullptr;
};

struct DxShaderData : DxShaderEntry {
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
    DxShaderTable          data;                // the records by id and by content
    GrDdiUpcallDevice      core = {};
};

static DxShaderEntry * MakeData (bool) {
    return new DxShaderData();
}

static void BuildConstMap (const DxShaderCache * cache, const DxShaderRecord * record, TArray<u32> * map) {
    DxShaderRecordConstMap(cache->core, record, Dx9ShaderFindEngineConst, map);
}

static void DestroyVertexEntry (DxShaderCache * cache, DxVertexEntry * entry) {
    cache->vertexTable.HashRemove(entry);
    if (entry->shader)
        entry->shader->Release();
    delete entry;
}

// The table has taken the entry out; its Direct3D shader and its users go with it.
static void DestroyData (DxShaderData * data) {
    if (data->pixelShader)
        data->pixelShader->Release();
    data->users.UnlinkAll();
    DxShaderEntryRetire(data);
    delete data;
}

//============================================================================
// The cache
//============================================================================
DxShaderCache * Dx9ShaderCacheCreate (IDirect3DDevice9 * device, const GrDdiUpcallDevice & core) {
    DxShaderCache * cache = new DxShaderCache();
    cache->device         = device;
    cache->core           = core;
    cache->vertexTable.HashSetSlotCount(8);
    return cache;
}

void Dx9ShaderCacheFree (DxShaderCache * cache) {
    if (!cache)
        return;
    while (DxVertexEntry * entry = cache->vertexTable.Head())
        DestroyVertexEntry(cache, entry);
    // Whatever references are left belong to shader objects that are already gone.
    while (DxShaderEntry * data = DxShaderTableTakeAny(&cache->data))
        DestroyData((DxShaderData *)data);
    delete cache;
}

u32 Dx9ShaderCacheAdd (DxShaderCache * cache, const DxShaderRecord * shader) {
    return DxShaderTableAdd(&cache->data, shader, MakeData);
}

void Dx9ShaderCacheRelease (DxShaderCache * cache, u32 id) {
    DxShaderData * ptr = (DxShaderData *)DxShaderTableGet(&cache->data, id);
    // Variants of a precompiled vertex shader go with its last reference.
    if (ptr && ptr->refCount == 1 && !ptr->isPixelShader) {
        while (DxVertexEntry * entry = (DxVertexEntry *)ptr->users.Head())
            DestroyVertexEntry(cache, entry);
    }
    if (DxShaderEntry * last = DxShaderTableRelease(&cache->data, id))
        DestroyData((DxShaderData *)last);
}

IDirect3DPixelShader9 * Dx9ShaderCacheGetPixel (DxShaderCache * cache, u32 pixelShaderId,
                                                const TArray<u32> ** constMap) {
    ASSERT_TEXT(pixelShaderId < cache->data.shaderData.Count(), "pixelShaderId < m_shaderData.Count()");
    DxShaderData * ptr = (DxShaderData *)cache->data.shaderData[pixelShaderId];
    ASSERT(ptr);
    ASSERT(ptr->id == pixelShaderId);
    ASSERT(ptr->isPixelShader);
    if (!ptr->pixelTried) {
        // Tried once: a refused shader would otherwise be sent to the driver, and logged, at every draw.
        ptr->pixelTried = true;
        BuildConstMap(cache, ptr->record, &ptr->constMap);
        HRESULT result = cache->device->CreatePixelShader((const DWORD *)DxShaderRecordTokens(ptr->record),
                                                          &ptr->pixelShader);
        if (FAILED(result)) {
            ptr->pixelShader = nullptr;
            LogPrint(LOG_ERROR, "Failed to create pixel shader %u, result = 0x%x.\n", pixelShaderId, (u32)result);
        }
    }
    *constMap = &ptr->constMap;
    return ptr->pixelShader;
}

struct DxGenAttempt {
    DxShaderCache * cache;
    DxVertexEntry * entry;
    u32             boneCount;
};

static bool TryGenerated (void * user, u32 lightKey) {
    DxGenAttempt *      attempt = (DxGenAttempt *)user;
    DxVertexEntry *     entry   = attempt->entry;
    const DxVertexKey & key     = entry->key;
    // The generator appends to the map: a refused attempt's constants must not stay in it.
    entry->constMap.Clear();
    if (!Dx9ShaderGenBuild(&attempt->cache->tokens, &entry->constMap, lightKey, key.vertexFormat, key.texGenCount,
                           key.texGen, attempt->boneCount))
        return false;
    HRESULT result = attempt->cache->device->CreateVertexShader((const DWORD *)attempt->cache->tokens.Data(),
                                                                &entry->shader);
    if (SUCCEEDED(result))
        return true;
    entry->shader = nullptr;
    return false;
}

// A generated shader the device refuses, or whose constants do not fit, is built again ever simpler. The
// entry keeps the key it was asked under, so the next draw of that key finds the reduced shader (or the
// null) at once.
static void MakeGeneratedShader (DxShaderCache * cache, DxVertexEntry * entry, u32 boneCount) {
    DxGenAttempt attempt = { cache, entry, boneCount };
    if (!DxShaderGenTryReduced(entry->key.lightKey, entry->key.vertexFormat, TryGenerated, &attempt))
        entry->constMap.Clear();
}

static void MakePrecompiledShader (DxShaderCache * cache, DxVertexEntry * entry) {
    u32            id   = entry->key.vertexShaderId;
    DxShaderData * data = (DxShaderData *)DxShaderTableGet(&cache->data, id);
    ASSERT(data);
    ASSERT_TEXT(data->id == id, "data->id == vertexShaderId");
    ASSERT_TEXT(!data->isPixelShader, "!vsData->isPixelShader");
    data->users.LinkTail(entry);
    BuildConstMap(cache, data->record, &entry->constMap);
    HRESULT result = cache->device->CreateVertexShader((const DWORD *)DxShaderRecordTokens(data->record),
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
    DxVertexKey key  = DxVertexKeyMake(vertexShaderId, lightKey, vertexFormat, texGenCount, texGen);
    u32         hash = DxVertexKeyHash(key);
    DxVertexEntry * entry = (DxVertexEntry *)cache->vertexTable.FindIf(hash, [&key](void * node) {
        return DxVertexKeyEqual(((DxVertexEntry *)node)->key, key);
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
