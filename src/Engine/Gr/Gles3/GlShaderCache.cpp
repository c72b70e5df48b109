// GlShaderCache: a device's GL shaders, compiled once per distinct bytecode, vertex shader key or texture-stage program.
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx/DxShaderTable.h"
#include "Engine/Gr/Gles3/GlShaderGenTss.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"
#include "Engine/Gr/Gles3/GlState.h"

#include <stddef.h>
#include <string.h>

static const char s_defaultFragmentText[] = "#version 300 es\n"
                                            "precision highp float;\n"
                                            "out vec4 fragColor;\n"
                                            "void main () {\n"
                                            "  fragColor = vec4(1.0, 0.0, 1.0, 1.0);\n"
                                            "}\n";
static const char s_defaultVertexText[]   = "#version 300 es\n"
                                            "precision highp float;\n"
                                            "layout(location = 0) in vec3 a_position;\n"
                                            "void main () {\n"
                                            "  gl_Position = vec4(a_position, 1.0);\n"
                                            "}\n";

//============================================================================
// Entries
//============================================================================
// One per vertex shader key: a generated shader's light key, format and generation words, or a
// precompiled shader's id with the format that places its attributes.
struct GlVertexEntry {
    THashLink   hashLink;
    TLink       dataLink; // in its precompiled shader's list of variants
    DxVertexKey key;
    TArray<u32> bindings { 64 };
    GLuint      shader = 0;
};

struct GlShaderData : DxShaderEntry {
    // Pixel shaders: translated on first use, once.
    bool        fragmentTried  = false;
    GLuint      fragmentShader = 0;
    TArray<u32> bindings { 64 };
    // Vertex shaders: the variants made from it, one per vertex format.
    TListBase users { (u32)offsetof(GlVertexEntry, dataLink) };
};

// One per distinct stage program of a pass.
struct GlTssEntry {
    THashLink hashLink;
    u32       flipMask  = 0;
    u32       projMask  = 0;
    u32       lightWord = 0;
    u32       passFlags = 0;
    u32       count     = 0;
    u32 *     words     = nullptr; // private copy
    GLuint    shader    = 0;
};

struct GlShaderCache {
    TArray<u32>          tokens { 64 }; // the generator's output, reused by every build
    THash<GlVertexEntry> vertexTable { (u32)offsetof(GlVertexEntry, hashLink) };
    THash<GlTssEntry>    tssTable { (u32)offsetof(GlTssEntry, hashLink) };
    DxShaderTable        data; // the records by id and by content
    GLuint               defaultFragment = 0;
    GLuint               defaultVertex   = 0;
    GLuint               defaultProgram  = 0;
    GlContext *          context         = nullptr;
    GrDdiUpcallDevice    core            = {};
};

// The light keys the last generated build tried, for the tests.
static TArray<u32> s_triedKeys;

static DxShaderEntry * MakeData (bool) {
    return new GlShaderData();
}

// The defaults are shared by every entry that fell back to them; only the cache deletes them.
static void DeleteOwnShader (GlShaderCache * cache, GLuint shader) {
    if (shader && shader != cache->defaultFragment && shader != cache->defaultVertex)
        glDeleteShader(shader);
}

static void DestroyVertexEntry (GlShaderCache * cache, GlVertexEntry * entry) {
    cache->vertexTable.HashRemove(entry);
    entry->dataLink.Unlink();
    DeleteOwnShader(cache, entry->shader);
    delete entry;
}

// The table has taken the entry out; its GL shader and its variants' links go with it.
static void DestroyData (GlShaderCache * cache, GlShaderData * data) {
    DeleteOwnShader(cache, data->fragmentShader);
    data->users.UnlinkAll();
    DxShaderEntryRetire(data);
    delete data;
}

static void DestroyTssEntry (GlShaderCache * cache, GlTssEntry * entry) {
    cache->tssTable.HashRemove(entry);
    DeleteOwnShader(cache, entry->shader);
    MemFree(entry->words);
    delete entry;
}

