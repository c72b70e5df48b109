// ModelPreload: models asked for ahead of their use: their expanded files read in the background and a model made of each once it can be read, the least recently asked-for dropped past the cache's size.
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelForTest.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"

#include <stddef.h>

// Resident models kept; pending ones are never dropped, so more may wait.
#define MODEL_PRELOAD_MAX 32

namespace {

struct PreloadEntry {
    explicit PreloadEntry (FileId fileId) : id(fileId) {}
    u32 GetValue () const { return id; }
    FileId    id;
    HFile     file  = nullptr;   // stream 2 until the model exists
    HModel    model = nullptr;
    THashLink hashLink;
    TLink     recentLink;        // oldest first
    TLink     pendingLink;
};

} // namespace

static HASH_DECL(PreloadEntry, hashLink)    s_entries;
static LIST_DECL(PreloadEntry, recentLink)  s_recent;
static LIST_DECL(PreloadEntry, pendingLink) s_pending;
static u32                                  s_count;
static bool (*s_readyForTest)(FileId id);

void ModelSetPreloadReadyForTest (bool (*ready)(FileId id)) {
    s_readyForTest = ready;
}

static bool FileReady (const PreloadEntry * entry) {
    return s_readyForTest ? s_readyForTest(entry->id) : FileGetSize(entry->file);
}

// Makes the model once its file can be read without waiting.
static void Finish (PreloadEntry * entry) {
    if (entry->model || !FileReady(entry))
        return;
    wchar_t path[3];
    if (!MakeArchiveFilePath(entry->id, path))
        return;
    entry->model = ModelCreateSimple(path, Vec3 { 0, 0, 0 });
    s_pending.Unlink(entry);
    HandleClose(entry->file);
    entry->file = nullptr;
}

static void Destroy (PreloadEntry * entry) {
    if (entry->file)
        HandleClose(entry->file);
    if (entry->model)
        HandleClose(entry->model);
    ASSERT(s_count);
    --s_count;
    // The links unlink themselves from the table and both lists.
    delete entry;
}

int ModelPreload (const wchar_t * fileName) {
    ASSERT_TEXT(fileName, "fileName");
    const FileId id = ExtractArchiveFileId(fileName);
    if (!id)
        return 1;
    if (!s_entries.SlotCount())
        s_entries.HashSetSlotCount(64);
    if (PreloadEntry * entry = s_entries.HashFindDword(id)) {
        Finish(entry);
        s_recent.LinkTail(entry);
        return entry->model ? 1 : 0;
    }
    if (ModelFileIsLoaded(CModelFile::KIND_GEOMETRY, fileName) ||
        !FileArchiveFileExists(nullptr, id, MDL_STREAM_MAIN))
        return 1;
    HFile file = FileOpenArchive(nullptr, id, MDL_STREAM_MAIN, FILE_OPEN_READ, nullptr);
    // Gone since it was seen: nothing to wait for, the model's own load reports it.
    if (!file)
        return 1;
    PreloadEntry * entry = new PreloadEntry(id);
    entry->file          = file;
    ++s_count;
    s_entries.HashAdd(entry, HashDword(id));
    s_recent.LinkTail(entry);
    s_pending.LinkTail(entry);
    Finish(entry);
    return entry->model ? 1 : 0;
}

void ModelPreloadStep () {
    for (PreloadEntry * entry = s_pending.Head(); entry;) {
        PreloadEntry * next = s_pending.Next(entry);
        Finish(entry);
        entry = next;
    }
    for (PreloadEntry * entry = s_recent.Head(); entry && s_count > MODEL_PRELOAD_MAX;) {
        PreloadEntry * next = s_recent.Next(entry);
        if (entry->model)
            Destroy(entry);
        entry = next;
    }
}

void ModelPreloadShutdown () {
    while (PreloadEntry * entry = s_recent.Head())
        Destroy(entry);
}

u32 ModelPreloadGetCountForTest () {
    return s_count;
}

bool ModelPreloadHasForTest (FileId id) {
    return s_entries.SlotCount() && s_entries.HashFindDword(id);
}
