// DsTestProxy: an IDirectSound8 over the real one that grants hardware buffers up to a limit, answers EAX property
// support, records property sets, descriptor sizes and calls, and injects failures and exceptions.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A property record handed to a property set.
struct DsProxyPropertySet {
    GUID              set;
    ULONG             id;
    bool              probe;    // through the probe buffer (the listener's reverb) or a sound's buffer
    std::vector<char> data;
};

// The code the proxy raises for an injected exception.
#define DS_PROXY_EXCEPTION 0xE0D50001u

class DsProxy;

class DsProxyConfig {
public:
    int                                hwLimit = 0;          // hardware buffers granted at once; -1 unlimited
    std::atomic<int>                   hwLive{ 0 };
    bool                               refuseNewDescriptor = false;
    bool                               answerSpeakers      = false;
    DWORD                              speakers            = 0;
    std::vector<std::pair<GUID, ULONG>> supported;          // property sets answering get and set
    HRESULT                            setResult = S_OK;
    // Results injected by method name ("CreateSoundBuffer", "Play", "GetStatus", ...), until cleared.
    std::map<std::string, HRESULT>     inject;
    // How many more calls take the injected result (absent: every call).
    std::map<std::string, int>         injectTimes;
    // Methods that raise DS_PROXY_EXCEPTION instead of running ("GetCaps", "CommitDeferredSettings").
    std::set<std::string>              raise;

    std::mutex                         lock;                 // guards what follows
    std::vector<std::string>           calls;
    std::vector<DWORD>                 descSizes;
    std::vector<DSBUFFERDESC>          descs;       // as given, the older descriptor's tail zeroed
    std::vector<DsProxyPropertySet>    sets;
    std::vector<LONG>                  volumes;

    void Record (const std::string & call) {
        std::lock_guard<std::mutex> hold(lock);
        calls.push_back(call);
    }
    // An injected result for the method, or S_OK; raises when asked to.
    HRESULT Check (const char * method) {
        if (raise.count(method))
            RaiseException(DS_PROXY_EXCEPTION, 0, 0, nullptr);
        auto found = inject.find(method);
        if (found == inject.end())
            return S_OK;
        HRESULT result = found->second;
        auto    times  = injectTimes.find(method);
        if (times != injectTimes.end() && --times->second <= 0) {
            injectTimes.erase(times);
            inject.erase(found);
        }
        return result;
    }
    int Find (const std::string & call) {
        std::lock_guard<std::mutex> hold(lock);
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i] == call)
                return (int)i;
        }
        return -1;
    }
    void Support (const GUID & set, ULONG id) { supported.push_back({ set, id }); }
};

inline DsProxyConfig & DsProxySettings () {
    static DsProxyConfig * s_config = new DsProxyConfig;
    return *s_config;
}

inline void DsProxyReset () {
    DsProxyConfig & c     = DsProxySettings();
    c.hwLimit             = 0;
    c.hwLive              = 0;
    c.refuseNewDescriptor = false;
    c.answerSpeakers      = false;
    c.speakers            = 0;
    c.supported.clear();
    c.setResult = S_OK;
    c.inject.clear();
    c.injectTimes.clear();
    c.raise.clear();
    c.calls.clear();
    c.descSizes.clear();
    c.descs.clear();
    c.sets.clear();
    c.volumes.clear();
}

class DsPropertySetProxy final : public IKsPropertySet {
public:
    explicit DsPropertySetProxy (bool probe) : m_probe(probe) {}

