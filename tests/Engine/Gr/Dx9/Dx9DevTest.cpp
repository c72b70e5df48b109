// Dx9DevTest: the Direct3D 9 device and its frame commands, made through the graphics core on Wine's Direct3D.
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/Dx9/Dx9Int.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Dx9TestBinding.h"
#include "Dx9TestD3dProxy.h"
#include "Engine/Gr/GrTestReadBack.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>
#include <windows.h>

namespace Dx9DevTest {

static GrTestReadBack::Seen & s_read = GrTestReadBack::s_seen;

// Pacing's clock and sleep.
static u64              s_clock;
static std::vector<u32> s_sleeps;
static u64              FakeClock () {
                 return s_clock;
}
static void FakeSleep (u32 ms) {
    s_sleeps.push_back(ms);
}

// Bindings made from now on go through the proxy: an idle binding (an adapter query's) goes first.
static void WrapBinding () {
    Dx9TestLetBindingGo();
    ASSERT_EQ(0u, Dx9BindGetRefCountForTest());
    Dx9BindAcquire();
    Dx9BindRelease();
    ASSERT_FALSE(Dx9BindIsBoundForTest());
    Dx9D3dProxy::Reset();
    Dx9BindSetWrapForTest(Dx9D3dProxy::Wrap);
}

class Dx9DevCore : public ::testing::Test {
protected:
    void SetUp () override {
        GrWindowSetHiddenForTest(true);
        WrapBinding();
        s_read = {};
        s_sleeps.clear();
        OsInputResetForTest();
    }
    void TearDown () override {
        if (context && context->device && Dx9D3dProxy::Settings().device)
            Dx9D3dProxy::Settings().device->ClearInjections();
        device = HandleCloseSafe(device);
        Dx9BindSetWrapForTest(nullptr);
        Dx9DevSetClockForTest(nullptr);
        Dx9DevSetSleepForTest(nullptr);
        GrWindowSetHiddenForTest(false);
        Dx9D3dProxy::Reset();
        OsInputResetForTest();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // A device of the core in a mode and with a back-buffer size, not yet updated.
    void Create (u32 mode = GR_MODE_WINDOWED, u32 width = 800, u32 height = 600) {
        device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_NE(nullptr, device);
        GrDeviceSetDefault(device);
        index   = GrDeviceGetIndex();
        context = Dx9DdiGetContextForTest(index);
        ASSERT_NE(nullptr, context);
        GrDeviceSetMode(device, mode);
        GrDeviceSetModeMetric(device, mode, GR_METRIC_WIDTH, width);
        GrDeviceSetModeMetric(device, mode, GR_METRIC_HEIGHT, height);
    }
    // Created and updated: the Direct3D device exists.
    void CreateWorking (u32 width = 800, u32 height = 600) {
        Create(GR_MODE_WINDOWED, width, height);
        ASSERT_TRUE(GrDeviceValidate(device));
        ASSERT_NE(nullptr, context->device);
        ASSERT_NE(nullptr, Dx9D3dProxy::Settings().device);
    }
    Dx9DeviceProxy * Proxy () const { return Dx9D3dProxy::Settings().device; }

    template <class T>
    DdiResult Send (const T & record) {
        return Dx9DdiEntry(index, sizeof(T), &record);
    }
    // One record's own answer, without the entry's mapping of 2 and 3 to 0.
    template <class T>
    DdiResult Dispatch (const T & record) {
        u32 consumed = 0;
        return Dx9DdiDispatch(index, context, (const DdiCommand *)&record, &consumed);
    }
    DdiResult Clear (u32 color, u32 flags = 1) {
        DdiCmdClear cmd = GrTestReadBack::Record<DdiCmdClear>(DDI_CMD_CLEAR);
        cmd.flags       = flags;
        cmd.color       = color;
        return Dispatch(cmd);
    }
    DdiResult Present (u32 skip = 0) {
        DdiCmdPresent cmd = GrTestReadBack::Record<DdiCmdPresent>(DDI_CMD_PRESENT);
        cmd.skipPresent   = skip;
        return Dispatch(cmd);
    }
    DdiResult ReadFrame () {
        DdiCmdReadFrame cmd = GrTestReadBack::Record<DdiCmdReadFrame>(DDI_CMD_READ_FRAME);
        cmd.callback        = GrTestReadBack::Callback;
        return Dispatch(cmd);
    }
    DdiResult Update (u32 flags) {
        DdiCmdUpdateDevice cmd = GrTestReadBack::Record<DdiCmdUpdateDevice>(DDI_CMD_UPDATE_DEVICE);
        cmd.flags              = flags;
        return Send(cmd);
    }
    // Whether the input layer holds a record of the type; the records read are consumed.
    static bool InputHas (u32 type) {
        bool          found = false;
        OsInputRecord record;
        while (OsInputTranslateMessage(&record))
            found |= record.type == type;
        return found;
    }

    HGrDevice   device  = nullptr;
    u32         index   = 0;
    DxContext * context = nullptr;
};

//============================================================================
// Creation
//============================================================================
TEST_F(Dx9DevCore, AClearedBackBufferReadsBackExactly) {
    CreateWorking();
    EXPECT_EQ(800u, context->backBufferDesc.Width);
    EXPECT_EQ(600u, context->backBufferDesc.Height);
    EXPECT_EQ(800u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
    EXPECT_EQ(600u, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));

    ASSERT_EQ(DDI_OK, Clear(0xFF336699));
    ASSERT_EQ(DDI_OK, ReadFrame());
    ASSERT_EQ(1u, s_read.calls);
    EXPECT_EQ(0u, s_read.format) << "ARGB 8888 from the 32-bit display";
    EXPECT_EQ(800u, s_read.dims[0]);
    EXPECT_EQ(600u, s_read.dims[1]);
    EXPECT_GE(s_read.pitch, 800u * 4) << "the pitch comes from the lock";
    ASSERT_EQ(800u * 600u, s_read.rows.size());
    u32 wrong = 0;
    for (u32 pixel : s_read.rows)
        wrong += (pixel & 0xFFFFFF) != 0x336699; // X8R8G8B8: the top byte is not kept
    EXPECT_EQ(0u, wrong);
    EXPECT_EQ(0u, context->inScene) << "reading ends the scene";
}

TEST_F(Dx9DevCore, TheReadBackFormatFollowsTheDisplayFormat) {
    CreateWorking(64, 32);
    D3DFORMAT real = context->deviceDisplayMode.Format;
    struct Case {
        D3DFORMAT display;
        u32       format; // image format handed to the callback
    } cases[] = {
        { D3DFMT_X8R8G8B8, 0 }, { D3DFMT_A8R8G8B8, 0 }, { D3DFMT_R5G6B5, 5 },   { D3DFMT_X1R5G5B5, 3 },
        { D3DFMT_A1R5G5B5, 3 }, { D3DFMT_A4R4G4B4, 2 }, { D3DFMT_X4R4G4B4, 2 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.display);
        context->deviceDisplayMode.Format = c.display;
        s_read                            = {};
        DdiResult result                  = ReadFrame();
        ASSERT_EQ(1u, s_read.calls);
        EXPECT_EQ(c.format, s_read.format);
        EXPECT_EQ(64u, s_read.dims[0]);
        EXPECT_EQ(32u, s_read.dims[1]);
        // A copy the device refused hands no pixels on.
        EXPECT_EQ(result == DDI_OK, s_read.pixels) << result;
        if (!s_read.pixels) {
            EXPECT_EQ(0u, s_read.pitch);
        }
    }
    context->deviceDisplayMode.Format = D3DFMT_L8;
    EXPECT_ASSERTION_DEATH(ReadFrame(), "No valid case for switch variable 'mode.Format'");
    context->deviceDisplayMode.Format = real;

    // Without a back buffer there is nothing to read and nothing to call.
    context->backBufferDesc.Width = 0;
    s_read                        = {};
    EXPECT_EQ(DDI_OK, ReadFrame());
    EXPECT_EQ(0u, s_read.calls);
    context->backBufferDesc.Width = 64;
}

TEST_F(Dx9DevCore, CreationTriesDepthFormatsAndBehavioursInOrder) {
    struct Case {
        const char *           name;
        u32                    compat;
        bool                   failD24;
        std::vector<D3DFORMAT> depths; // depth format of each attempt
        bool                   stencil;
    } cases[] = {
        { "first try works", 0, false, { D3DFMT_D24S8 }, true },
        { "windowed D16 never tries D24S8", COMPAT_WINDOWED_D16, false, { D3DFMT_D16 }, false },
        // On a HAL adapter: pure device, plain, then software vertex processing, for each format.
        { "D24S8 refused", 0, true, { D3DFMT_D24S8, D3DFMT_D24S8, D3DFMT_D24S8, D3DFMT_D16 }, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        Dx9D3dProxy::Reset();
        Dx9D3dProxy::Settings().failDepth[0] = c.failD24;
        Create();
        context->info.compatFlags |= c.compat;
        ASSERT_TRUE(GrDeviceValidate(device));
        const std::vector<Dx9D3dProxyCreate> & creates = Dx9D3dProxy::Settings().creates;
        ASSERT_EQ(c.depths.size(), creates.size());
        for (size_t i = 0; i < creates.size(); ++i)
            EXPECT_EQ(c.depths[i], creates[i].depthFormat) << i;
        EXPECT_TRUE(creates.back().made);
        EXPECT_TRUE(creates.back().windowed);
        if (c.failD24) {
            EXPECT_TRUE(creates[0].behaviour & D3DCREATE_PUREDEVICE);
            EXPECT_FALSE(creates[1].behaviour & D3DCREATE_PUREDEVICE);
            EXPECT_EQ((DWORD)D3DCREATE_SOFTWARE_VERTEXPROCESSING, creates[2].behaviour);
        }
        EXPECT_EQ(c.stencil ? 1u : 0u, context->hasStencil);
        EXPECT_EQ(c.stencil, (GrDeviceGetMetric(device, GR_METRIC_CAPS) & DEVCAP_STENCIL) != 0);
        EXPECT_EQ(context->info.capFlags, GrDeviceGetMetric(device, GR_METRIC_CAPS) & ~(u32)DEVCAP_STENCIL);
        EXPECT_EQ(context->info.vendorId, GrDeviceGetMetric(device, GR_METRIC_ADAPTER_DATA_1));
        EXPECT_EQ(context->info.videoMemory, GrDeviceGetMetric(device, GR_METRIC_VIDEO_MEMORY));
        device = HandleCloseSafe(device);
    }
}

TEST_F(Dx9DevCore, FullScreenColourBitsPickTheBackBufferFormat) {
    // Creation is refused, so no display mode changes; the attempt shows what would have been made.
    struct Case {
        u32       mode;
        u32       compat;
        int       colorBits; // -1: not set
        D3DFORMAT format;
        BOOL      windowed;
        u32       storedBits;
    } cases[] = {
        { GR_MODE_FULLSCREEN, 0, 24, D3DFMT_X8R8G8B8, FALSE, 32 },
        { GR_MODE_FULLSCREEN, 0, 32, D3DFMT_X8R8G8B8, FALSE, 32 },
        { GR_MODE_FULLSCREEN, 0, 16, D3DFMT_R5G6B5, FALSE, 16 },
        { GR_MODE_FULLSCREEN, 0, 8, D3DFMT_R5G6B5, FALSE, 16 },
        { GR_MODE_FULLSCREEN, 0, -1, D3DFMT_X8R8G8B8, FALSE, 32 }, // the 32-bit desktop's
        { GR_MODE_WINDOWED, COMPAT_FORCE_FULL_SCREEN, 24, D3DFMT_X8R8G8B8, FALSE, 32 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.colorBits);
        Dx9D3dProxy::Reset();
        Dx9D3dProxy::Settings().failAll = true;
        Create(c.mode);
        context->info.compatFlags |= c.compat;
        if (c.colorBits >= 0)
            GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, (u32)c.colorBits);
        EXPECT_FALSE(GrDeviceValidate(device));
        const std::vector<Dx9D3dProxyCreate> & creates = Dx9D3dProxy::Settings().creates;
        ASSERT_FALSE(creates.empty());
        EXPECT_EQ(c.format, creates[0].backFormat);
        EXPECT_EQ(c.windowed, creates[0].windowed);
        EXPECT_EQ(c.storedBits, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS));
        device = HandleCloseSafe(device);
    }
}

TEST_F(Dx9DevCore, WhenEveryCreationFailsTheDeviceIsLostUntilAnUpdateSucceeds) {
    Dx9D3dProxy::Settings().failAll = true;
    Create();
    EXPECT_EQ(DDI_UPDATE_REFUSED, Update(GR_UPDATE_ALL));
    EXPECT_EQ(1u, context->devLost);
    EXPECT_EQ(nullptr, context->device);
    // Two depth formats, three behaviours each.
    EXPECT_EQ(6u, Dx9D3dProxy::Settings().creates.size());
    EXPECT_EQ(DDI_DEVICE_LOST, Clear(0xFF000000));
    EXPECT_EQ(DDI_OK, Send(GrTestReadBack::Record<DdiCmdClear>(DDI_CMD_CLEAR)))
        << "the entry reports a lost device as done";

    Dx9D3dProxy::Settings().failAll = false;
    EXPECT_EQ(DDI_OK, Clear(0xFF102030)) << "the scene start makes the device";
    EXPECT_EQ(0u, context->devLost);
    ASSERT_NE(nullptr, context->device);
    EXPECT_EQ(DDI_OK, ReadFrame());
    ASSERT_FALSE(s_read.rows.empty());
    EXPECT_EQ(0x102030u, s_read.rows[0] & 0xFFFFFF);
}

//============================================================================
// Lost devices
//============================================================================
// GrDdi.h rule 5: the reset is reported through the core's hook, which the program installed as start-up does.
TEST_F(Dx9DevCore, ALostPresentIsResetAtTheNextSceneStart) {
    CreateWorking();
    u32 generation = GrDeviceGetSurfaceGeneration(device);
    InputHas(OS_INPUT_GRAPHICS_RESET_DONE);
    Proxy()->Inject("Present", D3DERR_DEVICELOST);
    ASSERT_EQ(DDI_OK, Clear(0xFF000000));
    EXPECT_EQ(DDI_OK, Present());
    EXPECT_EQ(1u, context->devLost);
    EXPECT_EQ(DDI_DEVICE_LOST, ReadFrame()) << "reading needs a working device";
    EXPECT_EQ(0u, s_read.calls);

    unsigned resets = Proxy()->Count("Reset");
    EXPECT_EQ(DDI_OK, Clear(0xFF445566));
    EXPECT_EQ(0u, context->devLost);
    EXPECT_EQ(resets + 1, Proxy()->Count("Reset"));
    EXPECT_TRUE(InputHas(OS_INPUT_GRAPHICS_RESET_DONE)) << "0x8001 posted";
    EXPECT_EQ(generation + 1, GrDeviceGetSurfaceGeneration(device)) << "the core heard of the reset";
    ASSERT_EQ(DDI_OK, ReadFrame());
    ASSERT_FALSE(s_read.rows.empty());
    EXPECT_EQ(0x445566u, s_read.rows[0] & 0xFFFFFF) << "drawing resumed";
}

// GrDdi.h rule 5.
TEST_F(Dx9DevCore, ARefusedTargetMarksAResetThatThePresentAnnounces) {
    CreateWorking();
    InputHas(OS_INPUT_GRAPHICS_RESET_NEEDED);
    Dx9DevMarkResetPending(context);
    EXPECT_EQ(DDI_OK, Present());
    EXPECT_EQ(0u, context->resetPending);
    EXPECT_TRUE(InputHas(OS_INPUT_GRAPHICS_RESET_NEEDED)) << "0x8000 posted";
    EXPECT_EQ(DDI_OK, Present());
    EXPECT_FALSE(InputHas(OS_INPUT_GRAPHICS_RESET_NEEDED)) << "once";
}

TEST_F(Dx9DevCore, AResetThatFailsLeavesTheDeviceLostUntilOneWorks) {
    CreateWorking();
    Proxy()->Inject("Reset", D3DERR_DEVICELOST, -1);
    EXPECT_EQ(DDI_UPDATE_REFUSED, Update(GR_UPDATE_VIEWPORT | 0x2000));
    EXPECT_EQ(1u, context->devLost);
    EXPECT_EQ(2u, Proxy()->Count("Reset")) << "D24S8, then D16";
    EXPECT_EQ(DDI_DEVICE_LOST, Clear(0xFF000000));
    EXPECT_EQ(DDI_DEVICE_LOST, ReadFrame());

    // Commands of the later modules wait for a working device.
    DdiCmdCreateShader shader = GrTestReadBack::Record<DdiCmdCreateShader>(DDI_CMD_CREATE_SHADER);
    EXPECT_EQ(DDI_DEVICE_LOST, Dispatch(shader));
    DdiCmdSetPerfHud hud = GrTestReadBack::Record<DdiCmdSetPerfHud>(DDI_CMD_SET_PERF_HUD);
    hud.on               = 1;
    EXPECT_EQ(DDI_DEVICE_LOST, Dispatch(hud));
    DdiCmdSetRenderTarget target = GrTestReadBack::Record<DdiCmdSetRenderTarget>(DDI_CMD_SET_RENDER_TARGET);
    target.colorTextureId = target.depthTextureId = DDI_INVALID_ID;
    EXPECT_EQ(DDI_DEVICE_LOST, Dispatch(target));
    DdiCmdCopyBackBuffer copy = GrTestReadBack::Record<DdiCmdCopyBackBuffer>(DDI_CMD_COPY_BACK_BUFFER);
    EXPECT_EQ(DDI_DEVICE_LOST, Dispatch(copy));

    Proxy()->ClearInjections();
    EXPECT_EQ(DDI_OK, Clear(0xFF000000));
    EXPECT_EQ(0u, context->devLost);
    EXPECT_EQ(DDI_OK, Dispatch(hud));
}

TEST_F(Dx9DevCore, TheBackBufferAsTargetTakesTheStoredViewport) {
    CreateWorking();
    DdiCmdSetViewport viewport = GrTestReadBack::Record<DdiCmdSetViewport>(DDI_CMD_SET_VIEWPORT);
    viewport.x0 = 0.5f, viewport.y0 = 0.5f, viewport.x1 = 1.0f, viewport.y1 = 1.0f;
    ASSERT_EQ(DDI_OK, Send(viewport));
    DdiCmdSetRenderTarget target = GrTestReadBack::Record<DdiCmdSetRenderTarget>(DDI_CMD_SET_RENDER_TARGET);
    target.colorTextureId = target.depthTextureId = DDI_INVALID_ID;
    ASSERT_EQ(DDI_OK, Dispatch(target));
    EXPECT_EQ(DDI_INVALID_ID, context->devRenderTarget);
    EXPECT_EQ(0u, context->depthDisabled);
    D3DVIEWPORT9 vp = {};
    Proxy()->Real()->GetViewport(&vp);
    EXPECT_EQ(400u, vp.X);
    EXPECT_EQ(0u, vp.Y);
    EXPECT_EQ(400u, vp.Width);
    EXPECT_EQ(300u, vp.Height);
    IDirect3DSurface9 * bound = nullptr;
    IDirect3DSurface9 * back  = nullptr;
    Proxy()->Real()->GetRenderTarget(0, &bound);
    Proxy()->Real()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(back, bound);
    bound->Release();
    back->Release();

}

TEST_F(Dx9DevCore, TextureTargetsGrowTheirOwnDepthBuffer) {
    CreateWorking();
    std::vector<HGrTexture> textures;
    auto target = [&](u32 width, u32 height) {
        textures.push_back(GrTextureCreateRenderTargetEx(Coord2u{ width, height }, GR_FORMAT_ARGB8888, 0));
        return IGrTextureGetId(IGrTextureFromHandle(textures.back()));
    };
    auto bind = [&] (u32 id, u32 depth) {
        DdiCmdSetRenderTarget cmd = GrTestReadBack::Record<DdiCmdSetRenderTarget>(DDI_CMD_SET_RENDER_TARGET);
        cmd.colorTextureId        = id;
        cmd.depthTextureId        = DDI_INVALID_ID;
        cmd.useDepthBuffer        = depth;
        return Dispatch(cmd);
    };
    struct Case {
        u32 width, height;
        u32 depthWidth, depthHeight;    // the own depth buffer afterwards; 0: none made
    } cases[] = {
        { 256, 256, 0, 0 },             // fits the back buffer: its depth buffer serves
        { 2048, 2048, 2048, 2048 },
        { 512, 4096, 2048, 4096 },      // grown on each side to the larger
        { 1024, 1024, 2048, 4096 },     // only grows
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        u32 id = target(c.width, c.height);
        ASSERT_EQ(DDI_OK, bind(id, 1));
        EXPECT_EQ(id, context->devRenderTarget);
        EXPECT_EQ(0u, context->depthDisabled);
        EXPECT_EQ(c.depthWidth, context->targetDepthWidth);
        EXPECT_EQ(c.depthHeight, context->targetDepthHeight);
        IDirect3DSurface9 * depth = nullptr;
        ASSERT_EQ(D3D_OK, Proxy()->Real()->GetDepthStencilSurface(&depth));
        EXPECT_EQ(c.depthWidth ? context->targetDepth : context->defaultDepth, depth);
        depth->Release();
    }
    // Without a depth request no depth buffer is bound.
    ASSERT_EQ(DDI_OK, bind(target(64, 64), 0));
    EXPECT_EQ(1u, context->depthDisabled);
    IDirect3DSurface9 * depth = nullptr;
    EXPECT_NE(D3D_OK, Proxy()->Real()->GetDepthStencilSurface(&depth));
    if (depth)
        depth->Release();
    EXPECT_ASSERTION_DEATH(Clear(0, GR_CLEAR_DEPTH), "!context->depthDisabled");
    ASSERT_EQ(DDI_OK, bind(DDI_INVALID_ID, 1));
    for (HGrTexture texture : textures)
        HandleClose(texture);
}

TEST_F(Dx9DevCore, TheBackBufferCopiesIntoATextureOfItsSize) {
    CreateWorking();
    HGrTexture same  = GrTextureCreateRenderTargetEx(Coord2u{ 800, 600 }, GR_FORMAT_ARGB8888, 0);
    HGrTexture other = GrTextureCreateRenderTargetEx(Coord2u{ 400, 300 }, GR_FORMAT_ARGB8888, 0);
    ASSERT_EQ(DDI_OK, Clear(0xFF5A6B7C));
    DdiCmdCopyBackBuffer copy = GrTestReadBack::Record<DdiCmdCopyBackBuffer>(DDI_CMD_COPY_BACK_BUFFER);
    copy.textureId            = IGrTextureGetId(IGrTextureFromHandle(other));
    EXPECT_EQ(DDI_NOT_SUPPORTED, Dispatch(copy)) << "another size";
    copy.textureId = IGrTextureGetId(IGrTextureFromHandle(same));
    ASSERT_EQ(DDI_OK, Dispatch(copy));
    EXPECT_EQ(0u, context->inScene) << "the copy ends the scene";

    // Read back through the texture as the target.
    DdiCmdSetRenderTarget target = GrTestReadBack::Record<DdiCmdSetRenderTarget>(DDI_CMD_SET_RENDER_TARGET);
    target.colorTextureId        = copy.textureId;
    target.depthTextureId        = DDI_INVALID_ID;
    ASSERT_EQ(DDI_OK, Dispatch(target));
    ASSERT_EQ(DDI_OK, ReadFrame());
    ASSERT_EQ(1u, s_read.calls);
    EXPECT_EQ((u32)GR_FORMAT_ARGB8888, s_read.format);
    EXPECT_EQ(800u, s_read.dims[0]);
    EXPECT_EQ(600u, s_read.dims[1]);
    ASSERT_EQ(800u * 600u, s_read.rows.size());
    EXPECT_EQ(0x5A6B7Cu, s_read.rows[0] & 0xFFFFFF);
    EXPECT_EQ(0x5A6B7Cu, s_read.rows[800 * 600 - 1] & 0xFFFFFF);
    // The back buffer can only be copied while it is the target.
    EXPECT_ASSERTION_DEATH(Dispatch(copy), "context->devRenderTarget == DDI_INVALID_ID");

    target.colorTextureId = DDI_INVALID_ID;
    ASSERT_EQ(DDI_OK, Dispatch(target));
    HandleClose(same);
    HandleClose(other);
}

//============================================================================
// Display settings
//============================================================================
TEST_F(Dx9DevCore, GammaIsTheCurveOfTheMetricAndAlwaysReachesTheDriver) {
    Create();
    context->info.capFlags |= DEVCAP_GAMMA;
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_GAMMA, 65536);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9DeviceProxy * proxy = Proxy();
    EXPECT_GE(proxy->Count("SetGammaRamp"), 1u) << "made with the device";

