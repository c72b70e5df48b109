// Alert: the alert window's two layouts, its keyboard and mouse handling, its commands and the modal wait.
#include "Game/Alert/Alert.h"
#include "Game/Alert/AlertCtl.h"

#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsText.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Url.h"
#include "Engine/Gr/Gr.h"
#include "Game/Const/Const.h"

#include <string.h>

#define ALERT_WIDTH     600     // logical units
#define ALERT_HEIGHT    200
#define ALERT_HOVER_MS  500     // hovering this long focuses the control

// Embedded texts.
#define ALERT_TXT_TITLE 52
#define ALERT_TXT_YES   53
#define ALERT_TXT_NO    54
#define ALERT_TXT_OK    55

#define ALERT_COLOR_FACE       0xFFECE9D8
#define ALERT_COLOR_TEXT       0xFF000000
#define ALERT_COLOR_LINK       0xFF003399
#define ALERT_COLOR_LINK_HOVER 0xFFFF3300

#define ALERT_URL_CHARS 1024

class CAlertWindow final : public OsWindow {
public:
    void OnIdle () override {}
    void OnInput (const OsInputRecord & record) override;
    void OnPaint (u8 * pixels, int width, int height) override;

    TArray<AlertCtl *> m_controls { 8 };
    unsigned           m_fonts[ALERT_FONTS] = {};
    unsigned           m_pageId   = 0;
    bool               m_question = false;
    bool               m_closed   = false;
    unsigned           m_answer   = 0;
    AlertCtl *         m_hovered  = nullptr;
    bool               m_timerOn  = false;
    // Shift as the records told it; Shift+Tab also asks the system, which
    // knows of a Shift held before the window had the keyboard.
    bool               m_shiftDown = false;

    // Where a test wants the next paint's pixels.
    u8 *               m_capture      = nullptr;
    size_t             m_captureBytes = 0;
    bool               m_captured     = false;
    int                m_paintWidth   = 0;
    int                m_paintHeight  = 0;
};

static AlertPageOpener s_pageOpener;
static AlertOpenHook   s_openHook;
static void *          s_openHookParam;

//============================================================================
// Focus and state
//============================================================================
static int FocusedIndex (CAlertWindow * window) {
    for (unsigned i = 0; i < window->m_controls.Count(); ++i)
        if (window->m_controls[i]->flags & ALERT_CTL_FOCUS)
            return (int)i;
    return -1;
}

static AlertCtl * FindFlags (CAlertWindow * window, unsigned flags) {
    for (AlertCtl * ctl : window->m_controls)
        if ((ctl->flags & flags) == flags)
            return ctl;
    return nullptr;
}

// The default frame marks the button that Enter presses: the focused one when
// it is a button, else the default button. A focused link gets no frame.
static void SetFocus (CAlertWindow * window, int index) {
    for (AlertCtl * ctl : window->m_controls)
        ctl->flags &= ~(ALERT_CTL_FOCUS | ALERT_CTL_DEF_FRAME);
    if (index < 0)
        return;
    AlertCtl * focus = window->m_controls[(unsigned)index];
    focus->flags    |= ALERT_CTL_FOCUS;
    AlertCtl * frame = focus->kind == ALERT_CTL_BUTTON ? focus : FindFlags(window, ALERT_CTL_DEFAULT);
    if (frame)
        frame->flags |= ALERT_CTL_DEF_FRAME;
}

static int TabStop (CAlertWindow * window, int from, int step) {
    int count = (int)window->m_controls.Count();
    for (int i = from; i >= 0 && i < count; i += step)
        if (window->m_controls[(unsigned)i]->flags & ALERT_CTL_TAB_STOP)
            return i;
    return -1;
}

// step 0 at creation, +1 forwards, -1 backwards.
static void MoveFocus (CAlertWindow * window, int step) {
    int count   = (int)window->m_controls.Count();
    int current = FocusedIndex(window);
    int next;
    if (!step)
        next = current >= 0 ? current : TabStop(window, 0, 1);
    else if (step > 0) {
        next = TabStop(window, current + 1, 1);
        if (next < 0)
            next = TabStop(window, 0, 1);
    }
    else {
        next = current > 0 ? TabStop(window, current - 1, -1) : -1;
        if (next < 0)
            next = TabStop(window, count - 1, -1);
    }
    SetFocus(window, next);
}

static void StopHoverTimer (CAlertWindow * window) {
    if (!window->m_timerOn)
        return;
    OsWindowStopTimer(window);
    window->m_timerOn = false;
}

static void ReleaseAll (CAlertWindow * window) {
    for (AlertCtl * ctl : window->m_controls)
        ctl->flags &= ~ALERT_CTL_PRESSED;
}

