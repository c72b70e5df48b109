// OsIme: life of the input-method bridge with the game window, its mode, its commands and its input-layer hooks.
#include "Base/Os/Win32/Ime/OsImeImm.h"
#include "Base/Os/Win32/Ime/ImeForTest.h"

#include "Base/Os/Win32/Ime/OsCtf.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>
#include <versionhelpers.h>

OsImeImmProcs g_osImeImm;

static HMODULE               s_imm;
static bool                  s_immLoaded;
static const OsImeImmProcs * s_immForTest;

static bool  s_initialized;
static HWND  s_window;
static HIMC  s_ownContext;
static HIMC  s_savedContext;     // the window's own context, given back when the bridge lets go
static bool  s_savedValid;
static bool  s_servicesStarted;  // CtfInitialize succeeded
static bool  s_servicesAvailable;
static bool  s_servicesForTest;
static bool  s_candidateOpen;

// The language bar: hidden by us at load, shown while the window lacks the focus.
static bool  s_barHiddenByUs;
static bool  s_barHidden;
static DWORD s_barState;

static u32   s_layoutForTest;
static SHORT (* s_keyStateForTest)(int);
static void (* s_keyPressForTest)(u8);

// Layout handles below this are text services; at or above it, IMM IMEs.
#define IME_SERVICE_LAYOUT_LIMIT    0xE0000000u
// At start a handle below this is served by text services.
#define IME_START_SERVICE_LIMIT     0x20000000u
// Open, without conversion, typing symbols: the Simplified Chinese IME passes characters through.
#define IME_CMODE_PASS_THROUGH      (IME_CMODE_NOCONVERSION | IME_CMODE_SYMBOL)

SHORT OsImeKeyState (int vk) {
    return s_keyStateForTest ? s_keyStateForTest(vk) : GetKeyState(vk);
}

static u32 SystemLayout () {
    if (s_layoutForTest)
        return s_layoutForTest;
    return (u32)(uintptr_t)GetKeyboardLayout(0);
}

//============================================================================
// Loading the input-method manager
//============================================================================
static void HideLanguageBar () {
    if (!g_osImeImm.ctfImmHideToolbarWnd)
        return;
    s_barState  = g_osImeImm.ctfImmHideToolbarWnd();
    s_barHidden = s_barState != 0;
    // A state of 0 says nothing was hidden: give back what the call may have touched.
    if (!s_barHidden && g_osImeImm.ctfImmRestoreToolbarWnd)
        g_osImeImm.ctfImmRestoreToolbarWnd(s_barState);
    s_barHiddenByUs = s_barHidden;
}

static void ShowLanguageBar () {
    if (s_barHidden && g_osImeImm.ctfImmRestoreToolbarWnd)
        g_osImeImm.ctfImmRestoreToolbarWnd(s_barState);
    s_barHidden = false;
}

template <class T>
static void ImmEntry (T * entry, const char * name) {
    *entry = (T)(void *)GetProcAddress(s_imm, name);
}

