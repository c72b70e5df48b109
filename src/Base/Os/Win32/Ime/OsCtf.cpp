// OsCtf: the input-method bridge through the text services framework: start, shutdown, focus and the message pump.
#include "Base/Os/Win32/Ime/OsCtfInt.h"
#include "Base/Os/Win32/Ime/ImeForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

CtfState g_ctf;

// The Korean input mode: 1 while Hangul is typed.
static const GUID s_koreanMode = {0x91656349, 0x4ba9, 0x4143, {0xa1, 0xae, 0x7f, 0xbc, 0x20, 0xb6, 0x31, 0xbc}};

template <class T>
static void ReleaseNull (T *& object) {
    if (object) {
        T * released = object;
        object       = nullptr;
        released->Release();
    }
}

static void OnCompartmentChange (REFGUID) {
    CtfPostIndicator(g_ctf.langId, false);
}

void CtfPostIndicator (unsigned langId, bool force) {
    if (!CtfMayPost() || (!force && !g_osImeFlags.enabled))
        return;
    unsigned language = OsImeLanguageOf(langId);
    int      open     = 0;
    if (g_ctf.compartments) {
        if (language == IME_LANG_KOREAN)
            open = g_ctf.compartments->Value(s_koreanMode) == 1;
        else
            open = g_ctf.compartments->Value(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE) != 0;
    }
    OsInputRecord record = {};
    record.type          = OS_INPUT_IME_LANGUAGE;
    record.x             = 1;
    record.value         = open;
    record.flag          = (i32)language;
    OsImePostRecord(g_ctf.window, record);
}

void CtfWatchCompartments () {
    if (!g_ctf.compartments || !g_ctf.threadMgr)
        return;
    g_ctf.compartments->UnwatchAll();
    ITfCompartmentMgr * manager = nullptr;
    if (FAILED(g_ctf.threadMgr->GetGlobalCompartment(&manager)) || !manager)
        return;
    g_ctf.compartments->Watch(manager, GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
    g_ctf.compartments->Watch(manager, s_koreanMode);
    manager->Release();
}

//============================================================================
// Start and shutdown
//============================================================================
static void ReleaseAll () {
    if (g_ctf.editSink) {
        g_ctf.editSink->Unadvise();
        ReleaseNull(g_ctf.editSink);
    }
    ReleaseNull(g_ctf.context);
    ReleaseNull(g_ctf.displayAttrMgr);
    ReleaseNull(g_ctf.emptyDoc);
    if (g_ctf.clientDoc) {
        g_ctf.clientDoc->Pop(TF_POPF_ALL);
        ReleaseNull(g_ctf.clientDoc);
    }
    ReleaseNull(g_ctf.pump);
    ReleaseNull(g_ctf.keystrokeMgr);
    ReleaseNull(g_ctf.categoryMgr);
    if (g_ctf.uiSink) {
        g_ctf.uiSink->Unadvise();
        ReleaseNull(g_ctf.uiSink);
    }
    if (g_ctf.profileSink) {
        g_ctf.profileSink->Unadvise();
        ReleaseNull(g_ctf.profileSink);
    }
    if (g_ctf.compartments) {
        g_ctf.compartments->UnwatchAll();
        ReleaseNull(g_ctf.compartments);
    }
    ReleaseNull(g_ctf.profiles);
    ReleaseNull(g_ctf.store);
    if (g_ctf.threadMgr) {
        if (g_ctf.activated)
            g_ctf.threadMgr->Deactivate();
        ReleaseNull(g_ctf.threadMgr);
    }
    g_ctf.activated = false;
    g_ctf.window    = nullptr;
    if (g_ctf.comInitialized) {
        g_ctf.comInitialized = false;
        CoUninitialize();
    }
}

bool CtfInitialize () {
    g_osImeFlags.shuttingDown = false;
    // Text services stay started while the input method switches modes.
    if (g_ctf.threadMgr)
        return true;
    g_ctf.profileFlag         = 1;
    HRESULT com               = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already initialised on this thread; still ours to balance.
    if (FAILED(com)) {
        LogPrint(LOG_ERROR, "CtfInitialize: CoInitializeEx failed (%08x)", (unsigned)com);
        return false;
    }
    g_ctf.comInitialized = true;

    bool ok = SUCCEEDED(CoCreateInstance(CLSID_TF_ThreadMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfThreadMgrEx,
                                         (void **)&g_ctf.threadMgr)) && g_ctf.threadMgr;
    ok = ok && SUCCEEDED(CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfCategoryMgr,
                                          (void **)&g_ctf.categoryMgr)) && g_ctf.categoryMgr;
    ok = ok && SUCCEEDED(g_ctf.threadMgr->QueryInterface(IID_ITfKeystrokeMgr, (void **)&g_ctf.keystrokeMgr)) &&
         g_ctf.keystrokeMgr;
    ok = ok && SUCCEEDED(g_ctf.threadMgr->QueryInterface(IID_ITfMessagePump, (void **)&g_ctf.pump)) && g_ctf.pump;
    ok = ok && SUCCEEDED(CoCreateInstance(CLSID_TF_DisplayAttributeMgr, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_ITfDisplayAttributeMgr, (void **)&g_ctf.displayAttrMgr)) &&
         g_ctf.displayAttrMgr;
    ok = ok && SUCCEEDED(g_ctf.threadMgr->CreateDocumentMgr(&g_ctf.emptyDoc)) && g_ctf.emptyDoc;
    ok = ok && SUCCEEDED(g_ctf.threadMgr->CreateDocumentMgr(&g_ctf.clientDoc)) && g_ctf.clientDoc;
    if (ok) {
        g_ctf.uiSink = new CtfUiSink();
        ok           = g_ctf.uiSink->Advise(g_ctf.threadMgr);
    }
    ok = ok && SUCCEEDED(CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_ITfInputProcessorProfiles, (void **)&g_ctf.profiles)) &&
         g_ctf.profiles;
    if (ok) {
        g_ctf.profileSink = new CtfProfileSink();
        ok                = g_ctf.profileSink->Advise(g_ctf.threadMgr);
    }
    if (!ok) {
        LogPrint(LOG_DEBUG, "CtfInitialize: text services unavailable; the input-method manager serves alone");
        ReleaseAll();
        return false;
    }
    return true;
}

