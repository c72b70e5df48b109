// ModelChunkFuzz: a model file's expanded header or skeleton chunk from untrusted bytes, through its parser.
#include "FuzzUtil.h"

#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"

// Input: one byte choosing the chunk (even: header, odd: skeleton) and the
// number of texture paths, material files or sound paths the other chunks
// would give; then the chunk's bytes, copied to a block of their own size so
// that a read past the chunk is seen.

static void CheckGeom (const ModelFileData & g, const ModelHeaderInfo & info) {
    for (u32 i = 0; i < g.m_meshPartCount; ++i) {
        const ModelMeshGeometry * m = g.m_meshParts[i].geoset;
        FUZZ_CHECK(m && m->vertexCount && m->groupCount && m->transformIndexCount);
        for (u32 level = 0; level < 3; ++level)
            for (u32 k = 0; k < g.m_meshParts[i].indexCounts[level]; ++k)
                FUZZ_CHECK(m->indices[level][k] < m->vertexCount);
        for (u32 t = 0; t < m->transformIndexCount; ++t)
            FUZZ_CHECK(m->transformIndices[t] < info.transformCount);
    }
    for (u32 i = 0; i < g.m_lightAnimCount; ++i)
        FUZZ_CHECK(g.m_lightAnims[i].lightId >= 1 && g.m_lightAnims[i].lightId <= g.m_lightCount);
    for (u32 i = 0; i < g.m_clothCount; ++i) {
        const ModelClothRec & c = g.m_cloths[i];
        FUZZ_CHECK(c.lockCount <= c.vertexCount);
        for (u32 k = 0; k < c.indexCount; ++k)
            FUZZ_CHECK(c.indices[k] < c.vertexCount);
        for (u32 k = 0; k < c.lodIndexCount; ++k)
            FUZZ_CHECK(c.lodIndices[k] < c.lodVertexCount);
    }
    FUZZ_CHECK(info.emitterUsed <= info.emitterCount);
    for (u32 e = 0; e + 1 < info.emitterUsed; ++e)
        if (info.emitterCloud[e + 1] == info.emitterCloud[e])
            FUZZ_CHECK(info.emitterRank[e + 1] == info.emitterRank[e] + 1);
}

static void CheckSkel (const ModelSkeletonData & s, u32 soundPaths) {
    FUZZ_CHECK(s.m_boneCount && s.m_seqCount);
    for (u32 i = 0; i < s.m_soundEventCount; ++i) {
        FUZZ_CHECK(s.m_soundEvents[i].pathIndex < soundPaths);
        FUZZ_CHECK(!i || s.m_soundEventSeqs[i] >= s.m_soundEventSeqs[i - 1]);
    }
    for (u32 i = 0; i < s.m_deformers.count; ++i)
        for (u32 b = 0; b < s.m_deformers.records[i].count; ++b)
            FUZZ_CHECK(s.m_deformers.records[i].numbers[b] >= 1 && s.m_deformers.records[i].numbers[b] <= s.m_boneCount);
    FUZZ_CHECK(s.m_impostorDistance > 0);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 20)
        return 0;
    const u32 lists = data[0] >> 1;
    FuzzBlock chunk(data + 1, (unsigned)(size - 1));
    ModelChunkStore store;
    if (data[0] & 1) {
        ModelSkeletonData skel = {};
        ModelSkelInfo info;
        if (!ModelSkelParse(chunk.data, chunk.bytes, lists, &skel, &info, &store))
            CheckSkel(skel, lists);
        ModelChunkStoreFree(&store);
        ModelSkelValidate(chunk.data, chunk.bytes);
    }
    else {
        ModelFileData    geom = {};
        ModelHeaderInfo  info;
        ModelHeaderLists counts = { lists & 0xf, lists >> 4 };
        if (!ModelHeaderParse(chunk.data, chunk.bytes, counts, &geom, &info, &store))
            CheckGeom(geom, info);
        ModelChunkStoreFree(&store);
    }
    return 0;
}
