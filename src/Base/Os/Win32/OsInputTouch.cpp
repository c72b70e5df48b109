// OsInputTouch: WM_TOUCH reports turned into per-touch messages numbered by slot.
#include "Base/Os/Win32/OsInputInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"

struct TouchSlot {
    u32 inUse;
    u32 touchId;
};
static_assert(sizeof(TouchSlot) == 8);

// Grows only; reused lowest first so that numbers stay small.
static TArray<TouchSlot> s_touchSlots;

// Reports of a few fingers are read on the stack.
#define TOUCH_STACK_ENTRIES 32

static int FindSlot (u32 touchId) {
    for (unsigned i = 0; i < s_touchSlots.Count(); ++i) {
        if (s_touchSlots[i].inUse && s_touchSlots[i].touchId == touchId)
            return (int)i;
    }
    return -1;
}

static int TakeSlot (u32 touchId) {
    // A second down for a touch already down keeps its slot rather than
    // leaving the first one held for ever.
    int slot = FindSlot(touchId);
    if (slot < 0) {
        for (unsigned i = 0; i < s_touchSlots.Count(); ++i) {
            if (!s_touchSlots[i].inUse) {
                slot = (int)i;
                break;
            }
        }
    }
    if (slot < 0) {
        // Slot numbers are bits of a 32-bit set downstream.
        if (s_touchSlots.Count() >= OS_INPUT_MAX_TOUCHES)
            return -1;
        slot = (int)s_touchSlots.Count();
        s_touchSlots.Add({ 0, 0 });
    }
    s_touchSlots[(unsigned)slot].inUse   = 1;
    s_touchSlots[(unsigned)slot].touchId = touchId;
    return slot;
}

void OsInputTouchDecode (OsWindowHandle window, const TOUCHINPUT * inputs, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        const TOUCHINPUT & input = inputs[i];
        u32 message;
        int slot;
        if (input.dwFlags & TOUCHEVENTF_DOWN) {
            slot    = TakeSlot(input.dwID);
            message = OS_INPUT_MSG_TOUCH_DOWN;
        }
        else if (input.dwFlags & (TOUCHEVENTF_UP | TOUCHEVENTF_MOVE)) {
            slot = FindSlot(input.dwID);
            if (slot >= 0 && (input.dwFlags & TOUCHEVENTF_UP)) {
                s_touchSlots[(unsigned)slot].inUse = 0;
                message = OS_INPUT_MSG_TOUCH_UP;
            }
            else {
                message = OS_INPUT_MSG_TOUCH_MOVE;
            }
        }
        else {
            continue;
        }
        if (slot < 0)
            continue;

        // Positions come in hundredths of a pixel.
        POINT point = { input.x / 100, input.y / 100 };
        if (!ScreenToClient(window, &point))
            continue;
        OsInputMsg msg;
        msg.window  = window;
        msg.message = message;
        msg.wParam  = (u32)slot;
        msg.lParam  = (u32)point.y << 16 | ((u32)point.x & 0xFFFF);
        msg.payload = nullptr;
        OsInputBufferAppend(msg);
    }
}

bool OsInputTouchMessage (HWND window, WPARAM wParam, LPARAM lParam) {
    unsigned count = LOWORD(wParam);
    if (!count)
        return false;

    TOUCHINPUT   stackInputs[TOUCH_STACK_ENTRIES];
    TOUCHINPUT * inputs = count <= TOUCH_STACK_ENTRIES ? stackInputs : (TOUCHINPUT *)MEM_ALLOC(count * sizeof(TOUCHINPUT));
    bool read = GetTouchInputInfo((HTOUCHINPUT)lParam, count, inputs, sizeof(TOUCHINPUT)) != 0;
    if (read) {
        OsInputTouchDecode(window, inputs, count);
        CloseTouchInputHandle((HTOUCHINPUT)lParam);
    }
    if (inputs != stackInputs)
        MemFree(inputs);
    // Unread, the handle goes on to the default procedure, which closes it.
    return read;
}

void OsInputTouchReset () {
    s_touchSlots.Clear();
}
