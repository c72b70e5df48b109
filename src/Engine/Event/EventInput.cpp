// EventInput: turns the game window's input records and the gamepads into queued events each interactive turn, and answers what the handlers have seen of keys, buttons, DPI, size and caret.
#include "Engine/Event/EventInput.h"

#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"

#include <limits>

constexpr unsigned KEY_WORDS = (OS_INPUT_KEYS + 31) / 32;

//============================================================================
// State
//============================================================================
// Translation state: touched only by the interactive context's worker, which
// also pumps the window, so no lock.
struct InputState {
    u32            keys[KEY_WORDS];
    u32            modifiers;
    u32            buttons;
    u32            capture;
    bool           relative;
    u32            touches;
    float          x, y;
    i32            width, height;
    i32            dpiX, dpiY;
    OsGamepadState pads[OS_INPUT_MAX_GAMEPADS];
    bool           connected[OS_INPUT_MAX_GAMEPADS];
};

// What the dispatched events have shown the handlers.
struct KeptState {
    u32 keys[KEY_WORDS];
    u32 buttonState;
    i32 dpi[2];
    i32 size[2];
    u32 caret[2];
};

static InputState s_state;
static KeptState  s_asyncState;

static bool (*s_captureProc)() = OsInputUpdateCursor;
static void (*s_releaseProc)() = OsInputReleaseCursor;
static bool (*s_padProc)(unsigned, OsGamepadState *) = OsInputGamepadGetState;

static bool KeyTest (const u32 * keys, unsigned key) {
    return (keys[key >> 5] >> (key & 31)) & 1;
}

static void KeySet (u32 * keys, unsigned key, bool on) {
    if (on)
        keys[key >> 5] |= 1u << (key & 31);
    else
        keys[key >> 5] &= ~(1u << (key & 31));
}

//============================================================================
// Translation
//============================================================================
static void Queue (EventContext * context, unsigned id, const void * data = nullptr, unsigned bytes = 0,
                   const void * data2 = nullptr, unsigned bytes2 = 0) {
    EventQueueAppend(context, id, data, bytes, data2, bytes2);
}

static void QueueWord (EventContext * context, unsigned id, u32 value) {
    Queue(context, id, &value, sizeof(value));
}

static void Normalize (i32 px, i32 py, float * x, float * y) {
    *x = s_state.width ? (float)px / (float)s_state.width : 0.0f;
    *y = s_state.height ? 1.0f - (float)(py + 1) / (float)s_state.height : 0.0f;
}

static void NormalizeRelative (i32 dx, i32 dy, float * x, float * y) {
    *x = s_state.width ? (float)dx / (float)s_state.width : 0.0f;
    *y = s_state.height ? -(float)dy / (float)s_state.height : 0.0f;
}

static void QueueMouse (EventContext * context, unsigned id, u32 button, u32 flag, float x, float y) {
    EventMouseRecord rec = { button, flag, x, y, s_state.buttons, s_state.modifiers };
    Queue(context, id, &rec, sizeof(rec));
}

static void QueueTouch (EventContext * context, unsigned id, u32 slot, float x, float y, u32 flag) {
    EventTouchRecord rec = { slot, x, y, flag, s_state.touches };
    Queue(context, id, &rec, sizeof(rec));
}

static void QueueKey (EventContext * context, unsigned id, u32 key, u32 repeat) {
    u32 rec[3] = { key, repeat, s_state.modifiers };
    Queue(context, id, rec, sizeof(rec));
}

static void QueueChar (EventContext * context, unsigned id, const OsInputRecord & record) {
    u16 chars[2] = { (u16)record.value, 0 };
    u32 rest[2]  = { (u32)record.flag, s_state.modifiers };
    Queue(context, id, chars, sizeof(chars), rest, sizeof(rest));
}

static void QueueTriple (EventContext * context, unsigned id, const OsInputRecord & record) {
    i32 rec[3] = { record.x, record.value, record.flag };
    Queue(context, id, rec, sizeof(rec));
}

static void EndRelative (EventContext * context) {
    s_state.relative = false;
    s_state.capture  = 0;
    s_releaseProc();
    QueueWord(context, EVENT_RELATIVE_MOUSE, 1);
}

