// ModelLoadFuzz: an expanded model file from untrusted bytes, read by the loader into its header and skeleton records: name lists, both chunks, the sequences' keys and the impostor check.
#include "FuzzUtil.h"

#include "Engine/Model/ModelLoadInt.h"

// Input: the expanded file's bytes, copied to a block of their own size so
// that a read past the file is seen.

static void CheckGeom (const ModelFileData & g, const ModelGeomLoad & load) {
    FUZZ_CHECK(g.m_texCount == load.texNames.count && g.m_mtlFileCount == load.mtlFiles.count);
    for (u32 i = 0; i < g.m_meshPartCount; ++i) {
        const ModelMeshGeometry * m = g.m_meshParts[i].geoset;
        FUZZ_CHECK(m && m->vertexCount);
        for (u32 level = 0; level < 3; ++level)
            for (u32 k = 0; k < g.m_meshParts[i].indexCounts[level]; ++k)
                FUZZ_CHECK(m->indices[level][k] < m->vertexCount);
    }
    for (u32 i = 0; i < g.m_texCount; ++i)
        FUZZ_CHECK(g.m_texPaths[i]);
}

static void CheckSkel (const ModelSkeletonData & s, const ModelSkelLoad & load) {
    FUZZ_CHECK(s.m_soundPathCount == load.soundPaths.count);
    if (!s.m_seqExtras)
        return;
    const ModelSeqKey * first = static_cast<const ModelSeqKey *>(load.info.seqRuntimeKeys);
    for (u32 i = 0; i < s.m_seqCount; ++i) {
        const ModelSeqExtra & e = s.m_seqExtras[i];
        if (!e.keyCount)
            continue;
        FUZZ_CHECK(e.keys >= first && e.keys + e.keyCount <= first + load.info.seqKeyCount);
        float sum = 0;
        for (u32 k = 0; k < e.keyCount; ++k)
            sum += e.keys[k].time + (float)e.keys[k].value;
        (void)sum;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock file(data, (unsigned)size);
    HRiff     riff = ModelFileOpen(L"Fuzz.mdl", file.data, file.bytes, 0);
    if (!riff)
        return 0;
    ModelFileData geom {};
    ModelGeomLoad geomLoad;
    ModelSkeletonData skel {};
    ModelSkelLoad skelLoad;
    const bool    geomRead = !ModelLoadHeaderChunks(riff, &geom, &geomLoad);
    const bool    skelRead = !ModelLoadSkelChunks(riff, &skel, &skelLoad);
    if (geomRead)
        CheckGeom(geom, geomLoad);
    if (skelRead)
        CheckSkel(skel, skelLoad);
    if (geomRead && skelRead)
        ModelLoadLosesImpostor(&geom, &geomLoad, &skel);
    ModelGeomLoadFree(&geomLoad);
    ModelSkelLoadFree(&skelLoad);
    HandleClose(riff);
    return 0;
}