static void LoadImm () {
    if (s_immLoaded)
        return;
    memset(&g_osImeImm, 0, sizeof(g_osImeImm));
    if (s_immForTest)
        g_osImeImm = *s_immForTest;
    else {
        s_imm = LoadLibraryW(L"imm32.dll");
        if (!s_imm)
            return;
        OsImeImmProcs & p = g_osImeImm;
        // This program runs on NT systems only, where the wide entries always exist.
        ImmEntry(&p.getContext, "ImmGetContext");
        ImmEntry(&p.lockIMC, "ImmLockIMC");
        ImmEntry(&p.unlockIMC, "ImmUnlockIMC");
        ImmEntry(&p.releaseContext, "ImmReleaseContext");
        ImmEntry(&p.associateContext, "ImmAssociateContext");
        ImmEntry(&p.createContext, "ImmCreateContext");
        ImmEntry(&p.destroyContext, "ImmDestroyContext");
        ImmEntry(&p.lockIMCC, "ImmLockIMCC");
        ImmEntry(&p.unlockIMCC, "ImmUnlockIMCC");
        ImmEntry(&p.getIMCCSize, "ImmGetIMCCSize");
        ImmEntry(&p.getConversionStatus, "ImmGetConversionStatus");
        ImmEntry(&p.getOpenStatus, "ImmGetOpenStatus");
        ImmEntry(&p.getCompositionStringW, "ImmGetCompositionStringW");
        ImmEntry(&p.getCandidateListW, "ImmGetCandidateListW");
        ImmEntry(&p.getIMEFileNameA, "ImmGetIMEFileNameA");
        ImmEntry(&p.getVirtualKey, "ImmGetVirtualKey");
        ImmEntry(&p.notifyIME, "ImmNotifyIME");
        ImmEntry(&p.disableTextFrameService, "ImmDisableTextFrameService");
        ImmEntry(&p.ctfImmRestoreToolbarWnd, "CtfImmRestoreToolbarWnd");
        ImmEntry(&p.ctfImmHideToolbarWnd, "CtfImmHideToolbarWnd");
    }
    s_immLoaded = true;
    if (!s_servicesAvailable) {
        // Without text services of our own, the system's would draw their
        // windows over the game: keep them out of this process.
        if (g_osImeImm.disableTextFrameService)
            g_osImeImm.disableTextFrameService((DWORD)-1);
        HideLanguageBar();
    }
}

static void UnloadImm () {
    if (!s_immLoaded)
        return;
    memset(&g_osImeImm, 0, sizeof(g_osImeImm));
    if (s_imm) {
        FreeLibrary(s_imm);
        s_imm = nullptr;
    }
    s_immLoaded = false;
}

//============================================================================
// Contexts
//============================================================================
// The window gets our context, attached only while the user interface enables the IME.
static void AttachImm (HWND window) {
    const OsImeImmProcs & imm = g_osImeImm;
    if (!window || !imm.associateContext)
        return;
    if (!s_savedValid) {
        s_savedContext = imm.associateContext(window, nullptr);
        s_savedValid   = true;
    }
    if (!s_ownContext && imm.createContext)
        s_ownContext = imm.createContext();
    if (g_osImeFlags.enabled && s_ownContext)
        imm.associateContext(window, s_ownContext);
}

// The window's own context goes back; ours is destroyed.
static void DetachImm (HWND window) {
    const OsImeImmProcs & imm = g_osImeImm;
    if (window && s_savedValid && imm.associateContext)
        imm.associateContext(window, s_savedContext);
    s_savedValid   = false;
    s_savedContext = nullptr;
    if (s_ownContext && imm.destroyContext)
        imm.destroyContext(s_ownContext);
    s_ownContext = nullptr;
}

// Runs proc with the window's current context; false when it has none.
template <class Proc>
static bool WithContext (HWND window, Proc proc) {
    const OsImeImmProcs & imm = g_osImeImm;
    if (!imm.getContext)
        return false;
    HIMC himc = imm.getContext(window);
    if (!himc)
        return false;
    proc(himc);
    if (imm.releaseContext)
        imm.releaseContext(window, himc);
    return true;
}

static void Notify (HWND window, DWORD action, DWORD index, DWORD value) {
    if (!g_osImeImm.notifyIME)
        return;
    WithContext(window, [&](HIMC himc) { g_osImeImm.notifyIME(himc, action, index, value); });
}

//============================================================================
// Language changes
//============================================================================
static void LanguageChanged (HWND window, u32 hkl) {
    bool services = g_osImeFlags.textServicesMode;
    if (s_servicesAvailable) {
        bool service = hkl < IME_SERVICE_LAYOUT_LIMIT;
        if (service && !services) {
            DetachImm(window);
            ShowLanguageBar();
            UnloadImm();
            g_osImeFlags.textServicesMode = true;
            s_candidateOpen               = false;
            if (g_osImeFlags.enabled)
                CtfEnable();
            else
                CtfDisable();
        }
        else if (!service && services) {
            g_osImeFlags.textServicesMode = false;
            LoadImm();
            AttachImm(window);
        }
    }
    OsImeLayoutChanged(hkl);
    if (!g_osImeFlags.textServicesMode && g_osImeLayout.showReadingWindow)
        WithContext(window, [](HIMC himc) { g_osImeLayout.showReadingWindow(himc, FALSE); });
}

