// ModelLoadChunks: the expanded model file's chunks read into the header and skeleton records: name lists, the parsed chunks, the sequences' values and keys.
#include "Engine/Model/ModelLoadInt.h"

#include "Base/Rtl/Mem.h"

#include <math.h>

// An impostor is kept only by models with more to show than this.
#define MODEL_IMPOSTOR_MIN_INDICES 300
#define MODEL_IMPOSTOR_MIN_PARTS   2
#define MODEL_IMPOSTOR_MIN_HEIGHT  2.0f
// Where the header chunk keeps its material option word.
#define MODEL_HEADER_OPTION_AT     32

static void ReadNames (HRiff riff, u32 id, ModelNameList * list) {
    unsigned     bytes = 0;
    const void * chunk = RiffChunkLockRead(riff, id, &bytes);
    // A refused list is logged by its reader and read as empty.
    ModelNameListRead(id, chunk, bytes, list);
    if (chunk)
        RiffChunkUnlockRead(riff, id);
}

static u32 ChunkVersion (const void * chunk, unsigned bytes) {
    u32 version = 0;
    if (bytes > 3)
        MemCopy(&version, chunk, sizeof(version));
    return version;
}

u32 ModelLoadHeaderChunks (HRiff riff, ModelFileData * geom, ModelGeomLoad * load) {
    ReadNames(riff, MDL_CHUNK_TEXTURE_NAMES, &load->texNames);
    ReadNames(riff, MDL_CHUNK_MATERIAL_FILES, &load->mtlFiles);
    unsigned     bytes = 0;
    const void * chunk = RiffChunkLockRead(riff, MDL_CHUNK_HEADER, &bytes);
    u32          code  = 0;
    if (chunk) {
        if (ChunkVersion(chunk, bytes) != MDL_CHUNK_VERSION)
            code = MDL_PARSE_VERSION;
        else {
            if (bytes >= MODEL_HEADER_OPTION_AT + sizeof(u32))
                MemCopy(&load->mtlOption, (const u8 *)chunk + MODEL_HEADER_OPTION_AT, sizeof(u32));
            const ModelHeaderLists lists = { load->texNames.count, load->mtlFiles.count };
            code = ModelHeaderParse(chunk, bytes, lists, geom, &load->info, &load->store);
        }
        RiffChunkUnlockRead(riff, MDL_CHUNK_HEADER);
    }
    if (code)
        return code;
    geom->m_texCount     = load->texNames.count;
    geom->m_texPaths     = load->texNames.names;
    geom->m_mtlFileCount = load->mtlFiles.count;
    geom->m_mtlFileNames = load->mtlFiles.names;
    return 0;
}

// The sequences' values and keys, for the sequence queries.
static void SeqExtras (ModelSkeletonData * skel, ModelSkelLoad * load) {
    const ModelSkelInfo & info = load->info;
    if (!skel->m_seqCount || !info.seqKeyCounts || !info.seqFirstKeys)
        return;
    const ModelSeqKey * keys = static_cast<const ModelSeqKey *>(info.seqRuntimeKeys);
    load->extras.SetCount(skel->m_seqCount);
    for (u32 i = 0; i < skel->m_seqCount; ++i) {
        // The parse keeps every range inside the key table.
        const u32 count  = info.seqKeyCounts[i];
        load->extras[i] = ModelSeqExtra { info.seqValues ? info.seqValues[i] : 0.0f, skel->m_seqs[i].reserved[0], count,
                                          count && keys ? keys + info.seqFirstKeys[i] : nullptr };
    }
    skel->m_seqExtras = load->extras.Data();
}

// The skeleton's counted sections are its named tracks: a record is an
// 8-byte head {name, key count} and its keys, each a u32 time in ticks and
// the value. The parse has walked the records inside the chunk; a time the
// runtime's signed ticks cannot hold refuses the file.
static bool ReadTracks (ModelSkelLoad * load, u32 slot, u32 valueBytes, u32 * count, const ModelNamedTrack ** out) {
    const ModelSkelInfo & info    = load->info;
    const u32             records = info.sectionCounts[slot];
    if (!records)
        return true;
    const u8 *        at     = (const u8 *)info.sectionBlocks[slot];
    ModelNamedTrack * tracks = (ModelNamedTrack *)MemAlloc(sizeof(ModelNamedTrack) * records, MEM_ZERO, __FILE__, __LINE__);
    load->store.blocks.Add(tracks);
    for (u32 i = 0; i < records; ++i) {
        const u32 keys = ModelChunkU32(at + 4);
        tracks[i].name = ModelChunkU32(at);
        at += 8;
        i32 * times  = (i32 *)MemAlloc((size_t)keys * 4 + 1, 0, __FILE__, __LINE__);
        u8 *  values = (u8 *)MemAlloc((size_t)keys * valueBytes + 1, 0, __FILE__, __LINE__);
        load->store.blocks.Add(times);
        load->store.blocks.Add(values);
        for (u32 k = 0; k < keys; ++k, at += 4 + valueBytes) {
            const u32 ticks = ModelChunkU32(at);
            if (ticks > 0x7fffffffu)
                return false;
            times[k] = (i32)ticks;
            MemCopy(values + (size_t)k * valueBytes, at + 4, valueBytes);
        }
        tracks[i].keys = ModelKeyTrack { keys, times, values };
    }
    *count = records;
    *out   = tracks;
    return true;
}

