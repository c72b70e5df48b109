// OsInputTable: which input record each queued window message becomes; no system header.
#pragma once

#include "Base/Os/Win32/OsInput.h"

// The system's numbers for the messages and words the table names, written
// out so that this file needs no system header; OsInputWnd.cpp checks every
// one against the system's own definition.
enum {
    OS_WM_MOVE                  = 0x0003,
    OS_WM_SIZE                  = 0x0005,
    OS_WM_ACTIVATE              = 0x0006,
    OS_WM_SETFOCUS              = 0x0007,
    OS_WM_KILLFOCUS             = 0x0008,
    OS_WM_CLOSE                 = 0x0010,
    OS_WM_ACTIVATEAPP           = 0x001C,
    OS_WM_INPUTLANGCHANGE       = 0x0051,
    OS_WM_DISPLAYCHANGE         = 0x007E,
    OS_WM_KEYDOWN               = 0x0100,
    OS_WM_KEYUP                 = 0x0101,
    OS_WM_CHAR                  = 0x0102,
    OS_WM_SYSKEYDOWN            = 0x0104,
    OS_WM_SYSKEYUP              = 0x0105,
    OS_WM_IME_STARTCOMPOSITION  = 0x010D,
    OS_WM_IME_ENDCOMPOSITION    = 0x010E,
    OS_WM_IME_COMPOSITION       = 0x010F,
    OS_WM_TIMER                 = 0x0113,
    OS_WM_MOUSEMOVE             = 0x0200,
    OS_WM_LBUTTONDOWN           = 0x0201,
    OS_WM_LBUTTONUP             = 0x0202,
    OS_WM_LBUTTONDBLCLK         = 0x0203,
    OS_WM_RBUTTONDOWN           = 0x0204,
    OS_WM_RBUTTONUP             = 0x0205,
    OS_WM_RBUTTONDBLCLK         = 0x0206,
    OS_WM_MBUTTONDOWN           = 0x0207,
    OS_WM_MBUTTONUP             = 0x0208,
    OS_WM_MBUTTONDBLCLK         = 0x0209,
    OS_WM_MOUSEWHEEL            = 0x020A,
    OS_WM_XBUTTONDOWN           = 0x020B,
    OS_WM_XBUTTONUP             = 0x020C,
    OS_WM_XBUTTONDBLCLK         = 0x020D,
    OS_WM_CAPTURECHANGED        = 0x0215,
    OS_WM_DEVICECHANGE          = 0x0219,
    OS_WM_IME_SETCONTEXT        = 0x0281,
    OS_WM_IME_NOTIFY            = 0x0282,
    OS_WM_MOUSELEAVE            = 0x02A3,
    OS_WM_DPICHANGED            = 0x02E0,

    OS_DBT_DEVICEARRIVAL        = 0x8000,   // wParam of a device change
    OS_DBT_DEVICEREMOVECOMPLETE = 0x8004,
    OS_XBUTTON1                 = 1,        // high half of an extra button's wParam
};

// What the window side does around reading the fields. OsInputWnd.cpp holds
// one handler per step, in this order.
enum EOsInputStep {
    OS_INPUT_STEP_FIELDS,           // the fields alone
    OS_INPUT_STEP_CLOSE,            // the window is destroyed; no record
    OS_INPUT_STEP_IME,              // the input-method layer's translator makes the record
    OS_INPUT_STEP_IME_RECORD,       // the input-method layer's record translator makes it
    OS_INPUT_STEP_DISPLAY,          // the new screen size is kept; no record
    OS_INPUT_STEP_KEY,              // the key code comes from the key table
    OS_INPUT_STEP_FOCUS,            // the input-method layer hears of the focus change
    OS_INPUT_STEP_MOUSE_MOVE,       // nothing while captured; asks for the leave notice
    OS_INPUT_STEP_BUTTON,           // the window holds the mouse capture while a button is down
    OS_INPUT_STEP_WHEEL,            // the screen position becomes a client one
    OS_INPUT_STEP_CAPTURE,          // capture changed: news only while a button is held
    OS_INPUT_STEP_MOUSE_LEAVE,      // the leave notice has been used up
    OS_INPUT_STEP_RELATIVE,         // only in relative mouse mode
    OS_INPUT_STEPS
};

// How the record's fields come from the message words; fields not named are 0.
enum EOsInputFields {
    OS_INPUT_FIELDS_NONE,
    OS_INPUT_FIELDS_CHAR,       // value = wParam, flag = repeat bit; nothing for control characters
    OS_INPUT_FIELDS_DEVICE,     // value = 1 arrival, 0 removal; nothing for other device news
    OS_INPUT_FIELDS_DPI,        // x, y = low and high half of wParam
    OS_INPUT_FIELDS_REPEAT,     // flag = repeat bit (a key: the step supplies the code)
    OS_INPUT_FIELDS_POSITION,   // x, y = signed halves of lParam
    OS_INPUT_FIELDS_BUTTON,     // position; value = the row's button; flag = the row's double click
    OS_INPUT_FIELDS_WHEEL,      // position; value = signed high half of wParam
    OS_INPUT_FIELDS_VALUE,      // value = wParam
    OS_INPUT_FIELDS_ACTIVE,     // value = 1 when the low half of wParam is not 0
    OS_INPUT_FIELDS_TOUCH,      // position; value = slot (wParam); nothing for a slot past the set
};

// Row button of the extra-button messages: wParam names the button.
constexpr u8 OS_INPUT_BUTTON_IN_WPARAM = 0xFF;

struct OsInputMsgRow {
    u32  message;
    u8   type;          // record type
    u8   step;          // EOsInputStep
    u8   fields;        // EOsInputFields
    u8   button;        // OS_INPUT_FIELDS_BUTTON: the button or OS_INPUT_BUTTON_IN_WPARAM
    bool doubleClick;   // OS_INPUT_FIELDS_BUTTON
};

// The row of a message; null for a message that never yields a record.
const OsInputMsgRow * OsInputFindMsgRow (u32 message);

// Fills the whole record (no payload) from the message words as the row
// says; false when the words yield no record.
bool OsInputReadFields (const OsInputMsg & msg, const OsInputMsgRow & row, OsInputRecord * record);
