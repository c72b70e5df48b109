// ModelBloatFile: a stored model file expanded in memory into its main and info files, chunk by chunk, with a report for every chunk that fails.
#include "Engine/Model/ModelBloatInt.h"
#include "Engine/Model/ModelFileInt.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Riff.h"

struct BloatRun {
    const wchar_t * name;     // the model's archive path
    HRiff           stored;
    int             result;
};

static void ReportFailure (BloatRun * run, u32 id, const void * src, unsigned bytes, u32 flags) {
    run->result    = 0;
    wchar_t * name = FileDisplayName(run->name);
    LogPrint(LOG_ERROR, "Model Decomp failed on '%S' chunk %u size %u flags %x", name, id, bytes, flags);
    LogPrint(LOG_ERROR, "checksum %x", MdlBloatChecksum(src, bytes));
    MemFree(name);
}

//============================================================================
// Small chunks
//============================================================================
static bool ExpandOutlines (const void * src, unsigned bytes, TArray<u8> * out) {
    if (!src || bytes < 8)
        return true;
    const u8 * p = (const u8 *)src;
    const u32  count = MdlGet32(p + 4);
    if (MdlGet32(p) != MDL_OUTLINES_VERSION || (u64)count * MDL_LIST_RECORD_BYTES > bytes - 8u)
        return false;
    ModelRecordListWrite(out, MDL_OUTLINES_VERSION, count, p + 8);
    return true;
}

static bool ExpandPlanes (const void * src, unsigned bytes, TArray<u8> * out) {
    if (!src || bytes <= 4)
        return true;
    MdlCursor c = MdlCursorMake(src, bytes);
    u32       version, count;
    if (!MdlCursorWord(&c, &version) || version != MDL_PLANES_VERSION || !MdlCursorWord(&c, &count) || !count)
        return false;
    const u8 * sets = c.p;
    for (u32 i = 0; i < count; ++i) {
        const u8 * h = MdlCursorTake(&c, 8);
        if (!h || !MdlCursorTake(&c, 16 * (u64)MdlGet32(h + 4)))
            return false;
    }
    MdlAppend32(out, MDL_PLANES_VERSION);
    MdlAppend32(out, count);
    MdlAppend(out, sets, (u64)(c.p - sets));
    return true;
}

// Locks the source and destination of one chunk and runs the expansion;
// a failure empties the destination and is reported.
typedef bool (*ChunkProc)(const void * src, unsigned bytes, TArray<u8> * out);

static void ExpandChunk (BloatRun * run, u32 srcId, HRiff dest, u32 destId, ChunkProc proc) {
    unsigned     bytes = 0;
    const void * src   = RiffChunkLockRead(run->stored, srcId, &bytes);
    TArray<u8> * out   = RiffChunkLockWrite(dest, destId);
    if (!proc(src, bytes, out)) {
        out->Clear();
        ReportFailure(run, srcId, src, bytes, 0);
    }
    RiffChunkUnlockWrite(dest, destId);
    if (src)
        RiffChunkUnlockRead(run->stored, srcId);
}

static bool TextureNames (const void * src, unsigned bytes, TArray<u8> * out) {
    return ModelStoredNameListExpand(MDL_PACKED_TEXTURE_NAMES, src, bytes, out);
}
static bool SoundPaths (const void * src, unsigned bytes, TArray<u8> * out) {
    return ModelStoredNameListExpand(MDL_PACKED_SOUND_PATHS, src, bytes, out);
}
static bool MaterialFiles (const void * src, unsigned bytes, TArray<u8> * out) {
    return ModelStoredNameListExpand(MDL_PACKED_MATERIAL_FILES, src, bytes, out);
}
static bool SkelNames (const void * src, unsigned bytes, TArray<u8> * out) {
    return ModelStoredNameListExpand(MDL_PACKED_SKEL_NAMES, src, bytes, out);
}
static bool Nodes (const void * src, unsigned bytes, TArray<u8> * out) {
    return ModelStoredNodesExpand(src, bytes, out);
}

