// GlTex: the OpenGL ES 3 back-end's textures and render targets.
#include "Engine/Gr/Gles3/GlTex.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Dx/DxTexDdi.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlDev.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <algorithm>
#include <stddef.h>

static_assert((u32)GL_TEX_UNITS == (u32)GL_SHADER_MAX_STAGES, "a unit is tracked for every sampler a pass binds");

//============================================================================
// Formats
//============================================================================
enum {
    TEX_FORMAT_COMPRESSED = 0x2,    // 4 x 4 pixel blocks
    TEX_FORMAT_TARGET     = 0x4,    // may be a render target
};

struct TexFormat {
    GLenum internalFormat;          // GL_INVALID_ENUM: this back-end does not hold the format
    GLenum pixelFormat;
    GLenum pixelType;
    u32    bits;
    u32    flags;
};

#define TEX_NONE(bits, flags) { GL_INVALID_ENUM, 0, 0, (bits), (flags) }

static const TexFormat s_texFormats[GR_FORMATS] = {
    TEX_NONE(32, TEX_FORMAT_TARGET),                                                // ARGB 8888
    TEX_NONE(32, TEX_FORMAT_TARGET),                                                // XRGB 8888
    TEX_NONE(16, TEX_FORMAT_TARGET),                                                // ARGB 4444
    TEX_NONE(16, TEX_FORMAT_TARGET),                                                // ARGB 1555
    TEX_NONE(24, TEX_FORMAT_TARGET),                                                // RGB 888
    TEX_NONE(16, TEX_FORMAT_TARGET),                                                // RGB 565
    TEX_NONE(16, TEX_FORMAT_TARGET),                                                // RGB 555
    { GL_R32F, GL_RED, GL_FLOAT, 32, 0 },                                           // R 32F
    TEX_NONE(16, 0),                                                                // AL 88
    TEX_NONE(8, 0),                                                                 // AL 44
    TEX_NONE(8, 0),                                                                 // AL 8
    TEX_NONE(8, 0),                                                                 // L 8
    TEX_NONE(8, 0),                                                                 // A 8
    TEX_NONE(8, 0),                                                                 // P 8
    TEX_NONE(16, 0),                                                                // VU 88
    TEX_NONE(4, TEX_FORMAT_COMPRESSED),                                             // DXT1
    TEX_NONE(8, TEX_FORMAT_COMPRESSED),                                             // DXT2
    TEX_NONE(8, TEX_FORMAT_COMPRESSED),                                             // DXT3
    TEX_NONE(8, TEX_FORMAT_COMPRESSED),                                             // DXT4
    TEX_NONE(8, TEX_FORMAT_COMPRESSED),                                             // DXT5
    TEX_NONE(8, TEX_FORMAT_COMPRESSED),                                             // DXTA
    TEX_NONE(8, TEX_FORMAT_COMPRESSED),                                             // DXTL
    TEX_NONE(8, TEX_FORMAT_COMPRESSED),                                             // DXTN
    { GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 32, TEX_FORMAT_TARGET },  // INTZ
    { GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32, TEX_FORMAT_TARGET },                 // ABGR 8888
    { GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 24, TEX_FORMAT_TARGET },                   // BGR 888
    { GL_RG8_SNORM, GL_RG, GL_BYTE, 16, 0 },                                        // UV 88
};

#undef TEX_NONE

enum {
    TEX_MAX_LEVELS = 32,
};

static void TexComputeMasks (GlContext * context) {
    u32 formats = 0, targets = 0;
    for (u32 f = 0; f < GR_FORMATS; ++f) {
        if (s_texFormats[f].internalFormat == GL_INVALID_ENUM)
            continue;
        formats |= 1u << f;
        if (s_texFormats[f].flags & TEX_FORMAT_TARGET)
            targets |= 1u << f;
    }
    context->texSupportedFormats       = formats;
    context->texSupportedRenderTargets = targets;
}

