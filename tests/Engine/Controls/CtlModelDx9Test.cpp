// CtlModelDx9Test: a 3-D model control on the real Direct3D 9 device: the captured picture shows the textured
// model inside the control's frame, lit as its light says, over what lies under it, and nothing of it outside.
#include "Engine/Frame/FrameTestFixture.h"
#include "Engine/Frame/FrameCaptureFile.h"
#include "../Model/ModelTestFile.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"
#include "Engine/Frame/FrameForTest.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelForTest.h"

#include <math.h>
#include <windows.h>

static const bool s_ctlModelDx9Registered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 MODEL_DX9_W          = 640;
const u32 MODEL_DX9_H          = 480;
const u32 MODEL_DX9_BACKGROUND = 0x204060;
// The square's texture and the light (0x00RRGGBB), far enough from white
// and from one another that each channel shows what the light made of it.
const u32   MODEL_DX9_TEXEL             = 0xFFE0A0C0;
const u32   MODEL_DX9_DIFFUSE           = 0xFFC080;
const float MODEL_DX9_DIFFUSE_INTENSITY = 0.6f;
const u32   MODEL_DX9_AMBIENT           = 0x4060C0;
const float MODEL_DX9_AMBIENT_INTENSITY = 0.25f;
// Layer flags of a layer the light colours: modulated by the vertex colour (0x2), which the lighting makes (0x60).
const u32 MODEL_DX9_LIT_LAYER = 0x62;
// A pixel the square covers, below the control's centre (the camera's
// target lies on the square's far edge).
const u32 MODEL_DX9_PROBE_X = 320, MODEL_DX9_PROBE_Y = 320;

u32 ModelDx9Ms () {
    return 5000;
}

// Within 12 of each channel.
bool ModelDx9Near (u32 a, u32 b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -12 || d > 12)
            return false;
    }
    return true;
}

// A square of 2 x 2 lying flat at height 0, its normals pointing up (up is -z).
const ModelMeshGeometry * ModelDx9Square () {
    static const float             s_v[4][6] = { { -1, -1, 0, 0, 0, -1 }, { 1, -1, 0, 0, 0, -1 },
                                                 { 1, 1, 0, 0, 0, -1 }, { -1, 1, 0, 0, 0, -1 } };
    static const u16               s_idx[6]  = { 0, 1, 2, 0, 2, 3 };
    static const ModelMeshGeometry s_g       = { 4, GR_FVF_POSITION | GR_FVF_NORMAL, s_v, { s_idx, s_idx, s_idx },
                                                 0, nullptr, 0, nullptr };
    return &s_g;
}