static AlertCtl * Pressed (CAlertWindow * window) {
    for (AlertCtl * ctl : window->m_controls)
        if (ctl->flags & ALERT_CTL_PRESSED)
            return ctl;
    return nullptr;
}

// The topmost control under the point: the list is drawn in order, so the
// last one that contains the point is on top.
static AlertCtl * ControlAt (CAlertWindow * window, int x, int y, unsigned flags) {
    for (unsigned i = window->m_controls.Count(); i--; ) {
        AlertCtl * ctl = window->m_controls[i];
        if ((ctl->flags & flags) == flags && AlertCtlContains(ctl, x, y))
            return ctl;
    }
    return nullptr;
}

//============================================================================
// Commands
//============================================================================
static void Close (CAlertWindow * window, unsigned answer) {
    window->m_closed = true;
    window->m_answer = answer;
    StopHoverTimer(window);
    OsWindowClose(window);
}

static void Command (CAlertWindow * window, unsigned id) {
    switch (id) {
        case ALERT_CMD_LINK:
            if (!window->m_pageId)
                break;
            // The browser would open behind a game window that keeps the screen.
            if (GrDeviceIsCreated())
                OsWindowMinimize(GrDeviceGetWindow());
            if (!(s_pageOpener ? s_pageOpener : UrlOpenPage)(window->m_pageId))
                LogPrint(LOG_ERROR, "Alert: the page %u could not be opened", window->m_pageId);
        break;

        case ALERT_CMD_OK:
            Close(window, 1);
        break;

        case ALERT_CMD_NO:
            if (window->m_question)
                Close(window, 0);
        break;

        default:
        break;
    }
}

//============================================================================
// Input
//============================================================================
static void Press (AlertCtl * ctl) {
    if (ctl)
        ctl->flags |= ALERT_CTL_PRESSED;
}

static bool KeyDown (CAlertWindow * window, unsigned key) {
    int        focused = FocusedIndex(window);
    AlertCtl * focus   = focused >= 0 ? window->m_controls[(unsigned)focused] : nullptr;
    if (focus && !(focus->flags & ALERT_CTL_PUSH))
        focus = nullptr;

    switch (key) {
        case KEY_SHIFT:
            window->m_shiftDown = true;
        return false;

        case KEY_ENTER:
        case KEY_PAD_ENTER:
            StopHoverTimer(window);
            Press(focus ? focus : FindFlags(window, ALERT_CTL_DEF_FRAME | ALERT_CTL_PUSH));
        return true;

        case KEY_SPACE:
            StopHoverTimer(window);
            Press(focus);
        return true;

        case KEY_TAB:
        case KEY_DOWN:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_UP: {
            StopHoverTimer(window);
            if (Pressed(window))
                return false;
            bool backwards = key == KEY_LEFT || key == KEY_UP ||
                             (key == KEY_TAB && (window->m_shiftDown || OsInputIsModifierDown(KEY_SHIFT)));
            MoveFocus(window, backwards ? -1 : 1);
        }
        return true;

        default:
        return false;
    }
}

static bool KeyUp (CAlertWindow * window, unsigned key) {
    switch (key) {
        case KEY_SHIFT:
            window->m_shiftDown = false;
        return false;

        case KEY_ENTER:
        case KEY_PAD_ENTER:
        case KEY_SPACE: {
            AlertCtl * pressed = Pressed(window);
            if (pressed && (pressed->flags & ALERT_CTL_PUSH))
                Command(window, pressed->id);
            ReleaseAll(window);
        }
        return true;

        default:
        return false;
    }
}

static bool MouseMove (CAlertWindow * window, int x, int y, bool inside) {
    AlertCtl * hovered = inside ? ControlAt(window, x, y, ALERT_CTL_HOVER) : nullptr;
    if (hovered == window->m_hovered)
        return false;
    if (window->m_hovered)
        window->m_hovered->flags &= ~ALERT_CTL_MOUSE;
    window->m_hovered = hovered;
    if (hovered) {
        hovered->flags |= ALERT_CTL_MOUSE;
        OsWindowStartTimer(window, ALERT_HOVER_MS);
        window->m_timerOn = true;
    }
    else
        StopHoverTimer(window);
    return true;
}