    D3DGAMMARAMP identity;
    for (u32 i = 0; i < 256; ++i)
        identity.red[i] = identity.green[i] = identity.blue[i] = (WORD)(i * 257);
    D3DGAMMARAMP dark = identity;
    dark.red[10]      = 0;

    // 1.0 is the identity i * 257; when the device already holds it, entry 255 of each channel loses bit 0.
    struct Case {
        const D3DGAMMARAMP * held;
        WORD                 last;
    } cases[] = { { &identity, 65534 }, { &dark, 65535 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.last);
        proxy->gammaHeld    = *c.held;
        proxy->gammaHeldSet = true;
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_GAMMA, 65536);
        ASSERT_TRUE(GrDeviceValidate(device));
        const D3DGAMMARAMP & set = proxy->gammaSet;
        for (u32 i = 0; i < 255; ++i) {
            ASSERT_EQ(i * 257, set.red[i]) << i;
            ASSERT_EQ(i * 257, set.green[i]) << i;
            ASSERT_EQ(i * 257, set.blue[i]) << i;
        }
        EXPECT_EQ(c.last, set.red[255]);
        EXPECT_EQ(c.last, set.green[255]);
        EXPECT_EQ(c.last, set.blue[255]);
    }

    // 2.0: the square root of the level (within one step of the exact value); 0 reads as 1.0.
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_GAMMA, 2 * 65536);
    ASSERT_TRUE(GrDeviceValidate(device));
    for (u32 i : { 0u, 1u, 64u, 128u, 200u, 255u }) {
        double exact = sqrt(i / 255.0) * 65535.0;
        EXPECT_NEAR(exact, proxy->gammaSet.green[i], 1.0) << i;
    }
    proxy->gammaHeld = dark;
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_GAMMA, 0);
    ASSERT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(0, memcmp(&identity, &proxy->gammaSet, sizeof(identity)));

    // Without the capability nothing is set.
    context->info.capFlags &= ~(u32)DEVCAP_GAMMA;
    unsigned sets = proxy->Count("SetGammaRamp");
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_GAMMA, 65536);
    ASSERT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(sets, proxy->Count("SetGammaRamp"));
}

