// OsInput: the game window's input messages turned into input records for the event engine.
// Keyboard, mouse, raw mouse and touch.
#pragma once

#include "Base/Rtl/Types.h"

#include <stddef.h>

struct HWND__;
typedef HWND__ * OsWindowHandle;

//============================================================================
// Records
//============================================================================

// One queued window message. Handles and payload pointers are pointer-sized;
// the message words keep their 32 bits (the messages that carry a handle in
// lParam, raw input and touch, are decoded before they are queued).
struct OsInputMsg {
    OsWindowHandle window;
    u32            message;
    u32            wParam;
    u32            lParam;      // mouse messages: signed 16-bit x (low), y (high)
    void *         payload;     // a MemAlloc block of the input-method layers, or null
};
static_assert(offsetof(OsInputMsg, window) == 0);
static_assert(offsetof(OsInputMsg, message) == sizeof(void *));
static_assert(offsetof(OsInputMsg, wParam) == sizeof(void *) + 4);
static_assert(offsetof(OsInputMsg, lParam) == sizeof(void *) + 8);
static_assert(offsetof(OsInputMsg, payload) == (sizeof(void *) == 8 ? 24 : 16));
static_assert(sizeof(OsInputMsg) == (sizeof(void *) == 8 ? 32 : 20));

// One translated record; fields a type does not name carry no meaning.
struct OsInputRecord {
    u32    type;
    i32    x;
    i32    y;
    i32    value;
    i32    flag;
    void * payload;     // composition types: a MemAlloc block the consumer frees
};
static_assert(offsetof(OsInputRecord, type) == 0);
static_assert(offsetof(OsInputRecord, x) == 4);
static_assert(offsetof(OsInputRecord, y) == 8);
static_assert(offsetof(OsInputRecord, value) == 12);
static_assert(offsetof(OsInputRecord, flag) == 16);
static_assert(offsetof(OsInputRecord, payload) == (sizeof(void *) == 8 ? 24 : 20));
static_assert(sizeof(OsInputRecord) == (sizeof(void *) == 8 ? 32 : 24));

// Record types. The input-method layers produce 5..7 and 9..13 through the
// same buffer, the on-screen keyboard providers 25 through their own delivery.
enum {
    OS_INPUT_CHAR                   = 0,    // value = UTF-16 unit, flag = repeat
    OS_INPUT_DEVICE_CHANGE          = 1,    // value = 1 arrival, 0 removal
    OS_INPUT_GRAPHICS_RESET_NEEDED  = 2,    // the graphics back-end hit a device fault that asks for a reset
    OS_INPUT_GRAPHICS_RESET_DONE    = 3,    // the graphics back-end reset its device
    OS_INPUT_DPI_CHANGED            = 4,    // x, y = DPI
    OS_INPUT_IME_CANDIDATES         = 5,    // payload: the changed candidate list
    OS_INPUT_IME_CANDIDATES_OPEN    = 6,    // payload: the candidate list, just opened
    OS_INPUT_IME_CANDIDATES_CLOSE   = 7,
    OS_INPUT_IME_CHAR               = 8,    // as OS_INPUT_CHAR
    OS_INPUT_IME_LANGUAGE           = 9,    // the indicator: value = open flag, flag = language
    OS_INPUT_IME_READING            = 10,   // payload: the reading string
    OS_INPUT_IME_READING_CLOSE      = 11,   // the reading string is no longer shown
    OS_INPUT_IME_SELECTION          = 12,   // x = active end, value = start, flag = end of the text selection
    OS_INPUT_IME_COMPOSITION        = 13,   // payload: the composition
    OS_INPUT_KEY_DOWN               = 14,   // value = key code, flag = repeat
    OS_INPUT_KEY_UP                 = 15,
    OS_INPUT_FOCUS_LOST             = 16,
    OS_INPUT_MOUSE_RELATIVE         = 17,   // x, y = motion
    OS_INPUT_BUTTON_DOWN            = 18,   // x, y, value = button, flag = double click
    OS_INPUT_MOUSE_LEAVE            = 19,
    OS_INPUT_MOUSE_MOVE             = 20,   // x, y
    OS_INPUT_BUTTON_UP              = 21,   // x, y, value = button
    OS_INPUT_CAPTURE_LOST           = 22,
    OS_INPUT_WHEEL                  = 23,   // x, y, value = wheel delta
    OS_INPUT_WINDOW_MOVED           = 24,   // x, y
    OS_INPUT_OSK_DISMISSED          = 25,   // an on-screen keyboard was dismissed
    OS_INPUT_APP_ACTIVATE           = 26,   // value = activated
    OS_INPUT_WINDOW_ACTIVATE        = 27,   // value = 1 active, 0 inactive
    OS_INPUT_FOCUS_GAINED           = 28,
    OS_INPUT_WINDOW_SIZE            = 29,   // x, y = client size
    OS_INPUT_TIMER                  = 30,
    OS_INPUT_TOUCH_CANCEL           = 31,   // every held touch ends where it was
    OS_INPUT_TOUCH_DOWN             = 32,   // x, y, value = touch slot
    OS_INPUT_TOUCH_MOVE             = 33,
    OS_INPUT_TOUCH_UP               = 34,
    OS_INPUT_RECORD_TYPES           = 35,
};

