// OsInputTest: tests of window messages to a real window becoming input records.
// Buffer lifetime, capture, raw and touch decoding, providers.
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Os/Win32/OsInputTable.h"

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// Sent to the test window: the procedure changes the x87 precision, as a
// careless driver would during dispatch.
#define MSG_CHANGE_PRECISION (WM_APP + 0x100)

LRESULT CALLBACK TestWndProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_CHANGE_PRECISION) {
        FpuSetPrecision(FpuGetPrecision() == 0x300 ? 0x200 : 0x300);
        return 0;
    }
    if (OsInputWndProc(window, message, wParam, lParam))
        return 0;
    switch (message) {
        // Kept from the default procedure as the game window keeps them:
        // Alt+F4 would close the window, WM_CLOSE destroy it at once.
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_CLOSE:
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateTestWindow () {
    static ATOM s_class;
    if (!s_class) {
        WNDCLASSW wc     = {};
        wc.style         = CS_DBLCLKS;
        wc.lpfnWndProc   = TestWndProc;
        wc.hInstance     = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VdInputTest";
        s_class          = RegisterClassW(&wc);
    }
    // Not shown: under Wine without a window manager a shown window takes
    // seconds to go away, and nothing here needs it on the screen.
    return CreateWindowExW(0, L"VdInputTest", L"input", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

void PumpAll () {
    bool quit = false;
    while (OsInputPoll(&quit) && !quit) {}
}

std::vector<OsInputRecord> Drain () {
    std::vector<OsInputRecord> records;
    OsInputRecord record;
    while (OsInputTranslateMessage(&record))
        records.push_back(record);
    return records;
}

// Records of the types a test is about; a real window also sees painting,
// activation and the like.
std::vector<OsInputRecord> DrainTypes (std::initializer_list<u32> types) {
    std::vector<OsInputRecord> records;
    for (const OsInputRecord & record : Drain()) {
        for (u32 type : types) {
            if (record.type == type)
                records.push_back(record);
        }
    }
    return records;
}

LPARAM KeyLParam (unsigned scanCode, bool extended, bool repeat = false) {
    return (LPARAM)(1 | scanCode << 16 | (extended ? 1u << 24 : 0) | (repeat ? 1u << 30 : 0));
}

LPARAM Point (int x, int y) {
    return (LPARAM)(u32)((u32)(u16)(i16)y << 16 | (u16)(i16)x);
}

OsInputMsg Msg (HWND window, u32 message, u32 wParam, u32 lParam, void * payload = nullptr) {
    OsInputMsg msg;
    msg.window  = window;
    msg.message = message;
    msg.wParam  = wParam;
    msg.lParam  = lParam;
    msg.payload = payload;
    return msg;
}

// What the input last asked of the cursor's confinement. The desktop keeps
// one for all its programs, and the suite's other programs set it free while
// a test runs: it is heard here instead of read back.
struct OsInputClip {
    int  calls;
    bool confined;
    RECT rect;
};
OsInputClip osInputClip;

void OsInputHearClip (bool confined, int left, int top, int right, int bottom) {
    ++osInputClip.calls;
    osInputClip.confined = confined;
    osInputClip.rect     = { left, top, right, bottom };
}

class OsInput : public ::testing::Test {
protected:
    HWND m_window = nullptr;

    void SetUp () override {
        m_window = CreateTestWindow();
        ASSERT_TRUE(m_window);
        SetForegroundWindow(m_window);
        SetFocus(m_window);
        PumpAll();
        OsInputResetForTest();
        osInputClip = {};
        OsInputSetClipCursorForTest(OsInputHearClip);
    }

    void TearDown () override {
        OsInputResetForTest();
        OsInputSetImeHooks(nullptr);
        if (IsWindow(m_window))
            DestroyWindow(m_window);
        PumpAll();
        OsInputResetForTest();
        OsInputSetClipCursorForTest(nullptr);
    }

    // One message through the window procedure, then its record (or none).
    std::vector<OsInputRecord> Send (UINT message, WPARAM wParam, LPARAM lParam) {
        SendMessageW(m_window, message, wParam, lParam);
        return Drain();
    }
};

} // namespace

//============================================================================
// Keys
//============================================================================
TEST(OsInputKeys, TablesSortedAndComplete) {
    const OsInputKeyEntry * byVKey = OsInputKeyTableByVKey();
    const OsInputKeyEntry * byKey  = OsInputKeyTableByKey();
    bool produced[OS_INPUT_KEYS] = {};
    for (unsigned i = 0; i < OS_INPUT_KEY_TABLE_SIZE; ++i) {
        if (i) {
            EXPECT_LT(byVKey[i - 1].vKey, byVKey[i].vKey) << "virtual keys are unique and ascending at " << i;
            EXPECT_LE(byKey[i - 1].key, byKey[i].key) << i;
        }
        ASSERT_LT(byKey[i].key, (u32)OS_INPUT_KEYS);
        produced[byKey[i].key] = true;
    }
    for (unsigned key = 0; key < OS_INPUT_KEYS; ++key) {
        bool gap = key == KEY_PRINTSCREEN || key == KEY_UNKNOWN || (key >= 44 && key <= 47) ||
                   (key >= 58 && key <= 64) || (key >= 107 && key <= 111);
        EXPECT_EQ(!gap, produced[key]) << "key " << key;
    }
}

TEST_F(OsInput, KeyMessages) {
    struct Case {
        UINT     message;
        WPARAM   wParam;
        unsigned scanCode;
        bool     extended;
        int      type;      // -1: no record
        int      key;
    } cases[] = {
        { WM_KEYDOWN,    'A',        0x1E, false, OS_INPUT_KEY_DOWN, KEY_A },
        { WM_KEYUP,      'A',        0x1E, false, OS_INPUT_KEY_UP,   KEY_A },
        { WM_KEYDOWN,    VK_MENU,    0x38, false, OS_INPUT_KEY_DOWN, KEY_ALT },
        { WM_KEYDOWN,    VK_MENU,    0x38, true,  OS_INPUT_KEY_DOWN, KEY_RALT },
        { WM_KEYDOWN,    VK_CONTROL, 0x1D, false, OS_INPUT_KEY_DOWN, KEY_CONTROL },
        { WM_KEYDOWN,    VK_CONTROL, 0x1D, true,  OS_INPUT_KEY_DOWN, KEY_RCONTROL },
        { WM_KEYDOWN,    VK_SHIFT,   0x2A, false, OS_INPUT_KEY_DOWN, KEY_SHIFT },
        { WM_KEYDOWN,    VK_SHIFT,   0x36, false, OS_INPUT_KEY_DOWN, KEY_SHIFT },
        // Keypad 7 with Num Lock off arrives as Home without the extended flag.
        { WM_KEYDOWN,    VK_HOME,    0x47, false, OS_INPUT_KEY_DOWN, KEY_PAD_0 + 7 },
        { WM_KEYDOWN,    VK_HOME,    0x47, true,  OS_INPUT_KEY_DOWN, KEY_HOME },
        { WM_KEYDOWN,    VK_DELETE,  0x53, true,  OS_INPUT_KEY_DOWN, KEY_DELETE },
        { WM_KEYDOWN,    VK_DELETE,  0x53, false, OS_INPUT_KEY_DOWN, KEY_PAD_DECIMAL },
        { WM_KEYDOWN,    VK_RETURN,  0x1C, false, OS_INPUT_KEY_DOWN, KEY_ENTER },
        { WM_KEYDOWN,    VK_RETURN,  0x1C, true,  OS_INPUT_KEY_DOWN, KEY_PAD_ENTER },
        { WM_KEYDOWN,    VK_OEM_2,   0x35, false, OS_INPUT_KEY_DOWN, KEY_SLASH },
        { WM_KEYDOWN,    VK_DIVIDE,  0x35, true,  OS_INPUT_KEY_DOWN, KEY_PAD_DIVIDE },
        { WM_KEYDOWN,    VK_F1,      0x3B, false, OS_INPUT_KEY_DOWN, KEY_F1 },
        { WM_KEYDOWN,    '0',        0x0B, false, OS_INPUT_KEY_DOWN, KEY_0 },
        { WM_KEYDOWN,    VK_OEM_7,   0x28, false, OS_INPUT_KEY_DOWN, KEY_APOSTROPHE },
        // The layout's own virtual key does not matter, only the scan code.
        { WM_KEYDOWN,    'Q',        0x1E, false, OS_INPUT_KEY_DOWN, KEY_A },
        // Print Screen comes from wParam alone.
        { WM_KEYDOWN,    VK_SNAPSHOT, 0x00, false, OS_INPUT_KEY_DOWN, KEY_PRINTSCREEN },
        { WM_SYSKEYUP,   VK_SNAPSHOT, 0x37, true,  OS_INPUT_KEY_UP,   KEY_PRINTSCREEN },
        // No scan code: a key not in the table.
        { WM_KEYDOWN,    VK_F24,     0x00, false, OS_INPUT_KEY_DOWN, KEY_UNKNOWN },
        // Alt+F4 and Alt+Enter stay with the system; their key-ups do not.
        { WM_SYSKEYDOWN, VK_F4,      0x3E, false, -1, 0 },
        { WM_SYSKEYUP,   VK_F4,      0x3E, false, OS_INPUT_KEY_UP,   KEY_F4 },
        { WM_SYSKEYDOWN, VK_RETURN,  0x1C, false, -1, 0 },
        { WM_SYSKEYUP,   VK_RETURN,  0x1C, false, OS_INPUT_KEY_UP,   KEY_ENTER },
        { WM_SYSKEYDOWN, VK_RETURN,  0x1C, true,  OS_INPUT_KEY_DOWN, KEY_PAD_ENTER },
        { WM_SYSKEYDOWN, 'X',        0x2D, false, OS_INPUT_KEY_DOWN, KEY_A + 23 },
        // Keys the input method takes.
        { WM_KEYDOWN,    VK_PROCESSKEY, 0x1E, false, -1, 0 },
    };
    for (const Case & c : cases) {
        std::vector<OsInputRecord> records = Send(c.message, c.wParam, KeyLParam(c.scanCode, c.extended));
        SCOPED_TRACE(::testing::Message() << std::hex << "message " << c.message << " wParam " << c.wParam << " scan "
                                          << c.scanCode << (c.extended ? " extended" : ""));
        if (c.type < 0) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ((u32)c.type, records[0].type);
        EXPECT_EQ(c.key, records[0].value);
        EXPECT_EQ(0, records[0].flag);
    }

    // The repeat bit travels as the flag.
    std::vector<OsInputRecord> records = Send(WM_KEYDOWN, 'A', KeyLParam(0x1E, false, true));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(1, records[0].flag);
}

TEST(OsInputKeys, KeyNamesInCurrentLayout) {
    // The test display runs a US layout.
    EXPECT_EQ(L'A', OsKeyMapUs(KEY_A));
    EXPECT_EQ(L'0' + 5, OsKeyMapUs(KEY_0 + 5));
    EXPECT_EQ(L'\'', OsKeyMapUs(KEY_APOSTROPHE));
    EXPECT_EQ(L' ', OsKeyMapUs(KEY_SPACE));
    EXPECT_EQ(0, OsKeyMapUs(KEY_PRINTSCREEN));
    EXPECT_EQ(0, OsKeyMapUs(KEY_UNKNOWN));
    EXPECT_EQ(0, OsKeyMapUs(50 - 5));    // a gap in the codes
    EXPECT_EQ(0, OsKeyMapUs(100000));
}

TEST(OsInputKeys, AsyncQueryReadsTheKeyAsked) {
    // One key down at a time: only the code asked for it answers down.
    struct Case { unsigned key; WORD vKey; } cases[] = {
        { KEY_ALT, VK_MENU }, { KEY_CONTROL, VK_CONTROL }, { KEY_SHIFT, VK_SHIFT },
        { KEY_SPACE, VK_SPACE }, { KEY_RIGHT, VK_RIGHT },
    };
    for (const Case & pressed : cases) {
        INPUT input  = {};
        input.type   = INPUT_KEYBOARD;
        input.ki.wVk = pressed.vKey;
        ASSERT_EQ(1u, SendInput(1, &input, sizeof(input)));
        bool down[arrsize(cases)];
        for (size_t i = 0; i < arrsize(cases); ++i)
            down[i] = OsInputIsModifierDownAsync(cases[i].key);
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        ASSERT_EQ(1u, SendInput(1, &input, sizeof(input)));
        for (size_t i = 0; i < arrsize(cases); ++i)
            EXPECT_EQ(&cases[i] == &pressed, down[i]) << "pressed " << pressed.key << ", asked " << cases[i].key;
    }
}

TEST(OsInputKeys, ThreadStateQueriesReadShiftAndCapsLock) {
    BYTE saved[256];
    ASSERT_TRUE(GetKeyboardState(saved));
    BYTE state[256];
    memcpy(state, saved, sizeof(state));
    state[VK_SHIFT]   = 0x80;   // held
    state[VK_CAPITAL] = 0x01;   // toggled on, not held
    ASSERT_TRUE(SetKeyboardState(state));
    bool shiftDown = OsInputIsModifierDown(KEY_SHIFT);
    bool capsOn    = OsInputIsCapsLockOn(KEY_CAPSLOCK);
    state[VK_SHIFT]   = 0x00;
    state[VK_CAPITAL] = 0x80;   // held, but toggled off
    ASSERT_TRUE(SetKeyboardState(state));
    bool shiftStillDown = OsInputIsModifierDown(KEY_SHIFT);
    bool capsStillOn    = OsInputIsCapsLockOn(KEY_CAPSLOCK);
    SetKeyboardState(saved);
    EXPECT_TRUE(shiftDown);
    EXPECT_TRUE(capsOn);
    EXPECT_FALSE(shiftStillDown);
    EXPECT_FALSE(capsStillOn);
}

TEST(OsInputKeys, KeyStateQueriesAcceptOnlyTheirKeys) {
    EXPECT_ASSERTION(OsInputIsModifierDownAsync(KEY_A), "No valid case for switch variable 'key'");
    EXPECT_ASSERTION(OsInputIsModifierDown(KEY_CONTROL), "No valid case for switch variable 'key'");
    EXPECT_ASSERTION(OsInputIsCapsLockOn(KEY_SHIFT), "No valid case for switch variable 'key'");
}

TEST(OsInputKeys, AsyncStateFollowsInjectedKeys) {
    INPUT input      = {};
    input.type       = INPUT_KEYBOARD;
    input.ki.wVk     = VK_SHIFT;
    ASSERT_EQ(1u, SendInput(1, &input, sizeof(input)));
    bool down        = OsInputIsModifierDownAsync(KEY_SHIFT);
    bool controlDown = OsInputIsModifierDownAsync(KEY_CONTROL);
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(1u, SendInput(1, &input, sizeof(input)));
    EXPECT_TRUE(down);
    EXPECT_FALSE(controlDown);
    EXPECT_FALSE(OsInputIsModifierDownAsync(KEY_SHIFT));
}

TEST(OsInputKeys, KeyOfAnotherMessageIsAProgrammingError) {
    EXPECT_ASSERTION(OsInputKeyFromMessage(WM_CHAR, 'A', 0x1E0001), "No valid case for switch variable 'input.message'");
}

TEST(OsInputTable, FindsListedMessagesOnly) {
    // The ends of the table and rows inside it; the bisection must reach each.
    for (u32 message : { (u32)WM_MOVE, (u32)WM_CLOSE, (u32)WM_CHAR, (u32)WM_MOUSEMOVE, (u32)WM_XBUTTONDBLCLK,
                         (u32)WM_DPICHANGED, (u32)OS_INPUT_MSG_IME_FIRST + 3, (u32)OS_INPUT_MSG_TOUCH_MOVE }) {
        const OsInputMsgRow * row = OsInputFindMsgRow(message);
        ASSERT_NE(nullptr, row) << std::hex << message;
        EXPECT_EQ(message, row->message);
    }
    // Before the first row, between rows, past the last.
    for (u32 message : { 0u, 2u, (u32)WM_PAINT, (u32)WM_SYSCHAR, (u32)WM_NCHITTEST, 0x800Fu, 0xFFFFFFFFu })
        EXPECT_EQ(nullptr, OsInputFindMsgRow(message)) << std::hex << message;
}

//============================================================================
// Characters and window messages
//============================================================================
TEST_F(OsInput, Characters) {
    struct Case { UINT message; WPARAM wParam; LPARAM lParam; int type; } cases[] = {
        { WM_CHAR, 'a', 1, OS_INPUT_CHAR },
        { WM_CHAR, ' ', 1, OS_INPUT_CHAR },
        { WM_CHAR, 0x416, 1, OS_INPUT_CHAR },
        { WM_CHAR, 0xFFFF, 1, OS_INPUT_CHAR },
        { WM_CHAR, 31, 1, -1 },
        { WM_CHAR, 8, 1, -1 },
        { WM_CHAR, 127, 1, -1 },
        // Not a UTF-16 unit: cut to 16 bits it would be another character.
        { WM_CHAR, 0x10041, 1, -1 },
        { OS_INPUT_MSG_IME_CHAR, 0x4E2D, 1, OS_INPUT_IME_CHAR },
        { OS_INPUT_MSG_IME_CHAR, 27, 1, -1 },
    };
    for (const Case & c : cases) {
        std::vector<OsInputRecord> records = Send(c.message, c.wParam, c.lParam);
        SCOPED_TRACE(::testing::Message() << std::hex << c.message << " " << c.wParam);
        if (c.type < 0) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ((u32)c.type, records[0].type);
        EXPECT_EQ((i32)c.wParam, records[0].value);
        EXPECT_EQ(0, records[0].flag);
    }
    std::vector<OsInputRecord> records = Send(WM_CHAR, 'a', 1 | 1 << 30);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(1, records[0].flag);
}

TEST_F(OsInput, PumpKeepsCharactersOutsideTheAnsiCodePage) {
    // Cyrillic, Greek and CJK: none is in code page 1252.
    const wchar_t text[] = { 0x416, 0x3A9, 0x4E2D, L'z' };
    for (wchar_t c : text)
        PostMessageW(m_window, WM_CHAR, c, 1);
    PumpAll();
    std::vector<OsInputRecord> records = DrainTypes({ OS_INPUT_CHAR });
    ASSERT_EQ(arrsize(text), records.size());
    for (size_t i = 0; i < arrsize(text); ++i)
        EXPECT_EQ((i32)text[i], records[i].value) << i;
}

TEST_F(OsInput, WindowMessages) {
    struct Case {
        UINT   message;
        WPARAM wParam;
        LPARAM lParam;
        int    type;
        i32    x, y, value;
    } cases[] = {
        { WM_DEVICECHANGE, 0x8000, 0, OS_INPUT_DEVICE_CHANGE, 0, 0, 1 },
        { WM_DEVICECHANGE, 0x8004, 0, OS_INPUT_DEVICE_CHANGE, 0, 0, 0 },
        { WM_DEVICECHANGE, 0x0007, 0, -1, 0, 0, 0 },
        { OS_INPUT_MSG_GRAPHICS_RESET_NEEDED, 0, 0, OS_INPUT_GRAPHICS_RESET_NEEDED, 0, 0, 0 },
        { OS_INPUT_MSG_GRAPHICS_RESET_DONE, 0, 0, OS_INPUT_GRAPHICS_RESET_DONE, 0, 0, 0 },
        { WM_DPICHANGED, 96 | 120 << 16, 0, OS_INPUT_DPI_CHANGED, 96, 120, 0 },
        { WM_MOVE, 0, Point(-20, 30), OS_INPUT_WINDOW_MOVED, -20, 30, 0 },
        { WM_SIZE, 0, Point(640, 480), OS_INPUT_WINDOW_SIZE, 640, 480, 0 },
        { WM_ACTIVATEAPP, 1, 0, OS_INPUT_APP_ACTIVATE, 0, 0, 1 },
        { WM_ACTIVATEAPP, 0, 0, OS_INPUT_APP_ACTIVATE, 0, 0, 0 },
        { WM_ACTIVATE, WA_CLICKACTIVE, 0, OS_INPUT_WINDOW_ACTIVATE, 0, 0, 1 },
        // Minimised and inactive: only the low half counts.
        { WM_ACTIVATE, 0x10000, 0, OS_INPUT_WINDOW_ACTIVATE, 0, 0, 0 },
        { WM_TIMER, 7, 0, OS_INPUT_TIMER, 0, 0, 0 },
        { WM_MOUSELEAVE, 0, 0, OS_INPUT_MOUSE_LEAVE, 0, 0, 0 },
        { WM_PAINT, 0, 0, -1, 0, 0, 0 },
        { WM_DISPLAYCHANGE, 32, Point(1024, 768), -1, 0, 0, 0 },
        { WM_NULL, 0, 0, -1, 0, 0, 0 },
        // Relative motion only counts in relative mouse mode.
        { OS_INPUT_MSG_MOUSE_RELATIVE, 0, Point(3, 4), -1, 0, 0, 0 },
    };
    for (const Case & c : cases) {
        // The procedure's step alone: the default procedure would act on
        // activation messages and queue more.
        EXPECT_FALSE(OsInputWndProc(m_window, c.message, c.wParam, c.lParam));
        std::vector<OsInputRecord> records = Drain();
        SCOPED_TRACE(::testing::Message() << std::hex << "message " << c.message << " wParam " << c.wParam);
        if (c.type < 0) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ((u32)c.type, records[0].type);
        EXPECT_EQ(c.x, records[0].x);
        EXPECT_EQ(c.y, records[0].y);
        EXPECT_EQ(c.value, records[0].value);
    }
}

TEST_F(OsInput, FocusRecordsFromTheRealWindow) {
    SetFocus(nullptr);
    SetFocus(m_window);
    PumpAll();
    std::vector<OsInputRecord> records = DrainTypes({ OS_INPUT_FOCUS_LOST, OS_INPUT_FOCUS_GAINED });
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ((u32)OS_INPUT_FOCUS_LOST, records[0].type);
    EXPECT_EQ((u32)OS_INPUT_FOCUS_GAINED, records[1].type);
}

TEST_F(OsInput, PumpReportsQuitAndKeepsThePrecision) {
    unsigned before = FpuGetPrecision();
    PostMessageW(m_window, MSG_CHANGE_PRECISION, 0, 0);
    PumpAll();
    EXPECT_EQ(before, FpuGetPrecision());

    unsigned previous = FpuSetPrecision(0x200);
    EXPECT_EQ(before, previous);
    EXPECT_EQ(0x200u, FpuGetPrecision());
    EXPECT_EQ(0x200u, FpuSetPrecision(before));
    EXPECT_EQ(before, FpuGetPrecision());

    PostQuitMessage(3);
    bool quit = false;
    while (!quit && OsInputPoll(&quit)) {}
    EXPECT_TRUE(quit);
}

//============================================================================
// Mouse
//============================================================================
TEST_F(OsInput, ButtonsTakeAndReleaseCapture) {
    std::vector<OsInputRecord> r = Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 20));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_BUTTON_DOWN, r[0].type);
    EXPECT_EQ(10, r[0].x);
    EXPECT_EQ(20, r[0].y);
    EXPECT_EQ(OS_INPUT_BUTTON_LEFT, r[0].value);
    EXPECT_EQ(0, r[0].flag);
    EXPECT_EQ(m_window, GetCapture());

    // A second button while one is held: no new capture, so no capture-change
    // message; the right button's bit joins.
    r = Send(WM_RBUTTONDOWN, MK_RBUTTON, Point(-5, 7));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(OS_INPUT_BUTTON_RIGHT, r[0].value);
    EXPECT_EQ(-5, r[0].x);
    EXPECT_EQ(0x5u, OsInputHeldButtonsForTest());

    r = Send(WM_LBUTTONUP, 0, Point(11, 21));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_BUTTON_UP, r[0].type);
    EXPECT_EQ(OS_INPUT_BUTTON_LEFT, r[0].value);
    EXPECT_EQ(m_window, GetCapture()) << "the right button is still held";

    // The last release lets the capture go; the resulting capture change
    // finds no button held and yields nothing.
    r = Send(WM_RBUTTONUP, 0, Point(12, 22));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(OS_INPUT_BUTTON_RIGHT, r[0].value);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(0u, OsInputHeldButtonsForTest());
    EXPECT_TRUE(Drain().empty());
}

