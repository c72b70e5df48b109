// FrameCaptureDx9Test: a playback's pictures of a tree of solid quads, drawn by the real Direct3D 9 device and
// captured to numbered image files, compared pixel by pixel with the tree's rectangles.
#include "FrameTestFixture.h"
#include "FrameCaptureFile.h"

#include "Engine/Frame/FrameForTest.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <windows.h>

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

    // The expected colour of a pixel, from the rects in pixels: the last quad of the list over it wins, as
    // later siblings and children draw over earlier ones. -1 where a pixel's centre lies within a pixel of an
    // edge, where rasterisation may go either way.
    i64 Expected (u32 x, u32 y) const {
        float cx = (float)x + 0.5f, cy = (float)(DX9_CAPTURE_H - y) - 0.5f;     // from the bottom
        float rect[arrsize(s_dx9Quads)][4];
        i64   colour = -1;
        for (u32 i = 0; i < arrsize(s_dx9Quads); ++i) {
            const Dx9Quad & q = s_dx9Quads[i];
            float px0 = q.parent < 0 ? 0 : rect[q.parent][0], py0 = q.parent < 0 ? 0 : rect[q.parent][1];
            float pw = q.parent < 0 ? (float)DX9_CAPTURE_W : rect[q.parent][2] - rect[q.parent][0];
            float ph = q.parent < 0 ? (float)DX9_CAPTURE_H : rect[q.parent][3] - rect[q.parent][1];
            float * r = rect[i];
            r[0] = px0 + pw * q.x0 / 8;
            r[1] = py0 + ph * q.y0 / 8;
            r[2] = px0 + pw * q.x1 / 8;
            r[3] = py0 + ph * q.y1 / 8;
            for (float edge : { r[0], r[2] })
                if (cx > edge - 1.0f && cx < edge + 1.0f && cy > r[1] - 1.0f && cy < r[3] + 1.0f)
                    return -1;
            for (float edge : { r[1], r[3] })
                if (cy > edge - 1.0f && cy < edge + 1.0f && cx > r[0] - 1.0f && cx < r[2] + 1.0f)
                    return -1;
            if (cx > r[0] && cx < r[2] && cy > r[1] && cy < r[3])
                colour = m_rgb[i];
        }
        return colour;
    }

    void ExpectPicture (const char * path) {
        FrameCaptureFile file(path);
        ASSERT_TRUE(file.ok) << path;
        ASSERT_EQ(file.width, (i32)DX9_CAPTURE_W);
        ASSERT_EQ(file.Rows(), DX9_CAPTURE_H);
        unsigned wrong = 0, checked = 0;
        for (u32 y = 0; y < DX9_CAPTURE_H; ++y) {
            for (u32 x = 0; x < DX9_CAPTURE_W; ++x) {
                i64 expected = Expected(x, y);
                if (expected < 0)
                    continue;
                ++checked;
                if (file.At(x, y) != (u32)expected && wrong++ < 5)
                    ADD_FAILURE() << path << ": pixel " << x << ", " << y << " is " << std::hex << file.At(x, y)
                                  << " instead of " << expected;
            }
        }
        EXPECT_EQ(wrong, 0u) << path << ": of " << std::dec << checked;
        EXPECT_GT(checked, DX9_CAPTURE_W * DX9_CAPTURE_H * 9 / 10);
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
