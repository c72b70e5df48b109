// Dx9TestD3dProxy: an IDirect3D9 over the real one that records its calls, can answer another adapter identifier,
// capabilities, multisampling or failures, records and refuses device creations and proxies devices.
#pragma once

#include "Dx9TestDeviceProxy.h"

#include <d3d9.h>
#include <stdio.h>
#include <string>
#include <vector>

struct Dx9D3dProxyCreate {
    DWORD     behaviour;
    D3DFORMAT backFormat;
    D3DFORMAT depthFormat;
    BOOL      windowed;
    UINT      width;
    UINT      height;
    UINT      refresh;
    bool      made;
};

class Dx9D3dProxy final : public IDirect3D9 {
public:
    // What the proxy answers about the adapter instead of the real one.
    struct Answers {
        bool    vendor;             // answer vendorId and deviceId instead of the adapter's
        u32     vendorId;
        u32     deviceId;
        void (*caps)(D3DCAPS9 * caps);
        bool    multisample;        // answer the table below instead of the adapter
        bool    samples[17];        // by D3DMULTISAMPLE_TYPE: supported
        bool    nonMaskable;
        DWORD   qualityLevels;
        HRESULT identifierResult;   // a failure to inject, or 0
        HRESULT modeResult;
    };
    // What the proxy does; shared by every proxy (the binding makes one per binding).
    struct Config {
        Answers                        answers;
        std::vector<std::string>       calls;   // the adapter queries and creations made
        bool                           failAll;
        bool                           failDepth[2]; // [0] D24S8, [1] D16
        std::vector<Dx9D3dProxyCreate> creates;
        Dx9DeviceProxy *               device; // the last device handed out (valid while it lives)
    };
    static Config & Settings () {
        static Config s_config;
        return s_config;
    }
    static void Reset () {
        Config & c     = Settings();
        c.failAll      = false;
        c.failDepth[0] = c.failDepth[1] = false;
        c.creates.clear();
        c.device  = nullptr;
        c.answers = Answers();
        c.calls.clear();
    }
    // The binding's wrap seam.
    static IDirect3D9 * Wrap (IDirect3D9 * real) { return new Dx9D3dProxy(real); }

    explicit Dx9D3dProxy(IDirect3D9 * real) : m_real(real), m_refs(1) {}

