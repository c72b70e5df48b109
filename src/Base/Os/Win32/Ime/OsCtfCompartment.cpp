// OsCtfCompartment: the watcher of the text-services compartments that say whether the input method is open.
#include "Base/Os/Win32/Ime/OsCtfInt.h"

#include "Base/Rtl/Assert.h"

#define CTF_NOT_ADVISED ((DWORD)-1)

CtfCompartment::CtfCompartment (Callback callback) : m_refs(1), m_callback(callback), m_entries(10) {
}

CtfCompartment::~CtfCompartment () {
    UnwatchAll();
}

STDMETHODIMP CtfCompartment::QueryInterface (REFIID riid, void ** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITfCompartmentEventSink))
        return E_NOINTERFACE;
    *object = static_cast<ITfCompartmentEventSink *>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CtfCompartment::AddRef () {
    return (ULONG)++m_refs;
}

STDMETHODIMP_(ULONG) CtfCompartment::Release () {
    LONG refs = --m_refs;
    ASSERT(refs >= 0);
    if (!refs)
        delete this;
    return (ULONG)refs;
}

STDMETHODIMP CtfCompartment::OnChange (REFGUID compartment) {
    if (m_callback)
        m_callback(compartment);
    return S_OK;
}

bool CtfCompartment::Watch (ITfCompartmentMgr * manager, REFGUID compartment) {
    if (!manager)
        return false;
    Entry entry;
    entry.guid        = compartment;
    entry.compartment = nullptr;
    entry.cookie      = CTF_NOT_ADVISED;
    if (FAILED(manager->GetCompartment(compartment, &entry.compartment)) || !entry.compartment)
        return false;
    // A compartment that takes no sink can still be read.
    ITfSource * source = nullptr;
    if (SUCCEEDED(entry.compartment->QueryInterface(IID_ITfSource, (void **)&source)) && source) {
        if (FAILED(source->AdviseSink(IID_ITfCompartmentEventSink, static_cast<ITfCompartmentEventSink *>(this),
                                      &entry.cookie)))
            entry.cookie = CTF_NOT_ADVISED;
        source->Release();
    }
    m_entries.Add(entry);
    return true;
}

void CtfCompartment::UnwatchAll () {
    // Taken out first: unadvising releases this sink, which may be its last reference.
    TArray<Entry> entries(10);
    entries.Append(m_entries);
    m_entries.Clear();
    for (Entry & entry : entries) {
        if (entry.cookie != CTF_NOT_ADVISED) {
            ITfSource * source = nullptr;
            if (SUCCEEDED(entry.compartment->QueryInterface(IID_ITfSource, (void **)&source)) && source) {
                source->UnadviseSink(entry.cookie);
                source->Release();
            }
        }
        entry.compartment->Release();
    }
}

int CtfCompartment::Value (REFGUID compartment) const {
    for (const Entry & entry : m_entries) {
        if (!IsEqualGUID(entry.guid, compartment))
            continue;
        VARIANT value;
        VariantInit(&value);
        if (FAILED(entry.compartment->GetValue(&value)))
            return 0;
        // A compartment nobody set yet is empty; that reads as closed.
        int result = value.vt == VT_I4 ? (int)value.lVal : 0;
        VariantClear(&value);
        return result;
    }
    return 0;
}
