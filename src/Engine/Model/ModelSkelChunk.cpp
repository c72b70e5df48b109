// ModelSkelChunk: the parser of a model file's expanded skeleton chunk into the skeleton record.
#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Mem.h"

#include <string.h>

// Offsets of the fixed head.
enum : u32 {
    SKEL_HEAD_BYTES       = 88,
    SKEL_VERSION          = 0,
    SKEL_FLAGS            = 8,
    SKEL_SIGNATURE        = 12,
    SKEL_VIS_SIGNATURE    = 16,
    SKEL_CYLINDERS        = 20,
    SKEL_SEQUENCES        = 24,
    SKEL_CLASS_FLAGS      = 28,
    SKEL_VIEW_DISTANCE    = 32,
    SKEL_WORD_36          = 36,
    SKEL_VALUE_40         = 40,
    SKEL_BONES            = 44,
    SKEL_LAST_POP         = 48,
    SKEL_ACTION_POINTS    = 52,
    SKEL_VIS_TRACKS       = 56,
    SKEL_SEQ_KEYS         = 60,
    SKEL_SECTION_8000     = 62,
    SKEL_SOUND_EFFECTS    = 64,
    SKEL_SOUND_RECORDS    = 68,
    SKEL_TEX_ANIMS        = 72,
    SKEL_TEX_ANIM_WORD    = 76,
    SKEL_SECTION_40       = 80,
    SKEL_BONE_LISTS       = 82,
    SKEL_SECTION_400      = 84,
    SKEL_SECTION_800      = 85,
    SKEL_SECTION_2000     = 86,
    SKEL_SECTION_1000     = 87,
};

#define SEQUENCE_BYTES      23
#define SOUND_EFFECT_BYTES  18
#define SOUND_RECORD_BYTES  12
#define NO_SEQUENCE         0x10000u
#define VIS_TRACK_KEYS_MAX  65535u

namespace {

struct Parse {
    ModelChunkCursor  c;
    ModelChunkStore * store;
    ModelSkeletonData *   skel;
    ModelSkelInfo *   info;
};

} // namespace

static float F32 (const u8 * p) {
    u32   w = ModelChunkU32(p);
    float f;
    memcpy(&f, &w, 4);
    return f;
}

static void * StoreAlloc (ModelChunkStore * store, u64 bytes) {
    void * block = MemAlloc((size_t)(bytes ? bytes : 1), MEM_ZERO, __FILE__, __LINE__);
    store->blocks.Add(block);
    return block;
}

static void * StoreCopy (ModelChunkStore * store, const void * from, u64 bytes) {
    void * block = StoreAlloc(store, bytes);
    if (bytes)
        memcpy(block, from, (size_t)bytes);
    return block;
}

//============================================================================
// Sections
//============================================================================
static bool ReadCylinders (Parse * p, u32 count) {
    const u8 * records = ModelChunkTake(&p->c, count, 16);
    if (!records)
        return false;
    // Slot j takes the next record when it is slot j's, else the first
    // record's values; the records are therefore sorted by slot.
    u32 next = 0;
    for (u32 slot = 0; slot < 3; ++slot) {
        if (!count) {
            p->skel->m_bounds[slot] = Vec3 { 36.0f, 72.0f, 0.0f };
            continue;
        }
        const u8 * r = records;
        if (next < count && ModelChunkU32(records + 16 * next) == slot)
            r = records + 16 * next++;
        p->skel->m_bounds[slot] = Vec3 { F32(r + 4), F32(r + 8), F32(r + 12) };
    }
    return true;
}

static bool ReadActionPoints (Parse * p, u32 count) {
    const u8 * records = ModelChunkTake(&p->c, count, sizeof(ModelAttachRec));
    if (!records)
        return false;
    p->skel->m_attachCount = count;
    p->skel->m_attach      = (const ModelAttachRec *)StoreCopy(p->store, records, (u64)count * sizeof(ModelAttachRec));
    return true;
}

// A key track of count keys: times, then values of valueBytes each, copied
// to aligned storage at *pool.
static bool ReadTrack (ModelChunkCursor * c, u32 count, u32 valueBytes, u8 ** pool, ModelKeyTrack * track) {
    const u8 * times  = ModelChunkTake(c, count, 4);
    const u8 * values = times ? ModelChunkTake(c, count, valueBytes) : nullptr;
    if (!values)
        return false;
    if (!pool)
        return true;
    track->keyCount = count;
    track->times    = (const i32 *)*pool;
    memcpy(*pool, times, (size_t)count * 4);
    *pool += (size_t)count * 4;
    track->values = *pool;
    memcpy(*pool, values, (size_t)count * valueBytes);
    *pool += (size_t)count * valueBytes;
    return true;
}