// Blocks of the input-method layers: a header of `headerWords` words, then
// `trailing` bytes from word `dataWord` on. The block is checked against its
// own size, since its counts come from outside the process.
static void QueueBlock (EventContext * context, unsigned id, void * block, unsigned headerWords, unsigned countWord,
                        bool sumWords) {
    if (!block)
        return;
    size_t      size  = MemSize(block);
    const u32 * words = (const u32 *)block;
    if (size >= headerWords * sizeof(u32)) {
        u64 trailing = words[countWord];
        if (sumWords)
            trailing += words[countWord + 1];
        unsigned dataOffset = (sumWords ? countWord + 2 : countWord + 1) * sizeof(u32);
        if (size >= dataOffset && trailing <= size - dataOffset) {
            if (sumWords) {
                u32 header[9];
                MemCopy(header, words, 8 * sizeof(u32));
                header[8] = (u32)trailing;
                Queue(context, id, header, sizeof(header), (const u8 *)block + dataOffset, (unsigned)trailing);
            } else {
                Queue(context, id, words, headerWords * sizeof(u32), (const u8 *)block + dataOffset,
                      (unsigned)trailing);
            }
        }
    }
    MemFree(block);
}

void EventInputTranslate (EventContext * context, const OsInputRecord & record) {
    float x, y;
    switch (record.type) {
        case OS_INPUT_CHAR:
        case OS_INPUT_IME_CHAR:
            QueueChar(context, record.type == OS_INPUT_CHAR ? EVENT_CHAR : EVENT_IME_CHAR, record);
            break;

        case OS_INPUT_GRAPHICS_RESET_NEEDED: Queue(context, EVENT_GRAPHICS_RESET_NEEDED); break;
        case OS_INPUT_GRAPHICS_RESET_DONE: Queue(context, EVENT_GRAPHICS_RESET_DONE); break;

        case OS_INPUT_DPI_CHANGED: {
            i32 rec[2]   = { record.x, record.y };
            s_state.dpiX = record.x;
            s_state.dpiY = record.y;
            Queue(context, EVENT_DPI, rec, sizeof(rec));
            break;
        }

        case OS_INPUT_IME_CANDIDATES:
            QueueBlock(context, EVENT_IME_CANDIDATES, record.payload, 8, 7, false);
            break;
        case OS_INPUT_IME_CANDIDATES_OPEN:
            QueueBlock(context, EVENT_IME_CANDIDATES_OPEN, record.payload, 8, 7, false);
            break;
        case OS_INPUT_IME_CANDIDATES_CLOSE: Queue(context, EVENT_IME_CANDIDATES_CLOSE); break;

        case OS_INPUT_IME_LANGUAGE:
            EventSetCaretPos((u32)record.value, (u32)record.flag);
            QueueTriple(context, EVENT_IME_POSITION, record);
            break;
        case OS_INPUT_IME_READING:
            QueueBlock(context, EVENT_IME_READING, record.payload, 4, 3, false);
            break;
        case OS_INPUT_IME_READING_CLOSE: Queue(context, EVENT_IME_READING_CLOSE); break;
        case OS_INPUT_IME_SELECTION: QueueTriple(context, EVENT_IME_VALUE, record); break;
        case OS_INPUT_IME_COMPOSITION:
            QueueBlock(context, EVENT_IME_COMPOSITION, record.payload, 8, 6, true);
            break;

        case OS_INPUT_KEY_DOWN: {
            u32 key = (u32)record.value;
            if (key >= OS_INPUT_KEYS)
                break;
            KeySet(s_state.keys, key, true);
            if (key <= KEY_SHIFT)
                s_state.modifiers |= 1u << key;
            QueueKey(context, EVENT_KEY_DOWN, key, (u32)record.flag);
            break;
        }

        case OS_INPUT_KEY_UP: {
            u32 key = (u32)record.value;
            if (key >= OS_INPUT_KEYS)
                break;
            // The system reports only the release of Print Screen.
            if (key == KEY_PRINTSCREEN && !KeyTest(s_state.keys, key)) {
                KeySet(s_state.keys, key, true);
                QueueKey(context, EVENT_KEY_DOWN, key, 0);
            }
            if (!KeyTest(s_state.keys, key))
                break;
            KeySet(s_state.keys, key, false);
            if (key <= KEY_SHIFT)
                s_state.modifiers &= ~(1u << key);
            QueueKey(context, EVENT_KEY_UP, key, (u32)record.flag);
            break;
        }

        case OS_INPUT_FOCUS_LOST: Queue(context, EVENT_FOCUS_LOST); break;

        case OS_INPUT_MOUSE_RELATIVE:
            NormalizeRelative(record.x, record.y, &x, &y);
            QueueMouse(context, EVENT_MOUSE_RELATIVE, EVENT_INPUT_BUTTONS, 0, x, y);
            break;

        case OS_INPUT_BUTTON_DOWN: {
            u32 button = (u32)record.value;
            if (button >= EVENT_INPUT_BUTTONS || (s_state.buttons & (1u << button)))
                break;
            Normalize(record.x, record.y, &s_state.x, &s_state.y);
            s_state.buttons |= 1u << button;
            x = s_state.relative ? std::numeric_limits<float>::infinity() : s_state.x;
            QueueMouse(context, EVENT_MOUSE_DOWN, button, record.flag ? 1 : 0, x, s_state.y);
            break;
        }

        case OS_INPUT_MOUSE_LEAVE: Queue(context, EVENT_MOUSE_LEFT); break;

        case OS_INPUT_MOUSE_MOVE:
            if (s_state.relative) {
                NormalizeRelative(record.x, record.y, &x, &y);
                QueueMouse(context, EVENT_MOUSE_RELATIVE, EVENT_INPUT_BUTTONS, 0, x, y);
                break;
            }
            Normalize(record.x, record.y, &x, &y);
            if (x == s_state.x && y == s_state.y)
                break;
            s_state.x = x;
            s_state.y = y;
            QueueMouse(context, EVENT_MOUSE_MOVE, EVENT_INPUT_BUTTONS, 0, x, y);
            break;

        case OS_INPUT_BUTTON_UP: {
            u32 button = (u32)record.value;
            if (button >= EVENT_INPUT_BUTTONS || !(s_state.buttons & (1u << button)))
                break;
            if (s_state.capture & (1u << button)) {
                s_state.capture &= ~(1u << button);
                if (!s_state.capture)
                    EndRelative(context);
            }
            s_state.buttons &= ~(1u << button);
            Normalize(record.x, record.y, &x, &y);
            if (s_state.relative)
                x = std::numeric_limits<float>::infinity();
            QueueMouse(context, EVENT_MOUSE_UP, button, 0, x, y);
            break;
        }

        case OS_INPUT_CAPTURE_LOST:
            if (s_state.relative)
                EndRelative(context);
            for (u32 button = 0; button < EVENT_INPUT_BUTTONS; ++button) {
                if (!(s_state.buttons & (1u << button)))
                    continue;
                s_state.buttons &= ~(1u << button);
                QueueMouse(context, EVENT_MOUSE_UP, button, 0, s_state.x, s_state.y);
            }
            s_state.buttons = 0;
            break;

        case OS_INPUT_WHEEL: {
            if (s_state.relative)
                break;
            Normalize(record.x, record.y, &x, &y);
            float            delta = (float)record.value;
            EventMouseRecord rec   = { 0, 0, x, y, s_state.buttons, s_state.modifiers };
            MemCopy(&rec.button, &delta, sizeof(delta));
            Queue(context, EVENT_MOUSE_WHEEL, &rec, sizeof(rec));
            break;
        }

        case OS_INPUT_WINDOW_MOVED: {
            i32 rec[2] = { record.x, record.y };
            Queue(context, EVENT_WINDOW_MOVED, rec, sizeof(rec));
            break;
        }

        case OS_INPUT_OSK_DISMISSED: Queue(context, EVENT_OSK_DISMISSED); break;

        case OS_INPUT_APP_ACTIVATE: QueueWord(context, EVENT_ACTIVATE, record.value ? 1 : 0); break;

        case OS_INPUT_WINDOW_ACTIVATE:
            // Keys released while another window has the focus never reach
            // us, so every held key is let go here.
            if (record.value)
                break;
            for (u32 key = 0; key < OS_INPUT_KEYS; ++key) {
                if (!KeyTest(s_state.keys, key))
                    continue;
                u32 rec[3] = { key, 0, 0 };
                Queue(context, EVENT_KEY_UP, rec, sizeof(rec));
            }
            MemZero(s_state.keys, sizeof(s_state.keys));
            s_state.modifiers = 0;
            break;

        case OS_INPUT_FOCUS_GAINED: Queue(context, EVENT_FOCUS_GAINED); break;

        case OS_INPUT_WINDOW_SIZE: {
            i32 rec[2]     = { record.x, record.y };
            s_state.width  = record.x;
            s_state.height = record.y;
            Queue(context, EVENT_WINDOW_RESIZED, rec, sizeof(rec));
            break;
        }

        case OS_INPUT_TOUCH_CANCEL:
            for (u32 slot = 0; slot < OS_INPUT_MAX_TOUCHES; ++slot) {
                if (!(s_state.touches & (1u << slot)))
                    continue;
                s_state.touches &= ~(1u << slot);
                QueueTouch(context, EVENT_TOUCH_UP, slot, s_state.x, s_state.y, 0);
            }
            s_state.touches = 0;
            break;

        case OS_INPUT_TOUCH_DOWN:
        case OS_INPUT_TOUCH_MOVE:
        case OS_INPUT_TOUCH_UP: {
            u32 slot = (u32)record.value;
            if (slot >= OS_INPUT_MAX_TOUCHES)
                break;
            u32  bit  = 1u << slot;
            bool held = (s_state.touches & bit) != 0;
            Normalize(record.x, record.y, &x, &y);
            if (record.type == OS_INPUT_TOUCH_DOWN) {
                if (held)
                    break;
                s_state.touches |= bit;
                QueueTouch(context, EVENT_TOUCH_DOWN, slot, x, y, (u32)record.flag);
            } else if (record.type == OS_INPUT_TOUCH_MOVE) {
                QueueTouch(context, EVENT_TOUCH_MOVE, slot, x, y, 0);
            } else {
                if (!held)
                    break;
                s_state.touches &= ~bit;
                QueueTouch(context, EVENT_TOUCH_UP, slot, x, y, 0);
            }
            break;
        }

        default:
            // Records the engine has no event for; a payload would be lost.
            if (record.payload)
                MemFree(record.payload);
            break;
    }
}

