// OsInputWnd: the game window's message pump and procedure hook, and queued messages to records.
#include "Base/Os/Win32/OsInputInt.h"
#include "Base/Os/Win32/OsInputTable.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include <dbt.h>

OsInputMouse            g_osInputMouse;
const OsInputImeHooks * g_osInputImeHooks;

void OsInputSetImeHooks (const OsInputImeHooks * hooks) {
    g_osInputImeHooks = hooks;
}

//============================================================================
// x87 precision
//
// Some drivers and hooks that run inside message dispatch change the x87
// precision and do not put it back; the game's arithmetic must not notice.
//============================================================================
#define FPU_PRECISION_MASK 0x300u

unsigned FpuGetPrecision () {
    u16 word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word & FPU_PRECISION_MASK;
}

unsigned FpuSetPrecision (unsigned bits) {
    u16 word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    unsigned previous = word & FPU_PRECISION_MASK;
    bits &= FPU_PRECISION_MASK;
    if (bits != previous) {
        word = (u16)((word & ~FPU_PRECISION_MASK) | bits);
        __asm__ __volatile__("fldcw %0" : : "m"(word));
    }
    return previous;
}

//============================================================================
// Window procedure hook
//============================================================================
bool OsInputWndProc (OsWindowHandle window, u32 message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_TOUCH)
        return OsInputTouchMessage(window, wParam, lParam);

    OsInputMsg msg;
    msg.window  = window;
    msg.message = message;
    msg.wParam  = (u32)wParam;
    msg.lParam  = (u32)lParam;
    msg.payload = nullptr;
    if (message == WM_INPUT)
        OsInputRawRewrite(&msg, (HRAWINPUT)lParam);

    bool handled = false;
    if (g_osInputImeHooks && g_osInputImeHooks->filter) {
        unsigned precision = FpuGetPrecision();
        handled            = g_osInputImeHooks->filter(&msg);
        FpuSetPrecision(precision);
    }
    OsInputBufferAppend(msg);
    return handled;
}

//============================================================================
// Message pump
//============================================================================
bool OsInputPoll (bool * quit) {
    const OsInputImeHooks * hooks    = g_osInputImeHooks;
    bool                    services = hooks && hooks->pumpActive && hooks->pumpActive();

    MSG msg;
    int result;
    bool eaten = false;
    if (services) {
        if (!hooks->pumpPeek())
            return false;
        result = hooks->pumpGet(&msg);
        if (result > 0 && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && hooks->keyEaten)
            eaten = hooks->keyEaten(msg);
    }
    else {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            return false;
        // The wide forms: the narrow ones would pass every typed character
        // through the ANSI code page and lose those it cannot hold.
        result = GetMessageW(&msg, nullptr, 0, 0);
        if (result > 0 && msg.wParam == VK_PROCESSKEY && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            hooks && hooks->discardKey)
            eaten = hooks->discardKey(msg);
    }

    *quit = result == 0;
    // -1: the call failed and filled in nothing worth dispatching.
    if (eaten || result < 0)
        return true;

    unsigned precision = FpuGetPrecision();
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    FpuSetPrecision(precision);
    return true;
}