// The bone tracks are walked twice: once to check them and size their
// storage, once to copy them.
static bool WalkBoneTracks (ModelChunkCursor * c, u32 count, u8 * pool, ModelBone * bones) {
    u8 ** at = pool ? &pool : nullptr;
    for (u32 i = 0; i < count; ++i) {
        const u8 * head = ModelChunkTake(c, 1, 6);
        if (!head)
            return false;
        ModelKeyTrack unused;
        if (!ReadTrack(c, ModelChunkU16(head), 12, at, bones ? &bones[i].position : &unused) ||
            !ReadTrack(c, ModelChunkU16(head + 2), 16, at, bones ? &bones[i].rotation : &unused) ||
            !ReadTrack(c, ModelChunkU16(head + 4), 12, at, bones ? &bones[i].scale : &unused))
            return false;
    }
    return true;
}

static bool ReadBones (Parse * p, u32 count, bool * keyless) {
    if (!count)
        return false;
    const u8 * heads = ModelChunkTake(&p->c, count, 16);
    if (!heads)
        return false;
    ModelChunkCursor walk = p->c;
    if (!WalkBoneTracks(&walk, count, nullptr, nullptr))
        return false;
    // The tracks' bytes without their 6-byte heads.
    const u64   poolBytes = (u64)(walk.at - p->c.at) - 6ull * count;
    ModelBone * bones     = (ModelBone *)StoreAlloc(p->store, (u64)count * sizeof(ModelBone));
    u8 *        pool      = (u8 *)StoreAlloc(p->store, poolBytes);
    for (u32 i = 0; i < count; ++i) {
        memcpy(&bones[i].rest, heads + 16 * i, 12);
        bones[i].flags = ModelChunkU32(heads + 16 * i + 12);
    }
    WalkBoneTracks(&p->c, count, pool, bones);
    p->skel->m_boneCount = count;
    p->skel->m_bones     = bones;
    *keyless = count == 1 && !bones[0].position.keyCount && !bones[0].rotation.keyCount && !bones[0].scale.keyCount;
    return true;
}

// Whether count records of at least minBytes each can still follow: no
// storage is sized by a count before the bytes behind it are known to be there.
static bool Room (const Parse * p, u64 count, u64 minBytes) {
    return count * minBytes <= (u64)(p->c.size - p->c.at);
}

static bool ReadVisTracks (Parse * p, u32 count) {
    if (!count)
        return true;
    if (!Room(p, count, 12))
        return false;
    ModelVisTrack * tracks = (ModelVisTrack *)StoreAlloc(p->store, (u64)count * sizeof(ModelVisTrack));
    for (u32 i = 0; i < count; ++i) {
        const u8 * head = ModelChunkTake(&p->c, 1, 12);
        if (!head)
            return false;
        const u32 n = ModelChunkU32(head + 4);
        if (n > VIS_TRACK_KEYS_MAX)
            return false;
        const u8 * times = ModelChunkTake(&p->c, n, 4);
        if (!times)
            return false;
        tracks[i].group         = ModelChunkU32(head);
        tracks[i].initial       = ModelChunkU32(head + 8);
        tracks[i].keys.keyCount = n;
        tracks[i].keys.times    = (const i32 *)StoreCopy(p->store, times, (u64)n * 4);
        tracks[i].keys.values   = nullptr;
    }
    p->skel->m_visTrackCount = count;
    p->skel->m_visTracks     = tracks;
    return true;
}

static bool ReadSeqKeys (Parse * p, u32 count) {
    const u8 * times  = ModelChunkTake(&p->c, count, 4);
    const u8 * values = times ? ModelChunkTake(&p->c, count, 1) : nullptr;
    if (!values)
        return false;
    p->info->seqKeyCount  = count;
    p->info->seqKeyTimes  = (const u32 *)StoreCopy(p->store, times, (u64)count * 4);
    p->info->seqKeyValues = (const u8 *)StoreCopy(p->store, values, count);
    // The runtime keys: the value and the time in seconds.
    u8 * keys = (u8 *)StoreAlloc(p->store, (u64)count * 8);
    for (u32 k = 0; k < count; ++k) {
        u32   value   = values[k];
        float seconds = (float)ModelChunkU32(times + 4 * k) * 0.00001f;
        memcpy(keys + 8 * k, &value, 4);
        memcpy(keys + 8 * k + 4, &seconds, 4);
    }
    p->info->seqRuntimeKeys = keys;
    return true;
}