//============================================================================
// Defaults
//============================================================================
static GLuint DefaultFragment (GlShaderCache * cache) {
    if (!cache->defaultFragment) {
        cache->defaultFragment =
            GlShaderCompile(GL_FRAGMENT_SHADER, (int)strlen(s_defaultFragmentText), s_defaultFragmentText);
        ASSERT_TEXT(cache->defaultFragment, "GL ES 3.0 default fragment shader compilation failed");
    }
    return cache->defaultFragment;
}

static GLuint DefaultVertex (GlShaderCache * cache) {
    if (!cache->defaultVertex) {
        cache->defaultVertex = GlShaderCompile(GL_VERTEX_SHADER, (int)strlen(s_defaultVertexText), s_defaultVertexText);
        ASSERT_TEXT(cache->defaultVertex, "GL ES 3.0 default vertex shader compilation failed");
    }
    return cache->defaultVertex;
}

GLuint GlShaderGetDefaultProgram (GlShaderCache * cache) {
    if (!cache->defaultProgram) {
        cache->defaultProgram = GlProgramLink(DefaultVertex(cache), DefaultFragment(cache));
        ASSERT_TEXT(cache->defaultProgram, "GL ES 3.0 default program link failed");
    }
    return cache->defaultProgram;
}

//============================================================================
// The cache
//============================================================================
GlShaderCache * GlShaderCacheCreate (GlContext * context, const GrDdiUpcallDevice & core) {
    GlShaderCache * cache = new GlShaderCache();
    cache->context        = context;
    cache->core           = core;
    cache->vertexTable.HashSetSlotCount(8);
    cache->tssTable.HashSetSlotCount(8);
    return cache;
}

void GlShaderCacheDestroy (GlShaderCache * cache) {
    if (!cache)
        return;
    while (GlVertexEntry * entry = cache->vertexTable.Head())
        DestroyVertexEntry(cache, entry);
    while (GlTssEntry * entry = cache->tssTable.Head())
        DestroyTssEntry(cache, entry);
    // Whatever references are left belong to shader objects that are already gone.
    while (DxShaderEntry * data = DxShaderTableTakeAny(&cache->data))
        DestroyData(cache, (GlShaderData *)data);
    if (cache->defaultProgram)
        glDeleteProgram(cache->defaultProgram);
    if (cache->defaultFragment)
        glDeleteShader(cache->defaultFragment);
    if (cache->defaultVertex)
        glDeleteShader(cache->defaultVertex);
    delete cache;
}

u32 GlShaderCreate (GlShaderCache * cache, const DxShaderRecord * record) {
    return DxShaderTableAdd(&cache->data, record, MakeData);
}

void GlShaderRelease (GlShaderCache * cache, u32 id) {
    GlShaderData * ptr = (GlShaderData *)DxShaderTableGet(&cache->data, id);
    // Variants of a precompiled vertex shader go with its last reference.
    if (ptr && ptr->refCount == 1 && !ptr->isPixelShader) {
        while (GlVertexEntry * entry = (GlVertexEntry *)ptr->users.Head())
            DestroyVertexEntry(cache, entry);
    }
    if (DxShaderEntry * last = DxShaderTableRelease(&cache->data, id))
        DestroyData(cache, (GlShaderData *)last);
}

//============================================================================
// Translated shaders
//============================================================================
// The translator takes the names as an array beside the register words.
static void RecordNames (const DxShaderRecord * record, TArray<const char *> * names) {
    names->SetCount(record->constCount);
    for (u32 i = 0; i < record->constCount; ++i)
        (*names)[i] = DxShaderRecordName(record, i);
}

