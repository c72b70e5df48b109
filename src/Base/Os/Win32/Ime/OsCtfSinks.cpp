// OsCtfSinks: the UI-element, profile and text-edit sinks through which text services report to the client.
#include "Base/Os/Win32/Ime/OsCtfInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <oleauto.h>
#include <string.h>

const IID g_ctfIidCandidateList      = {0xea1ea138, 0x19df, 0x11d7, {0xa6, 0xd2, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};
const IID g_ctfIidCandidateBehavior  = {0x85fad185, 0x58ce, 0x497a, {0x94, 0x60, 0x35, 0x53, 0x66, 0xb6, 0x4b, 0x9a}};
const IID g_ctfIidReadingInformation = {0xea1ea139, 0x19df, 0x11d7, {0xa6, 0xd2, 0x00, 0x06, 0x5b, 0x84, 0x43, 0x5c}};

// The candidate list of the one Simplified Chinese text service whose list is horizontal.
static const GUID s_horizontalChsList = {0x414ac301, 0x8d95, 0x43c8, {0x99, 0xd0, 0x3f, 0x25, 0xe4, 0x07, 0x69, 0x45}};

// A page of the client's candidate list shows at least this many rows.
#define CTF_PAGE_ROWS 9

#define CTF_NO_ELEMENT ((DWORD)-1)

unsigned CtfTakeBstr (BSTR string, wchar_t * dest, unsigned destChars) {
    ASSERT(dest && destChars);
    unsigned chars = string ? SysStringLen(string) : 0;
    if (chars > destChars - 1)
        chars = destChars - 1;
    if (chars)
        memcpy(dest, string, chars * sizeof(wchar_t));
    dest[chars] = 0;
    if (string)
        SysFreeString(string);
    return chars;
}

#define CTF_UNKNOWN_METHODS(Class, Interface, iid)                                      \
    STDMETHODIMP Class::QueryInterface (REFIID riid, void ** object) {                  \
        if (!object)                                                                    \
            return E_INVALIDARG;                                                        \
        *object = nullptr;                                                              \
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid))                  \
            return E_NOINTERFACE;                                                       \
        *object = static_cast<Interface *>(this);                                       \
        AddRef();                                                                       \
        return S_OK;                                                                    \
    }                                                                                   \
    STDMETHODIMP_(ULONG) Class::AddRef () {                                             \
        return (ULONG)++m_refs;                                                         \
    }                                                                                   \
    STDMETHODIMP_(ULONG) Class::Release () {                                            \
        LONG refs = --m_refs;                                                           \
        ASSERT(refs >= 0);                                                              \
        if (!refs)                                                                      \
            delete this;                                                                \
        return (ULONG)refs;                                                             \
    }

// Advises the sink on the object and keeps a reference to the object in *kept.
template <class T>
static bool AdviseKept (T * object, REFIID iid, IUnknown * sink, T ** kept, DWORD * cookie) {
    ITfSource * source = nullptr;
    if (FAILED(object->QueryInterface(IID_ITfSource, (void **)&source)) || !source)
        return false;
    HRESULT result = source->AdviseSink(iid, sink, cookie);
    source->Release();
    if (FAILED(result))
        return false;
    *kept = object;
    object->AddRef();
    return true;
}

// Ends an advice made on *kept, releases *kept and forgets it and the cookie;
// nothing when there is none.
template <class T>
static void UnadviseKept (T ** kept, DWORD * cookie) {
    T * object = *kept;
    if (!object)
        return;
    *kept              = nullptr;
    ITfSource * source = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_ITfSource, (void **)&source)) && source) {
        source->UnadviseSink(*cookie);
        source->Release();
    }
    object->Release();
    *cookie = TF_INVALID_COOKIE;
}

//============================================================================
// UI elements: the candidate list and the reading string drawn by the client
//============================================================================
CTF_UNKNOWN_METHODS(CtfUiSink, ITfUIElementSink, IID_ITfUIElementSink)

CtfUiSink::CtfUiSink ()
    : m_refs(1), m_ptm(nullptr), m_cookie(TF_INVALID_COOKIE), m_elements(nullptr), m_candidateId(CTF_NO_ELEMENT),
      m_openCandidates(0), m_firstUpdateSent(false), m_vertical(false), m_readingShown(false),
      m_readingId(CTF_NO_ELEMENT) {
}

