// OsInputRaw: raw mouse input and relative mouse mode (a hidden, confined cursor).
#include "Base/Os/Win32/OsInputInt.h"

#include "Base/Rtl/Math.h"
#include "Base/Os/Win32/Win32ForTest.h"

// Absolute raw reports span this range on each axis, whatever the screen.
#define RAW_ABSOLUTE_RANGE 65535.0f

static OsInputClipCursorProc s_clipCursorForTest;

// Every confinement goes through here, so that a test hears what the input
// asks for: the system keeps one for the whole desktop, shared with every
// other program on it.
static void ConfineCursor (const RECT * rect) {
    if (s_clipCursorForTest) {
        if (rect)
            s_clipCursorForTest(true, rect->left, rect->top, rect->right, rect->bottom);
        else
            s_clipCursorForTest(false, 0, 0, 0, 0);
        return;
    }
    ClipCursor(rect);
}

// Motion travels in 16 bits; a report past them (a faulty device, a jump
// across a huge absolute range) is held at the limit instead of wrapping
// into motion the other way.
static i32 ClampMotion (float value) {
    if (value != value)
        return 0;
    if (value < -32768.0f)
        return -32768;
    if (value > 32767.0f)
        return 32767;
    return (i32)value;
}

static i32 ClampMotion (LONG value) {
    return value < -32768 ? -32768 : value > 32767 ? 32767 : (i32)value;
}

//============================================================================
// Screen size
//============================================================================
void OsInputEnsureScreenSize () {
    OsInputMouse & mouse = g_osInputMouse;
    if (mouse.screenWidth <= 0 || mouse.screenHeight <= 0) {
        mouse.screenWidth  = GetSystemMetrics(SM_CXSCREEN);
        mouse.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    }
}

void OsInputRegisterRawMouse () {
    g_osInputMouse.screenWidth  = GetSystemMetrics(SM_CXSCREEN);
    g_osInputMouse.screenHeight = GetSystemMetrics(SM_CYSCREEN);

    RAWINPUTDEVICE device = {};
    device.usUsagePage    = 1;     // generic desktop
    device.usUsage        = 2;     // mouse
    RegisterRawInputDevices(&device, 1, sizeof(device));
}

//============================================================================
// Raw reports
//============================================================================
bool OsInputRawDecode (const void * data, unsigned bytes, i32 * dx, i32 * dy) {
    if (!data || bytes < offsetof(RAWINPUT, data) + sizeof(RAWMOUSE))
        return false;
    RAWINPUT input;
    memcpy(&input, data, offsetof(RAWINPUT, data) + sizeof(RAWMOUSE));
    if (input.header.dwType != RIM_TYPEMOUSE)
        return false;

    const RAWMOUSE & report = input.data.mouse;
    if (report.usFlags & MOUSE_MOVE_ABSOLUTE) {
        OsInputMouse & mouse = g_osInputMouse;
        OsInputEnsureScreenSize();
        Vec2 delta  = { (float)report.lLastX - (float)mouse.lastRawX, (float)report.lLastY - (float)mouse.lastRawY };
        Vec2 screen = { (float)mouse.screenWidth, (float)mouse.screenHeight };
        Vec2 range  = { RAW_ABSOLUTE_RANGE, RAW_ABSOLUTE_RANGE };
        Vec2 moved  = Vec2Round(Vec2MulComponents(Vec2DivComponents(delta, range), screen));
        *dx            = ClampMotion(moved.x);
        *dy            = ClampMotion(moved.y);
        mouse.lastRawX = report.lLastX;
        mouse.lastRawY = report.lLastY;
    }
    else {
        *dx = ClampMotion(report.lLastX);
        *dy = ClampMotion(report.lLastY);
    }
    return true;
}

void OsInputRawRewrite (OsInputMsg * msg, HRAWINPUT rawInput) {
    UINT size = 0;
    if (GetRawInputData(rawInput, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || !size)
        return;

    // Mouse reports are small; anything that would not fit is not one.
    union {
        RAWINPUT input;
        u8       bytes[2 * sizeof(RAWINPUT)];
    } buffer;
    if (size > sizeof(buffer))
        return;
    if (GetRawInputData(rawInput, RID_INPUT, &buffer, &size, sizeof(RAWINPUTHEADER)) != size)
        return;

    i32 dx, dy;
    if (!OsInputRawDecode(&buffer, size, &dx, &dy))
        return;
    msg->message = OS_INPUT_MSG_MOUSE_RELATIVE;
    msg->lParam  = ((u32)dy & 0xFFFF) << 16 | ((u32)dx & 0xFFFF);
}

//============================================================================
// Relative mouse mode
//============================================================================
bool OsInputUpdateCursor () {
    OsInputMouse & mouse = g_osInputMouse;
    if (mouse.captured)
        return true;

    HWND focus = GetFocus();
    if (!focus || focus != GetForegroundWindow())
        return false;
    if (!GetCursorPos(&mouse.saved))
        return false;

    ShowCursor(FALSE);
    RECT  client;
    POINT topLeft = {}, bottomRight = {};
    if (GetClientRect(focus, &client)) {
        topLeft     = { client.left, client.top };
        bottomRight = { client.right, client.bottom };
        ClientToScreen(focus, &topLeft);
        ClientToScreen(focus, &bottomRight);
        RECT confine = { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
        ConfineCursor(&confine);
    }

    // The next absolute report then moves from where the cursor really is.
    POINT position;
    OsInputEnsureScreenSize();
    if (GetCursorPos(&position) && mouse.screenWidth > 0 && mouse.screenHeight > 0) {
        Vec2 screen = { (float)mouse.screenWidth, (float)mouse.screenHeight };
        Vec2 range  = { RAW_ABSOLUTE_RANGE, RAW_ABSOLUTE_RANGE };
        Vec2 point  = { (float)position.x, (float)position.y };
        Vec2 raw    = Vec2Round(Vec2MulComponents(Vec2DivComponents(point, screen), range));
        mouse.lastRawX = (int)raw.x;
        mouse.lastRawY = (int)raw.y;
    }

    mouse.captured = true;
    return true;
}

void OsInputReleaseCursor () {
    OsInputMouse & mouse = g_osInputMouse;
    if (!mouse.captured)
        return;
    SetCursorPos(mouse.saved.x, mouse.saved.y);
    mouse.captured = false;
    ConfineCursor(nullptr);
    ShowCursor(TRUE);
}

//============================================================================
// Test seams
//============================================================================
void OsInputSetScreenSizeForTest (int width, int height) {
    g_osInputMouse.screenWidth  = width;
    g_osInputMouse.screenHeight = height;
}

void OsInputSetLastRawForTest (int x, int y) {
    g_osInputMouse.lastRawX = x;
    g_osInputMouse.lastRawY = y;
}

void OsInputGetLastRawForTest (int * x, int * y) {
    *x = g_osInputMouse.lastRawX;
    *y = g_osInputMouse.lastRawY;
}

void OsInputSetClipCursorForTest (OsInputClipCursorProc proc) {
    s_clipCursorForTest = proc;
}
