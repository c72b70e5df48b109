// FrameImageTest: image lists: where an image sits on its page, index reuse, blank page sizes, page materials and
// their layers, texture coordinates, an image as a texture of its own, and the quad that draws an image.
#include "FrameTestFixture.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>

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

// A 64 x 64 ARGB source whose texel (x, y) is pixel(x, y), y counted in rows from the first.
template <typename Fn>
HGrTexture FrameImageSource (Fn pixel) {
    static u32 s_texels[64 * 64];
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            s_texels[y * 64 + x] = pixel(x, y);
    void * levels[1] = { s_texels };
    return GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { 64, 64 }, 1, GR_TEXTURE_BLIT_SOURCE);
}

// Level 0 of an ARGB texture once every change queued for it is made.
std::vector<u32> FrameImageTexels (HGrTexture texture, Coord2u * dims) {
    CIGrTexture2dData * data = IGrTexture2dGetData(IGrTextureFromHandle(texture));
    ProcessModifications(data, true);
    void * bits   = nullptr;
    u32    format = 0;
    data->GetLevel(0, &bits, &format, dims);
    EXPECT_EQ(format, (u32)GR_FORMAT_ARGB8888);
    if (!bits)
        return {};
    return std::vector<u32>((const u32 *)bits, (const u32 *)bits + dims->x * dims->y);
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

// Layer 0 red; layer 1 blue on the image's left half and clear on its right: the texture of its own shows blue
// over red, nothing outside the image, and the texture is new each time, apart from the page.
TEST_F(FrameImageTest, AnImageAsATextureComposesItsLayersOnAPowerOfTwoTexture) {
    const u32 red = 0xFFFF0000u, blue = 0xFF0000FFu;
    In([&] {
        HFrameImageList list = FrameImageBlank(Coord2u { 24, 40 });
        FrameImageListAddLayer(list, GR_FORMAT_ARGB8888, GR_TEXOP_BLEND, 0);
        FrameImageListAllocImage(list);
        FrameImageListAllocImage(list);
        HGrTexture under = FrameImageSource([&] (u32, u32) { return red; });
        HGrTexture over  = FrameImageSource([&] (u32 x, u32) { return x < 12 ? blue : 0u; });
        FrameImageListSetImage(list, 1, under, Coord2u { 0, 0 }, 0, 0);
        FrameImageListSetImage(list, 1, over, Coord2u { 0, 0 }, 0, 0x2);
        // Image 0 has a layer-1 picture only: it is copied as it stands, clear texels and all.
        FrameImageListSetImage(list, 0, over, Coord2u { 0, 0 }, 0, 0x2);
        HandleClose(under);
        HandleClose(over);

        struct Case {
            u32 index;
            u32 left, right;    // the image's texels left and right of x 12
        } const cases[] = { { 1, blue, red }, { 0, blue, 0u } };
        for (const Case & c : cases) {
            SCOPED_TRACE(c.index);
            FrameUv    dims = {}, at = {};
            HGrTexture texture = FrameImageListGetImageRect(list, c.index, &dims, &at);
            ASSERT_NE(texture, nullptr);
            EXPECT_FLOAT_EQ(dims.u, 23.0f / 32.0f);
            EXPECT_FLOAT_EQ(dims.v, 39.0f / 64.0f);
            EXPECT_FLOAT_EQ(at.u, 0.5f / 32.0f);
            EXPECT_FLOAT_EQ(at.v, 0.5f / 64.0f);
            Coord2u          size   = {};
            std::vector<u32> texels = FrameImageTexels(texture, &size);
            ASSERT_EQ(size.x, 32u);
            ASSERT_EQ(size.y, 64u);
            ASSERT_EQ(texels.size(), 32u * 64u);
            unsigned wrong = 0;
            for (u32 y = 0; y < 64; ++y) {
                for (u32 x = 0; x < 32; ++x) {
                    u32 expected = x >= 24 || y >= 40 ? 0u : x < 12 ? c.left : c.right;
                    if (texels[y * 32 + x] != expected && wrong++ < 3)
                        ADD_FAILURE() << x << ", " << y << ": " << std::hex << texels[y * 32 + x];
                }
            }
            HGrTexture again = FrameImageListGetImageRect(list, c.index, &dims, &at);
            EXPECT_NE(IGrTextureFromHandle(again)->m_data, IGrTextureFromHandle(texture)->m_data);
            HandleClose(again);
            HandleClose(texture);
        }
        FrameUv dims;
        EXPECT_ASSERTION(FrameImageListGetImageRect(list, 2, &dims, &dims), "index < m_nextIndex");
        EXPECT_ASSERTION(FrameImageListGetImageRect(list, 1, nullptr, &dims), "imgDims");
        EXPECT_ASSERTION(FrameImageListGetImageRect(list, 1, &dims, nullptr), "imgPos");
        HandleClose(list);
    });
}

// The material flags count for page materials built afterwards; a material already built keeps its own.
TEST_F(FrameImageTest, MaterialValuesReachPageMaterialsBuiltAfterwards) {
    In([] {
        HFrameImageList list = FrameImageBlank(Coord2u { 16, 16 });
        FrameImageListAllocImage(list);
        FrameImageListAllocImage(list);
        FrameImageFill(list, 0, 0);
        FrameUv     dims, at;
        HGrMaterial before = FrameImageListGetTexCoords(list, 0, &dims, &at);
        FrameImageListSetCount(list, 0x2, 10);
        FrameImageFill(list, 1, 0);
        HGrMaterial after = FrameImageListGetTexCoords(list, 1, &dims, &at);
        HGrMaterial kept  = FrameImageListGetTexCoords(list, 0, &dims, &at);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(IGrMaterialFromHandle(before)->m_flags, 0x20003E0u);
        EXPECT_EQ(IGrMaterialFromHandle(after)->m_flags, 0x20003E2u) << "the list's flags added to the frame's";
        EXPECT_EQ(IGrMaterialFromHandle(kept), IGrMaterialFromHandle(before));
        HandleClose(before);
        HandleClose(after);
        HandleClose(kept);
        HandleClose(list);
    });
}

// The quad sits on the rect snapped up to whole pixels and shows the image's texels through the page's material,
// its v running against the frame's y.
TEST_F(FrameImageTest, SetLayerImagePutsAQuadOfThePageMaterialOverTheImage) {
    In([&] {
        HFrameImageList list = FrameImageListCreate(L"no-such-atlas.tga", Coord2u { 32, 32 }, Coord2u { 256, 128 },
                                                    64, GR_FORMAT_ARGB8888, GR_TEXOP_LOAD, 0);
        HFrameImageList blank = FrameImageBlank(Coord2u { 16, 16 });
        FrameImageListAllocImage(blank);
        FrameId    frame = Make("frame");
        FrameRectF rect  = { 10.3f, 5.2f, 40.7f, 30.1f };
        HGrModel   model = nullptr;
        bool       built = false;
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && hdr->frameId == frame) {
                built = true;
                FrameSetLayerImage(frame, rect, list, 9, 5, &model);
                // Nothing was ever written to the blank list's page: there is no material to draw with.
                EXPECT_ASSERTION(FrameSetLayerImage(frame, rect, blank, 0, 5, nullptr), "material");
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameSetRect(frame, Vec2 { 0, 0 }, Vec2 { 100, 100 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        FrameScripts().on[0] = nullptr;
        ASSERT_TRUE(built);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(FrameLookup(frame)->content.m_layers[5].Count(), 1u);

        FrameUv     dims, at;
        HGrMaterial page = FrameImageListGetTexCoords(list, 9, &dims, &at);
        const CGrModel * object = IGrModelFromHandle(model);
        ASSERT_EQ(object->m_submodel.Count(), 1u);
        EXPECT_EQ(object->m_submodel[0].material, IGrMaterialFromHandle(page));
        const CGrGeosetData * geo = object->m_submodel[0].geoset->data;
        ASSERT_EQ(geo->vertexCount, 4u);
        ASSERT_EQ(geo->vertexSize, 5 * sizeof(float));
        float p     = FrameGetPixelSize();
        auto  snap  = [p] (float c) { return ceilf(c / p - 0.01f) * p; };
        float x0 = snap(rect.x0), y0 = snap(rect.y0), x1 = snap(rect.x1), y1 = snap(rect.y1);
        float u0 = at.u, v0 = at.v, u1 = at.u + dims.u, v1 = at.v + dims.v;
        // Image 9 is at (32, 32) of the 256 x 128 art.
        EXPECT_FLOAT_EQ(u0, (32.0f + 0.5f) / 256.0f);
        EXPECT_FLOAT_EQ(v0, (32.0f + 0.5f) / 128.0f);
        const float expected[4][4] = { { x0, y0, u0, v1 }, { x1, y0, u1, v1 }, { x0, y1, u0, v0 }, { x1, y1, u1, v0 } };
        const float * v = (const float *)geo->vertices.Data();
        for (u32 i = 0; i < 4; ++i, v += 5) {
            EXPECT_FLOAT_EQ(v[0], expected[i][0]) << i;
            EXPECT_FLOAT_EQ(v[1], expected[i][1]) << i;
            EXPECT_FLOAT_EQ(v[3], expected[i][2]) << i;
            EXPECT_FLOAT_EQ(v[4], expected[i][3]) << i;
        }
        HandleClose(page);
        FrameDestroy(frame);
        HandleClose(list);
        HandleClose(blank);
    });
}

// A list still held when the frame system stops gives its textures back then, and builds its pages again when
// written afterwards.
TEST_F(FrameImageTest, ShutdownReleasesThePagesOfTheListsStillHeld) {
    In([] {
        HFrameImageList list = FrameImageBlank(Coord2u { 16, 16 });
        FrameImageListAllocImage(list);
        FrameImageFill(list, 0, 0);
        FrameUv     dims, at;
        HGrMaterial material = FrameImageListGetTexCoords(list, 0, &dims, &at);
        ASSERT_NE(material, nullptr);
        HandleClose(material);
        u32 live = GrTextureGetLiveCount();
        FrameImageShutdown();
        EXPECT_EQ(GrTextureGetLiveCount(), live - 1) << "the page's texture";
        EXPECT_EQ(FrameImageListGetTexCoords(list, 0, &dims, &at), nullptr);
        FrameImageFill(list, 0, 0);
        material = FrameImageListGetTexCoords(list, 0, &dims, &at);
        EXPECT_NE(material, nullptr);
        HandleCloseSafe(material);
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
