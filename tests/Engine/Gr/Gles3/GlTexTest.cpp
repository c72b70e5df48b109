// GlTexTest: the OpenGL ES 3 back-end's textures made from the core's textures on the stand-in: formats,
// estimates, uploads read back through a framebuffer, rectangle updates, binding, shared depth-stencil
// textures, storage failures and their re-creation.
#include "Engine/Gr/Gles3/GlTex.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlDev.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestFakeTexCore.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <algorithm>
#include <set>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace GlTexTestNs {

// GL's query names the back-end itself never needs.
static const GLenum GL_TEX_TEST_BINDING_2D = 0x8069;

// One colour per level (ABGR 8888 words), so that a level read back tells which level it came from.
static u32 GlTexLevelColor (u32 level) {
    static const u32 colors[] = { 0xFF204080, 0xFF10C030, 0xFFF08010, 0xFF7070F0, 0xFF00FFFF,
                                  0xFFFF00FF, 0xFF808080, 0xFF123456, 0xFF654321 };
    return colors[level % 9];
}

static size_t GlTexCount (const std::vector<std::string> & lines, const char * prefix) {
    size_t count = 0;
    for (const std::string & line : lines)
        count += line.compare(0, strlen(prefix), prefix) == 0;
    return count;
}

// The argument list of each recorded call of that name, split at the commas.
static std::vector<std::vector<std::string>> GlTexCalls (const std::vector<std::string> & lines, const char * name) {
    std::vector<std::vector<std::string>> calls;
    std::string                           prefix = std::string(name) + "(";
    for (const std::string & line : lines) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::vector<std::string> args;
        std::string              arg;
        for (size_t i = prefix.size(); i < line.size() && line[i] != ')'; ++i) {
            if (line[i] == ',') {
                args.push_back(arg);
                arg.clear();
            } else if (line[i] != ' ')
                arg += line[i];
        }
        args.push_back(arg);
        calls.push_back(args);
    }
    return calls;
}

class GlTexTest : public GrTestContext::Fixture {
protected:
    HGrDevice                  device  = nullptr;
    u32                        index   = 0;
    GlContext *                ctx     = nullptr;
    std::vector<HGrTexture>    handles;
    std::vector<CIGrTexture *> refs;

    void SetUp () override {
        EnterInteractive();
        GlTestDeviceOpen(&device, &ctx, 64, 48);
        if (HasFatalFailure())
            return;
        index = GrDeviceGetIndex();
    }
    void TearDown () override {
        GlTestStandInSet(0);
        if (ctx)
            ctx->devRenderTarget = DDI_INVALID_ID;
        for (HGrTexture handle : handles)
            HandleClose(handle);
        for (CIGrTexture * ref : refs)
            IGrTextureRelease(ref);
        handles.clear();
        refs.clear();
        GlTestDeviceClose(&device);
        LeaveInteractive();
    }

    u32 Keep (HGrTexture handle) {
        handles.push_back(handle);
        return IGrTextureGetId(IGrTextureFromHandle(handle));
    }

    // A square texture of `levels` levels, each one colour (GlTexLevelColor) in the format's 32-bit words.
    u32 MakeLevels (u32 edge, u32 levels, u32 flags = 0, u32 format = GR_FORMAT_ABGR8888) {
        std::vector<std::vector<u32>> pixels(levels);
        std::vector<void *>           bits(levels);
        for (u32 level = 0; level < levels; ++level) {
            u32 side = std::max(edge >> level, 1u);
            pixels[level].assign(side * side, GlTexLevelColor(level));
            bits[level] = pixels[level].data();
        }
        return Keep(GrTextureCreate(bits.data(), format, Coord2u { edge, edge }, levels,
                                    flags | GR_TEXTURE_FORCE_MIP_LEVELS));
    }

    // Zeroed pixels of any format.
    u32 MakePlain (u32 format, u32 edge, u32 levels, u32 flags = 0) {
        std::vector<std::vector<u8>> pixels(levels, std::vector<u8>(edge * edge * 4 + 64, 0));
        std::vector<void *>          bits(levels);
        for (u32 level = 0; level < levels; ++level)
            bits[level] = pixels[level].data();
        return Keep(GrTextureCreate(bits.data(), format, Coord2u { edge, edge }, levels,
                                    flags | GR_TEXTURE_FORCE_MIP_LEVELS));
    }

    u32 MakeTarget (u32 width, u32 height, u32 format = GR_FORMAT_ABGR8888) {
        return Keep(GrTextureCreateRenderTargetEx(Coord2u { width, height }, format, 0));
    }

    // Command 33 naming the ids, through the back-end's entry.
    DdiResult Touch (const std::vector<u32> & ids) {
        u32 words = 0;
        for (u32 id : ids)
            words = std::max(words, id / 32 + 1);
        std::vector<u32> record(3 + words, 0);
        record[0] = (u32)(record.size() * sizeof(u32));
        record[1] = DDI_CMD_TOUCH_TEXTURES;
        record[2] = words;
        for (u32 id : ids)
            record[3 + id / 32] |= 1u << (id % 32);
        return GlDdiEntry(index, record[0], record.data());
    }

