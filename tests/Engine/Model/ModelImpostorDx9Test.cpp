// ModelImpostorDx9Test: the impostor sheets on the real Direct3D 9 device under Xvfb: pictures read back from their sheet rectangles.
#include "ModelTestFile.h"

#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/GrTexSheet.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Model/ModelImpostorInt.h"

#include <algorithm>
#include <list>
#include <math.h>
#include <vector>

using ModelTestFile::File;

static const bool s_modelImpostorDx9Registered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 IMP_DX9_SHEET = 256;

// The model fixture's files and components, drawn by the real back-end on a
// hidden window's device instead of the recording one.
class ModelImpostorDx9Test : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        HandleClose(m_device);
        m_device = nullptr;
        GrSetDispatchForTest(nullptr);
        GrWindowSetHiddenForTest(true);
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 320);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 240);
        ASSERT_TRUE(GrDeviceValidate(m_device));
        // The model clock and the time of the last housekeeping pass outlive
        // a test: a second from here the next pass is due, whatever ran before.
        ModelAdvanceTime(1.0f);
    }
    void TearDown () override {
        ModelImpostorShutdown();
        ModelTestFile::Fixture::TearDown();
        GrWindowSetHiddenForTest(false);
    }

    // A served impostor file whose bounds hold the fixture's unit triangle,
    // seen from eyes 100 away: its picture fills a good part of its rectangle.
    File & Served (const wchar_t * name) {
        m_own.emplace_back(name);
        File & file = m_own.back();
        file.skel.m_skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTOR;
        file.skel.m_impostorDistance = 100;
        file.skel.m_bounds[0]        = Vec3 { 1, 1, 0 };
        // The triangle lies flat and the eyes look down on either side of it.
        for (ModelLayeredMtl & mtl : file.layered)
            mtl.flags |= GR_MATERIAL_DISABLE_CULLING;
        return Serve(file);
    }
    static u32 ImpId (HModel model) { return Obj(model)->m_impostor; }
    static ImpostorTargetSet * SetOf (HModel model) {
        ImpostorCache & c = ImpostorGetCache();
        return c.m_targetSetRef[c.m_impostors[ImpId(model)]->setId];
    }
    static u32 AngleFrom (float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        return ImpostorOctant(-cosf(a), -sinf(a));
    }
    static int Select (HModel model, float degrees, float r) {
        const float a = degrees * 3.14159265f / 180.0f;
        ModelView   view {};
        view.position = Vec3 { r * cosf(a), r * sinf(a), 0 };
        u32 considered = 0;
        return ModelImpostorSelect(ImpId(model), &view, 100.0f * 100.0f, ModelGetTime(), 0, &considered);
    }

    // The sheet holding the texture, read back as ARGB words, rows from the top.
    static std::vector<u32> ReadSheet (HGrTextureSheet sheet, u32 size = IMP_DX9_SHEET) {
        std::vector<u32> pixels(size * size, 0);
        HGrTexture       texture = GrTextureSheetGetTexture(sheet);
        GrDeviceSetRenderTarget(nullptr, texture, false, nullptr);
        const Coord2u dims { size, size };
        GrDeviceReadPixels(nullptr, GR_FORMAT_ARGB8888, &dims, pixels.data());
        GrDeviceSetRenderTarget(nullptr, nullptr, true, nullptr);
        HandleClose(texture);
        return pixels;
    }
    // Pixels of the rectangle (uv on the sheet) with any alpha, and those
    // outside it; drawn pixels of a picture are opaque, its clear is 0.
    struct Coverage {
        u32 inside  = 0;
        u32 outside = 0;
    };
    static Coverage Cover (const std::vector<u32> & pixels, const float uv[4], u32 size = IMP_DX9_SHEET) {
        Coverage  c;
        // The viewport's v runs up the sheet, its rows down.
        const u32 x0 = (u32)lroundf(uv[0] * size), y0 = (u32)lroundf((1 - uv[3]) * size);
        const u32 x1 = (u32)lroundf(uv[2] * size), y1 = (u32)lroundf((1 - uv[1]) * size);
        for (u32 y = 0; y < size; ++y)
            for (u32 x = 0; x < size; ++x) {
                if (!(pixels[y * size + x] >> 24))
                    continue;
                if (x >= x0 && x < x1 && y >= y0 && y < y1)
                    ++c.inside;
                else
                    ++c.outside;
            }
        return c;
    }
    // The reference: the fraction of the picture's rectangle that the unit
    // triangle covers, seen from eye angle i at distance 100 with the bounds
    // (1, 1, 0), by the eye geometry written out here in double precision.
    static double TriangleShare (u32 i) {
        struct V {
            double x, y, z;
        };
        auto sub   = [](V a, V b) { return V { a.x - b.x, a.y - b.y, a.z - b.z }; };
        auto dot   = [](V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        auto cross = [](V a, V b) { return V { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; };
        auto unit  = [&](V a) {
            const double l = sqrt(dot(a, a));
            return V { a.x / l, a.y / l, a.z / l };
        };
        const double pi = 3.14159265358979323846, d = 100 * cos(15 * pi / 180);
        // The rectangle is fitted from the eye at angle 0's place (d, 0); the
        // pictures of every angle share it.
        auto project = [&](V eye, V p, double * x, double * y, double * z) {
            const V target { 0, 0, -76 }, up { 0, 0, -1 };
            const V fw = unit(sub(target, eye)), r = unit(cross(up, fw)), u = unit(cross(fw, r));
            const V q  = sub(p, eye);
            *x         = dot(q, r);
            *y         = dot(q, u);
            *z         = dot(q, fw);
        };
        const V fitEye { d, 0, -205.4 };
        double  depth = 0;
        V       corners[8];
        for (u32 k = 0; k < 8; ++k) {
            corners[k] = V { (k & 1) ? 1.0 : -1.0, (k & 2) ? 1.0 : -1.0, (k & 4) ? -1.0 : 0.0 };
            double x, y, z;
            project(fitEye, corners[k], &x, &y, &z);
            depth = fmax(depth, z);
        }
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (const V & c : corners) {
            double x, y, z;
            project(fitEye, c, &x, &y, &z);
            x0 = fmin(x0, x * depth / z), x1 = fmax(x1, x * depth / z);
            y0 = fmin(y0, y * depth / z), y1 = fmax(y1, y * depth / z);
        }
        const double a = (-22.5 - 45.0 * i) * pi / 180;
        const V      eye { d * cos(a), d * sin(a), -205.4 };
        const V      tri[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
        double       px[3], py[3];
        for (u32 k = 0; k < 3; ++k) {
            double x, y, z;
            project(eye, tri[k], &x, &y, &z);
            px[k] = x * depth / z;
            py[k] = y * depth / z;
        }
        const double area = fabs((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0])) / 2;
        return area / ((x1 - x0) * (y1 - y0));
    }
    // The quad of the model's impostor drawn alone over a cleared frame by an
    // orthographic camera 100 along +y looking back at the model, on the
    // quad's front side (its u runs from max x to min x as seen from there):
    // view x is -world x and view y is world height (-z), 1 unit a pixel. The
    // quad is placed at scale kQuadScale, its alpha as last blended.
    static const u32 kQuadW = 320, kQuadH = 240;
    static constexpr float kQuadScale = 40;
    static std::vector<u32> DrawQuad (HModel model, u32 background) {
        const float W = kQuadW, H = kQuadH;
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect { -W / 2, -H / 2, W / 2, H / 2 }, 1000);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3 { 0, 100, 0 }, Vec3 { 0, 0, 0 }, Vec3 { 0, 0, -1 });
        const float rows[3][4]   = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } };
        const float direction[2] = { 0, 1 };
        const float scale        = kQuadScale;
        ModelImpostorSetTransform(ImpId(model), rows, direction, &scale);
        HGrModel quad = ModelImpostorGetModel(ImpId(model));
        GrModelSetCurrentTransforms(quad);
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &background);
        GrDeviceRenderModels(nullptr, 1, &quad, 0);
        GrDeviceFlush(nullptr);
        std::vector<u32> frame((size_t)kQuadW * kQuadH);
        const Coord2u    dims { kQuadW, kQuadH };
        GrDeviceReadPixels(nullptr, GR_FORMAT_ARGB8888, &dims, frame.data());
        GrDeviceEndFrame(nullptr);
        return frame;
    }
    // 1 for a pixel of DrawQuad's frame more than a pixel inside the quad, -1
    // for one more than a pixel outside it, 0 along its edges. The corners
    // come from the picture's rectangle fitted to the bounds (1, 1, 0) seen
    // from 100 * cos 15 away: x from k * min x to k * max x, its height
    // k * (max y - min y) about the bounds' middle, scaled, and x mirrored by
    // the camera.
    struct QuadBox {
        double x0, y0, x1, y1;
    };
    static QuadBox QuadRect (HModel model) {
        const ImpostorTargetSet * set = SetOf(model);
        const double k  = 100 * cos(15 * 3.14159265358979 / 180) / set->depth;
        const double h  = kQuadScale * k * (set->rect[3] - set->rect[1]), mid = kQuadScale * 0.5;   // -(1 + 0) / 2, as a height
        return QuadBox { -kQuadScale * k * set->rect[2], mid - h / 2, -kQuadScale * k * set->rect[0], mid + h / 2 };
    }
    static int QuadSide (HModel model, u32 x, u32 y) {
        const QuadBox q  = QuadRect(model);
        const double  cx = x + 0.5 - kQuadW / 2.0, cy = kQuadH / 2.0 - (y + 0.5);
        if (cx > q.x0 + 1 && cx < q.x1 - 1 && cy > q.y0 + 1 && cy < q.y1 - 1)
            return 1;
        if (cx < q.x0 - 1 || cx > q.x1 + 1 || cy < q.y0 - 1 || cy > q.y1 + 1)
            return -1;
        return 0;
    }
    // The first sheet, on whichever list it is.
    static HGrTextureSheet SheetOf () {
        const ImpostorCache & c = ImpostorGetCache();
        return c.m_freeSheets.Count() ? c.m_freeSheets[0].sheet : c.m_fullSheets[0].sheet;
    }

    std::list<File> m_own;
};

