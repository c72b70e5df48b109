// OsInputTable: which input record each queued window message becomes.
#include "Base/Os/Win32/OsInputTable.h"

#include "Base/Rtl/Assert.h"

//============================================================================
// The table
//============================================================================
#define MSG_ROW(message, type, step, fields) { (message), (type), (step), (fields), 0, false }
#define BTN_ROW(message, type, button, doubleClick) \
    { (message), (type), OS_INPUT_STEP_BUTTON, OS_INPUT_FIELDS_BUTTON, (button), (doubleClick) }

// Sorted by message, found by bisection. Messages not listed yield nothing.
static constexpr OsInputMsgRow s_rows[] = {
    MSG_ROW(OS_WM_MOVE,                 OS_INPUT_WINDOW_MOVED,    OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_POSITION),
    MSG_ROW(OS_WM_SIZE,                 OS_INPUT_WINDOW_SIZE,     OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_POSITION),
    MSG_ROW(OS_WM_ACTIVATE,             OS_INPUT_WINDOW_ACTIVATE, OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_ACTIVE),
    MSG_ROW(OS_WM_SETFOCUS,             OS_INPUT_FOCUS_GAINED,    OS_INPUT_STEP_FOCUS,       OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_KILLFOCUS,            OS_INPUT_FOCUS_LOST,      OS_INPUT_STEP_FOCUS,       OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_CLOSE,                0,                        OS_INPUT_STEP_CLOSE,       OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_ACTIVATEAPP,          OS_INPUT_APP_ACTIVATE,    OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_VALUE),
    MSG_ROW(OS_WM_INPUTLANGCHANGE,      0,                        OS_INPUT_STEP_IME,         OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_DISPLAYCHANGE,        0,                        OS_INPUT_STEP_DISPLAY,     OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_KEYDOWN,              OS_INPUT_KEY_DOWN,        OS_INPUT_STEP_KEY,         OS_INPUT_FIELDS_REPEAT),
    MSG_ROW(OS_WM_KEYUP,                OS_INPUT_KEY_UP,          OS_INPUT_STEP_KEY,         OS_INPUT_FIELDS_REPEAT),
    MSG_ROW(OS_WM_CHAR,                 OS_INPUT_CHAR,            OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_CHAR),
    MSG_ROW(OS_WM_SYSKEYDOWN,           OS_INPUT_KEY_DOWN,        OS_INPUT_STEP_KEY,         OS_INPUT_FIELDS_REPEAT),
    MSG_ROW(OS_WM_SYSKEYUP,             OS_INPUT_KEY_UP,          OS_INPUT_STEP_KEY,         OS_INPUT_FIELDS_REPEAT),
    MSG_ROW(OS_WM_IME_STARTCOMPOSITION, 0,                        OS_INPUT_STEP_IME,         OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_IME_ENDCOMPOSITION,   0,                        OS_INPUT_STEP_IME,         OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_IME_COMPOSITION,      0,                        OS_INPUT_STEP_IME,         OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_TIMER,                OS_INPUT_TIMER,           OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_MOUSEMOVE,            OS_INPUT_MOUSE_MOVE,      OS_INPUT_STEP_MOUSE_MOVE,  OS_INPUT_FIELDS_POSITION),
    BTN_ROW(OS_WM_LBUTTONDOWN,          OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_LEFT,      false),
    BTN_ROW(OS_WM_LBUTTONUP,            OS_INPUT_BUTTON_UP,       OS_INPUT_BUTTON_LEFT,      false),
    BTN_ROW(OS_WM_LBUTTONDBLCLK,        OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_LEFT,      true),
    BTN_ROW(OS_WM_RBUTTONDOWN,          OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_RIGHT,     false),
    BTN_ROW(OS_WM_RBUTTONUP,            OS_INPUT_BUTTON_UP,       OS_INPUT_BUTTON_RIGHT,     false),
    BTN_ROW(OS_WM_RBUTTONDBLCLK,        OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_RIGHT,     true),
    BTN_ROW(OS_WM_MBUTTONDOWN,          OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_MIDDLE,    false),
    BTN_ROW(OS_WM_MBUTTONUP,            OS_INPUT_BUTTON_UP,       OS_INPUT_BUTTON_MIDDLE,    false),
    BTN_ROW(OS_WM_MBUTTONDBLCLK,        OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_MIDDLE,    true),
    MSG_ROW(OS_WM_MOUSEWHEEL,           OS_INPUT_WHEEL,           OS_INPUT_STEP_WHEEL,       OS_INPUT_FIELDS_WHEEL),
    BTN_ROW(OS_WM_XBUTTONDOWN,          OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_IN_WPARAM, false),
    BTN_ROW(OS_WM_XBUTTONUP,            OS_INPUT_BUTTON_UP,       OS_INPUT_BUTTON_IN_WPARAM, false),
    BTN_ROW(OS_WM_XBUTTONDBLCLK,        OS_INPUT_BUTTON_DOWN,     OS_INPUT_BUTTON_IN_WPARAM, true),
    MSG_ROW(OS_WM_CAPTURECHANGED,       OS_INPUT_CAPTURE_LOST,    OS_INPUT_STEP_CAPTURE,     OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_DEVICECHANGE,         OS_INPUT_DEVICE_CHANGE,   OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_DEVICE),
    MSG_ROW(OS_WM_IME_SETCONTEXT,       0,                        OS_INPUT_STEP_IME,         OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_IME_NOTIFY,           0,                        OS_INPUT_STEP_IME,         OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_MOUSELEAVE,           OS_INPUT_MOUSE_LEAVE,     OS_INPUT_STEP_MOUSE_LEAVE, OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_WM_DPICHANGED,           OS_INPUT_DPI_CHANGED,     OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_DPI),
    MSG_ROW(OS_INPUT_MSG_GRAPHICS_RESET_NEEDED, OS_INPUT_GRAPHICS_RESET_NEEDED,
                                        OS_INPUT_STEP_FIELDS, OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_GRAPHICS_RESET_DONE, OS_INPUT_GRAPHICS_RESET_DONE,
                                        OS_INPUT_STEP_FIELDS, OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_READING,   0,                        OS_INPUT_STEP_IME,         OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_CHAR,      OS_INPUT_IME_CHAR,        OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_CHAR),
    MSG_ROW(OS_INPUT_MSG_IME_FIRST,     0,                        OS_INPUT_STEP_IME_RECORD,  OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_FIRST + 1, 0,                        OS_INPUT_STEP_IME_RECORD,  OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_FIRST + 2, 0,                        OS_INPUT_STEP_IME_RECORD,  OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_FIRST + 3, 0,                        OS_INPUT_STEP_IME_RECORD,  OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_FIRST + 4, 0,                        OS_INPUT_STEP_IME_RECORD,  OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_FIRST + 5, 0,                        OS_INPUT_STEP_IME_RECORD,  OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_IME_LAST,      0,                        OS_INPUT_STEP_IME_RECORD,  OS_INPUT_FIELDS_NONE),
    MSG_ROW(OS_INPUT_MSG_MOUSE_RELATIVE, OS_INPUT_MOUSE_RELATIVE,  OS_INPUT_STEP_RELATIVE,    OS_INPUT_FIELDS_POSITION),
    MSG_ROW(OS_INPUT_MSG_TOUCH_DOWN,    OS_INPUT_TOUCH_DOWN,      OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_TOUCH),
    MSG_ROW(OS_INPUT_MSG_TOUCH_UP,      OS_INPUT_TOUCH_UP,        OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_TOUCH),
    MSG_ROW(OS_INPUT_MSG_TOUCH_MOVE,    OS_INPUT_TOUCH_MOVE,      OS_INPUT_STEP_FIELDS,      OS_INPUT_FIELDS_TOUCH),
};