    CGlTexture * Obtain (u32 id) {
        EXPECT_EQ(DDI_OK, Touch({ id }));
        return id < ctx->texArray.Count() ? ctx->texArray[id] : nullptr;
    }

    DdiResult Update (u32 id, u32 left, u32 top, u32 right, u32 bottom) {
        DdiCmdUpdateTexture cmd = {};
        cmd.hdr.size            = sizeof(cmd);
        cmd.hdr.type            = DDI_CMD_UPDATE_TEXTURE;
        cmd.textureId           = id;
        cmd.left                = left;
        cmd.top                 = top;
        cmd.right               = right;
        cmd.bottom              = bottom;
        return GlDdiEntry(index, sizeof(cmd), &cmd);
    }

    // One level (or face) of a GL texture as RGBA bytes, bottom row of GL first (the texture's first row).
    std::vector<u8> Read (GLuint name, GLenum target, u32 level, u32 width, u32 height) {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, (GLint)level);
        EXPECT_EQ((GLenum)GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
        std::vector<u8> pixels((size_t)width * height * 4, 0xEE);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, (GLsizei)width, (GLsizei)height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, ctx->boundFramebuffer);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    std::vector<u32> ReadWords (GLuint name, u32 level, u32 width, u32 height) {
        std::vector<u8>  bytes = Read(name, GL_TEXTURE_2D, level, width, height);
        std::vector<u32> words(bytes.size() / 4);
        memcpy(words.data(), bytes.data(), bytes.size());
        return words;
    }

    // The GL texture bound to a unit's 2-D target, asked of GL; the active unit is put back.
    GLuint BoundOn (u32 unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint name = -1;
        glGetIntegerv(GL_TEX_TEST_BINDING_2D, &name);
        glActiveTexture(GL_TEXTURE0 + ctx->activeUnit);
        return (GLuint)name;
    }
};

//============================================================================
// Formats and estimates
//============================================================================
TEST_F(GlTexTest, SupportedFormatsAreTheTablesFive) {
    // R 32F, INTZ, ABGR 8888, BGR 888 and UV 88; INTZ, ABGR 8888 and BGR 888 as render targets.
    EXPECT_EQ((1u << 7) | (1u << 23) | (1u << 24) | (1u << 25) | (1u << 26), ctx->texSupportedFormats);
    EXPECT_EQ((1u << 23) | (1u << 24) | (1u << 25), ctx->texSupportedRenderTargets);
}

TEST_F(GlTexTest, FormatsFollowTheCoresFallbacks) {
    const u32 defaultTargets = ctx->texSupportedRenderTargets;
    const u32 defaultFormats = ctx->texSupportedFormats;
    struct Case {
        bool target;
        u32  format;
        u32  targetMask;    // 0: the device's own
        u32  expected;
        u32  bits;
    } cases[] = {
        // Targets whose lists start 16-bit take the next render-target format the device holds.
        { true, GR_FORMAT_RGB565, 0, GR_FORMAT_BGR888, 24 },
        { true, GR_FORMAT_ARGB4444, 0, GR_FORMAT_ABGR8888, 32 },
        { true, GR_FORMAT_ARGB1555, 0, GR_FORMAT_ABGR8888, 32 },
        { true, GR_FORMAT_XRGB8888, 0, GR_FORMAT_BGR888, 24 },
        { true, GR_FORMAT_INTZ, 0, GR_FORMAT_INTZ, 32 },
        // A 16-bit candidate is passed over for a target even where the mask would take it.
        { true, GR_FORMAT_RGB565, (1u << GR_FORMAT_RGB565) | (1u << GR_FORMAT_ABGR8888), GR_FORMAT_ABGR8888, 32 },
        // Plain textures.
        { false, GR_FORMAT_ARGB8888, 0, GR_FORMAT_ABGR8888, 32 },
        { false, GR_FORMAT_RGB888, 0, GR_FORMAT_BGR888, 24 },
        { false, GR_FORMAT_VU88, 0, GR_FORMAT_UV88, 16 },
        { false, GR_FORMAT_DXT1, 0, GR_FORMAT_ABGR8888, 32 },
    };
    for (const Case & c : cases) {
        ctx->texSupportedRenderTargets = c.targetMask ? c.targetMask : defaultTargets;
        ctx->texSupportedFormats       = defaultFormats;
        u32 id = c.target ? MakeTarget(16, 16, c.format) : MakePlain(c.format, 16, 1);
        CGlTexture * tex = Obtain(id);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(c.expected, tex->m_format) << "format " << c.format << (c.target ? " target" : "");
        EXPECT_EQ(c.bits, tex->m_bitsPerPixel) << "format " << c.format;
        GlTextureDestroy(ctx, id);
    }
    ctx->texSupportedRenderTargets = defaultTargets;
}

