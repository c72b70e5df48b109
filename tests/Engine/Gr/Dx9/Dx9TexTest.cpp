// Dx9TexTest: device textures made from the core's textures on the real adapter: formats, upload, rectangle
// updates, binding, render targets and their read-back, resets and level of detail.
#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestFakeTexCore.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace Dx9TexTestNs {

// The device formats the back-end should ask the adapter about, written out here from the format list.
static u32 TexTestD3dFormat (u32 grFormat) {
    switch (grFormat) {
        case GR_FORMAT_ARGB8888: return D3DFMT_A8R8G8B8;
        case GR_FORMAT_XRGB8888: return D3DFMT_X8R8G8B8;
        case GR_FORMAT_ARGB4444: return D3DFMT_A4R4G4B4;
        case GR_FORMAT_ARGB1555: return D3DFMT_A1R5G5B5;
        case GR_FORMAT_RGB888:   return D3DFMT_R8G8B8;
        case GR_FORMAT_RGB565:   return D3DFMT_R5G6B5;
        case GR_FORMAT_RGB555:   return D3DFMT_X1R5G5B5;
        case GR_FORMAT_R32F:     return D3DFMT_R32F;
        case GR_FORMAT_AL88:     return D3DFMT_A8L8;
        case GR_FORMAT_AL44:     return D3DFMT_A4L4;
        case GR_FORMAT_L8:       return D3DFMT_L8;
        case GR_FORMAT_A8:       return D3DFMT_A8;
        case GR_FORMAT_VU88:     return D3DFMT_V8U8;
        case GR_FORMAT_DXT1:     return D3DFMT_DXT1;
        case GR_FORMAT_DXT2:     return D3DFMT_DXT2;
        case GR_FORMAT_DXT3:     return D3DFMT_DXT3;
        case GR_FORMAT_DXT4:     return D3DFMT_DXT4;
        case GR_FORMAT_DXT5:     return D3DFMT_DXT5;
        case GR_FORMAT_DXTL:     return D3DFMT_DXT5;
        case GR_FORMAT_DXTN:     return D3DFMT_DXT5;
        case GR_FORMAT_INTZ:     return MAKEFOURCC('I', 'N', 'T', 'Z');
        default:                 return 0;
    }
}

// One ARGB colour per level, so that a level read back tells which level it came from.
static u32 TexTestLevelColor (u32 level) {
    static const u32 colors[] = { 0xFF204080, 0xFF10C030, 0xFFF08010, 0xFF7070F0, 0xFF00FFFF,
                                  0xFFFF00FF, 0xFF808080, 0xFF123456, 0xFF654321 };
    return colors[level % 9];
}

class Dx9TexTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        ASSERT_TRUE(m_dev.Ok());
        m_ctx = m_dev.Context();
        Dx9TexCheckFormats(m_ctx);
    }
    void TearDown () override {
        if (m_proxy)
            EndProxy();
        m_ctx->devRenderTarget = DDI_INVALID_ID;
        Dx9TexReleaseDefaultPool(m_ctx, true);
        for (HGrTexture handle : m_handles)
            HandleClose(handle);
        LeaveInteractive();
    }

    u32 Keep (HGrTexture handle) {
        m_handles.push_back(handle);
        return IGrTextureGetId(IGrTextureFromHandle(handle));
    }

    // A square ARGB 8888 texture of the full chain, each level one colour (TexTestLevelColor).
    u32 MakeLevels (u32 edge, u32 flags = 0) {
        u32 levels = 1;
        while ((edge >> (levels - 1)) > 1)
            ++levels;
        std::vector<std::vector<u32>> pixels(levels);
        std::vector<void *>           bits(levels);
        for (u32 level = 0; level < levels; ++level) {
            u32 side = edge >> level;
            pixels[level].assign(side * side, TexTestLevelColor(level));
            bits[level] = pixels[level].data();
        }
        return Keep(GrTextureCreate(bits.data(), GR_FORMAT_ARGB8888, Coord2u{ edge, edge }, levels, flags));
    }

    // A texture of any format with zeroed pixels.
    u32 MakePlain (u32 format, u32 width, u32 height, u32 levels, u32 flags) {
        u32 bytes = ImgFmtGetBitCount(format) * width * height / 8 + 64;
        std::vector<std::vector<u8>> pixels(levels, std::vector<u8>(bytes, 0));
        std::vector<void *>          bits(levels);
        for (u32 level = 0; level < levels; ++level)
            bits[level] = pixels[level].data();
        return Keep(GrTextureCreate(bits.data(), format, Coord2u{ width, height }, levels,
                                    flags | GR_TEXTURE_FORCE_MIP_LEVELS));
    }

    u32 MakeTarget (u32 width, u32 height, u32 format = GR_FORMAT_ARGB8888) {
        return Keep(GrTextureCreateRenderTargetEx(Coord2u{ width, height }, format, 0));
    }

    CDx9Texture * Obtain (u32 id) {
        u32                 format, width, height;
        IDirect3DSurface9 * surface = nullptr;
        Dx9TexGet(m_ctx, id, false, false, &format, &width, &height, &surface);
        if (surface)
            surface->Release();
        return id < m_ctx->texArray.Count() ? m_ctx->texArray[id] : nullptr;
    }

    static IDirect3DTexture9 * Tex2d (CDx9Texture * tex) { return static_cast<IDirect3DTexture9 *>(tex->m_texture); }

    static u32 ReadPixel (IDirect3DTexture9 * texture, u32 level, u32 x, u32 y) {
        D3DLOCKED_RECT lock = {};
        if (FAILED(texture->LockRect(level, &lock, nullptr, D3DLOCK_READONLY)))
            return 0xDEADBEEF;
        u32 value = ((const u32 *)((const u8 *)lock.pBits + y * lock.Pitch))[x];
        texture->UnlockRect(level);
        return value;
    }

    Dx9DeviceProxy * StartProxy () {
        m_dev.Device()->AddRef();
        m_proxy       = new Dx9DeviceProxy(m_dev.Device());
        m_ctx->device = m_proxy;
        return m_proxy;
    }
    void EndProxy () {
        m_ctx->device = m_proxy->Real();
        m_proxy->Release();
        m_proxy = nullptr;
    }

    Dx9TestDevice           m_dev;
    DxContext *             m_ctx   = nullptr;
    Dx9DeviceProxy *        m_proxy = nullptr;
    std::vector<HGrTexture> m_handles;
};

