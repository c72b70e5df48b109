// TextCache: the language string files, fetched on demand, and the cache of the records somebody asked for.
#include "Engine/Text/TextInt.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <stddef.h>

struct TextFileRecord {
    bool      downloadRequested;
    bool      downloadRetried;      // a bad file earns one more download
    u32       clock;                // ms waited, for the poll schedule
    wchar_t * path;
    HFile     file;
    u32       language;
    u32       first;
    u32       end;
    TLink     pendingLink;
};

struct TextCacheEntry {
    u32                      stringId;
    u32                      language;
    TArray<TextDecodeJob *>  m_pendingArray;
    StringHeader *           record;        // a copy of `bytes` bytes, or null
    u32                      lastUse;
    TLink                    ageLink;
    TLink                    readyLink;
    THashLink                hashLink;

    TextCacheEntry () : m_pendingArray(64) {}
};

// Polls look at a waiting file every 32 ms for its first quarter second, then every 128 ms.
#define TEXT_POLL_FAST_MS  32u
#define TEXT_POLL_SLOW_MS  128u
#define TEXT_POLL_FAST_END 256u

static u32 EntryHash (u32 stringId, unsigned language) {
    return HashDword(stringId ^ ((u32)language << 24));
}

static TextCacheEntry * EntryFind (const TextCache * cache, unsigned language, u32 stringId) {
    return (TextCacheEntry *)cache->m_entryTable.FindIf(EntryHash(stringId, language), [&](void * node) {
        const TextCacheEntry * entry = (const TextCacheEntry *)node;
        return entry->stringId == stringId && entry->language == language;
    });
}

static TextCacheEntry * EntryCreate (TextCache * cache, unsigned language, u32 stringId) {
    void *           block = MemAlloc(sizeof(TextCacheEntry), MEM_ZERO, __FILE__, __LINE__);
    TextCacheEntry * entry = new (block) TextCacheEntry();
    entry->stringId        = stringId;
    entry->language        = language;
    entry->lastUse         = cache->m_clock;
    cache->m_entryTable.HashAdd(entry, EntryHash(stringId, language));
    cache->m_ageList.LinkTail(entry);
    return entry;
}

static void EntryFree (TextCache * cache, TextCacheEntry * entry) {
    cache->m_entryTable.HashRemove(entry);
    if (entry->record)
        MemFree(entry->record);
    entry->~TextCacheEntry();
    MemFree(entry);
}

static void EntryTouch (TextCache * cache, TextCacheEntry * entry) {
    entry->lastUse = cache->m_clock;
    cache->m_ageList.LinkTail(entry);
}

void TextCacheInit (TextCache * cache) {
    cache->m_entryTable.SetLinkOffset((u32)offsetof(TextCacheEntry, hashLink));
    cache->m_entryTable.HashSetSlotCount(8);
    cache->m_ageList.SetLinkOffset((u32)offsetof(TextCacheEntry, ageLink));
    cache->m_readyList.SetLinkOffset((u32)offsetof(TextCacheEntry, readyLink));
    cache->m_pendingFiles.SetLinkOffset((u32)offsetof(TextFileRecord, pendingLink));
}

void TextCacheDestroy (TextCache * cache) {
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        for (TextFileRecord * file : cache->m_fileArray[language]) {
            if (file->file)
                HandleClose(file->file);
            MemFree(file->path);
            file->~TextFileRecord();
            MemFree(file);
        }
        cache->m_fileArray[language].Clear();
    }
    while (TextCacheEntry * entry = (TextCacheEntry *)cache->m_entryTable.Head())
        EntryFree(cache, entry);
}

//============================================================================
// Set-up
//============================================================================
void TextSetDownloadFunc (TextDownloadFunc downloadFunc, unsigned stringsPerFile) {
    TextCache * cache      = &TextGetContext()->cache;
    cache->m_downloadFunc   = downloadFunc;
    cache->m_stringsPerFile = stringsPerFile;
}