TEST_F(OsInput, ButtonKinds) {
    struct Case { UINT message; WPARAM wParam; int type, button, flag; } cases[] = {
        { WM_LBUTTONDBLCLK, 0, OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_LEFT, 1 },
        { WM_LBUTTONUP, 0, OS_INPUT_BUTTON_UP, OS_INPUT_BUTTON_LEFT, 0 },
        { WM_MBUTTONDOWN, 0, OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_MIDDLE, 0 },
        { WM_MBUTTONDBLCLK, 0, OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_MIDDLE, 1 },
        { WM_MBUTTONUP, 0, OS_INPUT_BUTTON_UP, OS_INPUT_BUTTON_MIDDLE, 0 },
        { WM_RBUTTONDBLCLK, 0, OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_RIGHT, 1 },
        { WM_RBUTTONUP, 0, OS_INPUT_BUTTON_UP, OS_INPUT_BUTTON_RIGHT, 0 },
        { WM_XBUTTONDOWN, XBUTTON1 << 16, OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_X1, 0 },
        { WM_XBUTTONDBLCLK, XBUTTON2 << 16, OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_X2, 1 },
        { WM_XBUTTONUP, XBUTTON1 << 16, OS_INPUT_BUTTON_UP, OS_INPUT_BUTTON_X1, 0 },
        // Any other extra button counts as the second.
        { WM_XBUTTONUP, 7u << 16, OS_INPUT_BUTTON_UP, OS_INPUT_BUTTON_X2, 0 },
    };
    for (const Case & c : cases) {
        std::vector<OsInputRecord> r = DrainTypes({ OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_UP });
        SendMessageW(m_window, c.message, c.wParam, Point(1, 2));
        r = DrainTypes({ OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_UP });
        SCOPED_TRACE(::testing::Message() << std::hex << c.message);
        ASSERT_EQ(1u, r.size());
        EXPECT_EQ((u32)c.type, r[0].type);
        EXPECT_EQ(c.button, r[0].value);
        EXPECT_EQ(c.flag, r[0].flag);
    }
    EXPECT_EQ(0u, OsInputHeldButtonsForTest());
}