CtfUiSink::~CtfUiSink () {
    ASSERT_TEXT(m_ptm == NULL, "m_ptm == NULL");
    if (m_elements)
        m_elements->Release();
}

bool CtfUiSink::Advise (ITfThreadMgr * threadMgr) {
    ASSERT(!m_ptm);
    ITfUIElementMgr * elements = nullptr;
    if (FAILED(threadMgr->QueryInterface(IID_ITfUIElementMgr, (void **)&elements)) || !elements)
        return false;
    if (!AdviseKept(threadMgr, IID_ITfUIElementSink, static_cast<ITfUIElementSink *>(this), &m_ptm, &m_cookie)) {
        elements->Release();
        return false;
    }
    SetElementMgr(elements);
    elements->Release();
    return true;
}

void CtfUiSink::Unadvise () {
    UnadviseKept(&m_ptm, &m_cookie);
}

void CtfUiSink::SetElementMgr (ITfUIElementMgr * elements) {
    if (elements)
        elements->AddRef();
    if (m_elements)
        m_elements->Release();
    m_elements = elements;
}

ITfUIElement * CtfUiSink::Element (DWORD id) {
    ITfUIElement * element = nullptr;
    if (!m_elements || FAILED(m_elements->GetUIElement(id, &element)))
        return nullptr;
    return element;
}

template <class T>
static T * ElementAs (ITfUIElement * element, REFIID iid) {
    T * result = nullptr;
    if (!element || FAILED(element->QueryInterface(iid, (void **)&result)))
        return nullptr;
    return result;
}

ITfCandidateListUIElementBehavior * CtfUiSink::CandidateBehavior () {
    if (m_candidateId == CTF_NO_ELEMENT)
        return nullptr;
    ITfUIElement * element = Element(m_candidateId);
    ITfCandidateListUIElementBehavior * behavior =
        ElementAs<ITfCandidateListUIElementBehavior>(element, g_ctfIidCandidateBehavior);
    if (element)
        element->Release();
    return behavior;
}

STDMETHODIMP CtfUiSink::BeginUIElement (DWORD id, WINBOOL * show) {
    if (!show)
        return E_INVALIDARG;
    *show = TRUE;
    // The client does not draw them: the text service shows its own windows.
    if (!g_osImeFlags.clientDraws)
        return S_OK;
    ITfUIElement * element = Element(id);
    if (!element)
        return S_OK;
    if (ITfCandidateListUIElement * list = ElementAs<ITfCandidateListUIElement>(element, g_ctfIidCandidateList)) {
        *show             = FALSE;
        m_candidateId     = id;
        m_firstUpdateSent = false;
        ++m_openCandidates;
        switch (OsImeLanguageOf(g_ctf.langId)) {
            case IME_LANG_JAPANESE:
            case IME_LANG_CHT:
                m_vertical = true;
                break;
            case IME_LANG_CHS: {
                GUID guid = {};
                m_vertical = !(SUCCEEDED(element->GetGUID(&guid)) && IsEqualGUID(guid, s_horizontalChsList));
                break;
            }
            default:
                // Chinese outside both blocks is drawn like Traditional.
                m_vertical = (g_ctf.langId & 0x3FF) == LANG_CHINESE;
                break;
        }
        list->Release();
    } else if (ITfReadingInformationUIElement * reading =
                   ElementAs<ITfReadingInformationUIElement>(element, g_ctfIidReadingInformation)) {
        *show          = FALSE;
        m_readingShown = true;
        m_readingId    = id;
        reading->Release();
    }
    element->Release();
    return S_OK;
}

