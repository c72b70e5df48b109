// OsInputWnd: the game window's message pump, its window-procedure hook, and the translation of queued messages into input records.
#include "Base/Os/Win32/OsInputInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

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
//============================================================================
static i32 LowSigned (u32 value) {
    return (i16)(value & 0xFFFF);
}

static i32 HighSigned (u32 value) {
    return (i16)(value >> 16);
}

static void SetRecord (OsInputRecord * osMsg, u32 type, i32 x, i32 y, i32 value, i32 flag) {
    osMsg->type    = type;
    osMsg->x       = x;
    osMsg->y       = y;
    osMsg->value   = value;
    osMsg->flag    = flag;
    osMsg->payload = nullptr;
}

static bool TranslateChar (const OsInputMsg & input, u32 type, OsInputRecord * osMsg) {
    // Control characters are keys, not text; a value past 16 bits is no
    // UTF-16 unit and would arrive cut to another character.
    if (input.wParam < 32 || input.wParam == 127 || input.wParam > 0xFFFF)
        return false;
    SetRecord(osMsg, type, 0, 0, (i32)input.wParam, (input.lParam >> 30) & 1);
    return true;
}

static bool TranslateButton (const OsInputMsg & input, unsigned button, bool down, bool doubleClick,
                             OsInputRecord * osMsg) {
    OsInputMouse & mouse = g_osInputMouse;
    if (down) {
        if (!mouse.held)
            SetCapture(input.window);
        mouse.held |= 1u << button;
    }
    else {
        mouse.held &= ~(1u << button);
        if (!mouse.held)
            ReleaseCapture();
    }
    SetRecord(osMsg, down ? OS_INPUT_BUTTON_DOWN : OS_INPUT_BUTTON_UP, LowSigned(input.lParam),
              HighSigned(input.lParam), (i32)button, doubleClick ? 1 : 0);
    return true;
}

static unsigned ExtraButton (const OsInputMsg & input) {
    return (input.wParam >> 16) == XBUTTON1 ? OS_INPUT_BUTTON_X1 : OS_INPUT_BUTTON_X2;
}