// Row pitch and size of one level as the format lays it out.
static void TexLevelLayout (const CGlTexture * tex, u32 level, u32 * width, u32 * height, u32 * pitch, u32 * size) {
    const TexFormat & row = s_texFormats[tex->m_format];
    u32               w   = std::max(tex->m_width >> level, 1u);
    u32               h   = std::max(tex->m_height >> level, 1u);
    if (row.flags & TEX_FORMAT_COMPRESSED) {
        u32 blocksWide = std::max((w + 3) / 4, 1u);
        u32 blocksHigh = std::max((h + 3) / 4, 1u);
        *pitch         = blocksWide * row.bits * 16 / 8;
        *size          = *pitch * blocksHigh;
    } else {
        *pitch = w * row.bits / 8;
        *size  = *pitch * h;
    }
    *width  = w;
    *height = h;
}

static GLenum TexTarget (u32 type) {
    switch (type) {
        case DDI_TEXTURE_2D:
            return GL_TEXTURE_2D;
        case 1:
            return GL_TEXTURE_3D;
        case DDI_TEXTURE_CUBE:
            return GL_TEXTURE_CUBE_MAP;
        DEFAULT_FATAL(type);
    }
    return GL_TEXTURE_2D;
}

//============================================================================
// Objects
//============================================================================
static void TexListReady (GlContext * context) {
    if (context->texList.LinkOffset() == LINK_OFFSET_UNINIT)
        context->texList.SetLinkOffset((u32)offsetof(CGlTexture, m_link));
}

static CGlTexture * TexFind (GlContext * context, u32 textureId) {
    return textureId < context->texArray.Count() ? context->texArray[textureId] : nullptr;
}

// Making or refreshing a texture binds it on the active unit; the unit gets back what the samplers were
// told it holds, so that a later bind of the same id may still be skipped.
static void TexRestoreActiveUnit (GlContext * context, GLenum target) {
    GLuint name = 0;
    u32    unit = context->activeUnit;
    if (unit < context->boundCount && context->boundTexture[unit] != DDI_INVALID_ID) {
        CGlTexture * bound = TexFind(context, context->boundTexture[unit]);
        if (bound && TexTarget(bound->m_type) == target)
            name = bound->m_glTexture;
    }
    glBindTexture(target, name);
}

static void TexUpload2d (CGlTexture * tex, u8 * dest, bool keepCopy) {
    const TexFormat & row = s_texFormats[tex->m_format];
    for (u32 level = 0; level < tex->m_levels; ++level) {
        u32 width, height, pitch, size;
        TexLevelLayout(tex, level, &width, &height, &pitch, &size);
        DdiTextureBltArgs args = { tex->m_textureId, tex->m_format, dest, pitch, level };
        GrDdiUpcall::TextureBlt(tex->m_context, &args);
        if (row.flags & TEX_FORMAT_COMPRESSED)
            glCompressedTexSubImage2D(GL_TEXTURE_2D, (GLint)level, 0, 0, (GLsizei)width, (GLsizei)height,
                                      row.internalFormat, (GLsizei)size, dest);
        else
            glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, 0, 0, (GLsizei)width, (GLsizei)height, row.pixelFormat,
                            row.pixelType, dest);
        if (keepCopy)
            dest += size;
    }
}

static void TexUploadCube (CGlTexture * tex, u8 * scratch) {
    const TexFormat & row = s_texFormats[tex->m_format];
    for (u32 face = 0; face < 6; ++face) {
        GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        for (u32 level = 0; level < tex->m_levels; ++level) {
            u32 width, height, pitch, size;
            TexLevelLayout(tex, level, &width, &height, &pitch, &size);
            DdiTextureCubeBltArgs args = { tex->m_textureId, face, tex->m_format, scratch, pitch, level };
            GrDdiUpcall::TextureCubeBlt(tex->m_context, &args);
            if (row.flags & TEX_FORMAT_COMPRESSED)
                glCompressedTexSubImage2D(target, (GLint)level, 0, 0, (GLsizei)width, (GLsizei)height,
                                          row.internalFormat, (GLsizei)size, scratch);
            else
                glTexSubImage2D(target, (GLint)level, 0, 0, (GLsizei)width, (GLsizei)height, row.pixelFormat,
                                row.pixelType, scratch);
        }
    }
}