//============================================================================
// The files
//============================================================================
static void ExpandFiles (BloatRun * run, HRiff main, HRiff info) {
    u32          headerFlags = 0;
    unsigned     bytes       = 0;
    const void * src         = RiffChunkLockRead(run->stored, MDL_PACKED_HEADER, &bytes);
    TArray<u8> * out         = RiffChunkLockWrite(main, MDL_CHUNK_HEADER);
    if (!MdlBloatHeader(src, bytes, out, &headerFlags)) {
        out->Clear();
        ReportFailure(run, MDL_PACKED_HEADER, src, bytes, headerFlags);
    }
    RiffChunkUnlockWrite(main, MDL_CHUNK_HEADER);
    if (src)
        RiffChunkUnlockRead(run->stored, MDL_PACKED_HEADER);

    ExpandChunk(run, MDL_PACKED_TEXTURE_NAMES, main, MDL_CHUNK_TEXTURE_NAMES, TextureNames);
    ExpandChunk(run, MDL_PACKED_SOUND_PATHS, main, MDL_CHUNK_SOUND_PATHS, SoundPaths);
    ExpandChunk(run, MDL_PACKED_MATERIAL_FILES, main, MDL_CHUNK_MATERIAL_FILES, MaterialFiles);
    ExpandChunk(run, MDL_PACKED_SKEL_NAMES, main, MDL_CHUNK_SKEL_NAMES, SkelNames);
    ExpandChunk(run, MDL_PACKED_NODES, main, MDL_CHUNK_NODES, Nodes);

    MdlSkelBloatResult skel;
    unsigned           listBytes = 0;
    const void *       list      = RiffChunkLockRead(run->stored, MDL_PACKED_ANIM_FILES, &listBytes);
    src                          = RiffChunkLockRead(run->stored, MDL_PACKED_SKELETON, &bytes);
    out                          = RiffChunkLockWrite(main, MDL_CHUNK_SKELETON);
    if (!MdlBloatSkeleton(run->name, src, bytes, list, listBytes, out, &skel)) {
        out->Clear();
        ReportFailure(run, MDL_PACKED_SKELETON, src, bytes, skel.classFlags);
        skel.cylinderCount = 0;
        skel.animFileCount = 0;
    }
    RiffChunkUnlockWrite(main, MDL_CHUNK_SKELETON);
    if (src)
        RiffChunkUnlockRead(run->stored, MDL_PACKED_SKELETON);
    if (list)
        RiffChunkUnlockRead(run->stored, MDL_PACKED_ANIM_FILES);

    if (skel.animFileCount) {
        out = RiffChunkLockWrite(main, MDL_CHUNK_ANIM_FILES);
        MdlAppend32(out, skel.animFileCount);
        MdlAppend(out, skel.animFiles.Data(), skel.animFiles.Bytes());
        RiffChunkUnlockWrite(main, MDL_CHUNK_ANIM_FILES);
    }
    out = RiffChunkLockWrite(info, MDL_CHUNK_CLASS_FLAGS);
    ModelClassFlagsWrite(out, headerFlags, skel.classFlags);
    RiffChunkUnlockWrite(info, MDL_CHUNK_CLASS_FLAGS);
    ExpandChunk(run, MDL_PACKED_OUTLINES, info, MDL_CHUNK_OUTLINES, ExpandOutlines);
    if (skel.cylinderCount) {
        out = RiffChunkLockWrite(info, MDL_CHUNK_BOUNDING_CYLINDERS);
        ModelRecordListWrite(out, MDL_CYLINDERS_VERSION, skel.cylinderCount, skel.cylinders.Data());
        RiffChunkUnlockWrite(info, MDL_CHUNK_BOUNDING_CYLINDERS);
    }
    ExpandChunk(run, MDL_PACKED_COLLISION_PLANES, info, MDL_CHUNK_COLLISION_PLANES, ExpandPlanes);
}

int MdlBloatFile (const wchar_t * name, HRiff stored, unsigned type, TArray<u8> * mainBytes, TArray<u8> * infoBytes) {
    BloatRun run  = { name, stored, 1 };
    HRiff    main = RiffCreate(type);
    HRiff    info = RiffCreate(MDL_FILE_TYPE);
    ExpandFiles(&run, main, info);
    RiffSave(main, mainBytes);
    RiffSave(info, infoBytes);
    HandleClose(main);
    HandleClose(info);
    return run.result;
}
