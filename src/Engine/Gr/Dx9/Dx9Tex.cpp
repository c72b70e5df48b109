// Dx9Tex: the Direct3D 9 back-end's textures and render targets.
#include "Engine/Gr/Dx9/Dx9Tex.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Dx/DxTexDdi.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <algorithm>
#include <limits>
#include <stddef.h>

//============================================================================
// Formats
//============================================================================
static_assert(GR_FORMATS == 27, "the format map covers the core's formats and none");

#define DX9_FOURCC(a, b, c, d) ((u32)(u8)(a) | ((u32)(u8)(b) << 8) | ((u32)(u8)(c) << 16) | ((u32)(u8)(d) << 24))

// The core's formats as the device holds them; 0: the back-end has no place for it.
static const u32 s_texFormatMap[GR_FORMATS + 1] = {
    D3DFMT_A8R8G8B8,                    // ARGB 8888
    D3DFMT_X8R8G8B8,                    // XRGB 8888
    D3DFMT_A4R4G4B4,                    // ARGB 4444
    D3DFMT_A1R5G5B5,                    // ARGB 1555
    D3DFMT_R8G8B8,                      // RGB 888
    D3DFMT_R5G6B5,                      // RGB 565
    D3DFMT_X1R5G5B5,                    // RGB 555
    D3DFMT_R32F,                        // R 32F
    D3DFMT_A8L8,                        // AL 88
    D3DFMT_A4L4,                        // AL 44
    0,                                  // AL 8
    D3DFMT_L8,                          // L 8
    D3DFMT_A8,                          // A 8
    0,                                  // P 8
    D3DFMT_V8U8,                        // VU 88
    DX9_FOURCC('D', 'X', 'T', '1'),
    DX9_FOURCC('D', 'X', 'T', '2'),
    DX9_FOURCC('D', 'X', 'T', '3'),
    DX9_FOURCC('D', 'X', 'T', '4'),
    DX9_FOURCC('D', 'X', 'T', '5'),
    0,                                  // DXTA
    DX9_FOURCC('D', 'X', 'T', '5'),     // DXTL
    DX9_FOURCC('D', 'X', 'T', '5'),     // DXTN
    DX9_FOURCC('I', 'N', 'T', 'Z'),
    0,                                  // ABGR 8888
    0,                                  // BGR 888
    0,                                  // UV 88
    0,                                  // none
};

enum {
    TEX_FORMAT_DXT1 = 15,
    TEX_FORMAT_INTZ = 23,
};

// Formats whose render targets keep alpha: ARGB 8888, ARGB 4444, ARGB 1555, AL 88, AL 44, A 8, DXT1-DXTA and
// ABGR 8888.
static const u32 TEX_ALPHA_FORMATS = 0x1u | 0x4u | 0x8u | 0x100u | 0x200u | 0x1000u | (0x3Fu << 15) | (1u << 24);

// Texture flags the back-end reads beside the core's own and those of DxTexDdi.h.
enum {
    TEX_FLAG_AVOID_DXT1    = 0x80,
};

static u32 TexBitsOfD3dFormat (u32 format) {
    switch (format) {
        case D3DFMT_R8G8B8:
            return 24;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_G16R16:
        case D3DFMT_V16U16:
            return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8P8:
        case D3DFMT_V8U8:
            return 16;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8:
            return 8;
        case D3DFMT_DXT1:
            return 4;
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            return 8;
        default:
            return 0;
    }
}

u32 Dx9TexSurfaceBytes (const D3DSURFACE_DESC & desc) {
    return TexBitsOfD3dFormat(desc.Format) * desc.Width * desc.Height / 8;
}

u32 Dx9TexEstimate (const CDx9Texture * texture, u32 lod) {
    return DxTexDdiEstimate(texture->m_width, texture->m_height, texture->m_bitsPerPixel, texture->m_levels, lod);
}

//============================================================================
// The adapter check
//============================================================================
// Only "available" and "not available" are answers the back-end expects from a format query.
static bool TexFormatCheck (HRESULT result) {
    ASSERT_TEXT((result == D3D_OK) || (result == D3DERR_NOTAVAILABLE),
                "(result == D3D_OK) || (result == D3DERR_NOTAVAILABLE)");
    return result == D3D_OK;
}