//============================================================================
// Gamepads
//============================================================================
static void QueueAxis (EventContext * context, u32 pad, u32 axis, float x, float y) {
    u32 rec[4] = { pad, axis };
    MemCopy(&rec[2], &x, sizeof(x));
    MemCopy(&rec[3], &y, sizeof(y));
    Queue(context, EVENT_PAD_AXIS, rec, sizeof(rec));
}

static void ComparePad (EventContext * context, u32 pad, const OsGamepadState & now) {
    OsGamepadState & old = s_state.pads[pad];
    if (now.leftX != old.leftX || now.leftY != old.leftY)
        QueueAxis(context, pad, 0, now.leftX, now.leftY);
    if (now.rightX != old.rightX || now.rightY != old.rightY)
        QueueAxis(context, pad, 1, now.rightX, now.rightY);
    if (now.leftTrigger != old.leftTrigger)
        QueueAxis(context, pad, 2, now.leftTrigger, 0.0f);
    if (now.rightTrigger != old.rightTrigger)
        QueueAxis(context, pad, 3, now.rightTrigger, 0.0f);
    u32 changed = now.buttons ^ old.buttons;
    for (u32 bit = 0; bit < 32; ++bit) {
        if (!(changed & (1u << bit)))
            continue;
        u32 rec[2] = { pad, bit };
        Queue(context, (now.buttons & (1u << bit)) ? EVENT_PAD_BUTTON_DOWN : EVENT_PAD_BUTTON_UP, rec, sizeof(rec));
    }
    old = now;
}

