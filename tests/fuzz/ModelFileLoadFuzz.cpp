// ModelFileLoadFuzz: a model file and the animation files its skeleton names, from untrusted bytes, through the loader's driver: the records entered once per name, read, checked and refused, the animation files loaded in turn, and every record gone when the model lets go.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Engine/Model/ModelLoadInt.h"

#include <string>

// Input: see MODEL_FUZZ_ANIM_FILES. Each file lies on the memory disk in a
// block of its own size, so that a read past it is seen.

static void CheckGeom (const CModelGeom * g) {
    if (!g->m_valid) {
        FUZZ_CHECK(!g->m_load && !g->m_meshPartCount && !g->m_texCount);
        return;
    }
    for (u32 i = 0; i < g->m_meshPartCount; ++i) {
        const ModelMeshGeometry * m = g->m_meshParts[i].geoset;
        FUZZ_CHECK(m && m->vertexCount);
        for (u32 level = 0; level < 3; ++level)
            for (u32 k = 0; k < g->m_meshParts[i].indexCounts[level]; ++k)
                FUZZ_CHECK(m->indices[level][k] < m->vertexCount);
    }
}

// A skeleton holds each animation file it names once, each with sequences,
// none of them itself.
static void CheckSkel (const CModelSkel * s) {
    if (!s->m_valid) {
        FUZZ_CHECK(!s->m_load && !s->m_seqCount && !s->m_lineageCount);
        return;
    }
    const u32 count = ModelSkelAnimFileCount(s);
    FUZZ_CHECK(count <= 255);
    FUZZ_CHECK(!s->m_lineageCount || s->m_lineageCount == count);
    for (u32 i = 0; i < count; ++i) {
        const CModelSkel * anim = ModelSkelAnimFile(s, i);
        if (!anim)
            continue;
        FUZZ_CHECK(anim != s && anim->m_seqCount && anim->m_instanceCount > 0);
        for (u32 k = 0; k < i; ++k)
            FUZZ_CHECK(ModelSkelAnimFile(s, k) != anim);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    const uint8_t * at  = data;
    const uint8_t * end = data + size;
    const uint8_t * part;
    unsigned        bytes;
    if (!FuzzNextPart(&at, end, &part, &bytes))
        return 0;
    MemFileSet(MODEL_FUZZ_MODEL, std::string((const char *)part, bytes));
    for (unsigned i = 0; i < MODEL_FUZZ_ANIM_FILES && FuzzNextPart(&at, end, &part, &bytes); ++i)
        MemFileSet(ModelFuzzAnimPath(i), std::string((const char *)part, bytes));

    CModelGeom * geom  = nullptr;
    CModelSkel * skel  = nullptr;
    const bool   valid = ModelFileLoad(MODEL_FUZZ_MODEL, &geom, &skel, nullptr);
    FUZZ_CHECK(geom && skel && valid == (geom->m_valid && skel->m_valid));
    CheckGeom(geom);
    CheckSkel(skel);
    // The records are read once: asking again finds them as they are.
    CModelGeom * geomAgain = nullptr;
    CModelSkel * skelAgain = nullptr;
    FUZZ_CHECK(ModelFileLoad(MODEL_FUZZ_MODEL, &geomAgain, &skelAgain, nullptr) == valid);
    FUZZ_CHECK(geomAgain == geom && skelAgain == skel);

    // The model's records go, and with them every animation file they held.
    delete geom;
    delete skel;
    FUZZ_CHECK(!ModelFileFind(CModelFile::KIND_GEOMETRY, MODEL_FUZZ_MODEL));
    FUZZ_CHECK(!ModelFileFind(CModelFile::KIND_SKELETON, MODEL_FUZZ_MODEL));
    for (unsigned i = 0; i < MODEL_FUZZ_ANIM_FILES; ++i)
        FUZZ_CHECK(!ModelFileFind(CModelFile::KIND_SKELETON, ModelFuzzAnimPath(i)));
    MemFileClear();
    return 0;
}