TEST_F(OsInput, CaptureLostWhileHeld) {
    Send(WM_LBUTTONDOWN, 0, Point(1, 1));
    Send(WM_MBUTTONDOWN, 0, Point(1, 1));
    EXPECT_EQ(m_window, GetCapture());

    HWND other = CreateTestWindow();
    ASSERT_TRUE(other);
    SetCapture(other);
    std::vector<OsInputRecord> r = DrainTypes({ OS_INPUT_CAPTURE_LOST });
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0u, OsInputHeldButtonsForTest());
    ReleaseCapture();
    DestroyWindow(other);

    // With nothing held, a capture change is no news.
    Drain();
    EXPECT_FALSE(OsInputWndProc(m_window, WM_CAPTURECHANGED, 0, 0));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(OsInput, MoveWheelAndLeave) {
    std::vector<OsInputRecord> r = Send(WM_MOUSEMOVE, 0, Point(5, -3));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_MOUSE_MOVE, r[0].type);
    EXPECT_EQ(5, r[0].x);
    EXPECT_EQ(-3, r[0].y);

    POINT origin = { 0, 0 };
    ClientToScreen(m_window, &origin);
    r = Send(WM_MOUSEWHEEL, (WPARAM)(u16)(i16)-240 << 16, Point(origin.x + 7, origin.y + 9));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_WHEEL, r[0].type);
    EXPECT_EQ(7, r[0].x);
    EXPECT_EQ(9, r[0].y);
    EXPECT_EQ(-240, r[0].value);

    r = Send(WM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_MOUSE_LEAVE, r[0].type);
}