// The text service paged the list anew: the client's list shows pages of 9,
// or of 10 when one of the service's own pages already holds 10 or more.
static void Repage (ITfCandidateListUIElement * list, UINT count) {
    UINT pages = 0;
    if (FAILED(list->GetPageIndex(nullptr, 0, &pages)) || !pages)
        return;
    if (pages > count + 1) {
        LogPrint(LOG_ERROR, "CtfUiSink: %u pages for %u candidates refused", pages, count);
        return;
    }
    TArray<UINT> starts(16);
    starts.SetCount(pages);
    if (FAILED(list->GetPageIndex(starts.Data(), pages, &pages)) || pages > starts.Count())
        return;
    UINT size    = CTF_PAGE_ROWS;
    UINT covered = 0;
    for (UINT i = 0; i < pages && covered < count; ++i) {
        UINT next  = i + 1 < pages ? starts[i + 1] : count;
        UINT first = starts[i];
        if (next > first && next - first >= CTF_PAGE_STRINGS_MAX)
            size = CTF_PAGE_STRINGS_MAX;
        if (next > covered)
            covered = next;
    }
    UINT newPages = count ? (count + size - 1) / size : 1;
    starts.SetCount(newPages);
    for (UINT i = 0; i < newPages; ++i)
        starts[i] = i * size;
    list->SetPageIndex(starts.Data(), newPages);
}

void CtfUiSink::UpdateCandidates (ITfCandidateListUIElement * list) {
    DWORD flags = 0;
    list->GetUpdatedFlags(&flags);
    UINT count = 0;
    if (FAILED(list->GetCount(&count)))
        return;
    if (count > CTF_CANDIDATES_MAX) {
        LogPrint(LOG_ERROR, "CtfUiSink: a list of %u candidates refused", count);
        return;
    }
    if (flags & CTF_CLUIE_PAGEINDEX)
        Repage(list, count);

    UINT selection = 0;
    int  selected  = SUCCEEDED(list->GetSelection(&selection)) && selection < count ? (int)selection : -1;
    UINT page      = 0;
    if (FAILED(list->GetCurrentPage(&page)))
        page = 0;
    UINT pageStart = 0;
    UINT pageEnd   = count;
    UINT pages     = 0;
    if (SUCCEEDED(list->GetPageIndex(nullptr, 0, &pages)) && pages && pages <= count + 1) {
        TArray<UINT> starts(16);
        starts.SetCount(pages);
        if (SUCCEEDED(list->GetPageIndex(starts.Data(), pages, &pages)) && pages <= starts.Count() &&
            page < pages) {
            pageStart = starts[page] < count ? starts[page] : count;
            if (page + 1 < pages && starts[page + 1] > pageStart && starts[page + 1] < count)
                pageEnd = starts[page + 1];
        }
    }
    UINT strings = pageEnd - pageStart;
    if (strings > CTF_PAGE_STRINGS_MAX)
        strings = CTF_PAGE_STRINGS_MAX;

    wchar_t         text[CTF_PAGE_STRINGS_MAX][CTF_COMPOSITION_MAX + 1];
    const wchar_t * pointers[CTF_PAGE_STRINGS_MAX];
    for (UINT i = 0; i < strings; ++i) {
        BSTR string = nullptr;
        if (FAILED(list->GetString(pageStart + i, &string)))
            string = nullptr;
        CtfTakeBstr(string, text[i], CTF_COMPOSITION_MAX + 1);
        pointers[i] = text[i];
    }
    if (!CtfMayPost())
        return;
    OsImeCandidates head = {};
    head.vertical        = m_vertical ? 1 : 0;
    head.total           = count;
    head.layoutFlag      = g_ctf.profileFlag;
    head.selected        = selected;
    head.pageStart       = pageStart;
    head.pageSize        = strings > CTF_PAGE_ROWS ? strings : CTF_PAGE_ROWS;
    OsImeCandidates * payload = OsImeMakeCandidates(head, pointers, strings);
    u32 message = m_firstUpdateSent ? CTF_MSG_CANDIDATES : CTF_MSG_CANDIDATES_OPEN;
    m_firstUpdateSent = true;
    OsImePost(g_ctf.window, message, 0, 0, payload);
}

