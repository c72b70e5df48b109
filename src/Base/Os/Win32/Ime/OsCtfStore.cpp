// OsCtfStore: the text store through which text services read and edit the focused edit control.
#include "Base/Os/Win32/Ime/OsCtfInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <olectl.h>
#include <string.h>

// Attribute entries the store answers. The first is the client's own: it
// tells a text service that asks which client it serves.
// {8E3C5B71-2F0A-4D6B-9C41-5A7D30E1B2C4}
static const GUID s_attrClient   = {0x8e3c5b71, 0x2f0a, 0x4d6b, {0x9c, 0x41, 0x5a, 0x7d, 0x30, 0xe1, 0xb2, 0xc4}};
static const GUID s_attrOrient   = {0x6bab707f, 0x8785, 0x4c39, {0x8b, 0x52, 0x96, 0xf8, 0x78, 0x30, 0x3f, 0xfb}};
static const GUID s_attrVertical = {0x6bba8195, 0x046f, 0x4ea9, {0xb3, 0x11, 0x97, 0xfd, 0x66, 0xc4, 0x27, 0x4b}};
static const GUID * const s_attrIds[] = {&s_attrClient, &s_attrOrient, &s_attrVertical};
#define CTF_ATTR_ENTRIES 3

// The value of the client's attribute entry.
#define CTF_ATTR_CLIENT_VALUE 1

static inline LONG Clamp (LONG value, LONG high) {
    return value < 0 ? 0 : value > high ? high : value;
}

static bool SameObject (IUnknown * a, IUnknown * b) {
    IUnknown * ua = nullptr;
    IUnknown * ub = nullptr;
    a->QueryInterface(IID_IUnknown, (void **)&ua);
    b->QueryInterface(IID_IUnknown, (void **)&ub);
    bool same = ua && ua == ub;
    if (ua)
        ua->Release();
    if (ub)
        ub->Release();
    return same;
}

CtfTextStore::CtfTextStore (HWND window)
    : m_refs(1), m_window(window), m_text(256), m_selStart(0), m_selEnd(0), m_activeEnd(0), m_interim(false),
      m_lock(0), m_queuedWrite(false), m_textChanged(false), m_sink(nullptr), m_sinkMask(0), m_services(nullptr),
      m_inComposition(false), m_compStart(0), m_compEnd(0), m_compChars(0), m_attrs(256), m_attrsPresent(false),
      m_compRect{}, m_attrsRequested(0) {
    m_text.Add(0);
    m_compText[0] = 0;
}

CtfTextStore::~CtfTextStore () {
    if (m_sink)
        m_sink->Release();
    if (m_services)
        m_services->Release();
}

STDMETHODIMP CtfTextStore::QueryInterface (REFIID riid, void ** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITextStoreACP))
        *object = static_cast<ITextStoreACP *>(this);
    else if (IsEqualIID(riid, IID_ITfContextOwnerCompositionSink))
        *object = static_cast<ITfContextOwnerCompositionSink *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CtfTextStore::AddRef () {
    return (ULONG)++m_refs;
}

STDMETHODIMP_(ULONG) CtfTextStore::Release () {
    LONG refs = --m_refs;
    ASSERT(refs >= 0);
    if (!refs)
        delete this;
    return (ULONG)refs;
}

//============================================================================
// Sinks and locks
//============================================================================
STDMETHODIMP CtfTextStore::AdviseSink (REFIID riid, IUnknown * unknown, DWORD mask) {
    if (!unknown || !IsEqualIID(riid, IID_ITextStoreACPSink))
        return E_INVALIDARG;
    if (m_sink) {
        if (!SameObject(m_sink, unknown))
            return CONNECT_E_ADVISELIMIT;
        m_sinkMask = mask;
        return S_OK;
    }
    ITextStoreACPSink * sink = nullptr;
    if (FAILED(unknown->QueryInterface(IID_ITextStoreACPSink, (void **)&sink)) || !sink)
        return E_NOINTERFACE;
    m_sink     = sink;
    m_sinkMask = mask;
    // The services are optional; a sink without them still gets locks.
    if (FAILED(unknown->QueryInterface(IID_ITextStoreACPServices, (void **)&m_services)))
        m_services = nullptr;
    return S_OK;
}