    HRESULT WINAPI QueryInterface (REFIID iid, void ** out) override {
        if (iid == IID_IUnknown || iid == IID_IKsPropertySet) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef () override { return ++m_refs; }
    ULONG WINAPI Release () override {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    HRESULT WINAPI Get (REFGUID, ULONG, void *, ULONG, void *, ULONG, ULONG *) override { return E_NOTIMPL; }
    HRESULT WINAPI Set (REFGUID set, ULONG id, void *, ULONG, void * data, ULONG bytes) override {
        DsProxyConfig & c = DsProxySettings();
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.sets.push_back({ set, id, m_probe, std::vector<char>((char *)data, (char *)data + bytes) });
        }
        return c.setResult;
    }
    HRESULT WINAPI QuerySupport (REFGUID set, ULONG id, ULONG * support) override {
        *support = 0;
        for (const auto & s : DsProxySettings().supported) {
            if (s.first == set && s.second == id)
                *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
        }
        return *support ? S_OK : E_NOTIMPL;
    }

private:
    std::atomic<ULONG> m_refs{ 1 };
    bool               m_probe;
};

class DsListenerProxy final : public IDirectSound3DListener {
public:
    explicit DsListenerProxy (IDirectSound3DListener * real) : m_real(real) {}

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
    HRESULT WINAPI GetAllParameters (LPDS3DLISTENER p) override { return m_real->GetAllParameters(p); }
    HRESULT WINAPI GetDistanceFactor (D3DVALUE * v) override { return m_real->GetDistanceFactor(v); }
    HRESULT WINAPI GetDopplerFactor (D3DVALUE * v) override { return m_real->GetDopplerFactor(v); }
    HRESULT WINAPI GetOrientation (D3DVECTOR * f, D3DVECTOR * t) override { return m_real->GetOrientation(f, t); }
    HRESULT WINAPI GetPosition (D3DVECTOR * p) override { return m_real->GetPosition(p); }
    HRESULT WINAPI GetRolloffFactor (D3DVALUE * v) override { return m_real->GetRolloffFactor(v); }
    HRESULT WINAPI GetVelocity (D3DVECTOR * v) override { return m_real->GetVelocity(v); }
    HRESULT WINAPI SetAllParameters (LPCDS3DLISTENER p, DWORD a) override { return m_real->SetAllParameters(p, a); }
    HRESULT WINAPI SetDistanceFactor (D3DVALUE v, DWORD a) override { return m_real->SetDistanceFactor(v, a); }
    HRESULT WINAPI SetDopplerFactor (D3DVALUE v, DWORD a) override { return m_real->SetDopplerFactor(v, a); }
    HRESULT WINAPI SetOrientation (D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE tx, D3DVALUE ty, D3DVALUE tz,
                                   DWORD a) override {
        return m_real->SetOrientation(x, y, z, tx, ty, tz, a);
    }
    HRESULT WINAPI SetPosition (D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD a) override {
        return m_real->SetPosition(x, y, z, a);
    }
    HRESULT WINAPI SetRolloffFactor (D3DVALUE v, DWORD a) override { return m_real->SetRolloffFactor(v, a); }
    HRESULT WINAPI SetVelocity (D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD a) override {
        return m_real->SetVelocity(x, y, z, a);
    }
    HRESULT WINAPI CommitDeferredSettings () override {
        HRESULT result = DsProxySettings().Check("CommitDeferredSettings");
        return FAILED(result) ? result : m_real->CommitDeferredSettings();
    }

private:
    IDirectSound3DListener * m_real;
    std::atomic<ULONG>       m_refs{ 1 };
};

class DsBufferProxy final : public IDirectSoundBuffer8 {
public:
    // Takes over the caller's reference on the real buffer.
    DsBufferProxy (IDirectSoundBuffer * real, bool hardware, bool probe)
        : m_real(real), m_hardware(hardware), m_probe(probe) {
        if (m_hardware)
            ++DsProxySettings().hwLive;
    }
    IDirectSoundBuffer * Real () const { return m_real; }
    bool                 Hardware () const { return m_hardware; }

