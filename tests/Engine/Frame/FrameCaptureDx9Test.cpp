// FrameCaptureDx9Test: a playback's pictures of a tree of solid quads, drawn by the real Direct3D 9 device and
// captured to numbered image files, compared pixel by pixel with the tree's rectangles as laid out and rasterised.
#include "FrameTestFixture.h"
#include "FrameCaptureFile.h"

#include "Engine/Frame/FrameForTest.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <windows.h>

#include <algorithm>
#include <math.h>
#include <vector>

static const bool s_frameCaptureDx9Registered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 DX9_CAPTURE_W = 640;
const u32 DX9_CAPTURE_H = 480;

// A quad of the tree: its rect in eighths of its parent's (x from the left, y from the bottom) and its colour.
struct Dx9Quad {
    int parent;     // index of the parent quad, -1 for the root
    int x0, y0, x1, y1;
    u32 rgb;
};

// A background over the whole root, two children drawn later one over the other, and a grandchild. The
// colours lie on the levels of the 5-6-5 colours the solid textures hold (a 5-bit level q is q << 3 | q >> 2, a
// 6-bit one q << 2 | q >> 4), so the drawing adds no rounding of its own: each is drawn exactly.
const Dx9Quad s_dx9Quads[] = {
    { -1, 0, 0, 8, 8, 0x212021 },
    { 0, 1, 1, 5, 7, 0xC63010 },
    { 0, 4, 2, 7, 6, 0x1051E7 },
    { 1, 2, 4, 6, 8, 0x31D342 },
};
// The colour quad 2 changes to.
const u32 DX9_CAPTURE_CHANGED = 0xE7E321;

// Whether each channel of the colour is one of the 5-6-5 levels.
bool OnTextureLevels (u32 rgb) {
    for (int shift : { 16, 8, 0 }) {
        const u32 v = (rgb >> shift) & 0xFF, bits = shift == 8 ? 6 : 5, q = v >> (8 - bits);
        if (v != (q << (8 - bits) | q >> (2 * bits - 8)))
            return false;
    }
    return true;
}

class FrameCaptureDx9Test : public FrameWindowTest {
protected:
    u32 DeviceInterface () override { return GR_INTERFACE_DX9; }

    void SetUp () override {
        TestRemoveTree(L"Capture");
        ASSERT_TRUE(CreateDirectoryW(L"Capture", nullptr));
        // The real back-end draws, not the recording one the fixture installs.
        GrSetDispatchForTest(nullptr);
        GrWindowSetHiddenForTest(true);
        FrameSetPlaybackForTest(true);
        FrameWindowTest::SetUp();
        FrameSetPlaybackForTest(false);
    }
    void TearDown () override {
        FrameWindowTest::TearDown();
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        TestRemoveTree(L"Capture");
    }