u32 ModelLoadSkelChunks (HRiff riff, ModelSkeletonData * skel, ModelSkelLoad * load) {
    ReadNames(riff, MDL_CHUNK_SOUND_PATHS, &load->soundPaths);
    ReadNames(riff, MDL_CHUNK_SKEL_NAMES, &load->skelNames);
    ReadNames(riff, MDL_CHUNK_ANIM_FILES, &load->animNames);
    unsigned     bytes = 0;
    const void * chunk = RiffChunkLockRead(riff, MDL_CHUNK_SKELETON, &bytes);
    u32          code  = 0;
    if (chunk) {
        code = ChunkVersion(chunk, bytes) != MDL_CHUNK_VERSION
                   ? MDL_PARSE_VERSION
                   : ModelSkelParse(chunk, bytes, load->soundPaths.count, skel, &load->info, &load->store);
        RiffChunkUnlockRead(riff, MDL_CHUNK_SKELETON);
    }
    if (code)
        return code;
    // Colours (4 bytes a key), scalars (f32), bytes and four-float values.
    if (!ReadTracks(load, 0, 4, &skel->m_colourTrackCount, &skel->m_colourTracks))
        return MDL_PARSE_SECTION_40;
    if (!ReadTracks(load, 1, 4, &skel->m_scalarTrackCount, &skel->m_scalarTracks))
        return MDL_PARSE_CLOUDS;
    if (!ReadTracks(load, 3, 1, &skel->m_byteTrackCount, &skel->m_byteTracks))
        return MDL_PARSE_SECTION_2000;
    if (!ReadTracks(load, 4, 16, &skel->m_floatTrackCount, &skel->m_floatTracks))
        return MDL_PARSE_SECTION_1000;
    // Section 0x8000's 12-byte entries are the spawn events {time, kind,
    // index into the skeleton's file names}; the names are its name list.
    static_assert(sizeof(ModelSpawnEvent) == 12, "a spawn event is an entry as stored");
    skel->m_spawns        = ModelSpawnList { load->info.section8000Count,
                                             (const ModelSpawnEvent *)load->info.section8000 };
    skel->m_fileNameCount = load->skelNames.count;
    skel->m_fileNames     = load->skelNames.names;
    // The sound paths are the list's, whatever the parse left.
    skel->m_soundPathCount = load->soundPaths.count;
    skel->m_soundPaths     = load->soundPaths.names;
    SeqExtras(skel, load);
    return 0;
}

void ModelGeomLoadFree (ModelGeomLoad * load) {
    ModelChunkStoreFree(&load->store);
    ModelNameListFree(&load->texNames);
    ModelNameListFree(&load->mtlFiles);
}

void ModelSkelLoadFree (ModelSkelLoad * load) {
    ModelChunkStoreFree(&load->store);
    ModelNameListFree(&load->soundPaths);
    ModelNameListFree(&load->skelNames);
    ModelNameListFree(&load->animNames);
    for (wchar_t * path : load->animPaths)
        MemFree(path);
    load->animPaths.Clear();
    load->extras.Clear();
}

bool ModelLoadLosesImpostor (const ModelFileData * geom, const ModelGeomLoad * load, const ModelSkeletonData * skel) {
    if (!geom->m_meshPartCount || !(skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR))
        return false;
    u64 indices = 0;
    for (u32 i = 0; i < geom->m_meshPartCount; ++i)
        indices += geom->m_meshParts[i].indexCounts[2];
    // Every kind of submodel the header chunk gave counts as a part.
    const ModelHeaderInfo & info  = load->info;
    const u64               parts = (u64)info.streakSystemCount + info.lightningCount + info.clothCount +
                                    info.cloudCount + geom->m_meshPartCount;
    const Vec3 & cylinder = skel->m_bounds[0];
    return (indices < MODEL_IMPOSTOR_MIN_INDICES && parts < MODEL_IMPOSTOR_MIN_PARTS) ||
           fabsf(cylinder.y - cylinder.z) < MODEL_IMPOSTOR_MIN_HEIGHT;
}
