// Dx9TestDeviceProxy: an IDirect3DDevice9 over the real one that records every call by name and can answer
// chosen calls with an injected result instead of running them.
#pragma once

#include <d3d9.h>
#include <map>
#include <string>
#include <vector>

class Dx9DeviceProxy final : public IDirect3DDevice9 {
public:
    // Takes over the caller's reference on the real device.
    explicit Dx9DeviceProxy (IDirect3DDevice9 * real) : m_real(real) {}

    // The names of the calls made, in order.
    std::vector<std::string> calls;
    // The last gamma ramp set; while gammaHeldSet, the ramp the device answers as the one it holds (a windowed
    // device on some drivers keeps none).
    D3DGAMMARAMP gammaSet     = {};
    D3DGAMMARAMP gammaHeld    = {};
    bool         gammaHeldSet = false;

    // The next `times` calls of the method (-1: every call) answer result without reaching the device.
    void Inject (const char * method, HRESULT result, int times = 1) { m_inject[method] = { result, times }; }
    void ClearInjections () { m_inject.clear(); }
    unsigned Count (const char * method) const {
        unsigned n = 0;
        for (const std::string & call : calls)
            n += call == method;
        return n;
    }
    IDirect3DDevice9 * Real () const { return m_real; }

    HRESULT WINAPI QueryInterface (REFIID riid, void ** object) override {
        // IID_IDirect3DDevice9, which lives in no import library the tests link.
        static const GUID deviceIid = { 0xd0223b96, 0xbf7a, 0x43fd, { 0x92, 0xbd, 0xa4, 0x3b, 0x0d, 0x82, 0xb9, 0xeb } };
        if (riid == IID_IUnknown || riid == deviceIid) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return m_real->QueryInterface(riid, object);
    }
    ULONG WINAPI AddRef () override { return m_real->AddRef(); }
    ULONG WINAPI Release () override {
        ULONG left = m_real->Release();
        if (!left)
            delete this;
        return left;
    }

#define DX9_PROXY_INJECT(method) \
    do { \
        HRESULT injected; \
        if (Injected(method, &injected)) \
            return injected; \
    } while (0)

