// OsCtfInt: the text-services objects the files of the text-services bridge share.
#pragma once

#include "Base/Os/Win32/Ime/OsCtf.h"
#include "Base/Os/Win32/Ime/OsImeInt.h"
#include "Base/Rtl/Array.h"

#include <windows.h>
#include <ole2.h>
#include <msctf.h>
#include <textstor.h>

//============================================================================
// Declarations the MinGW-w64 headers lack (documented interfaces of msctf)
//============================================================================
extern const IID g_ctfIidCandidateList;         // ITfCandidateListUIElement
extern const IID g_ctfIidCandidateBehavior;     // ITfCandidateListUIElementBehavior
extern const IID g_ctfIidReadingInformation;    // ITfReadingInformationUIElement

// Flags of ITfCandidateListUIElement::GetUpdatedFlags.
#define CTF_CLUIE_DOCUMENTMGR   0x01
#define CTF_CLUIE_COUNT         0x02
#define CTF_CLUIE_SELECTION     0x04
#define CTF_CLUIE_STRING        0x08
#define CTF_CLUIE_PAGEINDEX     0x10
#define CTF_CLUIE_CURRENTPAGE   0x20

// ActivateEx: the text services draw nothing the client can take over.
#define CTF_TMAE_UIELEMENTENABLEDONLY 0x4

struct ITfCandidateListUIElement : public ITfUIElement {
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags (DWORD * flags)                          = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentMgr (ITfDocumentMgr ** docMgr)                = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount (UINT * count)                                  = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelection (UINT * index)                              = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString (UINT index, BSTR * string)                    = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageIndex (UINT * index, UINT size, UINT * pageCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPageIndex (UINT * index, UINT pageCount)              = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPage (UINT * page)                             = 0;
};

struct ITfCandidateListUIElementBehavior : public ITfCandidateListUIElement {
    virtual HRESULT STDMETHODCALLTYPE SetSelection (UINT index) = 0;
    virtual HRESULT STDMETHODCALLTYPE Finalize ()               = 0;
    virtual HRESULT STDMETHODCALLTYPE Abort ()                  = 0;
};

struct ITfReadingInformationUIElement : public ITfUIElement {
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags (DWORD * flags)                = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContext (ITfContext ** context)             = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString (BSTR * string)                      = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxReadingStringLength (UINT * length)      = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorIndex (UINT * index)                   = 0;
    virtual HRESULT STDMETHODCALLTYPE IsVerticalOrderPreferred (BOOL * vertical)     = 0;
};

//============================================================================
// Settings
//============================================================================
// The mirror of one edit control: text services get no more than this.
#define CTF_TEXT_MAX            0x10000
// A candidate list longer than this is refused (the largest lists of the
// Chinese input methods hold a few thousand).
#define CTF_CANDIDATES_MAX      0x10000
#define CTF_PAGE_STRINGS_MAX    10
#define CTF_COMPOSITION_MAX     255
// Messages this bridge posts into the input buffer.
enum {
    CTF_MSG_COMPOSITION      = OS_INPUT_MSG_IME_FIRST + 1,   // payload OsImeComposition
    CTF_MSG_CANDIDATES_OPEN  = OS_INPUT_MSG_IME_FIRST + 2,   // payload OsImeCandidates, first update after Begin
    CTF_MSG_CANDIDATES       = OS_INPUT_MSG_IME_FIRST + 3,   // payload OsImeCandidates
    CTF_MSG_CANDIDATES_CLOSE = OS_INPUT_MSG_IME_FIRST + 4,
    CTF_MSG_READING          = OS_INPUT_MSG_IME_FIRST + 5,   // payload OsImeReading
    CTF_MSG_READING_CLOSE    = OS_INPUT_MSG_IME_FIRST + 6,
};
static_assert((unsigned)CTF_MSG_READING_CLOSE == (unsigned)OS_INPUT_MSG_IME_LAST);

// Display attribute of a character no text service classed.
#define CTF_ATTR_OTHER          6

//============================================================================
// The text store: the focused edit control as text services see it
//============================================================================
class CtfTextStore final : public ITextStoreACP, public ITfContextOwnerCompositionSink {
public:
    explicit CtfTextStore (HWND window);

    // IUnknown
    STDMETHODIMP         QueryInterface (REFIID riid, void ** object) override;
    STDMETHODIMP_(ULONG) AddRef () override;
    STDMETHODIMP_(ULONG) Release () override;