void Dx9TexCheckFormats (DxContext * context) {
    IDirect3DDevice9 * device      = context->device;
    IDirect3DSurface9 * depthBuffer = nullptr;
    DX9_ASSERT_RESULT(device->GetDepthStencilSurface(&depthBuffer));
    ASSERT(depthBuffer);
    D3DSURFACE_DESC depthDesc;
    HRESULT         result = depthBuffer->GetDesc(&depthDesc);
    depthBuffer->Release();
    DX9_ASSERT_RESULT(result);
    D3DDISPLAYMODE mode;
    DX9_ASSERT_RESULT(device->GetDisplayMode(0, &mode));

    IDirect3D9 * d3d     = Dx9BindGet();
    UINT         adapter = context->info.adapter;
    D3DDEVTYPE   devType = (D3DDEVTYPE)context->info.devType;
    u32          compat  = context->info.compatFlags;
    context->texSupportedFormats       = 0;
    context->texSupportedRenderTargets = 0;
    context->info.capFlags &= ~(u32)(DEVCAP_RENDER_TARGET | DEVCAP_RENDER_TARGET_ALPHA);
    for (u32 f = 0; f < GR_FORMATS; ++f) {
        D3DFORMAT format = (D3DFORMAT)s_texFormatMap[f];
        if (!format)
            continue;
        if ((compat & COMPAT_NO_32BIT_TEXTURES) && (f == 0 || f == 1 || f == 4))
            continue;
        if (TexFormatCheck(d3d->CheckDeviceFormat(adapter, devType, mode.Format, 0, D3DRTYPE_TEXTURE, format)))
            context->texSupportedFormats |= 1u << f;
        if (compat & COMPAT_NO_TARGET_FORMAT_CHECK)
            continue;
        if (TexFormatCheck(d3d->CheckDeviceFormat(adapter, devType, mode.Format, D3DUSAGE_RENDERTARGET,
                                                  D3DRTYPE_TEXTURE, format))
            && TexFormatCheck(d3d->CheckDepthStencilMatch(adapter, devType, mode.Format, format, depthDesc.Format))) {
            context->texSupportedRenderTargets |= 1u << f;
            context->info.capFlags |= DEVCAP_RENDER_TARGET;
            if (TEX_ALPHA_FORMATS & (1u << f))
                context->info.capFlags |= DEVCAP_RENDER_TARGET_ALPHA;
        }
        if (f == TEX_FORMAT_INTZ
            && TexFormatCheck(d3d->CheckDeviceFormat(adapter, devType, mode.Format, D3DUSAGE_DEPTHSTENCIL,
                                                     D3DRTYPE_TEXTURE, format))) {
            context->info.capFlags |= DEVCAP_DEPTH_TEXTURE;
            context->texSupportedRenderTargets |= 1u << f;
        }
    }
}

//============================================================================
// Objects
//============================================================================
static void TexListReady (DxContext * context) {
    if (context->texList.LinkOffset() == LINK_OFFSET_UNINIT)
        context->texList.SetLinkOffset((u32)offsetof(CDx9Texture, m_link));
}

static bool TexIs16Bit (D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5
           || format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4;
}