TEST_F(ModelImpostorDx9Test, FourteenSheetsOf256OnADeviceWithRenderTargetSheets) {
    ASSERT_EQ((u32)GR_INTERFACE_DX9, GrDeviceGetInterface(m_device));
    ASSERT_TRUE(GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & DEVCAP_RENDER_TARGET_ALPHA);
    ModelImpostorInitialize();
    EXPECT_TRUE(ModelImpostorIsEnabled());
    ASSERT_EQ(14u, ImpostorGetCache().m_freeSheetCount);
    for (const ImpostorSheetNode & node : ImpostorGetCache().m_freeSheets) {
        HGrTexture texture = GrTextureSheetGetTexture(node.sheet);
        u32        dims[2] = {}, levels = 0, flags = 0;
        GrDdiTextureGetLevels(IGrTextureGetId(IGrTextureFromHandle(texture)), dims, &levels, &flags);
        EXPECT_EQ(IMP_DX9_SHEET, dims[0]);
        EXPECT_EQ(IMP_DX9_SHEET, dims[1]);
        HandleClose(texture);
    }
}

TEST_F(ModelImpostorDx9Test, PictureRendersIntoItsRectangleAndAgainIntoItAfterADeviceReset) {
    Served(L"Dx9Pic.mdl");
    ModelImpostorInitialize();
    ModelAdvanceTime(0.01f);   // the device's surface generation is seen
    HModel model = Create(L"Dx9Pic.mdl");
    // Two angles: each picture lies in its own rectangle, and nothing else of the sheet is drawn.
    ASSERT_EQ(1, Select(model, 0, 150));
    ASSERT_EQ(1, Select(model, 90, 150));
    const ImpostorTarget & a = SetOf(model)->targets[AngleFrom(0)];
    const ImpostorTarget & b = SetOf(model)->targets[AngleFrom(90)];
    std::vector<u32> pixels  = ReadSheet(SheetOf());
    const Coverage   ca = Cover(pixels, a.uv), cb = Cover(pixels, b.uv);
    // Against the triangle's share of the 32 x 32 rectangle (about 103
    // pixels), within a sixth: its edges' pixels go either way.
    const double wantA = TriangleShare(AngleFrom(0)) * 1024, wantB = TriangleShare(AngleFrom(90)) * 1024;
    EXPECT_NEAR(wantA, (double)ca.inside, wantA / 6);
    EXPECT_NEAR(wantB, (double)cb.inside, wantB / 6);
    EXPECT_EQ(ca.inside + ca.outside, ca.inside + cb.inside);

    // A reset loses the sheets' contents; the next housekeeping renders each ready angle again.
    GrDeviceRecreateSurface(m_device);
    ModelAdvanceTime(0.01f);
    pixels = ReadSheet(SheetOf());
    const Coverage ra = Cover(pixels, a.uv), rb = Cover(pixels, b.uv);
    EXPECT_EQ(ca.inside, ra.inside);
    EXPECT_EQ(cb.inside, rb.inside);
    EXPECT_EQ(ra.inside + ra.outside, ra.inside + rb.inside);
}