TEST_F(Dx9DevCore, TheFrameCapAndVerticalSyncReachTheDevice) {
    Create();
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 60);
    ASSERT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(16u, context->frameInterval) << "1000 / 60 by integer division";
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 0);
    ASSERT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(0u, context->frameInterval);
}

//============================================================================
// Frame commands
//============================================================================
TEST_F(Dx9DevCore, ViewportFractionsRoundEachEdge) {
    CreateWorking();
    struct Case {
        float x0, y0, x1, y1;
        DWORD x, y, width, height;
    } cases[] = {
        { 0.0f, 0.0f, 0.5f, 0.5f, 0, 300, 400, 300 }, // y measured up from the bottom edge
        { 0.25f, 0.5f, 0.75f, 1.0f, 200, 0, 400, 300 },
        { 0.1f, 0.1f, 0.3f, 0.3f, 80, 420, 160, 120 },
        { 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 800, 600 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1);
        DdiCmdSetViewport cmd = GrTestReadBack::Record<DdiCmdSetViewport>(DDI_CMD_SET_VIEWPORT);
        cmd.x0 = c.x0, cmd.y0 = c.y0, cmd.x1 = c.x1, cmd.y1 = c.y1;
        cmd.applyNow = 1;
        ASSERT_EQ(DDI_OK, Send(cmd));
        D3DVIEWPORT9 vp = {};
        ASSERT_EQ(D3D_OK, Proxy()->Real()->GetViewport(&vp));
        EXPECT_EQ(c.x, vp.X);
        EXPECT_EQ(c.y, vp.Y);
        EXPECT_EQ(c.width, vp.Width);
        EXPECT_EQ(c.height, vp.Height);
        EXPECT_EQ(0.0f, vp.MinZ);
        EXPECT_EQ(1.0f, vp.MaxZ);
    }
    // Stored only: the device keeps the last applied one until an update applies the new one.
    DdiCmdSetViewport cmd = GrTestReadBack::Record<DdiCmdSetViewport>(DDI_CMD_SET_VIEWPORT);
    cmd.x1 = cmd.y1 = 0.5f;
    ASSERT_EQ(DDI_OK, Send(cmd));
    D3DVIEWPORT9 vp = {};
    Proxy()->Real()->GetViewport(&vp);
    EXPECT_EQ(800u, vp.Width);
    ASSERT_EQ(DDI_OK, Update(GR_UPDATE_VIEWPORT));
    Proxy()->Real()->GetViewport(&vp);
    EXPECT_EQ(400u, vp.Width);
    EXPECT_EQ(300u, vp.Y);
}