// Window messages of our own, posted into the buffer or to the game window.
enum {
    OS_INPUT_MSG_GRAPHICS_RESET_NEEDED  = 0x8000,   // from the graphics back-ends
    OS_INPUT_MSG_GRAPHICS_RESET_DONE    = 0x8001,
    OS_INPUT_MSG_IME_READING            = 0x8002,
    OS_INPUT_MSG_IME_CHAR               = 0x8003,
    OS_INPUT_MSG_IME_FIRST              = 0x8004,   // ..0x800A: composition records of the input-method layers
    OS_INPUT_MSG_IME_LAST               = 0x800A,
    OS_INPUT_MSG_MOUSE_RELATIVE         = 0x800B,   // lParam = dy << 16 | dx (16 bits each)
    OS_INPUT_MSG_TOUCH_DOWN             = 0x800C,   // wParam = slot, lParam = y << 16 | x
    OS_INPUT_MSG_TOUCH_UP               = 0x800D,
    OS_INPUT_MSG_TOUCH_MOVE             = 0x800E,
};

// Mouse buttons.
enum {
    OS_INPUT_BUTTON_LEFT   = 0,
    OS_INPUT_BUTTON_MIDDLE = 1,
    OS_INPUT_BUTTON_RIGHT  = 2,
    OS_INPUT_BUTTON_X1     = 3,
    OS_INPUT_BUTTON_X2     = 4,
};

// Touch slots are bits of a 32-bit set downstream.
#define OS_INPUT_MAX_TOUCHES 32

//============================================================================
// Key codes: physical key positions named by their US legend, whatever
// layout is active.
//============================================================================
constexpr unsigned OS_INPUT_KEYS = 117;

enum {
    KEY_ALT = 0, KEY_CONTROL = 1, KEY_SHIFT = 2, KEY_APOSTROPHE = 3, KEY_BACKSLASH = 4,
    KEY_CAPSLOCK = 5, KEY_COMMA = 6, KEY_MINUS = 7, KEY_EQUALS = 8, KEY_ESCAPE = 9,
    KEY_LBRACKET = 10, KEY_NUMLOCK = 11, KEY_PERIOD = 12, KEY_RBRACKET = 13, KEY_SEMICOLON = 14,
    KEY_SLASH = 15, KEY_PRINTSCREEN = 16, KEY_GRAVE = 17, KEY_BACKSPACE = 18, KEY_DELETE = 19,
    KEY_ENTER = 20, KEY_SPACE = 21, KEY_TAB = 22, KEY_END = 23, KEY_HOME = 24, KEY_INSERT = 25,
    KEY_PAGEDOWN = 26, KEY_PAGEUP = 27, KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31,
    KEY_F1 = 32,            // ..KEY_F1 + 11
    KEY_F4 = 35,
    KEY_0 = 48,             // ..KEY_0 + 9
    KEY_A = 65,             // ..KEY_A + 25
    KEY_PAD_PLUS = 91, KEY_PAD_DECIMAL = 92, KEY_PAD_DIVIDE = 93, KEY_PAD_MULTIPLY = 94,
    KEY_PAD_0 = 95,         // ..KEY_PAD_0 + 9
    KEY_PAD_ENTER = 105, KEY_PAD_MINUS = 106,
    KEY_KANA = 112, KEY_KANJI = 113, KEY_RALT = 114, KEY_RCONTROL = 115,
    KEY_UNKNOWN = 116,
};

// Bit 31 of a virtual-key word: the key carries the extended-key flag.
#define VK_EXTENDED 0x80000000u

// Entries of the physical key table.
#define OS_INPUT_KEY_TABLE_SIZE 111

struct OsInputKeyEntry {
    u32 vKey;       // virtual-key code, | VK_EXTENDED
    u32 key;        // key code
};

//============================================================================
// The window side
//============================================================================

// Called by the game window's procedure for every message; true: the
// procedure returns at once without the default procedure.
bool OsInputWndProc (OsWindowHandle window, u32 message, uintptr_t wParam, intptr_t lParam);

// Appends a message built by the caller (the input-method layers, the window
// code's first DPI record); the buffer owns its payload from here on.
bool OsInputPostMessage (const OsInputMsg & msg);

// One step of the message pump: false when no message waits; quit is set
// when the thread's quit message was taken.
bool OsInputPoll (bool * quit);

// Reads buffered messages until one yields a record (true) or none is left (false).
bool OsInputTranslateMessage (OsInputRecord * osMsg);