    HRESULT WINAPI QueryInterface (REFIID iid, void ** out) override {
        if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer || iid == IID_IDirectSoundBuffer8) {
            *out = this;
            AddRef();
            return S_OK;
        }
        if (iid == IID_IKsPropertySet) {
            *out = new DsPropertySetProxy(m_probe);
            return S_OK;
        }
        if (iid == IID_IDirectSound3DListener) {
            IDirectSound3DListener * real = nullptr;
            HRESULT result = m_real->QueryInterface(iid, (void **)&real);
            *out = SUCCEEDED(result) ? new DsListenerProxy(real) : nullptr;
            return result;
        }
        return m_real->QueryInterface(iid, out);
    }
    ULONG WINAPI AddRef () override { return ++m_refs; }
    ULONG WINAPI Release () override {
        ULONG refs = --m_refs;
        if (!refs) {
            if (m_hardware)
                --DsProxySettings().hwLive;
            m_real->Release();
            delete this;
        }
        return refs;
    }
    HRESULT WINAPI GetCaps (LPDSBCAPS caps) override {
        HRESULT result = m_real->GetCaps(caps);
        if (SUCCEEDED(result) && m_hardware)
            caps->dwFlags = (caps->dwFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
        return result;
    }
    HRESULT WINAPI GetCurrentPosition (DWORD * play, DWORD * write) override {
        return m_real->GetCurrentPosition(play, write);
    }
    HRESULT WINAPI GetFormat (LPWAVEFORMATEX f, DWORD n, DWORD * w) override { return m_real->GetFormat(f, n, w); }
    HRESULT WINAPI GetVolume (LONG * v) override { return m_real->GetVolume(v); }
    HRESULT WINAPI GetPan (LONG * p) override { return m_real->GetPan(p); }
    HRESULT WINAPI GetFrequency (DWORD * f) override { return m_real->GetFrequency(f); }
    HRESULT WINAPI GetStatus (DWORD * status) override {
        HRESULT result = DsProxySettings().Check("GetStatus");
        return FAILED(result) ? result : m_real->GetStatus(status);
    }
    HRESULT WINAPI Initialize (LPDIRECTSOUND ds, LPCDSBUFFERDESC desc) override { return m_real->Initialize(ds, desc); }
    HRESULT WINAPI Lock (DWORD offset, DWORD bytes, void ** p1, DWORD * n1, void ** p2, DWORD * n2,
                         DWORD flags) override {
        HRESULT result = DsProxySettings().Check("Lock");
        return FAILED(result) ? result : m_real->Lock(offset, bytes, p1, n1, p2, n2, flags);
    }
    HRESULT WINAPI Play (DWORD r1, DWORD r2, DWORD flags) override {
        HRESULT result = DsProxySettings().Check("Play");
        return FAILED(result) ? result : m_real->Play(r1, r2, flags);
    }
    HRESULT WINAPI SetCurrentPosition (DWORD p) override { return m_real->SetCurrentPosition(p); }
    HRESULT WINAPI SetFormat (LPCWAVEFORMATEX f) override { return m_real->SetFormat(f); }
    HRESULT WINAPI SetVolume (LONG volume) override {
        DsProxyConfig & c = DsProxySettings();
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.volumes.push_back(volume);
        }
        return m_real->SetVolume(volume);
    }
    HRESULT WINAPI SetPan (LONG pan) override { return m_real->SetPan(pan); }
    HRESULT WINAPI SetFrequency (DWORD f) override { return m_real->SetFrequency(f); }
    HRESULT WINAPI Stop () override { return m_real->Stop(); }
    HRESULT WINAPI Unlock (void * p1, DWORD n1, void * p2, DWORD n2) override { return m_real->Unlock(p1, n1, p2, n2); }
    HRESULT WINAPI Restore () override {
        DsProxySettings().Record("Restore");
        return m_real->Restore();
    }
    HRESULT WINAPI SetFX (DWORD, LPDSEFFECTDESC, DWORD *) override { return E_NOTIMPL; }
    HRESULT WINAPI AcquireResources (DWORD, DWORD, DWORD *) override { return E_NOTIMPL; }
    HRESULT WINAPI GetObjectInPath (REFGUID, DWORD, REFGUID, void **) override { return E_NOTIMPL; }

private:
    IDirectSoundBuffer * m_real;
    std::atomic<ULONG>   m_refs{ 1 };
    bool                 m_hardware;
    bool                 m_probe;
};

class DsProxy final : public IDirectSound8 {
public:
    // The device's wrap seam.
    static IDirectSound8 * Wrap (IDirectSound8 * real) { return new DsProxy(real); }