static bool Translate (const OsInputMsg & input, OsInputRecord * osMsg) {
    OsInputMouse &          mouse = g_osInputMouse;
    const OsInputImeHooks * hooks = g_osInputImeHooks;

    switch (input.message) {
        case WM_CLOSE:
            DestroyWindow(input.window);
            return false;

        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
        case OS_INPUT_MSG_IME_READING:
            return hooks && hooks->translate && hooks->translate(input, osMsg);

        case WM_DISPLAYCHANGE:
            mouse.screenWidth  = (int)(input.lParam & 0xFFFF);
            mouse.screenHeight = (int)(input.lParam >> 16);
            return false;

        case WM_CHAR:
            return TranslateChar(input, OS_INPUT_CHAR, osMsg);
        case OS_INPUT_MSG_IME_CHAR:
            return TranslateChar(input, OS_INPUT_IME_CHAR, osMsg);

        case WM_DEVICECHANGE:
            if (input.wParam != DBT_DEVICEARRIVAL && input.wParam != DBT_DEVICEREMOVECOMPLETE)
                return false;
            SetRecord(osMsg, OS_INPUT_DEVICE_CHANGE, 0, 0, input.wParam == DBT_DEVICEARRIVAL, 0);
            return true;

        case OS_INPUT_MSG_GRAPHICS_RESET_NEEDED:
            SetRecord(osMsg, OS_INPUT_GRAPHICS_RESET_NEEDED, 0, 0, 0, 0);
            return true;
        case OS_INPUT_MSG_GRAPHICS_RESET_DONE:
            SetRecord(osMsg, OS_INPUT_GRAPHICS_RESET_DONE, 0, 0, 0, 0);
            return true;

        case WM_DPICHANGED:
            SetRecord(osMsg, OS_INPUT_DPI_CHANGED, (i32)(input.wParam & 0xFFFF), (i32)(input.wParam >> 16), 0, 0);
            return true;

        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            int key = OsInputKeyFromMessage(input.message, input.wParam, input.lParam);
            if (key < 0)
                return false;
            bool down = input.message == WM_KEYDOWN || input.message == WM_SYSKEYDOWN;
            SetRecord(osMsg, down ? OS_INPUT_KEY_DOWN : OS_INPUT_KEY_UP, 0, 0, key, (input.lParam >> 30) & 1);
            return true;
        }

        case WM_KILLFOCUS:
            if (hooks && hooks->focusChanged)
                hooks->focusChanged(false);
            SetRecord(osMsg, OS_INPUT_FOCUS_LOST, 0, 0, 0, 0);
            return true;
        case WM_SETFOCUS:
            if (hooks && hooks->focusChanged)
                hooks->focusChanged(true);
            SetRecord(osMsg, OS_INPUT_FOCUS_GAINED, 0, 0, 0, 0);
            return true;

        case WM_MOUSEMOVE:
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
            SetRecord(osMsg, OS_INPUT_MOUSE_MOVE, LowSigned(input.lParam), HighSigned(input.lParam), 0, 0);
            return true;

        case WM_LBUTTONDOWN:   return TranslateButton(input, OS_INPUT_BUTTON_LEFT, true, false, osMsg);
        case WM_LBUTTONDBLCLK: return TranslateButton(input, OS_INPUT_BUTTON_LEFT, true, true, osMsg);
        case WM_LBUTTONUP:     return TranslateButton(input, OS_INPUT_BUTTON_LEFT, false, false, osMsg);
        case WM_MBUTTONDOWN:   return TranslateButton(input, OS_INPUT_BUTTON_MIDDLE, true, false, osMsg);
        case WM_MBUTTONDBLCLK: return TranslateButton(input, OS_INPUT_BUTTON_MIDDLE, true, true, osMsg);
        case WM_MBUTTONUP:     return TranslateButton(input, OS_INPUT_BUTTON_MIDDLE, false, false, osMsg);
        case WM_RBUTTONDOWN:   return TranslateButton(input, OS_INPUT_BUTTON_RIGHT, true, false, osMsg);
        case WM_RBUTTONDBLCLK: return TranslateButton(input, OS_INPUT_BUTTON_RIGHT, true, true, osMsg);
        case WM_RBUTTONUP:     return TranslateButton(input, OS_INPUT_BUTTON_RIGHT, false, false, osMsg);
        case WM_XBUTTONDOWN:   return TranslateButton(input, ExtraButton(input), true, false, osMsg);
        case WM_XBUTTONDBLCLK: return TranslateButton(input, ExtraButton(input), true, true, osMsg);
        case WM_XBUTTONUP:     return TranslateButton(input, ExtraButton(input), false, false, osMsg);

        case WM_MOUSEWHEEL: {
            POINT point = { LowSigned(input.lParam), HighSigned(input.lParam) };
            if (!ScreenToClient(input.window, &point))
                return false;
            SetRecord(osMsg, OS_INPUT_WHEEL, point.x, point.y, HighSigned(input.wParam), 0);
            return true;
        }

        case WM_CAPTURECHANGED:
            if (!mouse.held)
                return false;
            mouse.held = 0;
            SetRecord(osMsg, OS_INPUT_CAPTURE_LOST, 0, 0, 0, 0);
            return true;

        case WM_MOUSELEAVE:
            mouse.tracking = false;
            SetRecord(osMsg, OS_INPUT_MOUSE_LEAVE, 0, 0, 0, 0);
            return true;

        case WM_MOVE:
            SetRecord(osMsg, OS_INPUT_WINDOW_MOVED, LowSigned(input.lParam), HighSigned(input.lParam), 0, 0);
            return true;
        case WM_ACTIVATEAPP:
            SetRecord(osMsg, OS_INPUT_APP_ACTIVATE, 0, 0, (i32)input.wParam, 0);
            return true;
        case WM_ACTIVATE:
            SetRecord(osMsg, OS_INPUT_WINDOW_ACTIVATE, 0, 0, (input.wParam & 0xFFFF) != 0, 0);
            return true;
        case WM_SIZE:
            SetRecord(osMsg, OS_INPUT_WINDOW_SIZE, LowSigned(input.lParam), HighSigned(input.lParam), 0, 0);
            return true;
        case WM_TIMER:
            SetRecord(osMsg, OS_INPUT_TIMER, 0, 0, 0, 0);
            return true;

        case OS_INPUT_MSG_MOUSE_RELATIVE:
            if (!mouse.captured)
                return false;
            SetRecord(osMsg, OS_INPUT_MOUSE_RELATIVE, LowSigned(input.lParam), HighSigned(input.lParam), 0, 0);
            return true;

        case OS_INPUT_MSG_TOUCH_DOWN:
        case OS_INPUT_MSG_TOUCH_UP:
        case OS_INPUT_MSG_TOUCH_MOVE: {
            // Slots are bit positions downstream; a message from elsewhere
            // naming a slot past them is not ours.
            if (input.wParam >= OS_INPUT_MAX_TOUCHES)
                return false;
            u32 type = input.message == OS_INPUT_MSG_TOUCH_DOWN ? OS_INPUT_TOUCH_DOWN
                     : input.message == OS_INPUT_MSG_TOUCH_UP   ? OS_INPUT_TOUCH_UP
                                                                : OS_INPUT_TOUCH_MOVE;
            SetRecord(osMsg, type, LowSigned(input.lParam), HighSigned(input.lParam), (i32)input.wParam, 0);
            return true;
        }

        default:
            if (input.message >= OS_INPUT_MSG_IME_FIRST && input.message <= OS_INPUT_MSG_IME_LAST)
                return hooks && hooks->translateRecord && hooks->translateRecord(input, osMsg);
            return false;
    }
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