// Translates one message without buffering it (the native windows, whose
// procedure hands each record straight to its owner). The message carries no payload.
bool OsInputTranslateOne (const OsInputMsg & msg, OsInputRecord * osMsg);

// Once per presented frame: drops what was read and what has waited two flushes.
void OsInputFlushQueue (OsWindowHandle window);

//============================================================================
// Raw mouse and relative mouse mode
//============================================================================

// Remembers the screen size and registers for raw mouse input.
void OsInputRegisterRawMouse ();
// Hides and confines the cursor; motion then comes from raw input. True when captured.
bool OsInputUpdateCursor ();
void OsInputReleaseCursor ();

//============================================================================
// Key state and names
//============================================================================

// Alt, Control, Shift, Space or Right only.
bool OsInputIsModifierDownAsync (unsigned key);
// Shift only.
bool OsInputIsModifierDown (unsigned key);
// Caps Lock only.
bool OsInputIsCapsLockOn (unsigned key);

// The character the key at that position types unshifted in the current layout; 0 for none.
wchar_t OsKeyMapUs (unsigned key);

//============================================================================
// On-screen keyboard providers (a store client's floating keyboard)
//============================================================================

struct OsInputOskRect {
    float left, top, right, bottom;
};

// Where a provider delivers the records it produces.
typedef void (* OsInputOskProc)(const OsInputRecord & record, void * param);

class COsInputOskProvider {
public:
    // Runs the provider's pending work, delivering its records to proc.
    virtual void Notify (OsInputOskProc proc, void * param) = 0;
    virtual bool IsActive () = 0;
    virtual bool ShowAt (const OsInputOskRect & rect) = 0;
    virtual void Show () = 0;
};

// Higher priorities are asked first; equal priorities in the order added.
void OsInputOskAddProvider (COsInputOskProvider * provider, int priority);
void OsInputOskRemoveProvider (COsInputOskProvider * provider);
void OsInputOskShow ();
bool OsInputOskShowAt (const OsInputOskRect & rect);
// Closes the keyboard through the first active provider.
void OsInputOskHide ();
void OsInputOskNotifyAll (OsInputOskProc proc, void * param);

//============================================================================
// Input-method layers
//
// They plug in here when the window is created; without them their messages
// are buffered and yield nothing. A translator that returns a record
// carrying the message's payload takes the payload over; otherwise the
// buffer frees it.
//============================================================================
struct tagMSG;

struct OsInputImeHooks {
    // Sees every window message before it is buffered (after raw input is
    // decoded); may attach a payload. Returns handled.
    bool (* filter)(OsInputMsg * msg);
    // WM_INPUTLANGCHANGE, the WM_IME_* messages and OS_INPUT_MSG_IME_READING.
    bool (* translate)(const OsInputMsg & msg, OsInputRecord * osMsg);
    // OS_INPUT_MSG_IME_FIRST..OS_INPUT_MSG_IME_LAST.
    bool (* translateRecord)(const OsInputMsg & msg, OsInputRecord * osMsg);
    void (* focusChanged)(bool gained);

    // Text services: while active, their pump replaces the system's.
    bool (* pumpActive)();
    bool (* pumpPeek)();
    int  (* pumpGet)(tagMSG * msg);
    bool (* keyEaten)(const tagMSG & msg);       // WM_KEYDOWN, WM_KEYUP under text services
    // The input-method hot keys to discard (VK_PROCESSKEY key downs without text services).
    bool (* discardKey)(const tagMSG & msg);
};

// Null removes them. The table must outlive its use.
void OsInputSetImeHooks (const OsInputImeHooks * hooks);

//============================================================================
// Small helpers
//============================================================================

// x87 precision-control bits (mask 0x300). Set returns the previous bits.
unsigned FpuGetPrecision ();
unsigned FpuSetPrecision (unsigned bits);

// Shutdown: restarts the Media Center shell when the program was started
// from it (the mce option). True when the shell was started.
bool OsLaunchMediaCenterShell (bool mceOption);

// Key code of a key message, or -1 when the message yields no record.
int OsInputKeyFromMessage (u32 message, u32 wParam, u32 lParam);
// The table sorted by virtual-key word, then the one sorted by key code.
const OsInputKeyEntry * OsInputKeyTableByVKey ();
const OsInputKeyEntry * OsInputKeyTableByKey ();

// Raw input as read by GetRawInputData: true with the motion when it is a
// complete mouse report.
bool OsInputRawDecode (const void * data, unsigned bytes, i32 * dx, i32 * dy);

// Touch entries as read by GetTouchInputInfo (TOUCHINPUT); appends their messages.
struct tagTOUCHINPUT;
void OsInputTouchDecode (OsWindowHandle window, const tagTOUCHINPUT * inputs, unsigned count);

// Expands the path, and opens it when the file exists.
bool OsLaunchShellIfPresent (const wchar_t * unexpandedPath);
