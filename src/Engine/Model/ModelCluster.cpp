// ModelCluster: the geosets and shared textures of the simple models that scattered groundcover draws in batches.
#include "Engine/Model/ModelInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrTex2d.h"

// What a cluster's model may draw with: culling off (a warning without),
// one plain texture.
#define CLUSTER_MTL_FLAGS        0x80u          // GR_MATERIAL_DISABLE_CULLING
#define CLUSTER_TEX_FLAGS        0x40000u
#define CLUSTER_TEX_OP           7
#define CLUSTER_TEXTURE_FLAGS    2u
#define CLUSTER_FLAG_CLASS       0x1u
#define CLUSTER_FLAG_TEXCOORDS   0x2u
#define CLUSTER_GEOM_CLASS_1000  0x20u          // the record flag of header flags word 0x1000

namespace {

// A texture of this call: the name, and the path it is read relative to.
struct ClusterTexture {
    const wchar_t * name;
    const wchar_t * base;
    unsigned        folderChars;
};

} // namespace

// Characters of the path up to and including its last '\\', '/' or ':'.
static unsigned FolderChars (const wchar_t * path) {
    unsigned chars = 0;
    for (unsigned i = 0; path[i]; ++i)
        if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':')
            chars = i + 1;
    return chars;
}

static void LogRejected (const CModelGeom * geom) {
    wchar_t * name = ModelDisplayName(geom);
    LogPrint(LOG_ERROR, "Model: GetClusterInfo failed on '%S' %s", name, "(undefined)");
    MemFree(name);
}

// Whether the file is simple enough for a cluster (warning of a layered
// material that culls).
static bool Qualifies (const CModelGeom * geom) {
    if (geom->m_meshPartCount != 1 || (u64)geom->m_layeredMtlCount + geom->m_binaryMtlCount != 1 ||
        ModelGeomMtlOption(geom))
        return false;
    if (!geom->m_layeredMtlCount)
        return true;
    const ModelLayeredMtl & mtl = geom->m_layeredMtls[0];
    if ((mtl.flags & ~CLUSTER_MTL_FLAGS) || !mtl.shaderCount || !geom->m_layerCount ||
        (geom->m_layers.flags[0] & ~CLUSTER_TEX_FLAGS) || geom->m_layers.texOp[0] != CLUSTER_TEX_OP)
        return false;
    if (!(mtl.flags & CLUSTER_MTL_FLAGS)) {
        wchar_t * name = ModelDisplayName(geom);
        LogPrint(LOG_ERROR, "ClusterModel '%S' doesn't use GR_MATERIAL_DISABLE_CULLING", name);
        MemFree(name);
    }
    return true;
}

// The index of the file's texture in the call's list, a new entry made for
// one not seen yet.
static u32 TextureIndex (const CModelGeom * geom, TArray<ClusterTexture> * seen, HGrTexture * textures) {
    const wchar_t * name        = geom->m_texCount ? geom->m_texPaths[0] : L"";
    const wchar_t * base        = PathIsRelative(name) ? geom->m_fileName : name;
    const unsigned  folderChars = FolderChars(base);
    for (unsigned i = 0; i < seen->Count(); ++i) {
        const ClusterTexture & t = (*seen)[i];
        if (!StrCmpI(t.name, name) && t.folderChars == folderChars && !StrCmpI(t.base, base, folderChars))
            return i;
    }
    const u32 index = seen->Count();
    seen->Add(ClusterTexture { name, base, folderChars });
    // A model without a texture name shares the entry of no texture.
    textures[index] = nullptr;
    if (name[0]) {
        wchar_t path[MODEL_PATH_CHARS];
        StrCopy(path, base, folderChars + 1 < arrsize(path) ? folderChars + 1 : arrsize(path));
        StrCat(path, name, arrsize(path));
        textures[index] = GrTextureCreateFromFile(path, CLUSTER_TEXTURE_FLAGS);
    }
    return index;
}

void ModelClusterCreate (u32 fileNameCount, const wchar_t * const * fileNames, HGrGeoset * geosets,
                         u32 * textureCount, u32 * textureIndices, HGrTexture * textures, u32 * clusterFlags) {
    ASSERT_TEXT(fileNameCount, "fileNameCount");
    ASSERT_TEXT(fileNames, "fileNames");
    ASSERT_TEXT(geosets, "geosets");
    ASSERT_TEXT(textureIndices, "textureIndices");
    ASSERT_TEXT(textures, "textures");
    ASSERT_TEXT(clusterFlags, "clusterFlags");
    ASSERT_TEXT(textureCount, "textureCount");
    TArray<CModelGeom *> geoms;
    for (u32 i = 0; i < fileNameCount; ++i) {
        CModelGeom * geom = nullptr;
        HFile        file = nullptr;
        ModelFileLoad(fileNames[i], &geom, nullptr, &file);
        if (file)
            HandleClose(file);
        ModelFileTakeInstance(geom);
        geoms.Add(geom);
    }
    TArray<ClusterTexture> seen;
    for (u32 i = 0; i < fileNameCount; ++i) {
        CModelGeom * geom = geoms[i];
        geosets[i]        = nullptr;
        textureIndices[i] = 0;
        clusterFlags[i]   = 0;
        const bool loaded = geom->m_valid && (geom->m_meshPartCount || geom->m_clothCount || geom->m_lightningCount ||
                                              geom->m_streakSystemCount || geom->m_cloudCount);
        if (!loaded)
            continue;
        if (!Qualifies(geom)) {
            LogRejected(geom);
            continue;
        }
        ModelGeomPrepare(geom);
        ASSERT_TEXT(geom->m_meshPartCount == 1, "m_geoCount == 1");
        geosets[i]        = HandleDuplicate(geom->m_lodGeosets[0][0]);
        textureIndices[i] = TextureIndex(geom, &seen, textures);
        if (geom->m_geometryFlags & CLUSTER_GEOM_CLASS_1000)
            clusterFlags[i] |= CLUSTER_FLAG_CLASS;
        if (geom->m_meshParts[0].geoset->vertexFvf & 0x300)
            clusterFlags[i] |= CLUSTER_FLAG_TEXCOORDS;
    }
    *textureCount = seen.Count();
    for (u32 i = seen.Count(); i < fileNameCount; ++i)
        textures[i] = nullptr;
    // The names the list points at belong to the records: released last.
    for (CModelGeom * geom : geoms)
        ModelFileReleaseInstance(geom);
}
