// Dx9Int: the per-device context that the Direct3D 9 back-end's command handlers share.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx/DxBatch.h"

#include <d3d9.h>

struct GrUpcallTable;
struct CGrWindow;
struct GrBlockRange;
struct GrBlockAllocator;
typedef GrBlockRange     DxBufferAlloc;
typedef GrBlockAllocator DxBufferAllocator;
struct DxShaderCache;
struct CDx9PerfHud;
class CDx9Shader;
class CDx9Texture;

// Vertex shader registers the back-end caches, and the engine constants a shader may read.
enum {
    DX9_VS_CONST_CACHED = 53,   // c0 to c52
    DX9_PS_CONST_CACHED = 8,    // c0 to c7
    DX9_ENGINE_CONSTS   = 54,
    DX9_LIGHT_SLOTS     = 32,
    DX9_CACHED_STAGES   = 7,    // samplers and texture stages 0 to 6 are cached; stage 7 is not
};

// One light of the device as command 29 stores it.
typedef DxBatchLight DxLight;

// The geometry-set caches of the buffers, indexed by geometry-set id.
struct DxIndexCacheEntry {
    DxBufferAlloc * alloc;
    u32             vertexCount;    // for drawing, read from the index data
};
struct DxVertexCacheEntry {
    DxBufferAlloc * alloc;
    u32             fvf;
    u32             softwareSkinned;
    u32             refusedGroups;  // highest group + 1 of a set whose groups passed its submodel's matrices
};

// What the draw code last set on the device; the constant default is restored at every device creation or
// reset (Dx9DrawResetState).
struct DxDrawState {
    float                    eye[4];
    const void *             item;          // the current draw item
    const void *             material;      // the current material record
    u32                      pass;
    u32                      shaderId;
    u32                      textureFactor;
    u32                      colorWriteMask;
    u32                      depthFunc;
    u32                      depthWrite;
    u32                      depthTest;
    u32                      depthBias;
    u32                      fogMultisample;
    u32                      transformId;
    IDirect3DIndexBuffer9 *  indexBuffer;
    IDirect3DVertexBuffer9 * vertexBuffer;
    u32                      stride;
    IDirect3DVertexShader9 * vertexShader;  // kept by the state code
    IDirect3DPixelShader9 *  pixelShader;
    u32                      vertexFormat;  // the vertex-format word whose declaration was last set
    float                    view[16];
    float                    proj[16];
    float                    viewProj[16];
    u32                      dirLights[8];
    u32                      dirLightCount;
    u32                      omniLights[8];
    u32                      omniLightCount;
    float                    ambient[4];
    u32                      constReg[DX9_ENGINE_CONSTS];   // register | count << 16, or 0xFFFFFFFF
    u32                      ambientColor;  // D3DRS_AMBIENT as the batches last set it (the device starts at 0)
};

// One per device index, made when command 12 arrives; the context table owns it. Each group of members
// belongs to the module named in its heading.
struct DxContext {
    //------------------------------------------------------------------------
    // Entry (Dx9Ddi)
    //------------------------------------------------------------------------
    u32                   clipPlanes;       // user clip planes applied
    u32                   deviceIndex;
    u32                   depthDisabled;
    DxDeviceInfo          info;             // the chosen adapter, copied from the enumeration
    const GrUpcallTable * upcalls;