TEST_F(ModelImpostorDx9Test, WithTheSheetFullTheAngleWantedTakesTheUnusedOnesRectangleOnceAHalfSecondHasPassed) {
    Served(L"Dx9EvA.mdl");
    Served(L"Dx9EvB.mdl");
    // One sheet of four 32 x 32 pictures, all A's.
    ImpostorCacheInit(1, 64, 64);
    HModel      ma = Create(L"Dx9EvA.mdl"), mb = Create(L"Dx9EvB.mdl");
    const float sides[4] = { 0, 90, 180, 270 };
    for (float side : sides)
        ASSERT_EQ(1, Select(ma, side, 150)) << side;
    ModelAdvanceTime(1.0f);
    // A's first three angles and B's are used; B has no room and is drawn as itself.
    for (u32 i = 0; i < 3; ++i)
        Select(ma, sides[i], 150);
    EXPECT_EQ(0, Select(mb, 0, 150));
    const ImpostorTarget & unused = SetOf(ma)->targets[AngleFrom(270)];
    float                  freed[4];
    MemCopy(freed, unused.uv, sizeof(freed));
    ModelAdvanceTime(0.01f);
    EXPECT_EQ((u32)IMP_STATUS_NOT_AVAILABLE, unused.status);
    ASSERT_EQ(1, Select(mb, 0, 150));
    const ImpostorTarget & b = SetOf(mb)->targets[AngleFrom(0)];
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(freed[i], b.uv[i]);

    // The sheet is full again: a wish for A's last angle waits for the next
    // pass, which a call within 0.5 s is not.
    EXPECT_EQ(0, Select(ma, 270, 150));
    std::vector<u32> before = ReadSheet(SheetOf(), 64);
    ModelImpostorUpdate(ModelGetTime());
    EXPECT_EQ(before, ReadSheet(SheetOf(), 64));
    EXPECT_EQ((u32)IMP_STATUS_READY, b.status);
    const double want = TriangleShare(AngleFrom(0)) * 1024;
    EXPECT_NEAR(want, (double)Cover(before, b.uv, 64).inside, want / 6);
}

