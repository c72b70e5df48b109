// FrameImage: image lists: equally sized images on texture pages of up to two layers, one material per page.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

#define FRAME_IMAGE_LIST_KEY HANDLE_KEY('f', 'i', 'm', 'l')

const u32 LAYERS = 2;

// Full detail, no mip levels, modifiable: pages are written cell by cell.
const u32 PAGE_TEXTURE_FLAGS = 112;
// Always in a page material's layer flags and material flags.
const u32 PAGE_LAYER_FLAGS    = 0x180;
const u32 PAGE_MATERIAL_FLAGS = 0x20003E0;

class CFrameImageList : public CRefObj {
public:
    CFrameImageList ();
    ~CFrameImageList () override;

    u32                 m_layerCount = 1;
    u32                 m_pixelFormat[LAYERS] = {};
    i32                 m_texOp[LAYERS]       = {};
    u32                 m_layerFlags[LAYERS]  = {};
    TArray<HGrTexture>  m_pages[LAYERS];
    TArray<HGrMaterial> m_materials;
    Coord2u             m_imgDims   = {};
    Coord2u             m_pageDims  = {};
    u32                 m_nextIndex = 0;
    TArray<u32>         m_freeIndices;
    u32                 m_materialFlags = 0;
    u32                 m_sortOrder     = 0;
};

// Every live list, for the frame system's shutdown.
TArray<CFrameImageList *> s_lists;

CFrameImageList::CFrameImageList () : m_materials(64), m_freeIndices(64) {
    s_lists.Add(this);
}

void ImageReleasePages (CFrameImageList * ptr) {
    for (u32 layer = 0; layer < LAYERS; ++layer)
        for (HGrTexture & page : ptr->m_pages[layer])
            page = HandleCloseSafe(page);
    for (HGrMaterial & material : ptr->m_materials)
        material = HandleCloseSafe(material);
}

CFrameImageList::~CFrameImageList () {
    ASSERT_TEXT(!m_refCount, "!m_refCount");
    ImageReleasePages(this);
    for (u32 i = 0; i < s_lists.Count(); ++i) {
        if (s_lists[i] == this) {
            s_lists.DeleteUnordered(i);
            break;
        }
    }
}

CFrameImageList * ImageListGet (HFrameImageList list) {
    ASSERT_TEXT(list, "imgList");
    CFrameImageList * ptr = static_cast<CFrameImageList *>(HandleGetObject(list, FRAME_IMAGE_LIST_KEY));
    ASSERT_TEXT(ptr, "ptr");
    return ptr;
}

HFrameImageList ImageListHandle (CFrameImageList * ptr) {
    return HandleCreate(ptr, "HFrameImageList", FRAME_IMAGE_LIST_KEY, nullptr, nullptr);
}

// The least power of two not below value, and not below 4, the smallest texture side the core makes.
u32 ImageRoundUpPow2 (u32 value) {
    u32 result = 4;
    while (result < value)
        result <<= 1;
    return result;
}

void ImageValidateIndex (const CFrameImageList * ptr, u32 index) {
    ASSERT_TEXT(index < ptr->m_nextIndex, "index < m_nextIndex");
    for (u32 free : ptr->m_freeIndices)
        ASSERT_TEXT(index != free, "index != *ptr");
}

u32 ImagePos (const CFrameImageList * ptr, u32 index, Coord2u * pos) {
    ASSERT_TEXT(pos, "pos");
    u32 perRow  = ptr->m_pageDims.x / ptr->m_imgDims.x;
    u32 perPage = perRow * (ptr->m_pageDims.y / ptr->m_imgDims.y);
    ASSERT(perPage);
    u32 inPage = index % perPage;
    pos->x     = inPage % perRow * ptr->m_imgDims.x;
    pos->y     = inPage / perRow * ptr->m_imgDims.y;
    ASSERT_TEXT(pos->x < ptr->m_pageDims.x, "pos->x < m_pageDims.x");
    ASSERT_TEXT(pos->y < ptr->m_pageDims.y, "pos->y < m_pageDims.y");
    return index / perPage;
}