void CAlertWindow::OnInput (const OsInputRecord & record) {
    bool changed = false;
    switch (record.type) {
        case OS_INPUT_KEY_DOWN:
            changed = KeyDown(this, (unsigned)record.value);
        break;

        case OS_INPUT_KEY_UP:
            changed = KeyUp(this, (unsigned)record.value);
        break;

        // Only the left button works the controls, as in the system's own dialogs.
        case OS_INPUT_BUTTON_DOWN:
            if (record.value != OS_INPUT_BUTTON_LEFT)
                break;
            StopHoverTimer(this);
            Press(ControlAt(this, record.x, record.y, 0));
            changed = true;
        break;

        case OS_INPUT_BUTTON_UP: {
            if (record.value != OS_INPUT_BUTTON_LEFT)
                break;
            AlertCtl * ctl = ControlAt(this, record.x, record.y, 0);
            if (ctl && (ctl->flags & ALERT_CTL_PRESSED))
                Command(this, ctl->id);
            ReleaseAll(this);
            changed = true;
        }
        break;

        case OS_INPUT_MOUSE_MOVE:
            changed = MouseMove(this, record.x, record.y, true);
        break;

        // Nothing stays hovered once the pointer has left the window.
        case OS_INPUT_MOUSE_LEAVE:
            changed = MouseMove(this, 0, 0, false);
        break;

        // A hover focuses once; a repeating tick would pull the focus back
        // from every later Tab while the pointer rests on the control.
        case OS_INPUT_TIMER:
            StopHoverTimer(this);
            if (m_hovered) {
                for (unsigned i = 0; i < m_controls.Count(); ++i)
                    if (m_controls[i] == m_hovered)
                        SetFocus(this, (int)i);
                changed = true;
            }
        break;

        case OS_INPUT_FOCUS_LOST:
            m_shiftDown = false;
        break;

        default:
        break;
    }
    if (changed)
        OsWindowRedraw(this);
}

//============================================================================
// Painting
//============================================================================
void CAlertWindow::OnPaint (u8 * pixels, int width, int height) {
    AlertCanvas canvas;
    canvas.owner  = this;
    canvas.pixels = pixels;
    canvas.width  = width;
    canvas.height = height;
    canvas.dpi    = OsWindowGetDpi(this);
    memcpy(canvas.fonts, m_fonts, sizeof(canvas.fonts));
    for (const AlertCtl * ctl : m_controls)
        AlertCtlDraw(ctl, canvas);

    m_paintWidth  = width;
    m_paintHeight = height;
    size_t bytes  = (size_t)width * height * 3;
    if (m_capture && bytes <= m_captureBytes) {
        memcpy(m_capture, pixels, bytes);
        m_captured = true;
    }
}

//============================================================================
// Opening and closing
//============================================================================
static void Add (CAlertWindow * window, AlertCtl * ctl) {
    window->m_controls.Add(ctl);
}

static void BuildMessage (CAlertWindow * window, const char * message, const char * url) {
    Add(window, AlertCtlCreatePanel({ 0, 0, ALERT_WIDTH, ALERT_HEIGHT }, ALERT_COLOR_FACE));
    Add(window, AlertCtlCreateText({ 16, 16, 584, 128 }, ALERT_COLOR_TEXT, ALERT_STYLE_WRAP, message));
    Add(window, AlertCtlCreateButton(ALERT_CMD_OK, { 262, 167, 338, 190 }, ALERT_COLOR_FACE, ALERT_COLOR_TEXT,
                                     ALERT_CTL_DEFAULT, ConstTxtEmbGet(ALERT_TXT_OK)));
    Add(window, AlertCtlCreateLink(ALERT_CMD_LINK, { 16, 128, 584, 144 }, ALERT_COLOR_LINK, ALERT_COLOR_LINK_HOVER,
                                   ALERT_STYLE_UNDERLINE, url));
}

static void BuildQuestion (CAlertWindow * window, const char * question, const char * second, const char * url) {
    Add(window, AlertCtlCreatePanel({ 0, 0, ALERT_WIDTH, ALERT_HEIGHT }, ALERT_COLOR_FACE));
    Add(window, AlertCtlCreateText({ 16, 16, 584, 96 }, ALERT_COLOR_TEXT, ALERT_STYLE_WRAP, question));
    Add(window, AlertCtlCreateText({ 16, 128, 584, 144 }, ALERT_COLOR_TEXT, ALERT_STYLE_WRAP, second));
    Add(window, AlertCtlCreateButton(ALERT_CMD_OK, { 220, 167, 296, 190 }, ALERT_COLOR_FACE, ALERT_COLOR_TEXT,
                                     ALERT_CTL_DEFAULT, ConstTxtEmbGet(ALERT_TXT_YES)));
    // Bit 0x002 has no meaning of its own; the No button keeps it as it was given.
    Add(window, AlertCtlCreateButton(ALERT_CMD_NO, { 304, 167, 380, 190 }, ALERT_COLOR_FACE, ALERT_COLOR_TEXT, 0x002,
                                     ConstTxtEmbGet(ALERT_TXT_NO)));
    Add(window, AlertCtlCreateLink(ALERT_CMD_LINK, { 16, 96, 584, 128 }, ALERT_COLOR_LINK, ALERT_COLOR_LINK_HOVER,
                                   ALERT_STYLE_UNDERLINE, url));
}