void TextSetStringFiles (unsigned language, unsigned count, const wchar_t * const * files) {
    TextCache * cache = &TextGetContext()->cache;
    ASSERT_TEXT(language < TEXT_LANGUAGES, "language < LANGUAGES");
    ASSERT_TEXT(cache->m_stringsPerFile, "m_stringsPerFile");
    TArray<TextFileRecord *> * array = &cache->m_fileArray[language];
    ASSERT_TEXT(!array->Count(), "!m_fileArray[language].Count()");
    // The files together must cover ids that fit in 32 bits.
    ASSERT((u64)count * cache->m_stringsPerFile <= 0xFFFFFFFFull);
    for (unsigned n = 0; n < count; ++n) {
        ASSERT(files[n]);
        void *           block = MemAlloc(sizeof(TextFileRecord), MEM_ZERO, __FILE__, __LINE__);
        TextFileRecord * file  = new (block) TextFileRecord();
        file->path             = StrDup(files[n]);
        file->language         = language;
        file->first            = n * cache->m_stringsPerFile;
        file->end              = (n + 1) * cache->m_stringsPerFile;
        array->Add(file);
    }
}

bool TextCacheHasString (const TextContext * context, unsigned language, u32 stringId) {
    const TextCache * cache = &context->cache;
    return language < TEXT_LANGUAGES &&
           (u64)stringId < (u64)cache->m_stringsPerFile * cache->m_fileArray[language].Count();
}

//============================================================================
// Requests
//============================================================================
void TextCacheRequest (TextContext * context, unsigned language, u32 stringId, TextDecodeJob * job) {
    TextCache * cache = &context->cache;
    ASSERT_TEXT(language < TEXT_LANGUAGES, "language < arrsize(m_fileArray)");
    ASSERT_TEXT(TextCacheHasString(context, language, stringId),
                "index < m_stringsPerFile * m_fileArray[language].Count()");

    TextCacheEntry * entry = EntryFind(cache, language, stringId);
    if (!entry)
        entry = EntryCreate(cache, language, stringId);
    EntryTouch(cache, entry);
    entry->m_pendingArray.Add(job);
    if (entry->record)
        cache->m_readyList.LinkTail(entry);
    else
        cache->m_pendingFiles.LinkTail(cache->m_fileArray[language][stringId / cache->m_stringsPerFile]);
}

//============================================================================
// Reading a file
//============================================================================
static void StoreRecord (TextCache * cache, unsigned language, u32 stringId, const StringHeader * record) {
    TextCacheEntry * entry = EntryFind(cache, language, stringId);
    if (!entry) {
        // A bodiless record is the empty text: kept only for a job that waits for it.
        if (record->bytes <= sizeof(StringHeader))
            return;
        entry = EntryCreate(cache, language, stringId);
    }
    EntryTouch(cache, entry);
    if (entry->record)
        return;
    entry->record = (StringHeader *)MemAlloc(record->bytes, 0, __FILE__, __LINE__);
    MemCopy(entry->record, record, record->bytes);
}

// Whether the file was looked at this time, by the poll schedule.
static bool PollDue (TextFileRecord * file, u32 elapsedMs) {
    u32 old     = file->clock;
    file->clock = old + elapsedMs;
    if (file->clock < old)
        file->clock = 0xFFFFFFFFu;
    if (!old)
        return true;
    u32 step = old <= TEXT_POLL_FAST_END ? TEXT_POLL_FAST_MS : TEXT_POLL_SLOW_MS;
    return old / step != file->clock / step;
}