void CtfAttachWindow (OsWindowHandle window) {
    if (!g_ctf.threadMgr)
        return;
    g_ctf.window = window;
    g_ctf.langId = LOWORD((UINT_PTR)GetKeyboardLayout(0));
    if (!g_ctf.activated) {
        if (FAILED(g_ctf.threadMgr->ActivateEx(&g_ctf.clientId, CTF_TMAE_UIELEMENTENABLEDONLY))) {
            LogPrint(LOG_ERROR, "CtfAttachWindow: the thread manager did not activate");
            return;
        }
        g_ctf.activated = true;
    }
    if (!g_ctf.store)
        g_ctf.store = new CtfTextStore(window);
    if (!g_ctf.context) {
        ITfContext * context = nullptr;
        if (FAILED(g_ctf.clientDoc->CreateContext(g_ctf.clientId, 0, static_cast<ITextStoreACP *>(g_ctf.store),
                                                  &context, &g_ctf.editCookie)) || !context) {
            LogPrint(LOG_ERROR, "CtfAttachWindow: no text-services context");
            return;
        }
        if (FAILED(g_ctf.clientDoc->Push(context))) {
            LogPrint(LOG_ERROR, "CtfAttachWindow: the context was not pushed");
            context->Release();
            return;
        }
        g_ctf.context = context;
    }
    if (!g_ctf.editSink) {
        g_ctf.editSink = new CtfTextEditSink(g_ctf.store);
        if (!g_ctf.editSink->Advise(g_ctf.context))
            ReleaseNull(g_ctf.editSink);
    }
    if (!g_ctf.compartments) {
        g_ctf.compartments = new CtfCompartment(OnCompartmentChange);
        CtfWatchCompartments();
    }
}

void CtfShutdown () {
    g_osImeFlags.shuttingDown = true;
    ReleaseAll();
}

//============================================================================
// Focus
//============================================================================
void CtfEnable () {
    if (g_ctf.threadMgr && g_ctf.clientDoc)
        g_ctf.threadMgr->SetFocus(g_ctf.clientDoc);
    CtfPostIndicator(g_ctf.langId, true);
}

void CtfDisable () {
    if (g_ctf.threadMgr && g_ctf.emptyDoc)
        g_ctf.threadMgr->SetFocus(g_ctf.emptyDoc);
}

