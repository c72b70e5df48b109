// CtlImageTest: the image control's stretch, fit and crop against the texture's aspect, its point conversions and
// its notifications, and the image-list control's image and its misuses.
#include "CtlTestFixture.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTex2d.h"

#include <algorithm>

namespace {

// The rect and texture coordinates of the one quad in layer 5.
struct ImgQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

bool ImgLayerQuad (FrameId id, ImgQuad * quad) {
    const TArray<HGrModel> & models = FrameLookup(id)->content.m_layers[5];
    if (models.Count() != 1)
        return false;
    const CGrGeosetData * geo = IGrModelFromHandle(models[0])->m_submodel[0].geoset->data;
    const float *         v   = (const float *)geo->vertices.Data();
    *quad = { v[0], v[1], v[0], v[1], v[3], v[4], v[3], v[4] };
    for (u32 i = 1; i < geo->vertexCount; ++i) {
        quad->x0 = std::min(quad->x0, v[i * 5]);
        quad->x1 = std::max(quad->x1, v[i * 5]);
        quad->y0 = std::min(quad->y0, v[i * 5 + 1]);
        quad->y1 = std::max(quad->y1, v[i * 5 + 1]);
        quad->u0 = std::min(quad->u0, v[i * 5 + 3]);
        quad->u1 = std::max(quad->u1, v[i * 5 + 3]);
        quad->v0 = std::min(quad->v0, v[i * 5 + 4]);
        quad->v1 = std::max(quad->v1, v[i * 5 + 4]);
    }
    return true;
}

HGrTexture ImgTexture () {
    static u32 s_texels[8 * 4];
    void *     levels[1] = { s_texels };
    return GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { 8, 4 }, 1, 48);
}