// The page texture of the layer, created before the first write into it; the page's material is dropped so that
// the next texture-coordinate request builds it with the new layer.
HGrTexture ImagePageForWrite (CFrameImageList * ptr, u32 layer, u32 page) {
    ASSERT_TEXT(layer < ptr->m_layerCount, "layer < m_layerCount");
    TArray<HGrTexture> & pages = ptr->m_pages[layer];
    if (page >= pages.Count())
        pages.GrowZeroed(page + 1);
    if (!pages[page]) {
        pages[page] = GrTextureCreateEmpty(ptr->m_pixelFormat[layer], ptr->m_pageDims, 0, PAGE_TEXTURE_FLAGS);
        if (page < ptr->m_materials.Count())
            ptr->m_materials[page] = HandleCloseSafe(ptr->m_materials[page]);
    }
    return pages[page];
}

}  // namespace

//============================================================================
// Creation
//============================================================================
HFrameImageList FrameImageListCreate (const wchar_t * artFilename, Coord2u imgDims, Coord2u artDims, u32 imageCount,
                                      u32 pixelFormat, i32 texOp, u32 layerFlags) {
    ASSERT_TEXT(artFilename, "artFilename");
    ASSERT_TEXT(imgDims.x, "imgDims.x");
    ASSERT_TEXT(imgDims.y, "imgDims.y");
    ASSERT_TEXT(artDims.x >= imgDims.x, "artDims.x >= imgDims.x");
    ASSERT_TEXT(artDims.y >= imgDims.y, "artDims.y >= imgDims.y");
    CFrameImageList * ptr = new CFrameImageList;
    ptr->m_pixelFormat[0] = pixelFormat;
    ptr->m_texOp[0]       = texOp;
    ptr->m_layerFlags[0]  = layerFlags | PAGE_LAYER_FLAGS;
    ptr->m_imgDims        = imgDims;
    ptr->m_pageDims       = artDims;
    ptr->m_nextIndex      = imageCount;
    ptr->m_pages[0].Add(GrTextureCreateFromFile(artFilename, PAGE_TEXTURE_FLAGS));
    return ImageListHandle(ptr);
}

HFrameImageList FrameImageListCreateBlank (u32 pixelFormat, i32 texOp, u32 layerFlags, Coord2u imgDims,
                                           u32 capacity) {
    (void)capacity;
    ASSERT_TEXT(imgDims.x, "imgDims.x");
    ASSERT_TEXT(imgDims.y, "imgDims.y");
    CFrameImageList * ptr = new CFrameImageList;
    ptr->m_pixelFormat[0] = pixelFormat;
    ptr->m_texOp[0]       = texOp;
    ptr->m_layerFlags[0]  = layerFlags | PAGE_LAYER_FLAGS;
    ptr->m_imgDims        = imgDims;
    // One image a page. Pages are at most 512 wide and high unless the image itself is larger: a page smaller
    // than its image would hold no image at all.
    ptr->m_pageDims = Coord2u { ImageRoundUpPow2(imgDims.x), ImageRoundUpPow2(imgDims.y) };
    return ImageListHandle(ptr);
}

void FrameImageListAddLayer (HFrameImageList list, u32 pixelFormat, i32 texOp, u32 layerFlags) {
    CFrameImageList * ptr   = ImageListGet(list);
    u32               layer = ptr->m_layerCount;
    ASSERT_TEXT(layer < LAYERS, "layer < LAYERS");
    ptr->m_pixelFormat[layer] = pixelFormat;
    ptr->m_texOp[layer]       = texOp;
    ptr->m_layerFlags[layer]  = layerFlags | PAGE_LAYER_FLAGS;
    ptr->m_layerCount         = layer + 1;
}

