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

u32 ModelLoadHeaderChunks (HRiff riff, ModelGeomData * geom, ModelGeomLoad * load) {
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
static void SeqExtras (ModelSkelData * skel, ModelSkelLoad * load) {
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

u32 ModelLoadSkelChunks (HRiff riff, ModelSkelData * skel, ModelSkelLoad * load) {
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

bool ModelLoadLosesImpostor (const ModelGeomData * geom, const ModelGeomLoad * load, const ModelSkelData * skel) {
    if (!geom->m_meshPartCount || !(skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR))
        return false;
    u64 indices = 0;
    for (u32 i = 0; i < geom->m_meshPartCount; ++i)
        indices += geom->m_meshParts[i].indexCounts[2];
    // Clouds, streaks and lightning stay in the chunk's blocks, not in the
    // record's arrays: their counts come from what the header chunk gave.
    const ModelHeaderInfo & info  = load->info;
    const u64               parts = (u64)info.streakSystemCount + info.lightningCount + info.clothCount +
                                    info.cloudCount + geom->m_meshPartCount;
    const Vec3 & cylinder = skel->m_bounds[0];
    return (indices < MODEL_IMPOSTOR_MIN_INDICES && parts < MODEL_IMPOSTOR_MIN_PARTS) ||
           fabsf(cylinder.y - cylinder.z) < MODEL_IMPOSTOR_MIN_HEIGHT;
}