    // ITextStoreACP
    STDMETHODIMP AdviseSink (REFIID riid, IUnknown * unknown, DWORD mask) override;
    STDMETHODIMP UnadviseSink (IUnknown * unknown) override;
    STDMETHODIMP RequestLock (DWORD flags, HRESULT * session) override;
    STDMETHODIMP GetStatus (TS_STATUS * status) override;
    STDMETHODIMP QueryInsert (LONG start, LONG end, ULONG chars, LONG * resultStart, LONG * resultEnd) override;
    STDMETHODIMP GetSelection (ULONG index, ULONG count, TS_SELECTION_ACP * selection, ULONG * fetched) override;
    STDMETHODIMP SetSelection (ULONG count, const TS_SELECTION_ACP * selection) override;
    STDMETHODIMP GetText (LONG start, LONG end, WCHAR * plain, ULONG plainReq, ULONG * plainRet,
                          TS_RUNINFO * runs, ULONG runsReq, ULONG * runsRet, LONG * next) override;
    STDMETHODIMP SetText (DWORD flags, LONG start, LONG end, const WCHAR * text, ULONG chars,
                          TS_TEXTCHANGE * change) override;
    STDMETHODIMP GetFormattedText (LONG start, LONG end, IDataObject ** dataObject) override;
    STDMETHODIMP GetEmbedded (LONG pos, REFGUID service, REFIID riid, IUnknown ** unknown) override;
    STDMETHODIMP QueryInsertEmbedded (const GUID * service, const FORMATETC * format, WINBOOL * insertable) override;
    STDMETHODIMP InsertEmbedded (DWORD flags, LONG start, LONG end, IDataObject * dataObject,
                                 TS_TEXTCHANGE * change) override;
    STDMETHODIMP InsertTextAtSelection (DWORD flags, const WCHAR * text, ULONG chars, LONG * start, LONG * end,
                                        TS_TEXTCHANGE * change) override;
    STDMETHODIMP InsertEmbeddedAtSelection (DWORD flags, IDataObject * dataObject, LONG * start, LONG * end,
                                            TS_TEXTCHANGE * change) override;
    STDMETHODIMP RequestSupportedAttrs (DWORD flags, ULONG count, const TS_ATTRID * attrs) override;
    STDMETHODIMP RequestAttrsAtPosition (LONG pos, ULONG count, const TS_ATTRID * attrs, DWORD flags) override;
    STDMETHODIMP RequestAttrsTransitioningAtPosition (LONG pos, ULONG count, const TS_ATTRID * attrs,
                                                      DWORD flags) override;
    STDMETHODIMP FindNextAttrTransition (LONG start, LONG halt, ULONG count, const TS_ATTRID * attrs, DWORD flags,
                                         LONG * next, WINBOOL * found, LONG * foundOffset) override;
    STDMETHODIMP RetrieveRequestedAttrs (ULONG count, TS_ATTRVAL * values, ULONG * fetched) override;
    STDMETHODIMP GetEndACP (LONG * acp) override;
    STDMETHODIMP GetActiveView (TsViewCookie * view) override;
    STDMETHODIMP GetACPFromPoint (TsViewCookie view, const POINT * point, DWORD flags, LONG * acp) override;
    STDMETHODIMP GetTextExt (TsViewCookie view, LONG start, LONG end, RECT * rect, WINBOOL * clipped) override;
    STDMETHODIMP GetScreenExt (TsViewCookie view, RECT * rect) override;
    STDMETHODIMP GetWnd (TsViewCookie view, HWND * window) override;

    // ITfContextOwnerCompositionSink
    STDMETHODIMP OnStartComposition (ITfCompositionView * view, WINBOOL * ok) override;
    STDMETHODIMP OnUpdateComposition (ITfCompositionView * view, ITfRange * rangeNew) override;
    STDMETHODIMP OnEndComposition (ITfCompositionView * view) override;

    // The edit control's side; each is dropped while a text service holds a lock.
    void MirrorText (const wchar_t * text, unsigned chars);
    void MirrorSelection (unsigned caret, unsigned start, unsigned end);
    void MirrorRect (int left, int top, int right, int bottom);

    // The composition range moved to [start, end) (OnUpdateComposition once
    // the range's extent is read).
    void CompositionUpdated (LONG start, LONG end);
    void EmptyCompositionText () { m_compChars = 0; }
    bool HasCompositionText () const { return m_compChars != 0; }

    // Display attributes (0..5, CTF_ATTR_OTHER) of the characters [start, end).
    void SetAttributes (LONG start, LONG end, unsigned attribute);
    void ClearAttributes ();
    // Message OS_INPUT_MSG_IME_FIRST + 1 with the composition as it stands.
    void PostComposition ();

