// FrameImageTest: image lists: where an image sits on its page, index reuse, blank page sizes, page materials and
// their layers, and texture coordinates.
#include "FrameTestFixture.h"

#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

class FrameImageTest : public FrameSystemTest {};

// Texture layers of a page material.
unsigned FrameImageMaterialLayers (HGrMaterial material) {
    CIGrMaterial * object = IGrMaterialFromHandle(material);
    return object && object->m_textureSet ? object->m_textureSet->m_texture.Count() : 0;
}

HFrameImageList FrameImageBlank (Coord2u imgDims) {
    return FrameImageListCreateBlank(GR_FORMAT_ARGB8888, GR_TEXOP_LOAD, 0, imgDims, 8);
}

// Writes a cell of the image from a scratch texture on the layer.
void FrameImageFill (HFrameImageList list, u32 index, u32 layer) {
    static u32 s_texels[64 * 64];
    void *     levels[1] = { s_texels };
    HGrTexture source    = GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { 64, 64 }, 1, GR_TEXTURE_BLIT_SOURCE);
    FrameImageListSetImage(list, index, source, Coord2u { 0, 0 }, 0, layer << 1);
    HandleClose(source);
}

TEST_F(FrameImageTest, AnAtlasPlacesImagesRowByRowAndPageByPage) {
    In([] {
        // 256 x 128 holds 8 x 4 images of 32 x 32.
        HFrameImageList list = FrameImageListCreate(L"no-such-atlas.tga", Coord2u { 32, 32 }, Coord2u { 256, 128 },
                                                    64, GR_FORMAT_ARGB8888, GR_TEXOP_LOAD, 0);
        struct Case {
            u32 index, page, x, y;
        } const cases[] = {
            { 0, 0, 0, 0 }, { 7, 0, 224, 0 }, { 9, 0, 32, 32 }, { 31, 0, 224, 96 }, { 32, 1, 0, 0 }, { 41, 1, 32, 32 },
        };
        for (const Case & c : cases) {
            Coord2u pos  = {};
            u32     page = FrameImageListGetImagePos(list, c.index, &pos);
            EXPECT_EQ(page, c.page) << c.index;
            EXPECT_EQ(pos.x, c.x) << c.index;
            EXPECT_EQ(pos.y, c.y) << c.index;
        }
        FrameUv     dims, at;
        HGrMaterial material = FrameImageListGetTexCoords(list, 9, &dims, &at);
        EXPECT_NE(material, nullptr);
        EXPECT_FLOAT_EQ(at.u, (32.0f + 0.5f) / 256.0f);
        EXPECT_FLOAT_EQ(at.v, (32.0f + 0.5f) / 128.0f);
        EXPECT_FLOAT_EQ(dims.u, 31.0f / 256.0f);
        EXPECT_FLOAT_EQ(dims.v, 31.0f / 128.0f);
        HandleCloseSafe(material);
        Coord2u pos;
        EXPECT_ASSERTION(FrameImageListGetImagePos(list, 64, &pos), "index < m_nextIndex");
        HandleClose(list);
    });
}

TEST_F(FrameImageTest, ReleasedIndicesComeBackLastFirstAndCannotBeUsed) {
    In([] {
        HFrameImageList list = FrameImageBlank(Coord2u { 16, 16 });
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(FrameImageListAllocImage(list), i);
        FrameImageListReleaseImage(list, 3);
        FrameImageListReleaseImage(list, 5);
        Coord2u pos;
        EXPECT_ASSERTION(FrameImageListGetImagePos(list, 3, &pos), "index != *ptr");
        EXPECT_ASSERTION(FrameImageListSetImage(list, 5, nullptr, Coord2u { 0, 0 }, 0, 0), "index != *ptr");
        EXPECT_ASSERTION(FrameImageListReleaseImage(list, 5), "index != *ptr");
        EXPECT_EQ(FrameImageListAllocImage(list), 5u);
        EXPECT_EQ(FrameImageListAllocImage(list), 3u);
        EXPECT_EQ(FrameImageListAllocImage(list), 6u);
        FrameImageListGetImagePos(list, 3, &pos);   // in use again
        HandleClose(list);
    });
}

