// Alert: the alert window's two layouts, its keyboard and mouse handling, its commands and the modal wait.
#include "Game/Alert/Alert.h"
#include "Game/Alert/AlertForTest.h"
#include "Game/Alert/AlertCtl.h"
#include "Game/Alert/AlertInput.h"

#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsText.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Url.h"
#include "Engine/Gr/GrDev.h"
#include "Game/Const/Const.h"

#include <string.h>

#define ALERT_WIDTH     600     // logical units
#define ALERT_HEIGHT    200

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

class CAlertWindow final : public CAlertInputWindow {
public:
    void OnIdle () override {}
    void OnPaint (u8 * pixels, int width, int height) override;
    void OnCommand (unsigned id) override;

    unsigned           m_fonts[ALERT_FONTS] = {};
    unsigned           m_pageId   = 0;
    bool               m_question = false;
    bool               m_closed   = false;
    unsigned           m_answer   = 0;
};

static AlertPageOpener s_pageOpener;
static AlertOpenHook   s_openHook;
static void *          s_openHookParam;

//============================================================================
// Commands
//============================================================================
static void Close (CAlertWindow * window, unsigned answer) {
    window->m_closed = true;
    window->m_answer = answer;
    AlertInputStopHoverTimer(window);
    OsWindowClose(window);
}

void CAlertWindow::OnCommand (unsigned id) {
    CAlertWindow * window = this;
    switch (id) {
        case ALERT_CMD_LINK:
            if (!window->m_pageId)
                break;
            // The browser would open behind a game window that keeps the screen.
            if (GrDeviceIsCreated())
                OsWindowMinimize((OsWindowHandle)GrDeviceGetWindow(nullptr));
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

    AlertInputPainted(this, pixels, width, height);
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
    AlertInputForgetControls(window);
    for (unsigned i = window->m_controls.Count(); i--; )
        AlertCtlDestroy(window->m_controls[i]);
    window->m_controls.SetCountExact(0);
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
    AlertInputSetInitialFocus(window);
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
    return AlertInputReadBitmap(window, buffer, bytes, width, height);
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