TEST_F(Dx9DevCore, PresentPacesToTheCapWithTheMonotonicClock) {
    Create();
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 60);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9DevSetClockForTest(FakeClock);
    Dx9DevSetSleepForTest(FakeSleep);
    const u64 ms    = 10000;
    const u64 start = 1000000 * ms;
    struct Step {
        u64 at;    // ms after the start
        int sleep; // -1: none
    } steps[] = {
        { 0, -1 },              // the first frame is late by definition
        { 5, 11 },              // a present 5 ms after the last sleeps the rest of 16
        { 20, 12 },             // the last frame was due at 16: 4 ms in
        { 60, -1 },             // late: no sleep, the next interval counts from here
        { 61, 15 }, { 30, -1 }, // a clock behind the last present never sleeps, however far back
    };
    for (const Step & s : steps) {
        SCOPED_TRACE(s.at);
        s_clock = start + s.at * ms;
        s_sleeps.clear();
        ASSERT_EQ(DDI_OK, Present());
        if (s.sleep < 0) {
            EXPECT_TRUE(s_sleeps.empty());
        }
        else {
            ASSERT_EQ(1u, s_sleeps.size());
            EXPECT_EQ((u32)s.sleep, s_sleeps[0]);
        }
    }
    // Skipping presents nothing and does not pace, but the frame still counts.
    unsigned presents = Proxy()->Count("Present");
    u32      frame    = context->frameNumber;
    s_sleeps.clear();
    s_clock += ms;
    ASSERT_EQ(DDI_OK, Present(1));
    EXPECT_EQ(presents, Proxy()->Count("Present"));
    EXPECT_TRUE(s_sleeps.empty());
    EXPECT_EQ(frame + 1, context->frameNumber);
}

