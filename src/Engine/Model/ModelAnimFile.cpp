// ModelAnimFile: the animation files a stored model names: finding and checking their expanded skeletons, walking the lists they name in turn, and merging their sequences and keys into the model's table.
#include "Engine/Model/ModelBloatInt.h"
#include "Engine/Model/ModelFileInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

#include <stdlib.h>

#define ANIM_PATH_CHARS 520
// Source bytes and key indices of a sequence are single bytes.
#define ANIM_MAX_FILES  255
#define ANIM_MAX_KEYS   255
#define ANIM_MAX_SEQS   65535

//============================================================================
// Entries: the skeletons taking part
//============================================================================
struct AnimEntry {
    wchar_t *     path;     // as opened: an archive path or a disk path
    HFile         file;
    const void *  data;
    HRiff         riff;
    MdlSkelLayout layout;
};

struct AnimWalk {
    const wchar_t *   modelName;
    const u8 *        storedHead;
    u32               boneCount;
    TArray<AnimEntry> entries;     // entry 0, the model itself, has no file
    MdlSkelBloatResult * result;
    bool              capLogged;
};

static void EntryRelease (AnimEntry * e) {
    if (e->riff) {
        RiffChunkUnlockRead(e->riff, MDL_CHUNK_SKELETON);
        HandleClose(e->riff);
    }
    if (e->file) {
        if (e->data)
            FileReadRelease(e->file, e->data);
        HandleClose(e->file);
    }
    MemFree(e->path);
    *e = AnimEntry {};
}

// Opens the file's bytes: stream `stream` of an archive id, else the disk file.
static bool OpenBytes (const wchar_t * path, unsigned stream, HFile * file, const void ** data, unsigned * bytes) {
    const FileId id = ExtractArchiveFileId(path);
    *file           = id ? FileOpenArchive(nullptr, id, stream, FILE_OPEN_READ, nullptr)
                         : FileOpen(path, FILE_OPEN_READ, nullptr);
    if (!*file) {
        if (id)
            LogPrint(LOG_ERROR, "MdlBloat: unable to find anim file 0x%x", id);
        else
            LogPrint(LOG_ERROR, "MdlBloat: unable to find anim file %S", path);
        return false;
    }
    *data = FileRead(*file, bytes);
    if (!*bytes) {
        LogPrint(LOG_ERROR, "MdlBloat: unable to lock file %x", id);
        FileReadRelease(*file, *data);
        *data = nullptr;
        return false;
    }
    return true;
}

// Steps 2 to 4 for one resolved file; the entry holds what it opened.
static bool EntryOpen (AnimWalk * walk, AnimEntry * e) {
    unsigned bytes = 0;
    if (!OpenBytes(e->path, MDL_STREAM_MAIN, &e->file, &e->data, &bytes)) {
        LogPrint(LOG_ERROR, "MdlBloat: Parse error");
        return false;
    }
    e->riff = RiffIsValid(e->data, bytes) ? RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, e->data) : nullptr;
    if (!e->riff) {
        LogPrint(LOG_ERROR, "failed to create riff");
        LogPrint(LOG_ERROR, "MdlBloat: Parse error");
        return false;
    }
    unsigned     chunkBytes = 0;
    const void * chunk      = RiffChunkLockRead(e->riff, MDL_CHUNK_SKELETON, &chunkBytes);
    if (!chunk || !MdlSkelLayoutRead(chunk, chunkBytes, &e->layout)) {
        if (chunk)
            RiffChunkUnlockRead(e->riff, MDL_CHUNK_SKELETON);
        HandleClose(e->riff);
        e->riff = nullptr;
        LogPrint(LOG_ERROR, "MdlBloat: Parse error");
        return false;
    }
    const u8 * h = (const u8 *)chunk;
    if (MdlGet32(h + 12) != MdlGet32(walk->storedHead + 12)) {
        LogPrint(LOG_ERROR, "MdlBloat: Model signatures differ");
        return false;
    }
    if (MdlGet32(h + 44) != walk->boneCount) {
        LogPrint(LOG_ERROR, "MdlBloat: Animation counts differ");
        return false;
    }
    if (MdlGet32(h + 16) != MdlGet32(walk->storedHead + 16)) {
        LogPrint(LOG_ERROR, "MdlBloat: Vis signatures differ");
        return false;
    }
    return true;
}