TEST_F(OsInput, WheelOverAWindowThatIsGone) {
    EXPECT_FALSE(OsInputWndProc(m_window, WM_MOUSEWHEEL, 120 << 16, Point(10, 10)));
    DestroyWindow(m_window);
    EXPECT_TRUE(DrainTypes({ OS_INPUT_WHEEL }).empty());
}

//============================================================================
// Relative mouse mode and raw input
//============================================================================
TEST_F(OsInput, RelativeModeConfinesAndReportsMotion) {
    ASSERT_EQ(m_window, GetForegroundWindow());
    ASSERT_EQ(m_window, GetFocus());
    OsInputRegisterRawMouse();
    SetCursorPos(300, 200);
    POINT before;
    GetCursorPos(&before);

    ASSERT_TRUE(OsInputUpdateCursor());
    EXPECT_TRUE(OsInputIsCapturedForTest());
    EXPECT_TRUE(OsInputUpdateCursor()) << "already captured";

    RECT client;
    GetClientRect(m_window, &client);
    POINT topLeft = { 0, 0 };
    ClientToScreen(m_window, &topLeft);
    ASSERT_EQ(1, osInputClip.calls) << "confined once, not again while captured";
    EXPECT_TRUE(osInputClip.confined);
    EXPECT_EQ(topLeft.x, osInputClip.rect.left);
    EXPECT_EQ(topLeft.y, osInputClip.rect.top);
    EXPECT_EQ(topLeft.x + client.right, osInputClip.rect.right);
    EXPECT_EQ(topLeft.y + client.bottom, osInputClip.rect.bottom);

    // The absolute raw position now matches the cursor.
    POINT now;
    GetCursorPos(&now);
    int rawX, rawY;
    OsInputGetLastRawForTest(&rawX, &rawY);
    EXPECT_EQ((int)MathRoundF(now.x / (float)GetSystemMetrics(SM_CXSCREEN) * 65535.0f), rawX);
    EXPECT_EQ((int)MathRoundF(now.y / (float)GetSystemMetrics(SM_CYSCREEN) * 65535.0f), rawY);

    // Motion comes from raw input now; plain moves say nothing.
    std::vector<OsInputRecord> r = Send(OS_INPUT_MSG_MOUSE_RELATIVE, 0, Point(7, -4));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_MOUSE_RELATIVE, r[0].type);
    EXPECT_EQ(7, r[0].x);
    EXPECT_EQ(-4, r[0].y);
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0, Point(1, 1)).empty());

    OsInputReleaseCursor();
    EXPECT_FALSE(OsInputIsCapturedForTest());
    EXPECT_EQ(2, osInputClip.calls);
    EXPECT_FALSE(osInputClip.confined);
    GetCursorPos(&now);
    EXPECT_EQ(before.x, now.x);
    EXPECT_EQ(before.y, now.y);
    EXPECT_TRUE(Send(OS_INPUT_MSG_MOUSE_RELATIVE, 0, Point(7, -4)).empty());
}

