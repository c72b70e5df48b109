// MdlCombineFilesFuzz: a character's skeleton file and part files from untrusted bytes, read by the loader and combined: every part file is checked before it is combined and the combined records stay within their own arrays.
#include "FuzzUtil.h"

#include "Engine/Model/MdlCombineInt.h"

// Input: a count byte (1 + count % 8 part files), then the skeleton file
// and each part file as a u32 length (little-endian) and that many bytes;
// a length past the end takes what is left.

static bool NextBlob (const uint8_t ** at, const uint8_t * end, const uint8_t ** blob, unsigned * bytes) {
    if (end - *at < 4)
        return false;
    uint32_t length = (uint32_t)(*at)[0] | ((uint32_t)(*at)[1] << 8) | ((uint32_t)(*at)[2] << 16) | ((uint32_t)(*at)[3] << 24);
    *at += 4;
    if (length > (uint32_t)(end - *at))
        length = (uint32_t)(end - *at);
    *blob  = *at;
    *bytes = length;
    *at += length;
    return true;
}

static void CheckCombined (const CModelGeom * g, const CModelSkel * s) {
    const u32 materials = g->m_layeredMtlCount + g->m_binaryMtlCount;
    for (u32 i = 0; i < g->m_meshPartCount; ++i) {
        const ModelMeshPart &     part = g->m_meshParts[i];
        const ModelMeshGeometry * m    = part.geoset;
        FUZZ_CHECK(m && part.material < materials);
        for (u32 level = 0; level < 3; ++level)
            for (u32 k = 0; k < part.indexCounts[level]; ++k)
                FUZZ_CHECK(m->indices[level][k] < m->vertexCount);
    }
    for (u32 i = 0; i < g->m_layerCount; ++i)
        FUZZ_CHECK((g->m_layers.pathIndex[i] & 0x7f) < g->m_texCount);
    for (u32 i = 0; i < g->m_texRefCount; ++i)
        FUZZ_CHECK((g->m_texRefs[i].pathIndex & 0x7f) < g->m_texCount);
    for (u32 i = 0; i < g->m_binaryMtlCount; ++i)
        FUZZ_CHECK(g->m_binaryMtls[i].nameIndex < g->m_mtlFileCount);
    for (u32 i = 0; i < g->m_clothCount; ++i)
        FUZZ_CHECK(g->m_cloths[i].material < materials);
    for (u32 t = 0; t < g->m_visListCount; ++t)
        for (u32 k = 0; k < g->m_visLists[t].count; ++k) {
            const ModelVisObject & o = g->m_visLists[t].objects[k];
            FUZZ_CHECK(o.type != MODEL_VIS_MESH || o.index < g->m_meshPartCount);
            FUZZ_CHECK(o.type != MODEL_VIS_CLOTH || o.index < g->m_clothCount);
            FUZZ_CHECK(o.type != MODEL_VIS_ATTACHMENT || o.index < s->m_attachCount);
        }
    u32 depth = 0, points = 0;
    for (u32 b = 0; b < s->m_boneCount; ++b) {
        const u32 pop = s->m_bones[b].flags & MODEL_BONE_POP_MASK;
        FUZZ_CHECK(pop <= depth);
        depth = depth - pop + 1;
        points += (s->m_bones[b].flags & MODEL_BONE_ATTACH_MASK) >> MODEL_BONE_ATTACH_SHIFT;
    }
    FUZZ_CHECK(s->m_finalPop <= depth);
    FUZZ_CHECK(points == s->m_attachCount);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 20)
        return 0;
    const uint8_t * at    = data + 1;
    const uint8_t * end   = data + size;
    const unsigned  count = 1 + data[0] % 8;
    const uint8_t * blob;
    unsigned        bytes;
    if (!NextBlob(&at, end, &blob, &bytes))
        return 0;

    CModelSkel * skel = new CModelSkel(L"Fuzz.skl");
    skel->m_load      = new ModelSkelLoad();
    {
        FuzzBlock file(blob, bytes);
        HRiff     riff = ModelFileOpen(L"Fuzz.skl", file.data, file.bytes, 0);
        bool      read = riff && !ModelLoadSkelChunks(riff, skel, skel->m_load);
        if (riff)
            HandleClose(riff);
        if (!read) {
            delete skel;
            return 0;
        }
    }
    skel->m_valid = true;

    CModelGeom * parts[8] = {};
    u32          made     = 0;
    for (unsigned i = 0; i < count && NextBlob(&at, end, &blob, &bytes); ++i) {
        CModelGeom * geom = new CModelGeom(i & 1 ? L"dir\\Part.mdl" : L"Part.mdl");
        geom->m_load      = new ModelGeomLoad();
        FuzzBlock file(blob, bytes);
        HRiff     riff = ModelFileOpen(L"Part.mdl", file.data, file.bytes, 0);
        geom->m_valid  = riff && !ModelLoadHeaderChunks(riff, geom, geom->m_load);
        if (riff)
            HandleClose(riff);
        if (!geom->m_valid) {
            *static_cast<ModelFileData *>(geom) = ModelFileData();
            ModelGeomUnload(geom);
        }
        parts[made++] = geom;
    }

    CModelGeom dest(L"");
    u32        flags[8];
    u8         combined[8];
    if (MdlCombineFiles(&dest, made, parts, skel, nullptr, flags, combined))
        CheckCombined(&dest, skel);
    // The skeleton's new arrays live in the destination: it goes first.
    delete skel;
    for (u32 i = 0; i < made; ++i)
        delete parts[i];
    return 0;
}