//============================================================================
// Window-message filter
//============================================================================
static bool IsPopup (HWND window) {
    return (GetWindowLongW(window, GWL_STYLE) & WS_POPUP) != 0;
}

// Simplified Chinese IMEs not recognised here send their characters as
// plain WM_CHAR; these pass them on as IME characters too.
static bool ChsCharFromIme (HWND window, u32 ch) {
    const OsImeLayout & layout = g_osImeLayout;
    if (layout.hkl < IME_START_SERVICE_LIMIT || layout.id)
        return false;
    if (layout.kind == 33 || layout.kind == 34)
        return false;
    if (OsImeKeyState(VK_SHIFT) < 0)
        return false;
    if ((layout.kind == 4 || layout.kind == 5) && ch < 128 && strchr("*+,-./", (int)ch) && ch &&
        OsImeKeyState((int)ch + 64) < 0)
        return false;
    if (layout.kind == 5 && ch >= '0' && ch <= '9' && OsImeKeyState(VK_NUMPAD0 + (int)(ch - '0')) < 0)
        return false;
    if (layout.kind == 4 && (OsImeKeyState(VK_CAPITAL) & 1))
        return true;
    bool holds = false;
    WithContext(window, [&](HIMC himc) {
        DWORD conversion = 0, sentence = 0;
        if (g_osImeImm.getOpenStatus && g_osImeImm.getOpenStatus(himc) && g_osImeImm.getConversionStatus &&
            g_osImeImm.getConversionStatus(himc, &conversion, &sentence))
            holds = conversion != IME_CMODE_PASS_THROUGH;
    });
    return holds;
}

// Recognised IMEs whose private notifications carry the reading string, and
// the notification values the bridge takes over from them.
static bool PrivateHandled (u32 id, u32 lParam) {
    switch (id) {
        case 0x04010804: case 0x04020404: case 0x04020804: case 0x04030404: case 0x04040404:
            return lParam == 1 || lParam == 2;
        case 0x05000404: case 0x05010404: case 0x05020404: case 0x05030804: case 0x06000404: case 0x06000804:
            return lParam == 16 || lParam == 17 || lParam == 26 || lParam == 27 || lParam == 28;
    }
    return false;
}

static bool FilterNotify (OsInputMsg * msg) {
    HWND window = msg->window;
    switch (msg->wParam) {
        case IMN_OPENCANDIDATE:
        case IMN_CHANGECANDIDATE:
            if (msg->lParam != 1)
                return true;
            s_candidateOpen = true;
            WithContext(window, [&](HIMC himc) { msg->payload = OsImeCandidatesRead(himc); });
            return true;

        case IMN_CLOSECANDIDATE:
            if (msg->lParam != 1)
                return true;
            s_candidateOpen = false;
            // This IME closes its own list only when the default procedure sees the notification.
            return !(g_osImeLayout.lang == IME_LANG_CHS && g_osImeLayout.kind == 16);

        case IMN_PRIVATE:
            if (!g_osImeLayout.id)
                return false;
            if (!s_candidateOpen)
                WithContext(window, [&](HIMC himc) { msg->payload = OsImeReadingRead(himc); });
            return PrivateHandled(g_osImeLayout.id, msg->lParam);

        case IMN_OPENSTATUSWINDOW:
        case IMN_CLOSESTATUSWINDOW:
        case IMN_SETCONVERSIONMODE:
        case IMN_SETOPENSTATUS:
            return IsPopup(window);
    }
    return true;
}