static u32 ReadSequences (Parse * p, u32 count) {
    if (!count)
        return MDL_PARSE_SEQUENCES;
    const u8 * records = ModelChunkTake(&p->c, count, SEQUENCE_BYTES);
    if (!records)
        return MDL_PARSE_SEQUENCES;
    ModelSeqRec * seqs   = (ModelSeqRec *)StoreAlloc(p->store, (u64)count * sizeof(ModelSeqRec));
    u32 *         firsts = (u32 *)StoreAlloc(p->store, (u64)count * 4);
    u32 *         counts = (u32 *)StoreAlloc(p->store, (u64)count * 4);
    float *       values = (float *)StoreAlloc(p->store, (u64)count * 4);
    for (u32 i = 0; i < count; ++i) {
        const u8 * r     = records + SEQUENCE_BYTES * i;
        const u32  first = r[13];
        const u32  end   = r[14];
        // The lookups search the sequences by id.
        if (i && ModelChunkU32(r + 1) < ModelChunkU32(r + 1 - SEQUENCE_BYTES))
            return MDL_PARSE_SEQUENCES;
        // Key ranges run forwards inside the key table.
        if (first > end || end > p->info->seqKeyCount)
            return MDL_PARSE_SEQ_KEYS;
        ModelSeqRec & s = seqs[i];
        s.id            = ModelChunkU32(r + 1);
        s.owner         = r[0];
        s.startTime     = (i32)ModelChunkU32(r + 5);
        s.endTime       = (i32)ModelChunkU32(r + 9);
        // The file form has no loop point: the whole sequence loops.
        s.loopStart     = 0;
        s.reserved[0]   = ModelChunkU32(r + 15);
        s.reserved[1]   = ModelChunkU32(r + 19);
        s.reserved[2]   = end - first;
        firsts[i]       = first;
        counts[i]       = end - first;
        values[i]       = F32(r + 19);
    }
    p->skel->m_seqCount    = count;
    p->skel->m_seqs        = seqs;
    p->info->seqFirstKeys  = firsts;
    p->info->seqKeyCounts  = counts;
    p->info->seqValues     = values;
    return MDL_PARSE_OK;
}

static bool ReadBoneLists (Parse * p, u32 count) {
    if (!count)
        return true;
    if (!Room(p, count, 16))
        return false;
    ModelDeformerRec * lists = (ModelDeformerRec *)StoreAlloc(p->store, (u64)count * sizeof(ModelDeformerRec));
    for (u32 i = 0; i < count; ++i) {
        const u8 * head = ModelChunkTake(&p->c, 1, 16);
        if (!head)
            return false;
        const u32  n     = ModelChunkU32(head + 12);
        const u8 * bones = ModelChunkTake(&p->c, n, 4);
        if (!bones)
            return false;
        // Bones are numbered from 1 within this skeleton.
        for (u32 b = 0; b < n; ++b) {
            const u32 bone = ModelChunkU32(bones + 4 * b);
            if (!bone || bone > p->skel->m_boneCount)
                return false;
        }
        // Ordered by sequence id, then sub-index, for the lookups.
        const u32 seqId = ModelChunkU32(head + 4);
        const u32 sub   = ModelChunkU32(head + 8);
        if (i && (seqId < lists[i - 1].seqId || (seqId == lists[i - 1].seqId && sub <= lists[i - 1].variant)))
            return false;
        lists[i].seqId   = ModelChunkU32(head + 4);
        lists[i].variant = ModelChunkU32(head + 8);
        lists[i].count   = n;
        lists[i].numbers = (const u32 *)StoreCopy(p->store, bones, (u64)n * 4);
    }
    p->skel->m_deformers.count   = count;
    p->skel->m_deformers.records = lists;
    return true;
}

