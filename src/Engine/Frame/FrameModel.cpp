// FrameModel: the 2-D models content layers hold beside quads: art parts, nine-grids, outlines, and the art cache.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>
#include <new>

#define MODEL_TAG           0x66726D65u     // 'frme'
#define MODEL_SORT_GROUP    6
#define ART_TEXTURE_FLAGS   48
#define ART_LAYER_FLAGS     0x180u
#define OUTLINE_SIZE        32

struct ModelVertex {
    float x, y, z;
    float u, v;
};

static HGrModel CreateModel (const ModelVertex * vertices, u32 vertexCount, const u16 * indices, u32 indexCount,
                             HGrMaterial material) {
    HGrGeoset geoset = GrGeosetCreate(vertexCount, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, indexCount, indices,
                                      0);
    ASSERT_TEXT(geoset, "model");
    HGrGeometry geometry = geoset;
    HGrModel    model    = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    HandleClose(geoset);
    ASSERT_TEXT(model, "model");
    GrModelSetTag(model, MODEL_TAG);
    GrModelSetSortGroup(model, MODEL_SORT_GROUP);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    return model;
}

//============================================================================
// Art cache: one texture per art file name, case ignored
//============================================================================
namespace {
struct ArtEntry {
    wchar_t *  name;
    HGrTexture texture;
    THashLink  link;
};
struct ArtCache {
    THashBase table;
    ArtCache () : table(offsetof(ArtEntry, link)) { table.HashSetSlotCount(8); }
};
} // namespace

static ArtCache & Art () {
    static ArtCache s_art;
    return s_art;
}

static HGrTexture ArtTexture (const wchar_t * artFilename) {
    u32        hash  = StrHashI(artFilename);
    ArtEntry * entry = (ArtEntry *)Art().table.FindIf(
        hash, [artFilename] (void * node) { return !StrCmpI(((ArtEntry *)node)->name, artFilename); });
    if (!entry) {
        // A file the core cannot load gives its placeholder texture, which it logs once: the art still draws.
        HGrTexture texture = GrTextureCreateFromFile(artFilename, ART_TEXTURE_FLAGS);
        ASSERT_TEXT(texture, "texture");
        entry          = new (MEM_ALLOC(sizeof(ArtEntry))) ArtEntry;
        entry->name    = StrDup(artFilename);
        entry->texture = texture;
        Art().table.HashAdd(entry, hash);
    }
    ASSERT_TEXT(entry->texture, "ptr->texture");
    return entry->texture;
}

void FrameModelFlushArtCache () {
    while (ArtEntry * entry = (ArtEntry *)Art().table.Head()) {
        Art().table.HashRemove(entry);
        HandleClose(entry->texture);
        MemFree(entry->name);
        entry->~ArtEntry();
        MemFree(entry);
    }
}

void FrameFlushArtCache () {
    FrameModelFlushArtCache();
}

HGrMaterial FrameModelGetArtMaterial (const wchar_t * artFilename, i32 texOp, u32 layerFlags) {
    ASSERT_TEXT(artFilename, "artFilename");
    HGrTexture texture = ArtTexture(artFilename);
    if (!(layerFlags & 0x100000))
        layerFlags |= 0x12;
    return GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, FRAME_MATERIAL_FLAGS, texOp >= 13 ? 12 : 0);
}

static void CheckArt (const wchar_t * artFilename, const Coord2u & artDims) {
    ASSERT_TEXT(MathIsPow2(artDims.x), "MathIsPow2(artDims.x)");
    ASSERT_TEXT(MathIsPow2(artDims.y), "MathIsPow2(artDims.y)");
    ASSERT_TEXT(artDims.x >= artDims.y, "artDims.x >= artDims.y");
    ASSERT_TEXT(artFilename, "artFilename");
}

//============================================================================
// Art part
//============================================================================
HGrModel FrameModelCreateArtPart (const FrameRectF & rect, const wchar_t * artFilename, const Coord2u & artDims,
                                  const FrameUv & partPos, const FrameUv & partSize, i32 texOp, u32 layerFlags) {
    CheckArt(artFilename, artDims);
    float W = (float)artDims.x, H = (float)artDims.y;
    // Half a texel in on every side, so that filtering never reaches the neighbouring part.
    float hu = 0.5f / W, hv = 0.5f / H;
    float u0 = partPos.u / W + hu, u1 = (partPos.u + partSize.u) / W - hu;
    float vBottom = (partPos.v + partSize.v) / H - hv, vTop = partPos.v / H + hv;
    const ModelVertex vertices[4] = {
        { rect.x0, rect.y0, 0, u0, vBottom },
        { rect.x1, rect.y0, 0, u1, vBottom },
        { rect.x1, rect.y1, 0, u1, vTop },
        { rect.x0, rect.y1, 0, u0, vTop },
    };
    static const u16 s_indices[6] = { 0, 2, 1, 0, 3, 2 };
    HGrMaterial      material     = FrameModelGetArtMaterial(artFilename, texOp, layerFlags);
    HGrModel         model        = CreateModel(vertices, 4, s_indices, 6, material);
    HandleClose(material);
    return model;
}

