// GlTex: the OpenGL ES 3 back-end's textures and render targets.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Gles3/GlApi.h"

struct GlContext;

enum {
    GL_TEX_UNITS = 7,   // the most samplers a draw or pass binds
};

// A depth-stencil texture shared by every render target of its size; the last reference deletes it.
class CGlDepthStencil {
public:
    CGlDepthStencil (GlContext * context, u32 width, u32 height);
    ~CGlDepthStencil ();
    void Release ();
    void AddRef ();
    u32  GetRefCount () const { return m_refCount; }

    GlContext * m_context;
    u32         m_width;
    u32         m_height;
    u32         m_refCount;
    THashLink   m_link;         // in the context's texDepthHash
    GLuint      m_glTexture;
};

// The device's copy of one core texture id, made on first use; the context's texArray owns it.
class CGlTexture {
public:
    GLuint            m_glTexture;      // 0 when GL could not give the storage
    u8 *              m_buffer;         // every level's pixels back to back, kept for rectangle updates
    GlContext *       m_context;
    CGlDepthStencil * m_depthStencil;   // one reference, once a render target has asked for depth
    u32               m_width;
    u32               m_height;
    u32               m_flags;          // the core's texture flags
    u32               m_format;         // the core's format; GR_FORMATS until one is chosen
    u32               m_bitsPerPixel;
    u32               m_lastFrame;      // frame of the last counted use
    u32               m_levels;
    u32               m_firstLevel;     // the memory estimate counts from this level
    u32               m_textureId;
    u32               m_type;           // DDI_TEXTURE_2D or DDI_TEXTURE_CUBE
    u32               m_bytes;          // memory estimate
    TLink             m_link;           // in the context's texList
};

// Command 33: the textures named by the bit set that follows the record are made and counted as used.
DdiResult GlTexturesUse (GlContext * context, const DdiCmdTouchTextures & cmd);
// Command 34: a rectangle of every level is read again from the core and sent to GL.
DdiResult GlTextureUpdate (GlContext * context, const DdiCmdUpdateTexture & cmd);
// Command 28 kind 10.
void      GlTextureDestroy (GlContext * context, u32 textureId);
// Every texture object of the device goes (device teardown).
void      GlTexturesDestroyAll (GlContext * context);
// The supported formats, and the textures GL could not give storage made again (a new surface or device).
void      GlTexturesInitialize (GlContext * context);
void      GlTexturesSetMipSkip (GlContext * context, u32 levels);
// False when the id names no texture the back-end holds.
bool      GlTextureGetSize (GlContext * context, u32 textureId, u32 * width, u32 * height);
// Binds the textures of ids (DDI_INVALID_ID: none) to units 0 to count - 1 and clears surplus units; a
// unit whose id is unchanged is left alone. value rides along with the draw code's binds.
void      GlTexturesBind (GlContext * context, u32 samplerCount, const u32 * ids, float value);
void      GlTexturesUnbindAll (GlContext * context);
// type: 0 2-D, 1 volume, 2 cube.
void      GlTextureBindUnit (GlContext * context, u32 unit, u32 type, GLuint name);
// The colour texture of a target (0 when none, with the answer saying why: DDI_NOT_SUPPORTED for a texture
// that is no target, DDI_OUT_OF_VIDEO_MEMORY for one without storage), its size and, with withDepth, the
// depth-stencil texture shared by targets of its size (else 0). The object is made when needed.
DdiResult GlTextureGetRenderTarget (GlContext * context, u32 textureId, bool withDepth, GLuint * color,
                                    GLuint * depth, u32 * width, u32 * height);
// The GL name of a 2-D texture and, when depth is not null, its shared depth-stencil texture: DDI_OK, or
// DDI_OUT_OF_VIDEO_MEMORY with 0 when GL could not give the storage.
DdiResult GlTextureGetName (CGlTexture * texture, GLuint * color, GLuint * depth);
