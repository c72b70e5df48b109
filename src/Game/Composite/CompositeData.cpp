// CompositeData: the composite data file's parser, the catalogue it fills (choice tables, id pool, entries) and the queries on it.
#include "Game/Composite/CompositeInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Game/Const/Const.h"

static_assert(COMPOSITE_PROFESSIONS == CHAR_PROFESSIONS, "a table row per profession");

// Module state for the whole process, used on the interactive thread only.
// The pool and the entries grow by large chunks: a catalogue has some ten
// thousand entries, and growth by the default chunk copied them over and
// over (most of a load's time).
static TArray<CompositeRaceTable> s_type;
static TArray<u16>                s_pool(16384);
static TArray<CompositeEntry>     s_items(2048);

// Which file slots hold textures (the others geometry).
static const u8 s_fileFlags[COMPOSITE_FILE_SLOTS] = { 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0 };

//============================================================================
// Parser
//============================================================================
static u16 ReadU16 (const u8 * p) {
    return (u16)(p[0] | (p[1] << 8));
}

// Hands what it reads to the sink's five callbacks in file order: the table
// count, each list (its ids as little-endian u16 of the file, unaligned),
// each entry word, each file of the newest entry, and the reader of a u32.
// A callback answering false stops the parse as corrupt. True when the bytes
// are a whole file; fewer than four bytes after the last entry are ignored.
// A template, so that the callbacks of the load inline: the parse runs over
// tens of thousands of words.
template <class Sink>
static bool Parse (const u8 * p, unsigned left, Sink & sink) {
    if (left < 1)
        return false;
    const u32 tables = *p++;
    --left;
    // Every list takes at least its count: a table count the bytes cannot
    // hold is refused before anything is sized by it.
    const u64 lists = (u64)tables * COMPOSITE_PROFESSIONS * COMPOSITE_LIST_TYPES;
    if (lists * 2 > left)
        return false;
    if (!sink.BeginTables(tables))
        return false;
    for (u32 race = 0; race < tables; ++race) {
        for (u32 prof = 0; prof < COMPOSITE_PROFESSIONS; ++prof) {
            for (u32 type = 0; type < COMPOSITE_LIST_TYPES; ++type) {
                if (left < 2)
                    return false;
                const u32 count = ReadU16(p);
                p += 2;
                left -= 2;
                if (left < 2 * count)
                    return false;
                if (!sink.List(race, prof, type, count, p))
                    return false;
                p += 2 * count;
                left -= 2 * count;
            }
        }
    }
    while (left >= 4) {
        const u32 word = sink.ReadWord(p);
        p += 4;
        left -= 4;
        if (!sink.Entry(word))
            return false;
        for (u32 mask = word & COMPOSITE_ENTRY_FILE_MASK; mask; mask &= mask - 1) {
            if (left < 4)
                return false;
            if (!sink.File(sink.ReadWord(p), (u32)__builtin_ctz(mask)))
                return false;
            p += 4;
            left -= 4;
        }
    }
    return true;
}

//============================================================================
// Filling the catalogue
//============================================================================
class CLoadSink {
public:
    explicit CLoadSink (const char * operation) : m_operation(operation) {}

    bool BeginTables (u32 tableCount) {
        s_type.SetCount(tableCount);
        for (CompositeRaceTable & table : s_type)
            MemZero(&table, sizeof(table));
        return true;
    }

    bool List (u32 race, u32 profession, u32 type, u32 count, const u8 * ids) {
        CompositeRaceTable & table    = s_type[race];
        table.count[profession][type] = (u16)count;
        table.start[profession][type] = s_pool.Count();
        u16 * out                     = s_pool.GrowBy(count);
        for (u32 i = 0; i < count; ++i)
            out[i] = ReadU16(ids + 2 * i);
        return true;
    }

    bool Entry (u32 word) {
        // Kinds index the twenty-entry tables of components and choice lists.
        if (CompositeEntryKind(word) >= COMPOSITE_KINDS) {
            LogPrint(LOG_ERROR, "%s: composite %u has kind %u", m_operation, s_items.Count(),
                     CompositeEntryKind(word));
            return false;
        }
        m_entry = s_items.PushSlot();
        MemZero(m_entry, sizeof(*m_entry));
        m_entry->word = word;
        return true;
    }

    bool File (u32 fileId, u32 slot) {
        ASSERT(m_entry && slot < COMPOSITE_FILE_SLOTS);
        ASSERT_TEXT(m_entry->file[slot] == 0, "ptr->file[file] == 0");
        if (!fileId || (fileId & COMPOSITE_FILE_ID_RESERVED_BIT)) {
            LogPrint(LOG_ERROR, "%s: composite %u names file %#x in slot %u", m_operation, s_items.Count() - 1,
                     fileId, slot);
            return false;
        }
        m_entry->file[slot] = fileId;
        return true;
    }