static void PollGamepads (EventContext * context) {
    for (u32 pad = 0; pad < OS_INPUT_MAX_GAMEPADS; ++pad) {
        OsGamepadState now = {};
        if (s_padProc(pad, &now)) {
            if (!s_state.connected[pad]) {
                s_state.pads[pad] = {};
                QueueWord(context, EVENT_PAD_CONNECTED, pad);
                s_state.connected[pad] = true;
            }
            ComparePad(context, pad, now);
        } else {
            // Released sticks and buttons first, so nothing stays pressed.
            ComparePad(context, pad, OsGamepadState{});
            if (s_state.connected[pad]) {
                QueueWord(context, EVENT_PAD_DISCONNECTED, pad);
                s_state.connected[pad] = false;
            }
        }
    }
}

//============================================================================
// Poll and keep
//============================================================================
static void OskProc (const OsInputRecord & record, void * param) {
    EventInputTranslate((EventContext *)param, record);
}

void EventInputPoll (EventContext * context) {
    bool quit = false;
    while (OsInputPoll(&quit) && !quit) {
    }

    OsInputRecord record;
    while (OsInputTranslateMessage(&record))
        EventInputTranslate(context, record);

    PollGamepads(context);
    OsInputOskNotifyAll(OskProc, context);

    if (quit)
        Queue(context, EVENT_QUIT);
}