static bool ImeFilter (OsInputMsg * msg) {
    if (msg->message == WM_INPUTLANGCHANGE) {
        LanguageChanged(msg->window, msg->lParam);
        return !g_osImeFlags.textServicesMode;
    }
    if (g_osImeFlags.textServicesMode)
        return false;

    switch (msg->message) {
        case WM_IME_STARTCOMPOSITION:
            return true;

        case WM_IME_ENDCOMPOSITION:
            OsImeCompositionEnd();
            msg->payload = OsImeCompositionSnapshot();
            return true;

        case WM_IME_COMPOSITION:
            WithContext(msg->window, [&](HIMC himc) {
                if (msg->lParam & (GCS_RESULTSTR | GCS_COMPSTR))
                    OsImeCompositionUpdate(msg->window, himc, msg->lParam);
                msg->payload = OsImeCompositionSnapshot();
            });
            return true;

        case WM_IME_SETCONTEXT:
            return IsPopup(msg->window);

        case WM_IME_NOTIFY:
            return FilterNotify(msg);

        case WM_CHAR:
            if (g_osImeLayout.lang == IME_LANG_CHS && ChsCharFromIme(msg->window, msg->wParam))
                OsImePost(msg->window, OS_INPUT_MSG_IME_CHAR, msg->wParam, msg->lParam, nullptr);
            return false;
    }
    return false;
}

//============================================================================
// Translators
//============================================================================
static bool Indicator (HWND window, OsInputRecord * osMsg) {
    if (g_osImeFlags.textServicesMode)
        return false;
    return WithContext(window, [&](HIMC himc) { OsImeIndicator(himc, osMsg); });
}

static bool WithPayload (const OsInputMsg & msg, u32 type, OsInputRecord * osMsg) {
    if (!msg.payload)
        return false;
    osMsg->type    = type;
    osMsg->payload = msg.payload;
    return true;
}

static bool ImeTranslate (const OsInputMsg & msg, OsInputRecord * osMsg) {
    ASSERT(osMsg);
    memset(osMsg, 0, sizeof(*osMsg));
    switch (msg.message) {
        case WM_INPUTLANGCHANGE:
            return Indicator(msg.window, osMsg);
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
            return WithPayload(msg, OS_INPUT_IME_COMPOSITION, osMsg);
        case WM_IME_SETCONTEXT:
            return msg.wParam && Indicator(msg.window, osMsg);
        case OS_INPUT_MSG_IME_READING:
            return WithPayload(msg, OS_INPUT_IME_READING, osMsg);
        case WM_IME_NOTIFY:
            switch (msg.wParam) {
                case IMN_CHANGECANDIDATE:    return WithPayload(msg, OS_INPUT_IME_CANDIDATES, osMsg);
                case IMN_OPENCANDIDATE:      return WithPayload(msg, OS_INPUT_IME_CANDIDATES_OPEN, osMsg);
                case IMN_PRIVATE:            return WithPayload(msg, OS_INPUT_IME_READING, osMsg);
                case IMN_CLOSECANDIDATE:
                    osMsg->type = OS_INPUT_IME_CANDIDATES_CLOSE;
                    return true;
                case IMN_SETOPENSTATUS:
                case IMN_SETCONVERSIONMODE:
                    return Indicator(msg.window, osMsg);
            }
            return false;
    }
    return false;
}

static bool ImeTranslateRecord (const OsInputMsg & msg, OsInputRecord * osMsg) {
    ASSERT(osMsg);
    memset(osMsg, 0, sizeof(*osMsg));
    switch (msg.message) {
        case OS_INPUT_MSG_IME_FIRST:
            if (!msg.payload)
                return false;
            // A ready record: its copy goes out whole, and the buffer frees the copy.
            *osMsg         = *(const OsInputRecord *)msg.payload;
            osMsg->payload = nullptr;
            return true;
        case OS_INPUT_MSG_IME_FIRST + 1:
            return WithPayload(msg, OS_INPUT_IME_COMPOSITION, osMsg);
        case OS_INPUT_MSG_IME_FIRST + 2:
            return WithPayload(msg, OS_INPUT_IME_CANDIDATES_OPEN, osMsg);
        case OS_INPUT_MSG_IME_FIRST + 3:
            return WithPayload(msg, OS_INPUT_IME_CANDIDATES, osMsg);
        case OS_INPUT_MSG_IME_FIRST + 4:
            osMsg->type = OS_INPUT_IME_CANDIDATES_CLOSE;
            return true;
        case OS_INPUT_MSG_IME_FIRST + 5:
            return WithPayload(msg, OS_INPUT_IME_READING, osMsg);
        case OS_INPUT_MSG_IME_LAST:
            osMsg->type = OS_INPUT_IME_READING_CLOSE;
            return true;
    }
    return false;
}