TEST_F(GlTexTest, OnlyUnsupportedCandidatesAssert) {
    // ARGB 8888's list (itself, ARGB 4444, ABGR 8888) holds no R 32F; RGB 565's target list starts 16-bit.
    u32 plain  = MakePlain(GR_FORMAT_ARGB8888, 8, 1);
    u32 target = MakeTarget(8, 8, GR_FORMAT_RGB565);
    ctx->texSupportedFormats       = 1u << GR_FORMAT_R32F;
    ctx->texSupportedRenderTargets = 1u << GR_FORMAT_RGB565;
    for (u32 id : { plain, target }) {
        u32 ids[1] = { id };
        EXPECT_ASSERTION(GlTexturesBind(ctx, 1, ids, 0.0f), "m_format != GR_FORMATS");
        EXPECT_EQ(nullptr, id < ctx->texArray.Count() ? ctx->texArray[id] : nullptr);
    }
    GlTexturesInitialize(ctx);
}

TEST_F(GlTexTest, EstimatesCountFromTheSkippedLevel) {
    // Bytes of the level counted from, a third more when there are lower levels (integer x 4 / 3).
    const u32 full = 256 * 256 * 4, half = 128 * 128 * 4, quarter = 64 * 64 * 4;
    struct Case {
        u32 levels;
        u32 flags;
        u32 skip;
        u32 firstLevel;
        u32 bytes;
    } cases[] = {
        { 2, 0, 0, 0, 349525 },
        { 1, 0, 0, 0, full },
        { 1, 0, 2, 0, full },               // one level: the skip is ignored
        { 3, 0, 2, 2, quarter * 4 / 3 },
        { 3, 0x8, 2, 1, half * 4 / 3 },     // one level less
        { 2, 0, 2, 1, half * 4 / 3 },       // no further than the last level
        { 3, 0x8, 1, 0, full * 4 / 3 },
    };
    for (const Case & c : cases) {
        // Made before and after the skip is set: the same figures either way.
        for (bool madeFirst : { true, false }) {
            GlTexturesSetMipSkip(ctx, madeFirst ? 0 : c.skip);
            u32          id  = MakePlain(GR_FORMAT_ABGR8888, 256, c.levels, c.flags);
            CGlTexture * tex = Obtain(id);
            ASSERT_NE(tex, nullptr);
            GlTexturesSetMipSkip(ctx, c.skip);
            EXPECT_EQ(c.firstLevel, tex->m_firstLevel) << c.levels << " levels, flags " << c.flags << ", skip "
                                                       << c.skip << (madeFirst ? ", made first" : "");
            EXPECT_EQ(c.bytes, tex->m_bytes) << c.levels << " levels, flags " << c.flags << ", skip " << c.skip
                                             << (madeFirst ? ", made first" : "");
            GlTextureDestroy(ctx, id);
        }
    }
    GlTexturesSetMipSkip(ctx, 0);
}

TEST_F(GlTexTest, TheDevicesUpdateCarriesTheMipSkip) {
    u32          id  = MakePlain(GR_FORMAT_ABGR8888, 256, 3);
    CGlTexture * tex = Obtain(id);
    ASSERT_NE(tex, nullptr);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCTION, 2);
    ASSERT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(2u, ctx->texMipSkip);
    EXPECT_EQ(2u, tex->m_firstLevel);
    EXPECT_EQ(64u * 64 * 4 * 4 / 3, tex->m_bytes);
}

TEST_F(GlTexTest, UsesCountEachTextureOncePerFrame) {
    std::vector<u32> ids;
    for (u32 i = 0; i < 40; ++i)
        ids.push_back(MakePlain(GR_FORMAT_ABGR8888, 4 << (i % 3), 1));
    // Two ids of one word and one of another.
    std::vector<u32> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    std::vector<u32> named;
    for (u32 i = 0; i + 1 < sorted.size() && named.empty(); ++i)
        if (sorted[i] / 32 == sorted[i + 1] / 32)
            named = { sorted[i], sorted[i + 1] };
    ASSERT_EQ(2u, named.size());
    for (u32 id : sorted)
        if (id / 32 != named[0] / 32) {
            named.push_back(id);
            break;
        }
    ASSERT_EQ(3u, named.size());

    // The frame a texture is made in is its first counted frame already: nothing is added then.
    u32 frameBytes = ctx->frameTextureBytes;
    ASSERT_EQ(DDI_OK, Touch(named));
    EXPECT_EQ(frameBytes, ctx->frameTextureBytes);
    u32 expected = 0;
    for (u32 id : named) {
        ASSERT_NE(ctx->texArray[id], nullptr);
        EXPECT_EQ(ctx->frameNumber, ctx->texArray[id]->m_lastFrame);
        expected += ctx->texArray[id]->m_bytes;
    }
    // Made word by word, and within a word from the highest bit down: the last made is the list's tail.
    std::vector<u32> order = named;
    std::sort(order.begin(), order.end(), [](u32 a, u32 b) {
        return a / 32 != b / 32 ? a / 32 < b / 32 : a > b;
    });
    std::vector<u32> listed;
    for (CGlTexture * tex = (CGlTexture *)ctx->texList.Head(); tex; tex = (CGlTexture *)ctx->texList.Next(tex))
        listed.push_back(tex->m_textureId);
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(order, std::vector<u32>(listed.end() - 3, listed.end()));

    // The next frame counts each once, however often it is named.
    ++ctx->frameNumber;
    ctx->frameTextureBytes = 0;
    ASSERT_EQ(DDI_OK, Touch(named));
    EXPECT_EQ(expected, ctx->frameTextureBytes);
    ASSERT_EQ(DDI_OK, Touch(named));
    EXPECT_EQ(expected, ctx->frameTextureBytes);
    // A use moves the texture to the tail.
    ASSERT_EQ(DDI_OK, Touch({ order[0] }));
    EXPECT_EQ(order[0], ((CGlTexture *)ctx->texList.Tail())->m_textureId);
}

