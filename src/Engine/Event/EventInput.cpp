// EventInput: input records and gamepads turned into events each interactive turn.
// Also what the handlers have seen of keys, buttons, DPI, size and caret.
#include "Engine/Event/EventInput.h"

#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventForTest.h"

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

//============================================================================
// Record handlers: one per kind of record, picked by the table below
//============================================================================
struct RecordRow;
typedef void (* RecordProc)(EventContext * context, const OsInputRecord & record, const RecordRow & row);

struct RecordRow {
    u32        type;            // the record type: the row's own index
    u32        event;           // the event the handler queues (a few queue others beside it)
    RecordProc proc;
    u8         headerWords;     // block handlers: the layout QueueBlock reads
    u8         countWord;
    bool       sumWords;
};

// Records the engine has no event for; a payload would be lost.
static void OnIgnored (EventContext *, const OsInputRecord & record, const RecordRow &) {
    if (record.payload)
        MemFree(record.payload);
}

static void OnSignal (EventContext * context, const OsInputRecord &, const RecordRow & row) {
    Queue(context, row.event);
}

static void OnChar (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    QueueChar(context, row.event, record);
}

static void OnBlock (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    QueueBlock(context, row.event, record.payload, row.headerWords, row.countWord, row.sumWords);
}

static void OnTriple (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    QueueTriple(context, row.event, record);
}

static void OnImePosition (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    EventSetCaretPos((u32)record.value, (u32)record.flag);
    QueueTriple(context, row.event, record);
}

static void OnPair (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    i32 rec[2] = { record.x, record.y };
    Queue(context, row.event, rec, sizeof(rec));
}

static void OnDpi (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    s_state.dpiX = record.x;
    s_state.dpiY = record.y;
    OnPair(context, record, row);
}

static void OnWindowSize (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    s_state.width  = record.x;
    s_state.height = record.y;
    OnPair(context, record, row);
}

static void OnAppActivate (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    QueueWord(context, row.event, record.value ? 1 : 0);
}

static void OnKeyDown (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    u32 key = (u32)record.value;
    if (key >= OS_INPUT_KEYS)
        return;
    KeySet(s_state.keys, key, true);
    if (key <= KEY_SHIFT)
        s_state.modifiers |= 1u << key;
    QueueKey(context, row.event, key, (u32)record.flag);
}

static void OnKeyUp (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    u32 key = (u32)record.value;
    if (key >= OS_INPUT_KEYS)
        return;
    // The system reports only the release of Print Screen.
    if (key == KEY_PRINTSCREEN && !KeyTest(s_state.keys, key)) {
        KeySet(s_state.keys, key, true);
        QueueKey(context, EVENT_KEY_DOWN, key, 0);
    }
    if (!KeyTest(s_state.keys, key))
        return;
    KeySet(s_state.keys, key, false);
    if (key <= KEY_SHIFT)
        s_state.modifiers &= ~(1u << key);
    QueueKey(context, row.event, key, (u32)record.flag);
}

static void OnWindowActivate (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    // Keys released while another window has the focus never reach us, so
    // every held key is let go here.
    if (record.value)
        return;
    for (u32 key = 0; key < OS_INPUT_KEYS; ++key) {
        if (!KeyTest(s_state.keys, key))
            continue;
        u32 rec[3] = { key, 0, 0 };
        Queue(context, row.event, rec, sizeof(rec));
    }
    MemZero(s_state.keys, sizeof(s_state.keys));
    s_state.modifiers = 0;
}

static void OnMouseRelative (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    float x, y;
    NormalizeRelative(record.x, record.y, &x, &y);
    QueueMouse(context, row.event, EVENT_INPUT_BUTTONS, 0, x, y);
}

static void OnMouseMove (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    float x, y;
    if (s_state.relative) {
        NormalizeRelative(record.x, record.y, &x, &y);
        QueueMouse(context, EVENT_MOUSE_RELATIVE, EVENT_INPUT_BUTTONS, 0, x, y);
        return;
    }
    Normalize(record.x, record.y, &x, &y);
    if (x == s_state.x && y == s_state.y)
        return;
    s_state.x = x;
    s_state.y = y;
    QueueMouse(context, row.event, EVENT_INPUT_BUTTONS, 0, x, y);
}