static bool ReadSoundEffects (Parse * p, u32 count, u32 recordCount, u32 soundPathCount) {
    const u8 * seqIndices = ModelChunkTake(&p->c, count, 4);
    const u8 * effects    = seqIndices ? ModelChunkTake(&p->c, count, SOUND_EFFECT_BYTES) : nullptr;
    const u8 * records    = effects ? ModelChunkTake(&p->c, recordCount, SOUND_RECORD_BYTES) : nullptr;
    if (!records)
        return false;
    u32 *             seqs   = (u32 *)StoreAlloc(p->store, (u64)count * 4);
    ModelSoundEvent * events = (ModelSoundEvent *)StoreAlloc(p->store, (u64)count * sizeof(ModelSoundEvent));
    for (u32 i = 0; i < count; ++i) {
        const u8 * e    = effects + SOUND_EFFECT_BYTES * i;
        const u32  seq  = ModelChunkU32(seqIndices + 4 * i);
        const u32  time = ModelChunkU32(e);
        const u32  path = ModelChunkU32(e + 4);
        // A sequence of this skeleton or none; the path from the list; the
        // order by sequence, then time, that the playback searches.
        if (seq != NO_SEQUENCE && seq >= p->skel->m_seqCount)
            return false;
        if (path >= soundPathCount)
            return false;
        if (i && (seq < seqs[i - 1] || (seq == seqs[i - 1] && time < (u32)events[i - 1].time)))
            return false;
        seqs[i]             = seq;
        events[i].time      = (i32)time;
        events[i].pathIndex = path;
        events[i].distance  = F32(e + 8);
        for (u32 k = 0; k < 3; ++k)
            events[i].position[k] = (i16)ModelChunkU16(e + 12 + 2 * k);
    }
    p->skel->m_soundEventCount = count;
    p->skel->m_soundEventSeqs  = seqs;
    p->skel->m_soundEvents     = events;
    p->info->soundRecordCount  = recordCount;
    p->info->soundRecords      = StoreCopy(p->store, records, (u64)recordCount * SOUND_RECORD_BYTES);
    return true;
}

static bool ReadTexAnims (Parse * p, u32 count) {
    if (!count)
        return true;
    const u8 * heads = ModelChunkTake(&p->c, count, 20);
    if (!heads)
        return false;
    ModelTexAnim * anims = (ModelTexAnim *)StoreAlloc(p->store, (u64)count * sizeof(ModelTexAnim));
    for (u32 i = 0; i < count; ++i) {
        const u8 * h     = heads + 20 * i;
        anims[i].name    = ModelChunkU32(h);
        memcpy(&anims[i].base, h + 4, 12);
        anims[i].flags   = ModelChunkU32(h + 16);
        const u8 * sizes = ModelChunkTake(&p->c, 1, 4);
        if (!sizes)
            return false;
        const u32 a = ModelChunkU16(sizes);
        const u32 b = ModelChunkU16(sizes + 2);
        if (!Room(p, a + b, 16))
            return false;
        u8 * pool = (u8 *)StoreAlloc(p->store, 16ull * (a + b));
        if (!ReadTrack(&p->c, a, 12, &pool, &anims[i].translation) || !ReadTrack(&p->c, b, 12, &pool, &anims[i].scale))
            return false;
    }
    p->skel->m_texAnimCount = count;
    p->skel->m_texAnims     = anims;
    return true;
}

// Sections of count records of an 8-byte head with n at offset 4 and n
// entries of entryBytes each, kept as one block.
static bool ReadCountedSection (Parse * p, u32 count, u32 entryBytes, u32 slot) {
    const u32 start = p->c.at;
    for (u32 i = 0; i < count; ++i) {
        const u8 * head = ModelChunkTake(&p->c, 1, 8);
        if (!head || !ModelChunkTake(&p->c, ModelChunkU32(head + 4), entryBytes))
            return false;
    }
    p->info->sectionCounts[slot] = count;
    p->info->sectionBytes[slot]  = p->c.at - start;
    p->info->sectionBlocks[slot] = StoreCopy(p->store, p->c.base + start, p->c.at - start);
    return true;
}