static u32 ReadWord (const void * data, unsigned bytes, unsigned index) {
    u32 value = 0;
    if (bytes >= (index + 1) * sizeof(u32))
        MemCopy(&value, (const u8 *)data + index * sizeof(u32), sizeof(value));
    return value;
}

void EventInputKeep (unsigned id, unsigned bytes, const void * data) {
    switch (id) {
        case EVENT_KEY_DOWN:
        case EVENT_KEY_UP: {
            if (bytes < sizeof(u32))
                break;
            u32 key = ReadWord(data, bytes, 0);
            if (key < OS_INPUT_KEYS)
                KeySet(s_asyncState.keys, key, id == EVENT_KEY_DOWN);
            break;
        }
        case EVENT_MOUSE_DOWN:
        case EVENT_MOUSE_MOVE:
        case EVENT_MOUSE_UP:
        case EVENT_MOUSE_WHEEL:
            if (bytes >= sizeof(EventMouseRecord))
                s_asyncState.buttonState = ReadWord(data, bytes, 4);
            break;
        case EVENT_DPI:
            if (bytes >= 2 * sizeof(u32)) {
                s_asyncState.dpi[0] = (i32)ReadWord(data, bytes, 0);
                s_asyncState.dpi[1] = (i32)ReadWord(data, bytes, 1);
            }
            break;
        case EVENT_WINDOW_RESIZED:
            if (bytes >= 2 * sizeof(u32)) {
                s_asyncState.size[0] = (i32)ReadWord(data, bytes, 0);
                s_asyncState.size[1] = (i32)ReadWord(data, bytes, 1);
            }
            break;
        default:
            break;
    }
}

void EventInputInitialize () {
    EventSetInputPoll(EventInputPoll);
    EventSetInputKeep(EventInputKeep);
}

//============================================================================
// Queries
//============================================================================
void EventIsKeyDown (unsigned button) {
    EventContext * context = EventContextGetActive();
    ASSERT(context);
    // Callers ask for capture while they handle a button press.
    ASSERT(s_asyncState.buttonState);
    if (button >= EVENT_INPUT_BUTTONS || !(s_state.buttons & (1u << button)))
        return;
    if (!s_captureProc())
        return;
    bool first = !s_state.capture;
    s_state.capture |= 1u << button;
    if (first) {
        s_state.relative = true;
        QueueWord(context, EVENT_RELATIVE_MOUSE, 0);
    }
}

bool EventOsIsKeyDown (unsigned key) {
    ASSERT_TEXT(key < OS_INPUT_KEYS, "key < KEYS");
    return KeyTest(s_asyncState.keys, key);
}

bool EventIsKeyToggled (unsigned key) {
    ASSERT_TEXT(key < OS_INPUT_KEYS, "key < KEYS");
    return OsInputIsCapsLockOn(key);
}

bool EventIsMouseButtonDown (unsigned button) {
    ASSERT_TEXT(button < EVENT_INPUT_BUTTONS, "button < BUTTONS");
    return (s_asyncState.buttonState >> button) & 1;
}

void EventGetWindowSize (i32 size[2]) {
    size[0] = s_asyncState.dpi[0];
    size[1] = s_asyncState.dpi[1];
}

void EventGetDisplaySize (i32 size[2]) {
    size[0] = s_asyncState.size[0];
    size[1] = s_asyncState.size[1];
}

void EventSetCaretPos (u32 x, u32 y) {
    s_asyncState.caret[0] = x;
    s_asyncState.caret[1] = y;
}

u32 EventGetCaretX () {
    return s_asyncState.caret[0];
}

u32 EventGetCaretY () {
    return s_asyncState.caret[1];
}

//============================================================================
// Test seams
//============================================================================
void EventInputResetForTest () {
    s_state      = InputState{};
    s_asyncState = KeptState{};
}

void EventInputSetCursorProcsForTest (bool (*capture)(), void (*release)()) {
    s_captureProc = capture ? capture : OsInputUpdateCursor;
    s_releaseProc = release ? release : OsInputReleaseCursor;
}

void EventInputSetGamepadProcForTest (bool (*getState)(unsigned index, OsGamepadState * state)) {
    s_padProc = getState ? getState : OsInputGamepadGetState;
}