//============================================================================
// The adapter check
//============================================================================
TEST_F(Dx9TexTest, FormatMasksFollowTheAdapter) {
    IDirect3D9 *   d3d = Dx9BindGet();
    D3DDISPLAYMODE mode;
    ASSERT_EQ(D3D_OK, m_dev.Device()->GetDisplayMode(0, &mode));
    for (u32 f = 0; f < GR_FORMATS; ++f) {
        u32  d3dFormat = TexTestD3dFormat(f);
        bool expected  = d3dFormat && SUCCEEDED(d3d->CheckDeviceFormat(m_ctx->info.adapter, D3DDEVTYPE_HAL,
                                                                      mode.Format, 0, D3DRTYPE_TEXTURE,
                                                                      (D3DFORMAT)d3dFormat));
        EXPECT_EQ(expected, (m_ctx->texSupportedFormats >> f) & 1) << "format " << f;
    }
    // What this adapter is known to answer.
    EXPECT_FALSE(m_ctx->texSupportedFormats & (1u << GR_FORMAT_RGB888));
    EXPECT_FALSE(m_ctx->texSupportedFormats & (1u << GR_FORMAT_AL44));
    EXPECT_TRUE(m_ctx->texSupportedFormats & (1u << GR_FORMAT_ARGB8888));
    EXPECT_TRUE(m_ctx->texSupportedFormats & (1u << GR_FORMAT_DXT5));
    EXPECT_TRUE(m_ctx->info.capFlags & DEVCAP_DEPTH_TEXTURE);
    EXPECT_TRUE(m_ctx->texSupportedRenderTargets & (1u << GR_FORMAT_INTZ));
    EXPECT_TRUE(m_ctx->texSupportedRenderTargets & (1u << GR_FORMAT_ARGB8888));
    EXPECT_TRUE(m_ctx->info.capFlags & DEVCAP_RENDER_TARGET);
    EXPECT_TRUE(m_ctx->info.capFlags & DEVCAP_RENDER_TARGET_ALPHA);
}

TEST_F(Dx9TexTest, CompatibilityFlagsNarrowTheCheck) {
    m_ctx->info.compatFlags |= COMPAT_NO_32BIT_TEXTURES | COMPAT_NO_TARGET_FORMAT_CHECK;
    Dx9TexCheckFormats(m_ctx);
    EXPECT_FALSE(m_ctx->texSupportedFormats & (1u << GR_FORMAT_ARGB8888));
    EXPECT_FALSE(m_ctx->texSupportedFormats & (1u << GR_FORMAT_XRGB8888));
    EXPECT_TRUE(m_ctx->texSupportedFormats & (1u << GR_FORMAT_ARGB4444));
    EXPECT_EQ(0u, m_ctx->texSupportedRenderTargets & ~(1u << GR_FORMAT_INTZ));
    EXPECT_FALSE(m_ctx->info.capFlags & (DEVCAP_RENDER_TARGET | DEVCAP_RENDER_TARGET_ALPHA));
}

//============================================================================
// Creation and upload
//============================================================================
TEST_F(Dx9TexTest, EveryLevelIsUploaded) {
    u32           id  = MakeLevels(16);
    CDx9Texture * tex = Obtain(id);
    ASSERT_TRUE(tex && tex->m_texture);
    EXPECT_EQ((u32)GR_FORMAT_ARGB8888, tex->m_format);
    EXPECT_EQ(5u, tex->m_levels);
    EXPECT_EQ((u32)D3DPOOL_MANAGED, tex->m_pool);
    ASSERT_EQ(5u, Tex2d(tex)->GetLevelCount());
    for (u32 level = 0; level < 5; ++level) {
        u32 side = 16 >> level;
        EXPECT_EQ(TexTestLevelColor(level), ReadPixel(Tex2d(tex), level, 0, 0)) << "level " << level;
        EXPECT_EQ(TexTestLevelColor(level), ReadPixel(Tex2d(tex), level, side - 1, side - 1)) << "level " << level;
    }
    // 16 x 16 x 32 bits, a third more for the lower levels.
    EXPECT_EQ(16u * 16 * 4 * 4 / 3, tex->m_bytes);
}

TEST_F(Dx9TexTest, UnsupportedFormatFallsBackAlongItsRow) {
    // RGB 888 is not on this adapter: its row's next choice is ARGB 8888, opaque.
    std::vector<u8> pixels(8 * 8 * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i + 0] = 0x30;   // blue
        pixels[i + 1] = 0x60;   // green
        pixels[i + 2] = 0x90;   // red
    }
    void *        bits[1] = { pixels.data() };
    u32           id      = Keep(GrTextureCreate(bits, GR_FORMAT_RGB888, Coord2u{ 8, 8 }, 1, GR_TEXTURE_NO_MIP_LEVELS));
    CDx9Texture * tex     = Obtain(id);
    ASSERT_TRUE(tex && tex->m_texture);
    EXPECT_EQ((u32)GR_FORMAT_ARGB8888, tex->m_format);
    EXPECT_EQ(32u, tex->m_bitsPerPixel);
    EXPECT_EQ(0xFF906030u, ReadPixel(Tex2d(tex), 0, 3, 5));
}

TEST_F(Dx9TexTest, OnlyUnsupportedCandidatesGiveThePlaceholder) {
    // An adapter that holds none of the formats the rows offer; a render target also stops being one.
    m_ctx->texSupportedFormats       = 0;
    m_ctx->texSupportedRenderTargets = 0;
    struct Case {
        bool target;
    } cases[] = { { false }, { true } };
    for (const Case & c : cases) {
        u32 id = c.target ? MakeTarget(32, 32) : MakeLevels(32);
        CDx9Texture * tex = Obtain(id);
        ASSERT_TRUE(tex && tex->m_texture);
        EXPECT_EQ((u32)GR_FORMATS, tex->m_format);
        EXPECT_FALSE(tex->m_flags & DDI_TEXTURE_RENDER_TARGET);
        D3DSURFACE_DESC desc;
        ASSERT_EQ(D3D_OK, Tex2d(tex)->GetLevelDesc(0, &desc));
        EXPECT_EQ(D3DFMT_A4R4G4B4, desc.Format);
        EXPECT_EQ(4u, desc.Width);
        EXPECT_EQ(4u, desc.Height);
        EXPECT_EQ(1u, Tex2d(tex)->GetLevelCount());
        EXPECT_EQ((u32)D3DPOOL_MANAGED, tex->m_pool);
        u32                 format, width, height;
        IDirect3DSurface9 * surface = (IDirect3DSurface9 *)1;
        EXPECT_EQ(DDI_NOT_SUPPORTED, Dx9TexGet(m_ctx, id, false, true, &format, &width, &height, &surface));
        EXPECT_EQ(nullptr, surface);
    }
}