//============================================================================
// Uploads
//============================================================================
TEST_F(GlTexTest, EveryLevelIsUploadedAndKept) {
    u32          id  = MakeLevels(16, 5);
    CGlTexture * tex = Obtain(id);
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->m_glTexture, 0u);
    EXPECT_EQ((u32)GR_FORMAT_ABGR8888, tex->m_format);
    EXPECT_EQ(5u, tex->m_levels);
    ASSERT_NE(tex->m_buffer, nullptr);
    u32 offset = 0;
    for (u32 level = 0; level < 5; ++level) {
        u32              side   = 16 >> level;
        std::vector<u32> pixels = ReadWords(tex->m_glTexture, level, side, side);
        EXPECT_EQ(std::vector<u32>(side * side, GlTexLevelColor(level)), pixels) << "level " << level;
        // The kept copy holds the levels back to back.
        EXPECT_EQ(GlTexLevelColor(level), ((const u32 *)(tex->m_buffer + offset))[side * side - 1]);
        offset += side * side * 4;
    }
}

TEST_F(GlTexTest, FiveTexelRowsOf24BitsReadBackExactly) {
    // The core makes power-of-two textures only: this one is laid out by hand, 5 x 3 texels of RGB 888 (blue,
    // green, red in memory), which the device holds as BGR 888 (red, green, blue).
    const u32 width = 5, height = 3;
    void **   bits  = (void **)MEM_ALLOC(sizeof(void *) + width * height * 3);
    u8 *      texel = (u8 *)(bits + 1);
    bits[0]         = texel;
    for (u32 i = 0; i < width * height * 3; ++i)
        texel[i] = (u8)(17 + i * 13);
    CIGrTexture2dData * data = new CIGrTexture2dData(GR_TEXTURE_NO_MIP_LEVELS);
    data->m_bits             = bits;
    data->m_dims             = Coord2u { width, height };
    data->m_format           = GR_FORMAT_RGB888;
    data->m_levels           = 1;
    data->m_ready            = 1;
    CIGrTexture * ref        = GrTextureRefCreate(data, true);
    IGrTextureAddRef(ref);
    refs.push_back(ref);
    u32 id = IGrTextureGetId(ref);

    GlTestStandInSet(GL_STANDIN_RECORD);
    CGlTexture *             tex   = Obtain(id);
    std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->m_glTexture, 0u);
    EXPECT_EQ((u32)GR_FORMAT_BGR888, tex->m_format);
    // Rows are packed: the unpack alignment is 1 before the pixels go.
    size_t alignment = lines.size(), upload = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "glPixelStorei(0xcf5, 1)" && alignment == lines.size())
            alignment = i;
        if (lines[i].compare(0, 16, "glTexSubImage2D(") == 0 && upload == lines.size())
            upload = i;
    }
    EXPECT_LT(alignment, upload);
    EXPECT_LT(upload, lines.size());

    std::vector<u8> pixels = Read(tex->m_glTexture, GL_TEXTURE_2D, 0, width, height);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            const u8 * want = texel + (y * width + x) * 3;
            const u8 * got  = &pixels[(y * width + x) * 4];
            EXPECT_EQ(want[2], got[0]) << x << "," << y;
            EXPECT_EQ(want[1], got[1]) << x << "," << y;
            EXPECT_EQ(want[0], got[2]) << x << "," << y;
        }
    }
}