class CtlImageTest : public CtlTextFixture {
protected:
    // A 100 x 100 image control showing a 2:1 texture over its whole extent.
    FrameId Image (u32 style) {
        m_parent           = Place("parent", 0, 0, 0, 400, 200);
        HGrTexture    tex  = ImgTexture();
        CtlImgTexture prop = { tex, FrameUv { 1, 1 }, FrameUv { 0, 0 }, Vec2 { 200, 100 } };
        FrameId       id   = FrameCreate(m_parent, style, 3, CtlImgProc, &prop, nullptr);
        HandleClose(tex);
        FrameSetRect(id, { 10, 10 }, { 100, 100 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        return id;
    }
    static Vec2 Convert (FrameId id, u32 msgId, float x, float y) {
        Vec2          out     = { -1, -1 };
        CtlImgConvert convert = { x, y, &out };
        FrameSend(id, msgId, &convert, nullptr);
        return out;
    }

    FrameId m_parent = 0;
};

TEST_F(CtlImageTest, AWideTextureIsFittedIntoTheMiddleHalfOrCroppedToTheMiddleHalf) {
    struct Case {
        u32     style;
        ImgQuad quad;
    };
    const Case cases[] = {
        { 0, { 0, 0, 100, 100, 0, 0, 1, 1 } },
        { CTL_IMG_STYLE_FIT, { 0, 25, 100, 75, 0, 0, 1, 1 } },
        { CTL_IMG_STYLE_CROP_CENTER, { 0, 0, 100, 100, 0.25f, 0, 0.75f, 1 } },
        { CTL_IMG_STYLE_CROP_ORIGIN, { 0, 0, 100, 100, 0, 0, 0.5f, 1 } },
        { CTL_IMG_STYLE_CROP_ORIGIN | CTL_IMG_STYLE_CROP_CENTER, { 0, 0, 100, 100, 0, 0, 0.5f, 1 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.style);
        In([&] {
            FrameId id = Image(c.style);
            ImgQuad q;
            ASSERT_TRUE(ImgLayerQuad(id, &q));
            EXPECT_FLOAT_EQ(q.x0, c.quad.x0);
            EXPECT_FLOAT_EQ(q.y0, c.quad.y0);
            EXPECT_FLOAT_EQ(q.x1, c.quad.x1);
            EXPECT_FLOAT_EQ(q.y1, c.quad.y1);
            EXPECT_FLOAT_EQ(q.u0, c.quad.u0);
            EXPECT_FLOAT_EQ(q.u1, c.quad.u1);
            EXPECT_FLOAT_EQ(q.v1 - q.v0, c.quad.v1 - c.quad.v0);
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlImageTest, PointsConvertToTheFrameAndBack) {
    In([&] {
        FrameId id = Image(CTL_IMG_STYLE_FIT);
        // The placed rect is {0, 25, 100, 75}; v runs downwards.
        Vec2 corner = Convert(id, CTL_IMG_MSG_TEX_TO_FRAME, 0, 0);
        EXPECT_FLOAT_EQ(corner.x, 0);
        EXPECT_FLOAT_EQ(corner.y, 75);
        Vec2 frame = Convert(id, CTL_IMG_MSG_TEX_TO_FRAME, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(frame.x, 50);
        EXPECT_FLOAT_EQ(frame.y, 50);
        Vec2 back = Convert(id, CTL_IMG_MSG_FRAME_TO_TEX, frame.x, frame.y);
        EXPECT_FLOAT_EQ(back.x, 0.5f);
        EXPECT_FLOAT_EQ(back.y, 0.5f);
        FrameDestroy(m_parent);
        // Not yet drawn: nothing is placed, a frame point gives {0, 0} and a texture point asserts.
        m_parent = Place("parent", 0, 0, 0, 400, 200);
        FrameId fresh = FrameCreate(m_parent, 0, 3, CtlImgProc, nullptr, nullptr);
        Vec2    none  = Convert(fresh, CTL_IMG_MSG_FRAME_TO_TEX, 3, 4);
        EXPECT_EQ(none.x, 0.0f);
        EXPECT_EQ(none.y, 0.0f);
        EXPECT_ASSERTION(Convert(fresh, CTL_IMG_MSG_TEX_TO_FRAME, 0.5f, 0.5f), "MathRectIsValid(rect)");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlImageTest, ItMeasuresItsNaturalSizeScaledDownToFit) {
    struct Case {
        Vec2 offered;
        Vec2 size;
    };
    const Case cases[] = {
        { { 400, 400 }, { 200, 100 } },
        { { 100, 400 }, { 100, 50 } },
        { { 400, 40 }, { 80, 40 } },
        { { 100, 20 }, { 40, 20 } },
    };
    In([&] {
        FrameId id = Image(0);
        for (const Case & c : cases) {
            Vec2 size;
            FrameMeasure(id, c.offered, &size);
            EXPECT_FLOAT_EQ(size.x, c.size.x) << c.offered.x << " x " << c.offered.y;
            EXPECT_FLOAT_EQ(size.y, c.size.y) << c.offered.x << " x " << c.offered.y;
        }
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlImageTest, ItTakesNoPointerInputAndPassesAPressOnAsNotification) {
    In([&] {
        FrameId id = Image(0);
        EXPECT_EQ(FrameGetMouseFlags(id), 0u);
        TakeNotes();
        FrameMouseMsg mouse = {};
        FrameMsgDispatch(FrameLookup(id), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
        FrameMsgDispatch(FrameLookup(id), FRAME_MSG_MOUSE_FOCUS, (void *)1, nullptr);
        EXPECT_EQ(TakeNotes(), "8 7");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlImageTest, AnImageListControlShowsItsImageAndAssertsWithoutAList) {
    In([&] {
        HFrameImageList list   = FrameImageListCreateBlank(GR_FORMAT_ARGB8888, GR_TEXOP_LOAD, 0, Coord2u { 16, 8 }, 1);
        HGrTexture      source = ImgTexture();
        FrameImageListSetImage(list, FrameImageListAllocImage(list), source, Coord2u { 0, 0 }, 0, 0);
        HandleClose(source);

        m_parent     = Place("parent", 0, 0, 0, 400, 200);
        FrameId none = FrameCreate(m_parent, 0, 3, CtlImageListProc, nullptr, nullptr);
        EXPECT_ASSERTION(FrameSend(none, CTL_IMAGE_LIST_MSG_SET_INDEX, (void *)0, nullptr), "m_imageList");
        EXPECT_ASSERTION(CtlImageListSetImage(none, nullptr, 0), "image.imageList");
        Vec2 size;
        FrameMeasure(none, { 100, 100 }, &size);
        EXPECT_EQ(size.x, 0.0f);

        FrameId id = FrameCreate(m_parent, 0, 4, CtlImageListProc, nullptr, nullptr);
        CtlImageListSetImage(id, list, 0);
        HandleClose(list);
        FrameSetRect(id, { 10, 10 }, { 32, 16 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        ImgQuad q;
        ASSERT_TRUE(ImgLayerQuad(id, &q)) << "the list outlives the caller's handle";
        EXPECT_FLOAT_EQ(q.x1 - q.x0, 32);
        EXPECT_FLOAT_EQ(q.y1 - q.y0, 16);
        FrameMeasure(id, { 100, 100 }, &size);
        EXPECT_FLOAT_EQ(size.x, 16);
        EXPECT_FLOAT_EQ(size.y, 8);

        CtlImageListImage got = {};
        FrameSend(id, CTL_IMAGE_LIST_MSG_GET_IMAGE, nullptr, &got);
        ASSERT_NE(got.imageList, nullptr);
        EXPECT_EQ(got.index, 0);
        HandleClose(got.imageList);
        i32 index = 5;
        FrameSend(id, CTL_IMAGE_LIST_MSG_GET_INDEX, nullptr, &index);
        EXPECT_EQ(index, 0);
        FrameSend(id, CTL_IMAGE_LIST_MSG_SET_INDEX, (void *)(intptr_t)-1, nullptr);
        FrameContentUpdate(0.016f);
        EXPECT_FALSE(ImgLayerQuad(id, &q)) << "index -1 shows nothing";
        FrameDestroy(m_parent);
    });
}

}   // namespace
