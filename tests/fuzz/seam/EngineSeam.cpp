// EngineSeam: what engine modules (models, maps and terrain) ask of the graphics core, of the map frame and of the path join, answered on the fuzz build.
// The graphics core does not build natively: each texture it would make is
// a handle of an empty object here, so that the code under test holds and
// closes it as it would a real one, and a leak or a double close is seen.
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrCull.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PathEngine/PathEngine.h"
#include "Engine/Model/Model.h"

namespace {
class CSeamTexture : public CRefObj {};
class CSeamLight : public CRefObj {};
class CSeamGeoset : public CRefObj {};
} // namespace

static HGrTexture SeamTexture () {
    return HandleCreate(new CSeamTexture, "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
}

HGrTexture GrTextureCreateFromFile (const wchar_t * fileName, u32) {
    ASSERT(fileName);
    return SeamTexture();
}

HGrTexture GrBuildSolidColorTexture (const u32 * argb) {
    ASSERT(argb);
    return SeamTexture();
}

// The platform's path module does not build natively: the join alone, with
// one separator between folder and name, cut to fit.
// No texture is made of the terrain's light maps here, so no alpha is ever
// sampled.
u32 GrTextureSampleAlpha (HGrTexture texture, Vec2, u32) {
    ASSERT(texture);
    return 0;
}

void PathAddFilename (wchar_t * dst, const wchar_t * src, const wchar_t * fileName, unsigned dstChars) {
    ASSERT(dst && src && fileName && dstChars);
    wchar_t joined[520];
    StrCopy(joined, src, 260);
    unsigned length = StrLen(joined);
    if (length && joined[length - 1] != L'\\' && joined[length - 1] != L'/' && length + 1 < 260)
        joined[length++] = L'\\', joined[length] = 0;
    while (*fileName == L'\\' || *fileName == L'/')
        ++fileName;
    StrCopy(joined + length, fileName, 260);
    for (wchar_t * p = joined; *p; ++p)
        if (*p == L'/')
            *p = L'\\';
    StrCopy(dst, joined, dstChars);
}

// The drive and folder, up to and with the last separator; empty for a bare name.
void PathRemoveFilename (wchar_t * dst, const wchar_t * src, unsigned dstChars) {
    ASSERT(dst && src && dstChars);
    unsigned keep = 0;
    for (unsigned i = 0; src[i]; ++i)
        if (src[i] == L'\\' || src[i] == L'/' || (i == 1 && src[i] == L':'))
            keep = i + 1;
    if (keep >= dstChars)
        keep = dstChars - 1;
    for (unsigned i = 0; i < keep; ++i)
        dst[i] = src[i];
    dst[keep] = 0;
}

// No environment on the fuzz build: the art root is unset, and the tables resolve under the default root.
bool OsGetEnvironment (const wchar_t * name, wchar_t * dest, unsigned destChars) {
    ASSERT(name && dest && destChars);
    dest[0] = 0;
    return false;
}

// The map's point lights: handles of empty objects, so that each light the
// map makes is closed once, and every setter is handed a live one.
HGrLight GrLightCreate (u32 type, const u32 * color, float) {
    ASSERT(type < GR_LIGHTTYPES && color);
    return HandleCreate(new CSeamLight, "HGrLight", GR_LIGHT_KEY, nullptr, nullptr);
}

void GrLightClose (HGrLight light) {
    HandleClose(light);
}

void GrLightSetColor (HGrLight light, const u32 * color, float) {
    ASSERT(HandleGetObject(light, GR_LIGHT_KEY) && color);
}

void GrLightSetPosition (HGrLight light, const float position[3], bool) {
    ASSERT(HandleGetObject(light, GR_LIGHT_KEY) && position);
}

void GrLightSetRange (HGrLight light, float, float) {
    ASSERT(HandleGetObject(light, GR_LIGHT_KEY));
}

// The map applies its model texture setting: nothing holds textures here.
void ModelSetTextureQuality (u32) {
}

// The path layer's debug model: the import makes none, so a close here is a fault.
void GrModelClose (HGrModel model) {
    ASSERT_TEXT(!model, "no debug model on the fuzz build");
}

// The PathEngine library is absent here as under Wine, and its wrapper loads
// it through the system: one empty mesh stands for every map's.
static char s_peMesh;

PeMesh * PeCreate () {
    return reinterpret_cast<PeMesh *>(&s_peMesh);
}

PeMesh * PeCreateFromChunk (unsigned, const void *) {
    return PeCreate();
}

void PeDestroy (PeMesh * pe) {
    ASSERT(pe == PeCreate());
}

// The map's visibility is updated by the frame, never by a load: its view
// of the camera and of the terrain's grid is not asked for here.
void GrCullGrid (const Vec2 &, const GrCullRange &, GrCullSpan *, GrCullBounds *) {
    ASSERT_TEXT(false, "no visibility update on the fuzz build");
}

void MapGetVertexRect (Rect2u *) {
    ASSERT_TEXT(false, "no visibility update on the fuzz build");
}

void MapGetTerrainRect (TileGridCursor *, const Rect2u &) {
    ASSERT_TEXT(false, "no visibility update on the fuzz build");
}

// The zones' fallback quads of the cluster models (no overlay is laid on
// the fuzz build): handles of empty objects, each closed once.
HGrGeoset GrGeosetCreate (u32 vertexCount, u32, const void * vertices, u32 indexCount, const u16 * indices, u32) {
    ASSERT(vertexCount && vertices && indexCount && indices);
    return HandleCreate(new CSeamGeoset, "HGrGeoset", GR_GEOSET_KEY, nullptr, nullptr);
}

// The zones' cluster set-up at import: no model file loads here, so every
// cluster model takes the white fallback texture, and the atlas is an empty
// texture the copies leave alone.
void ModelClusterCreate (u32 count, const wchar_t * const * names, HGrGeoset * geosets, u32 * textureCount,
                         u32 * textureIndices, HGrTexture *, u32 * clusterFlags) {
    ASSERT(names);
    *textureCount = 0;
    for (u32 i = 0; i < count; ++i) {
        geosets[i]        = nullptr;
        textureIndices[i] = 0;
        clusterFlags[i]   = 0;
    }
}

// The zone map's frame calls: the fuzzed import never populates a cell, so
// no prop reaches them.
void ModelUpdate (HModel, float, TArray<HGrModel> *, u32) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
}