#undef MSG_ROW
#undef BTN_ROW

static constexpr bool RowsAscend () {
    for (size_t i = 1; i < arrsize(s_rows); ++i) {
        if (s_rows[i - 1].message >= s_rows[i].message)
            return false;
    }
    return true;
}
static_assert(RowsAscend(), "the bisection needs the rows in ascending message order");

// The input-method layers' composition messages all go to their record translator.
static constexpr bool ImeRangeComplete () {
    unsigned rows = 0;
    for (const OsInputMsgRow & row : s_rows) {
        if (row.message >= OS_INPUT_MSG_IME_FIRST && row.message <= OS_INPUT_MSG_IME_LAST) {
            if (row.step != OS_INPUT_STEP_IME_RECORD)
                return false;
            ++rows;
        }
    }
    return rows == OS_INPUT_MSG_IME_LAST - OS_INPUT_MSG_IME_FIRST + 1;
}
static_assert(ImeRangeComplete(), "one record-translator row per composition message");

const OsInputMsgRow * OsInputFindMsgRow (u32 message) {
    size_t low = 0, high = arrsize(s_rows);
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (s_rows[middle].message < message)
            low = middle + 1;
        else
            high = middle;
    }
    return low < arrsize(s_rows) && s_rows[low].message == message ? &s_rows[low] : nullptr;
}