    HWND           Window () const { return m_window; }
    const wchar_t * Text () const { return m_text.Data(); }
    unsigned       Length () const { return m_text.Count() - 1; }

private:
    ~CtfTextStore ();

    bool  CanRead () const { return m_lock != 0; }
    bool  ClampRange (LONG start, LONG * end) const;
    bool  CanWrite () const { return (m_lock & TS_LF_READWRITE) == TS_LF_READWRITE; }
    void  Replace (unsigned start, unsigned end, const wchar_t * text, unsigned chars);
    void  GrantLock (DWORD kind, HRESULT * session);
    void  AfterLock ();
    void  MirrorBegin ();
    void  MirrorEnd ();

    LONG                    m_refs;
    HWND                    m_window;
    TArray<wchar_t>         m_text;                 // always terminated
    LONG                    m_selStart;
    LONG                    m_selEnd;
    LONG                    m_activeEnd;            // the active-end position
    bool                    m_interim;
    DWORD                   m_lock;                 // 0, TS_LF_READ or TS_LF_READWRITE
    bool                    m_queuedWrite;
    bool                    m_textChanged;
    ITextStoreACPSink *     m_sink;
    DWORD                   m_sinkMask;
    ITextStoreACPServices * m_services;
    bool                    m_inComposition;
    LONG                    m_compStart;
    LONG                    m_compEnd;
    wchar_t                 m_compText[CTF_COMPOSITION_MAX + 1];
    unsigned                m_compChars;            // 0: no composition text
    TArray<u8>              m_attrs;                // one per character of the text
    bool                    m_attrsPresent;
    RECT                    m_compRect;             // client coordinates
    unsigned                m_attrsRequested;       // bit n: attribute entry n asked for
};

//============================================================================
// The data object of GetFormattedText
//============================================================================
class CtfDataOjb final : public IDataObject {
public:
    CtfDataOjb (const wchar_t * text, unsigned chars);

    STDMETHODIMP         QueryInterface (REFIID riid, void ** object) override;
    STDMETHODIMP_(ULONG) AddRef () override;
    STDMETHODIMP_(ULONG) Release () override;

    STDMETHODIMP GetData (FORMATETC * format, STGMEDIUM * medium) override;
    STDMETHODIMP GetDataHere (FORMATETC * format, STGMEDIUM * medium) override;
    STDMETHODIMP QueryGetData (FORMATETC * format) override;
    STDMETHODIMP GetCanonicalFormatEtc (FORMATETC * in, FORMATETC * out) override;
    STDMETHODIMP SetData (FORMATETC * format, STGMEDIUM * medium, WINBOOL release) override;
    STDMETHODIMP EnumFormatEtc (DWORD direction, IEnumFORMATETC ** formats) override;
    STDMETHODIMP DAdvise (FORMATETC * format, DWORD flags, IAdviseSink * sink, DWORD * connection) override;
    STDMETHODIMP DUnadvise (DWORD connection) override;
    STDMETHODIMP EnumDAdvise (IEnumSTATDATA ** advise) override;

private:
    ~CtfDataOjb () {}
    HRESULT CheckFormat (const FORMATETC * format) const;

    LONG            m_refs;
    TArray<wchar_t> m_text;     // terminated
};

//============================================================================
// The compartment watcher
//============================================================================
class CtfCompartment final : public ITfCompartmentEventSink {
public:
    typedef void (* Callback)(REFGUID compartment);
    explicit CtfCompartment (Callback callback);

    STDMETHODIMP         QueryInterface (REFIID riid, void ** object) override;
    STDMETHODIMP_(ULONG) AddRef () override;
    STDMETHODIMP_(ULONG) Release () override;
    STDMETHODIMP         OnChange (REFGUID compartment) override;

    // Watches a compartment of the manager; false when it cannot be read or advised.
    bool Watch (ITfCompartmentMgr * manager, REFGUID compartment);
    void UnwatchAll ();
    // The compartment's value as a 32-bit integer; 0 when unwatched, empty or of another type.
    int  Value (REFGUID compartment) const;

private:
    ~CtfCompartment ();

    struct Entry {
        GUID            guid;
        ITfCompartment * compartment;
        DWORD           cookie;         // (DWORD)-1: not advised
    };

    LONG          m_refs;
    Callback      m_callback;
    TArray<Entry> m_entries;
};

//============================================================================
// Sinks
//============================================================================
class CtfUiSink final : public ITfUIElementSink {
public:
    CtfUiSink ();