GLuint GlShaderGetPixel (GlShaderCache * cache, u32 pixelShaderId, u32 flipMask, u32 projMask,
                         const TArray<u32> ** bindings) {
    ASSERT_TEXT(pixelShaderId < cache->data.shaderData.Count(), "pixelShaderId < m_shaderData.Count()");
    GlShaderData * ptr = (GlShaderData *)cache->data.shaderData[pixelShaderId];
    ASSERT(ptr);
    ASSERT(ptr->id == pixelShaderId);
    ASSERT(ptr->isPixelShader);
    // The masks of the first use stay: the text is translated once per bytecode.
    if (!ptr->fragmentTried) {
        ptr->fragmentTried = true;
        DxShaderRecordConstMap(cache->core, ptr->record, GlUniformId, &ptr->bindings);
        TArray<const char *> names;
        RecordNames(ptr->record, &names);
        ptr->fragmentShader = GlShaderGlslCompileFragment(DxShaderRecordTokens(ptr->record), ptr->record->tokenCount,
                                                          ptr->record->constCount, names.Data(),
                                                          DxShaderRecordRegisters(ptr->record), flipMask, projMask);
        if (!ptr->fragmentShader) {
            LogPrintW(LOG_ERROR, L"Failed to transpile pixel shader %u, using default", pixelShaderId);
            ptr->fragmentShader = DefaultFragment(cache);
        }
    }
    *bindings = &ptr->bindings;
    return ptr->fragmentShader;
}

// The runtime's byte hash over the words, then the four key words, each least significant byte first
// (the machine's own order).
static u32 TssHash (u32 flipMask, u32 projMask, u32 lightWord, u32 passFlags, u32 count, const u32 * words) {
    const u32 keyWords[] = { flipMask, projMask, lightWord, passFlags };
    u32       hash       = HashDataContinue(0x325D1EAE, words, count * sizeof(u32));
    return HashDataContinue(hash, keyWords, sizeof(keyWords));
}

GLuint GlShaderGetTss (GlShaderCache * cache, u32 flipMask, u32 projMask, u32 lightWord, u32 passFlags, u32 count,
                       const u32 * words) {
    u32          hash  = TssHash(flipMask, projMask, lightWord, passFlags, count, words);
    GlTssEntry * entry = (GlTssEntry *)cache->tssTable.FindIf(hash, [&] (void * node) {
        const GlTssEntry * e = (const GlTssEntry *)node;
        return e->count == count && e->flipMask == flipMask && e->projMask == projMask && e->lightWord == lightWord &&
               e->passFlags == passFlags && (!count || !MemCmp(e->words, words, count * sizeof(u32)));
    });
    if (entry)
        return entry->shader;

    entry            = new GlTssEntry();
    entry->flipMask  = flipMask;
    entry->projMask  = projMask;
    entry->lightWord = lightWord;
    entry->passFlags = passFlags;
    entry->count     = count;
    entry->words     = count ? (u32 *)MemAllocCopy(words, count * sizeof(u32), 0, __FILE__, __LINE__) : nullptr;
    entry->shader    = GlShaderGenTssBuild(flipMask, projMask, lightWord, passFlags, count, words);
    if (!entry->shader) {
        LogPrint(LOG_ERROR, "Failed to compile the stage fragment shader of %u words, using default.\n", count);
        entry->shader = DefaultFragment(cache);
    }
    cache->tssTable.HashAdd(entry, hash);
    return entry->shader;
}

//============================================================================
// Vertex shaders
//============================================================================
struct GlGenAttempt {
    GlShaderCache * cache;
    GlVertexEntry * entry;
    u32             boneCount;
};

static bool TryGenerated (void * user, u32 lightKey) {
    GlGenAttempt *      attempt = (GlGenAttempt *)user;
    GlShaderCache *     cache   = attempt->cache;
    GlVertexEntry *     entry   = attempt->entry;
    const DxVertexKey & key     = entry->key;
    s_triedKeys.Add(lightKey);
    // The generator appends to the list: a refused attempt's constants must not stay in it.
    entry->bindings.Clear();
    if (!GlShaderGenVertexBuild(&cache->tokens, &entry->bindings, lightKey, key.vertexFormat, key.texGenCount,
                                key.texGen, attempt->boneCount))
        return false;
    u32                  count = entry->bindings.Count() / 2;
    TArray<const char *> names;
    TArray<u32>          ranges;
    names.SetCount(count);
    ranges.SetCount(count);
    for (u32 i = 0; i < count; ++i) {
        names[i]  = GlUniformName(entry->bindings[2 * i]);
        ranges[i] = entry->bindings[2 * i + 1];
    }
    entry->shader = GlShaderGlslCompileVertex(cache->tokens.Data(), cache->tokens.Count(), count, names.Data(),
                                              ranges.Data(), key.vertexFormat);
    if (!entry->shader)
        return false;
    DxConstMapSort(&entry->bindings);
    return true;
}