class CtlModelDx9Test : public FrameWindowTest {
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
        In([] {
            ModelSetClockForTest(ModelDx9Ms);
            ModelSetStartFlag(1);
        });
    }
    void TearDown () override {
        In([] {
            FrameShutdown();
            ModelShutdown();
        });
        if (m_file)
            m_file->Withdraw();
        for (const std::wstring & name : m_written)
            DeleteFileW(name.c_str());
        ModelSetClockForTest(nullptr);
        ModelSetStartFlag(0);
        FrameWindowTest::TearDown();
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        TestRemoveTree(L"Capture");
    }

    // A backdrop over the whole root, and the control over the middle quarter of it: x from 160 to 480 and y
    // from 120 to 360 pixels of the picture. The model's square lies flat, seen from above so near that it reaches
    // past the frame's sides and bottom: the frame cuts it.
    void MakeScene () {
        WriteSolid(L"lamp-skin.dds", MODEL_DX9_TEXEL);
        m_file = std::make_unique<ModelTestFile::File>(L"Lamp.mdl", 2, 1);
        m_file->texPaths                = { L"lamp-skin.dds" };
        m_file->meshParts[0].geoset     = ModelDx9Square();
        m_file->meshParts[0].indexCounts[0] = m_file->meshParts[0].indexCounts[1] =
            m_file->meshParts[0].indexCounts[2] = 6;
        for (ModelLayeredMtl & mtl : m_file->layered)
            mtl.flags |= GR_MATERIAL_DISABLE_CULLING;
        // A lit layer: its texture times the lit vertex colour.
        for (u32 & flags : m_file->layerFlags)
            flags = MODEL_DX9_LIT_LAYER;
        m_file->Serve();
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
                u32         argb     = 0xFF000000u | MODEL_DX9_BACKGROUND;
                HGrMaterial material = GrBuildSolidColorMaterial(&argb, FRAME_MATERIAL_FLAGS, 0);
                const FrameRectF & client = FrameLookup(hdr->frameId)->rect.m_client;
                FrameSetLayerModel(hdr->frameId, FrameRectF { 0, 0, client.x1 - client.x0, client.y1 - client.y0 },
                                   material, FrameUv { 1, 1 }, FrameUv { 0, 0 }, 0, nullptr);
                HandleClose(material);
            }
            return FrameCallNext(hdr, data, result);
        };
        float   w        = FrameGetRootWidth(), h = FrameGetRootHeight();
        FrameId backdrop = Make("backdrop");
        FrameSetRect(backdrop, Vec2 { 0, 0 }, Vec2 { w, h });
        m_control = FrameCreate(backdrop, FRAME_STYLE_VIEW_3D, 0, Ctl3dModelProc, nullptr, nullptr);
        FrameSetRect(m_control, Vec2 { w / 4, h / 4 }, Vec2 { w / 2, h / 2 });
        Vec3 eye = { 0, -2.4f, -3.0f }, target = { 0, 1.0f, 0 };
        Ctl3dModelSetEye(m_control, &eye);
        FrameSend(m_control, CTL_3D_MODEL_MSG_SET_TARGET, &target, nullptr);
        Light(Vec3 { 0, 0, 1 }, 1.0f);
        Ctl3dModelSetModelFile(m_control, L"Lamp.mdl");
    }
    // The light of MODEL_DX9_DIFFUSE and MODEL_DX9_AMBIENT shining along the direction.
    void Light (const Vec3 & direction, float intensity) {
        Ctl3dModelSetDirectionalLight(m_control, direction, MODEL_DX9_AMBIENT, intensity * MODEL_DX9_AMBIENT_INTENSITY,
                                      MODEL_DX9_DIFFUSE, intensity * MODEL_DX9_DIFFUSE_INTENSITY);
    }
    // A 4 x 4 texture file of one ARGB colour, in the test's folder.
    void WriteSolid (const wchar_t * name, u32 argb) {
        const Coord2u dims { 4, 4 };
        void **       bits = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
        for (u32 i = 0; i < 16; ++i)
            ((u32 *)bits[0])[i] = argb;
        EXPECT_TRUE(GrImageWriteFile(name, bits, nullptr, GR_FORMAT_ARGB8888, dims, 1));
        MemFree(bits);
        m_written.push_back(name);
    }
    // The square's colour where the light falls at cos (the cosine of its
    // angle with the square's upward normal): the texel times the ambient
    // colour plus the diffuse colour times cos, each light colour's byte
    // times its intensity / 255, the sum held at 1.
    static u32 LitSquare (double cos) {
        u32 rgb = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const double texel   = ((MODEL_DX9_TEXEL >> shift) & 0xFF) / 255.0;
            const double ambient = ((MODEL_DX9_AMBIENT >> shift) & 0xFF) * MODEL_DX9_AMBIENT_INTENSITY / 255.0;
            const double diffuse = ((MODEL_DX9_DIFFUSE >> shift) & 0xFF) * MODEL_DX9_DIFFUSE_INTENSITY / 255.0;
            double       light   = ambient + diffuse * cos;
            light                = light > 1 ? 1 : light;
            rgb |= (u32)(texel * light * 255.0 + 0.5) << shift;
        }
        return rgb;
    }
    // Within 3 of each channel.
    static bool Near3 (u32 a, u32 b) {
        for (int shift = 0; shift < 24; shift += 8) {
            int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
            if (d < -3 || d > 3)
                return false;
        }
        return true;
    }

    // What the picture shows: the pixels unlike the backdrop inside and outside the control, the backdrop's
    // pixels inside it.
    struct Seen {
        u32 modelInside  = 0;
        u32 modelOutside = 0;
        u32 backdropInside = 0;
    };
    static Seen Look (const char * path) {
        Seen             seen;
        FrameCaptureFile file(path);
        EXPECT_TRUE(file.ok) << path;
        if (!file.ok || file.width != (i32)MODEL_DX9_W || file.Rows() != MODEL_DX9_H) {
            ADD_FAILURE() << path << ": " << file.width << " x " << file.Rows();
            return seen;
        }
        for (u32 y = 0; y < MODEL_DX9_H; ++y) {
            for (u32 x = 0; x < MODEL_DX9_W; ++x) {
                // A pixel's width of slack on the frame's edges, where rasterisation may go either way.
                bool inside = x >= 161 && x < 479 && y >= 121 && y < 359;
                bool edge   = !inside && x >= 159 && x < 481 && y >= 119 && y < 361;
                if (edge)
                    continue;
                u32 rgb = file.At(x, y);
                if (ModelDx9Near(rgb, MODEL_DX9_BACKGROUND)) {
                    seen.backdropInside += inside;
                    continue;
                }
                if (inside)
                    ++seen.modelInside;
                else
                    ++seen.modelOutside;
            }
        }
        return seen;
    }

    FrameId                              m_control = 0;
    std::unique_ptr<ModelTestFile::File> m_file;
    std::vector<std::wstring>            m_written;
};

TEST_F(CtlModelDx9Test, TheLitModelShowsCutToTheFrameOverWhatLiesUnderIt) {
    ASSERT_EQ(GrDeviceGetInterface(m_device), (u32)GR_INTERFACE_DX9);
    Deliver(EVENT_WINDOW_RESIZED, MODEL_DX9_W, MODEL_DX9_H);
    In([this] { MakeScene(); });
    Seen lit = Look("Capture\\00000001.bmp");
    const u32 frameArea = 318 * 238;
    EXPECT_GT(lit.modelInside, frameArea / 5) << "the model is drawn";
    EXPECT_GT(lit.backdropInside, frameArea / 4) << "the control clears the depth only";
    EXPECT_EQ(lit.modelOutside, 0u) << "nothing of it outside the frame";
    // Lit straight down, the light's full diffuse colour and its ambient.
    const u32 straight = FrameCaptureFile("Capture\\00000001.bmp").At(MODEL_DX9_PROBE_X, MODEL_DX9_PROBE_Y);
    EXPECT_TRUE(Near3(straight, LitSquare(1.0))) << std::hex << straight << " for " << LitSquare(1.0);

    // The light turned 60 degrees off the square's normal: half its diffuse colour.
    In([this] { Light(Vec3 { 0, sqrtf(3.0f) / 2, 0.5f }, 1.0f); });
    const u32 slanted = FrameCaptureFile("Capture\\00000002.bmp").At(MODEL_DX9_PROBE_X, MODEL_DX9_PROBE_Y);
    EXPECT_TRUE(Near3(slanted, LitSquare(0.5))) << std::hex << slanted << " for " << LitSquare(0.5);

    // Without a light the control draws nothing over what lies under it.
    In([this] { Light(Vec3 { 0, 0, 1 }, 0); });
    Seen dark = Look("Capture\\00000003.bmp");
    EXPECT_EQ(dark.modelInside, 0u);
    EXPECT_EQ(dark.modelOutside, 0u);
}

} // namespace