//============================================================================
// The chunk
//============================================================================
static u32 ParseSkel (const void * chunk, unsigned bytes, u32 soundPathCount, ModelSkeletonData * skel,
                      ModelSkelInfo * info, ModelChunkStore * store, bool exact) {
    const u8 * h = (const u8 *)chunk;
    if (!chunk || bytes <= 3 || ModelChunkU32(h + SKEL_VERSION) != MDL_CHUNK_VERSION)
        return MDL_PARSE_VERSION;
    if (bytes < SKEL_HEAD_BYTES)
        return MDL_PARSE_SHORT_HEAD;

    Parse p;
    p.c     = ModelChunkCursor { h, bytes, SKEL_HEAD_BYTES };
    p.store = store;
    p.skel  = skel;
    p.info  = info;

    const u32 sectionFlags = ModelChunkU32(h + SKEL_FLAGS);
    info->sectionFlags     = sectionFlags;
    info->skelSignature    = ModelChunkU32(h + SKEL_SIGNATURE);
    info->visSignature     = ModelChunkU32(h + SKEL_VIS_SIGNATURE);
    info->word36           = ModelChunkU32(h + SKEL_WORD_36);
    info->value40          = F32(h + SKEL_VALUE_40);
    info->lastPopCount     = (i32)ModelChunkU32(h + SKEL_LAST_POP);
    info->texAnimWord      = ModelChunkU32(h + SKEL_TEX_ANIM_WORD);
    skel->m_flags2         = ModelChunkU32(h + SKEL_CLASS_FLAGS);
    skel->m_attachKey      = info->word36;
    skel->m_scale          = info->value40;
    skel->m_finalPop       = info->lastPopCount < 0 ? 0 : (u32)info->lastPopCount;

    bool keyless = false;
    if (!ReadCylinders(&p, ModelChunkU32(h + SKEL_CYLINDERS)))
        return MDL_PARSE_CYLINDERS;
    if (!ReadActionPoints(&p, ModelChunkU32(h + SKEL_ACTION_POINTS)))
        return MDL_PARSE_ACTION_POINTS;
    if (!ReadBones(&p, ModelChunkU32(h + SKEL_BONES), &keyless))
        return MDL_PARSE_BONES;
    if (!ReadVisTracks(&p, ModelChunkU32(h + SKEL_VIS_TRACKS)))
        return MDL_PARSE_VIS_TRACKS;
    if (!ReadSeqKeys(&p, ModelChunkU16(h + SKEL_SEQ_KEYS)))
        return MDL_PARSE_SEQ_KEYS;
    if (u32 code = ReadSequences(&p, ModelChunkU32(h + SKEL_SEQUENCES)))
        return code;
    if (!ReadBoneLists(&p, ModelChunkU16(h + SKEL_BONE_LISTS)))
        return MDL_PARSE_BONE_LISTS;
    if (!ReadSoundEffects(&p, ModelChunkU32(h + SKEL_SOUND_EFFECTS), ModelChunkU32(h + SKEL_SOUND_RECORDS),
                          soundPathCount))
        return MDL_PARSE_SOUND_EFFECTS;
    if (!ReadTexAnims(&p, ModelChunkU32(h + SKEL_TEX_ANIMS)))
        return MDL_PARSE_TEX_ANIMS;
    if (!ReadCountedSection(&p, ModelChunkU16(h + SKEL_SECTION_40), 8, 0))
        return MDL_PARSE_SECTION_40;
    if (!ReadCountedSection(&p, h[SKEL_SECTION_400], 8, 1))
        return MDL_PARSE_CLOUDS;
    if (!ReadCountedSection(&p, h[SKEL_SECTION_800], 8, 2))
        return MDL_PARSE_SECTION_800;
    if (!ReadCountedSection(&p, h[SKEL_SECTION_2000], 5, 3))
        return MDL_PARSE_SECTION_2000;
    if (!ReadCountedSection(&p, h[SKEL_SECTION_1000], 20, 4))
        return MDL_PARSE_SECTION_1000;
    const u32  entries8000 = ModelChunkU16(h + SKEL_SECTION_8000);
    const u8 * section8000 = ModelChunkTake(&p.c, entries8000, 12);
    if (!section8000)
        return MDL_PARSE_SECTION_8000;
    info->section8000Count = entries8000;
    info->section8000      = (const u32 *)StoreCopy(store, section8000, 12ull * entries8000);
    if (exact && p.c.at != bytes)
        return MDL_PARSE_SIZE;

    float distance = F32(h + SKEL_VIEW_DISTANCE);
    if (!(distance > 0.0f))
        distance = MdlSkeletonDefaultViewDistance(skel);
    info->viewDistance       = distance;
    skel->m_impostorDistance = distance;

    u32 flags = 0;
    if (sectionFlags & 0x1)
        flags |= MODEL_SKELETON_FLAG_COMPOSITED;
    if (sectionFlags & 0x6)
        flags |= MODEL_SKELETON_FLAG_IMPOSTOR;
    const bool still = skel->m_seqCount == 1 && !skel->m_visTrackCount && keyless && info->lastPopCount >= 0 &&
                       !info->sectionCounts[0] && !skel->m_texAnimCount;
    if (!still)
        flags |= MODEL_SKELETON_FLAG_ANIMATED;
    skel->m_skeletonFlags = flags;
    return MDL_PARSE_OK;
}

u32 ModelSkelParse (const void * chunk, unsigned bytes, u32 soundPathCount, ModelSkeletonData * skel, ModelSkelInfo * info,
                    ModelChunkStore * store) {
    *info = ModelSkelInfo();
    return ParseSkel(chunk, bytes, soundPathCount, skel, info, store, false);
}

u32 ModelSkelValidate (const void * chunk, unsigned bytes) {
    ModelSkeletonData   skel = {};
    ModelSkelInfo   info = {};
    ModelChunkStore store;
    // Sound paths are the model's; an animation file's own are not checked here.
    u32 code = ParseSkel(chunk, bytes, 0xffffffffu, &skel, &info, &store, true);
    ModelChunkStoreFree(&store);
    return code;
}