    explicit DsProxy (IDirectSound8 * real) : m_real(real) {}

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
    HRESULT WINAPI CreateSoundBuffer (LPCDSBUFFERDESC desc, IDirectSoundBuffer ** out, IUnknown * outer) override {
        DsProxyConfig & c = DsProxySettings();
        DSBUFFERDESC copy = {};
        memcpy(&copy, desc, desc->dwSize < sizeof(copy) ? desc->dwSize : sizeof(copy));
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.descSizes.push_back(desc->dwSize);
            c.descs.push_back(copy);
        }
        *out = nullptr;
        HRESULT result = c.Check("CreateSoundBuffer");
        if (FAILED(result))
            return result;
        if (c.refuseNewDescriptor && desc->dwSize != sizeof(DSBUFFERDESC1))
            return DSERR_INVALIDPARAM;
        bool hardware = (desc->dwFlags & DSBCAPS_LOCHARDWARE) != 0;
        if (hardware) {
            if (c.hwLimit >= 0 && c.hwLive >= c.hwLimit)
                return DSERR_ALLOCATED;
            // Wine mixes every buffer in software: the hardware is the proxy's word.
            copy.dwFlags &= ~DSBCAPS_LOCHARDWARE;
            copy.guid3DAlgorithm = GUID_NULL;
        }
        IDirectSoundBuffer * real = nullptr;
        result = m_real->CreateSoundBuffer(&copy, &real, outer);
        if (FAILED(result))
            return result;
        // The 16-byte hardware buffer with 3-D control and nothing else is the device's EAX probe.
        bool probe = hardware && desc->dwBufferBytes == 16 && desc->dwFlags == (DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D);
        *out = reinterpret_cast<IDirectSoundBuffer *>(new DsBufferProxy(real, hardware, probe));
        return result;
    }
    HRESULT WINAPI GetCaps (LPDSCAPS caps) override {
        HRESULT result = DsProxySettings().Check("GetCaps");
        return FAILED(result) ? result : m_real->GetCaps(caps);
    }
    HRESULT WINAPI DuplicateSoundBuffer (IDirectSoundBuffer * original, IDirectSoundBuffer ** out) override {
        HRESULT result = DsProxySettings().Check("DuplicateSoundBuffer");
        if (FAILED(result))
            return result;
        // The device hands back the proxies it was given.
        DsBufferProxy *      source = reinterpret_cast<DsBufferProxy *>(original);
        IDirectSoundBuffer * real   = nullptr;
        result = m_real->DuplicateSoundBuffer(source->Real(), &real);
        *out   = SUCCEEDED(result) ? reinterpret_cast<IDirectSoundBuffer *>(new DsBufferProxy(real, source->Hardware(), false))
                                   : nullptr;
        return result;
    }
    HRESULT WINAPI SetCooperativeLevel (HWND window, DWORD level) override {
        DsProxySettings().Record("SetCooperativeLevel:" + std::to_string(level));
        return m_real->SetCooperativeLevel(window, level);
    }
    HRESULT WINAPI Compact () override { return m_real->Compact(); }
    HRESULT WINAPI GetSpeakerConfig (DWORD * speakers) override {
        DsProxyConfig & c = DsProxySettings();
        if (c.answerSpeakers) {
            *speakers = c.speakers;
            return S_OK;
        }
        return m_real->GetSpeakerConfig(speakers);
    }
    HRESULT WINAPI SetSpeakerConfig (DWORD speakers) override {
        DsProxySettings().Record("SetSpeakerConfig:" + std::to_string(speakers));
        return m_real->SetSpeakerConfig(speakers);
    }
    HRESULT WINAPI Initialize (LPCGUID guid) override { return m_real->Initialize(guid); }
    HRESULT WINAPI VerifyCertification (DWORD * certified) override { return m_real->VerifyCertification(certified); }

private:
    IDirectSound8 *    m_real;
    std::atomic<ULONG> m_refs{ 1 };
};