// Blank pages hold one image, rounded up to powers of two; an image over 512 gets a page of its own size rather
// than a 512 page that holds nothing, and a page is never below the smallest texture the core makes.
TEST_F(FrameImageTest, ABlankListHasOneImagePerPowerOfTwoPage) {
    struct Case {
        Coord2u img, page;
    } const cases[] = {
        { { 24, 40 }, { 32, 64 } },
        { { 30, 3 }, { 32, 4 } },
        { { 512, 300 }, { 512, 512 } },
        { { 600, 40 }, { 1024, 64 } },
        { { 40, 1500 }, { 64, 2048 } },
    };
    In([&] {
        for (const Case & c : cases) {
            HFrameImageList list = FrameImageBlank(c.img);
            EXPECT_EQ(FrameImageListAllocImage(list), 0u);
            EXPECT_EQ(FrameImageListAllocImage(list), 1u);
            Coord2u pos = { 9, 9 };
            EXPECT_EQ(FrameImageListGetImagePos(list, 1, &pos), 1u) << c.img.x << "x" << c.img.y;
            EXPECT_EQ(pos.x, 0u);
            EXPECT_EQ(pos.y, 0u);
            FrameImageFill(list, 1, 0);
            FrameUv     dims, at;
            HGrMaterial material = FrameImageListGetTexCoords(list, 1, &dims, &at);
            EXPECT_NE(material, nullptr);
            float w = (float)c.page.x, h = (float)c.page.y;
            EXPECT_FLOAT_EQ(at.u, 0.5f / w) << c.img.x << "x" << c.img.y;
            EXPECT_FLOAT_EQ(at.v, 0.5f / h) << c.img.x << "x" << c.img.y;
            EXPECT_FLOAT_EQ(dims.u, ((float)c.img.x - 1.0f) / w) << c.img.x << "x" << c.img.y;
            EXPECT_FLOAT_EQ(dims.v, ((float)c.img.y - 1.0f) / h) << c.img.x << "x" << c.img.y;
            FrameUv size = FrameImageListGetImageDims(list);
            EXPECT_EQ(size.u, (float)c.img.x);
            EXPECT_EQ(size.v, (float)c.img.y);
            HandleCloseSafe(material);
            HandleClose(list);
        }
    });
}

// A page written on a new layer drops its material, so that the next request builds it with both layers.
TEST_F(FrameImageTest, ASecondLayerMakesTwoLayerPageMaterialsAndAThirdAsserts) {
    In([] {
        HFrameImageList list = FrameImageBlank(Coord2u { 32, 32 });
        EXPECT_ASSERTION(FrameImageListSetImage(list, 0, nullptr, Coord2u { 0, 0 }, 0, 0), "index < m_nextIndex");
        FrameImageListAllocImage(list);
        FrameImageListAllocImage(list);
        FrameUv dims, at;
        EXPECT_EQ(FrameImageListGetTexCoords(list, 0, &dims, &at), nullptr);   // nothing written yet
        FrameImageFill(list, 0, 0);
        HGrMaterial one = FrameImageListGetTexCoords(list, 0, &dims, &at);
        EXPECT_EQ(FrameImageMaterialLayers(one), 1u);
        EXPECT_ASSERTION(FrameImageListSetImage(list, 0, nullptr, Coord2u { 0, 0 }, 0, 0x2), "layer < m_layerCount");

        FrameImageListAddLayer(list, GR_FORMAT_ARGB8888, GR_TEXOP_BLEND, 0);
        EXPECT_ASSERTION(FrameImageListAddLayer(list, GR_FORMAT_ARGB8888, GR_TEXOP_BLEND, 0), "layer < LAYERS");
        HGrMaterial stillOne = FrameImageListGetTexCoords(list, 0, &dims, &at);
        EXPECT_EQ(FrameImageMaterialLayers(stillOne), 1u);   // the page has no layer-1 texture yet
        FrameImageFill(list, 0, 1);
        HGrMaterial two = FrameImageListGetTexCoords(list, 0, &dims, &at);
        EXPECT_EQ(FrameImageMaterialLayers(two), 2u);
        // Image 1 is on a page of its own with only a layer-1 texture.
        FrameImageFill(list, 1, 1);
        HGrMaterial second = FrameImageListGetTexCoords(list, 1, &dims, &at);
        EXPECT_EQ(FrameImageMaterialLayers(second), 1u);
        HandleCloseSafe(one);
        HandleCloseSafe(stillOne);
        HandleCloseSafe(two);
        HandleCloseSafe(second);
        HandleClose(list);
    });
}

TEST_F(FrameImageTest, BadArgumentsAssertWithTheirTexts) {
    In([] {
        HFrameImageList a = FrameImageBlank(Coord2u { 32, 32 });
        HFrameImageList b = FrameImageBlank(Coord2u { 32, 16 });
        FrameImageListAllocImage(a);
        FrameImageListAllocImage(b);
        FrameUv dims;
        EXPECT_ASSERTION(FrameImageListCopyImage(a, 0, b, 0, 0), "m_imgDims == srcList.m_imgDims");
        EXPECT_ASSERTION(FrameImageListGetTexCoords(a, 0, nullptr, &dims), "imgDims");
        EXPECT_ASSERTION(FrameImageListGetTexCoords(a, 0, &dims, nullptr), "imgPos");
        EXPECT_ASSERTION(FrameImageListGetImagePos(a, 0, nullptr), "pos");
        EXPECT_ASSERTION(FrameImageListAllocImage(nullptr), "imgList");
        EXPECT_ASSERTION(FrameImageListCreate(nullptr, Coord2u { 8, 8 }, Coord2u { 8, 8 }, 1, GR_FORMAT_ARGB8888,
                                              GR_TEXOP_LOAD, 0),
                         "artFilename");
        EXPECT_ASSERTION(FrameImageListCreate(L"x", Coord2u { 16, 8 }, Coord2u { 8, 8 }, 1, GR_FORMAT_ARGB8888,
                                              GR_TEXOP_LOAD, 0),
                         "artDims.x >= imgDims.x");
        HandleClose(a);
        HandleClose(b);
    });
}

}  // namespace