STDMETHODIMP CtfTextStore::UnadviseSink (IUnknown * unknown) {
    if (!unknown || !m_sink || !SameObject(m_sink, unknown))
        return CONNECT_E_NOCONNECTION;
    ITextStoreACPSink *     sink     = m_sink;
    ITextStoreACPServices * services = m_services;
    m_sink                           = nullptr;
    m_services                       = nullptr;
    m_sinkMask                       = 0;
    sink->Release();
    if (services)
        services->Release();
    return S_OK;
}

void CtfTextStore::GrantLock (DWORD kind, HRESULT * session) {
    // The sink may unadvise itself inside the grant.
    ITextStoreACPSink * sink = m_sink;
    sink->AddRef();
    m_lock          = kind;
    HRESULT granted = sink->OnLockGranted(kind);
    m_lock          = 0;
    sink->Release();
    if (session)
        *session = granted;
}

// A write request that waited for a read lock runs now; then the text
// service hears that the layout changed with the text it wrote.
void CtfTextStore::AfterLock () {
    while (m_queuedWrite && m_sink) {
        m_queuedWrite = false;
        GrantLock(TS_LF_READWRITE, nullptr);
    }
    m_queuedWrite = false;
    if (m_textChanged && m_sink) {
        m_textChanged            = false;
        ITextStoreACPSink * sink = m_sink;
        sink->AddRef();
        sink->OnLayoutChange(TS_LC_CHANGE, 0);
        sink->Release();
    }
}

STDMETHODIMP CtfTextStore::RequestLock (DWORD flags, HRESULT * session) {
    if (!m_sink)
        return E_UNEXPECTED;
    if (!session)
        return E_INVALIDARG;
    DWORD kind = (flags & TS_LF_READWRITE) == TS_LF_READWRITE ? TS_LF_READWRITE : TS_LF_READ;
    if (m_lock) {
        if (flags & TS_LF_SYNC)
            *session = TS_E_SYNCHRONOUS;
        else if (kind == TS_LF_READWRITE && m_lock == TS_LF_READ) {
            m_queuedWrite = true;
            *session      = TS_S_ASYNC;
        } else
            *session = E_FAIL;
        return S_OK;
    }
    GrantLock(kind, session);
    AfterLock();
    return S_OK;
}

//============================================================================
// Text and selection
//============================================================================
STDMETHODIMP CtfTextStore::GetStatus (TS_STATUS * status) {
    if (!status)
        return E_INVALIDARG;
    status->dwDynamicFlags = 0;
    status->dwStaticFlags  = TS_SS_NOHIDDENTEXT;
    return S_OK;
}

STDMETHODIMP CtfTextStore::QueryInsert (LONG start, LONG end, ULONG, LONG * resultStart, LONG * resultEnd) {
    if (!resultStart || !resultEnd)
        return E_INVALIDARG;
    if (start < 0 || start > end || end > (LONG)Length())
        return E_INVALIDARG;
    *resultStart = start;
    *resultEnd   = end;
    return S_OK;
}

STDMETHODIMP CtfTextStore::GetSelection (ULONG index, ULONG count, TS_SELECTION_ACP * selection, ULONG * fetched) {
    if (!selection || !fetched)
        return E_INVALIDARG;
    *fetched = 0;
    if (!CanRead())
        return TS_E_NOLOCK;
    if (index != 0 && index != (ULONG)TS_DEFAULT_SELECTION)
        return E_INVALIDARG;
    if (!count)
        return S_OK;
    selection->acpStart = m_selStart;
    selection->acpEnd   = m_selEnd;
    if (m_interim)
        selection->style.ase = TS_AE_NONE;
    else
        selection->style.ase = m_activeEnd == m_selStart ? TS_AE_START : TS_AE_END;
    selection->style.fInterimChar = m_interim;
    *fetched                      = 1;
    return S_OK;
}