static void TexChooseFormat (DxContext * context, CDx9Texture * tex) {
    bool target = (tex->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    u32  compat = context->info.compatFlags;
    u32  mask   = target ? context->texSupportedRenderTargets : context->texSupportedFormats;
    if ((tex->m_flags & TEX_FLAG_AVOID_DXT1) && (compat & COMPAT_AVOID_DXT1))
        mask &= ~(1u << TEX_FORMAT_DXT1);
    // Some drivers draw a 16-bit target wrongly unless the display itself is 16-bit.
    u32 skipBits = 0;
    if (target && (compat & COMPAT_16BIT_TARGET_NEEDS_16BIT_MODE) && !TexIs16Bit(context->deviceDisplayMode.Format))
        skipBits = 16;
    tex->m_format = DxTexDdiChooseFormat({ context->upcalls, context->deviceIndex }, tex->m_textureId, mask, skipBits, &tex->m_bitsPerPixel);
    if (target && tex->m_format != GR_FORMATS && !(context->texSupportedRenderTargets & (1u << tex->m_format))) {
        LogPrint(LOG_ERROR, "Format %u, BB format %u, Tex formats 0x%x, Rt formats 0x%x, devCaps 0x%x",
                 tex->m_format, (u32)context->deviceDisplayMode.Format, context->texSupportedFormats,
                 context->texSupportedRenderTargets, context->info.capFlags);
        ASSERT_TEXT(context->texSupportedRenderTargets & (1u << tex->m_format),
                    "context->texSupportedRenderTargets & (1 << m_format)");
    }
}

static HRESULT TexCreateD3d (DxContext * context, CDx9Texture * tex, D3DFORMAT format, DWORD usage) {
    IDirect3DDevice9 * device = context->device;
    HRESULT            result;
    if (tex->m_type == DDI_TEXTURE_2D) {
        IDirect3DTexture9 * texture = nullptr;
        result = device->CreateTexture(tex->m_width, tex->m_height, tex->m_levels, usage, format,
                                       (D3DPOOL)tex->m_pool, &texture, nullptr);
        tex->m_texture = SUCCEEDED(result) ? texture : nullptr;
    } else if (tex->m_type == DDI_TEXTURE_CUBE) {
        IDirect3DCubeTexture9 * texture = nullptr;
        result = device->CreateCubeTexture(tex->m_width, tex->m_levels, usage, format, (D3DPOOL)tex->m_pool,
                                           &texture, nullptr);
        tex->m_texture = SUCCEEDED(result) ? texture : nullptr;
    } else {
        ASSERT(0);
        result = E_FAIL;
    }
    return result;
}

static void TexUpload (CDx9Texture * tex) {
    if (tex->m_type == DDI_TEXTURE_2D) {
        IDirect3DTexture9 * texture = static_cast<IDirect3DTexture9 *>(tex->m_texture);
        for (u32 level = 0; level < tex->m_levels; ++level) {
            D3DLOCKED_RECT lock;
            if (FAILED(texture->LockRect(level, &lock, nullptr, 0)))
                continue;
            DdiTextureBltArgs args = { tex->m_textureId, tex->m_format, lock.pBits, (u32)lock.Pitch, level };
            GrDdiUpcall::TextureBlt(tex->m_context, &args);
            texture->UnlockRect(level);
        }
    } else {
        IDirect3DCubeTexture9 * texture = static_cast<IDirect3DCubeTexture9 *>(tex->m_texture);
        for (u32 face = 0; face < 6; ++face) {
            for (u32 level = 0; level < tex->m_levels; ++level) {
                D3DLOCKED_RECT lock;
                if (FAILED(texture->LockRect((D3DCUBEMAP_FACES)face, level, &lock, nullptr, 0)))
                    continue;
                DdiTextureCubeBltArgs args = { tex->m_textureId, face, tex->m_format, lock.pBits, (u32)lock.Pitch,
                                               level };
                GrDdiUpcall::TextureCubeBlt(tex->m_context, &args);
                texture->UnlockRect((D3DCUBEMAP_FACES)face, level);
            }
        }
    }
    if (tex->m_flags & DDI_TEXTURE_TRANSFER_DEVICE)
        GrDdiUpcall::TextureReleaseBits(tex->m_context, tex->m_textureId);
}

static CDx9Texture * TexCreate (DxContext * context, u32 textureId) {
    TexListReady(context);
    CDx9Texture * tex = new CDx9Texture();
    tex->m_texture       = nullptr;
    tex->m_bufferStaging = nullptr;
    tex->m_context       = context;
    tex->m_minValue      = std::numeric_limits<float>::infinity();
    tex->m_pool          = D3DPOOL_MANAGED;
    tex->m_format        = GR_FORMATS;
    tex->m_bitsPerPixel  = 0;
    tex->m_levels        = 0;
    tex->m_lod           = 0;
    tex->m_lastFrame     = context->frameNumber;
    tex->m_textureId     = textureId;
    ASSERT_TEXT(!context->texArray[textureId], "!context->texArray[textureId]");

    tex->m_type = GrDdiUpcall::TextureGetType(context, textureId);
    u32 dims[2];
    GrDdiUpcall::TextureGetLevels(context, textureId, dims, &tex->m_levels, &tex->m_flags);
    tex->m_width  = dims[0];
    tex->m_height = dims[1];
    if (tex->m_type == DDI_TEXTURE_CUBE && !(context->info.capFlags & DEVCAP_CUBE_MIPMAP))
        tex->m_levels = 1;

    TexChooseFormat(context, tex);
    IDirect3DDevice9 * device = context->device;
    D3DFORMAT          format = (D3DFORMAT)s_texFormatMap[tex->m_format];
    if (format) {
        DWORD usage = 0;
        if (tex->m_flags & DDI_TEXTURE_RENDER_TARGET) {
            tex->m_pool = D3DPOOL_DEFAULT;
            usage       = tex->m_format == TEX_FORMAT_INTZ ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET;
        }
        HRESULT result = TexCreateD3d(context, tex, format, usage);
        if (FAILED(result) && (tex->m_flags & DDI_TEXTURE_RENDER_TARGET)) {
            // Video memory may be held by managed copies and by buffers that can be made again.
            device->EvictManagedResources();
            if (!context->drawInBatch)
                Dx9BufferReleaseAll(context);
            TexCreateD3d(context, tex, format, usage);
        }
        if (tex->m_texture && (tex->m_flags & DX_TEXTURE_DDI_HIGH_PRIORITY)) {
            tex->m_texture->SetPriority(1);
            tex->m_texture->PreLoad();
        }
        u32 skip = context->texMipSkip;
        if (tex->m_texture && skip && tex->m_pool == D3DPOOL_MANAGED && !(tex->m_flags & GR_TEXTURE_FULL_DETAIL)
            && (tex->m_width > 4 || tex->m_height > 4)) {
            tex->m_lod = std::min(DxTexDdiSkipLevels(skip, tex->m_flags), tex->m_levels - 1);
            tex->m_texture->SetLOD(tex->m_lod);
        }
    } else {
        // A stand-in the samplers can hold: what the texture claims is not what the device has.
        tex->m_flags &= ~(u32)DDI_TEXTURE_RENDER_TARGET;
        tex->m_width        = 4;
        tex->m_height       = 4;
        tex->m_levels       = 1;
        tex->m_bitsPerPixel = 16;
        TexCreateD3d(context, tex, D3DFMT_A4R4G4B4, 0);
    }
    if (format && tex->m_texture && !(tex->m_flags & DDI_TEXTURE_RENDER_TARGET))
        TexUpload(tex);

    tex->m_bytes                   = Dx9TexEstimate(tex, tex->m_lod);
    context->texArray[textureId]   = tex;
    context->texList.LinkTail(tex);
    GrDdiUpcall::SetDeviceBit(context, DDI_ID_TEXTURE, textureId);
    return tex;
}

static void TexFree (CDx9Texture * tex) {
    DxContext * context = tex->m_context;
    ASSERT_TEXT(tex == context->texArray[tex->m_textureId], "this == m_context->texArray[m_textureId]");
    // A sampler still naming the id would let a later object of the same id pass as already bound.
    for (u32 sampler = 0; sampler < context->boundCount; ++sampler) {
        if (context->boundTexture[sampler] != tex->m_textureId)
            continue;
        if (context->device)
            context->device->SetTexture(sampler, nullptr);
        context->boundTexture[sampler] = DDI_INVALID_ID;
    }
    context->texArray[tex->m_textureId] = nullptr;
    if (tex->m_lod > context->texMipSkip)
        --context->texReducedCount;
    if (tex->m_texture)
        tex->m_texture->Release();
    if (tex->m_bufferStaging)
        tex->m_bufferStaging->Release();
    context->texList.Unlink(tex);
    delete tex;
}

// The object of an id, made when the device has none yet.
static CDx9Texture * TexObtain (DxContext * context, u32 textureId) {
    context->texArray.GrowZeroed(textureId + 1);
    CDx9Texture * tex = context->texArray[textureId];
    if (!tex)
        tex = TexCreate(context, textureId);
    ASSERT(tex);
    ASSERT_TEXT(tex == context->texArray[tex->m_textureId], "this == m_context->texArray[m_textureId]");
    return tex;
}

static void TexCountUse (DxContext * context, CDx9Texture * tex) {
    if (tex->m_lastFrame != context->frameNumber) {
        tex->m_lastFrame = context->frameNumber;
        context->frameTextureBytes += tex->m_bytes;
    }
    context->texList.LinkTail(tex);
}

//============================================================================
// Surfaces
//============================================================================
DdiResult Dx9TexGetSurface (CDx9Texture * tex, bool forRead, IDirect3DSurface9 ** surface) {
    ASSERT_TEXT(tex == tex->m_context->texArray[tex->m_textureId], "this == m_context->texArray[m_textureId]");
    ASSERT_TEXT(tex->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    *surface = nullptr;
    if (!tex->m_texture)
        return DDI_OUT_OF_VIDEO_MEMORY;
    IDirect3DTexture9 * texture        = static_cast<IDirect3DTexture9 *>(tex->m_texture);
    IDirect3DSurface9 * textureSurface = nullptr;
    DX9_ASSERT_RESULT(texture->GetSurfaceLevel(0, &textureSurface));
    ASSERT(textureSurface);
    if (!forRead || !(tex->m_flags & DDI_TEXTURE_RENDER_TARGET)) {
        *surface = textureSurface;
        return DDI_OK;
    }
    // A render target's pixels are read through a system-memory copy.
    IDirect3DDevice9 * device = tex->m_context->device;
    if (!tex->m_bufferStaging) {
        IDirect3DTexture9 * staging = nullptr;
        if (FAILED(device->CreateTexture(tex->m_width, tex->m_height, 1, 0, (D3DFORMAT)s_texFormatMap[tex->m_format],
                                         D3DPOOL_SYSTEMMEM, &staging, nullptr))) {
            textureSurface->Release();
            return DDI_OUT_OF_VIDEO_MEMORY;
        }
        tex->m_bufferStaging = staging;
    }
    IDirect3DSurface9 * stagingSurface = nullptr;
    DX9_ASSERT_RESULT(tex->m_bufferStaging->GetSurfaceLevel(0, &stagingSurface));
    ASSERT(stagingSurface);
    HRESULT result = device->GetRenderTargetData(textureSurface, stagingSurface);
    textureSurface->Release();
    switch (result) {
        case D3D_OK:
            *surface = stagingSurface;
            return DDI_OK;
        case D3DERR_DRIVERINTERNALERROR:
            stagingSurface->Release();
            return DDI_DRIVER_FAILED;
        case D3DERR_DEVICELOST:
            stagingSurface->Release();
            return DDI_DEVICE_LOST;
        case D3DERR_NOTAVAILABLE:
            stagingSurface->Release();
            return DDI_NOT_SUPPORTED;
        default:
            DX9_ASSERT_RESULT(result);
            return DDI_NOT_SUPPORTED;
    }
}

DdiResult Dx9TexGet (DxContext * context, u32 textureId, bool forRead, bool mustBeTarget, u32 * format, u32 * width,
                     u32 * height, IDirect3DSurface9 ** surface) {
    CDx9Texture * tex = TexObtain(context, textureId);
    *format           = tex->m_format;
    *width            = tex->m_width;
    *height           = tex->m_height;
    if (mustBeTarget && !(tex->m_flags & DDI_TEXTURE_RENDER_TARGET)) {
        *surface = nullptr;
        return DDI_NOT_SUPPORTED;
    }
    DdiResult result = Dx9TexGetSurface(tex, forRead, surface);
    if (result == DDI_DRIVER_FAILED)
        Dx9DevMarkResetPending(context);
    return result;
}

bool Dx9TexGetSize (DxContext * context, u32 textureId, u32 * width, u32 * height) {
    CDx9Texture * tex = textureId < context->texArray.Count() ? context->texArray[textureId] : nullptr;
    *width            = tex ? tex->m_width : 0;
    *height           = tex ? tex->m_height : 0;
    return tex != nullptr;
}

//============================================================================
// Commands
//============================================================================
DdiResult Dx9TexUse (DxContext * context, const DdiCmdTouchTextures & cmd) {
    // Nothing can be made without a working device; the next frame names its textures again.
    if (!context->device || context->devLost)
        return DDI_OK;
    const u32 * words = (const u32 *)((const u8 *)&cmd + sizeof(DdiCmdTouchTextures));
    context->texArray.GrowZeroed(32 * cmd.wordCount + 1);
    for (u32 word = 0; word < cmd.wordCount; ++word) {
        for (u32 bits = words[word]; bits; bits &= bits - 1)
            TexCountUse(context, TexObtain(context, 32 * word + (u32)__builtin_ctz(bits)));
    }
    return DDI_OK;
}

DdiResult Dx9TexUpdateRect (DxContext * context, const DdiCmdUpdateTexture & cmd) {
    if (cmd.textureId >= context->texArray.Count() || !context->texArray[cmd.textureId])
        return DDI_OK;
    // A lost device cannot take the pixels: the texture is made again from the core's copy when next used.
    if (context->devLost) {
        Dx9TexDestroy(context, cmd.textureId);
        return DDI_OK;
    }
    CDx9Texture * tex = context->texArray[cmd.textureId];
    if (!tex->m_texture || tex->m_format == GR_FORMATS)
        return DDI_OK;
    ASSERT_TEXT(tex->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    IDirect3DDevice9 *  device  = context->device;
    IDirect3DTexture9 * texture = static_cast<IDirect3DTexture9 *>(tex->m_texture);
    if (tex->m_pool == D3DPOOL_DEFAULT && !tex->m_bufferStaging) {
        IDirect3DTexture9 * staging = nullptr;
        if (FAILED(device->CreateTexture(tex->m_width, tex->m_height, tex->m_levels, 0,
                                         (D3DFORMAT)s_texFormatMap[tex->m_format], D3DPOOL_SYSTEMMEM, &staging,
                                         nullptr)))
            return DDI_OK;
        tex->m_bufferStaging = staging;
        ASSERT_TEXT(tex->m_bufferStaging, "m_bufferStaging");
    }
    Rect2u rect = { cmd.left, cmd.top, std::min(cmd.right, tex->m_width), std::min(cmd.bottom, tex->m_height) };
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1)
        return DDI_OK;
    IDirect3DTexture9 * target = tex->m_bufferStaging ? tex->m_bufferStaging : texture;
    void *              bits[16];
    u32                 pitches[16];
    u32                 levels = std::min(tex->m_levels, 16u);
    for (u32 level = 0; level < levels; ++level) {
        D3DLOCKED_RECT lock = {};
        DX9_ASSERT_RESULT(target->LockRect(level, &lock, nullptr, D3DLOCK_NO_DIRTY_UPDATE));
        ASSERT_TEXT(lock.pBits, "lock.pBits");
        bits[level]    = lock.pBits;
        pitches[level] = (u32)lock.Pitch;
    }
    GrDdiUpcall::TextureLoad(context, tex->m_textureId, bits, tex->m_format, Coord2u{ rect.x0, rect.y0 },
                             Coord2u{ tex->m_width, tex->m_height }, pitches, &rect, levels);
    for (u32 level = 0; level < levels; ++level)
        DX9_ASSERT_RESULT(target->UnlockRect(level));
    RECT dirty = { (LONG)rect.x0, (LONG)rect.y0, (LONG)rect.x1, (LONG)rect.y1 };
    DX9_ASSERT_RESULT(target->AddDirtyRect(&dirty));
    if (tex->m_bufferStaging)
        DX9_ASSERT_RESULT(device->UpdateTexture(tex->m_bufferStaging, texture));
    return DDI_OK;
}

void Dx9TexDestroy (DxContext * context, u32 textureId) {
    if (textureId >= context->texArray.Count() || !context->texArray[textureId])
        return;
    CDx9Texture * tex = context->texArray[textureId];
    if (tex->m_flags & DDI_TEXTURE_RENDER_TARGET)
        ASSERT_TEXT(textureId != IDxDeviceGetRenderTarget(context), "textureId != IDxDeviceGetRenderTarget(context)");
    TexFree(tex);
    ASSERT_TEXT(!context->texArray[textureId], "!context->texArray[textureId]");
}

//============================================================================
// Binding
//============================================================================
void Dx9TexBind (DxContext * context, u32 samplerCount, const u32 * ids, float value) {
    ASSERT_TEXT(samplerCount <= DX9_CACHED_STAGES, "samplerCount <= SHADER_MAX_STAGES");
    IDirect3DDevice9 * device = context->device;
    for (u32 sampler = context->boundCount; sampler < samplerCount; ++sampler)
        context->boundTexture[sampler] = DDI_INVALID_ID;
    if (samplerCount > context->boundCount)
        context->boundCount = samplerCount;
    for (u32 sampler = context->boundCount; sampler--;) {
        if ((sampler >= samplerCount || ids[sampler] == DDI_INVALID_ID)
            && context->boundTexture[sampler] != DDI_INVALID_ID) {
            DX9_ASSERT_RESULT(device->SetTexture(sampler, nullptr));
            context->boundTexture[sampler] = DDI_INVALID_ID;
        }
    }
    for (u32 sampler = samplerCount; sampler--;) {
        u32 textureId = ids[sampler];
        if (textureId == context->boundTexture[sampler])
            continue;
        ASSERT_TEXT(textureId != DDI_INVALID_ID, "textureId[index] != DDI_INVALID_ID");
        CDx9Texture * tex = TexObtain(context, textureId);
        if (tex->m_lastFrame == context->frameNumber) {
            tex->m_minValue = std::min(tex->m_minValue, value);
        } else {
            tex->m_lastFrame = context->frameNumber;
            context->frameTextureBytes += tex->m_bytes;
            tex->m_minValue = value;
        }
        context->texList.LinkTail(tex);
        if (tex->m_texture)
            DX9_ASSERT_RESULT(device->SetTexture(sampler, tex->m_texture));
        context->boundTexture[sampler] = textureId;
    }
}

void Dx9TexUnbindAll (DxContext * context) {
    for (u32 sampler = context->boundCount; sampler--;) {
        if (context->boundTexture[sampler] == DDI_INVALID_ID)
            continue;
        context->device->SetTexture(sampler, nullptr);
        context->boundTexture[sampler] = DDI_INVALID_ID;
    }
    context->boundCount = 0;
}

//============================================================================
// Device resets
//============================================================================
void Dx9TexReleaseDefaultPool (DxContext * context, bool all) {
    TexListReady(context);
    if (all) {
        while (CDx9Texture * tex = (CDx9Texture *)context->texList.Head())
            TexFree(tex);
        context->texArray.SetAllocCount(0, 0);
        context->texBudgetList.SetAllocCount(0, 0);
        context->boundCount = 0;
        return;
    }
    for (CDx9Texture * tex = (CDx9Texture *)context->texList.Head(); tex;
         tex = (CDx9Texture *)context->texList.Next(tex)) {
        if (tex->m_pool != D3DPOOL_DEFAULT)
            continue;
        if (tex->m_texture) {
            tex->m_texture->Release();
            tex->m_texture = nullptr;
        }
        if (tex->m_bufferStaging) {
            tex->m_bufferStaging->Release();
            tex->m_bufferStaging = nullptr;
        }
    }
}

static bool TexRestoreBefore (const CDx9Texture * a, const CDx9Texture * b) {
    return DxTexDdiRecreateBefore(a->m_flags, a->m_bytes, b->m_flags, b->m_bytes);
}

void Dx9TexRestore (DxContext * context) {
    TexListReady(context);
    Dx9TexCheckFormats(context);
    TArray<CDx9Texture *> & missing = context->texBudgetList;
    missing.Clear();
    for (CDx9Texture * tex = (CDx9Texture *)context->texList.Head(); tex;
         tex = (CDx9Texture *)context->texList.Next(tex)) {
        if (!tex->m_texture)
            missing.Add(tex);
    }
    std::sort(missing.Data(), missing.Data() + missing.Count(), TexRestoreBefore);
    for (u32 i = 0; i < missing.Count(); ++i) {
        u32 textureId = missing[i]->m_textureId;
        TexFree(missing[i]);
        TexCreate(context, textureId);
    }
    missing.Clear();
}

//============================================================================
// Level of detail
//============================================================================
bool Dx9TexSetLod (CDx9Texture * tex, u32 level) {
    if (!tex->m_texture || (tex->m_flags & GR_TEXTURE_FULL_DETAIL) || tex->m_pool != D3DPOOL_MANAGED
        || (tex->m_width <= 4 && tex->m_height <= 4) || level == tex->m_lod)
        return false;
    DxContext * context = tex->m_context;
    level               = std::min(level, tex->m_levels - 1);
    tex->m_texture->SetLOD(level);
    u32 skip = context->texMipSkip;
    if (tex->m_lod > skip && level == skip)
        --context->texReducedCount;
    else if (tex->m_lod <= skip && level > skip)
        ++context->texReducedCount;
    tex->m_lod   = level;
    tex->m_bytes = Dx9TexEstimate(tex, level);
    return true;
}

void Dx9TexSetMipSkip (DxContext * context, u32 levels) {
    if (levels == context->texMipSkip)
        return;
    TexListReady(context);
    context->texMipSkip      = levels;
    context->texReducedCount = 0;
    if (!context->devLost) {
        for (CDx9Texture * tex = (CDx9Texture *)context->texList.Head(); tex;
             tex = (CDx9Texture *)context->texList.Next(tex)) {
            Dx9TexSetLod(tex, DxTexDdiSkipLevels(levels, tex->m_flags));
        }
    }
    // Counted afresh: a texture brought down from above the old skip to the new one would otherwise be
    // taken off a count that was just cleared.
    u32 reduced = 0;
    for (CDx9Texture * tex = (CDx9Texture *)context->texList.Head(); tex;
         tex = (CDx9Texture *)context->texList.Next(tex))
        reduced += tex->m_lod > levels;
    context->texReducedCount = reduced;
}