static void OnButtonDown (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    u32 button = (u32)record.value;
    if (button >= EVENT_INPUT_BUTTONS || (s_state.buttons & (1u << button)))
        return;
    Normalize(record.x, record.y, &s_state.x, &s_state.y);
    s_state.buttons |= 1u << button;
    float x = s_state.relative ? std::numeric_limits<float>::infinity() : s_state.x;
    QueueMouse(context, row.event, button, record.flag ? 1 : 0, x, s_state.y);
}

static void OnButtonUp (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    u32 button = (u32)record.value;
    if (button >= EVENT_INPUT_BUTTONS || !(s_state.buttons & (1u << button)))
        return;
    if (s_state.capture & (1u << button)) {
        s_state.capture &= ~(1u << button);
        if (!s_state.capture)
            EndRelative(context);
    }
    s_state.buttons &= ~(1u << button);
    float x, y;
    Normalize(record.x, record.y, &x, &y);
    if (s_state.relative)
        x = std::numeric_limits<float>::infinity();
    QueueMouse(context, row.event, button, 0, x, y);
}

static void OnCaptureLost (EventContext * context, const OsInputRecord &, const RecordRow & row) {
    if (s_state.relative)
        EndRelative(context);
    for (u32 button = 0; button < EVENT_INPUT_BUTTONS; ++button) {
        if (!(s_state.buttons & (1u << button)))
            continue;
        s_state.buttons &= ~(1u << button);
        QueueMouse(context, row.event, button, 0, s_state.x, s_state.y);
    }
    s_state.buttons = 0;
}

static void OnWheel (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    if (s_state.relative)
        return;
    float x, y;
    Normalize(record.x, record.y, &x, &y);
    float            delta = (float)record.value;
    EventMouseRecord rec   = { 0, 0, x, y, s_state.buttons, s_state.modifiers };
    MemCopy(&rec.button, &delta, sizeof(delta));
    Queue(context, row.event, &rec, sizeof(rec));
}

static void OnTouchCancel (EventContext * context, const OsInputRecord &, const RecordRow & row) {
    for (u32 slot = 0; slot < OS_INPUT_MAX_TOUCHES; ++slot) {
        if (!(s_state.touches & (1u << slot)))
            continue;
        s_state.touches &= ~(1u << slot);
        QueueTouch(context, row.event, slot, s_state.x, s_state.y, 0);
    }
    s_state.touches = 0;
}

static void OnTouch (EventContext * context, const OsInputRecord & record, const RecordRow & row) {
    u32 slot = (u32)record.value;
    if (slot >= OS_INPUT_MAX_TOUCHES)
        return;
    u32  bit  = 1u << slot;
    bool held = (s_state.touches & bit) != 0;
    float x, y;
    Normalize(record.x, record.y, &x, &y);
    u32 flag = 0;
    if (record.type == OS_INPUT_TOUCH_DOWN) {
        if (held)
            return;
        s_state.touches |= bit;
        flag = (u32)record.flag;
    }
    else if (record.type == OS_INPUT_TOUCH_UP) {
        if (!held)
            return;
        s_state.touches &= ~bit;
    }
    QueueTouch(context, row.event, slot, x, y, flag);
}

//============================================================================
// The record table, indexed by record type
//============================================================================
#define ROW(type, event, proc)                       { (type), (event), (proc), 0, 0, false }
#define BLOCK_ROW(type, event, header, count, sum)   { (type), (event), OnBlock, (header), (count), (sum) }