    HRESULT WINAPI QueryInterface (REFIID iid, void ** out) override { return m_real->QueryInterface(iid, out); }
    ULONG WINAPI   AddRef () override { return ++m_refs; }
    ULONG WINAPI   Release () override {
        ULONG refs = --m_refs;
        if (!refs) {
              m_real->Release();
              delete this;
        }
        return refs;
    }
    HRESULT WINAPI RegisterSoftwareDevice (void * init) override { return m_real->RegisterSoftwareDevice(init); }
    UINT WINAPI    GetAdapterCount () override {
        Settings().calls.push_back("GetAdapterCount");
        return m_real->GetAdapterCount();
    }
    HRESULT WINAPI GetAdapterIdentifier (UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 * id) override {
        const Answers & a = Settings().answers;
        Settings().calls.push_back("GetAdapterIdentifier");
        HRESULT result = m_real->GetAdapterIdentifier(adapter, flags, id);
        if (a.identifierResult)
            return a.identifierResult;
        if (SUCCEEDED(result) && a.vendor) {
            id->VendorId = a.vendorId;
            id->DeviceId = a.deviceId;
        }
        return result;
    }
    UINT WINAPI GetAdapterModeCount (UINT adapter, D3DFORMAT format) override {
        return m_real->GetAdapterModeCount(adapter, format);
    }
    HRESULT WINAPI EnumAdapterModes (UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE * out) override {
        HRESULT result = m_real->EnumAdapterModes(adapter, format, mode, out);
        return Settings().answers.modeResult ? Settings().answers.modeResult : result;
    }
    HRESULT WINAPI GetAdapterDisplayMode (UINT adapter, D3DDISPLAYMODE * mode) override {
        return m_real->GetAdapterDisplayMode(adapter, mode);
    }
    HRESULT WINAPI CheckDeviceType (UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back,
                                    BOOL windowed) override {
        return m_real->CheckDeviceType(adapter, type, display, back, windowed);
    }
    HRESULT WINAPI CheckDeviceFormat (UINT adapter, D3DDEVTYPE type, D3DFORMAT display, DWORD usage,
                                      D3DRESOURCETYPE resource, D3DFORMAT format) override {
        return m_real->CheckDeviceFormat(adapter, type, display, usage, resource, format);
    }
    HRESULT WINAPI CheckDeviceMultiSampleType (UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                               D3DMULTISAMPLE_TYPE samples, DWORD * levels) override {
        const Answers & a = Settings().answers;
        char            call[96];
        snprintf(call, sizeof(call), "CheckDeviceMultiSampleType %u %u %u %u", adapter, (unsigned)type,
                 (unsigned)format, (unsigned)windowed);
        Settings().calls.push_back(call);
        if (!a.multisample)
            return m_real->CheckDeviceMultiSampleType(adapter, type, format, windowed, samples, levels);
        bool ok = samples == D3DMULTISAMPLE_NONMASKABLE ? a.nonMaskable : samples < 17 && a.samples[samples];
        if (ok && levels)
            *levels = samples == D3DMULTISAMPLE_NONMASKABLE ? a.qualityLevels : 1;
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT WINAPI CheckDepthStencilMatch (UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT target,
                                           D3DFORMAT depth) override {
        return m_real->CheckDepthStencilMatch(adapter, type, display, target, depth);
    }
    HRESULT WINAPI CheckDeviceFormatConversion (UINT adapter, D3DDEVTYPE type, D3DFORMAT source,
                                                D3DFORMAT target) override {
        return m_real->CheckDeviceFormatConversion(adapter, type, source, target);
    }
    HRESULT WINAPI GetDeviceCaps (UINT adapter, D3DDEVTYPE type, D3DCAPS9 * caps) override {
        Settings().calls.push_back("GetDeviceCaps");
        HRESULT result = m_real->GetDeviceCaps(adapter, type, caps);
        if (SUCCEEDED(result) && Settings().answers.caps)
            Settings().answers.caps(caps);
        return result;
    }
    HMONITOR WINAPI GetAdapterMonitor (UINT adapter) override { return m_real->GetAdapterMonitor(adapter); }
    HRESULT WINAPI  CreateDevice (UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                                  D3DPRESENT_PARAMETERS * params, IDirect3DDevice9 ** device) override {
        Config &          c      = Settings();
        c.calls.push_back("CreateDevice");
        Dx9D3dProxyCreate record = { flags,
                                      params->BackBufferFormat,
                                      params->AutoDepthStencilFormat,
                                      params->Windowed,
                                      params->BackBufferWidth,
                                      params->BackBufferHeight,
                                      params->FullScreen_RefreshRateInHz,
                                      false };
        bool              fail   = c.failAll || (params->AutoDepthStencilFormat == D3DFMT_D24S8 && c.failDepth[0]) ||
                    (params->AutoDepthStencilFormat == D3DFMT_D16 && c.failDepth[1]);
        HRESULT result = D3DERR_NOTAVAILABLE;
        *device        = nullptr;
        if (!fail) {
             IDirect3DDevice9 * real = nullptr;
             result                  = m_real->CreateDevice(adapter, type, window, flags, params, &real);
             if (SUCCEEDED(result)) {
                 c.device = new Dx9DeviceProxy(real);
                 *device  = c.device;
            }
        }
        record.made = SUCCEEDED(result);
        c.creates.push_back(record);
        return result;
    }

private:
    IDirect3D9 * m_real;
    ULONG        m_refs;
};