static CGlTexture * TexCreate (GlContext * context, u32 textureId) {
    TexListReady(context);
    if (!context->texSupportedFormats)
        TexComputeMasks(context);
    ASSERT_TEXT(!context->texArray[textureId], "!context->texArray[textureId]");

    // What the core has and the format are settled first: a texture the device cannot hold stops here.
    u32 type = GrDdiUpcall::TextureGetType(context, textureId);
    u32 dims[2];
    u32 levels = 0, flags = 0, bitsPerPixel = 0;
    GrDdiUpcall::TextureGetLevels(context, textureId, dims, &levels, &flags);
    bool target = (flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    u32  mask   = target ? context->texSupportedRenderTargets : context->texSupportedFormats;
    u32  format = DxTexDdiChooseFormat({ context->upcalls, context->deviceIndex }, textureId, mask, target ? 16 : 0, &bitsPerPixel);
    ASSERT_TEXT(format != GR_FORMATS, "m_format != GR_FORMATS");
    if (target)
        ASSERT_TEXT(context->texSupportedRenderTargets & (1u << format),
                    "context->texSupportedRenderTargets & (1 << m_format)");

    CGlTexture * tex     = new CGlTexture();
    tex->m_glTexture     = 0;
    tex->m_buffer        = nullptr;
    tex->m_context       = context;
    tex->m_depthStencil  = nullptr;
    tex->m_width         = dims[0];
    tex->m_height        = dims[1];
    tex->m_flags         = flags;
    tex->m_format        = format;
    tex->m_bitsPerPixel  = bitsPerPixel;
    tex->m_lastFrame     = context->frameNumber;
    tex->m_levels        = levels;
    tex->m_firstLevel    = 0;
    tex->m_textureId     = textureId;
    tex->m_type          = type;
    const TexFormat & row = s_texFormats[tex->m_format];

    bool keepCopy = tex->m_type == DDI_TEXTURE_2D && !target && !(tex->m_flags & DDI_TEXTURE_TRANSFER_DEVICE);
    u8 * scratch  = nullptr;
    if (!target) {
        u32 width, height, pitch, size;
        if (keepCopy) {
            u32 total = 0;
            for (u32 level = 0; level < tex->m_levels; ++level) {
                TexLevelLayout(tex, level, &width, &height, &pitch, &size);
                total += size;
            }
            tex->m_buffer = (u8 *)MEM_ALLOC(total);
        } else {
            TexLevelLayout(tex, 0, &width, &height, &pitch, &size);
            scratch = (u8 *)MEM_ALLOC(size);
        }
    }

    GLenum glTarget = TexTarget(tex->m_type);
    glGenTextures(1, &tex->m_glTexture);
    glBindTexture(glTarget, tex->m_glTexture);
    // An error left by earlier calls would pass for a failed allocation.
    for (u32 i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glTexStorage2D(glTarget, (GLsizei)tex->m_levels, row.internalFormat, (GLsizei)tex->m_width,
                   (GLsizei)tex->m_height);
    if (glGetError() != GL_NO_ERROR) {
        // Kept without a GL texture: the next initialisation makes it again.
        glBindTexture(glTarget, 0);
        glDeleteTextures(1, &tex->m_glTexture);
        tex->m_glTexture = 0;
    } else if (!target) {
        // Rows of 24-bit and odd-width 16-bit levels are packed, not padded to four bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (tex->m_type == DDI_TEXTURE_2D)
            TexUpload2d(tex, keepCopy ? tex->m_buffer : scratch, keepCopy);
        else
            TexUploadCube(tex, scratch);
    }
    TexRestoreActiveUnit(context, glTarget);
    if (tex->m_glTexture && !target && (tex->m_flags & DDI_TEXTURE_TRANSFER_DEVICE))
        GrDdiUpcall::TextureReleaseBits(context, textureId);

    if (scratch)
        MemFree(scratch);
    // A texture made while levels are skipped counts as the others do, whatever order things came in.
    tex->m_firstLevel            = std::min(DxTexDdiSkipLevels(context->texMipSkip, tex->m_flags), tex->m_levels - 1);
    tex->m_bytes                 = DxTexDdiEstimate(tex->m_width, tex->m_height, tex->m_bitsPerPixel, tex->m_levels,
                                                    tex->m_firstLevel);
    context->texArray[textureId] = tex;
    context->texList.LinkTail(tex);
    GrDdiUpcall::SetDeviceBit(context, DDI_ID_TEXTURE, textureId);
    return tex;
}

static void TexFree (CGlTexture * tex) {
    GlContext * context = tex->m_context;
    ASSERT_TEXT(tex == context->texArray[tex->m_textureId], "this == m_context->texArray[m_textureId]");
    // A unit still naming the id would let a later object of the same id pass as already bound; deleting
    // the GL texture has unbound it from GL's side.
    for (u32 unit = 0; unit < context->boundCount; ++unit) {
        if (context->boundTexture[unit] == tex->m_textureId)
            context->boundTexture[unit] = DDI_INVALID_ID;
    }
    context->texArray[tex->m_textureId] = nullptr;
    if (tex->m_glTexture)
        glDeleteTextures(1, &tex->m_glTexture);
    if (tex->m_buffer)
        MemFree(tex->m_buffer);
    if (tex->m_depthStencil)
        tex->m_depthStencil->Release();
    context->texList.Unlink(tex);
    delete tex;
}

// The object of an id, made when the device has none yet.
static CGlTexture * TexObtain (GlContext * context, u32 textureId) {
    context->texArray.GrowZeroed(textureId + 1);
    CGlTexture * tex = context->texArray[textureId];
    if (!tex)
        tex = TexCreate(context, textureId);
    ASSERT_TEXT(tex, "texture");
    ASSERT_TEXT(tex == context->texArray[tex->m_textureId], "this == m_context->texArray[m_textureId]");
    return tex;
}

static void TexCountUse (GlContext * context, CGlTexture * tex) {
    if (tex->m_lastFrame != context->frameNumber) {
        tex->m_lastFrame = context->frameNumber;
        context->frameTextureBytes += tex->m_bytes;
    }
    context->texList.LinkTail(tex);
}

//============================================================================
// Shared depth-stencil textures
//============================================================================
CGlDepthStencil::CGlDepthStencil (GlContext * context, u32 width, u32 height)
    : m_context(context), m_width(width), m_height(height), m_refCount(0), m_link(), m_glTexture(0) {
    glGenTextures(1, &m_glTexture);
    glBindTexture(GL_TEXTURE_2D, m_glTexture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH24_STENCIL8, (GLsizei)width, (GLsizei)height);
    TexRestoreActiveUnit(context, GL_TEXTURE_2D);
}

CGlDepthStencil::~CGlDepthStencil () {
    glDeleteTextures(1, &m_glTexture);
    // The device reads the depth of the last target for the shaders' depth test: not a name GL may give out
    // again.
    if (m_context->depthTexture == m_glTexture)
        m_context->depthTexture = 0;
    m_context->texDepthHash.HashRemove(this);
}

void CGlDepthStencil::AddRef () {
    ++m_refCount;
}

void CGlDepthStencil::Release () {
    ASSERT_TEXT(m_refCount, "m_refCount.count");
    if (!--m_refCount)
        delete this;
}

static GLuint TexDepthStencil (CGlTexture * tex) {
    if (!tex->m_depthStencil) {
        GlContext * context = tex->m_context;
        auto &      hash    = context->texDepthHash;
        if (!hash.SlotCount())
            hash.HashSetSlotCount(8);
        const u32 size[2] = { tex->m_width, tex->m_height };
        u32       key     = HashData(size, sizeof(size));
        CGlDepthStencil * depth = (CGlDepthStencil *)hash.FindIf(key, [&size](void * node) {
            const CGlDepthStencil * d = (const CGlDepthStencil *)node;
            return d->m_width == size[0] && d->m_height == size[1];
        });
        if (!depth) {
            depth = new CGlDepthStencil(context, size[0], size[1]);
            hash.HashAdd(depth, key);
        }
        depth->AddRef();
        tex->m_depthStencil = depth;
    }
    return tex->m_depthStencil->m_glTexture;
}

DdiResult GlTextureGetName (CGlTexture * tex, GLuint * color, GLuint * depth) {
    ASSERT_TEXT(tex == tex->m_context->texArray[tex->m_textureId], "this == m_context->texArray[m_textureId]");
    ASSERT_TEXT(tex->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    if (!tex->m_glTexture) {
        *color = 0;
        if (depth)
            *depth = 0;
        return DDI_OUT_OF_VIDEO_MEMORY;
    }
    *color = tex->m_glTexture;
    if (depth)
        *depth = TexDepthStencil(tex);
    return DDI_OK;
}

//============================================================================
// Device life
//============================================================================
void GlTexturesDestroyAll (GlContext * context) {
    TexListReady(context);
    while (CGlTexture * tex = (CGlTexture *)context->texList.Head())
        TexFree(tex);
    context->texArray.SetAllocCount(0, 0);
    context->texDepthHash.HashClear();
    context->boundCount = 0;
}

void GlTexturesInitialize (GlContext * context) {
    TexListReady(context);
    TexComputeMasks(context);
    TArray<CGlTexture *> missing;
    for (CGlTexture * tex = (CGlTexture *)context->texList.Head(); tex;
         tex = (CGlTexture *)context->texList.Next(tex)) {
        if (!tex->m_glTexture)
            missing.Add(tex);
    }
    std::sort(missing.Data(), missing.Data() + missing.Count(), [](const CGlTexture * a, const CGlTexture * b) {
        return DxTexDdiRecreateBefore(a->m_flags, a->m_bytes, b->m_flags, b->m_bytes);
    });
    for (u32 i = 0; i < missing.Count(); ++i) {
        u32 textureId = missing[i]->m_textureId;
        TexFree(missing[i]);
        TexCreate(context, textureId);
    }
}

void GlTexturesSetMipSkip (GlContext * context, u32 levels) {
    if (levels == context->texMipSkip)
        return;
    TexListReady(context);
    context->texMipSkip = levels;
    // Only the figures change: every level stays resident and sampled.
    for (CGlTexture * tex = (CGlTexture *)context->texList.Head(); tex;
         tex = (CGlTexture *)context->texList.Next(tex)) {
        tex->m_firstLevel = std::min(DxTexDdiSkipLevels(levels, tex->m_flags), tex->m_levels - 1);
        tex->m_bytes      = DxTexDdiEstimate(tex->m_width, tex->m_height, tex->m_bitsPerPixel, tex->m_levels,
                                             tex->m_firstLevel);
    }
}

//============================================================================
// Commands
//============================================================================
bool GlTextureGetSize (GlContext * context, u32 textureId, u32 * width, u32 * height) {
    CGlTexture * tex = TexFind(context, textureId);
    *width           = tex ? tex->m_width : 0;
    *height          = tex ? tex->m_height : 0;
    return tex != nullptr;
}

DdiResult GlTextureGetRenderTarget (GlContext * context, u32 textureId, bool withDepth, GLuint * color,
                                    GLuint * depth, u32 * width, u32 * height) {
    CGlTexture * tex = TexObtain(context, textureId);
    *width           = tex->m_width;
    *height          = tex->m_height;
    *depth           = 0;
    if (!(tex->m_flags & DDI_TEXTURE_RENDER_TARGET)) {
        *color = 0;
        return DDI_NOT_SUPPORTED;
    }
    return GlTextureGetName(tex, color, withDepth ? depth : nullptr);
}

DdiResult GlTexturesUse (GlContext * context, const DdiCmdTouchTextures & cmd) {
    const u32 * words = (const u32 *)((const u8 *)&cmd + sizeof(DdiCmdTouchTextures));
    context->texArray.GrowZeroed(32 * cmd.wordCount + 1);
    for (u32 word = 0; word < cmd.wordCount; ++word) {
        for (u32 bits = words[word]; bits;) {
            u32 bit = 31 - (u32)__builtin_clz(bits);
            bits &= ~(1u << bit);
            TexCountUse(context, TexObtain(context, 32 * word + bit));
        }
    }
    return DDI_OK;
}

DdiResult GlTextureUpdate (GlContext * context, const DdiCmdUpdateTexture & cmd) {
    // A device not made yet holds no texture to refresh.
    CGlTexture * tex = context ? TexFind(context, cmd.textureId) : nullptr;
    if (!tex || !tex->m_glTexture)
        return DDI_OK;
    const TexFormat & row = s_texFormats[tex->m_format];
    ASSERT_TEXT(tex->m_buffer, "m_buffer");
    ASSERT_TEXT(tex->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    ASSERT_TEXT(!(row.flags & TEX_FORMAT_COMPRESSED), "!(format.flags & FORMAT_COMPRESSED)");
    u32 left   = cmd.left;
    u32 top    = cmd.top;
    u32 right  = std::min(cmd.right, tex->m_width);
    u32 bottom = std::min(cmd.bottom, tex->m_height);
    if (left >= right || top >= bottom)
        return DDI_OK;

    u32 levels = std::min(tex->m_levels, (u32)TEX_MAX_LEVELS);
    u8 * bits[TEX_MAX_LEVELS]   = {};
    u32  pitches[TEX_MAX_LEVELS] = {};
    u8 * at = tex->m_buffer;
    for (u32 level = 0; level < levels; ++level) {
        u32 width, height, size;
        TexLevelLayout(tex, level, &width, &height, &pitches[level], &size);
        bits[level] = at;
        at += size;
    }
    Rect2u rect = { left, top, right, bottom };
    GrDdiUpcall::TextureLoad(context, tex->m_textureId, (void * const *)bits, tex->m_format, Coord2u { left, top },
                             Coord2u { tex->m_width, tex->m_height }, pitches, &rect, levels);

    glBindTexture(GL_TEXTURE_2D, tex->m_glTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (u32 level = 0; level < levels; ++level) {
        // Every texel of the level that the rectangle touches, even where it covers only part of the texels
        // above it.
        u32 x0 = left >> level, y0 = top >> level;
        u32 x1 = ((right - 1) >> level) + 1, y1 = ((bottom - 1) >> level) + 1;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)std::max(tex->m_width >> level, 1u));
        glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, (GLint)x0, (GLint)y0, (GLsizei)(x1 - x0), (GLsizei)(y1 - y0),
                        row.pixelFormat, row.pixelType, bits[level] + pitches[level] * y0 + row.bits * x0 / 8);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    TexRestoreActiveUnit(context, GL_TEXTURE_2D);
    return DDI_OK;
}

void GlTextureDestroy (GlContext * context, u32 textureId) {
    CGlTexture * tex = TexFind(context, textureId);
    if (!tex)
        return;
    if (tex->m_flags & DDI_TEXTURE_RENDER_TARGET)
        ASSERT_TEXT(textureId != IGlDeviceGetRenderTarget(context), "textureId != IGlDeviceGetRenderTarget(context)");
    TexFree(tex);
    ASSERT_TEXT(!context->texArray[textureId], "!context->texArray[textureId]");
}

//============================================================================
// Binding
//============================================================================
void GlTextureBindUnit (GlContext * context, u32 unit, u32 type, GLuint name) {
    if (unit != context->activeUnit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        context->activeUnit = unit;
    }
    glBindTexture(TexTarget(type), name);
}

// Binds 0 where the unit's texture is bound; a cube stays bound unless its own target is cleared.
static void TexUnbindUnit (GlContext * context, u32 unit) {
    CGlTexture * bound = TexFind(context, context->boundTexture[unit]);
    GlTextureBindUnit(context, unit, bound ? bound->m_type : (u32)DDI_TEXTURE_2D, 0);
    context->boundTexture[unit] = DDI_INVALID_ID;
}

void GlTexturesBind (GlContext * context, u32 samplerCount, const u32 * ids, float) {
    ASSERT_TEXT(samplerCount <= GL_TEX_UNITS, "samplerCount <= SHADER_MAX_STAGES");
    for (u32 unit = context->boundCount; unit < samplerCount; ++unit)
        context->boundTexture[unit] = DDI_INVALID_ID;
    if (samplerCount > context->boundCount)
        context->boundCount = samplerCount;
    for (u32 unit = context->boundCount; unit--;) {
        if ((unit >= samplerCount || ids[unit] == DDI_INVALID_ID) && context->boundTexture[unit] != DDI_INVALID_ID)
            TexUnbindUnit(context, unit);
    }
    for (u32 unit = samplerCount; unit--;) {
        u32 textureId = ids[unit];
        if (textureId == context->boundTexture[unit])
            continue;
        ASSERT_TEXT(textureId != DDI_INVALID_ID, "textureId[index] != DDI_INVALID_ID");
        CGlTexture * tex = TexObtain(context, textureId);
        TexCountUse(context, tex);
        // Without storage the unit keeps what it had; the id is recorded all the same.
        if (tex->m_glTexture)
            GlTextureBindUnit(context, unit, tex->m_type, tex->m_glTexture);
        context->boundTexture[unit] = textureId;
    }
}

void GlTexturesUnbindAll (GlContext * context) {
    for (u32 unit = context->boundCount; unit--;) {
        if (context->boundTexture[unit] != DDI_INVALID_ID)
            TexUnbindUnit(context, unit);
    }
    context->boundCount = 0;
}