static constexpr RecordRow s_records[] = {
    ROW(OS_INPUT_CHAR,                  EVENT_CHAR,                  OnChar),
    ROW(OS_INPUT_DEVICE_CHANGE,         0,                           OnIgnored),
    ROW(OS_INPUT_GRAPHICS_RESET_NEEDED, EVENT_GRAPHICS_RESET_NEEDED, OnSignal),
    ROW(OS_INPUT_GRAPHICS_RESET_DONE,   EVENT_GRAPHICS_RESET_DONE,   OnSignal),
    ROW(OS_INPUT_DPI_CHANGED,           EVENT_DPI,                   OnDpi),
    // The candidate lists: the block's first 8 words, then word 7 bytes from word 8 on.
    BLOCK_ROW(OS_INPUT_IME_CANDIDATES,      EVENT_IME_CANDIDATES,      8, 7, false),
    BLOCK_ROW(OS_INPUT_IME_CANDIDATES_OPEN, EVENT_IME_CANDIDATES_OPEN, 8, 7, false),
    ROW(OS_INPUT_IME_CANDIDATES_CLOSE,  EVENT_IME_CANDIDATES_CLOSE,  OnSignal),
    ROW(OS_INPUT_IME_CHAR,              EVENT_IME_CHAR,              OnChar),
    ROW(OS_INPUT_IME_LANGUAGE,          EVENT_IME_POSITION,          OnImePosition),
    // The reading string: 4 words, then word 3 bytes from word 4 on.
    BLOCK_ROW(OS_INPUT_IME_READING,     EVENT_IME_READING,         4, 3, false),
    ROW(OS_INPUT_IME_READING_CLOSE,     EVENT_IME_READING_CLOSE,     OnSignal),
    ROW(OS_INPUT_IME_SELECTION,         EVENT_IME_VALUE,             OnTriple),
    // The composition: 8 words and their sum of words 6 and 7, then that many bytes from word 8 on.
    BLOCK_ROW(OS_INPUT_IME_COMPOSITION, EVENT_IME_COMPOSITION,     8, 6, true),
    ROW(OS_INPUT_KEY_DOWN,              EVENT_KEY_DOWN,              OnKeyDown),
    ROW(OS_INPUT_KEY_UP,                EVENT_KEY_UP,                OnKeyUp),
    ROW(OS_INPUT_FOCUS_LOST,            EVENT_FOCUS_LOST,            OnSignal),
    ROW(OS_INPUT_MOUSE_RELATIVE,        EVENT_MOUSE_RELATIVE,        OnMouseRelative),
    ROW(OS_INPUT_BUTTON_DOWN,           EVENT_MOUSE_DOWN,            OnButtonDown),
    ROW(OS_INPUT_MOUSE_LEAVE,           EVENT_MOUSE_LEFT,            OnSignal),
    ROW(OS_INPUT_MOUSE_MOVE,            EVENT_MOUSE_MOVE,            OnMouseMove),
    ROW(OS_INPUT_BUTTON_UP,             EVENT_MOUSE_UP,              OnButtonUp),
    ROW(OS_INPUT_CAPTURE_LOST,          EVENT_MOUSE_UP,              OnCaptureLost),
    ROW(OS_INPUT_WHEEL,                 EVENT_MOUSE_WHEEL,           OnWheel),
    ROW(OS_INPUT_WINDOW_MOVED,          EVENT_WINDOW_MOVED,          OnPair),
    ROW(OS_INPUT_OSK_DISMISSED,         EVENT_OSK_DISMISSED,         OnSignal),
    ROW(OS_INPUT_APP_ACTIVATE,          EVENT_ACTIVATE,              OnAppActivate),
    ROW(OS_INPUT_WINDOW_ACTIVATE,       EVENT_KEY_UP,                OnWindowActivate),
    ROW(OS_INPUT_FOCUS_GAINED,          EVENT_FOCUS_GAINED,          OnSignal),
    ROW(OS_INPUT_WINDOW_SIZE,           EVENT_WINDOW_RESIZED,        OnWindowSize),
    ROW(OS_INPUT_TIMER,                 0,                           OnIgnored),
    ROW(OS_INPUT_TOUCH_CANCEL,          EVENT_TOUCH_UP,              OnTouchCancel),
    ROW(OS_INPUT_TOUCH_DOWN,            EVENT_TOUCH_DOWN,            OnTouch),
    ROW(OS_INPUT_TOUCH_MOVE,            EVENT_TOUCH_MOVE,            OnTouch),
    ROW(OS_INPUT_TOUCH_UP,              EVENT_TOUCH_UP,              OnTouch),
};

#undef ROW
#undef BLOCK_ROW

static constexpr bool RecordsInTypeOrder () {
    for (u32 type = 0; type < arrsize(s_records); ++type) {
        if (s_records[type].type != type)
            return false;
    }
    return arrsize(s_records) == OS_INPUT_RECORD_TYPES;
}
static_assert(RecordsInTypeOrder(), "one row per record type, at its type's index");

static constexpr RecordRow s_unknownRecord = { OS_INPUT_RECORD_TYPES, 0, OnIgnored, 0, 0, false };

void EventInputTranslate (EventContext * context, const OsInputRecord & record) {
    const RecordRow & row = record.type < arrsize(s_records) ? s_records[record.type] : s_unknownRecord;
    row.proc(context, record, row);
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