    static u32 ReadWord (const u8 * p) {
        return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
    }

private:
    const char *     m_operation;
    CompositeEntry * m_entry = nullptr;    // the newest entry, which the files go to
};

void CompositeDataFree () {
    s_type.Free();
    s_pool.Free();
    s_items.Free();
}

bool CompositeDataLoad (const void * data, unsigned bytes, const char * operation) {
    // A reload keeps the arrays' memory: the new catalogue is about as large.
    s_type.Clear();
    s_pool.Clear();
    s_items.Clear();
    if (bytes > COMPOSITE_DATA_MAX_BYTES) {
        LogPrint(LOG_ERROR, "%s: composite data file of %u bytes", operation, bytes);
        CompositeDataFree();
        return false;
    }
    CLoadSink sink(operation);
    if (Parse((const u8 *)data, bytes, sink))
        return true;
    CompositeDataFree();
    return false;
}

const CompositeEntry * CompositeDataGetEntry (u32 compositeId) {
    if (!compositeId || compositeId >= s_items.Count())
        return nullptr;
    return &s_items[compositeId];
}

u32 CompositeDataGetEntryCount () {
    return s_items.Count();
}

u32 CompositeDataGetTableCount () {
    return s_type.Count();
}

//============================================================================
// Queries
//============================================================================
static const u16 * FindList (u32 type, u32 race, u32 profession, u32 * count) {
    const CompositeRaceTable & table = s_type[race];
    *count                           = table.count[profession][type];
    if (!*count)
        return nullptr;
    return s_pool.Data() + table.start[profession][type];
}

const u16 * CompositeDataGetChoices (u32 type, u32 race, u32 profession, u32 * count) {
    ASSERT_TEXT(profession < arrsize(s_type[0].count), "profession < arrsize(s_type[0].count)");
    ASSERT_TEXT(type < arrsize(s_type[0].count[0]), "type < arrsize(s_type[0].count[0])");
    ASSERT_TEXT(count, "count");
    *count = 0;
    if (race >= s_type.Count())
        return nullptr;
    const u16 * list = FindList(type, race, profession, count);
    if (list)
        return list;
    // A race without its own pieces for this profession wears those of the
    // profession's home race: the race before its chapter.
    const u32 chapter  = ConstCharGetProfessionChapter(profession);
    u32       fallback = chapter ? chapter - 1 : 0;
    if (fallback >= s_type.Count())
        fallback = 0;
    return FindList(type, fallback, profession, count);
}

u32 CompositeGetItemKind (u32 compositeId) {
    const CompositeEntry * entry = CompositeDataGetEntry(compositeId);
    return entry ? CompositeEntryKind(entry->word) : COMPOSITE_KINDS;
}

u32 CompositeItemIsUsable (u32 compositeId) {
    return CompositeGetItemKind(compositeId) >= COMPOSITE_KIND_ITEM &&
           CompositeGetItemKind(compositeId) < COMPOSITE_KINDS;
}

u32 CompositeItemIsKind (u32 compositeId, u32 profession, u32 kind) {
    const CompositeEntry * entry = CompositeDataGetEntry(compositeId);
    if (!entry)
        return 0;
    return CompositeEntryKind(entry->word) == kind && CompositeEntryProfession(entry->word) == profession;
}

void CompositeCollectFiles (u32 idCount, const u32 * ids, TArray<u32> * files) {
    ASSERT_TEXT(files, "files");
    ASSERT_TEXT(!idCount || ids, "!idCount || ids");
    for (u32 i = 0; i < idCount; ++i) {
        const CompositeEntry * entry = CompositeDataGetEntry(ids[i]);
        if (!entry) {
            // The ids come with the server's item data.
            LogPrint(LOG_ERROR, "CompositeCollectFiles: composite %u is not in the composite data", ids[i]);
            continue;
        }
        if (entry->word & COMPOSITE_ENTRY_DEV)
            continue;
        if (CompositeEntryKind(entry->word) < COMPOSITE_KIND_ITEM)
            LogPrint(LOG_PERF, "Non-item composite %u requested for manifest", ids[i]);
        for (u32 file : entry->file)
            if (file)
                files->Add(file);
    }
}

void CompositeCollectAllFiles (TArray<u32> * files) {
    ASSERT_TEXT(files, "files");
    for (u32 id = 1; id < s_items.Count(); ++id) {
        const CompositeEntry & entry = s_items[id];
        if (entry.word & COMPOSITE_ENTRY_DEV)
            continue;
        for (u32 slot = 0; slot < COMPOSITE_FILE_SLOTS; ++slot) {
            if (!entry.file[slot])
                continue;
            // Textures are fetched ahead at half resolution, their companion file.
            files->Add(s_fileFlags[slot] ? entry.file[slot] + 1 : entry.file[slot]);
        }
    }
}