TEST_F(OsInput, RelativeModeNeedsTheForegroundFocus) {
    SetFocus(nullptr);
    EXPECT_FALSE(OsInputUpdateCursor());
    EXPECT_FALSE(OsInputIsCapturedForTest());
}

namespace {

// A raw report as GetRawInputData hands it over.
RAWINPUT RawMouse (USHORT flags, LONG x, LONG y, DWORD type = RIM_TYPEMOUSE) {
    RAWINPUT input        = {};
    input.header.dwType   = type;
    input.header.dwSize   = sizeof(RAWINPUT);
    input.data.mouse.usFlags = flags;
    input.data.mouse.lLastX  = x;
    input.data.mouse.lLastY  = y;
    return input;
}

} // namespace

TEST(OsInputRaw, Decode) {
    OsInputResetForTest();
    OsInputSetScreenSizeForTest(1280, 1024);
    struct Case {
        USHORT flags;
        LONG   x, y;
        bool   decoded;
        i32    dx, dy;
    } cases[] = {
        // Relative reports pass as they are.
        { MOUSE_MOVE_RELATIVE, 5, -3, true, 5, -3 },
        { MOUSE_MOVE_RELATIVE, 0, 0, true, 0, 0 },
        // Absolute: the change in the 0..65535 space scaled to the screen, rounded.
        { MOUSE_MOVE_ABSOLUTE, 32768, 16384, true, 640, 256 },
        { MOUSE_MOVE_ABSOLUTE, 32768, 16384, true, 0, 0 },
        { MOUSE_MOVE_ABSOLUTE, 32717, 16448, true, -1, 1 },
        { MOUSE_MOVE_ABSOLUTE, 0, 65535, true, -639, 767 },
        // Motion travels in 16 bits: held at the limit, not wrapped around.
        { MOUSE_MOVE_RELATIVE, 100000, -100000, true, 32767, -32768 },
    };
    for (const Case & c : cases) {
        RAWINPUT input = RawMouse(c.flags, c.x, c.y);
        i32 dx = 99, dy = 99;
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.x << " " << c.y);
        ASSERT_EQ(c.decoded, OsInputRawDecode(&input, sizeof(input), &dx, &dy));
        EXPECT_EQ(c.dx, dx);
        EXPECT_EQ(c.dy, dy);
    }

    // Not a complete mouse report: nothing, and the last position stays.
    RAWINPUT keyboard = RawMouse(MOUSE_MOVE_ABSOLUTE, 1, 1, RIM_TYPEKEYBOARD);
    RAWINPUT mouse    = RawMouse(MOUSE_MOVE_ABSOLUTE, 1, 1);
    i32 dx, dy;
    EXPECT_FALSE(OsInputRawDecode(&keyboard, sizeof(keyboard), &dx, &dy));
    EXPECT_FALSE(OsInputRawDecode(&mouse, offsetof(RAWINPUT, data) + sizeof(RAWMOUSE) - 1, &dx, &dy));
    EXPECT_FALSE(OsInputRawDecode(&mouse, sizeof(RAWINPUTHEADER), &dx, &dy));
    EXPECT_FALSE(OsInputRawDecode(nullptr, sizeof(mouse), &dx, &dy));
    int rawX, rawY;
    OsInputGetLastRawForTest(&rawX, &rawY);
    EXPECT_EQ(0, rawX);
    EXPECT_EQ(65535, rawY);
    OsInputResetForTest();
}