static bool AlreadyTaken (const AnimWalk * walk, const wchar_t * path) {
    if (!StrCmpI(path, walk->modelName))
        return true;
    for (const AnimEntry & e : walk->entries)
        if (e.path && !StrCmpI(e.path, path))
            return true;
    return false;
}

static void WalkList (AnimWalk * walk, const wchar_t * listerRecorded, const void * list, unsigned listBytes);

// Resolves one listed name and takes its file when it combines.
static void TakeName (AnimWalk * walk, const wchar_t * listerRecorded, const wchar_t * name) {
    // Files may name files to a depth of hundreds: the paths live on the heap.
    TArray<wchar_t> buffers;
    buffers.SetCount(4 * ANIM_PATH_CHARS);
    wchar_t * recorded    = buffers.Data();
    wchar_t * path        = recorded + ANIM_PATH_CHARS;
    wchar_t * folder      = path + ANIM_PATH_CHARS;
    wchar_t * modelFolder = folder + ANIM_PATH_CHARS;
    if (ExtractArchiveFileId(name)) {
        StrCopy(recorded, name, ANIM_PATH_CHARS);
        StrCopy(path, name, ANIM_PATH_CHARS);
    } else {
        // A name from the file may only lead below the folder that lists it,
        // and only a model on disk has a folder.
        if (!PathIsSafeJoinName(name, false) || PathIsRelative(walk->modelName)
            || ExtractArchiveFileId(walk->modelName)) {
            LogPrint(LOG_ERROR, "MdlBloat: animation file name '%S' refused", name);
            return;
        }
        if (listerRecorded && ExtractArchiveFileId(listerRecorded)) {
            LogPrint(LOG_ERROR, "MdlBloat: animation file name '%S' refused", name);
            return;
        }
        folder[0] = 0;
        if (listerRecorded)
            PathRemoveFilename(folder, listerRecorded, ANIM_PATH_CHARS);
        if (folder[0])
            PathAddFilename(recorded, folder, name, ANIM_PATH_CHARS);
        else
            StrCopy(recorded, name, ANIM_PATH_CHARS);
        PathRemoveFilename(modelFolder, walk->modelName, ANIM_PATH_CHARS);
        PathAddFilename(path, modelFolder, recorded, ANIM_PATH_CHARS);
    }
    if (AlreadyTaken(walk, path)) {
        LogPrint(LOG_ERROR, "MdlBloat: animation file '%S' listed again: skipped", recorded);
        return;
    }
    if (walk->entries.Count() > ANIM_MAX_FILES) {
        if (!walk->capLogged)
            LogPrint(LOG_ERROR, "MdlBloat: more than %u animation files: the rest are skipped", ANIM_MAX_FILES);
        walk->capLogged = true;
        return;
    }
    AnimEntry e {};
    e.path = StrDup(path);
    if (!EntryOpen(walk, &e)) {
        wchar_t * shown = FileDisplayName(path);
        LogPrint(LOG_ERROR, "failed to combine skeleton %S", shown);
        MemFree(shown);
        EntryRelease(&e);
        return;
    }
    walk->entries.Add(e);
    ++walk->result->animFileCount;
    MdlAppend(&walk->result->animFiles, recorded, (StrLen(recorded) + 1) * sizeof(wchar_t));

    // Then the files this one names, before the next name of the lister.
    HFile        stored;
    const void * data;
    unsigned     bytes = 0;
    if (!OpenBytes(path, MDL_STREAM_STORED, &stored, &data, &bytes)) {
        if (stored)
            HandleClose(stored);
        return;
    }
    HRiff riff = RiffIsValid(data, bytes) ? RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data) : nullptr;
    if (riff) {
        unsigned     listBytes = 0;
        const void * list      = RiffChunkLockRead(riff, MDL_PACKED_ANIM_FILES, &listBytes);
        if (list) {
            WalkList(walk, recorded, list, listBytes);
            RiffChunkUnlockRead(riff, MDL_PACKED_ANIM_FILES);
        }
        HandleClose(riff);
    }
    FileReadRelease(stored, data);
    HandleClose(stored);
}