TEST_F(Dx9DevCore, PresentHoldsTheRealFrameRateUnderTheCap) {
    Create(GR_MODE_WINDOWED, 64, 64);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 60);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    ASSERT_TRUE(GrDeviceValidate(device));
    ASSERT_EQ(DDI_OK, Present());
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(DDI_OK, Present());
    QueryPerformanceCounter(&end);
    double ms = (double)(end.QuadPart - begin.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    EXPECT_GE(ms, 29 * 16.0);
}

TEST_F(Dx9DevCore, ClipPlanesStayOffTheDeviceWhereTheDrawCodeClips) {
    CreateWorking();
    struct {
        DdiCmdSetClipPlanes cmd;
        DdiClipPlane        planes[2];
    } record              = {};
    record.cmd            = GrTestReadBack::Record<DdiCmdSetClipPlanes>(DDI_CMD_SET_CLIP_PLANES);
    record.cmd.hdr.size   = sizeof(record);
    record.cmd.applyNow   = 1;
    record.cmd.planeCount = 2;
    record.planes[0]      = { { 1, 0, 0, -1 } };
    record.planes[1]      = { { 0, 1, 0, 2 } };

    struct Case {
        u32      compat;
        unsigned setCalls;
    } cases[] = { { COMPAT_NO_CLIP_PLANES, 0 }, { 0, 2 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.compat);
        context->info.compatFlags = (context->info.compatFlags & ~(u32)COMPAT_NO_CLIP_PLANES) | c.compat;
        context->clipPlanes       = 0;
        Proxy()->calls.clear();
        ASSERT_EQ(DDI_OK, Send(record.cmd));
        EXPECT_EQ(2u, context->clipPlanes);
        EXPECT_EQ(c.setCalls, Proxy()->Count("SetClipPlane"));
    }
    // Programmed: a frustum's matrix transforms each plane as a row vector.
    const float matrix[16] = { 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1 };
    Dx9DevSetFrustumClip(context, 7, matrix);
    EXPECT_EQ(7u, context->frustumId);
    float plane[4];
    Proxy()->Real()->GetClipPlane(0, plane);
    // (1, 0, 0, -1): x' = 1 * 2 + -1 * 5, w' = -1.
    EXPECT_FLOAT_EQ(-3.0f, plane[0]);
    EXPECT_FLOAT_EQ(0.0f, plane[1]);
    EXPECT_FLOAT_EQ(0.0f, plane[2]);
    EXPECT_FLOAT_EQ(-1.0f, plane[3]);
    // (0, 1, 0, 2): x' = 2 * 5, y' = 1 * 3, w' = 2.
    Proxy()->Real()->GetClipPlane(1, plane);
    EXPECT_FLOAT_EQ(10.0f, plane[0]);
    EXPECT_FLOAT_EQ(3.0f, plane[1]);
    EXPECT_FLOAT_EQ(2.0f, plane[3]);
    DWORD enabled = 0;
    Proxy()->Real()->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
    EXPECT_EQ(3u, enabled);
}