    //------------------------------------------------------------------------
    // Device and frame (Dx9Dev, Dx9Frame)
    //------------------------------------------------------------------------
    IDirect3DDevice9 *    device;           // null until the first device update makes it
    u32                   devLost;
    u32                   drawInBatch;
    u32                   resetPending;
    u32                   frameNumber;      // 1 on, wraps from 0xFFFFFFFF to 1
    u32                   videoMemoryAtReset;
    u32                   frameTextureBytes;
    u32                   inScene;
    u32                   devMode;          // GR_MODE_*
    u32                   shaderQuality;    // 0 to 3
    u32                   boneMatrixCount;
    u32                   softwareVp;
    u32                   hasStencil;
    u32                   trilinear;
    u32                   devRenderTarget;  // DDI_INVALID_ID: the back buffer
    u32                   frustumId;
    D3DDISPLAYMODE        deviceDisplayMode;
    CGrWindow *           devWindow;
    u32                   pendingUpdate;    // update bits that arrived while an update ran
    u32                   multisampleType;  // D3DMULTISAMPLE_TYPE of the back buffer
    u32                   depthFormat;      // D3DFMT_D24S8 or D3DFMT_D16
    D3DDISPLAYMODE        adapterDisplayMode;
    D3DSURFACE_DESC       backBufferDesc;   // its width and height are the back-buffer size
    IDirect3DSurface9 *   backBuffer;       // references held while a target is bound
    IDirect3DSurface9 *   defaultDepth;
    IDirect3DSurface9 *   targetDepth;      // own depth buffer of texture targets; only grows
    u32                   targetDepthWidth;
    u32                   targetDepthHeight;
    IDirect3DSurface9 *   readSurface;      // system-memory copy of the target, kept between read-backs
    u32                   readWidth;
    u32                   readHeight;
    u32                   readFormat;
    u32                   cursorX;
    u32                   cursorY;
    u32                   cursorTexture;    // DDI_INVALID_ID: the window's own cursor
    u64                   lastPresentTime;  // monotonic clock, 100-ns units
    u32                   frameInterval;    // ms, 0: no cap
    RECT                  windowRect;       // the client area as last placed
    float                 viewport[4];      // x0, y0, x1, y1; y up from the bottom edge
    HMONITOR              monitor;
    TArray<DdiClipPlane>  clipPlaneArray { 16 };
    u32                   fogEnable;
    u32                   fogColor;         // ARGB
    float                 fogColorF[4];
    float                 fogParams[4];     // start, end, 1 / (end - start), end / (end - start)
    u32                   hazeEnable;
    float                 hazeParams[4];    // near, 1 / (2 (far - near)), 1 / (far - near), far / (far - near)

    //------------------------------------------------------------------------
    // Buffers (Dx9Buffer)
    //------------------------------------------------------------------------
    DxBufferAllocator *           bufferAllocator;
    TArray<DxIndexCacheEntry>     indexCache  { 32 };
    TArray<DxVertexCacheEntry>    vertexCache { 21 };
    struct DxFvfDeclTable *       fvfDecls;         // vertex declarations by Direct3D format, made on first use

    //------------------------------------------------------------------------
    // Draw batches and lights (Dx9Draw)
    //------------------------------------------------------------------------
    DxDrawState           draw;
    DxLight               lights[DX9_LIGHT_SLOTS];
    float                 vsConst[DX9_VS_CONST_CACHED][4];
    float                 psConst[DX9_PS_CONST_CACHED][4];

    //------------------------------------------------------------------------
    // State blocks and shader objects (Dx9State, Dx9Shader)
    //------------------------------------------------------------------------
    u32                   renderStateMask[2];
    u32                   renderStateValue[64];
    u32                   samplerStateMask[DX9_CACHED_STAGES];
    u32                   samplerStateValue[DX9_CACHED_STAGES][32];
    u32                   tssMask[DX9_CACHED_STAGES];
    u32                   tssValue[DX9_CACHED_STAGES][32];
    TArray<CDx9Shader *>  shaderArray { 64 };
    TListBase             shaderList;       // link offset set by the shader code
    DxShaderCache *       shaderCache;

    //------------------------------------------------------------------------
    // Textures (Dx9Tex)
    //------------------------------------------------------------------------
    TArray<CDx9Texture *> texArray { 64 };
    TListBase             texList;          // link offset set by the texture code; least recently used first
    u32                   texSupportedFormats;          // bit f: the core's format f as a texture
    u32                   texSupportedRenderTargets;    // bit f: as a render target
    u32                   texMipSkip;                   // top levels the managed textures skip
    u32                   texReducedCount;              // textures whose level of detail is above texMipSkip
    u32                   texLastReduceFrame;
    u32                   boundCount;                   // samplers whose binding is tracked
    u32                   boundTexture[DX9_CACHED_STAGES];  // DDI_INVALID_ID: none
    TArray<CDx9Texture *> texBudgetList { 64 };         // the budget's scratch list

    //------------------------------------------------------------------------
    // Performance overlay (Dx9PerfHud)
    //------------------------------------------------------------------------
    CDx9PerfHud *         perfHud;
};