TEST_F(Dx9TexTest, MipSkipAtCreation) {
    struct Case {
        u32 skip;
        u32 edge;
        u32 levels;
        u32 flags;
        u32 lod;
    } cases[] = {
        { 2, 16, 5, 0x8, 1 },                        // one level less
        { 2, 16, 5, GR_TEXTURE_FULL_DETAIL, 0 },     // never reduced
        { 2, 4, 3, 0, 0 },                           // too small to reduce
        { 2, 16, 5, 0, 2 },
        { 3, 16, 2, 0, 1 },                          // no further than the last level
        { 0, 16, 5, 0, 0 },
    };
    for (const Case & c : cases) {
        m_ctx->texMipSkip = c.skip;
        u32           id  = MakePlain(GR_FORMAT_ARGB8888, c.edge, c.edge, c.levels, c.flags);
        CDx9Texture * tex = Obtain(id);
        ASSERT_TRUE(tex && tex->m_texture);
        EXPECT_EQ(c.lod, tex->m_lod) << "skip " << c.skip << " flags " << c.flags << " edge " << c.edge;
        EXPECT_EQ(c.lod, tex->m_texture->GetLOD());
        Dx9TexDestroy(m_ctx, id);
    }
    m_ctx->texMipSkip = 0;
}

TEST_F(Dx9TexTest, MipSkipMovesTheTexturesThatMay) {
    u32 plain  = MakePlain(GR_FORMAT_ARGB8888, 16, 16, 5, 0);
    u32 less   = MakePlain(GR_FORMAT_ARGB8888, 16, 16, 5, 0x8);
    u32 full   = MakePlain(GR_FORMAT_ARGB8888, 16, 16, 5, GR_TEXTURE_FULL_DETAIL);
    u32 small  = MakePlain(GR_FORMAT_ARGB8888, 4, 4, 3, 0);
    u32 target = MakeTarget(16, 16);
    for (u32 id : { plain, less, full, small, target })
        ASSERT_TRUE(Obtain(id));
    Dx9TexSetMipSkip(m_ctx, 2);
    EXPECT_EQ(2u, m_ctx->texMipSkip);
    EXPECT_EQ(2u, m_ctx->texArray[plain]->m_lod);
    EXPECT_EQ(1u, m_ctx->texArray[less]->m_lod);
    EXPECT_EQ(0u, m_ctx->texArray[full]->m_lod);
    EXPECT_EQ(0u, m_ctx->texArray[small]->m_lod);
    EXPECT_EQ(0u, m_ctx->texArray[target]->m_lod);
    // 16 >> 2 = 4: a 4 x 4 top, a third more below it.
    EXPECT_EQ(4u * 4 * 4 * 4 / 3, m_ctx->texArray[plain]->m_bytes);
    EXPECT_EQ(0u, m_ctx->texReducedCount);

    // A texture above the skip is counted, and coming down to a lower skip keeps the count right.
    EXPECT_TRUE(Dx9TexSetLod(m_ctx->texArray[plain], 4));
    EXPECT_EQ(1u, m_ctx->texReducedCount);
    Dx9TexSetMipSkip(m_ctx, 1);
    EXPECT_EQ(1u, m_ctx->texArray[plain]->m_lod);
    EXPECT_EQ(0u, m_ctx->texArray[less]->m_lod);
    EXPECT_EQ(0u, m_ctx->texReducedCount);
}

TEST_F(Dx9TexTest, SetLodRefusals) {
    u32 plain  = MakePlain(GR_FORMAT_ARGB8888, 16, 16, 5, 0);
    u32 full   = MakePlain(GR_FORMAT_ARGB8888, 16, 16, 5, GR_TEXTURE_FULL_DETAIL);
    u32 small  = MakePlain(GR_FORMAT_ARGB8888, 4, 4, 3, 0);
    u32 target = MakeTarget(16, 16);
    struct Case {
        u32  id;
        u32  level;
        bool done;
        u32  lod;
    } cases[] = {
        { plain, 0, false, 0 },     // already there
        { plain, 9, true, 4 },      // clamped to the last level
        { full, 1, false, 0 },
        { small, 1, false, 0 },
        { target, 1, false, 0 },    // default pool
    };
    for (const Case & c : cases) {
        CDx9Texture * tex = Obtain(c.id);
        ASSERT_TRUE(tex);
        EXPECT_EQ(c.done, Dx9TexSetLod(tex, c.level)) << "id " << c.id;
        EXPECT_EQ(c.lod, tex->m_lod) << "id " << c.id;
    }
}

//============================================================================
// Rectangle updates
//============================================================================
TEST_F(Dx9TexTest, RectangleUpdatesAreClipped) {
    u32           id  = MakeLevels(8);
    CDx9Texture * tex = Obtain(id);
    ASSERT_TRUE(tex && tex->m_texture);
    struct Case {
        u32 left, top, right, bottom;
        u32 x0, y0, x1, y1;     // what comes back on level 0; empty: nothing
    } cases[] = {
        { 4, 2, 100, 6, 4, 2, 8, 6 },
        { 0, 0, 8, 8, 0, 0, 8, 8 },
        { 8, 0, 12, 8, 0, 0, 0, 0 },
        { 2, 5, 6, 5, 0, 0, 0, 0 },
    };
    for (const Case & c : cases) {
        // The device's copy is wiped, so that only what the update writes shows the core's pixels again.
        for (u32 level = 0; level < tex->m_levels; ++level) {
            D3DLOCKED_RECT lock;
            ASSERT_EQ(D3D_OK, Tex2d(tex)->LockRect(level, &lock, nullptr, 0));
            for (u32 y = 0; y < (8u >> level); ++y)
                memset((u8 *)lock.pBits + y * lock.Pitch, 0, (8u >> level) * 4);
            Tex2d(tex)->UnlockRect(level);
        }
        DdiCmdUpdateTexture cmd = {};
        cmd.textureId           = id;
        cmd.left                = c.left;
        cmd.top                 = c.top;
        cmd.right               = c.right;
        cmd.bottom              = c.bottom;
        EXPECT_EQ(DDI_OK, Dx9TexUpdateRect(m_ctx, cmd));
        for (u32 y = 0; y < 8; ++y) {
            for (u32 x = 0; x < 8; ++x) {
                bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                EXPECT_EQ(inside ? TexTestLevelColor(0) : 0u, ReadPixel(Tex2d(tex), 0, x, y))
                    << "rect " << c.left << "," << c.top << "," << c.right << "," << c.bottom << " at " << x << ","
                    << y;
            }
        }
        // Level 1 takes the rectangle halved.
        if (c.x1) {
            EXPECT_EQ(TexTestLevelColor(1), ReadPixel(Tex2d(tex), 1, c.x0 / 2, c.y0 / 2));
        }
        if (c.x0) {
            EXPECT_EQ(0u, ReadPixel(Tex2d(tex), 1, 0, 0));
        }
    }
}

TEST_F(Dx9TexTest, UpdateOfAnUnknownIdDoesNothing) {
    DdiCmdUpdateTexture cmd = {};
    cmd.textureId           = 12345;
    cmd.right = cmd.bottom = 4;
    EXPECT_EQ(DDI_OK, Dx9TexUpdateRect(m_ctx, cmd));
    EXPECT_LE(m_ctx->texArray.Count(), 12345u);
}