TEST_F(OsInput, RawInputThatCannotBeReadYieldsNothing) {
    ASSERT_TRUE(OsInputUpdateCursor());
    // Handles no raw input ever had: the message stays as it came and
    // translates to nothing.
    for (LPARAM handle : { (LPARAM)0, (LPARAM)0x12345678, (LPARAM)-1 })
        EXPECT_TRUE(Send(WM_INPUT, RIM_INPUT, handle).empty()) << handle;
    OsInputReleaseCursor();
}

TEST_F(OsInput, RawMotionFromInjectedInput) {
    OsInputRegisterRawMouse();
    ASSERT_TRUE(OsInputUpdateCursor());
    INPUT input      = {};
    input.type       = INPUT_MOUSE;
    input.mi.dx      = 6;
    input.mi.dy      = -2;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(1u, SendInput(1, &input, sizeof(input)));
    PumpAll();
    std::vector<OsInputRecord> r = DrainTypes({ OS_INPUT_MOUSE_RELATIVE, OS_INPUT_MOUSE_MOVE });
    OsInputReleaseCursor();
    if (r.empty())
        GTEST_SKIP() << "this display delivers no raw input for injected motion";
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_MOUSE_RELATIVE, r[0].type);
    EXPECT_EQ(6, r[0].x);
    EXPECT_EQ(-2, r[0].y);
}

//============================================================================
// Touch
//============================================================================
namespace {

TOUCHINPUT Touch (HWND window, DWORD id, DWORD flags, int clientX, int clientY) {
    POINT point = { clientX, clientY };
    ClientToScreen(window, &point);
    TOUCHINPUT input = {};
    input.x          = point.x * 100 + 99;     // hundredths of a pixel, cut
    input.y          = point.y * 100;
    input.dwID       = id;
    input.dwFlags    = flags;
    return input;
}

} // namespace

TEST_F(OsInput, TouchSlots) {
    TOUCHINPUT first[] = {
        Touch(m_window, 10, TOUCHEVENTF_DOWN, 30, 40),
        Touch(m_window, 11, TOUCHEVENTF_DOWN, 50, 60),
        Touch(m_window, 10, TOUCHEVENTF_MOVE, 31, 41),
        Touch(m_window, 10, TOUCHEVENTF_UP, 32, 42),
        Touch(m_window, 12, TOUCHEVENTF_DOWN, 70, 80),
        // Unknown touches, and entries that are neither down, up nor move.
        Touch(m_window, 99, TOUCHEVENTF_MOVE, 1, 1),
        Touch(m_window, 98, TOUCHEVENTF_UP, 1, 1),
        Touch(m_window, 11, TOUCHEVENTF_INRANGE, 1, 1),
    };
    OsInputTouchDecode(m_window, first, arrsize(first));
    struct Expect { u32 type; i32 slot, x, y; } expected[] = {
        { OS_INPUT_TOUCH_DOWN, 0, 30, 40 },
        { OS_INPUT_TOUCH_DOWN, 1, 50, 60 },
        { OS_INPUT_TOUCH_MOVE, 0, 31, 41 },
        { OS_INPUT_TOUCH_UP,   0, 32, 42 },
        { OS_INPUT_TOUCH_DOWN, 0, 70, 80 },     // the lowest free slot again
    };
    std::vector<OsInputRecord> r = Drain();
    ASSERT_EQ(arrsize(expected), r.size());
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(expected[i].type, r[i].type) << i;
        EXPECT_EQ(expected[i].slot, r[i].value) << i;
        EXPECT_EQ(expected[i].x, r[i].x) << i;
        EXPECT_EQ(expected[i].y, r[i].y) << i;
    }
}

TEST_F(OsInput, TouchSlotsStopAtThirtyTwo) {
    std::vector<TOUCHINPUT> inputs;
    for (DWORD id = 0; id < OS_INPUT_MAX_TOUCHES + 2; ++id)
        inputs.push_back(Touch(m_window, 100 + id, TOUCHEVENTF_DOWN, 5, 5));
    // A repeated down keeps its slot instead of taking another.
    inputs.push_back(Touch(m_window, 100, TOUCHEVENTF_DOWN, 6, 6));
    OsInputTouchDecode(m_window, inputs.data(), (unsigned)inputs.size());
    std::vector<OsInputRecord> r = Drain();
    ASSERT_EQ((size_t)OS_INPUT_MAX_TOUCHES + 1, r.size());
    EXPECT_EQ(OS_INPUT_MAX_TOUCHES - 1, r[OS_INPUT_MAX_TOUCHES - 1].value);
    EXPECT_EQ(0, r.back().value);

    // A slot number from elsewhere that no touch can have.
    EXPECT_TRUE(Send(OS_INPUT_MSG_TOUCH_DOWN, OS_INPUT_MAX_TOUCHES, Point(1, 1)).empty());
    r = Send(OS_INPUT_MSG_TOUCH_UP, 3, Point(-1, 2));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_TOUCH_UP, r[0].type);
    EXPECT_EQ(-1, r[0].x);
}