//============================================================================
// Nine-grid
//============================================================================
// The four edges of one axis and their texture coordinates. flip: the texture runs against the axis.
static void GridAxis (float a0, float a1, float border0, float border1, float size, bool flip, float out[4],
                      float tex[4]) {
    float half = 0.5f / size;
    float sign = a0 > a1 ? -1.0f : 1.0f;    // a mirrored rect takes its borders the other way
    float ia   = a0 + sign * border0;
    float ib   = a1 - sign * border1;
    float t0 = half, ta = half + (1 - 2 * half) * border0 / size, tb = half + (1 - 2 * half) * (1 - border1 / size),
          t1 = 1 - half;
    if ((ib - ia) * sign < 0 && border0 + border1 > 0) {
        // Narrower than both borders: they share the room at their own ratio.
        float split = a0 + (a1 - a0) * border0 / (border0 + border1);
        ia = ib = split;
        ta      = fabsf(split - a0) / size;
        tb      = 1 - fabsf(a1 - split) / size;
    }
    out[0] = a0;
    out[1] = ia;
    out[2] = ib;
    out[3] = a1;
    float t[4] = { t0, ta, tb, t1 };
    for (int i = 0; i < 4; ++i)
        tex[i] = flip ? 1 - t[i] : t[i];
}

HGrModel FrameModelCreateNineGrid (const FrameRectF & rect, const FrameRectF & borders, const wchar_t * artFilename,
                                   const Coord2u & artDims, i32 texOp, u32 layerFlags) {
    CheckArt(artFilename, artDims);
    float xs[4], us[4], ys[4], vs[4];
    GridAxis(rect.x0, rect.x1, borders.x0, borders.x1, (float)artDims.x, false, xs, us);
    // v runs against y: the bottom edge shows the texture's last rows.
    GridAxis(rect.y0, rect.y1, borders.y0, borders.y1, (float)artDims.y, true, ys, vs);
    ModelVertex vertices[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            vertices[row * 4 + col] = { xs[col], ys[row], 0, us[col], vs[row] };
    u16 indices[54];
    int at = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            u16 a = (u16)(row * 4 + col), b = (u16)(a + 1), c = (u16)(a + 4), d = (u16)(a + 5);
            const u16 cell[6] = { a, c, b, b, c, d };
            for (u16 index : cell)
                indices[at++] = index;
        }
    HGrMaterial material = FrameModelGetArtMaterial(artFilename, texOp, layerFlags);
    HGrModel    model    = CreateModel(vertices, 16, indices, 54, material);
    HandleClose(material);
    return model;
}

//============================================================================
// Outline
//============================================================================
HGrModel FrameModelCreateOutline (const FrameRectF & rect, u32 argb, u32 patternMask) {
    u32 * pixels = (u32 *)MEM_ALLOC(OUTLINE_SIZE * OUTLINE_SIZE * sizeof(u32));
    for (u32 row = 0; row < OUTLINE_SIZE; ++row)
        for (u32 col = 0; col < OUTLINE_SIZE; ++col)
            pixels[row * OUTLINE_SIZE + col] = (patternMask >> col) & 1 ? argb : 0;
    void *     bits[1] = { pixels };
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, Coord2u { OUTLINE_SIZE, OUTLINE_SIZE }, 1, 48);
    MemFree(pixels);
    ASSERT_TEXT(texture, "model");
    const i32   texOp    = 7;
    const u32   flags    = 0x400312;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &flags, nullptr, nullptr, FRAME_MATERIAL_FLAGS, 0);
    HandleClose(texture);
    float w = (rect.x1 - rect.x0) / OUTLINE_SIZE, h = (rect.y1 - rect.y0) / OUTLINE_SIZE;
    const ModelVertex vertices[8] = {
        { rect.x0, rect.y0, 0, 0, 0 }, { rect.x1, rect.y0, 0, w, 0 },
        { rect.x0, rect.y1, 0, 0, 0 }, { rect.x1, rect.y1, 0, w, 0 },
        { rect.x0, rect.y0, 0, 0, 0 }, { rect.x0, rect.y1, 0, h, 0 },
        { rect.x1, rect.y0, 0, 0, 0 }, { rect.x1, rect.y1, 0, h, 0 },
    };
    static const u16 s_indices[12] = { 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7 };
    HGrModel         model         = CreateModel(vertices, 8, s_indices, 12, material);
    HandleClose(material);
    return model;
}