void CtfFocusChanged (bool gained) {
    if (!gained || !g_ctf.threadMgr)
        return;
    ITfDocumentMgr * doc = g_osImeFlags.enabled ? g_ctf.clientDoc : g_ctf.emptyDoc;
    if (doc)
        g_ctf.threadMgr->SetFocus(doc);
}

//============================================================================
// The edit control's mirror and the commands
//============================================================================
void CtfSetText (const wchar_t * text, unsigned chars) {
    if (g_ctf.store)
        g_ctf.store->MirrorText(text, chars);
}

void CtfSetSelection (unsigned caret, unsigned start, unsigned end) {
    if (g_ctf.store)
        g_ctf.store->MirrorSelection(caret, start, end);
}

void CtfSetCompositionRect (int left, int top, int right, int bottom) {
    if (g_ctf.store)
        g_ctf.store->MirrorRect(left, top, right, bottom);
}

void CtfTerminateComposition () {
    if (g_ctf.store)
        g_ctf.store->EmptyCompositionText();
    if (!g_ctf.context)
        return;
    ITfContextOwnerCompositionServices * services = nullptr;
    if (SUCCEEDED(g_ctf.context->QueryInterface(IID_ITfContextOwnerCompositionServices, (void **)&services)) &&
        services) {
        services->TerminateComposition(nullptr);
        services->Release();
    }
}

void CtfSelectCandidate (unsigned index) {
    if (!g_ctf.uiSink)
        return;
    if (ITfCandidateListUIElementBehavior * behavior = g_ctf.uiSink->CandidateBehavior()) {
        behavior->SetSelection(index);
        behavior->Release();
    }
}

void CtfAbortCandidate () {
    if (!g_ctf.uiSink)
        return;
    if (ITfCandidateListUIElementBehavior * behavior = g_ctf.uiSink->CandidateBehavior()) {
        behavior->Abort();
        behavior->Release();
    }
}

//============================================================================
// The message pump and keys
//============================================================================
bool CtfPumpPeek () {
    MSG  msg;
    BOOL result = FALSE;
    if (g_ctf.pump && SUCCEEDED(g_ctf.pump->PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE, &result)))
        return result != 0;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

int CtfPumpGet (tagMSG * msg) {
    BOOL result = FALSE;
    if (g_ctf.pump && SUCCEEDED(g_ctf.pump->GetMessageW(msg, nullptr, 0, 0, &result)))
        return result;
    return GetMessageW(msg, nullptr, 0, 0);
}

bool CtfKeyEaten (const tagMSG & msg) {
    if (!g_ctf.keystrokeMgr || (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP))
        return false;
    BOOL eaten = FALSE;
    if (msg.message == WM_KEYDOWN) {
        if (FAILED(g_ctf.keystrokeMgr->TestKeyDown(msg.wParam, msg.lParam, &eaten)) || !eaten)
            return false;
        if (FAILED(g_ctf.keystrokeMgr->KeyDown(msg.wParam, msg.lParam, &eaten)))
            return false;
    } else {
        if (FAILED(g_ctf.keystrokeMgr->TestKeyUp(msg.wParam, msg.lParam, &eaten)) || !eaten)
            return false;
        if (FAILED(g_ctf.keystrokeMgr->KeyUp(msg.wParam, msg.lParam, &eaten)))
            return false;
    }
    return eaten != 0;
}

//============================================================================
// TEST SEAM ONLY
//============================================================================
CtfTextStore * CtfTestCreateStore (HWND window) {
    ReleaseNull(g_ctf.store);
    g_ctf.window = window;
    g_ctf.store  = new CtfTextStore(window);
    g_ctf.store->AddRef();
    return g_ctf.store;
}

CtfUiSink * CtfTestCreateUiSink (ITfUIElementMgr * elements) {
    ReleaseNull(g_ctf.uiSink);
    g_ctf.uiSink = new CtfUiSink();
    g_ctf.uiSink->SetElementMgr(elements);
    g_ctf.uiSink->AddRef();
    return g_ctf.uiSink;
}

void CtfTestReset () {
    ReleaseNull(g_ctf.store);
    ReleaseNull(g_ctf.uiSink);
    g_ctf.window              = nullptr;
    g_ctf.langId              = 0;
    g_ctf.profileFlag         = 1;
    g_osImeFlags.shuttingDown = false;
}