    STDMETHODIMP         QueryInterface (REFIID riid, void ** object) override;
    STDMETHODIMP_(ULONG) AddRef () override;
    STDMETHODIMP_(ULONG) Release () override;
    STDMETHODIMP         BeginUIElement (DWORD id, WINBOOL * show) override;
    STDMETHODIMP         UpdateUIElement (DWORD id) override;
    STDMETHODIMP         EndUIElement (DWORD id) override;

    // Advised on the thread manager, whose element manager resolves ids.
    bool Advise (ITfThreadMgr * threadMgr);
    void Unadvise ();
    // The element manager alone, without advising (the thread manager's, or a test's).
    void SetElementMgr (ITfUIElementMgr * elements);
    // The current candidate list's behaviour; null when none. The caller releases it.
    ITfCandidateListUIElementBehavior * CandidateBehavior ();

private:
    ~CtfUiSink ();
    ITfUIElement * Element (DWORD id);
    void UpdateCandidates (ITfCandidateListUIElement * list);
    void UpdateReading (ITfReadingInformationUIElement * reading);

    LONG              m_refs;
    ITfThreadMgr *    m_ptm;
    DWORD             m_cookie;
    ITfUIElementMgr * m_elements;
    DWORD             m_candidateId;
    unsigned          m_openCandidates;
    bool              m_firstUpdateSent;
    bool              m_vertical;
    bool              m_readingShown;
    DWORD             m_readingId;
};

class CtfProfileSink final : public ITfInputProcessorProfileActivationSink {
public:
    CtfProfileSink ();

    STDMETHODIMP         QueryInterface (REFIID riid, void ** object) override;
    STDMETHODIMP_(ULONG) AddRef () override;
    STDMETHODIMP_(ULONG) Release () override;
    STDMETHODIMP         OnActivated (DWORD profileType, LANGID langId, REFCLSID clsid, REFGUID category,
                                      REFGUID profile, HKL layout, DWORD flags) override;

    bool Advise (ITfThreadMgr * threadMgr);
    void Unadvise ();

private:
    ~CtfProfileSink ();

    LONG           m_refs;
    ITfThreadMgr * m_ptm;
    DWORD          m_cookie;
};

class CtfTextEditSink final : public ITfTextEditSink {
public:
    explicit CtfTextEditSink (CtfTextStore * store);

    STDMETHODIMP         QueryInterface (REFIID riid, void ** object) override;
    STDMETHODIMP_(ULONG) AddRef () override;
    STDMETHODIMP_(ULONG) Release () override;
    STDMETHODIMP         OnEndEdit (ITfContext * context, TfEditCookie readOnly, ITfEditRecord * record) override;

    bool Advise (ITfContext * context);
    void Unadvise ();

private:
    ~CtfTextEditSink ();

    LONG           m_refs;
    CtfTextStore * m_store;
    ITfContext *   m_pic;
    DWORD          m_cookie;
};

//============================================================================
// What the files share (the game window's thread only)
//============================================================================
struct CtfState {
    ITfThreadMgrEx *              threadMgr;
    ITfCategoryMgr *              categoryMgr;
    ITfKeystrokeMgr *             keystrokeMgr;
    ITfMessagePump *              pump;
    ITfDisplayAttributeMgr *      displayAttrMgr;
    ITfInputProcessorProfiles *   profiles;
    ITfDocumentMgr *              emptyDoc;
    ITfDocumentMgr *              clientDoc;
    ITfContext *                  context;
    TfClientId                    clientId;
    TfEditCookie                  editCookie;
    CtfTextStore *                store;
    CtfUiSink *                   uiSink;
    CtfProfileSink *              profileSink;
    CtfTextEditSink *             editSink;
    CtfCompartment *              compartments;
    HWND                          window;
    unsigned                      langId;           // language of the active profile
    u32                           profileFlag;      // third word of the candidate payloads
    bool                          comInitialized;
    bool                          activated;
};
extern CtfState g_ctf;

// The indicator for the language (a record of type OS_INPUT_IME_LANGUAGE),
// unless shutting down; `force` posts it even while the input method is disabled.
void CtfPostIndicator (unsigned langId, bool force);
// Watches (again) the open/close and Korean input-mode compartments.
void CtfWatchCompartments ();
// Whether a record may be posted now.
inline bool CtfMayPost () { return !g_osImeFlags.shuttingDown; }

// The text of an element's string without its BSTR; frees the BSTR.
unsigned CtfTakeBstr (BSTR string, wchar_t * dest, unsigned destChars);