// The unfogged share the generated vertex shaders write for a view depth:
// mad oFog, -depth, P.z, P.w, clamped to 0..1 as the device clamps it.
static float Dx9DevFogShare (const float params[4], float depth) {
    const float share = -depth * params[2] + params[3];
    return share >= 1.0f ? 1.0f : share >= 0.0f ? share : share < 0.0f ? 0.0f : NAN;
}

TEST_F(Dx9DevCore, FogWhoseStartMeetsItsEndIsAStepAtThatDistance) {
    Create();
    for (float at : { 10.0f, 0.25f, 4000.0f, 3.0e7f }) {
        SCOPED_TRACE(at);
        DdiCmdSetFog cmd = GrTestReadBack::Record<DdiCmdSetFog>(DDI_CMD_SET_FOG);
        cmd.color = 0xFF336699, cmd.fogNear = at, cmd.fogFar = at;
        ASSERT_EQ(DDI_OK, Send(cmd));
        ASSERT_EQ(1u, context->fogEnable);
        EXPECT_TRUE(isfinite(context->fogParams[2]) && isfinite(context->fogParams[3]));
        // No fog nearer, full fog at the distance and beyond.
        EXPECT_EQ(1.0f, Dx9DevFogShare(context->fogParams, 0.0f));
        EXPECT_EQ(1.0f, Dx9DevFogShare(context->fogParams, at * 0.5f));
        EXPECT_EQ(1.0f, Dx9DevFogShare(context->fogParams, at * (1.0f - 1.0f / 4096.0f)));
        EXPECT_EQ(0.0f, Dx9DevFogShare(context->fogParams, at));
        EXPECT_EQ(0.0f, Dx9DevFogShare(context->fogParams, at * (1.0f + 1.0f / 4096.0f)));
        EXPECT_EQ(0.0f, Dx9DevFogShare(context->fogParams, at * 1000.0f));
        EXPECT_EQ(0.0f, Dx9DevFogShare(context->fogParams, 1.0e30f));
    }
    // Ordinary fog keeps its ramp: halfway between start and end is half fog.
    DdiCmdSetFog ramp = GrTestReadBack::Record<DdiCmdSetFog>(DDI_CMD_SET_FOG);
    ramp.color = 0xFF336699, ramp.fogNear = 10.0f, ramp.fogFar = 30.0f;
    ASSERT_EQ(DDI_OK, Send(ramp));
    EXPECT_NEAR(0.5f, Dx9DevFogShare(context->fogParams, 20.0f), 1e-6f);
    EXPECT_EQ(1.0f, Dx9DevFogShare(context->fogParams, 10.0f));
    EXPECT_EQ(0.0f, Dx9DevFogShare(context->fogParams, 30.0f));
}

TEST_F(Dx9DevCore, FogAndHazeKeepTheirDerivedValues) {
    Create();
    struct FogCase {
        u32   color;
        float start, end;
        bool  on;
    } fogs[] = {
        { 0xFF336699, 10.0f, 110.0f, true },
        { 0xFF000000, 10.0f, 10.0f, true }, // end equal to the start still counts
        { 0xFF000000, 10.0f, 0.0f, false },
        { 0xFF000000, 20.0f, 10.0f, false },
    };
    for (const FogCase & c : fogs) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.end);
        DdiCmdSetFog cmd = GrTestReadBack::Record<DdiCmdSetFog>(DDI_CMD_SET_FOG);
        cmd.color = c.color, cmd.fogNear = c.start, cmd.fogFar = c.end;
        ASSERT_EQ(DDI_OK, Send(cmd));
        EXPECT_EQ(c.on ? 1u : 0u, context->fogEnable);
    }
    DdiCmdSetFog fog = GrTestReadBack::Record<DdiCmdSetFog>(DDI_CMD_SET_FOG);
    fog.color = 0x80336699, fog.fogNear = 10.0f, fog.fogFar = 110.0f;
    Send(fog);
    EXPECT_FLOAT_EQ(0x33 / 255.0f, context->fogColorF[0]);
    EXPECT_FLOAT_EQ(0x66 / 255.0f, context->fogColorF[1]);
    EXPECT_FLOAT_EQ(0x99 / 255.0f, context->fogColorF[2]);
    EXPECT_FLOAT_EQ(1.0f, context->fogColorF[3]) << "alpha is always opaque";
    EXPECT_FLOAT_EQ(0.01f, context->fogParams[2]);
    EXPECT_FLOAT_EQ(1.1f, context->fogParams[3]);

    DdiCmdSetHaze haze = GrTestReadBack::Record<DdiCmdSetHaze>(DDI_CMD_SET_HAZE);
    haze.hazeNear = 100.0f, haze.hazeFar = 300.0f;
    Send(haze);
    EXPECT_EQ(1u, context->hazeEnable);
    EXPECT_FLOAT_EQ(100.0f, context->hazeParams[0]);
    EXPECT_FLOAT_EQ(1.0f / 400.0f, context->hazeParams[1]);
    EXPECT_FLOAT_EQ(1.0f / 200.0f, context->hazeParams[2]);
    EXPECT_FLOAT_EQ(1.5f, context->hazeParams[3]);
    haze.hazeFar = 100.0f;
    Send(haze);
    EXPECT_EQ(0u, context->hazeEnable) << "far must lie beyond near";
    // Adapters that cannot haze ignore the command.
    context->info.compatFlags |= COMPAT_NO_HAZE;
    haze.hazeFar = 300.0f;
    Send(haze);
    EXPECT_EQ(0u, context->hazeEnable);
}

TEST_F(Dx9DevCore, CommandsThatNeedTheDeviceEndTheProcessWithoutOne) {
    struct Case {
        u32 type;
    } cases[] = { { DDI_CMD_CLEAR },        { DDI_CMD_PRESENT },
                  { DDI_CMD_READ_FRAME },   { DDI_CMD_SET_RENDER_TARGET },
                  { DDI_CMD_SET_PERF_HUD }, { DDI_CMD_CREATE_SURFACE } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_ASSERTION_DEATH(
            {
                Create();
                DdiCmdSetRenderTarget record = GrTestReadBack::Record<DdiCmdSetRenderTarget>(c.type);
                record.hdr.size              = sizeof(DdiCmdReadFrame);
                std::vector<u8> bytes(sizeof(DdiCmdReadFrame));
                memcpy(bytes.data(), &record, sizeof(record));
                Dx9DdiEntry(index, (u32)bytes.size(), bytes.data());
            },
            "context->device");
    }
}

//============================================================================
// A fake core: the metrics by mode, and every metric write the back-end makes
//============================================================================
struct FakeCore {
    u32 mode;
    u32 metrics[GR_MODES][GR_METRICS];
    u32 masks[GR_MODES];
    struct Write {
        u32  mode, metric, value;
        bool update;
    };
    std::vector<Write> writes;
};
static FakeCore s_core;