    HRESULT WINAPI TestCooperativeLevel () override {
        Note("TestCooperativeLevel");
        DX9_PROXY_INJECT("TestCooperativeLevel");
        return m_real->TestCooperativeLevel();
    }
    UINT WINAPI GetAvailableTextureMem () override {
        Note("GetAvailableTextureMem");
        return m_real->GetAvailableTextureMem();
    }
    HRESULT WINAPI EvictManagedResources () override {
        Note("EvictManagedResources");
        DX9_PROXY_INJECT("EvictManagedResources");
        return m_real->EvictManagedResources();
    }
    HRESULT WINAPI GetDirect3D (IDirect3D9** ppD3D9) override {
        Note("GetDirect3D");
        DX9_PROXY_INJECT("GetDirect3D");
        return m_real->GetDirect3D(ppD3D9);
    }
    HRESULT WINAPI GetDeviceCaps (D3DCAPS9* pCaps) override {
        Note("GetDeviceCaps");
        DX9_PROXY_INJECT("GetDeviceCaps");
        return m_real->GetDeviceCaps(pCaps);
    }
    HRESULT WINAPI GetDisplayMode (UINT iSwapChain, D3DDISPLAYMODE* pMode) override {
        Note("GetDisplayMode");
        DX9_PROXY_INJECT("GetDisplayMode");
        return m_real->GetDisplayMode(iSwapChain, pMode);
    }
    HRESULT WINAPI GetCreationParameters (D3DDEVICE_CREATION_PARAMETERS *pParameters) override {
        Note("GetCreationParameters");
        DX9_PROXY_INJECT("GetCreationParameters");
        return m_real->GetCreationParameters(pParameters);
    }
    HRESULT WINAPI SetCursorProperties (UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override {
        Note("SetCursorProperties");
        DX9_PROXY_INJECT("SetCursorProperties");
        return m_real->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
    }
    void WINAPI SetCursorPosition (int X, int Y, DWORD Flags) override {
        Note("SetCursorPosition");
        m_real->SetCursorPosition(X, Y, Flags);
    }
    WINBOOL WINAPI ShowCursor (WINBOOL bShow) override {
        Note("ShowCursor");
        return m_real->ShowCursor(bShow);
    }
    HRESULT WINAPI CreateAdditionalSwapChain (D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) override {
        Note("CreateAdditionalSwapChain");
        DX9_PROXY_INJECT("CreateAdditionalSwapChain");
        return m_real->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
    }
    HRESULT WINAPI GetSwapChain (UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override {
        Note("GetSwapChain");
        DX9_PROXY_INJECT("GetSwapChain");
        return m_real->GetSwapChain(iSwapChain, pSwapChain);
    }
    UINT WINAPI GetNumberOfSwapChains () override {
        Note("GetNumberOfSwapChains");
        return m_real->GetNumberOfSwapChains();
    }
    HRESULT WINAPI Reset (D3DPRESENT_PARAMETERS* pPresentationParameters) override {
        Note("Reset");
        DX9_PROXY_INJECT("Reset");
        return m_real->Reset(pPresentationParameters);
    }
    HRESULT WINAPI Present (const RECT *src_rect, const RECT *dst_rect, HWND dst_window_override, const RGNDATA *dirty_region) override {
        Note("Present");
        DX9_PROXY_INJECT("Present");
        return m_real->Present(src_rect, dst_rect, dst_window_override, dirty_region);
    }
    HRESULT WINAPI GetBackBuffer (UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override {
        Note("GetBackBuffer");
        DX9_PROXY_INJECT("GetBackBuffer");
        return m_real->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer);
    }
    HRESULT WINAPI GetRasterStatus (UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override {
        Note("GetRasterStatus");
        DX9_PROXY_INJECT("GetRasterStatus");
        return m_real->GetRasterStatus(iSwapChain, pRasterStatus);
    }
    HRESULT WINAPI SetDialogBoxMode (WINBOOL bEnableDialogs) override {
        Note("SetDialogBoxMode");
        DX9_PROXY_INJECT("SetDialogBoxMode");
        return m_real->SetDialogBoxMode(bEnableDialogs);
    }
    void WINAPI SetGammaRamp (UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP *ramp) override {
        Note("SetGammaRamp");
        gammaSet = *ramp;
        m_real->SetGammaRamp(swapchain_idx, flags, ramp);
    }
    void WINAPI GetGammaRamp (UINT iSwapChain, D3DGAMMARAMP* pRamp) override {
        Note("GetGammaRamp");
        if (gammaHeldSet) {
            *pRamp = gammaHeld;
            return;
        }
        m_real->GetGammaRamp(iSwapChain, pRamp);
    }
    HRESULT WINAPI CreateTexture (UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override {
        Note("CreateTexture");
        DX9_PROXY_INJECT("CreateTexture");
        return m_real->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle);
    }
    HRESULT WINAPI CreateVolumeTexture (UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) override {
        Note("CreateVolumeTexture");
        DX9_PROXY_INJECT("CreateVolumeTexture");
        return m_real->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture, pSharedHandle);
    }
    HRESULT WINAPI CreateCubeTexture (UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override {
        Note("CreateCubeTexture");
        DX9_PROXY_INJECT("CreateCubeTexture");
        return m_real->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture, pSharedHandle);
    }
    HRESULT WINAPI CreateVertexBuffer (UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override {
        Note("CreateVertexBuffer");
        DX9_PROXY_INJECT("CreateVertexBuffer");
        return m_real->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle);
    }
    HRESULT WINAPI CreateIndexBuffer (UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override {
        Note("CreateIndexBuffer");
        DX9_PROXY_INJECT("CreateIndexBuffer");
        return m_real->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle);
    }
    HRESULT WINAPI CreateRenderTarget (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
        Note("CreateRenderTarget");
        DX9_PROXY_INJECT("CreateRenderTarget");
        return m_real->CreateRenderTarget(Width, Height, Format, MultiSample, MultisampleQuality, Lockable, ppSurface, pSharedHandle);
    }
    HRESULT WINAPI CreateDepthStencilSurface (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
        Note("CreateDepthStencilSurface");
        DX9_PROXY_INJECT("CreateDepthStencilSurface");
        return m_real->CreateDepthStencilSurface(Width, Height, Format, MultiSample, MultisampleQuality, Discard, ppSurface, pSharedHandle);
    }
    HRESULT WINAPI UpdateSurface (IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const POINT *dst_point) override {
        Note("UpdateSurface");
        DX9_PROXY_INJECT("UpdateSurface");
        return m_real->UpdateSurface(src_surface, src_rect, dst_surface, dst_point);
    }
    HRESULT WINAPI UpdateTexture (IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override {
        Note("UpdateTexture");
        DX9_PROXY_INJECT("UpdateTexture");
        return m_real->UpdateTexture(pSourceTexture, pDestinationTexture);
    }
    HRESULT WINAPI GetRenderTargetData (IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override {
        Note("GetRenderTargetData");
        DX9_PROXY_INJECT("GetRenderTargetData");
        return m_real->GetRenderTargetData(pRenderTarget, pDestSurface);
    }
    HRESULT WINAPI GetFrontBufferData (UINT iSwapChain, IDirect3DSurface9* pDestSurface) override {
        Note("GetFrontBufferData");
        DX9_PROXY_INJECT("GetFrontBufferData");
        return m_real->GetFrontBufferData(iSwapChain, pDestSurface);
    }
    HRESULT WINAPI StretchRect (IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const RECT *dst_rect, D3DTEXTUREFILTERTYPE filter) override {
        Note("StretchRect");
        DX9_PROXY_INJECT("StretchRect");
        return m_real->StretchRect(src_surface, src_rect, dst_surface, dst_rect, filter);
    }
    HRESULT WINAPI ColorFill (IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color) override {
        Note("ColorFill");
        DX9_PROXY_INJECT("ColorFill");
        return m_real->ColorFill(surface, rect, color);
    }
    HRESULT WINAPI CreateOffscreenPlainSurface (UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
        Note("CreateOffscreenPlainSurface");
        DX9_PROXY_INJECT("CreateOffscreenPlainSurface");
        return m_real->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface, pSharedHandle);
    }
    HRESULT WINAPI SetRenderTarget (DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override {
        Note("SetRenderTarget");
        DX9_PROXY_INJECT("SetRenderTarget");
        return m_real->SetRenderTarget(RenderTargetIndex, pRenderTarget);
    }
    HRESULT WINAPI GetRenderTarget (DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override {
        Note("GetRenderTarget");
        DX9_PROXY_INJECT("GetRenderTarget");
        return m_real->GetRenderTarget(RenderTargetIndex, ppRenderTarget);
    }
    HRESULT WINAPI SetDepthStencilSurface (IDirect3DSurface9* pNewZStencil) override {
        Note("SetDepthStencilSurface");
        DX9_PROXY_INJECT("SetDepthStencilSurface");
        return m_real->SetDepthStencilSurface(pNewZStencil);
    }
    HRESULT WINAPI GetDepthStencilSurface (IDirect3DSurface9** ppZStencilSurface) override {
        Note("GetDepthStencilSurface");
        DX9_PROXY_INJECT("GetDepthStencilSurface");
        return m_real->GetDepthStencilSurface(ppZStencilSurface);
    }
    HRESULT WINAPI BeginScene () override {
        Note("BeginScene");
        DX9_PROXY_INJECT("BeginScene");
        return m_real->BeginScene();
    }
    HRESULT WINAPI EndScene () override {
        Note("EndScene");
        DX9_PROXY_INJECT("EndScene");
        return m_real->EndScene();
    }
    HRESULT WINAPI Clear (DWORD rect_count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        Note("Clear");
        DX9_PROXY_INJECT("Clear");
        return m_real->Clear(rect_count, rects, flags, color, z, stencil);
    }
    HRESULT WINAPI SetTransform (D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
        Note("SetTransform");
        DX9_PROXY_INJECT("SetTransform");
        return m_real->SetTransform(state, matrix);
    }
    HRESULT WINAPI GetTransform (D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override {
        Note("GetTransform");
        DX9_PROXY_INJECT("GetTransform");
        return m_real->GetTransform(State, pMatrix);
    }
    HRESULT WINAPI MultiplyTransform (D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
        Note("MultiplyTransform");
        DX9_PROXY_INJECT("MultiplyTransform");
        return m_real->MultiplyTransform(state, matrix);
    }
    HRESULT WINAPI SetViewport (const D3DVIEWPORT9 *viewport) override {
        Note("SetViewport");
        DX9_PROXY_INJECT("SetViewport");
        return m_real->SetViewport(viewport);
    }
    HRESULT WINAPI GetViewport (D3DVIEWPORT9* pViewport) override {
        Note("GetViewport");
        DX9_PROXY_INJECT("GetViewport");
        return m_real->GetViewport(pViewport);
    }
    HRESULT WINAPI SetMaterial (const D3DMATERIAL9 *material) override {
        Note("SetMaterial");
        DX9_PROXY_INJECT("SetMaterial");
        return m_real->SetMaterial(material);
    }
    HRESULT WINAPI GetMaterial (D3DMATERIAL9* pMaterial) override {
        Note("GetMaterial");
        DX9_PROXY_INJECT("GetMaterial");
        return m_real->GetMaterial(pMaterial);
    }
    HRESULT WINAPI SetLight (DWORD index, const D3DLIGHT9 *light) override {
        Note("SetLight");
        DX9_PROXY_INJECT("SetLight");
        return m_real->SetLight(index, light);
    }
    HRESULT WINAPI GetLight (DWORD Index, D3DLIGHT9* light) override {
        Note("GetLight");
        DX9_PROXY_INJECT("GetLight");
        return m_real->GetLight(Index, light);
    }
    HRESULT WINAPI LightEnable (DWORD Index, WINBOOL Enable) override {
        Note("LightEnable");
        DX9_PROXY_INJECT("LightEnable");
        return m_real->LightEnable(Index, Enable);
    }
    HRESULT WINAPI GetLightEnable (DWORD Index, WINBOOL* pEnable) override {
        Note("GetLightEnable");
        DX9_PROXY_INJECT("GetLightEnable");
        return m_real->GetLightEnable(Index, pEnable);
    }
    HRESULT WINAPI SetClipPlane (DWORD index, const float *plane) override {
        Note("SetClipPlane");
        DX9_PROXY_INJECT("SetClipPlane");
        return m_real->SetClipPlane(index, plane);
    }
    HRESULT WINAPI GetClipPlane (DWORD Index, float* pPlane) override {
        Note("GetClipPlane");
        DX9_PROXY_INJECT("GetClipPlane");
        return m_real->GetClipPlane(Index, pPlane);
    }
    HRESULT WINAPI SetRenderState (D3DRENDERSTATETYPE State, DWORD Value) override {
        Note("SetRenderState");
        DX9_PROXY_INJECT("SetRenderState");
        return m_real->SetRenderState(State, Value);
    }
    HRESULT WINAPI GetRenderState (D3DRENDERSTATETYPE State, DWORD* pValue) override {
        Note("GetRenderState");
        DX9_PROXY_INJECT("GetRenderState");
        return m_real->GetRenderState(State, pValue);
    }
    HRESULT WINAPI CreateStateBlock (D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override {
        Note("CreateStateBlock");
        DX9_PROXY_INJECT("CreateStateBlock");
        return m_real->CreateStateBlock(Type, ppSB);
    }
    HRESULT WINAPI BeginStateBlock () override {
        Note("BeginStateBlock");
        DX9_PROXY_INJECT("BeginStateBlock");
        return m_real->BeginStateBlock();
    }
    HRESULT WINAPI EndStateBlock (IDirect3DStateBlock9** ppSB) override {
        Note("EndStateBlock");
        DX9_PROXY_INJECT("EndStateBlock");
        return m_real->EndStateBlock(ppSB);
    }
    HRESULT WINAPI SetClipStatus (const D3DCLIPSTATUS9 *clip_status) override {
        Note("SetClipStatus");
        DX9_PROXY_INJECT("SetClipStatus");
        return m_real->SetClipStatus(clip_status);
    }
    HRESULT WINAPI GetClipStatus (D3DCLIPSTATUS9* pClipStatus) override {
        Note("GetClipStatus");
        DX9_PROXY_INJECT("GetClipStatus");
        return m_real->GetClipStatus(pClipStatus);
    }
    HRESULT WINAPI GetTexture (DWORD Stage, IDirect3DBaseTexture9** ppTexture) override {
        Note("GetTexture");
        DX9_PROXY_INJECT("GetTexture");
        return m_real->GetTexture(Stage, ppTexture);
    }
    HRESULT WINAPI SetTexture (DWORD Stage, IDirect3DBaseTexture9* pTexture) override {
        Note("SetTexture");
        DX9_PROXY_INJECT("SetTexture");
        return m_real->SetTexture(Stage, pTexture);
    }
    HRESULT WINAPI GetTextureStageState (DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override {
        Note("GetTextureStageState");
        DX9_PROXY_INJECT("GetTextureStageState");
        return m_real->GetTextureStageState(Stage, Type, pValue);
    }
    HRESULT WINAPI SetTextureStageState (DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
        Note("SetTextureStageState");
        DX9_PROXY_INJECT("SetTextureStageState");
        return m_real->SetTextureStageState(Stage, Type, Value);
    }
    HRESULT WINAPI GetSamplerState (DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override {
        Note("GetSamplerState");
        DX9_PROXY_INJECT("GetSamplerState");
        return m_real->GetSamplerState(Sampler, Type, pValue);
    }
    HRESULT WINAPI SetSamplerState (DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override {
        Note("SetSamplerState");
        DX9_PROXY_INJECT("SetSamplerState");
        return m_real->SetSamplerState(Sampler, Type, Value);
    }
    HRESULT WINAPI ValidateDevice (DWORD* pNumPasses) override {
        Note("ValidateDevice");
        DX9_PROXY_INJECT("ValidateDevice");
        return m_real->ValidateDevice(pNumPasses);
    }
    HRESULT WINAPI SetPaletteEntries (UINT palette_idx, const PALETTEENTRY *entries) override {
        Note("SetPaletteEntries");
        DX9_PROXY_INJECT("SetPaletteEntries");
        return m_real->SetPaletteEntries(palette_idx, entries);
    }
    HRESULT WINAPI GetPaletteEntries (UINT PaletteNumber, PALETTEENTRY* pEntries) override {
        Note("GetPaletteEntries");
        DX9_PROXY_INJECT("GetPaletteEntries");
        return m_real->GetPaletteEntries(PaletteNumber, pEntries);
    }
    HRESULT WINAPI SetCurrentTexturePalette (UINT PaletteNumber) override {
        Note("SetCurrentTexturePalette");
        DX9_PROXY_INJECT("SetCurrentTexturePalette");
        return m_real->SetCurrentTexturePalette(PaletteNumber);
    }
    HRESULT WINAPI GetCurrentTexturePalette (UINT *PaletteNumber) override {
        Note("GetCurrentTexturePalette");
        DX9_PROXY_INJECT("GetCurrentTexturePalette");
        return m_real->GetCurrentTexturePalette(PaletteNumber);
    }
    HRESULT WINAPI SetScissorRect (const RECT *rect) override {
        Note("SetScissorRect");
        DX9_PROXY_INJECT("SetScissorRect");
        return m_real->SetScissorRect(rect);
    }
    HRESULT WINAPI GetScissorRect (RECT* pRect) override {
        Note("GetScissorRect");
        DX9_PROXY_INJECT("GetScissorRect");
        return m_real->GetScissorRect(pRect);
    }
    HRESULT WINAPI SetSoftwareVertexProcessing (WINBOOL bSoftware) override {
        Note("SetSoftwareVertexProcessing");
        DX9_PROXY_INJECT("SetSoftwareVertexProcessing");
        return m_real->SetSoftwareVertexProcessing(bSoftware);
    }
    WINBOOL WINAPI GetSoftwareVertexProcessing () override {
        Note("GetSoftwareVertexProcessing");
        return m_real->GetSoftwareVertexProcessing();
    }
    HRESULT WINAPI SetNPatchMode (float nSegments) override {
        Note("SetNPatchMode");
        DX9_PROXY_INJECT("SetNPatchMode");
        return m_real->SetNPatchMode(nSegments);
    }
    float WINAPI GetNPatchMode () override {
        Note("GetNPatchMode");
        return m_real->GetNPatchMode();
    }
    HRESULT WINAPI DrawPrimitive (D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override {
        Note("DrawPrimitive");
        DX9_PROXY_INJECT("DrawPrimitive");
        return m_real->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
    }
    HRESULT WINAPI DrawIndexedPrimitive (D3DPRIMITIVETYPE type, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount) override {
        Note("DrawIndexedPrimitive");
        DX9_PROXY_INJECT("DrawIndexedPrimitive");
        return m_real->DrawIndexedPrimitive(type, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount);
    }
    HRESULT WINAPI DrawPrimitiveUP (D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void *data, UINT stride) override {
        Note("DrawPrimitiveUP");
        DX9_PROXY_INJECT("DrawPrimitiveUP");
        return m_real->DrawPrimitiveUP(primitive_type, primitive_count, data, stride);
    }
    HRESULT WINAPI DrawIndexedPrimitiveUP (D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void *index_data, D3DFORMAT index_format, const void *data, UINT stride) override {
        Note("DrawIndexedPrimitiveUP");
        DX9_PROXY_INJECT("DrawIndexedPrimitiveUP");
        return m_real->DrawIndexedPrimitiveUP(primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data, index_format, data, stride);
    }
    HRESULT WINAPI ProcessVertices (UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override {
        Note("ProcessVertices");
        DX9_PROXY_INJECT("ProcessVertices");
        return m_real->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, pVertexDecl, Flags);
    }
    HRESULT WINAPI CreateVertexDeclaration (const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **declaration) override {
        Note("CreateVertexDeclaration");
        DX9_PROXY_INJECT("CreateVertexDeclaration");
        return m_real->CreateVertexDeclaration(elements, declaration);
    }
    HRESULT WINAPI SetVertexDeclaration (IDirect3DVertexDeclaration9* pDecl) override {
        Note("SetVertexDeclaration");
        DX9_PROXY_INJECT("SetVertexDeclaration");
        return m_real->SetVertexDeclaration(pDecl);
    }
    HRESULT WINAPI GetVertexDeclaration (IDirect3DVertexDeclaration9** ppDecl) override {
        Note("GetVertexDeclaration");
        DX9_PROXY_INJECT("GetVertexDeclaration");
        return m_real->GetVertexDeclaration(ppDecl);
    }
    HRESULT WINAPI SetFVF (DWORD FVF) override {
        Note("SetFVF");
        DX9_PROXY_INJECT("SetFVF");
        return m_real->SetFVF(FVF);
    }
    HRESULT WINAPI GetFVF (DWORD* pFVF) override {
        Note("GetFVF");
        DX9_PROXY_INJECT("GetFVF");
        return m_real->GetFVF(pFVF);
    }
    HRESULT WINAPI CreateVertexShader (const DWORD *byte_code, IDirect3DVertexShader9 **shader) override {
        Note("CreateVertexShader");
        DX9_PROXY_INJECT("CreateVertexShader");
        return m_real->CreateVertexShader(byte_code, shader);
    }
    HRESULT WINAPI SetVertexShader (IDirect3DVertexShader9* pShader) override {
        Note("SetVertexShader");
        DX9_PROXY_INJECT("SetVertexShader");
        return m_real->SetVertexShader(pShader);
    }
    HRESULT WINAPI GetVertexShader (IDirect3DVertexShader9** ppShader) override {
        Note("GetVertexShader");
        DX9_PROXY_INJECT("GetVertexShader");
        return m_real->GetVertexShader(ppShader);
    }
    HRESULT WINAPI SetVertexShaderConstantF (UINT reg_idx, const float *data, UINT count) override {
        Note("SetVertexShaderConstantF");
        DX9_PROXY_INJECT("SetVertexShaderConstantF");
        return m_real->SetVertexShaderConstantF(reg_idx, data, count);
    }
    HRESULT WINAPI GetVertexShaderConstantF (UINT StartRegister, float* pConstantData, UINT Vector4fCount) override {
        Note("GetVertexShaderConstantF");
        DX9_PROXY_INJECT("GetVertexShaderConstantF");
        return m_real->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    HRESULT WINAPI SetVertexShaderConstantI (UINT reg_idx, const int *data, UINT count) override {
        Note("SetVertexShaderConstantI");
        DX9_PROXY_INJECT("SetVertexShaderConstantI");
        return m_real->SetVertexShaderConstantI(reg_idx, data, count);
    }
    HRESULT WINAPI GetVertexShaderConstantI (UINT StartRegister, int* pConstantData, UINT Vector4iCount) override {
        Note("GetVertexShaderConstantI");
        DX9_PROXY_INJECT("GetVertexShaderConstantI");
        return m_real->GetVertexShaderConstantI(StartRegister, pConstantData, Vector4iCount);
    }
    HRESULT WINAPI SetVertexShaderConstantB (UINT reg_idx, const WINBOOL *data, UINT count) override {
        Note("SetVertexShaderConstantB");
        DX9_PROXY_INJECT("SetVertexShaderConstantB");
        return m_real->SetVertexShaderConstantB(reg_idx, data, count);
    }
    HRESULT WINAPI GetVertexShaderConstantB (UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override {
        Note("GetVertexShaderConstantB");
        DX9_PROXY_INJECT("GetVertexShaderConstantB");
        return m_real->GetVertexShaderConstantB(StartRegister, pConstantData, BoolCount);
    }
    HRESULT WINAPI SetStreamSource (UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override {
        Note("SetStreamSource");
        DX9_PROXY_INJECT("SetStreamSource");
        return m_real->SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride);
    }
    HRESULT WINAPI GetStreamSource (UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes, UINT* pStride) override {
        Note("GetStreamSource");
        DX9_PROXY_INJECT("GetStreamSource");
        return m_real->GetStreamSource(StreamNumber, ppStreamData, OffsetInBytes, pStride);
    }
    HRESULT WINAPI SetStreamSourceFreq (UINT StreamNumber, UINT Divider) override {
        Note("SetStreamSourceFreq");
        DX9_PROXY_INJECT("SetStreamSourceFreq");
        return m_real->SetStreamSourceFreq(StreamNumber, Divider);
    }
    HRESULT WINAPI GetStreamSourceFreq (UINT StreamNumber, UINT* Divider) override {
        Note("GetStreamSourceFreq");
        DX9_PROXY_INJECT("GetStreamSourceFreq");
        return m_real->GetStreamSourceFreq(StreamNumber, Divider);
    }
    HRESULT WINAPI SetIndices (IDirect3DIndexBuffer9* pIndexData) override {
        Note("SetIndices");
        DX9_PROXY_INJECT("SetIndices");
        return m_real->SetIndices(pIndexData);
    }
    HRESULT WINAPI GetIndices (IDirect3DIndexBuffer9** ppIndexData) override {
        Note("GetIndices");
        DX9_PROXY_INJECT("GetIndices");
        return m_real->GetIndices(ppIndexData);
    }
    HRESULT WINAPI CreatePixelShader (const DWORD *byte_code, IDirect3DPixelShader9 **shader) override {
        Note("CreatePixelShader");
        DX9_PROXY_INJECT("CreatePixelShader");
        return m_real->CreatePixelShader(byte_code, shader);
    }
    HRESULT WINAPI SetPixelShader (IDirect3DPixelShader9* pShader) override {
        Note("SetPixelShader");
        DX9_PROXY_INJECT("SetPixelShader");
        return m_real->SetPixelShader(pShader);
    }
    HRESULT WINAPI GetPixelShader (IDirect3DPixelShader9** ppShader) override {
        Note("GetPixelShader");
        DX9_PROXY_INJECT("GetPixelShader");
        return m_real->GetPixelShader(ppShader);
    }
    HRESULT WINAPI SetPixelShaderConstantF (UINT reg_idx, const float *data, UINT count) override {
        Note("SetPixelShaderConstantF");
        DX9_PROXY_INJECT("SetPixelShaderConstantF");
        return m_real->SetPixelShaderConstantF(reg_idx, data, count);
    }
    HRESULT WINAPI GetPixelShaderConstantF (UINT StartRegister, float* pConstantData, UINT Vector4fCount) override {
        Note("GetPixelShaderConstantF");
        DX9_PROXY_INJECT("GetPixelShaderConstantF");
        return m_real->GetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    HRESULT WINAPI SetPixelShaderConstantI (UINT reg_idx, const int *data, UINT count) override {
        Note("SetPixelShaderConstantI");
        DX9_PROXY_INJECT("SetPixelShaderConstantI");
        return m_real->SetPixelShaderConstantI(reg_idx, data, count);
    }
    HRESULT WINAPI GetPixelShaderConstantI (UINT StartRegister, int* pConstantData, UINT Vector4iCount) override {
        Note("GetPixelShaderConstantI");
        DX9_PROXY_INJECT("GetPixelShaderConstantI");
        return m_real->GetPixelShaderConstantI(StartRegister, pConstantData, Vector4iCount);
    }
    HRESULT WINAPI SetPixelShaderConstantB (UINT reg_idx, const WINBOOL *data, UINT count) override {
        Note("SetPixelShaderConstantB");
        DX9_PROXY_INJECT("SetPixelShaderConstantB");
        return m_real->SetPixelShaderConstantB(reg_idx, data, count);
    }
    HRESULT WINAPI GetPixelShaderConstantB (UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override {
        Note("GetPixelShaderConstantB");
        DX9_PROXY_INJECT("GetPixelShaderConstantB");
        return m_real->GetPixelShaderConstantB(StartRegister, pConstantData, BoolCount);
    }
    HRESULT WINAPI DrawRectPatch (UINT handle, const float *segment_count, const D3DRECTPATCH_INFO *patch_info) override {
        Note("DrawRectPatch");
        DX9_PROXY_INJECT("DrawRectPatch");
        return m_real->DrawRectPatch(handle, segment_count, patch_info);
    }
    HRESULT WINAPI DrawTriPatch (UINT handle, const float *segment_count, const D3DTRIPATCH_INFO *patch_info) override {
        Note("DrawTriPatch");
        DX9_PROXY_INJECT("DrawTriPatch");
        return m_real->DrawTriPatch(handle, segment_count, patch_info);
    }
    HRESULT WINAPI DeletePatch (UINT Handle) override {
        Note("DeletePatch");
        DX9_PROXY_INJECT("DeletePatch");
        return m_real->DeletePatch(Handle);
    }
    HRESULT WINAPI CreateQuery (D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override {
        Note("CreateQuery");
        DX9_PROXY_INJECT("CreateQuery");
        return m_real->CreateQuery(Type, ppQuery);
    }

#undef DX9_PROXY_INJECT

private:
    struct Injection {
        HRESULT result;
        int     times;
    };

    void Note (const char * method) { calls.push_back(method); }
    bool Injected (const char * method, HRESULT * result) {
        auto it = m_inject.find(method);
        if (it == m_inject.end() || !it->second.times)
            return false;
        *result = it->second.result;
        if (it->second.times > 0)
            --it->second.times;
        return true;
    }

    IDirect3DDevice9 *               m_real;
    std::map<std::string, Injection> m_inject;
};