// Reads the whole file once it has arrived. Every record is checked where it
// enters; the waiting entries of the records read go to the ready list, and
// those from a bad record on are served without a record (their jobs give "").
static void PollFile (TextContext * context, TextFileRecord * file, u32 elapsedMs) {
    TextCache * cache = &context->cache;
    if (!PollDue(file, elapsedMs))
        return;

    if (ExtractArchiveFileId(file->path) && !file->downloadRequested) {
        ASSERT_TEXT(cache->m_downloadFunc, "m_downloadFunc");
        file->downloadRequested = true;
        cache->m_downloadFunc(ExtractArchiveFileId(file->path));
    }
    if (!file->file) {
        file->file = FileOpen(file->path, FILE_OPEN_READ, nullptr);
        if (!file->file)
            return;
    }
    if (!FileGetSize(file->file))
        return;

    unsigned     bytes  = 0;
    const void * data   = FileRead(file->file, &bytes);
    const u8 *   cursor = (const u8 *)data;
    unsigned     left   = data ? bytes : 0;
    u32          bad    = file->end;
    for (u32 id = file->first; id < file->end; ++id) {
        StringHeader header;
        bool         valid = left >= sizeof(StringHeader);
        if (valid) {
            MemCopy(&header, cursor, sizeof(header));
            valid = header.bytes >= sizeof(StringHeader) && header.bytes <= left && header.bits >= 1 &&
                    header.bits <= 16;
        }
        if (!valid) {
            LogPrint(LOG_ERROR, "Invalid text string file data at language %u string %u", file->language, id);
            bad = id;
            break;
        }
        // The copy is aligned: the record in the file need not be.
        if (header.bytes == sizeof(StringHeader)) {
            StoreRecord(cache, file->language, id, &header);
        } else {
            StringHeader * record = (StringHeader *)MemAlloc(header.bytes, 0, __FILE__, __LINE__);
            MemCopy(record, cursor, header.bytes);
            StoreRecord(cache, file->language, id, record);
            MemFree(record);
        }
        cursor += header.bytes;
        left   -= header.bytes;
    }
    if (data)
        FileReadRelease(file->file, data);
    HandleClose(file->file);
    file->file  = nullptr;
    file->clock = 0;
    cache->m_pendingFiles.Unlink(file);

    if (bad != file->end && !file->downloadRetried) {
        file->downloadRetried   = true;
        file->downloadRequested = false;
    }
    for (u32 id = file->first; id < file->end; ++id) {
        TextCacheEntry * entry = EntryFind(cache, file->language, id);
        if (!entry || !entry->m_pendingArray.Count())
            continue;
        if (entry->record || id >= bad)
            cache->m_readyList.LinkTail(entry);
    }
}

//============================================================================
// Ageing and serving
//============================================================================
static void FreeOldEntries (TextCache * cache) {
    unsigned         freed = 0;
    TextCacheEntry * entry = (TextCacheEntry *)cache->m_ageList.Head();
    while (entry && freed < TEXT_CACHE_FREE_MAX) {
        TextCacheEntry * next = (TextCacheEntry *)cache->m_ageList.Next(entry);
        // The list is oldest first: the first young entry ends the walk.
        if (cache->m_clock - entry->lastUse <= TEXT_CACHE_IDLE_MS)
            break;
        // An entry that jobs wait for stays, however long its file takes.
        if (!entry->m_pendingArray.Count()) {
            EntryFree(cache, entry);
            ++freed;
        }
        entry = next;
    }
}

static void ServeReady (TextContext * context) {
    TextCache * cache = &context->cache;
    while (TextCacheEntry * entry = (TextCacheEntry *)cache->m_readyList.Head()) {
        // Last registered first; a step may register again, which this loop serves too.
        while (entry->m_pendingArray.Count()) {
            TextDecodeJob * job = entry->m_pendingArray.Pop();
            TextDecodeJobStep(context, job, entry->stringId, entry->record);
        }
        cache->m_readyList.Unlink(entry);
    }
}

void TextCacheAgeContext (TextContext * context, u32 elapsedMs) {
    TextCache * cache = &context->cache;
    cache->m_clock += elapsedMs;
    // A result function that decodes again lands here inside the outer pass:
    // its requests are served by the outer pass's loops.
    if (cache->m_serving)
        return;
    cache->m_serving = true;
    FreeOldEntries(cache);
    TextFileRecord * file = (TextFileRecord *)cache->m_pendingFiles.Head();
    while (file) {
        TextFileRecord * next = (TextFileRecord *)cache->m_pendingFiles.Next(file);
        PollFile(context, file, elapsedMs);
        file = next;
    }
    ServeReady(context);
    cache->m_serving = false;
}

void TextCacheAge (u32 elapsedMs) {
    TextCacheAgeContext(TextGetContext(), elapsedMs);
}