TEST_F(GlTexTest, CubeFacesAreUploadedAndBoundAsACube) {
    // Pure colours survive whatever block format the core keeps a solid colour in.
    const u32 color = 0xFFFF00FF;
    u32       id    = Keep(GrBuildSolidColorCubeTexture(&color, 0));
    GlTestStandInSet(GL_STANDIN_RECORD);
    CGlTexture *             tex   = Obtain(id);
    std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->m_glTexture, 0u);
    EXPECT_EQ((u32)DDI_TEXTURE_CUBE, tex->m_type);
    EXPECT_EQ(nullptr, tex->m_buffer);
    auto storage = GlTexCalls(lines, "glTexStorage2D");
    ASSERT_EQ(1u, storage.size());
    EXPECT_EQ("0x8513", storage[0][0]);
    auto uploads = GlTexCalls(lines, "glTexSubImage2D");
    ASSERT_EQ(6u * tex->m_levels, uploads.size());
    for (u32 face = 0; face < 6; ++face) {
        char target[16];
        snprintf(target, sizeof(target), "0x%x", 0x8515 + face);
        EXPECT_EQ(std::string(target), uploads[face * tex->m_levels][0]);
        // Red, green, blue and alpha bytes of the ARGB colour.
        std::vector<u8> pixels = Read(tex->m_glTexture, 0x8515 + face, 0, 4, 4);
        EXPECT_EQ(0xFF, pixels[0]) << "face " << face;
        EXPECT_EQ(0x00, pixels[1]) << "face " << face;
        EXPECT_EQ(0xFF, pixels[2]) << "face " << face;
    }

    GlTestStandInSet(GL_STANDIN_RECORD);
    const u32 ids[1] = { id };
    GlTexturesBind(ctx, 1, ids, 0.0f);
    GlTexturesUnbindAll(ctx);
    lines = GlTestStandInTake();
    GlTestStandInSet(0);
    char bind[48];
    snprintf(bind, sizeof(bind), "glBindTexture(0x8513, 0x%x)", tex->m_glTexture);
    EXPECT_EQ(1u, GlTexCount(lines, bind));
    EXPECT_EQ(1u, GlTexCount(lines, "glBindTexture(0x8513, 0x0)"));
}