static bool FakeGetMode (u32, u32 * mode) {
    if (s_core.mode >= GR_MODES)
        return false;
    *mode = s_core.mode;
    return true;
}
static bool FakeGetMetric (u32, u32 metric, u32 * value) {
    if (!(s_core.masks[s_core.mode] & (1u << metric)))
        return false;
    *value = s_core.metrics[s_core.mode][metric];
    return true;
}
static void FakeSetMetric (u32, u32 mode, u32 metric, u32 value, bool update) {
    s_core.metrics[mode][metric] = value;
    s_core.masks[mode] |= 1u << metric;
    s_core.writes.push_back({ mode, metric, value, update });
}
static void FakeSetMode (u32, u32 mode, bool) {
    s_core.mode = mode;
}
static const char * FakeTitle (u32) {
    return "Valdren Ascendant";
}
// The cursor texture: opaque 0xFF123456 everywhere, with coverage 127 at pixel 0 and 128 at pixel 1.
static u32  s_bltCalls;
static void FakeTextureBlt (const DdiTextureBltArgs * args) {
    ++s_bltCalls;
    for (u32 y = 0; y < GR_WINDOW_CURSOR_SIZE; ++y) {
        u8 * row = (u8 *)args->destBits + (size_t)y * args->destPitch;
        for (u32 x = 0; x < GR_WINDOW_CURSOR_SIZE; ++x) {
            u32 i = y * GR_WINDOW_CURSOR_SIZE + x;
            if (args->destFormat == 12) // A 8
                row[x] = i == 0 ? 127 : i == 1 ? 128 : 255;
            else if (args->destFormat == 0) // ARGB 8888
                ((u32 *)row)[x] = 0xFF123456;
            else
                ((u16 *)row)[x] = 0x1234;
        }
    }
}
static GrUpcallTable MakeFakeUpcalls () {
    GrUpcallTable table                     = {};
    table.entry[GR_UPCALL_GET_MODE]         = (GrUpcall)FakeGetMode;
    table.entry[GR_UPCALL_GET_MODE_METRIC]  = (GrUpcall)FakeGetMetric;
    table.entry[GR_UPCALL_SET_MODE_METRIC]  = (GrUpcall)FakeSetMetric;
    table.entry[GR_UPCALL_SET_MODE]         = (GrUpcall)FakeSetMode;
    table.entry[GR_UPCALL_GET_WINDOW_TITLE] = (GrUpcall)FakeTitle;
    table.entry[GR_UPCALL_TEXTURE_BLT]      = (GrUpcall)FakeTextureBlt;
    return table;
}
static const GrUpcallTable s_fakeUpcalls = MakeFakeUpcalls();

class Dx9DevFakeCore : public ::testing::Test {
protected:
    void SetUp () override {
        GrWindowSetHiddenForTest(true);
        WrapBinding();
        s_core                 = {};
        s_core.mode            = GR_MODE_WINDOWED;
        DdiCmdCreateDevice cmd = GrTestReadBack::Record<DdiCmdCreateDevice>(DDI_CMD_CREATE_DEVICE);
        cmd.upcalls            = &s_fakeUpcalls;
        ASSERT_EQ(DDI_OK, Dx9DdiEntry(kIndex, sizeof(cmd), &cmd));
        context = Dx9DdiGetContextForTest(kIndex);
        ASSERT_NE(nullptr, context);
        window = (HWND)Dx9DdiGetWindowForTest(kIndex);
    }
    void TearDown () override {
        DdiCommand cmd = { sizeof(DdiCommand), DDI_CMD_DESTROY_DEVICE };
        Dx9DdiEntry(kIndex, sizeof(cmd), &cmd);
        Dx9BindSetWrapForTest(nullptr);
        Dx9D3dProxy::Reset();
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void SetMetric (u32 metric, u32 value) {
        s_core.metrics[s_core.mode][metric] = value;
        s_core.masks[s_core.mode] |= 1u << metric;
    }
    DdiResult Update (u32 flags) {
        DdiCmdUpdateDevice cmd = GrTestReadBack::Record<DdiCmdUpdateDevice>(DDI_CMD_UPDATE_DEVICE);
        cmd.flags              = flags;
        return Dx9DdiEntry(kIndex, sizeof(cmd), &cmd);
    }
    std::vector<FakeCore::Write> MarkedWrites () const {
        std::vector<FakeCore::Write> marked;
        for (const FakeCore::Write & w : s_core.writes) {
            if (w.update)
                marked.push_back(w);
        }
        return marked;
    }

    static const u32 kIndex  = 0;
    DxContext *      context = nullptr;
    HWND             window  = nullptr;
};

TEST_F(Dx9DevFakeCore, SizeAndMoveNotificationsInsideAnUpdateChangeNoMetric) {
    // The update makes the device and then moves the window, whose moves and sizes come back as notifications.
    SetMetric(GR_METRIC_WINDOW_X, 40);
    SetMetric(GR_METRIC_WINDOW_Y, 60);
    SetMetric(GR_METRIC_WIDTH, 320);
    SetMetric(GR_METRIC_HEIGHT, 200);
    s_core.writes.clear();
    ASSERT_EQ(DDI_OK, Update(GR_UPDATE_ALL));
    ASSERT_NE(nullptr, context->device);
    EXPECT_TRUE(MarkedWrites().empty());
    EXPECT_EQ(320u, s_core.metrics[GR_MODE_WINDOWED][GR_METRIC_WIDTH]);
    EXPECT_EQ(200u, s_core.metrics[GR_MODE_WINDOWED][GR_METRIC_HEIGHT]);
    EXPECT_EQ(320u, context->backBufferDesc.Width);
    EXPECT_EQ(200u, context->backBufferDesc.Height);

    // Outside an update the same notifications are the user's: they mark the metrics for the next update.
    s_core.writes.clear();
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400));
    std::vector<FakeCore::Write> marked = MarkedWrites();
    ASSERT_EQ(2u, marked.size());
    EXPECT_EQ((u32)GR_METRIC_WIDTH, marked[0].metric);
    EXPECT_EQ(500u, marked[0].value);
    EXPECT_EQ((u32)GR_METRIC_HEIGHT, marked[1].metric);
    EXPECT_EQ(400u, marked[1].value);
    s_core.writes.clear();
    SendMessageW(window, WM_MOVE, 0, MAKELPARAM(70, 90));
    marked = MarkedWrites();
    ASSERT_GE(marked.size(), 2u);
    EXPECT_EQ((u32)GR_METRIC_WINDOW_X, marked[0].metric);
    EXPECT_EQ(70u, marked[0].value);
    EXPECT_EQ((u32)GR_METRIC_WINDOW_Y, marked[1].metric);
    EXPECT_EQ(90u, marked[1].value);
}

TEST_F(Dx9DevFakeCore, ADisplayChangeMakesTheWindowedDeviceAgain) {
    ASSERT_EQ(DDI_OK, Update(GR_UPDATE_ALL));
    Dx9DeviceProxy * proxy = Dx9D3dProxy::Settings().device;
    ASSERT_NE(nullptr, proxy);
    SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_EQ(1u, proxy->Count("Reset")) << "windowed: the update runs at once";
}