//============================================================================
// Binding
//============================================================================
TEST_F(Dx9TexTest, RedundantBindsReachNoDevice) {
    u32 a = MakeLevels(8);
    u32 b = MakeLevels(4);
    ASSERT_TRUE(Obtain(a) && Obtain(b));
    Dx9DeviceProxy * proxy = StartProxy();
    u32 ids[2] = { a, b };
    Dx9TexBind(m_ctx, 2, ids, 1.0f);
    EXPECT_EQ(2u, proxy->Count("SetTexture"));
    Dx9TexBind(m_ctx, 2, ids, 1.0f);
    EXPECT_EQ(2u, proxy->Count("SetTexture"));
    // Fewer samplers: the one above is emptied, the one kept is not set again.
    Dx9TexBind(m_ctx, 1, ids, 1.0f);
    EXPECT_EQ(3u, proxy->Count("SetTexture"));
    EXPECT_EQ(DDI_INVALID_ID, m_ctx->boundTexture[1]);
    EXPECT_EQ(a, m_ctx->boundTexture[0]);
    // An invalid id empties its sampler.
    u32 none[2] = { DDI_INVALID_ID, b };
    Dx9TexBind(m_ctx, 2, none, 1.0f);
    EXPECT_EQ(5u, proxy->Count("SetTexture"));
    Dx9TexUnbindAll(m_ctx);
    EXPECT_EQ(6u, proxy->Count("SetTexture"));
    EXPECT_EQ(0u, m_ctx->boundCount);
    IDirect3DBaseTexture9 * held = (IDirect3DBaseTexture9 *)1;
    m_dev.Device()->GetTexture(1, &held);
    EXPECT_EQ(nullptr, held);
}

TEST_F(Dx9TexTest, TooManySamplersAssert) {
    u32 ids[8] = {};
    EXPECT_ASSERTION(Dx9TexBind(m_ctx, 8, ids, 0.0f), "samplerCount <= SHADER_MAX_STAGES");
}

TEST_F(Dx9TexTest, BindsCountEachTextureOncePerFrame) {
    // Made in an earlier frame: the frame that makes a texture counts it as used already.
    u32 a = MakeLevels(8);
    u32 b = MakeLevels(4);
    ASSERT_TRUE(Obtain(a) && Obtain(b));
    m_ctx->frameNumber       = 7;
    m_ctx->frameTextureBytes = 0;
    u32 first[2]             = { a, b };
    Dx9TexBind(m_ctx, 2, first, 5.0f);
    u32 swapped[2] = { b, a };
    Dx9TexBind(m_ctx, 2, swapped, 2.0f);
    u32 bytesA = 8 * 8 * 4 * 4 / 3;
    u32 bytesB = 4 * 4 * 4 * 4 / 3;
    EXPECT_EQ(bytesA + bytesB, m_ctx->frameTextureBytes);
    EXPECT_EQ(2.0f, m_ctx->texArray[a]->m_minValue);
    // b already sits on sampler 0: the bind is skipped and counts nothing.
    u32 onlyB[1] = { b };
    Dx9TexBind(m_ctx, 1, onlyB, 9.0f);
    EXPECT_EQ(2.0f, m_ctx->texArray[b]->m_minValue);
    // The next frame starts the smallest value afresh.
    m_ctx->frameNumber = 8;
    Dx9TexUnbindAll(m_ctx);
    Dx9TexBind(m_ctx, 1, onlyB, 9.0f);
    EXPECT_EQ(9.0f, m_ctx->texArray[b]->m_minValue);
    EXPECT_EQ(bytesA + 2 * bytesB, m_ctx->frameTextureBytes);
    // The last used is at the tail.
    EXPECT_EQ(m_ctx->texArray[b], m_ctx->texList.Tail());
}

TEST_F(Dx9TexTest, DestroyedTextureIsBoundAgain) {
    u32 a = MakeLevels(8);
    u32 ids[1] = { a };
    Dx9TexBind(m_ctx, 1, ids, 1.0f);
    Dx9TexDestroy(m_ctx, a);
    EXPECT_EQ(nullptr, m_ctx->texArray[a]);
    Dx9DeviceProxy * proxy = StartProxy();
    Dx9TexBind(m_ctx, 1, ids, 1.0f);
    EXPECT_EQ(1u, proxy->Count("SetTexture"));
    ASSERT_TRUE(m_ctx->texArray[a]);
}

TEST_F(Dx9TexTest, UseCommandMakesAndCountsTheNamedTextures) {
    u32 a = MakeLevels(8);
    u32 b = MakeLevels(4);
    std::vector<u32> record(3 + (std::max(a, b) / 32 + 1), 0);
    DdiCmdTouchTextures * cmd = (DdiCmdTouchTextures *)record.data();
    cmd->hdr.type             = DDI_CMD_TOUCH_TEXTURES;
    cmd->hdr.size             = (u32)(record.size() * 4);
    cmd->wordCount            = (u32)record.size() - 3;
    record[3 + a / 32] |= 1u << (a % 32);
    record[3 + b / 32] |= 1u << (b % 32);
    Dx9TexUse(m_ctx, *cmd);
    m_ctx->frameNumber       = 3;
    m_ctx->frameTextureBytes = 0;
    EXPECT_EQ(DDI_OK, Dx9TexUse(m_ctx, *cmd));
    EXPECT_GE(m_ctx->texArray.Count(), 32 * cmd->wordCount + 1);
    ASSERT_TRUE(m_ctx->texArray[a] && m_ctx->texArray[b]);
    u32 once = m_ctx->texArray[a]->m_bytes + m_ctx->texArray[b]->m_bytes;
    EXPECT_EQ(8u * 8 * 4 * 4 / 3 + 4u * 4 * 4 * 4 / 3, once);
    EXPECT_EQ(once, m_ctx->frameTextureBytes);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), m_ctx->texArray[a]->m_minValue);
    EXPECT_EQ(DDI_OK, Dx9TexUse(m_ctx, *cmd));
    EXPECT_EQ(once, m_ctx->frameTextureBytes);
    // Without a device nothing is made.
    Dx9TexDestroy(m_ctx, a);
    IDirect3DDevice9 * device = m_ctx->device;
    m_ctx->device             = nullptr;
    EXPECT_EQ(DDI_OK, Dx9TexUse(m_ctx, *cmd));
    m_ctx->device = device;
    EXPECT_EQ(nullptr, m_ctx->texArray[a]);
}