//============================================================================
// Rectangle updates
//============================================================================
TEST_F(GlTexTest, RectangleUpdatesClipAndSendOnlyTheTexelsTouched) {
    const u32    edge = 8, levels = 4;
    u32          id   = MakeLevels(edge, levels);
    CGlTexture * tex  = Obtain(id);
    ASSERT_TRUE(tex && tex->m_glTexture);
    struct Case {
        u32 left, top, right, bottom;
    } cases[] = {
        { 4, 2, 100, 6 },   // wider than the texture
        { 0, 0, 8, 8 },
        { 3, 1, 5, 2 },     // odd edges: the lower levels take every texel the rectangle touches
        { 8, 0, 12, 8 },    // past the right edge: empty once clipped
        { 2, 5, 6, 5 },     // empty
        { 6, 2, 3, 4 },     // inverted
    };
    for (const Case & c : cases) {
        // GL's copy is wiped, so that only what the update sends shows the core's pixels again.
        std::vector<u32> zeros(edge * edge, 0);
        glBindTexture(GL_TEXTURE_2D, tex->m_glTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (u32 level = 0; level < levels; ++level)
            glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, 0, 0, (GLsizei)(edge >> level), (GLsizei)(edge >> level),
                            GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
        glBindTexture(GL_TEXTURE_2D, 0);

        GlTestStandInSet(GL_STANDIN_RECORD);
        EXPECT_EQ(DDI_OK, Update(id, c.left, c.top, c.right, c.bottom));
        std::vector<std::string> lines = GlTestStandInTake();
        GlTestStandInSet(0);

        u32  right = std::min(c.right, edge), bottom = std::min(c.bottom, edge);
        bool empty = c.left >= right || c.top >= bottom;
        EXPECT_EQ(empty ? 0u : levels, GlTexCount(lines, "glTexSubImage2D(")) << c.left << "," << c.top;
        // Where the rectangle touches a level, GL holds what the core wrote into the kept copy: on level 0 the
        // texture's own pixels, below it what the core rebuilt; elsewhere still the zeros.
        const u32 * kept = (const u32 *)tex->m_buffer;
        for (u32 level = 0; level < levels; ++level) {
            u32              side   = edge >> level;
            std::vector<u32> pixels = ReadWords(tex->m_glTexture, level, side, side);
            for (u32 y = 0; y < side; ++y) {
                for (u32 x = 0; x < side; ++x) {
                    // The texel covers [x << level, (x + 1) << level) of level 0.
                    bool touched = !empty && (x << level) < right && ((x + 1) << level) > c.left
                                   && (y << level) < bottom && ((y + 1) << level) > c.top;
                    u32  want    = touched ? (level ? kept[y * side + x] : GlTexLevelColor(0)) : 0u;
                    EXPECT_EQ(want, pixels[y * side + x])
                        << "rect " << c.left << "," << c.top << "," << c.right << "," << c.bottom << " level "
                        << level << " at " << x << "," << y;
                }
            }
            kept += side * side;
        }
    }
}

TEST_F(GlTexTest, UpdatesOfUnknownIdsDoNothing) {
    GlTestStandInSet(GL_STANDIN_RECORD);
    EXPECT_EQ(DDI_OK, Update(12345, 0, 0, 4, 4));
    EXPECT_EQ(0u, GlTexCount(GlTestStandInTake(), "gl"));
    EXPECT_LE(ctx->texArray.Count(), 12345u);
}

//============================================================================
// Binding
//============================================================================
TEST_F(GlTexTest, RedundantBindsMakeNoGlCall) {
    u32 a = MakeLevels(8, 1);
    u32 b = MakeLevels(4, 1);
    u32 c = MakeLevels(16, 1);
    // Made by the bind itself: making b must not leave it on the unit a was bound to.
    GlTestStandInSet(GL_STANDIN_RECORD);
    u32 ids[3] = { a, b, c };
    GlTexturesBind(ctx, 3, ids, 1.0f);
    GlTestStandInTake();
    EXPECT_EQ(3u, ctx->boundCount);
    for (u32 unit = 0; unit < 3; ++unit) {
        ASSERT_NE(ctx->texArray[ids[unit]], nullptr);
        EXPECT_EQ(ids[unit], ctx->boundTexture[unit]);
        EXPECT_EQ(ctx->texArray[ids[unit]]->m_glTexture, BoundOn(unit)) << "unit " << unit;
    }

    GlTestStandInTake();
    GlTexturesBind(ctx, 3, ids, 1.0f);
    EXPECT_EQ(std::vector<std::string>(), GlTestStandInTake());

    // Fewer ids: the surplus units are emptied, the kept one is left alone.
    GlTexturesBind(ctx, 1, ids, 1.0f);
    std::vector<std::string> lines = GlTestStandInTake();
    EXPECT_EQ(2u, GlTexCount(lines, "glBindTexture(0xde1, 0x0)"));
    EXPECT_EQ(2u, GlTexCount(lines, "glBindTexture("));
    EXPECT_EQ(DDI_INVALID_ID, ctx->boundTexture[1]);
    EXPECT_EQ(DDI_INVALID_ID, ctx->boundTexture[2]);
    EXPECT_EQ(a, ctx->boundTexture[0]);
    GlTestStandInSet(0);
    EXPECT_EQ(0u, BoundOn(1));
    EXPECT_EQ(0u, BoundOn(2));
    EXPECT_EQ(ctx->texArray[a]->m_glTexture, BoundOn(0));

    // An invalid id empties its unit; unbinding all empties the rest.
    u32 none[2] = { DDI_INVALID_ID, b };
    GlTexturesBind(ctx, 2, none, 1.0f);
    EXPECT_EQ(0u, BoundOn(0));
    EXPECT_EQ(ctx->texArray[b]->m_glTexture, BoundOn(1));
    GlTexturesUnbindAll(ctx);
    EXPECT_EQ(0u, ctx->boundCount);
    EXPECT_EQ(0u, BoundOn(1));
}

TEST_F(GlTexTest, ActiveUnitChangesOnlyWhenTheUnitDoes) {
    u32 a = MakeLevels(8, 1);
    u32 b = MakeLevels(4, 1);
    ASSERT_TRUE(Obtain(a) && Obtain(b));
    GlTexturesUnbindAll(ctx);
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlTextureBindUnit(ctx, 3, DDI_TEXTURE_2D, ctx->texArray[a]->m_glTexture);
    GlTextureBindUnit(ctx, 3, DDI_TEXTURE_2D, ctx->texArray[b]->m_glTexture);
    GlTextureBindUnit(ctx, 3, DDI_TEXTURE_2D, 0);
    std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    EXPECT_EQ(1u, GlTexCount(lines, "glActiveTexture(0x84c3)"));
    EXPECT_EQ(1u, GlTexCount(lines, "glActiveTexture("));
    EXPECT_EQ(3u, ctx->activeUnit);
    EXPECT_ASSERTION(GlTextureBindUnit(ctx, 3, 3, 0), "No valid case for switch variable 'type'");
}

TEST_F(GlTexTest, MoreUnitsThanAPassBindsAssert) {
    u32 ids[8] = {};
    EXPECT_ASSERTION(GlTexturesBind(ctx, 8, ids, 0.0f), "samplerCount <= SHADER_MAX_STAGES");
}

//============================================================================
// Render targets
//============================================================================
TEST_F(GlTexTest, EqualSizedTargetsShareOneDepthStencil) {
    u32 first  = MakeTarget(32, 32);
    u32 second = MakeTarget(32, 32);
    u32 other  = MakeTarget(64, 32);
    u32 plain  = MakeLevels(32, 1);
    GLuint color[3] = {}, depth[3] = {};
    u32    width = 0, height = 0;
    u32    targets[3] = { first, second, other };
    for (u32 i = 0; i < 3; ++i) {
        ASSERT_EQ(DDI_OK, GlTextureGetRenderTarget(ctx, targets[i], true, &color[i], &depth[i], &width, &height));
        EXPECT_NE(0u, color[i]);
        EXPECT_NE(0u, depth[i]);
    }
    EXPECT_EQ(64u, width);
    EXPECT_EQ(32u, height);
    EXPECT_EQ(depth[0], depth[1]);
    EXPECT_NE(depth[0], depth[2]);
    ASSERT_NE(ctx->texArray[first]->m_depthStencil, nullptr);
    EXPECT_EQ(2u, ctx->texArray[first]->m_depthStencil->GetRefCount());

    // Asked again: the same one, no reference more.
    GLuint again = 0, name = 0;
    ASSERT_EQ(DDI_OK, GlTextureGetRenderTarget(ctx, first, true, &name, &again, &width, &height));
    EXPECT_EQ(depth[0], again);
    EXPECT_EQ(2u, ctx->texArray[first]->m_depthStencil->GetRefCount());
    // Without depth: only the colour.
    ASSERT_EQ(DDI_OK, GlTextureGetRenderTarget(ctx, second, false, &name, &again, &width, &height));
    EXPECT_EQ(color[1], name);
    EXPECT_EQ(0u, again);
    // A texture that is no target answers 7 and no name.
    EXPECT_EQ(DDI_NOT_SUPPORTED, GlTextureGetRenderTarget(ctx, plain, true, &name, &again, &width, &height));
    EXPECT_EQ(0u, name);

    // The first destroyed deletes its colour only; the second its colour and the shared depth-stencil.
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlTextureDestroy(ctx, first);
    EXPECT_EQ(1u, GlTexCount(GlTestStandInTake(), "glDeleteTextures("));
    u32 sizes = 0;
    for (CGlDepthStencil * d = ctx->texDepthHash.Head(); d; d = ctx->texDepthHash.Next(d))
        ++sizes;
    EXPECT_EQ(2u, sizes);
    GlTextureDestroy(ctx, second);
    EXPECT_EQ(2u, GlTexCount(GlTestStandInTake(), "glDeleteTextures("));
    // Sizes are known while the objects are.
    EXPECT_FALSE(GlTextureGetSize(ctx, second, &width, &height));
    EXPECT_EQ(0u, width + height);
    EXPECT_TRUE(GlTextureGetSize(ctx, other, &width, &height));
    EXPECT_EQ(64u, width);
    EXPECT_EQ(32u, height);
    GlTestStandInSet(0);
    ASSERT_NE(ctx->texDepthHash.Head(), nullptr);
    EXPECT_EQ(ctx->texDepthHash.Head(), ctx->texDepthHash.Tail());
    EXPECT_EQ(64u, ctx->texDepthHash.Head()->m_width);
}

TEST_F(GlTexTest, TargetWithDepthClearsThroughTheDevice) {
    u32                   target = MakeTarget(16, 8);
    DdiCmdSetRenderTarget set    = {};
    set.hdr.size                 = sizeof(set);
    set.hdr.type                 = DDI_CMD_SET_RENDER_TARGET;
    set.colorTextureId           = target;
    set.depthTextureId           = DDI_INVALID_ID;
    set.useDepthBuffer           = 1;
    ASSERT_EQ(DDI_OK, GlDdiEntry(index, sizeof(set), &set));
    EXPECT_EQ((GLenum)GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
    DdiCmdClear clear = {};
    clear.hdr.size    = sizeof(clear);
    clear.hdr.type    = DDI_CMD_CLEAR;
    clear.flags       = 3;
    clear.color       = 0xFF102030;
    ASSERT_EQ(DDI_OK, GlDdiEntry(index, sizeof(clear), &clear));
    std::vector<u8> pixels = Read(ctx->texArray[target]->m_glTexture, GL_TEXTURE_2D, 0, 16, 8);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(0x10, pixels[i]) << i;
        ASSERT_EQ(0x20, pixels[i + 1]) << i;
        ASSERT_EQ(0x30, pixels[i + 2]) << i;
    }
    // The current target cannot go.
    EXPECT_ASSERTION(GlTextureDestroy(ctx, target), "textureId != IGlDeviceGetRenderTarget(context)");
    EXPECT_NE(nullptr, ctx->texArray[target]);
    set.colorTextureId = DDI_INVALID_ID;
    set.useDepthBuffer = 0;
    ASSERT_EQ(DDI_OK, GlDdiEntry(index, sizeof(set), &set));
    GlTextureDestroy(ctx, target);
    EXPECT_EQ(nullptr, ctx->texArray[target]);
}

//============================================================================
// Storage failures
//============================================================================
TEST_F(GlTexTest, FailedStorageIsMadeAgainInOrder) {
    u32 small    = MakeLevels(8, 1);
    u32 large    = MakeLevels(64, 1);
    u32 priority = MakeLevels(16, 1, 0x200);
    u32 target   = MakeTarget(32, 32);
    u32 plain    = MakeLevels(4, 1);
    ASSERT_NE(Obtain(plain), nullptr);
    u32 keep[1] = { plain };
    GlTexturesBind(ctx, 1, keep, 0.0f);
    GLuint held = ctx->texArray[plain]->m_glTexture;

    GlTestStandInSet(GL_STANDIN_FAIL_MEMORY);
    for (u32 id : { small, large, priority, target }) {
        CGlTexture * tex = Obtain(id);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(0u, tex->m_glTexture) << "id " << id;
    }
    GlTestStandInSet(0);
    GLuint color = 1, depth = 1;
    EXPECT_EQ(DDI_OUT_OF_VIDEO_MEMORY, GlTextureGetName(ctx->texArray[target], &color, &depth));
    EXPECT_EQ(0u, color);
    EXPECT_EQ(0u, depth);
    u32 width = 0, height = 0;
    EXPECT_EQ(DDI_OUT_OF_VIDEO_MEMORY, GlTextureGetRenderTarget(ctx, target, true, &color, &depth, &width, &height));
    EXPECT_EQ(0u, color);
    EXPECT_EQ(32u, width);
    // Bound without storage: the id is recorded, the unit keeps what GL had.
    u32 failed[1] = { large };
    GlTexturesBind(ctx, 1, failed, 0.0f);
    EXPECT_EQ(large, ctx->boundTexture[0]);
    EXPECT_EQ(held, BoundOn(0));
    GlTexturesUnbindAll(ctx);

    // Render target, then the high-priority texture, then the larger first; the texture that has its
    // storage is left alone.
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlTexturesInitialize(ctx);
    auto storage = GlTexCalls(GlTestStandInTake(), "glTexStorage2D");
    GlTestStandInSet(0);
    std::vector<std::string> widths;
    for (const auto & call : storage)
        if (call[0] == "0xde1" && call[2] != "0x88f0")
            widths.push_back(call[3]);
    EXPECT_EQ((std::vector<std::string> { "32", "16", "64", "8" }), widths);
    for (u32 id : { small, large, priority, target }) {
        ASSERT_NE(ctx->texArray[id], nullptr);
        EXPECT_NE(0u, ctx->texArray[id]->m_glTexture) << "id " << id;
    }
    EXPECT_EQ(held, ctx->texArray[plain]->m_glTexture);
    std::vector<u32> pixels = ReadWords(ctx->texArray[large]->m_glTexture, 0, 64, 64);
    EXPECT_EQ(std::vector<u32>(64 * 64, GlTexLevelColor(0)), pixels);
    EXPECT_EQ(DDI_OK, GlTextureGetName(ctx->texArray[target], &color, &depth));
    EXPECT_NE(0u, color);
    EXPECT_NE(0u, depth);
}

TEST_F(GlTexTest, DestroyingAllEmptiesTheTable) {
    u32 a = MakeLevels(8, 1);
    u32 t = MakeTarget(8, 8);
    ASSERT_TRUE(Obtain(a) && Obtain(t));
    GLuint color = 0, depth = 0;
    u32    width = 0, height = 0;
    ASSERT_EQ(DDI_OK, GlTextureGetRenderTarget(ctx, t, true, &color, &depth, &width, &height));
    u32 ids[1] = { a };
    GlTexturesBind(ctx, 1, ids, 0.0f);
    GlTexturesDestroyAll(ctx);
    EXPECT_EQ(0u, ctx->texArray.Count());
    EXPECT_EQ(nullptr, ctx->texList.Head());
    EXPECT_EQ(nullptr, ctx->texDepthHash.Head());
    EXPECT_EQ(0u, ctx->boundCount);
    // Used again afterwards: made afresh.
    CGlTexture * tex = Obtain(a);
    ASSERT_NE(tex, nullptr);
    EXPECT_NE(0u, tex->m_glTexture);
}

//============================================================================
// The core behind the upcall table
//============================================================================
// GrDdi.h rule 6: a texture is made from whatever core the device's upcall table leads to, not from the
// functions of the linked-in core: the real one would refuse an id it never made.
TEST_F(GlTexTest, TexturesComeFromTheCoreOfTheDevicesTable) {
    GrTestFakeTexCore   fake(GR_FORMAT_ABGR8888);
    const GrUpcallTable table = fake.Table();

    const GrUpcallTable * real = ctx->upcalls;
    ctx->upcalls               = &table;
    CGlTexture * tex           = Obtain(GrTestFakeTexCore::kId);
    ctx->upcalls               = real;

    ASSERT_TRUE(tex && tex->m_glTexture);
    EXPECT_EQ(1u, fake.getType);
    EXPECT_EQ(1u, fake.getLevels);
    EXPECT_EQ(1u, fake.getFormat);
    EXPECT_EQ(1u, fake.blt);
    EXPECT_EQ(1u, fake.setBit);
    EXPECT_EQ(index, fake.setBitDevice);
    EXPECT_EQ((u32)DDI_ID_TEXTURE, fake.setBitType);
    EXPECT_EQ((u32)GrTestFakeTexCore::kId, fake.setBitId);
    EXPECT_EQ(4u, tex->m_width);
    // ABGR 8888 words are RGBA bytes: what the fake wrote reads back word for word.
    for (u32 word : ReadWords(tex->m_glTexture, 0, 4, 4))
        EXPECT_EQ((u32)GrTestFakeTexCore::kColor, word);
}

} // namespace GlTexTestNs