void CtfUiSink::UpdateReading (ITfReadingInformationUIElement * reading) {
    BSTR string = nullptr;
    if (FAILED(reading->GetString(&string)))
        string = nullptr;
    wchar_t  text[CTF_COMPOSITION_MAX + 1];
    unsigned chars    = CtfTakeBstr(string, text, CTF_COMPOSITION_MAX + 1);
    BOOL     vertical = FALSE;
    if (FAILED(reading->IsVerticalOrderPreferred(&vertical)))
        vertical = FALSE;
    UINT error = 0;
    int  index = SUCCEEDED(reading->GetErrorIndex(&error)) && error <= chars ? (int)error : -1;
    if (!CtfMayPost())
        return;
    OsImeReading * payload = OsImeMakeReading(!vertical, text, chars, index);
    OsImePost(g_ctf.window, CTF_MSG_READING, 0, 0, payload);
}

STDMETHODIMP CtfUiSink::UpdateUIElement (DWORD id) {
    ITfUIElement * element = Element(id);
    if (!element)
        return S_OK;
    if (ITfCandidateListUIElement * list = ElementAs<ITfCandidateListUIElement>(element, g_ctfIidCandidateList)) {
        if (id == m_candidateId)
            UpdateCandidates(list);
        list->Release();
    } else if (ITfReadingInformationUIElement * reading =
                   ElementAs<ITfReadingInformationUIElement>(element, g_ctfIidReadingInformation)) {
        if (m_readingShown && id == m_readingId)
            UpdateReading(reading);
        reading->Release();
    }
    element->Release();
    return S_OK;
}

STDMETHODIMP CtfUiSink::EndUIElement (DWORD id) {
    if (id == m_candidateId && m_openCandidates) {
        if (!--m_openCandidates) {
            m_candidateId     = CTF_NO_ELEMENT;
            m_firstUpdateSent = false;
            if (CtfMayPost())
                OsImePost(g_ctf.window, CTF_MSG_CANDIDATES_CLOSE, 0, 0, nullptr);
        }
    } else if (m_readingShown && id == m_readingId) {
        m_readingShown = false;
        m_readingId    = CTF_NO_ELEMENT;
        if (CtfMayPost())
            OsImePost(g_ctf.window, CTF_MSG_READING_CLOSE, 0, 0, nullptr);
    }
    return S_OK;
}

//============================================================================
// Profile activation: the indicator follows the active keyboard text service
//============================================================================
CTF_UNKNOWN_METHODS(CtfProfileSink, ITfInputProcessorProfileActivationSink,
                    IID_ITfInputProcessorProfileActivationSink)

// Its candidate list carries no layout flag.
static const CLSID s_unflaggedService = {0x037b2c25, 0x480c, 0x4d7f, {0xb0, 0x27, 0xd6, 0xca, 0x6b, 0x69, 0x78, 0x8a}};

CtfProfileSink::CtfProfileSink () : m_refs(1), m_ptm(nullptr), m_cookie(TF_INVALID_COOKIE) {
}

CtfProfileSink::~CtfProfileSink () {
    ASSERT_TEXT(m_ptm == NULL, "m_ptm == NULL");
}

bool CtfProfileSink::Advise (ITfThreadMgr * threadMgr) {
    ASSERT(!m_ptm);
    return AdviseKept(threadMgr, IID_ITfInputProcessorProfileActivationSink,
                      static_cast<ITfInputProcessorProfileActivationSink *>(this), &m_ptm, &m_cookie);
}

void CtfProfileSink::Unadvise () {
    UnadviseKept(&m_ptm, &m_cookie);
}

STDMETHODIMP CtfProfileSink::OnActivated (DWORD profileType, LANGID langId, REFCLSID clsid, REFGUID category,
                                          REFGUID, HKL, DWORD flags) {
    if (!(flags & TF_IPSINK_FLAG_ACTIVE) || !IsEqualGUID(category, GUID_TFCAT_TIP_KEYBOARD))
        return S_OK;
    unsigned lang     = profileType == TF_PROFILETYPE_INPUTPROCESSOR ? langId : 0;
    g_ctf.langId      = lang;
    g_ctf.profileFlag = IsEqualGUID(clsid, s_unflaggedService) ? 0 : 1;
    CtfWatchCompartments();
    CtfPostIndicator(lang, false);
    return S_OK;
}

//============================================================================
// Edits: the composition and its display attributes after each edit session
//============================================================================
CTF_UNKNOWN_METHODS(CtfTextEditSink, ITfTextEditSink, IID_ITfTextEditSink)