//============================================================================
// Public faces: the rect snapped to whole pixels, the model put into a layer
//============================================================================
static FrameRectF SnapRect (const FrameRectF & rect) {
    float p = FrameGetPixelSize();
    return { ceilf(rect.x0 / p - 0.01f) * p, ceilf(rect.y0 / p - 0.01f) * p, ceilf(rect.x1 / p - 0.01f) * p,
             ceilf(rect.y1 / p - 0.01f) * p };
}

static void PutModel (FrameId frameId, HGrModel model, u32 layer, HGrModel * outModel) {
    FrameContentSetLayerModels(FrameLookup(frameId), 1, &model, layer, true);
    if (outModel)
        *outModel = model;
}

void FrameSetLayerModel (FrameId frameId, const FrameRectF & rect, HGrMaterial material, const FrameUv & uvSize,
                         const FrameUv & uvOrigin, u32 layer, HGrModel * outModel) {
    FrameUv uv1 = { uvOrigin.u + uvSize.u, uvOrigin.v + uvSize.v };
    PutModel(frameId, FrameModelCreateQuad(SnapRect(rect), uvOrigin, uv1, material), layer, outModel);
}

void FrameSetLayerImage (FrameId frameId, const FrameRectF & rect, HFrameImageList list, u32 index, u32 layer,
                         HGrModel * outModel) {
    FrameUv     texDims, texPos;
    HGrMaterial material = FrameImageListGetTexCoords(list, index, &texDims, &texPos);
    ASSERT_TEXT(material, "material");
    FrameUv  uv1   = { texPos.u + texDims.u, texPos.v + texDims.v };
    HGrModel model = FrameModelCreateQuad(SnapRect(rect), texPos, uv1, material);
    HandleClose(material);
    PutModel(frameId, model, layer, outModel);
}

void FrameSetLayerArtUv (FrameId frameId, const FrameRectF & rect, const FrameRectF & borders,
                         const wchar_t * artFilename, const Coord2u & artDims, i32 texOp, u32 layerFlags, u32 layer,
                         HGrModel * outModel) {
    HGrModel model = FrameModelCreateNineGrid(SnapRect(rect), borders, artFilename, artDims, texOp,
                                              layerFlags | ART_LAYER_FLAGS);
    PutModel(frameId, model, layer, outModel);
}

void FrameSetLayerArt (FrameId frameId, const FrameRectF & rect, const wchar_t * artFilename,
                       const Coord2u & artDims, i32 texOp, u32 layerFlags, u32 layer, HGrModel * outModel) {
    float      bx      = (float)artDims.x / 3, by = (float)artDims.y / 3;
    FrameRectF borders = { bx, by, bx, by };
    FrameSetLayerArtUv(frameId, rect, borders, artFilename, artDims, texOp, layerFlags, layer, outModel);
}

void FrameSetLayerArtPart (FrameId frameId, const FrameRectF & rect, const wchar_t * artFilename,
                           const Coord2u & artDims, const FrameUv & partPos, const FrameUv & partSize, i32 texOp,
                           u32 layerFlags, u32 layer, HGrModel * outModel) {
    if (outModel)
        *outModel = nullptr;
    FrameRectF snapped = SnapRect(rect);
    if (!(snapped.x0 < snapped.x1) || !(snapped.y0 < snapped.y1))
        return;
    HGrModel model = FrameModelCreateArtPart(snapped, artFilename, artDims, partPos, partSize, texOp,
                                             layerFlags | ART_LAYER_FLAGS);
    PutModel(frameId, model, layer, outModel);
}

void FrameSetLayerOutline (const FrameOutline & outline) {
    ASSERT_TEXT(outline.frameId, "frame");
    HGrModel model = FrameModelCreateOutline(SnapRect(outline.rect), outline.argb, outline.patternMask);
    PutModel(outline.frameId, model, outline.layer, outline.outModel);
}