STDMETHODIMP CtfTextStore::SetSelection (ULONG count, const TS_SELECTION_ACP * selection) {
    if (!count || !selection)
        return E_INVALIDARG;
    if (!CanWrite())
        return TS_E_NOLOCK;
    LONG length = (LONG)Length();
    m_selStart  = Clamp(selection->acpStart, length);
    m_selEnd    = Clamp(selection->acpEnd, length);
    if (m_selEnd < m_selStart)
        m_selEnd = m_selStart;
    m_interim   = selection->style.fInterimChar != 0;
    m_activeEnd = selection->style.ase == TS_AE_START && !m_interim ? m_selStart : m_selEnd;
    // While a composition is shown the edit control follows the composition
    // record instead; a selection record would move its caret under it.
    if (!HasCompositionText() && CtfMayPost()) {
        OsInputRecord record = {};
        record.type          = OS_INPUT_IME_SELECTION;
        record.x             = m_activeEnd;
        record.value         = m_selStart;
        record.flag          = m_selEnd;
        OsImePostRecord(m_window, record);
    }
    return S_OK;
}

// A read range: the start within the text, an end of -1 (or past the text)
// meaning the text's end. False when the range is not in the text.
bool CtfTextStore::ClampRange (LONG start, LONG * end) const {
    LONG length = (LONG)Length();
    if (start < 0 || start > length)
        return false;
    if (*end < 0 || *end > length)
        *end = length;
    return *end >= start;
}

STDMETHODIMP CtfTextStore::GetText (LONG start, LONG end, WCHAR * plain, ULONG plainReq, ULONG * plainRet,
                                    TS_RUNINFO * runs, ULONG runsReq, ULONG * runsRet, LONG * next) {
    if (!plainRet || !runsRet || !next)
        return E_INVALIDARG;
    *plainRet = 0;
    *runsRet  = 0;
    if (!CanRead())
        return TS_E_NOLOCK;
    if (!ClampRange(start, &end))
        return TS_E_INVALIDPOS;
    ULONG chars = (ULONG)(end - start);
    if (!plain || chars > plainReq)
        chars = plain ? plainReq : 0;
    if (chars)
        memcpy(plain, m_text.Data() + start, chars * sizeof(WCHAR));
    *plainRet = chars;
    if (runs && runsReq && chars) {
        runs[0].uCount = chars;
        runs[0].type   = TS_RT_PLAIN;
        *runsRet       = 1;
    }
    *next = start + (LONG)chars;
    return S_OK;
}

void CtfTextStore::Replace (unsigned start, unsigned end, const wchar_t * text, unsigned chars) {
    ASSERT(start <= end && end <= Length());
    // Attributes kept for another text say nothing of this one.
    if (m_attrs.Count() && m_attrs.Count() != Length())
        ClearAttributes();
    unsigned removed = end - start;
    if (chars > removed) {
        unsigned grow = chars - removed;
        m_text.GrowBy(grow);
        m_text.Move(end + grow, end, m_text.Count() - grow - end);
        if (m_attrs.Count()) {
            m_attrs.GrowBy(grow);
            m_attrs.Move(end + grow, end, m_attrs.Count() - grow - end);
            memset(m_attrs.Data() + start, 0, chars);
        }
    } else if (chars < removed) {
        m_text.DeleteRange(start + chars, removed - chars);
        if (m_attrs.Count())
            m_attrs.DeleteRange(start + chars, removed - chars);
    }
    if (chars)
        memcpy(m_text.Data() + start, text, chars * sizeof(wchar_t));
    ASSERT(m_text[m_text.Count() - 1] == 0);
}

STDMETHODIMP CtfTextStore::SetText (DWORD, LONG start, LONG end, const WCHAR * text, ULONG chars,
                                    TS_TEXTCHANGE * change) {
    if (!CanWrite())
        return TS_E_NOLOCK;
    if (start < 0 || start > end || end > (LONG)Length())
        return TS_E_INVALIDPOS;
    m_selStart  = start;
    m_selEnd    = end;
    LONG first  = 0;
    LONG last   = 0;
    return InsertTextAtSelection(0, text, chars, &first, &last, change);
}