static void Destroy (CAlertWindow * window) {
    StopHoverTimer(window);
    for (unsigned i = window->m_controls.Count(); i--; )
        AlertCtlDestroy(window->m_controls[i]);
    window->m_controls.SetCountExact(0);
    window->m_hovered = nullptr;
    OsWindowDestroy(window);
    delete window;
}

// second null: the message form.
static CAlertWindow * Open (const char * text, const char * second, unsigned pageId) {
    ASSERT(text);
    ASSERT(pageId < URL_IDS);
    CAlertWindow * window = new CAlertWindow;
    window->m_pageId      = pageId;
    window->m_question    = second != nullptr;
    if (!OsWindowCreate(window, ConstTxtEmbGet(ALERT_TXT_TITLE), ALERT_WIDTH, ALERT_HEIGHT, true)) {
        LogPrint(LOG_ERROR, "Alert: the window could not be created");
        delete window;
        return nullptr;
    }
    for (unsigned size = 0; size < 3; ++size)
        for (unsigned face = 0; face < 3; ++face)
            window->m_fonts[size * 3 + face] = OsWindowAddFont(window, g_alertFontHeights[size], face == 1, face == 2);

    // Page 0 names no page: the link stays, empty and without a target.
    char url[ALERT_URL_CHARS];
    url[0] = 0;
    if (pageId)
        UrlMakePage(pageId, "", ALERT_URL_CHARS, url);
    if (second)
        BuildQuestion(window, text, second, url);
    else
        BuildMessage(window, text, url);
    MoveFocus(window, 0);
    OsWindowRedraw(window);
    return window;
}

static unsigned RunModal (const char * text, const char * second, unsigned pageId) {
    CAlertWindow * window = Open(text, second, pageId);
    if (!window)
        return 0;
    if (s_openHook)
        s_openHook(window, s_openHookParam);
    // The pump serves every native window of the thread; only this one's end stops the wait.
    while (!window->m_closed && OsWindowGetHandle(window) && OsWindowPump(true)) {
    }
    unsigned answer = window->m_closed ? window->m_answer : 0;
    Destroy(window);
    return answer;
}

void AlertRunModal (const char * message, unsigned pageId) {
    RunModal(message, nullptr, pageId);
}

unsigned AlertRunModalEx (const char * question, const char * secondText, unsigned pageId) {
    ASSERT(secondText);
    return RunModal(question, secondText, pageId);
}

//============================================================================
// Test seams
//============================================================================
CAlertWindow * AlertOpenForTest (const char * text, const char * secondText, unsigned pageId) {
    return Open(text, secondText, pageId);
}

void AlertDestroyForTest (CAlertWindow * window) {
    Destroy(window);
}

void AlertInputForTest (CAlertWindow * window, const OsInputRecord & record) {
    window->OnInput(record);
}

bool AlertReadBitmapForTest (CAlertWindow * window, u8 * buffer, size_t bytes, int * width, int * height) {
    window->m_capture      = buffer;
    window->m_captureBytes = bytes;
    window->m_captured     = false;
    window->m_paintWidth   = 0;
    window->m_paintHeight  = 0;
    OsWindowRedraw(window);
    window->m_capture      = nullptr;
    window->m_captureBytes = 0;
    *width                 = window->m_paintWidth;
    *height                = window->m_paintHeight;
    return window->m_captured;
}

void AlertRedrawForTest (CAlertWindow * window) {
    OsWindowRedraw(window);
}

unsigned AlertControlCountForTest (CAlertWindow * window) {
    return window->m_controls.Count();
}

const AlertCtl * AlertControlForTest (CAlertWindow * window, unsigned index) {
    return window->m_controls[index];
}

bool AlertIsClosedForTest (CAlertWindow * window) {
    return window->m_closed;
}

unsigned AlertAnswerForTest (CAlertWindow * window) {
    return window->m_answer;
}

bool AlertIsHoverTimerOnForTest (CAlertWindow * window) {
    return window->m_timerOn;
}

OsWindowHandle AlertHandleForTest (CAlertWindow * window) {
    return OsWindowGetHandle(window);
}

void AlertSetPageOpenerForTest (AlertPageOpener opener) {
    s_pageOpener = opener;
}

void AlertSetOpenHookForTest (AlertOpenHook hook, void * param) {
    s_openHook      = hook;
    s_openHookParam = param;
}