TEST_F(ModelImpostorDx9Test, ReleasedAngleShowsTheWhiteDummyOverItsWholeQuad) {
    Served(L"Dx9White.mdl");
    ModelImpostorInitialize();
    HModel model = Create(L"Dx9White.mdl");
    ASSERT_EQ(1, Select(model, 0, 150));
    const u32 setId = ImpostorGetCache().m_impostors[ImpId(model)]->setId;
    ImpostorTargetRelease(setId, AngleFrom(0));
    u32 modelAlpha;
    EXPECT_EQ(1, ModelImpostorBlend(ImpId(model), 255, &modelAlpha));

    const u32        blue  = 0xFF0000FF;
    std::vector<u32> frame = DrawQuad(model, blue);
    u32 white = 0, wrong = 0, counted = 0;
    for (u32 y = 0; y < kQuadH; ++y)
        for (u32 x = 0; x < kQuadW; ++x) {
            const int where = QuadSide(model, x, y);
            const u32 p     = frame[y * kQuadW + x] & 0xFFFFFF;
            if (where > 0) {
                ++counted;
                white += p == 0xFFFFFF;
            }
            else if (where < 0)
                wrong += p != 0x0000FF;
        }
    EXPECT_GT(counted, 100u);
    EXPECT_EQ(counted, white);
    EXPECT_EQ(0u, wrong);
}