static void ImeFocusChanged (bool gained) {
    if (g_osImeFlags.textServicesMode) {
        CtfFocusChanged(gained);
        return;
    }
    if (!gained)
        ShowLanguageBar();
    else if (s_barHiddenByUs && !s_barHidden)
        HideLanguageBar();
}

static bool ImePumpActive () {
    return g_osImeFlags.textServicesMode && s_servicesStarted;
}

static bool ImePumpPeek () {
    return CtfPumpPeek();
}

static int ImePumpGet (tagMSG * msg) {
    return CtfPumpGet(msg);
}

static bool ImeKeyEaten (const tagMSG & msg) {
    return CtfKeyEaten(msg);
}

// IME hot keys that would open the IME's own windows or change its modes
// behind the client's back: {Control held, Shift held, virtual key}.
struct ImeChord {
    bool control;
    bool shift;
    u8   key;
};
static const ImeChord s_discarded[] = {
    { true, false, VK_BACK },  { true, false, '8' },      { true, false, 'Y' },      { true, false, VK_SPACE },
    { true, false, VK_DELETE }, { false, false, VK_APPS }, { false, false, VK_F2 },   { false, false, VK_F3 },
    { false, false, VK_F4 },   { false, false, VK_F5 },   { false, true, VK_F6 },    { true, false, VK_F7 },
    { false, true, VK_F7 },    { false, true, VK_F8 },    { true, false, VK_F9 },    { true, false, VK_F10 },
    { true, true, VK_F10 },    { true, false, VK_F11 },   { true, false, VK_F12 },
};
static_assert(arrsize(s_discarded) == 19, "the discarded chords");

static bool ImeDiscardKey (const tagMSG & msg) {
    if (g_osImeFlags.textServicesMode || !g_osImeImm.getVirtualKey)
        return false;
    UINT key     = g_osImeImm.getVirtualKey(msg.hwnd);
    bool control = OsImeKeyState(VK_CONTROL) < 0;
    bool shift   = OsImeKeyState(VK_SHIFT) < 0;
    for (const ImeChord & chord : s_discarded)
        if (chord.key == key && chord.control == control && chord.shift == shift)
            return true;
    return false;
}

static const OsInputImeHooks s_hooks = {
    ImeFilter, ImeTranslate, ImeTranslateRecord, ImeFocusChanged,
    ImePumpActive, ImePumpPeek, ImePumpGet, ImeKeyEaten, ImeDiscardKey,
};

//============================================================================
// Life
//============================================================================
void OsImeInitialize () {
    if (s_initialized)
        return;
    s_initialized      = true;
    g_osImeFlags       = {};
    s_candidateOpen    = false;
    s_servicesStarted  = IsWindowsVistaOrGreater() && CtfInitialize();
    s_servicesAvailable = s_servicesStarted || s_servicesForTest;

    u32 hkl = SystemLayout();
    g_osImeFlags.textServicesMode = s_servicesAvailable && hkl < IME_START_SERVICE_LIMIT;
    if (!g_osImeFlags.textServicesMode)
        LoadImm();
    OsImeLayoutChanged(hkl);
    OsImeStateCreate();
    OsInputSetImeHooks(&s_hooks);
}

void OsImeSetWindow (OsWindowHandle window) {
    if (!s_initialized || s_window || !window)
        return;
    s_window = window;
    if (s_servicesStarted)
        CtfAttachWindow(window);
    if (!g_osImeFlags.textServicesMode)
        AttachImm(window);
}