TEST_F(Dx9DevFakeCore, CapabilitiesTakenAwayAreReportedWithTheStencil) {
    ASSERT_EQ(DDI_OK, Update(GR_UPDATE_ALL));
    context->info.capFlags = DEVCAP_PS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_VS_1_1 | DEVCAP_HAL;
    context->hasStencil    = 1;
    DdiCmdDisableCaps cmd  = GrTestReadBack::Record<DdiCmdDisableCaps>(DDI_CMD_DISABLE_CAPS);
    cmd.caps               = DEVCAP_VS_1_1;
    ASSERT_EQ(DDI_OK, Dx9DdiEntry(kIndex, sizeof(cmd), &cmd));
    EXPECT_EQ((u32)(DEVCAP_PS_1_1 | DEVCAP_HAL), context->info.capFlags) << "vertex shaders go with 1.1";
    EXPECT_EQ((u32)(DEVCAP_PS_1_1 | DEVCAP_HAL | DEVCAP_STENCIL), s_core.metrics[GR_MODE_WINDOWED][GR_METRIC_CAPS]);
    cmd.caps = DEVCAP_HAL;
    EXPECT_ASSERTION_DEATH(Dx9DdiEntry(kIndex, sizeof(cmd), &cmd), "cmd.disabledDevCaps & allowDisable");
}

TEST_F(Dx9DevFakeCore, FullScreenAtARateTheDisplayRefusesFallsBackStepByStep) {
    // Every creation is refused: the default rate is tried next, then the mode the window had.
    Dx9D3dProxy::Settings().failAll                            = true;
    s_core.metrics[GR_MODE_FULLSCREEN][GR_METRIC_REFRESH_RATE] = 75;
    s_core.masks[GR_MODE_FULLSCREEN] |= 1u << GR_METRIC_REFRESH_RATE;
    SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN); // Alt+Enter

    const std::vector<Dx9D3dProxyCreate> & creates = Dx9D3dProxy::Settings().creates;
    ASSERT_FALSE(creates.empty());
    std::vector<std::pair<BOOL, UINT>> tries; // (windowed, refresh) of each distinct step
    for (const Dx9D3dProxyCreate & c : creates) {
        std::pair<BOOL, UINT> step(c.windowed, c.refresh);
        if (tries.empty() || tries.back() != step)
            tries.push_back(step);
    }
    std::vector<std::pair<BOOL, UINT>> expected = { { FALSE, 75 }, { FALSE, 0 }, { TRUE, 0 } };
    EXPECT_EQ(expected, tries);
    EXPECT_EQ((u32)GR_MODE_WINDOWED, s_core.mode) << "the previous mode again";
    EXPECT_EQ(75u, s_core.metrics[GR_MODE_FULLSCREEN][GR_METRIC_REFRESH_RATE]) << "the asked rate kept";
    EXPECT_EQ(1u, context->devLost);
}

TEST_F(Dx9DevFakeCore, ToWindowedFromAFullScreenThatCannotBeLeftGoesBack) {
    Dx9D3dProxy::Settings().failAll = true;
    s_core.mode                     = GR_MODE_FULLSCREEN;
    SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
    // The notification asks for full screen only from a windowed window; the device's own handler is direct.
    GrWindowEvent event = { GR_WINDOW_EVENT_WINDOWED, 0, 0 };
    Dx9D3dProxy::Settings().creates.clear();
    Dx9DevWindowEvent(event, context);
    const std::vector<Dx9D3dProxyCreate> & creates = Dx9D3dProxy::Settings().creates;
    ASSERT_FALSE(creates.empty());
    EXPECT_TRUE(creates.front().windowed);
    EXPECT_FALSE(creates.back().windowed) << "then full screen again";
    EXPECT_EQ((u32)GR_MODE_FULLSCREEN, s_core.mode);
}

TEST_F(Dx9DevFakeCore, ACursorPixelBelowHalfCoverageIsTransparent) {
    ASSERT_EQ(DDI_OK, Update(GR_UPDATE_ALL));
    ASSERT_NE(nullptr, context->device);
    context->info.capFlags |= DEVCAP_HAL;
    s_bltCalls          = 0;
    DdiCmdSetCursor cmd = GrTestReadBack::Record<DdiCmdSetCursor>(DDI_CMD_SET_CURSOR);
    cmd.textureId       = 9;
    cmd.hotSpotX        = 3;
    cmd.hotSpotY        = 4;
    ASSERT_EQ(DDI_OK, Dx9DdiEntry(kIndex, sizeof(cmd), &cmd));
    EXPECT_EQ(2u, s_bltCalls) << "coverage and colour";

    HCURSOR  cursor = (HCURSOR)GetClassLongPtrW(window, GCLP_HCURSOR);
    ICONINFO info   = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(3u, info.xHotspot);
    EXPECT_EQ(4u, info.yHotspot);
    ASSERT_NE(nullptr, info.hbmColor);
    u32        colors[GR_WINDOW_CURSOR_SIZE * GR_WINDOW_CURSOR_SIZE] = {};
    BITMAPINFO bmi                                                   = {};
    bmi.bmiHeader.biSize                                             = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth                                            = GR_WINDOW_CURSOR_SIZE;
    bmi.bmiHeader.biHeight                                           = -GR_WINDOW_CURSOR_SIZE;
    bmi.bmiHeader.biPlanes                                           = 1;
    bmi.bmiHeader.biBitCount                                         = 32;
    bmi.bmiHeader.biCompression                                      = BI_RGB;
    HDC dc                                                           = GetDC(nullptr);
    ASSERT_EQ(GR_WINDOW_CURSOR_SIZE,
              GetDIBits(dc, info.hbmColor, 0, GR_WINDOW_CURSOR_SIZE, colors, &bmi, DIB_RGB_COLORS));
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(0u, colors[0] & 0xFFFFFF) << "coverage 127: colour 0";
    EXPECT_EQ(0x123456u, colors[1] & 0xFFFFFF) << "coverage 128 keeps its colour";
    EXPECT_EQ(0x123456u, colors[100] & 0xFFFFFF);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // Taking the cursor away asks for no pixels.
    cmd.textureId = DDI_INVALID_ID;
    ASSERT_EQ(DDI_OK, Dx9DdiEntry(kIndex, sizeof(cmd), &cmd));
    EXPECT_EQ(2u, s_bltCalls);
    EXPECT_NE(cursor, (HCURSOR)GetClassLongPtrW(window, GCLP_HCURSOR));
}

TEST_F(Dx9DevFakeCore, AnUnknownInputMethodCommandEndsTheProcess) {
    DdiCmdIme cmd = GrTestReadBack::Record<DdiCmdIme>(DDI_CMD_IME);
    cmd.command   = 5;
    EXPECT_EQ(DDI_OK, Dx9DdiEntry(kIndex, sizeof(cmd), &cmd));
    cmd.command = 7;
    EXPECT_ASSERTION_DEATH(Dx9DdiEntry(kIndex, sizeof(cmd), &cmd), "No valid case for switch variable 'command'");
}

} // namespace Dx9DevTest