//============================================================================
// Translation
//
// The table (OsInputTable.cpp) names each message's record, how its fields
// are read, and which of the steps below comes first; the steps are what
// needs the window, the mouse state or the input-method layers.
//============================================================================
static_assert(OS_WM_MOVE == WM_MOVE && OS_WM_SIZE == WM_SIZE && OS_WM_ACTIVATE == WM_ACTIVATE);
static_assert(OS_WM_SETFOCUS == WM_SETFOCUS && OS_WM_KILLFOCUS == WM_KILLFOCUS && OS_WM_CLOSE == WM_CLOSE);
static_assert(OS_WM_ACTIVATEAPP == WM_ACTIVATEAPP && OS_WM_INPUTLANGCHANGE == WM_INPUTLANGCHANGE);
static_assert(OS_WM_DISPLAYCHANGE == WM_DISPLAYCHANGE && OS_WM_TIMER == WM_TIMER);
static_assert(OS_WM_KEYDOWN == WM_KEYDOWN && OS_WM_KEYUP == WM_KEYUP && OS_WM_CHAR == WM_CHAR);
static_assert(OS_WM_SYSKEYDOWN == WM_SYSKEYDOWN && OS_WM_SYSKEYUP == WM_SYSKEYUP);
static_assert(OS_WM_IME_STARTCOMPOSITION == WM_IME_STARTCOMPOSITION);
static_assert(OS_WM_IME_ENDCOMPOSITION == WM_IME_ENDCOMPOSITION && OS_WM_IME_COMPOSITION == WM_IME_COMPOSITION);
static_assert(OS_WM_IME_SETCONTEXT == WM_IME_SETCONTEXT);
static_assert(OS_WM_IME_NOTIFY == WM_IME_NOTIFY && OS_WM_MOUSEMOVE == WM_MOUSEMOVE);
static_assert(OS_WM_LBUTTONDOWN == WM_LBUTTONDOWN && OS_WM_LBUTTONUP == WM_LBUTTONUP);
static_assert(OS_WM_LBUTTONDBLCLK == WM_LBUTTONDBLCLK && OS_WM_RBUTTONDOWN == WM_RBUTTONDOWN);
static_assert(OS_WM_RBUTTONUP == WM_RBUTTONUP && OS_WM_RBUTTONDBLCLK == WM_RBUTTONDBLCLK);
static_assert(OS_WM_MBUTTONDOWN == WM_MBUTTONDOWN && OS_WM_MBUTTONUP == WM_MBUTTONUP);
static_assert(OS_WM_MBUTTONDBLCLK == WM_MBUTTONDBLCLK && OS_WM_MOUSEWHEEL == WM_MOUSEWHEEL);
static_assert(OS_WM_XBUTTONDOWN == WM_XBUTTONDOWN && OS_WM_XBUTTONUP == WM_XBUTTONUP);
static_assert(OS_WM_XBUTTONDBLCLK == WM_XBUTTONDBLCLK && OS_WM_CAPTURECHANGED == WM_CAPTURECHANGED);
static_assert(OS_WM_DEVICECHANGE == WM_DEVICECHANGE && OS_WM_MOUSELEAVE == WM_MOUSELEAVE);
static_assert(OS_WM_DPICHANGED == WM_DPICHANGED && OS_XBUTTON1 == XBUTTON1);
static_assert(OS_DBT_DEVICEARRIVAL == DBT_DEVICEARRIVAL && OS_DBT_DEVICEREMOVECOMPLETE == DBT_DEVICEREMOVECOMPLETE);

typedef bool (* StepProc)(const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg);

static bool StepFields (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    return OsInputReadFields(input, row, osMsg);
}

static bool StepClose (const OsInputMsg & input, const OsInputMsgRow &, OsInputRecord *) {
    DestroyWindow(input.window);
    return false;
}

static bool StepIme (const OsInputMsg & input, const OsInputMsgRow &, OsInputRecord * osMsg) {
    const OsInputImeHooks * hooks = g_osInputImeHooks;
    return hooks && hooks->translate && hooks->translate(input, osMsg);
}

static bool StepImeRecord (const OsInputMsg & input, const OsInputMsgRow &, OsInputRecord * osMsg) {
    const OsInputImeHooks * hooks = g_osInputImeHooks;
    return hooks && hooks->translateRecord && hooks->translateRecord(input, osMsg);
}

static bool StepDisplay (const OsInputMsg & input, const OsInputMsgRow &, OsInputRecord *) {
    g_osInputMouse.screenWidth  = (int)(input.lParam & 0xFFFF);
    g_osInputMouse.screenHeight = (int)(input.lParam >> 16);
    return false;
}

static bool StepKey (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    int key = OsInputKeyFromMessage(input.message, input.wParam, input.lParam);
    if (key < 0 || !OsInputReadFields(input, row, osMsg))
        return false;
    osMsg->value = key;
    return true;
}

