// Dx9Tex: the Direct3D 9 back-end's textures, render targets and texture memory budget.
#pragma once

#include "Base/Rtl/List.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"

// The device's copy of one core texture id, made on first use; the context's texArray owns it.
class CDx9Texture {
public:
    IDirect3DBaseTexture9 * m_texture;          // a 2-D or cube texture; null when creation failed
    IDirect3DTexture9 *     m_bufferStaging;    // system memory twin that fills or reads a default-pool texture
    DxContext *             m_context;
    float                   m_minValue;         // smallest bind value of the last frame that used it
    u32                     m_pool;             // D3DPOOL_MANAGED, or D3DPOOL_DEFAULT for render targets
    u32                     m_width;
    u32                     m_height;
    u32                     m_flags;            // the core's texture flags
    u32                     m_format;           // the core's format; GR_FORMATS until one is chosen
    u32                     m_bitsPerPixel;
    u32                     m_lastFrame;        // frame of the last counted use
    u32                     m_levels;
    u32                     m_lod;              // top levels skipped
    u32                     m_textureId;
    u32                     m_type;             // DDI_TEXTURE_2D or DDI_TEXTURE_CUBE
    u32                     m_bytes;            // memory estimate at m_lod
    TLink                   m_link;             // in the context's texList
};

// What the adapter holds of the core's formats (device creation).
void      Dx9TexCheckFormats (DxContext * context);
// The object of an id, made when needed, with its format and size; with mustBeTarget only a render target
// answers its surface (else DDI_NOT_SUPPORTED and a null surface).
DdiResult Dx9TexGet (DxContext * context, u32 textureId, bool forRead, bool mustBeTarget, u32 * format, u32 * width,
                     u32 * height, IDirect3DSurface9 ** surface);
// False (and 0 x 0) without an object.
bool      Dx9TexGetSize (DxContext * context, u32 textureId, u32 * width, u32 * height);
// Command 33: the textures named by the bit set that follows the record are made and counted as used.
DdiResult Dx9TexUse (DxContext * context, const DdiCmdTouchTextures & cmd);
// Command 34.
DdiResult Dx9TexUpdateRect (DxContext * context, const DdiCmdUpdateTexture & cmd);
// Command 28 kind 10.
void      Dx9TexDestroy (DxContext * context, u32 textureId);
// Sampler binding for the draw batches, with redundant binds skipped.
void      Dx9TexBind (DxContext * context, u32 samplerCount, const u32 * ids, float value);
void      Dx9TexUnbindAll (DxContext * context);
// all false: the default-pool textures let go of their Direct3D objects (before a reset); true: every object goes.
void      Dx9TexReleaseDefaultPool (DxContext * context, bool all);
// After a device is created or reset.
void      Dx9TexRestore (DxContext * context);
void      Dx9TexSetMipSkip (DxContext * context, u32 levels);
// Level 0's surface; a read of a render target copies it to system memory first. DDI_OK, DDI_DEVICE_LOST,
// DDI_DRIVER_FAILED, DDI_NOT_SUPPORTED or DDI_OUT_OF_VIDEO_MEMORY (no texture, no memory for the copy).
DdiResult Dx9TexGetSurface (CDx9Texture * texture, bool forRead, IDirect3DSurface9 ** surface);
// Skips the top `level` levels; false when the texture may not change (or already has that level).
bool      Dx9TexSetLod (CDx9Texture * texture, u32 level);
// The bytes of a surface by its format and size (0 for formats the back-end does not count).
u32       Dx9TexSurfaceBytes (const D3DSURFACE_DESC & desc);
// The texture's memory with `lod` top levels skipped.
u32       Dx9TexEstimate (const CDx9Texture * texture, u32 lod);
// The texture memory budget, run by present after the frame is shown.
void      Dx9TexBudget (DxContext * context, u32 frameBytes);