//============================================================================
// Fields
//============================================================================
static i32 LowSigned (u32 value) {
    return (i16)(value & 0xFFFF);
}

static i32 HighSigned (u32 value) {
    return (i16)(value >> 16);
}

static i32 RepeatBit (u32 lParam) {
    return (lParam >> 30) & 1;
}

bool OsInputReadFields (const OsInputMsg & msg, const OsInputMsgRow & row, OsInputRecord * record) {
    i32 x = 0, y = 0, value = 0, flag = 0;
    switch (row.fields) {
        case OS_INPUT_FIELDS_NONE:
            break;

        case OS_INPUT_FIELDS_CHAR:
            // Control characters are keys, not text; a value past 16 bits is no
            // UTF-16 unit and would arrive cut to another character.
            if (msg.wParam < 32 || msg.wParam == 127 || msg.wParam > 0xFFFF)
                return false;
            value = (i32)msg.wParam;
            flag  = RepeatBit(msg.lParam);
            break;

        case OS_INPUT_FIELDS_DEVICE:
            if (msg.wParam != OS_DBT_DEVICEARRIVAL && msg.wParam != OS_DBT_DEVICEREMOVECOMPLETE)
                return false;
            value = msg.wParam == OS_DBT_DEVICEARRIVAL;
            break;

        case OS_INPUT_FIELDS_DPI:
            x = (i32)(msg.wParam & 0xFFFF);
            y = (i32)(msg.wParam >> 16);
            break;

        case OS_INPUT_FIELDS_REPEAT:
            flag = RepeatBit(msg.lParam);
            break;

        case OS_INPUT_FIELDS_POSITION:
            x = LowSigned(msg.lParam);
            y = HighSigned(msg.lParam);
            break;

        case OS_INPUT_FIELDS_BUTTON:
            x = LowSigned(msg.lParam);
            y = HighSigned(msg.lParam);
            if (row.button != OS_INPUT_BUTTON_IN_WPARAM)
                value = row.button;
            else
                value = (msg.wParam >> 16) == OS_XBUTTON1 ? OS_INPUT_BUTTON_X1 : OS_INPUT_BUTTON_X2;
            flag = row.doubleClick ? 1 : 0;
            break;

        case OS_INPUT_FIELDS_WHEEL:
            x     = LowSigned(msg.lParam);
            y     = HighSigned(msg.lParam);
            value = HighSigned(msg.wParam);
            break;

        case OS_INPUT_FIELDS_VALUE:
            value = (i32)msg.wParam;
            break;

        case OS_INPUT_FIELDS_ACTIVE:
            value = (msg.wParam & 0xFFFF) != 0;
            break;

        case OS_INPUT_FIELDS_TOUCH:
            // Slots are bit positions downstream; a message from elsewhere
            // naming a slot past them is not ours.
            if (msg.wParam >= OS_INPUT_MAX_TOUCHES)
                return false;
            x     = LowSigned(msg.lParam);
            y     = HighSigned(msg.lParam);
            value = (i32)msg.wParam;
            break;

        DEFAULT_FATAL(row.fields);
    }
    record->type    = row.type;
    record->x       = x;
    record->y       = y;
    record->value   = value;
    record->flag    = flag;
    record->payload = nullptr;
    return true;
}