STDMETHODIMP CtfTextStore::InsertTextAtSelection (DWORD flags, const WCHAR * text, ULONG chars, LONG * start,
                                                  LONG * end, TS_TEXTCHANGE * change) {
    if (!CanWrite())
        return TS_E_NOLOCK;
    if (flags & TS_IAS_QUERYONLY) {
        if (!start || !end)
            return E_INVALIDARG;
        *start = m_selStart;
        *end   = m_selEnd;
        return S_OK;
    }
    if (!text && chars)
        return E_INVALIDARG;
    if (!(flags & TS_IAS_NOQUERY) && (!start || !end))
        return E_INVALIDARG;
    if ((u64)Length() - (u64)(m_selEnd - m_selStart) + chars > CTF_TEXT_MAX) {
        LogPrint(LOG_ERROR, "CtfTextStore: %u characters inserted would pass the text limit", (unsigned)chars);
        return E_OUTOFMEMORY;
    }
    LONG oldEnd = m_selEnd;
    Replace((unsigned)m_selStart, (unsigned)m_selEnd, text, chars);
    m_selEnd      = m_selStart + (LONG)chars;
    m_textChanged = true;
    if (!(flags & TS_IAS_NOQUERY)) {
        *start = m_selStart;
        *end   = m_selEnd;
    }
    if (change) {
        change->acpStart  = m_selStart;
        change->acpOldEnd = oldEnd;
        change->acpNewEnd = m_selEnd;
    }
    return S_OK;
}

STDMETHODIMP CtfTextStore::GetFormattedText (LONG start, LONG end, IDataObject ** dataObject) {
    if (!dataObject)
        return E_INVALIDARG;
    *dataObject = nullptr;
    if (!CanRead())
        return TS_E_NOLOCK;
    if (!ClampRange(start, &end))
        return TS_E_INVALIDPOS;
    *dataObject = new CtfDataOjb(m_text.Data() + start, (unsigned)(end - start));
    return S_OK;
}

STDMETHODIMP CtfTextStore::GetEndACP (LONG * acp) {
    if (!acp)
        return E_INVALIDARG;
    if (!CanRead())
        return TS_E_NOLOCK;
    *acp = (LONG)Length();
    return S_OK;
}

STDMETHODIMP CtfTextStore::GetActiveView (TsViewCookie * view) {
    if (!view)
        return E_INVALIDARG;
    *view = 0;
    return S_OK;
}

//============================================================================
// Layout
//============================================================================
STDMETHODIMP CtfTextStore::GetTextExt (TsViewCookie view, LONG, LONG, RECT * rect, WINBOOL * clipped) {
    if (!rect || !clipped || view != 0)
        return E_INVALIDARG;
    if (!CanRead())
        return TS_E_NOLOCK;
    if (!m_window)
        return TS_E_NOLAYOUT;
    RECT client;
    GetClientRect(m_window, &client);
    *clipped = m_compRect.left < client.left || m_compRect.top < client.top || m_compRect.right > client.right ||
               m_compRect.bottom > client.bottom;
    *rect = m_compRect;
    MapWindowPoints(m_window, nullptr, (POINT *)rect, 2);
    return S_OK;
}

STDMETHODIMP CtfTextStore::GetScreenExt (TsViewCookie view, RECT * rect) {
    if (!rect || view != 0)
        return E_INVALIDARG;
    if (!m_window)
        return TS_E_NOLAYOUT;
    GetClientRect(m_window, rect);
    MapWindowPoints(m_window, nullptr, (POINT *)rect, 2);
    return S_OK;
}

STDMETHODIMP CtfTextStore::GetWnd (TsViewCookie view, HWND * window) {
    if (!window || view != 0)
        return E_INVALIDARG;
    *window = m_window;
    return S_OK;
}

//============================================================================
// Attributes
//============================================================================
STDMETHODIMP CtfTextStore::RequestSupportedAttrs (DWORD, ULONG count, const TS_ATTRID * attrs) {
    if (count && !attrs)
        return E_INVALIDARG;
    m_attrsRequested = 0;
    for (ULONG i = 0; i < count; ++i)
        for (unsigned n = 0; n < CTF_ATTR_ENTRIES; ++n)
            if (IsEqualGUID(attrs[i], *s_attrIds[n]))
                m_attrsRequested |= 1u << n;
    return S_OK;
}

// The values do not depend on the position.
STDMETHODIMP CtfTextStore::RequestAttrsAtPosition (LONG, ULONG count, const TS_ATTRID * attrs, DWORD flags) {
    return RequestSupportedAttrs(flags, count, attrs);
}