static void WalkList (AnimWalk * walk, const wchar_t * listerRecorded, const void * list, unsigned listBytes) {
    ModelNameList names;
    if (!ModelStoredNameListRead(MDL_PACKED_ANIM_FILES, list, listBytes, &names))
        return;
    for (u32 i = 0; i < names.count; ++i)
        TakeName(walk, listerRecorded, names.names[i]);
    ModelNameListFree(&names);
}

//============================================================================
// Merging the sequences
//============================================================================
struct Candidate {
    u32        entry;
    u32        ordinal;   // order of collection, the tie-break of equal ids
    u32        id;
    const u8 * sequence;  // 23 bytes
};

static int CandidateOrder (const void * a, const void * b) {
    const Candidate * x = (const Candidate *)a;
    const Candidate * y = (const Candidate *)b;
    if (x->id != y->id)
        return x->id < y->id ? -1 : 1;
    return x->ordinal < y->ordinal ? -1 : x->ordinal > y->ordinal;
}

static void Merge (AnimWalk * walk, MdlSeqTable * table) {
    TArray<Candidate> all;
    for (u32 e = 0; e < walk->entries.Count(); ++e) {
        const MdlSkelLayout & l = walk->entries[e].layout;
        for (u32 i = 0; i < l.sequenceCount; ++i) {
            const u8 * s = l.sequences + MDL_SEQ_BYTES * i;
            if (!s[0])
                all.Add(Candidate { e, all.Count(), MdlGet32(s + 1), s });
        }
    }
    if (all.Count())
        qsort(all.Data(), all.Count(), sizeof(Candidate), CandidateOrder);
    TArray<Candidate> kept;
    for (u32 i = 0; i < all.Count();) {
        u32 j = i, earliest = all[i].entry;
        while (j < all.Count() && all[j].id == all[i].id) {
            earliest = all[j].entry < earliest ? all[j].entry : earliest;
            ++j;
        }
        for (; i < j; ++i)
            if (all[i].entry == earliest)
                kept.Add(all[i]);
    }
    if (kept.Count() > ANIM_MAX_SEQS) {
        LogPrint(LOG_ERROR, "skeleton exceeds maximum sequences after combination");
        kept.SetCount(ANIM_MAX_SEQS);
    }

    MdlSeqTable merged;
    bool        keysLogged = false;
    for (const Candidate & c : kept) {
        const MdlSkelLayout & l     = walk->entries[c.entry].layout;
        const u32             first = c.sequence[13], count = c.sequence[14] - c.sequence[13];
        const u32             at    = merged.keyTimes.Count();
        if (at + count > ANIM_MAX_KEYS) {
            if (!keysLogged)
                LogPrint(LOG_ERROR, "MdlBloat: sequence keys pass %u: the sequences beyond are dropped",
                         ANIM_MAX_KEYS);
            keysLogged = true;
            continue;
        }
        u8 * s = merged.sequences.GrowBy(MDL_SEQ_BYTES);
        MemCopy(s, c.sequence, MDL_SEQ_BYTES);
        s[0]  = (u8)c.entry;
        s[13] = (u8)at;
        s[14] = (u8)(at + count);
        for (u32 k = 0; k < count; ++k)
            merged.keyTimes.Add(MdlGet32(l.keyTimes + 4 * (first + k)));
        MdlAppend(&merged.keyValues, l.keyValues + first, count);
    }
    *table = static_cast<MdlSeqTable &&>(merged);
}

void MdlAnimFilesCombine (const wchar_t * modelName, const u8 * storedHead, u32 boneCount, const void * animList,
                          unsigned animBytes, MdlSeqTable * table, MdlSkelBloatResult * result) {
    if (!animList)
        return;
    AnimWalk walk;
    walk.modelName  = modelName;
    walk.storedHead = storedHead;
    walk.boneCount  = boneCount;
    walk.result     = result;
    walk.capLogged  = false;
    AnimEntry own {};
    own.layout.sequenceCount = table->sequences.Count() / MDL_SEQ_BYTES;
    own.layout.sequences     = table->sequences.Data();
    own.layout.keyCount      = table->keyTimes.Count();
    own.layout.keyTimes      = (const u8 *)table->keyTimes.Data();
    own.layout.keyValues     = table->keyValues.Data();
    walk.entries.Add(own);
    WalkList(&walk, nullptr, animList, animBytes);
    if (walk.entries.Count() > 1)
        Merge(&walk, table);
    for (AnimEntry & e : walk.entries)
        EntryRelease(&e);
}