void OsImeWindowDestroyed (OsWindowHandle window) {
    if (!s_initialized || window != s_window)
        return;
    DetachImm(window);
    if (s_servicesStarted)
        CtfShutdown();
    OsImeStateDestroy();
    ShowLanguageBar();
    s_barHiddenByUs = false;
    OsImeLayoutRelease();
    UnloadImm();
    OsInputSetImeHooks(nullptr);
    s_window          = nullptr;
    s_initialized     = false;
    s_servicesStarted = false;
    s_candidateOpen   = false;
    g_osImeFlags      = {};
}

//============================================================================
// The edit control's mirror
//============================================================================
void OsImeSetText (const wchar_t * text, unsigned chars) {
    OsImeStateSetText(text, chars);
    if (g_osImeFlags.textServicesMode)
        CtfSetText(text, chars);
}

void OsImeSetEditSelection (unsigned cursor, unsigned start, unsigned end) {
    if (g_osImeFlags.textServicesMode)
        CtfSetSelection(cursor, start, end);
    else
        OsImeStateSetSelection(cursor, start, end);
}

int OsImeSetCompositionInfo (int left, int top, int right, int bottom) {
    if (!g_osImeFlags.textServicesMode)
        return 0;
    CtfSetCompositionRect(left, top, right, bottom);
    return 1;
}

static void PressKey (BYTE key) {
    if (s_keyPressForTest) {
        s_keyPressForTest(key);
        return;
    }
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

void OsImeSendKey () {
    PressKey(VK_NEXT);
}

void OsImeSendKey2 () {
    PressKey(VK_PRIOR);
}

//============================================================================
// Commands
//============================================================================
void OsImeEnable (bool on) {
    g_osImeFlags.clientDraws = on;
    if (g_osImeFlags.textServicesMode)
        CtfTerminateComposition();
}

void OsImeCmd0 (OsWindowHandle window) {
    g_osImeFlags.enabled = false;
    if (g_osImeFlags.textServicesMode)
        CtfDisable();
    else if (g_osImeImm.associateContext)
        g_osImeImm.associateContext(window, nullptr);
}

void OsImeCmd1 (OsWindowHandle window) {
    g_osImeFlags.enabled = true;
    if (g_osImeFlags.textServicesMode)
        CtfEnable();
    else if (g_osImeImm.associateContext && s_ownContext)
        g_osImeImm.associateContext(window, s_ownContext);
}

// The client shows only the first candidate list, so the value names no list.
void OsImeCmdCandidatePos (OsWindowHandle window, u32) {
    if (g_osImeFlags.textServicesMode)
        CtfAbortCandidate();
    else
        Notify(window, NI_CLOSECANDIDATE, 0, 0);
}

void OsImeCmd3 (OsWindowHandle window, u32 list, u32 index) {
    if (g_osImeFlags.textServicesMode)
        CtfSelectCandidate(index);
    else
        Notify(window, NI_SELECTCANDIDATESTR, list, index);
}

void OsImeCmd4 (OsWindowHandle window, u32 list, u32 index) {
    if (g_osImeFlags.textServicesMode) {
        CtfSelectCandidate(index);
        return;
    }
    Notify(window, NI_SELECTCANDIDATESTR, list, index);
    Notify(window, NI_SETCANDIDATE_PAGESTART, list, index);
}

void OsImeCmdReset5 (OsWindowHandle window) {
    if (g_osImeFlags.textServicesMode)
        CtfTerminateComposition();
    else
        Notify(window, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

void OsImeCmdReset6 (OsWindowHandle window) {
    if (g_osImeFlags.textServicesMode)
        CtfTerminateComposition();
    else
        Notify(window, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

//============================================================================
// Test seams
//============================================================================
void OsImeSetImmForTest (const OsImeImmProcs * procs) {
    s_immForTest = procs;
}

void OsImeSetLayoutForTest (u32 hkl) {
    s_layoutForTest = hkl;
}

void OsImeSetTextServicesForTest (bool available) {
    s_servicesForTest = available;
}

void OsImeSetKeyStateForTest (SHORT (* proc)(int vk)) {
    s_keyStateForTest = proc;
}

void OsImeSetKeyPressForTest (void (* proc)(u8 vk)) {
    s_keyPressForTest = proc;
}