// The channels of two frame words differ by at most tolerance.
static bool ImpDx9Near (u32 a, u32 b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The eye nearer than the distance, then beyond it after 0.75 s of the 1.5 s
// fade: the quad's alpha is half the model's.
static void ImpDx9HalfFade (HModel model, int (*select)(HModel, float, float)) {
    select(model, 0, 50);
    ModelAdvanceTime(0.75f);
    ASSERT_EQ(1, select(model, 0, 150));
    ASSERT_EQ(75000, ModelImpostorGetFade(ModelFromHandle(model)->m_impostor));
    u32 modelAlpha;
    EXPECT_EQ(0, ModelImpostorBlend(ModelFromHandle(model)->m_impostor, 255, &modelAlpha));
}

TEST_F(ModelImpostorDx9Test, AHalfFadedPictureLiesHalfWayBetweenTheBackgroundAndTheFullyFadedOne) {
    Served(L"Dx9HalfPic.mdl");
    ModelImpostorInitialize();
    HModel model = Create(L"Dx9HalfPic.mdl");
    ImpDx9HalfFade(model, Select);
    const u32              background = 0xFF2050C0;
    const std::vector<u32> half       = DrawQuad(model, background);
    ModelAdvanceTime(1.0f);
    ASSERT_EQ(1, Select(model, 0, 150));
    u32 modelAlpha;
    ASSERT_EQ(1, ModelImpostorBlend(ImpId(model), 255, &modelAlpha));
    const std::vector<u32> full = DrawQuad(model, background);
    // Blending is linear in the quad's alpha: each pixel at half the alpha is
    // the mean of the background and the pixel at the whole alpha, within 3
    // (127 or 128 of 255, and the rounding of both frames).
    u32 matched = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        u32 want = 0;
        for (int shift = 0; shift < 24; shift += 8)
            want |= (u32)lround((((background >> shift) & 0xFF) + ((full[i] >> shift) & 0xFF)) / 2.0) << shift;
        matched += ImpDx9Near(half[i], want, 3);
    }
    // At full fade the quad shows its picture's rectangle of the sheet, less
    // the 0.006 inset on each side: the triangle's share of the quad, the
    // picture enlarged by 0.125 / (0.125 - 0.012) each way. The filtered
    // edges are cut where they are half-way between background and picture;
    // within a sixth.
    auto away = [&](u32 p) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d = std::max(d, abs((int)((p >> shift) & 0xFF) - (int)((background >> shift) & 0xFF)));
        return d;
    };
    int most = 0;
    for (u32 p : full)
        most = std::max(most, away(p));
    u32 drawn = 0;
    for (u32 p : full)
        drawn += away(p) * 2 >= most;
    const QuadBox q    = QuadRect(model);
    const double  zoom = 0.125 / (0.125 - 0.012);
    const double  want = TriangleShare(AngleFrom(0)) * (q.x1 - q.x0) * (q.y1 - q.y0) * zoom * zoom;
    EXPECT_GT(most, 64) << "the picture shows at full fade";
    EXPECT_NEAR(want, (double)drawn, want / 6);
    EXPECT_EQ(full.size(), (size_t)matched);
}

} // namespace
