// GlDdi: the OpenGL ES 3 back-end's registered entry, its per-device context and the dispatch of each record.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlDraw.h"
#include "Engine/Gr/Gles3/GlState.h"
#include "Engine/Gr/Gles3/GlTex.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"

// The flags word this back-end reports for its only adapter.
#define GL_ADAPTER_FLAGS 0x07B3C1F1u

struct GlClipPlane {
    float v[4];
};

struct GrBlockRange;
struct GrBlockAllocator;
typedef GrBlockRange     GlBufferAlloc;
typedef GrBlockAllocator GlBufferAllocator;
struct GlShaderCache;
class CGlShader;

// A set's vertex array object and the allocations it is set up for and keeps between frames.
struct GlGeosetArray {
    GLuint          array;        // 0 until made
    GlBufferAlloc * vertexAlloc;  // what the object's attributes point into
    GlBufferAlloc * indexAlloc;
    GlBufferAlloc * cachedVertex; // geometry sets only
    GlBufferAlloc * cachedIndex;
    u32             cachedFvf;
    u32             cachedDynamicVertices;
    u32             cachedIndexCount;
};

// One per device, made zero-filled by command 12 and freed by command 5.
struct GlContext {
    u32 clipPlanes;     // user clip planes applied
    u32 deviceIndex;
    u32 depthDisabled;  // the colour target has no depth buffer
    u32 adapterFlags;

    u32 drawInBatch;
    u32 frameNumber;    // from 1; skips 0 when it wraps
    u32 frameTextureBytes;

    float fogColor[4];
    u32   fogColorWord; // ARGB
    u32   fogEnabled;
    float haze[4];
    u32   hazeEnabled;
    float fog[4];

    u32   maxBones;
    i32   shaderQuality;
    u32   shaderOption; // display-mode metric 14 is set
    float maxAnisotropy;

    // What the colour and depth write masks hold on the device; clears turn them on and say so here, so that
    // the draw code finds the masks as they are.
    u32 colorWrites;
    u32 depthWrites;

    TArray<GlClipPlane> clipPlaneArray { 16 };
    i32                 cursorHotX;
    i32                 cursorHotY;
    u32                 cursorTexture;
    GLuint              framebuffer;       // 0 until a texture is first a target
    GLuint              boundFramebuffer;  // 0: the back buffer
    GLuint              depthTexture;      // of the last texture target that had depth
    u32                 depthWidth;
    u32                 depthHeight;
    u32                 devMode;
    GrWindowRect        windowRect;
    u32                 devRenderTarget;   // DDI_INVALID_ID: the back buffer
    float               viewport[4];       // left, top, right, bottom fractions
    GrMonitorHandle     monitor;
    CGrWindow *         devWindow;
    u32                 pendingUpdate;     // update flags that came while an update ran
    EGLConfig           config;
    EGLSurface          devSurface;
    u32                 backBufferWidth;
    u32                 backBufferHeight;
    EGLContext          devContext;
    u32                 noSurfaceLogged;   // the missing surface has been reported once
    u32                 bindHeld;          // the device holds a reference on the EGL binding

    const GrUpcallTable * upcalls;

    GlBufferAllocator *   bufferAllocator;   // made on first use
    GLuint                bufferActiveArray; // the bound vertex array object
    TArray<GlGeosetArray> dynasetArrays;     // by dynamic vertex set id
    TArray<GlGeosetArray> geosetArrays;      // by geometry set id

    GlStateBlock state; // render, sampler and fragment-block state (GlState)

    //------------------------------------------------------------------------
    // Shader objects and the shader cache (GlShader, GlShaderCache)
    //------------------------------------------------------------------------
    TArray<CGlShader *>   shaderArray { 64 };
    TListBase             shaderList;       // link offset set by the shader code
    GlShaderCache *       shaderCache;

    //------------------------------------------------------------------------
    // Draw batches and lights (GlDraw)
    //------------------------------------------------------------------------
    GlDrawSelected        drawSelected;
    GlLight               lights[GL_LIGHT_SLOTS];

    //------------------------------------------------------------------------
    // Textures and render targets (GlTex)
    //------------------------------------------------------------------------
    TArray<CGlTexture *>    texArray { 64 };                  // by core texture id, null where none
    TListBase               texList;                          // link offset set by the texture code; least recently used first
    u32                     texSupportedFormats;              // bit f: the core's format f as a texture
    u32                     texSupportedRenderTargets;        // bit f: as a render target
    HASH_DECL(CGlDepthStencil, m_link) texDepthHash;          // shared depth-stencil textures by size
    u32                     texMipSkip;                       // top levels the core asks to skip
    u32                     activeUnit;                       // the unit GL's glActiveTexture names
    u32                     boundCount;                       // units whose binding is tracked
    u32                     boundTexture[GL_TEX_UNITS];       // core texture id per unit, DDI_INVALID_ID: none
};

// Runs one record; *consumed receives the bytes it covers.
DdiResult GlDdiDispatch (u32 deviceIndex, GlContext * context, const DdiCommand * record, u32 * consumed);

// The back-end's command entry (GrDdiEntryProc), for GrDdiRegisterBackend(GR_INTERFACE_GLES, ...).
DdiResult GlDdiEntry (u32 deviceIndex, u32 bytes, const void * records);

GlContext * GlContextCreate ();
void        GlContextDestroy (GlContext * context);