void FrameImageListSetCount (HFrameImageList list, u32 materialFlags, u32 sortOrder) {
    CFrameImageList * ptr = ImageListGet(list);
    ptr->m_materialFlags  = materialFlags;
    ptr->m_sortOrder      = sortOrder;
}

// The lists outlive the frame system only as empty shells: their textures and materials go before the device
// does. A list written afterwards makes its pages again; an atlas's art is not loaded again.
void FrameImageShutdown () {
    for (CFrameImageList * ptr : s_lists)
        ImageReleasePages(ptr);
}

//============================================================================
// Indices
//============================================================================
u32 FrameImageListAllocImage (HFrameImageList list) {
    CFrameImageList * ptr = ImageListGet(list);
    if (ptr->m_freeIndices.Count())
        return ptr->m_freeIndices.Pop();
    return ptr->m_nextIndex++;
}

void FrameImageListReleaseImage (HFrameImageList list, u32 index) {
    CFrameImageList * ptr = ImageListGet(list);
    ImageValidateIndex(ptr, index);
    ptr->m_freeIndices.Add(index);
}

//============================================================================
// Where an image is
//============================================================================
u32 FrameImageListGetImagePos (HFrameImageList list, u32 index, Coord2u * pos) {
    CFrameImageList * ptr = ImageListGet(list);
    ImageValidateIndex(ptr, index);
    return ImagePos(ptr, index, pos);
}

HGrMaterial FrameImageListGetTexCoords (HFrameImageList list, u32 index, FrameUv * texDims, FrameUv * texPos) {
    CFrameImageList * ptr = ImageListGet(list);
    ImageValidateIndex(ptr, index);
    ASSERT_TEXT(texDims, "imgDims");
    ASSERT_TEXT(texPos, "imgPos");
    Coord2u pos;
    u32     page = ImagePos(ptr, index, &pos);

    float pageW = (float)ptr->m_pageDims.x, pageH = (float)ptr->m_pageDims.y;
    float hx = 0.5f / pageW, hy = 0.5f / pageH;
    texDims->u = (float)ptr->m_imgDims.x / pageW - 2.0f * hx;
    texDims->v = (float)ptr->m_imgDims.y / pageH - 2.0f * hy;
    texPos->u  = (float)pos.x / pageW + hx;
    texPos->v  = (float)pos.y / pageH + hy;

    if (page >= ptr->m_materials.Count())
        ptr->m_materials.GrowZeroed(page + 1);
    HGrMaterial & material = ptr->m_materials[page];
    if (!material) {
        HGrTexture texture[LAYERS];
        i32        texOp[LAYERS];
        u32        texFlags[LAYERS];
        unsigned   count = 0;
        for (u32 layer = 0; layer < ptr->m_layerCount; ++layer) {
            if (page >= ptr->m_pages[layer].Count() || !ptr->m_pages[layer][page])
                continue;
            texture[count]  = ptr->m_pages[layer][page];
            texOp[count]    = ptr->m_texOp[layer];
            texFlags[count] = ptr->m_layerFlags[layer];
            ++count;
        }
        if (count)
            material = GrMaterialCreate(count, texture, texOp, texFlags, nullptr, nullptr,
                                        PAGE_MATERIAL_FLAGS | ptr->m_materialFlags, ptr->m_sortOrder);
    }
    return material ? HandleDuplicate(material) : nullptr;
}