//============================================================================
// Render targets
//============================================================================
TEST_F(Dx9TexTest, RenderTargetReadsBackThroughSystemMemory) {
    u32                 id = MakeTarget(16, 8);
    u32                 format, width, height;
    IDirect3DSurface9 * surface = nullptr;
    ASSERT_EQ(DDI_OK, Dx9TexGet(m_ctx, id, false, true, &format, &width, &height, &surface));
    EXPECT_EQ((u32)GR_FORMAT_ARGB8888, format);
    EXPECT_EQ(16u, width);
    EXPECT_EQ(8u, height);
    ASSERT_TRUE(surface);
    EXPECT_EQ((u32)D3DPOOL_DEFAULT, m_ctx->texArray[id]->m_pool);
    ASSERT_EQ(D3D_OK, m_dev.Device()->ColorFill(surface, nullptr, 0xFF3366CC));
    surface->Release();

    IDirect3DSurface9 * copy = nullptr;
    ASSERT_EQ(DDI_OK, Dx9TexGet(m_ctx, id, true, true, &format, &width, &height, &copy));
    ASSERT_TRUE(copy);
    D3DSURFACE_DESC desc;
    copy->GetDesc(&desc);
    EXPECT_EQ(D3DPOOL_SYSTEMMEM, desc.Pool);
    D3DLOCKED_RECT lock;
    ASSERT_EQ(D3D_OK, copy->LockRect(&lock, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0xFF3366CCu, ((const u32 *)((const u8 *)lock.pBits + 7 * lock.Pitch))[15]);
    copy->UnlockRect();
    copy->Release();
    u32 w, h;
    EXPECT_TRUE(Dx9TexGetSize(m_ctx, id, &w, &h));
    EXPECT_EQ(16u, w);
    EXPECT_FALSE(Dx9TexGetSize(m_ctx, id + 1000, &w, &h));
    EXPECT_EQ(0u, w);
}

TEST_F(Dx9TexTest, ReadBackFailuresAnswer) {
    u32 id = MakeTarget(16, 16);
    ASSERT_TRUE(Obtain(id));
    struct Case {
        HRESULT   injected;
        DdiResult result;
        u32       resetPending;
    } cases[] = {
        { D3DERR_DRIVERINTERNALERROR, DDI_DRIVER_FAILED, 1 },
        { D3DERR_DEVICELOST, DDI_DEVICE_LOST, 0 },
        { D3DERR_NOTAVAILABLE, DDI_NOT_SUPPORTED, 0 },
    };
    Dx9DeviceProxy * proxy = StartProxy();
    for (const Case & c : cases) {
        m_ctx->resetPending = 0;
        proxy->Inject("GetRenderTargetData", c.injected);
        u32                 format, width, height;
        IDirect3DSurface9 * surface = (IDirect3DSurface9 *)1;
        EXPECT_EQ(c.result, Dx9TexGet(m_ctx, id, true, true, &format, &width, &height, &surface));
        EXPECT_EQ(nullptr, surface);
        EXPECT_EQ(c.resetPending, m_ctx->resetPending);
    }
    // An ordinary texture is no target.
    u32                 plain = MakeLevels(4);
    u32                 format, width, height;
    IDirect3DSurface9 * surface = (IDirect3DSurface9 *)1;
    EXPECT_EQ(DDI_NOT_SUPPORTED, Dx9TexGet(m_ctx, plain, true, true, &format, &width, &height, &surface));
    EXPECT_EQ(nullptr, surface);
}

TEST_F(Dx9TexTest, DestroyingTheCurrentTargetAsserts) {
    u32 id = MakeTarget(16, 16);
    ASSERT_TRUE(Obtain(id));
    m_ctx->devRenderTarget = id;
    EXPECT_ASSERTION(Dx9TexDestroy(m_ctx, id), "textureId != IDxDeviceGetRenderTarget(context)");
    m_ctx->devRenderTarget = DDI_INVALID_ID;
    Dx9TexDestroy(m_ctx, id);
    EXPECT_EQ(nullptr, m_ctx->texArray[id]);
}

TEST_F(Dx9TexTest, DepthTextureTarget) {
    u32                 id = MakeTarget(32, 32, GR_FORMAT_INTZ);
    u32                 format, width, height;
    IDirect3DSurface9 * surface = nullptr;
    ASSERT_EQ(DDI_OK, Dx9TexGet(m_ctx, id, false, true, &format, &width, &height, &surface));
    ASSERT_TRUE(surface);
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    surface->Release();
    EXPECT_EQ((u32)GR_FORMAT_INTZ, format);
    EXPECT_EQ((DWORD)D3DUSAGE_DEPTHSTENCIL, desc.Usage & D3DUSAGE_DEPTHSTENCIL);
}

//============================================================================
// Resets
//============================================================================
TEST_F(Dx9TexTest, ResetRebuildsTargetsFirst) {
    u32 small  = MakeLevels(8);
    u32 big    = MakeLevels(32);
    u32 urgent = MakeLevels(4, 0x200);
    u32 target = MakeTarget(16, 16);
    for (u32 id : { small, big, urgent, target })
        ASSERT_TRUE(Obtain(id));
    Dx9TexReleaseDefaultPool(m_ctx, false);
    EXPECT_EQ(nullptr, m_ctx->texArray[target]->m_texture);
    ASSERT_TRUE(m_ctx->texArray[small]->m_texture);
    // Managed textures whose creation failed are made again as well.
    for (u32 id : { small, big, urgent }) {
        m_ctx->texArray[id]->m_texture->Release();
        m_ctx->texArray[id]->m_texture = nullptr;
    }
    Dx9TexRestore(m_ctx);
    std::vector<u32> order;
    for (CDx9Texture * tex = (CDx9Texture *)m_ctx->texList.Head(); tex; tex = (CDx9Texture *)m_ctx->texList.Next(tex)) {
        EXPECT_TRUE(tex->m_texture) << "id " << tex->m_textureId;
        order.push_back(tex->m_textureId);
    }
    EXPECT_EQ((std::vector<u32>{ target, urgent, big, small }), order);
    EXPECT_EQ(TexTestLevelColor(0), ReadPixel(Tex2d(m_ctx->texArray[big]), 0, 31, 31));
}

//============================================================================
// Cube textures
//============================================================================
TEST_F(Dx9TexTest, CubeFacesAreUploaded) {
    // Face f, level l is one colour: the level's colour with the face in the blue byte.
    const u32 edge = 8, levels = 4;
    std::vector<std::vector<u32>> pixels;
    std::vector<std::vector<void *>> tables(6);
    void * faces[6];
    for (u32 face = 0; face < 6; ++face) {
        for (u32 level = 0; level < levels; ++level) {
            u32 side = edge >> level;
            pixels.emplace_back(side * side, (TexTestLevelColor(level) & 0xFFFFFF00) | face);
            tables[face].push_back(pixels.back().data());
        }
        faces[face] = tables[face].data();
    }
    struct Case {
        bool cubeMips;
        u32  levels;
    } cases[] = { { true, levels }, { false, 1 } };
    for (const Case & c : cases) {
        if (c.cubeMips)
            m_ctx->info.capFlags |= DEVCAP_CUBE_MIPMAP;
        else
            m_ctx->info.capFlags &= ~(u32)DEVCAP_CUBE_MIPMAP;
        u32 id = Keep(GrTextureCubeCreate(faces, GR_FORMAT_ARGB8888, Coord2u{ edge, edge }, levels,
                                          GR_TEXTURE_FORCE_MIP_LEVELS));
        Dx9TexBind(m_ctx, 1, &id, 1.0f);
        CDx9Texture * tex = m_ctx->texArray[id];
        ASSERT_TRUE(tex && tex->m_texture);
        EXPECT_EQ((u32)DDI_TEXTURE_CUBE, tex->m_type);
        IDirect3DCubeTexture9 * cube = static_cast<IDirect3DCubeTexture9 *>(tex->m_texture);
        ASSERT_EQ(c.levels, cube->GetLevelCount());
        for (u32 face = 0; face < 6; ++face) {
            for (u32 level = 0; level < c.levels; ++level) {
                D3DLOCKED_RECT lock;
                ASSERT_EQ(D3D_OK, cube->LockRect((D3DCUBEMAP_FACES)face, level, &lock, nullptr, D3DLOCK_READONLY));
                u32 side = edge >> level;
                u32 last = ((const u32 *)((const u8 *)lock.pBits + (side - 1) * lock.Pitch))[side - 1];
                cube->UnlockRect((D3DCUBEMAP_FACES)face, level);
                EXPECT_EQ((TexTestLevelColor(level) & 0xFFFFFF00) | face, last) << "face " << face << " level " << level;
            }
        }
        Dx9TexUnbindAll(m_ctx);
        Dx9TexDestroy(m_ctx, id);
    }
}

TEST_F(Dx9TexTest, TargetCreationRetriesAfterFreeingMemory) {
    u32              id    = MakeTarget(32, 32);
    Dx9DeviceProxy * proxy = StartProxy();
    proxy->Inject("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    CDx9Texture * tex = Obtain(id);
    ASSERT_TRUE(tex);
    EXPECT_TRUE(tex->m_texture);
    EXPECT_EQ(2u, proxy->Count("CreateTexture"));
    EXPECT_EQ(1u, proxy->Count("EvictManagedResources"));
    // An ordinary texture is not retried: it stays without a device texture until the next restore.
    u32 plain = MakeLevels(8);
    proxy->Inject("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    u32 ids[1] = { plain };
    Dx9TexBind(m_ctx, 1, ids, 1.0f);
    ASSERT_TRUE(m_ctx->texArray[plain]);
    EXPECT_EQ(nullptr, m_ctx->texArray[plain]->m_texture);
    EXPECT_EQ(3u, proxy->Count("CreateTexture"));
    EXPECT_EQ(plain, m_ctx->boundTexture[0]);
    EXPECT_EQ(0u, proxy->Count("SetTexture"));
}

TEST_F(Dx9TexTest, CompatibilityRulesSkipCandidates) {
    struct Case {
        u32  compat;
        u32  flags;
        bool target;
        u32  format;
    } cases[] = {
        { COMPAT_AVOID_DXT1, 0x80, false, GR_FORMAT_DXT3 },     // the next in DXT1's row
        { COMPAT_AVOID_DXT1, 0, false, GR_FORMAT_DXT1 },
        { 0, 0x80, false, GR_FORMAT_DXT1 },
    };
    for (const Case & c : cases) {
        m_ctx->info.compatFlags = c.compat;
        std::vector<u8> block(8 * 8 / 2, 0);
        void *          bits[1] = { block.data() };
        u32             id      = Keep(GrTextureCreate(bits, GR_FORMAT_DXT1, Coord2u{ 8, 8 }, 1,
                                                       c.flags | GR_TEXTURE_FORCE_MIP_LEVELS));
        CDx9Texture * tex = Obtain(id);
        ASSERT_TRUE(tex);
        EXPECT_EQ(c.format, tex->m_format) << "compat 0x" << std::hex << c.compat << " flags 0x" << c.flags;
    }
    // A 16-bit target on a 32-bit display is passed over where the driver needs a 16-bit display.
    m_ctx->info.compatFlags = COMPAT_16BIT_TARGET_NEEDS_16BIT_MODE;
    ASSERT_EQ(D3DFMT_X8R8G8B8, m_ctx->deviceDisplayMode.Format);
    CDx9Texture * target = Obtain(MakeTarget(16, 16, GR_FORMAT_RGB565));
    ASSERT_TRUE(target);
    EXPECT_EQ(32u, target->m_bitsPerPixel);
    m_ctx->info.compatFlags = 0;
    CDx9Texture * plain = Obtain(MakeTarget(16, 16, GR_FORMAT_RGB565));
    ASSERT_TRUE(plain);
    EXPECT_EQ((u32)GR_FORMAT_RGB565, plain->m_format);
}

TEST_F(Dx9TexTest, HighPriorityTexturesAreRaised) {
    CDx9Texture * urgent = Obtain(MakeLevels(8, 0x200));
    CDx9Texture * plain  = Obtain(MakeLevels(8));
    ASSERT_TRUE(urgent && urgent->m_texture && plain && plain->m_texture);
    EXPECT_EQ(1u, urgent->m_texture->GetPriority());
    EXPECT_EQ(0u, plain->m_texture->GetPriority());
}

TEST_F(Dx9TexTest, LostDeviceDropsUpdatedTexturesAndKeepsLevels) {
    u32 id = MakePlain(GR_FORMAT_ARGB8888, 16, 16, 5, 0);
    ASSERT_TRUE(Obtain(id));
    m_ctx->devLost = 1;
    // Nothing moves while lost; the skip is remembered for the textures made later.
    Dx9TexSetMipSkip(m_ctx, 2);
    EXPECT_EQ(2u, m_ctx->texMipSkip);
    EXPECT_EQ(0u, m_ctx->texArray[id]->m_lod);
    // Use is not counted, and an update drops the texture so that it is made afresh later.
    std::vector<u32> record(3 + id / 32 + 1, 0);
    DdiCmdTouchTextures * use = (DdiCmdTouchTextures *)record.data();
    use->wordCount            = (u32)record.size() - 3;
    record[3 + id / 32] |= 1u << (id % 32);
    u32 before               = m_ctx->frameTextureBytes;
    ++m_ctx->frameNumber;
    EXPECT_EQ(DDI_OK, Dx9TexUse(m_ctx, *use));
    EXPECT_EQ(before, m_ctx->frameTextureBytes);
    DdiCmdUpdateTexture update = {};
    update.textureId           = id;
    update.right = update.bottom = 4;
    EXPECT_EQ(DDI_OK, Dx9TexUpdateRect(m_ctx, update));
    EXPECT_EQ(nullptr, m_ctx->texArray[id]);
    m_ctx->devLost = 0;
    CDx9Texture * again = Obtain(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(2u, again->m_lod);
    m_ctx->texMipSkip = 0;
}

//============================================================================
// The core behind the upcall table
//============================================================================
// GrDdi.h rule 6: a texture is made from whatever core the device's upcall table leads to, not from the
// functions of the linked-in core: the real one would refuse an id it never made.
TEST_F(Dx9TexTest, TexturesComeFromTheCoreOfTheDevicesTable) {
    GrTestFakeTexCore   fake(GR_FORMAT_ARGB8888);
    const GrUpcallTable table = fake.Table();

    const GrUpcallTable * real = m_ctx->upcalls;
    m_ctx->upcalls             = &table;
    m_ctx->deviceIndex         = 7;
    CDx9Texture * tex          = Obtain(GrTestFakeTexCore::kId);
    m_ctx->upcalls             = real;

    ASSERT_TRUE(tex && tex->m_texture);
    EXPECT_EQ(1u, fake.getType);
    EXPECT_EQ(1u, fake.getLevels);
    EXPECT_EQ(1u, fake.getFormat);
    EXPECT_EQ(1u, fake.blt);
    EXPECT_EQ(1u, fake.setBit);
    EXPECT_EQ(7u, fake.setBitDevice);
    EXPECT_EQ((u32)DDI_ID_TEXTURE, fake.setBitType);
    EXPECT_EQ((u32)GrTestFakeTexCore::kId, fake.setBitId);
    EXPECT_EQ(4u, tex->m_width);
    EXPECT_EQ((u32)GR_FORMAT_ARGB8888, tex->m_format);
    EXPECT_EQ((u32)GrTestFakeTexCore::kColor, ReadPixel(Tex2d(tex), 0, 0, 0));
    EXPECT_EQ((u32)GrTestFakeTexCore::kColor, ReadPixel(Tex2d(tex), 0, 3, 3));
}

//============================================================================
// The memory budget
//============================================================================
class Dx9TexBudgetTest : public Dx9TexTest {
protected:
    // 64 x 64 ARGB 8888 with its chain: 16,384 bytes on top, a third more below.
    static constexpr u32 kFull  = 64 * 64 * 4 * 4 / 3;
    static constexpr u32 kLod1  = 32 * 32 * 4 * 4 / 3;

    // A new frame that binds each texture with its value, as the draw code would.
    void Frame (const std::vector<std::pair<u32, float>> & uses) {
        // Made in the frame before, so that this frame counts them.
        for (const auto & use : uses)
            Obtain(use.first);
        ++m_ctx->frameNumber;
        m_ctx->frameTextureBytes = 0;
        Dx9TexUnbindAll(m_ctx);
        for (const auto & use : uses)
            Dx9TexBind(m_ctx, 1, &use.first, use.second);
    }
    u32 Lod (u32 id) { return m_ctx->texArray[id]->m_lod; }
};

TEST_F(Dx9TexBudgetTest, NothingWithoutAKnownBudgetOrWithSurfacesFillingIt) {
    u32 a = MakeLevels(64);
    u32 b = MakeLevels(64);
    struct Case {
        u32  budget;
        u32  surfaces;
        bool reduces;
    } cases[] = {
        { 0, 0, false },                // video memory unknown
        { 320000, 280000, false },      // surfaces at seven eighths
        { 320000, 279999, true },
        { 0xDFFFFFFF, 0xDFFFFFF0, false },  // no overflow in the comparison
    };
    for (const Case & c : cases) {
        Dx9TexSetLod(Obtain(a), 0);
        Dx9TexSetLod(Obtain(b), 0);
        m_ctx->videoMemoryAtReset = c.budget;
        Frame({ { a, 1.0f }, { b, 2.0f } });
        Dx9TexBudget(m_ctx, c.surfaces);
        EXPECT_EQ(c.reduces, Lod(a) + Lod(b) > 0) << "budget " << c.budget << " surfaces " << c.surfaces;
    }
}

TEST_F(Dx9TexBudgetTest, SlightlyOverReducesOneTheFarthestFirst) {
    u32 a = MakeLevels(64);
    u32 b = MakeLevels(64);
    u32 c = MakeLevels(64);
    Frame({ { a, 1.0f }, { b, 5.0f }, { c, 3.0f } });
    ASSERT_EQ(3 * kFull, m_ctx->frameTextureBytes);
    m_ctx->videoMemoryAtReset = 100 + 3 * kFull - 1;
    Dx9TexBudget(m_ctx, 100);
    EXPECT_EQ(0u, Lod(a));
    EXPECT_EQ(1u, Lod(b));
    EXPECT_EQ(0u, Lod(c));
    EXPECT_EQ(kLod1, m_ctx->texArray[b]->m_bytes);
    EXPECT_EQ(m_ctx->frameNumber, m_ctx->texLastReduceFrame);
    EXPECT_EQ(1u, m_ctx->texReducedCount);
    EXPECT_EQ(1u, m_ctx->texArray[b]->m_texture->GetLOD());
}

TEST_F(Dx9TexBudgetTest, AtMostFourPerFrameTheMostDetailedFirst) {
    std::vector<u32> ids;
    for (u32 i = 0; i < 6; ++i)
        ids.push_back(MakeLevels(64));
    auto uses = [&] {
        std::vector<std::pair<u32, float>> list;
        for (u32 i = 0; i < ids.size(); ++i)
            list.push_back({ ids[i], (float)i });
        return list;
    };
    m_ctx->videoMemoryAtReset = 1000;
    Frame(uses());
    Dx9TexBudget(m_ctx, 0);
    // The four largest values go first.
    EXPECT_EQ((std::vector<u32>{ 0, 0, 1, 1, 1, 1 }),
              (std::vector<u32>{ Lod(ids[0]), Lod(ids[1]), Lod(ids[2]), Lod(ids[3]), Lod(ids[4]), Lod(ids[5]) }));
    // Next frame the two still at full detail go before any second step.
    Frame(uses());
    Dx9TexBudget(m_ctx, 0);
    EXPECT_EQ((std::vector<u32>{ 1, 1, 1, 1, 2, 2 }),
              (std::vector<u32>{ Lod(ids[0]), Lod(ids[1]), Lod(ids[2]), Lod(ids[3]), Lod(ids[4]), Lod(ids[5]) }));
}

TEST_F(Dx9TexBudgetTest, SomeTexturesNeverReduce) {
    u32 target = MakeTarget(64, 64);
    u32 last   = MakePlain(GR_FORMAT_ARGB8888, 64, 64, 1, 0);
    u32 full   = MakePlain(GR_FORMAT_ARGB8888, 64, 64, 7, GR_TEXTURE_FULL_DETAIL);
    u32 out    = MakePlain(GR_FORMAT_ARGB8888, 64, 64, 7, GR_TEXTURE_FULL_DETAIL | GR_TEXTURE_NO_MIP_LEVELS);
    u32 unused = MakeLevels(64);
    ASSERT_TRUE(Obtain(unused));
    m_ctx->videoMemoryAtReset = 1000;
    Frame({ { target, 1.0f }, { last, 1.0f }, { full, 1.0f }, { out, 1.0f } });
    Dx9TexBudget(m_ctx, 0);
    for (u32 id : { target, last, full, out, unused })
        EXPECT_EQ(0u, Lod(id)) << "id " << id;
    EXPECT_EQ(m_ctx->frameNumber, m_ctx->texLastReduceFrame);
}

TEST_F(Dx9TexBudgetTest, RestoresOnePerFrameAfterSixHundredQuietFrames) {
    u32 a = MakeLevels(64);
    u32 b = MakeLevels(64);
    u32 c = MakeLevels(64);
    std::vector<std::pair<u32, float>> uses = { { a, 1.0f }, { b, 5.0f }, { c, 3.0f } };
    m_ctx->videoMemoryAtReset = 1000;
    Frame(uses);
    Dx9TexBudget(m_ctx, 0);
    ASSERT_EQ(3u, Lod(a) + Lod(b) + Lod(c));
    u32 reduceFrame = m_ctx->frameNumber;

    m_ctx->videoMemoryAtReset = 64u << 20;
    for (u32 i = 0; i < 600; ++i) {
        Frame(uses);
        Dx9TexBudget(m_ctx, 0);
    }
    EXPECT_EQ(reduceFrame + 600, m_ctx->frameNumber);
    EXPECT_EQ(3u, Lod(a) + Lod(b) + Lod(c));
    // The nearest comes back first, one per frame.
    u32 expected[][3] = { { 0, 1, 1 }, { 0, 1, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
    for (const auto & lods : expected) {
        Frame(uses);
        Dx9TexBudget(m_ctx, 0);
        EXPECT_EQ((std::vector<u32>{ lods[0], lods[1], lods[2] }), (std::vector<u32>{ Lod(a), Lod(b), Lod(c) }));
    }
    EXPECT_EQ(0u, m_ctx->texReducedCount);
}

TEST_F(Dx9TexBudgetTest, RestoringNeedsAMegabyteOfHeadroom) {
    // After three reductions the frame holds 3 x kLod1; one texture back makes it 2 x kLod1 + kFull.
    struct Case {
        u32  budget;
        bool restores;
    } cases[] = {
        { 0x100000 + 2 * kLod1 + kFull, false },
        { 0x100000 + 2 * kLod1 + kFull + 1, true },
        { 0x100000 + 3 * kLod1, false },    // no headroom even before
    };
    for (const Case & k : cases) {
        Dx9TexReleaseDefaultPool(m_ctx, true);
        u32 a = MakeLevels(64);
        u32 b = MakeLevels(64);
        u32 c = MakeLevels(64);
        std::vector<std::pair<u32, float>> uses = { { a, 1.0f }, { b, 5.0f }, { c, 3.0f } };
        m_ctx->videoMemoryAtReset = 1000;
        Frame(uses);
        Dx9TexBudget(m_ctx, 0);
        m_ctx->frameNumber += 600;
        m_ctx->videoMemoryAtReset = k.budget;
        Frame(uses);
        ASSERT_EQ(3 * kLod1, m_ctx->frameTextureBytes);
        Dx9TexBudget(m_ctx, 0);
        EXPECT_EQ(k.restores ? 2u : 3u, Lod(a) + Lod(b) + Lod(c)) << "budget " << k.budget;
    }
}

TEST_F(Dx9TexBudgetTest, TheMostReducedComesBackFirst) {
    u32 a = MakeLevels(64);
    u32 b = MakeLevels(64);
    Obtain(a);
    Obtain(b);
    ASSERT_TRUE(Dx9TexSetLod(m_ctx->texArray[a], 1));
    ASSERT_TRUE(Dx9TexSetLod(m_ctx->texArray[b], 2));
    m_ctx->texLastReduceFrame = m_ctx->frameNumber;
    m_ctx->frameNumber += 600;
    m_ctx->videoMemoryAtReset = 64u << 20;
    Frame({ { a, 1.0f }, { b, 9.0f } });
    Dx9TexBudget(m_ctx, 0);
    EXPECT_EQ(1u, Lod(a));
    EXPECT_EQ(1u, Lod(b));
}

//============================================================================
// Sizes
//============================================================================
TEST(Dx9TexSizes, EstimateOfALevelOfDetail) {
    struct Case {
        u32 width, height, levels, bits, lod;
        u32 bytes;
    } cases[] = {
        { 256, 256, 9, 32, 0, 256 * 256 * 4 * 4 / 3 },
        { 256, 256, 9, 32, 2, 64 * 64 * 4 * 4 / 3 },
        { 256, 128, 1, 32, 3, 256 * 128 * 4 },     // one level: nothing is skipped
        { 256, 64, 9, 4, 7, 2 * 1 * 4 / 8 * 4 / 3 },
        { 8, 8, 4, 4, 5, 0 },                      // 1 x 1 at 4 bits rounds down to nothing
        { 64, 32, 2, 16, 0, 64 * 32 * 2 * 4 / 3 },
    };
    for (const Case & c : cases) {
        CDx9Texture tex    = {};
        tex.m_width        = c.width;
        tex.m_height       = c.height;
        tex.m_levels       = c.levels;
        tex.m_bitsPerPixel = c.bits;
        EXPECT_EQ(c.bytes, Dx9TexEstimate(&tex, c.lod)) << c.width << "x" << c.height << " lod " << c.lod;
    }
}

TEST(Dx9TexSizes, SurfaceBytesByFormat) {
    struct Case {
        D3DFORMAT format;
        u32       bits;
    } cases[] = {
        { D3DFMT_R8G8B8, 24 },   { D3DFMT_A8R8G8B8, 32 }, { D3DFMT_X8R8G8B8, 32 }, { D3DFMT_G16R16, 32 },
        { D3DFMT_V16U16, 32 },   { D3DFMT_R5G6B5, 16 },   { D3DFMT_X1R5G5B5, 16 }, { D3DFMT_A1R5G5B5, 16 },
        { D3DFMT_A4R4G4B4, 16 }, { D3DFMT_A8R3G3B2, 16 }, { D3DFMT_X4R4G4B4, 16 }, { D3DFMT_A8P8, 16 },
        { D3DFMT_V8U8, 16 },     { D3DFMT_R3G3B2, 8 },    { D3DFMT_A8, 8 },        { D3DFMT_DXT1, 4 },
        { D3DFMT_DXT2, 8 },      { D3DFMT_DXT5, 8 },      { D3DFMT_D24S8, 0 },     { D3DFMT_L8, 0 },
    };
    for (const Case & c : cases) {
        D3DSURFACE_DESC desc = {};
        desc.Format          = c.format;
        desc.Width           = 100;
        desc.Height          = 30;
        EXPECT_EQ(c.bits * 3000 / 8, Dx9TexSurfaceBytes(desc)) << "format " << (u32)c.format;
    }
}

} // namespace Dx9TexTestNs