TEST_F(OsInput, TouchThatCannotBeReadIsLeftToTheDefaultProcedure) {
    EXPECT_FALSE(OsInputWndProc(m_window, WM_TOUCH, 0, 0));
    EXPECT_FALSE(OsInputWndProc(m_window, WM_TOUCH, 2, 0x4321));
    SendMessageW(m_window, WM_TOUCH, 1, 0x4321);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(0u, OsInputQueuedBytesForTest());
}

//============================================================================
// Buffer lifetime
//============================================================================
TEST_F(OsInput, UnreadRecordsLiveThroughTwoFlushes) {
    OsInputFlushQueue(m_window);
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, WM_TIMER, 1, 0)));
    OsInputFlushQueue(m_window);
    OsInputFlushQueue(m_window);
    EXPECT_NE(0u, OsInputQueuedBytesForTest());
    OsInputFlushQueue(m_window);
    EXPECT_EQ(0u, OsInputQueuedBytesForTest());
    EXPECT_TRUE(Drain().empty());

    // Read for the second time round: still there after two flushes.
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, WM_TIMER, 1, 0)));
    OsInputFlushQueue(m_window);
    OsInputFlushQueue(m_window);
    EXPECT_EQ(1u, Drain().size());
}

TEST_F(OsInput, FlushDropsWhatWasRead) {
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, WM_TIMER, 1, 0)));
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, OS_INPUT_MSG_GRAPHICS_RESET_NEEDED, 0, 0)));
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, OS_INPUT_MSG_GRAPHICS_RESET_DONE, 0, 0)));
    OsInputRecord record;
    ASSERT_TRUE(OsInputTranslateMessage(&record));
    EXPECT_EQ((u32)OS_INPUT_TIMER, record.type);
    unsigned left = OsInputQueuedBytesForTest();
    OsInputFlushQueue(m_window);
    EXPECT_EQ(left, OsInputQueuedBytesForTest());
    std::vector<OsInputRecord> r = Drain();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ((u32)OS_INPUT_GRAPHICS_RESET_NEEDED, r[0].type);
    EXPECT_EQ((u32)OS_INPUT_GRAPHICS_RESET_DONE, r[1].type);
}

TEST_F(OsInput, CloseDestroysTheWindowWhenRead) {
    SendMessageW(m_window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(m_window));
    // The destruction's own messages (focus, activation) may follow.
    Drain();
    EXPECT_FALSE(IsWindow(m_window));
}

TEST_F(OsInput, CloseDestroysTheWindowWhenFlushedUnread) {
    OsInputFlushQueue(m_window);
    SendMessageW(m_window, WM_CLOSE, 0, 0);
    OsInputFlushQueue(m_window);
    OsInputFlushQueue(m_window);
    EXPECT_TRUE(IsWindow(m_window));
    OsInputFlushQueue(m_window);
    EXPECT_FALSE(IsWindow(m_window));
}

TEST_F(OsInput, CloseRightAfterTheReadPartSurvivesTheFlush) {
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, WM_TIMER, 1, 0)));
    SendMessageW(m_window, WM_CLOSE, 0, 0);
    OsInputRecord record;
    ASSERT_TRUE(OsInputTranslateMessage(&record));
    // The cut ends where the WM_CLOSE begins: it is still queued and is
    // carried out when read.
    OsInputFlushQueue(m_window);
    EXPECT_TRUE(IsWindow(m_window));
    EXPECT_NE(0u, OsInputQueuedBytesForTest());
    Drain();
    EXPECT_FALSE(IsWindow(m_window));
}

TEST(OsInputBuffer, NullRecordIsAProgrammingError) {
    EXPECT_ASSERTION(OsInputTranslateMessage(nullptr), "osMsg");
}

//============================================================================
// Input-method hooks
//============================================================================
namespace {

struct ImeSeen {
    int  filtered;
    int  translated;
    int  focusGained;
    int  focusLost;
    bool handle;
};
ImeSeen s_ime;

bool ImeFilter (OsInputMsg * msg) {
    ++s_ime.filtered;
    if (msg->message == WM_IME_NOTIFY) {
        msg->payload = MemAlloc(16, MEM_ZERO, __FILE__, __LINE__);
        ((u32 *)msg->payload)[0] = 0xC0DE;
    }
    return s_ime.handle;
}

bool ImeTranslate (const OsInputMsg & msg, OsInputRecord * osMsg) {
    ++s_ime.translated;
    if (msg.message != WM_IME_NOTIFY)
        return false;
    *osMsg         = {};
    osMsg->type    = OS_INPUT_IME_CANDIDATES;
    osMsg->payload = msg.payload;
    return true;
}

bool ImeTranslateRecord (const OsInputMsg & msg, OsInputRecord * osMsg) {
    // Copies the ready record; the block itself is the buffer's to free.
    if (!msg.payload)
        return false;
    *osMsg = *(const OsInputRecord *)msg.payload;
    return true;
}

void ImeFocus (bool gained) {
    ++(gained ? s_ime.focusGained : s_ime.focusLost);
}

const OsInputImeHooks s_hooks = { ImeFilter, ImeTranslate, ImeTranslateRecord, ImeFocus,
                                  nullptr, nullptr, nullptr, nullptr, nullptr };

} // namespace

TEST_F(OsInput, InputMethodMessagesWithoutTheLayerYieldNothing) {
    for (UINT message : { (UINT)WM_INPUTLANGCHANGE, (UINT)WM_IME_STARTCOMPOSITION, (UINT)WM_IME_COMPOSITION,
                          (UINT)WM_IME_NOTIFY, (UINT)OS_INPUT_MSG_IME_READING }) {
        EXPECT_FALSE(OsInputWndProc(m_window, message, 1, 1));
        EXPECT_TRUE(Drain().empty()) << message;
    }
    // A payload nobody takes is freed with its message, read or flushed.
    void * block1 = MemAlloc(32, 0, __FILE__, __LINE__);
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, OS_INPUT_MSG_IME_FIRST + 1, 0, 0, block1)));
    EXPECT_TRUE(Drain().empty());
    OsInputFlushQueue(m_window);
    void * block2 = MemAlloc(32, 0, __FILE__, __LINE__);
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, OS_INPUT_MSG_IME_FIRST + 2, 0, 0, block2)));
    for (int i = 0; i < 3; ++i)
        OsInputFlushQueue(m_window);
    EXPECT_EQ(0u, OsInputQueuedBytesForTest());
}

