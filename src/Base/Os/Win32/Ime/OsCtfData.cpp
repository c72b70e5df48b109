// OsCtfData: the data object that hands a range of the text store to a text service as Unicode text.
#include "Base/Os/Win32/Ime/OsCtfInt.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

CtfDataOjb::CtfDataOjb (const wchar_t * text, unsigned chars) : m_refs(1), m_text(64) {
    ASSERT(text || !chars);
    m_text.SetCount(chars + 1);
    if (chars)
        memcpy(m_text.Data(), text, chars * sizeof(wchar_t));
    m_text[chars] = 0;
}

STDMETHODIMP CtfDataOjb::QueryInterface (REFIID riid, void ** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject))
        return E_NOINTERFACE;
    *object = static_cast<IDataObject *>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CtfDataOjb::AddRef () {
    return (ULONG)++m_refs;
}

STDMETHODIMP_(ULONG) CtfDataOjb::Release () {
    LONG refs = --m_refs;
    ASSERT(refs >= 0);
    if (!refs)
        delete this;
    return (ULONG)refs;
}

HRESULT CtfDataOjb::CheckFormat (const FORMATETC * format) const {
    if (!format)
        return E_INVALIDARG;
    if (format->cfFormat != CF_UNICODETEXT)
        return DV_E_CLIPFORMAT;
    if (!(format->tymed & TYMED_HGLOBAL))
        return DV_E_TYMED;
    return S_OK;
}

STDMETHODIMP CtfDataOjb::GetData (FORMATETC * format, STGMEDIUM * medium) {
    HRESULT result = CheckFormat(format);
    if (FAILED(result))
        return result;
    if (!medium)
        return E_INVALIDARG;
    SIZE_T  bytes  = m_text.Count() * sizeof(wchar_t);
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!global)
        return E_OUTOFMEMORY;
    void * dest = GlobalLock(global);
    if (!dest) {
        GlobalFree(global);
        return E_OUTOFMEMORY;
    }
    memcpy(dest, m_text.Data(), bytes);
    GlobalUnlock(global);
    medium->tymed          = TYMED_HGLOBAL;
    medium->hGlobal        = global;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CtfDataOjb::GetDataHere (FORMATETC * format, STGMEDIUM * medium) {
    HRESULT result = CheckFormat(format);
    if (FAILED(result))
        return result;
    if (!medium)
        return E_INVALIDARG;
    if (medium->tymed != TYMED_HGLOBAL || !medium->hGlobal)
        return DV_E_TYMED;
    SIZE_T bytes = m_text.Count() * sizeof(wchar_t);
    if (GlobalSize(medium->hGlobal) < bytes)
        return STG_E_MEDIUMFULL;
    void * dest = GlobalLock(medium->hGlobal);
    if (!dest)
        return E_OUTOFMEMORY;
    memcpy(dest, m_text.Data(), bytes);
    GlobalUnlock(medium->hGlobal);
    return S_OK;
}

STDMETHODIMP CtfDataOjb::QueryGetData (FORMATETC * format) {
    if (!format)
        return E_INVALIDARG;
    if (format->dwAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    return CheckFormat(format);
}

STDMETHODIMP CtfDataOjb::GetCanonicalFormatEtc (FORMATETC * in, FORMATETC * out) {
    if (!out)
        return E_INVALIDARG;
    if (in)
        *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP CtfDataOjb::SetData (FORMATETC *, STGMEDIUM *, WINBOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfDataOjb::EnumFormatEtc (DWORD, IEnumFORMATETC **) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfDataOjb::DAdvise (FORMATETC *, DWORD, IAdviseSink *, DWORD *) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfDataOjb::DUnadvise (DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfDataOjb::EnumDAdvise (IEnumSTATDATA **) {
    return E_NOTIMPL;
}