// A texture of its own for code that changes an image's pixels (tinting, say) without touching the shared page:
// every layer's cell composed into one ARGB picture.
HGrTexture FrameImageListGetImageRect (HFrameImageList list, u32 index, FrameUv * texDims, FrameUv * texPos) {
    CFrameImageList * ptr = ImageListGet(list);
    ImageValidateIndex(ptr, index);
    ASSERT_TEXT(texDims, "imgDims");
    ASSERT_TEXT(texPos, "imgPos");
    Coord2u pos;
    u32     page = ImagePos(ptr, index, &pos);

    Coord2u    dims    = { ImageRoundUpPow2(ptr->m_imgDims.x), ImageRoundUpPow2(ptr->m_imgDims.y) };
    HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, dims, 0, PAGE_TEXTURE_FLAGS);
    Rect2u     cell    = { pos.x, pos.y, pos.x + ptr->m_imgDims.x, pos.y + ptr->m_imgDims.y };
    // The lowest layer written is copied and the others blended over it: a blend onto the new texture would read
    // texels nothing has written yet when the cell fills it exactly.
    bool first = true;
    for (u32 layer = 0; layer < ptr->m_layerCount; ++layer) {
        if (page >= ptr->m_pages[layer].Count() || !ptr->m_pages[layer][page])
            continue;
        GrTextureBlt(texture, Coord2u { 0, 0 }, ptr->m_pages[layer][page], cell, 0, first ? 0 : GR_BLT_BLEND);
        first = false;
    }

    float texW = (float)dims.x, texH = (float)dims.y;
    texDims->u = ((float)ptr->m_imgDims.x - 1.0f) / texW;
    texDims->v = ((float)ptr->m_imgDims.y - 1.0f) / texH;
    texPos->u  = 0.5f / texW;
    texPos->v  = 0.5f / texH;
    return texture;
}

FrameUv FrameImageListGetImageDims (HFrameImageList list) {
    CFrameImageList * ptr = ImageListGet(list);
    return FrameUv { (float)ptr->m_imgDims.x, (float)ptr->m_imgDims.y };
}

//============================================================================
// Writing images
//============================================================================
void FrameImageListBlitImage (HFrameImageList list, u32 index, Coord2u offset, HGrTexture source,
                              const Rect2u & srcRect, u32 value, u32 flags) {
    CFrameImageList * ptr = ImageListGet(list);
    ImageValidateIndex(ptr, index);
    Coord2u    pos;
    u32        page = ImagePos(ptr, index, &pos);
    HGrTexture dest = ImagePageForWrite(ptr, (flags & 0x2) >> 1, page);
    GrTextureBlt(dest, Coord2u { pos.x + offset.x, pos.y + offset.y }, source, srcRect, value, flags & 0x1);
}

void FrameImageListCopyImage (HFrameImageList list, u32 index, HFrameImageList srcList, u32 srcIndex, u32 flags) {
    CFrameImageList * ptr = ImageListGet(list);
    CFrameImageList * src = ImageListGet(srcList);
    ASSERT_TEXT(ptr->m_imgDims.x == src->m_imgDims.x && ptr->m_imgDims.y == src->m_imgDims.y,
                "m_imgDims == srcList.m_imgDims");
    ImageValidateIndex(ptr, index);
    ImageValidateIndex(src, srcIndex);
    Coord2u srcPos;
    u32     srcPage = ImagePos(src, srcIndex, &srcPos);
    if (srcPage >= src->m_pages[0].Count() || !src->m_pages[0][srcPage])
        return;   // nothing was ever written there
    Coord2u    pos;
    u32        page = ImagePos(ptr, index, &pos);
    HGrTexture dest = ImagePageForWrite(ptr, (flags & 0x2) >> 1, page);
    Rect2u     rect = { srcPos.x, srcPos.y, srcPos.x + src->m_imgDims.x, srcPos.y + src->m_imgDims.y };
    GrTextureBlt(dest, pos, src->m_pages[0][srcPage], rect, 0, 0);
}

void FrameImageListSetImage (HFrameImageList list, u32 index, HGrTexture source, Coord2u srcPos, u32 value,
                             u32 flags) {
    CFrameImageList * ptr  = ImageListGet(list);
    Rect2u            rect = { srcPos.x, srcPos.y, srcPos.x + ptr->m_imgDims.x, srcPos.y + ptr->m_imgDims.y };
    FrameImageListBlitImage(list, index, Coord2u { 0, 0 }, source, rect, value, flags);
}