void ModelSetOpacity (HModel, u32) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
}

bool GrModelIntersectRay (HGrModel, const Vec3 &, const Vec3 &, float, float *, u32) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
    return false;
}

// Populating and the clusters: the fuzzed import never populates a cell.
// Neither does it follow a camera, so no terrain chunk is built either.
#define NO_BUILT_MODELS "no zone cluster or terrain chunk is built on the fuzz build"

HModel ModelCreate (const wchar_t *, const Vec3 &, u32, const HGrTexture *) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
    return nullptr;
}

void ModelSetSortGroup (HModel, u32) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
}

void ModelSetPosition (HModel, const Vec3 &, const Vec3 &, const Vec3 &) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
}

void ModelSetScale (HModel, float) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
}

void ModelSetCullDistance (HModel, float) {
    ASSERT_TEXT(false, "no zone props on the fuzz build");
}

HGrModel GrModelCreateTransformed (unsigned, const HGrGeometry[], HGrMaterial, const float[][4], const float[][4],
                                   const float[][4], const float[][3], const float[][3], u32) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
    return nullptr;
}

void GrModelSetSubmodelColor (HGrModel, u32, const u32 *) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
}

void GrModelSetWorldTransform (HGrModel, u32) {
    ASSERT_TEXT(false, NO_BUILT_MODELS);
}

void GrModelSetSortGroup (HGrModel, u32) {
    ASSERT_TEXT(false, NO_BUILT_MODELS);
}

void GrModelSetTextureTransform (HGrModel, u32) {
    ASSERT_TEXT(false, NO_BUILT_MODELS);
}

void GrTransformSetIdentity (GrTransform) {
    ASSERT_TEXT(false, NO_BUILT_MODELS);
}

void GrTransformScaleAbout (GrTransform, const Vec3 &, const Vec3 &) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
}

void GrTransformTranslate (GrTransform, const Vec3 &) {
    ASSERT_TEXT(false, NO_BUILT_MODELS);
}

u32 GrMatConstRegister (const char *) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
    return 0;
}

void GrDeviceSetConstant (HGrDevice, u32, const float *) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
}

HGrMaterial GrMaterialCreate (unsigned, const HGrTexture[], const i32[], const u32[], const i32[], const i32[], u32,
                              u32) {
    ASSERT_TEXT(false, NO_BUILT_MODELS);
    return nullptr;
}

u32 GrDeviceGetMetric (HGrDevice, u32) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
    return 0;
}

bool GrDeviceValidateMaterial (HGrDevice, HGrMaterial) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
    return false;
}

HGrMaterial GrMaterialCreateFromData (u32, const void *, unsigned, const HGrTexture[], unsigned, const i32[], u32) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
    return nullptr;
}

HGrMaterialProgram GrMaterialProgramCreate (u32, u32, const void *, u32, const char * const[]) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
    return nullptr;
}

HGrMaterial GrMaterialCreateWithProgram (unsigned, const HGrMaterialProgram[], const HGrMaterialProgram[],
                                         const unsigned[], const HGrTexture[], const u32[], const i32[], const i32[],
                                         const i32[], u32, u32) {
    ASSERT_TEXT(false, "no zone clusters on the fuzz build");
    return nullptr;
}

// The terrain's chunk work: the fuzzed import never follows a camera, so no
// task builds, lights or installs a chunk.
#define NO_CHUNK_WORK "no terrain chunk is built on the fuzz build"

// Seam geosets hold no data, so the terrain never finds its vertices again
// and always builds a fresh geoset.
bool GrGeosetGetView (HGrGeoset, GrGeosetView *) {
    return false;
}

void GrGeosetSetIndices (HGrGeoset, u32, const u16 *, u32, u32) {
    ASSERT_TEXT(false, NO_CHUNK_WORK);
}

HGrModel GrModelCreate (unsigned, const HGrGeometry[], const HGrMaterial[], const u32[], const u32[]) {
    ASSERT_TEXT(false, NO_CHUNK_WORK);
    return nullptr;
}

void GrModelSetSubmodelGeometry (HGrModel, unsigned, HGrGeometry) {
    ASSERT_TEXT(false, NO_CHUNK_WORK);
}

void GrModelSetSubmodelMaterial (HGrModel, unsigned, HGrMaterial) {
    ASSERT_TEXT(false, NO_CHUNK_WORK);
}

void GrTransformScaleNonUniform (GrTransform, const Vec3 &) {
    ASSERT_TEXT(false, NO_CHUNK_WORK);
}

void PlaneFromPointsFast (Plane *, const Vec3 &, const Vec3 &, const Vec3 &) {
    ASSERT_TEXT(false, NO_CHUNK_WORK);
}