TEST_F(OsInput, InputMethodLayerPlugsIn) {
    s_ime = {};
    OsInputSetImeHooks(&s_hooks);

    // Handled messages still reach the buffer; the payload the filter
    // attached arrives in the record.
    s_ime.handle = true;
    EXPECT_TRUE(OsInputWndProc(m_window, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1));
    s_ime.handle = false;
    EXPECT_FALSE(OsInputWndProc(m_window, WM_IME_STARTCOMPOSITION, 0, 0));
    std::vector<OsInputRecord> r = Drain();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_IME_CANDIDATES, r[0].type);
    ASSERT_TRUE(r[0].payload);
    EXPECT_EQ(0xC0DEu, ((u32 *)r[0].payload)[0]);
    MemFree(r[0].payload);
    EXPECT_EQ(2, s_ime.filtered);
    EXPECT_EQ(2, s_ime.translated);

    // A ready record travels whole.
    OsInputRecord * ready = (OsInputRecord *)MemAlloc(sizeof(OsInputRecord), MEM_ZERO, __FILE__, __LINE__);
    ready->type  = OS_INPUT_IME_SELECTION;
    ready->value = 42;
    ASSERT_TRUE(OsInputPostMessage(Msg(m_window, OS_INPUT_MSG_IME_FIRST, 0, 0, ready)));
    r = Drain();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((u32)OS_INPUT_IME_SELECTION, r[0].type);
    EXPECT_EQ(42, r[0].value);

    EXPECT_FALSE(OsInputWndProc(m_window, WM_KILLFOCUS, 0, 0));
    EXPECT_FALSE(OsInputWndProc(m_window, WM_SETFOCUS, 0, 0));
    r = Drain();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ((u32)OS_INPUT_FOCUS_LOST, r[0].type);
    EXPECT_EQ((u32)OS_INPUT_FOCUS_GAINED, r[1].type);
    EXPECT_EQ(1, s_ime.focusLost);
    EXPECT_EQ(1, s_ime.focusGained);
}

//============================================================================
// On-screen keyboard providers
//============================================================================
namespace {

class CFakeProvider : public COsInputOskProvider {
public:
    CFakeProvider (int name, bool active) : m_name(name), m_active(active) {}

    void Notify (OsInputOskProc proc, void * param) override {
        OsInputRecord record = {};
        record.type          = OS_INPUT_CHAR;
        record.value         = m_name;
        proc(record, param);
    }
    bool IsActive () override { return m_active; }
    bool ShowAt (const OsInputOskRect & rect) override {
        m_shownAt = rect;
        ++m_shows;
        return true;
    }
    void Show () override { ++m_shows; }

    int            m_name;
    bool           m_active;
    int            m_shows = 0;
    OsInputOskRect m_shownAt = {};
};

void Collect (const OsInputRecord & record, void * param) {
    ((std::vector<int> *)param)->push_back(record.value);
}

} // namespace

TEST(OsInputOsk, PriorityOrderAndActiveProvider) {
    CFakeProvider low(1, true), high(2, false), mid(3, true), midLater(4, true);
    OsInputOskAddProvider(&low, 10);
    OsInputOskAddProvider(&high, 1000);
    OsInputOskAddProvider(&mid, 500);
    OsInputOskAddProvider(&midLater, 500);

    std::vector<int> order;
    OsInputOskNotifyAll(Collect, &order);
    EXPECT_EQ((std::vector<int>{ 2, 3, 4, 1 }), order);

    // The highest active one answers.
    OsInputOskRect rect = { 1.5f, 2.0f, 300.0f, 40.0f };
    EXPECT_TRUE(OsInputOskShowAt(rect));
    EXPECT_EQ(1, mid.m_shows);
    EXPECT_EQ(300.0f, mid.m_shownAt.right);
    OsInputOskShow();
    EXPECT_EQ(2, mid.m_shows);
    EXPECT_EQ(0, high.m_shows);

    OsInputOskRemoveProvider(&mid);
    OsInputOskShow();
    EXPECT_EQ(1, midLater.m_shows);

    OsInputOskRemoveProvider(&midLater);
    OsInputOskRemoveProvider(&low);
    OsInputOskRemoveProvider(&low);     // not there any more: nothing
    EXPECT_FALSE(OsInputOskShowAt(rect));
    OsInputOskShow();
    order.clear();
    OsInputOskNotifyAll(Collect, &order);
    EXPECT_EQ((std::vector<int>{ 2 }), order);
    OsInputOskRemoveProvider(&high);
    order.clear();
    OsInputOskNotifyAll(Collect, &order);
    EXPECT_TRUE(order.empty());
}

TEST(OsInputOsk, HideGoesToTheActiveProviderOrIsLogged) {
    CFakeProvider inactive(1, false), active(2, true);
    OsInputOskAddProvider(&inactive, 1000);
    OsInputOskAddProvider(&active, 10);
    CTestLogCapture log;
    OsInputOskHide();
    EXPECT_EQ(1, active.m_shows);
    EXPECT_EQ(0, inactive.m_shows);
    EXPECT_EQ(0, log.Count(L"not supported: OsInputOskShow"));

    OsInputOskRemoveProvider(&active);
    OsInputOskHide();
    EXPECT_EQ(0, inactive.m_shows);
    EXPECT_EQ(1, log.Count(L"not supported: OsInputOskShow"));
    OsInputOskRemoveProvider(&inactive);
}

//============================================================================
// Small helpers and the Media Center shell
//============================================================================
TEST(OsInputHelpers, MediaCenterShellAbsent) {
    EXPECT_FALSE(OsLaunchMediaCenterShell(false));
    // No Media Center here: the shell is not even looked for.
    EXPECT_FALSE(OsLaunchMediaCenterShell(true));
    EXPECT_FALSE(OsLaunchShellIfPresent(L"%SystemRoot%\\ehome\\ehshell.exe"));
    EXPECT_FALSE(OsLaunchShellIfPresent(L"%SystemRoot%"));     // a folder is no program
    std::wstring longPath(400, L'x');
    EXPECT_FALSE(OsLaunchShellIfPresent(longPath.c_str()));
}