CtfTextEditSink::CtfTextEditSink (CtfTextStore * store)
    : m_refs(1), m_store(store), m_pic(nullptr), m_cookie(TF_INVALID_COOKIE) {
    ASSERT(store);
    m_store->AddRef();
}

CtfTextEditSink::~CtfTextEditSink () {
    ASSERT_TEXT(m_pic == NULL, "m_pic == NULL");
    m_store->Release();
}

bool CtfTextEditSink::Advise (ITfContext * context) {
    ASSERT_TEXT(!m_pic, "!m_pic");
    return AdviseKept(context, IID_ITfTextEditSink, static_cast<ITfTextEditSink *>(this), &m_pic, &m_cookie);
}

void CtfTextEditSink::Unadvise () {
    UnadviseKept(&m_pic, &m_cookie);
}

// The class (0..5, CTF_ATTR_OTHER) of a display-attribute atom.
static unsigned AttributeOf (TfGuidAtom atom) {
    if (!g_ctf.categoryMgr || !g_ctf.displayAttrMgr)
        return CTF_ATTR_OTHER;
    GUID guid;
    if (FAILED(g_ctf.categoryMgr->GetGUID(atom, &guid)))
        return CTF_ATTR_OTHER;
    ITfDisplayAttributeInfo * info = nullptr;
    if (FAILED(g_ctf.displayAttrMgr->GetDisplayAttributeInfo(guid, &info, nullptr)) || !info)
        return CTF_ATTR_OTHER;
    TF_DISPLAYATTRIBUTE attribute = {};
    HRESULT             result    = info->GetAttributeInfo(&attribute);
    info->Release();
    if (FAILED(result) || attribute.bAttr < TF_ATTR_INPUT || attribute.bAttr > TF_ATTR_FIXEDCONVERTED)
        return CTF_ATTR_OTHER;
    return (unsigned)attribute.bAttr;
}

static void ReadAttributes (CtfTextStore * store, ITfContext * context, TfEditCookie readOnly,
                            ITfEditRecord * record) {
    const GUID *  props[1] = {&GUID_PROP_ATTRIBUTE};
    IEnumTfRanges * ranges   = nullptr;
    if (!record || FAILED(record->GetTextAndPropertyUpdates(TF_GTP_INCL_TEXT, props, 1, &ranges)) || !ranges)
        return;
    ITfProperty * property = nullptr;
    if (FAILED(context->GetProperty(GUID_PROP_ATTRIBUTE, &property)) || !property) {
        ranges->Release();
        return;
    }
    ITfRange * range = nullptr;
    while (ranges->Next(1, &range, nullptr) == S_OK && range) {
        // Each edited range splits into runs of one attribute value.
        IEnumTfRanges * runs = nullptr;
        if (SUCCEEDED(property->EnumRanges(readOnly, &runs, range)) && runs) {
            ITfRange * run = nullptr;
            while (runs->Next(1, &run, nullptr) == S_OK && run) {
                VARIANT value;
                VariantInit(&value);
                unsigned attribute = CTF_ATTR_OTHER;
                if (SUCCEEDED(property->GetValue(readOnly, run, &value)) && value.vt == VT_I4)
                    attribute = AttributeOf((TfGuidAtom)value.lVal);
                VariantClear(&value);
                ITfRangeACP * acp = nullptr;
                if (SUCCEEDED(run->QueryInterface(IID_ITfRangeACP, (void **)&acp)) && acp) {
                    LONG start = 0;
                    LONG chars = 0;
                    if (SUCCEEDED(acp->GetExtent(&start, &chars)) && start >= 0 && chars > 0)
                        store->SetAttributes(start, start + chars, attribute);
                    acp->Release();
                }
                run->Release();
                run = nullptr;
            }
            runs->Release();
        }
        range->Release();
        range = nullptr;
    }
    property->Release();
    ranges->Release();
}

STDMETHODIMP CtfTextEditSink::OnEndEdit (ITfContext * context, TfEditCookie readOnly, ITfEditRecord * record) {
    if (context)
        ReadAttributes(m_store, context, readOnly, record);
    m_store->PostComposition();
    return S_OK;
}