static bool StepFocus (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    const OsInputImeHooks * hooks = g_osInputImeHooks;
    if (hooks && hooks->focusChanged)
        hooks->focusChanged(row.type == OS_INPUT_FOCUS_GAINED);
    return OsInputReadFields(input, row, osMsg);
}

static bool StepMouseMove (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    OsInputMouse & mouse = g_osInputMouse;
    // In relative mode raw input reports the motion.
    if (mouse.captured)
        return false;
    if (!mouse.tracking) {
        TRACKMOUSEEVENT track = {};
        track.cbSize          = sizeof(track);
        track.dwFlags         = TME_LEAVE;
        track.hwndTrack       = input.window;
        mouse.tracking        = TrackMouseEvent(&track) != 0;
    }
    return OsInputReadFields(input, row, osMsg);
}

static bool StepButton (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    if (!OsInputReadFields(input, row, osMsg))
        return false;
    OsInputMouse & mouse = g_osInputMouse;
    u32            bit   = 1u << osMsg->value;
    if (row.type == OS_INPUT_BUTTON_DOWN) {
        if (!mouse.held)
            SetCapture(input.window);
        mouse.held |= bit;
    }
    else {
        mouse.held &= ~bit;
        if (!mouse.held)
            ReleaseCapture();
    }
    return true;
}

static bool StepWheel (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    // The wheel reports a screen position.
    if (!OsInputReadFields(input, row, osMsg))
        return false;
    POINT point = { osMsg->x, osMsg->y };
    if (!ScreenToClient(input.window, &point))
        return false;
    osMsg->x = point.x;
    osMsg->y = point.y;
    return true;
}

static bool StepCapture (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    OsInputMouse & mouse = g_osInputMouse;
    if (!mouse.held)
        return false;
    mouse.held = 0;
    return OsInputReadFields(input, row, osMsg);
}

static bool StepMouseLeave (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    g_osInputMouse.tracking = false;
    return OsInputReadFields(input, row, osMsg);
}

static bool StepRelative (const OsInputMsg & input, const OsInputMsgRow & row, OsInputRecord * osMsg) {
    if (!g_osInputMouse.captured)
        return false;
    return OsInputReadFields(input, row, osMsg);
}

// In the order of EOsInputStep.
static const StepProc s_steps[] = {
    StepFields, StepClose, StepIme, StepImeRecord, StepDisplay, StepKey, StepFocus,
    StepMouseMove, StepButton, StepWheel, StepCapture, StepMouseLeave, StepRelative,
};
static_assert(arrsize(s_steps) == OS_INPUT_STEPS, "one step handler per step");

static bool Translate (const OsInputMsg & input, OsInputRecord * osMsg) {
    const OsInputMsgRow * row = OsInputFindMsgRow(input.message);
    return row && s_steps[row->step](input, *row, osMsg);
}

bool OsInputTranslateMessage (OsInputRecord * osMsg) {
    ASSERT(osMsg);
    OsInputMsg input;
    while (OsInputBufferRead(&input)) {
        bool yielded = Translate(input, osMsg);
        // A payload passes on only inside the record made from it.
        if (input.payload && !(yielded && osMsg->payload == input.payload))
            MemFree(input.payload);
        if (yielded)
            return true;
    }
    return false;
}

//============================================================================
// Test seams
//============================================================================
void OsInputResetForTest () {
    OsInputReleaseCursor();
    OsInputBufferReset();
    OsInputTouchReset();
    g_osInputMouse.held     = 0;
    g_osInputMouse.tracking = false;
    g_osInputMouse.lastRawX = 0;
    g_osInputMouse.lastRawY = 0;
}

unsigned OsInputHeldButtonsForTest () {
    return g_osInputMouse.held;
}

bool OsInputIsCapturedForTest () {
    return g_osInputMouse.captured;
}

bool OsInputTranslateOne (const OsInputMsg & msg, OsInputRecord * osMsg) {
    ASSERT(osMsg);
    ASSERT(!msg.payload);
    return Translate(msg, osMsg);
}