STDMETHODIMP CtfTextStore::RetrieveRequestedAttrs (ULONG count, TS_ATTRVAL * values, ULONG * fetched) {
    if (!fetched || (count && !values))
        return E_INVALIDARG;
    ULONG n = 0;
    for (unsigned i = 0; i < CTF_ATTR_ENTRIES && n < count; ++i) {
        if (!(m_attrsRequested & (1u << i)))
            continue;
        m_attrsRequested &= ~(1u << i);
        TS_ATTRVAL & value = values[n++];
        memset(&value, 0, sizeof(value));
        value.idAttr = *s_attrIds[i];
        if (i == 2) {
            value.varValue.vt      = VT_BOOL;
            value.varValue.boolVal = VARIANT_FALSE;
        } else {
            value.varValue.vt   = VT_I4;
            value.varValue.lVal = i == 0 ? CTF_ATTR_CLIENT_VALUE : 0;
        }
    }
    *fetched = n;
    return S_OK;
}

//============================================================================
// What the store does not offer
//============================================================================
STDMETHODIMP CtfTextStore::GetEmbedded (LONG, REFGUID, REFIID, IUnknown **) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfTextStore::QueryInsertEmbedded (const GUID *, const FORMATETC *, WINBOOL *) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfTextStore::InsertEmbedded (DWORD, LONG, LONG, IDataObject *, TS_TEXTCHANGE *) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfTextStore::InsertEmbeddedAtSelection (DWORD, IDataObject *, LONG *, LONG *, TS_TEXTCHANGE *) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfTextStore::RequestAttrsTransitioningAtPosition (LONG, ULONG, const TS_ATTRID *, DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfTextStore::FindNextAttrTransition (LONG, LONG, ULONG, const TS_ATTRID *, DWORD, LONG *,
                                                   WINBOOL *, LONG *) {
    return E_NOTIMPL;
}

STDMETHODIMP CtfTextStore::GetACPFromPoint (TsViewCookie, const POINT *, DWORD, LONG *) {
    return E_NOTIMPL;
}

//============================================================================
// Composition
//============================================================================
STDMETHODIMP CtfTextStore::OnStartComposition (ITfCompositionView *, WINBOOL * ok) {
    if (ok)
        *ok = TRUE;
    if (!m_inComposition) {
        m_inComposition = true;
        m_activeEnd     = 0;
    }
    return S_OK;
}

STDMETHODIMP CtfTextStore::OnUpdateComposition (ITfCompositionView * view, ITfRange * rangeNew) {
    ITfRange * range = rangeNew;
    if (range)
        range->AddRef();
    else if (!view || FAILED(view->GetRange(&range)) || !range)
        return S_OK;
    ITfRangeACP * acp = nullptr;
    LONG          start = 0;
    LONG          chars = 0;
    if (SUCCEEDED(range->QueryInterface(IID_ITfRangeACP, (void **)&acp)) && acp) {
        if (SUCCEEDED(acp->GetExtent(&start, &chars)) && start >= 0 && chars >= 0)
            CompositionUpdated(start, start + chars);
        acp->Release();
    }
    range->Release();
    return S_OK;
}

void CtfTextStore::CompositionUpdated (LONG start, LONG end) {
    LONG length = (LONG)Length();
    start       = Clamp(start, length);
    end         = Clamp(end, length);
    if (end < start)
        end = start;
    // The front of the composition was committed: the committed part is
    // plain text now and the selection reaches at least past it.
    if (start > m_compStart && end - start < m_compEnd - m_compStart && m_selEnd < start)
        m_selEnd = start;
    unsigned chars = (unsigned)(end - start);
    if (chars > CTF_COMPOSITION_MAX)
        chars = CTF_COMPOSITION_MAX;
    const wchar_t * text = m_text.Data() + start;
    if (chars == m_compChars && !memcmp(text, m_compText, chars * sizeof(wchar_t)))
        return;
    memcpy(m_compText, text, chars * sizeof(wchar_t));
    m_compText[chars] = 0;
    m_compChars       = chars;
    m_compStart       = start;
    m_compEnd         = end;
}

STDMETHODIMP CtfTextStore::OnEndComposition (ITfCompositionView *) {
    if (m_compEnd > m_compStart)
        m_selEnd = m_selStart;
    m_inComposition = false;
    m_compChars     = 0;
    m_compText[0]   = 0;
    m_compStart     = m_compEnd;
    m_activeEnd     = 0;
    return S_OK;
}

//============================================================================
// Display attributes and the composition record
//============================================================================
void CtfTextStore::SetAttributes (LONG start, LONG end, unsigned attribute) {
    LONG length = (LONG)Length();
    start       = Clamp(start, length);
    end         = Clamp(end, length);
    if (end <= start)
        return;
    if (m_attrs.Count() != (unsigned)length) {
        m_attrs.SetCount((unsigned)length);
        memset(m_attrs.Data(), 0, m_attrs.Count());
    }
    memset(m_attrs.Data() + start, attribute > CTF_ATTR_OTHER ? CTF_ATTR_OTHER : attribute, (size_t)(end - start));
    m_attrsPresent = true;
}

void CtfTextStore::ClearAttributes () {
    m_attrs.Clear();
    m_attrsPresent = false;
}

void CtfTextStore::PostComposition () {
    if (!CtfMayPost())
        return;
    // Clauses: the runs of equal attribute over the composition range.
    TArray<OsImeClause> clauses(16);
    if (m_attrsPresent && m_compChars) {
        LONG end = m_compEnd < (LONG)m_attrs.Count() ? m_compEnd : (LONG)m_attrs.Count();
        for (LONG i = m_compStart; i < end; ++i) {
            u8 attribute = m_attrs[(unsigned)i];
            if (clauses.Count() && clauses.Top()->end == (u32)i && clauses.Top()->attribute == attribute) {
                clauses.Top()->end = (u32)i + 1;
                continue;
            }
            OsImeClause clause = {(u32)i, (u32)i + 1, attribute};
            clauses.Add(clause);
        }
    }
    OsImeComposition head = {};
    head.start            = (u32)m_selStart;
    head.end              = (u32)m_selEnd;
    head.cursor           = (u32)m_activeEnd;
    head.composing        = m_compChars ? 1 : 0;
    head.korean           = m_interim ? 1 : 0;
    head.clauseCount      = clauses.Count();
    OsImeComposition * payload = OsImeMakeComposition(head, m_text.Data(), Length(), clauses.Data());
    OsImePost(m_window, CTF_MSG_COMPOSITION, 0, 0, payload);
}

//============================================================================
// The edit control's side
//============================================================================
void CtfTextStore::MirrorBegin () {
    m_lock = TS_LF_READWRITE;
}

void CtfTextStore::MirrorEnd () {
    m_lock = 0;
    AfterLock();
}

void CtfTextStore::MirrorText (const wchar_t * text, unsigned chars) {
    if (m_lock)
        return;
    ASSERT(text || !chars);
    if (chars > CTF_TEXT_MAX) {
        LogPrint(LOG_ERROR, "CtfTextStore: edit text of %u characters cut to %u", chars, CTF_TEXT_MAX);
        chars = CTF_TEXT_MAX;
    }
    MirrorBegin();
    m_text.SetCount(chars + 1);
    if (chars)
        memcpy(m_text.Data(), text, chars * sizeof(wchar_t));
    m_text[chars] = 0;
    if (m_attrs.Count())
        ClearAttributes();
    LONG length = (LONG)chars;
    m_selStart  = Clamp(m_selStart, length);
    m_selEnd    = Clamp(m_selEnd, length);
    m_activeEnd = Clamp(m_activeEnd, length);
    m_compStart = Clamp(m_compStart, length);
    m_compEnd   = Clamp(m_compEnd, length);
    MirrorEnd();
}

void CtfTextStore::MirrorSelection (unsigned caret, unsigned start, unsigned end) {
    if (m_lock)
        return;
    MirrorBegin();
    LONG length = (LONG)Length();
    m_selStart  = Clamp((LONG)(start > CTF_TEXT_MAX ? CTF_TEXT_MAX : start), length);
    m_selEnd    = Clamp((LONG)(end > CTF_TEXT_MAX ? CTF_TEXT_MAX : end), length);
    if (m_selEnd < m_selStart) {
        LONG swap  = m_selStart;
        m_selStart = m_selEnd;
        m_selEnd   = swap;
    }
    m_activeEnd = Clamp((LONG)(caret > CTF_TEXT_MAX ? CTF_TEXT_MAX : caret), length);
    MirrorEnd();
}

void CtfTextStore::MirrorRect (int left, int top, int right, int bottom) {
    if (m_lock)
        return;
    MirrorBegin();
    m_compRect.left   = left;
    m_compRect.top    = top;
    m_compRect.right  = right;
    m_compRect.bottom = bottom;
    MirrorEnd();
}
