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

// A method that notes its call, answers an injected result if the test set one, and otherwise forwards.
#define DX9_PROXY_FORWARD(method, params, args) \
    HRESULT WINAPI method params override { \
        Note(#method); \
        DX9_PROXY_INJECT(#method); \
        return m_real->method args; \
    }

    DX9_PROXY_FORWARD(TestCooperativeLevel, (), ())
    UINT WINAPI GetAvailableTextureMem () override {
        Note("GetAvailableTextureMem");
        return m_real->GetAvailableTextureMem();
    }
    DX9_PROXY_FORWARD(EvictManagedResources, (), ())
    DX9_PROXY_FORWARD(GetDirect3D, (IDirect3D9** ppD3D9), (ppD3D9))
    DX9_PROXY_FORWARD(GetDeviceCaps, (D3DCAPS9* pCaps), (pCaps))
    DX9_PROXY_FORWARD(GetDisplayMode, (UINT iSwapChain, D3DDISPLAYMODE* pMode), (iSwapChain, pMode))
    DX9_PROXY_FORWARD(GetCreationParameters, (D3DDEVICE_CREATION_PARAMETERS *pParameters), (pParameters))
    DX9_PROXY_FORWARD(SetCursorProperties, (UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap), (XHotSpot, YHotSpot, pCursorBitmap))
    void WINAPI SetCursorPosition (int X, int Y, DWORD Flags) override {
        Note("SetCursorPosition");
        m_real->SetCursorPosition(X, Y, Flags);
    }
    WINBOOL WINAPI ShowCursor (WINBOOL bShow) override {
        Note("ShowCursor");
        return m_real->ShowCursor(bShow);
    }
    DX9_PROXY_FORWARD(CreateAdditionalSwapChain, (D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain), (pPresentationParameters, pSwapChain))
    DX9_PROXY_FORWARD(GetSwapChain, (UINT iSwapChain, IDirect3DSwapChain9** pSwapChain), (iSwapChain, pSwapChain))
    UINT WINAPI GetNumberOfSwapChains () override {
        Note("GetNumberOfSwapChains");
        return m_real->GetNumberOfSwapChains();
    }
    DX9_PROXY_FORWARD(Reset, (D3DPRESENT_PARAMETERS* pPresentationParameters), (pPresentationParameters))
    DX9_PROXY_FORWARD(Present, (const RECT *src_rect, const RECT *dst_rect, HWND dst_window_override, const RGNDATA *dirty_region), (src_rect, dst_rect, dst_window_override, dirty_region))
    DX9_PROXY_FORWARD(GetBackBuffer, (UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer), (iSwapChain, iBackBuffer, Type, ppBackBuffer))
    DX9_PROXY_FORWARD(GetRasterStatus, (UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus), (iSwapChain, pRasterStatus))
    DX9_PROXY_FORWARD(SetDialogBoxMode, (WINBOOL bEnableDialogs), (bEnableDialogs))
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
    DX9_PROXY_FORWARD(CreateTexture, (UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle), (Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle))
    DX9_PROXY_FORWARD(CreateVolumeTexture, (UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle), (Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture, pSharedHandle))
    DX9_PROXY_FORWARD(CreateCubeTexture, (UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle), (EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture, pSharedHandle))
    DX9_PROXY_FORWARD(CreateVertexBuffer, (UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle), (Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle))
    DX9_PROXY_FORWARD(CreateIndexBuffer, (UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle), (Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle))
    DX9_PROXY_FORWARD(CreateRenderTarget, (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle), (Width, Height, Format, MultiSample, MultisampleQuality, Lockable, ppSurface, pSharedHandle))
    DX9_PROXY_FORWARD(CreateDepthStencilSurface, (UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle), (Width, Height, Format, MultiSample, MultisampleQuality, Discard, ppSurface, pSharedHandle))
    DX9_PROXY_FORWARD(UpdateSurface, (IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const POINT *dst_point), (src_surface, src_rect, dst_surface, dst_point))
    DX9_PROXY_FORWARD(UpdateTexture, (IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture), (pSourceTexture, pDestinationTexture))
    DX9_PROXY_FORWARD(GetRenderTargetData, (IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface), (pRenderTarget, pDestSurface))
    DX9_PROXY_FORWARD(GetFrontBufferData, (UINT iSwapChain, IDirect3DSurface9* pDestSurface), (iSwapChain, pDestSurface))
    DX9_PROXY_FORWARD(StretchRect, (IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const RECT *dst_rect, D3DTEXTUREFILTERTYPE filter), (src_surface, src_rect, dst_surface, dst_rect, filter))
    DX9_PROXY_FORWARD(ColorFill, (IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color), (surface, rect, color))
    DX9_PROXY_FORWARD(CreateOffscreenPlainSurface, (UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle), (Width, Height, Format, Pool, ppSurface, pSharedHandle))
    DX9_PROXY_FORWARD(SetRenderTarget, (DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget), (RenderTargetIndex, pRenderTarget))
    DX9_PROXY_FORWARD(GetRenderTarget, (DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget), (RenderTargetIndex, ppRenderTarget))
    DX9_PROXY_FORWARD(SetDepthStencilSurface, (IDirect3DSurface9* pNewZStencil), (pNewZStencil))
    DX9_PROXY_FORWARD(GetDepthStencilSurface, (IDirect3DSurface9** ppZStencilSurface), (ppZStencilSurface))
    DX9_PROXY_FORWARD(BeginScene, (), ())
    DX9_PROXY_FORWARD(EndScene, (), ())
    DX9_PROXY_FORWARD(Clear, (DWORD rect_count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil), (rect_count, rects, flags, color, z, stencil))
    DX9_PROXY_FORWARD(SetTransform, (D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix), (state, matrix))
    DX9_PROXY_FORWARD(GetTransform, (D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix), (State, pMatrix))
    DX9_PROXY_FORWARD(MultiplyTransform, (D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix), (state, matrix))
    DX9_PROXY_FORWARD(SetViewport, (const D3DVIEWPORT9 *viewport), (viewport))
    DX9_PROXY_FORWARD(GetViewport, (D3DVIEWPORT9* pViewport), (pViewport))
    DX9_PROXY_FORWARD(SetMaterial, (const D3DMATERIAL9 *material), (material))
    DX9_PROXY_FORWARD(GetMaterial, (D3DMATERIAL9* pMaterial), (pMaterial))
    DX9_PROXY_FORWARD(SetLight, (DWORD index, const D3DLIGHT9 *light), (index, light))
    DX9_PROXY_FORWARD(GetLight, (DWORD Index, D3DLIGHT9* light), (Index, light))
    DX9_PROXY_FORWARD(LightEnable, (DWORD Index, WINBOOL Enable), (Index, Enable))
    DX9_PROXY_FORWARD(GetLightEnable, (DWORD Index, WINBOOL* pEnable), (Index, pEnable))
    DX9_PROXY_FORWARD(SetClipPlane, (DWORD index, const float *plane), (index, plane))
    DX9_PROXY_FORWARD(GetClipPlane, (DWORD Index, float* pPlane), (Index, pPlane))
    DX9_PROXY_FORWARD(SetRenderState, (D3DRENDERSTATETYPE State, DWORD Value), (State, Value))
    DX9_PROXY_FORWARD(GetRenderState, (D3DRENDERSTATETYPE State, DWORD* pValue), (State, pValue))
    DX9_PROXY_FORWARD(CreateStateBlock, (D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB), (Type, ppSB))
    DX9_PROXY_FORWARD(BeginStateBlock, (), ())
    DX9_PROXY_FORWARD(EndStateBlock, (IDirect3DStateBlock9** ppSB), (ppSB))
    DX9_PROXY_FORWARD(SetClipStatus, (const D3DCLIPSTATUS9 *clip_status), (clip_status))
    DX9_PROXY_FORWARD(GetClipStatus, (D3DCLIPSTATUS9* pClipStatus), (pClipStatus))
    DX9_PROXY_FORWARD(GetTexture, (DWORD Stage, IDirect3DBaseTexture9** ppTexture), (Stage, ppTexture))
    DX9_PROXY_FORWARD(SetTexture, (DWORD Stage, IDirect3DBaseTexture9* pTexture), (Stage, pTexture))
    DX9_PROXY_FORWARD(GetTextureStageState, (DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue), (Stage, Type, pValue))
    DX9_PROXY_FORWARD(SetTextureStageState, (DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value), (Stage, Type, Value))
    DX9_PROXY_FORWARD(GetSamplerState, (DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue), (Sampler, Type, pValue))
    DX9_PROXY_FORWARD(SetSamplerState, (DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value), (Sampler, Type, Value))
    DX9_PROXY_FORWARD(ValidateDevice, (DWORD* pNumPasses), (pNumPasses))
    DX9_PROXY_FORWARD(SetPaletteEntries, (UINT palette_idx, const PALETTEENTRY *entries), (palette_idx, entries))
    DX9_PROXY_FORWARD(GetPaletteEntries, (UINT PaletteNumber, PALETTEENTRY* pEntries), (PaletteNumber, pEntries))
    DX9_PROXY_FORWARD(SetCurrentTexturePalette, (UINT PaletteNumber), (PaletteNumber))
    DX9_PROXY_FORWARD(GetCurrentTexturePalette, (UINT *PaletteNumber), (PaletteNumber))
    DX9_PROXY_FORWARD(SetScissorRect, (const RECT *rect), (rect))
    DX9_PROXY_FORWARD(GetScissorRect, (RECT* pRect), (pRect))
    DX9_PROXY_FORWARD(SetSoftwareVertexProcessing, (WINBOOL bSoftware), (bSoftware))
    WINBOOL WINAPI GetSoftwareVertexProcessing () override {
        Note("GetSoftwareVertexProcessing");
        return m_real->GetSoftwareVertexProcessing();
    }
    DX9_PROXY_FORWARD(SetNPatchMode, (float nSegments), (nSegments))
    float WINAPI GetNPatchMode () override {
        Note("GetNPatchMode");
        return m_real->GetNPatchMode();
    }
    DX9_PROXY_FORWARD(DrawPrimitive, (D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount), (PrimitiveType, StartVertex, PrimitiveCount))
    DX9_PROXY_FORWARD(DrawIndexedPrimitive, (D3DPRIMITIVETYPE type, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount), (type, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount))
    DX9_PROXY_FORWARD(DrawPrimitiveUP, (D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void *data, UINT stride), (primitive_type, primitive_count, data, stride))
    DX9_PROXY_FORWARD(DrawIndexedPrimitiveUP, (D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void *index_data, D3DFORMAT index_format, const void *data, UINT stride), (primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data, index_format, data, stride))
    DX9_PROXY_FORWARD(ProcessVertices, (UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags), (SrcStartIndex, DestIndex, VertexCount, pDestBuffer, pVertexDecl, Flags))
    DX9_PROXY_FORWARD(CreateVertexDeclaration, (const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **declaration), (elements, declaration))
    DX9_PROXY_FORWARD(SetVertexDeclaration, (IDirect3DVertexDeclaration9* pDecl), (pDecl))
    DX9_PROXY_FORWARD(GetVertexDeclaration, (IDirect3DVertexDeclaration9** ppDecl), (ppDecl))
    DX9_PROXY_FORWARD(SetFVF, (DWORD FVF), (FVF))
    DX9_PROXY_FORWARD(GetFVF, (DWORD* pFVF), (pFVF))
    DX9_PROXY_FORWARD(CreateVertexShader, (const DWORD *byte_code, IDirect3DVertexShader9 **shader), (byte_code, shader))
    DX9_PROXY_FORWARD(SetVertexShader, (IDirect3DVertexShader9* pShader), (pShader))
    DX9_PROXY_FORWARD(GetVertexShader, (IDirect3DVertexShader9** ppShader), (ppShader))
    DX9_PROXY_FORWARD(SetVertexShaderConstantF, (UINT reg_idx, const float *data, UINT count), (reg_idx, data, count))
    DX9_PROXY_FORWARD(GetVertexShaderConstantF, (UINT StartRegister, float* pConstantData, UINT Vector4fCount), (StartRegister, pConstantData, Vector4fCount))
    DX9_PROXY_FORWARD(SetVertexShaderConstantI, (UINT reg_idx, const int *data, UINT count), (reg_idx, data, count))
    DX9_PROXY_FORWARD(GetVertexShaderConstantI, (UINT StartRegister, int* pConstantData, UINT Vector4iCount), (StartRegister, pConstantData, Vector4iCount))
    DX9_PROXY_FORWARD(SetVertexShaderConstantB, (UINT reg_idx, const WINBOOL *data, UINT count), (reg_idx, data, count))
    DX9_PROXY_FORWARD(GetVertexShaderConstantB, (UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount), (StartRegister, pConstantData, BoolCount))
    DX9_PROXY_FORWARD(SetStreamSource, (UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride), (StreamNumber, pStreamData, OffsetInBytes, Stride))
    DX9_PROXY_FORWARD(GetStreamSource, (UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes, UINT* pStride), (StreamNumber, ppStreamData, OffsetInBytes, pStride))
    DX9_PROXY_FORWARD(SetStreamSourceFreq, (UINT StreamNumber, UINT Divider), (StreamNumber, Divider))
    DX9_PROXY_FORWARD(GetStreamSourceFreq, (UINT StreamNumber, UINT* Divider), (StreamNumber, Divider))
    DX9_PROXY_FORWARD(SetIndices, (IDirect3DIndexBuffer9* pIndexData), (pIndexData))
    DX9_PROXY_FORWARD(GetIndices, (IDirect3DIndexBuffer9** ppIndexData), (ppIndexData))
    DX9_PROXY_FORWARD(CreatePixelShader, (const DWORD *byte_code, IDirect3DPixelShader9 **shader), (byte_code, shader))
    DX9_PROXY_FORWARD(SetPixelShader, (IDirect3DPixelShader9* pShader), (pShader))
    DX9_PROXY_FORWARD(GetPixelShader, (IDirect3DPixelShader9** ppShader), (ppShader))
    DX9_PROXY_FORWARD(SetPixelShaderConstantF, (UINT reg_idx, const float *data, UINT count), (reg_idx, data, count))
    DX9_PROXY_FORWARD(GetPixelShaderConstantF, (UINT StartRegister, float* pConstantData, UINT Vector4fCount), (StartRegister, pConstantData, Vector4fCount))
    DX9_PROXY_FORWARD(SetPixelShaderConstantI, (UINT reg_idx, const int *data, UINT count), (reg_idx, data, count))
    DX9_PROXY_FORWARD(GetPixelShaderConstantI, (UINT StartRegister, int* pConstantData, UINT Vector4iCount), (StartRegister, pConstantData, Vector4iCount))
    DX9_PROXY_FORWARD(SetPixelShaderConstantB, (UINT reg_idx, const WINBOOL *data, UINT count), (reg_idx, data, count))
    DX9_PROXY_FORWARD(GetPixelShaderConstantB, (UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount), (StartRegister, pConstantData, BoolCount))
    DX9_PROXY_FORWARD(DrawRectPatch, (UINT handle, const float *segment_count, const D3DRECTPATCH_INFO *patch_info), (handle, segment_count, patch_info))
    DX9_PROXY_FORWARD(DrawTriPatch, (UINT handle, const float *segment_count, const D3DTRIPATCH_INFO *patch_info), (handle, segment_count, patch_info))
    DX9_PROXY_FORWARD(DeletePatch, (UINT Handle), (Handle))
    DX9_PROXY_FORWARD(CreateQuery, (D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery), (Type, ppQuery))

#undef DX9_PROXY_FORWARD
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