// Tried ever simpler while the driver refuses it; the entry keeps the key it was asked under, so the next
// draw of that key finds the reduced shader, or the 0 that skips its items, at once.
static void MakeGeneratedShader (GlShaderCache * cache, GlVertexEntry * entry, u32 boneCount) {
    GlGenAttempt attempt = { cache, entry, boneCount };
    s_triedKeys.Clear();
    if (!DxShaderGenTryReduced(entry->key.lightKey, entry->key.vertexFormat, TryGenerated, &attempt)) {
        entry->bindings.Clear();
        entry->shader = 0;
    }
}

// The id's record, checked before any entry is made for it.
static GlShaderData * VertexData (GlShaderCache * cache, u32 vertexShaderId) {
    GlShaderData * vsData = (GlShaderData *)DxShaderTableGet(&cache->data, vertexShaderId);
    ASSERT_TEXT(!vsData || !vsData->isPixelShader, "!vsData->isPixelShader");
    GlShaderData * data = vsData;
    ASSERT(data);
    ASSERT(data->id == vertexShaderId);
    return data;
}

static void MakePrecompiledShader (GlShaderCache * cache, GlShaderData * data, GlVertexEntry * entry) {
    data->users.LinkTail(entry);
    DxShaderRecordConstMap(cache->core, data->record, GlUniformId, &entry->bindings);
    TArray<const char *> names;
    RecordNames(data->record, &names);
    entry->shader = GlShaderGlslCompileVertex(DxShaderRecordTokens(data->record), data->record->tokenCount,
                                              data->record->constCount, names.Data(),
                                              DxShaderRecordRegisters(data->record), entry->key.vertexFormat);
    if (!entry->shader) {
        LogPrintW(LOG_ERROR, L"Failed to transpile vertex shader %u, using default", data->id);
        entry->shader = DefaultVertex(cache);
    }
}

GLuint GlShaderGetVertex (GlShaderCache * cache, const TArray<u32> ** bindings, u32 vertexShaderId, u32 lightKey,
                          u32 vertexFormat, u32 texGenCount, const u32 * texGen, u32 boneCount) {
    DxVertexKey key = DxVertexKeyMake(vertexShaderId, lightKey, vertexFormat, texGenCount, texGen);
    // A translated shader's attribute locations follow the format, so a precompiled one keys on it too.
    key.vertexFormat      = vertexFormat;
    u32             hash  = DxVertexKeyHash(key);
    GlVertexEntry * entry = (GlVertexEntry *)cache->vertexTable.FindIf(
        hash, [&key] (void * node) { return DxVertexKeyEqual(((GlVertexEntry *)node)->key, key); });
    if (!entry) {
        GlShaderData * data = vertexShaderId == 0xFFFFFFFF ? nullptr : VertexData(cache, vertexShaderId);
        entry               = new GlVertexEntry();
        entry->key          = key;
        cache->vertexTable.HashAdd(entry, hash);
        if (data)
            MakePrecompiledShader(cache, data, entry);
        else
            MakeGeneratedShader(cache, entry, boneCount);
    }
    *bindings = &entry->bindings;
    return entry->shader;
}

//============================================================================
// Test seams
//============================================================================
u32 GlShaderCacheTriedKeysForTest (const u32 ** keys) {
    *keys = s_triedKeys.Data();
    return s_triedKeys.Count();
}

const char * GlShaderCacheDefaultTextForTest (GLenum type) {
    return type == GL_FRAGMENT_SHADER ? s_defaultFragmentText : s_defaultVertexText;
}