    // The quads as frames; each draws its colour over its whole client rect when built.
    void MakeTree () {
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [this] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
                for (u32 i = 0; i < arrsize(s_dx9Quads); ++i) {
                    if (m_frames[i] != hdr->frameId)
                        continue;
                    u32         argb     = 0xFF000000u | m_rgb[i];
                    HGrMaterial material = GrBuildSolidColorMaterial(&argb, FRAME_MATERIAL_FLAGS, 0);
                    const FrameRectF & client = FrameLookup(hdr->frameId)->rect.m_client;
                    FrameSetLayerModel(hdr->frameId, FrameRectF { 0, 0, client.x1 - client.x0, client.y1 - client.y0 },
                                       material, FrameUv { 1, 1 }, FrameUv { 0, 0 }, 0, nullptr);
                    HandleClose(material);
                }
            }
            return FrameCallNext(hdr, data, result);
        };
        float rootW = FrameGetRootWidth(), rootH = FrameGetRootHeight();
        Vec2  size[arrsize(s_dx9Quads)];
        for (u32 i = 0; i < arrsize(s_dx9Quads); ++i) {
            const Dx9Quad & q      = s_dx9Quads[i];
            Vec2            parent = q.parent < 0 ? Vec2 { rootW, rootH } : size[q.parent];
            size[i]                = { parent.x * (q.x1 - q.x0) / 8, parent.y * (q.y1 - q.y0) / 8 };
            m_frames[i] = Make("quad", q.parent < 0 ? 0 : m_frames[q.parent]);
            m_rgb[i]    = q.rgb;
            FrameSetRect(m_frames[i], Vec2 { parent.x * q.x0 / 8, parent.y * q.y0 / 8 }, size[i]);
        }
    }

    // The expected picture, worked out from the layout rules and Direct3D 9's rasterisation rules. The tree's
    // edges are eighths of 640 x 480 pixels, but a 640 x 480 display lays frames out on a root of 792 x 594 units
    // whose snapping grid is one unit while a pixel is 1.2375 units. A quad is drawn from its client origin rounded
    // to the grid over its size rounded up, which takes a y edge off the pixel grid: quad 1's 74.25 to 519.75
    // units become 74 to 520, rows 59.8 to 420.2 from the top. The viewport, the parent's inner clip rect snapped
    // outwards, has each edge rounded to a whole pixel, and the projection maps that snapped rect onto it.
    // Direct3D 9 puts pixel centres on whole coordinates and the frames' projection adds no half-pixel offset, so
    // an edge at e has the pixels before ceil(e): quad 1 covers rows 60 to 420, one more than its eighths. Edges on
    // a whole coordinate (every x edge, quad 3's y edges) are settled by the top-left rule: a top or left edge
    // takes its row or column, a bottom or right one leaves it to the neighbour. Every other edge lies at least
    // 0.2 pixels from a centre, beyond any rounding of the transforms, so no pixel may go either way.
    std::vector<u32> ExpectedPicture () const {
        const double W = DX9_CAPTURE_W, H = DX9_CAPTURE_H, g = FrameGetPixelSize();
        const double rootW = FrameGetRootWidth(), rootH = FrameGetRootHeight();
        // In frame units, y up: each quad's client rect and its inner clip rect (the client within the clip).
        struct Rect {
            double x0, y0, x1, y1;
        };
        Rect             client[arrsize(s_dx9Quads)], inner[arrsize(s_dx9Quads)];
        std::vector<u32> picture(DX9_CAPTURE_W * DX9_CAPTURE_H, 0);
        for (u32 i = 0; i < arrsize(s_dx9Quads); ++i) {
            const Dx9Quad & q      = s_dx9Quads[i];
            const Rect      root   = { 0, 0, rootW, rootH };
            const Rect &    parent = q.parent < 0 ? root : client[q.parent];
            double          pw = parent.x1 - parent.x0, ph = parent.y1 - parent.y0;
            client[i] = { parent.x0 + pw * q.x0 / 8, parent.y0 + ph * q.y0 / 8, parent.x0 + pw * q.x1 / 8,
                          parent.y0 + ph * q.y1 / 8 };
            // The clip: the parent's inner clip rect snapped outwards to the grid.
            Rect clip = root;
            if (q.parent >= 0) {
                const Rect & in = inner[q.parent];
                clip = { floor(in.x0 / g + 0.01) * g, floor(in.y0 / g + 0.01) * g, ceil(in.x1 / g - 0.01) * g,
                         ceil(in.y1 / g - 0.01) * g };
            }
            inner[i] = { std::max(client[i].x0, clip.x0), std::max(client[i].y0, clip.y0),
                         std::min(client[i].x1, clip.x1), std::min(client[i].y1, clip.y1) };
            // Drawn: from the client origin rounded to the grid, over the size rounded up.
            double x0 = round(client[i].x0 / g) * g, y0 = round(client[i].y0 / g) * g;
            Rect   drawn = { x0, y0, x0 + ceil((client[i].x1 - client[i].x0) / g - 0.01) * g,
                             y0 + ceil((client[i].y1 - client[i].y0) / g - 0.01) * g };
            // The viewport in whole pixels from the top left, each edge rounded on its own.
            double left = round(clip.x0 / rootW * W), right = round(clip.x1 / rootW * W);
            double top = round((1 - clip.y1 / rootH) * H), bottom = round((1 - clip.y0 / rootH) * H);
            // The drawn rect in screen coordinates, on a 1/256 pixel grid as the rasteriser snaps it.
            auto   snap = [] (double v) { return round(v * 256) / 256; };
            double sx0  = snap(left + (drawn.x0 - clip.x0) / (clip.x1 - clip.x0) * (right - left));
            double sx1  = snap(left + (drawn.x1 - clip.x0) / (clip.x1 - clip.x0) * (right - left));
            double sy0  = snap(top + (clip.y1 - drawn.y1) / (clip.y1 - clip.y0) * (bottom - top));
            double sy1  = snap(top + (clip.y1 - drawn.y0) / (clip.y1 - clip.y0) * (bottom - top));
            // Pixels whose centres the quad covers, within the viewport; later quads draw over earlier ones.
            i32 cx0 = (i32)std::max(ceil(sx0), left), cx1 = (i32)std::min(ceil(sx1), right);
            i32 cy0 = (i32)std::max(ceil(sy0), top), cy1 = (i32)std::min(ceil(sy1), bottom);
            for (i32 y = std::max(cy0, 0); y < std::min(cy1, (i32)DX9_CAPTURE_H); ++y)
                for (i32 x = std::max(cx0, 0); x < std::min(cx1, (i32)DX9_CAPTURE_W); ++x)
                    picture[(u32)y * DX9_CAPTURE_W + (u32)x] = m_rgb[i];
        }
        return picture;
    }

    void ExpectPicture (const char * path) {
        FrameCaptureFile file(path);
        ASSERT_TRUE(file.ok) << path;
        ASSERT_EQ(file.width, (i32)DX9_CAPTURE_W);
        ASSERT_EQ(file.Rows(), DX9_CAPTURE_H);
        std::vector<u32> expected = ExpectedPicture();
        unsigned         wrong    = 0;
        for (u32 y = 0; y < DX9_CAPTURE_H; ++y) {
            for (u32 x = 0; x < DX9_CAPTURE_W; ++x) {
                u32 want = expected[y * DX9_CAPTURE_W + x];
                if (file.At(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << path << ": pixel " << x << ", " << y << " is " << std::hex << file.At(x, y)
                                  << " instead of " << want << std::dec;
            }
        }
        EXPECT_EQ(wrong, 0u) << path;
    }

    FrameId m_frames[arrsize(s_dx9Quads)] = {};
    u32     m_rgb[arrsize(s_dx9Quads)]    = {};
};

TEST_F(FrameCaptureDx9Test, EachDrawnPictureIsTheTreeOfQuads) {
    ASSERT_EQ(GrDeviceGetInterface(m_device), (u32)GR_INTERFACE_DX9);
    for (const Dx9Quad & q : s_dx9Quads)
        ASSERT_TRUE(OnTextureLevels(q.rgb)) << std::hex << q.rgb;
    ASSERT_TRUE(OnTextureLevels(DX9_CAPTURE_CHANGED));
    // Picture 0 is drawn before the tree exists; a turn's work comes before its render pass.
    Deliver(EVENT_WINDOW_RESIZED, DX9_CAPTURE_W, DX9_CAPTURE_H);
    In([this] { MakeTree(); });
    ExpectPicture("Capture\\00000001.bmp");
    // A changed colour is drawn in the next picture.
    m_rgb[2] = DX9_CAPTURE_CHANGED;
    In([this] { FrameClearContent(m_frames[2]); });
    ExpectPicture("Capture\\00000002.bmp");
    EXPECT_FALSE(FrameCaptureFile("Capture\\00000003.bmp").ok);
}

} // namespace
