// AlertInput: focus movement, keys, buttons, hover and the hover timer of a window of client-drawn controls.
#include "Game/Alert/AlertInput.h"
#include "Game/Alert/AlertCtl.h"

#include "Base/Os/Win32/OsInput.h"

#define ALERT_HOVER_MS 500     // hovering this long focuses the control

//============================================================================
// Focus and state
//============================================================================
static int FocusedIndex (CAlertInputWindow * window) {
    for (unsigned i = 0; i < window->m_controls.Count(); ++i)
        if (window->m_controls[i]->flags & ALERT_CTL_FOCUS)
            return (int)i;
    return -1;
}

static AlertCtl * FindFlags (CAlertInputWindow * window, unsigned flags) {
    for (AlertCtl * ctl : window->m_controls)
        if ((ctl->flags & flags) == flags)
            return ctl;
    return nullptr;
}

// The default frame marks the button that Enter presses: the focused one when
// it is a button, else the default button. A focused link or option gets no frame.
static void SetFocus (CAlertInputWindow * window, int index) {
    for (AlertCtl * ctl : window->m_controls)
        ctl->flags &= ~(ALERT_CTL_FOCUS | ALERT_CTL_DEF_FRAME);
    if (index < 0)
        return;
    AlertCtl * focus = window->m_controls[(unsigned)index];
    focus->flags    |= ALERT_CTL_FOCUS;
    AlertCtl * frame = focus->kind == ALERT_CTL_BUTTON ? focus : FindFlags(window, ALERT_CTL_DEFAULT);
    if (frame)
        frame->flags |= ALERT_CTL_DEF_FRAME;
}

static int TabStop (CAlertInputWindow * window, int from, int step) {
    int count = (int)window->m_controls.Count();
    for (int i = from; i >= 0 && i < count; i += step)
        if (window->m_controls[(unsigned)i]->flags & ALERT_CTL_TAB_STOP)
            return i;
    return -1;
}

// step 0 at creation, +1 forwards, -1 backwards.
static void MoveFocus (CAlertInputWindow * window, int step) {
    int count   = (int)window->m_controls.Count();
    int current = FocusedIndex(window);
    int next;
    if (!step)
        next = current >= 0 ? current : TabStop(window, 0, 1);
    else if (step > 0) {
        next = TabStop(window, current + 1, 1);
        if (next < 0)
            next = TabStop(window, 0, 1);
    }
    else {
        next = current > 0 ? TabStop(window, current - 1, -1) : -1;
        if (next < 0)
            next = TabStop(window, count - 1, -1);
    }
    SetFocus(window, next);
}

void AlertInputSetInitialFocus (CAlertInputWindow * window) {
    MoveFocus(window, 0);
}

void AlertInputStopHoverTimer (CAlertInputWindow * window) {
    if (!window->m_timerOn)
        return;
    OsWindowStopTimer(window);
    window->m_timerOn = false;
}

void AlertInputForgetControls (CAlertInputWindow * window) {
    AlertInputStopHoverTimer(window);
    window->m_hovered = nullptr;
}

static void ReleaseAll (CAlertInputWindow * window) {
    for (AlertCtl * ctl : window->m_controls)
        ctl->flags &= ~ALERT_CTL_PRESSED;
}

static AlertCtl * Pressed (CAlertInputWindow * window) {
    for (AlertCtl * ctl : window->m_controls)
        if (ctl->flags & ALERT_CTL_PRESSED)
            return ctl;
    return nullptr;
}

// The topmost control under the point: the list is drawn in order, so the
// last one that contains the point is on top.
static AlertCtl * ControlAt (CAlertInputWindow * window, int x, int y, unsigned flags) {
    for (unsigned i = window->m_controls.Count(); i--; ) {
        AlertCtl * ctl = window->m_controls[i];
        if ((ctl->flags & flags) == flags && AlertCtlContains(ctl, x, y))
            return ctl;
    }
    return nullptr;
}

// A command may rebuild the control list (a window's next page): nothing
// found before it is touched after it.
static void Activate (CAlertInputWindow * window, unsigned id) {
    ReleaseAll(window);
    if (id)
        window->OnCommand(id);
}

//============================================================================
// Input
//============================================================================
static void Press (AlertCtl * ctl) {
    if (ctl)
        ctl->flags |= ALERT_CTL_PRESSED;
}

static bool KeyDown (CAlertInputWindow * window, unsigned key) {
    int        focused = FocusedIndex(window);
    AlertCtl * focus   = focused >= 0 ? window->m_controls[(unsigned)focused] : nullptr;
    if (focus && !(focus->flags & ALERT_CTL_PUSH))
        focus = nullptr;

    switch (key) {
        case KEY_SHIFT:
            window->m_shiftDown = true;
        return false;

        case KEY_ENTER:
        case KEY_PAD_ENTER:
            AlertInputStopHoverTimer(window);
            Press(focus ? focus : FindFlags(window, ALERT_CTL_DEF_FRAME | ALERT_CTL_PUSH));
        return true;

        case KEY_SPACE:
            AlertInputStopHoverTimer(window);
            Press(focus);
        return true;

        case KEY_TAB:
        case KEY_DOWN:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_UP: {
            AlertInputStopHoverTimer(window);
            if (Pressed(window))
                return false;
            bool backwards = key == KEY_LEFT || key == KEY_UP ||
                             (key == KEY_TAB && (window->m_shiftDown || OsInputIsModifierDown(KEY_SHIFT)));
            MoveFocus(window, backwards ? -1 : 1);
        }
        return true;

        default:
        return false;
    }
}

static bool KeyUp (CAlertInputWindow * window, unsigned key) {
    switch (key) {
        case KEY_SHIFT:
            window->m_shiftDown = false;
        return false;

        case KEY_ENTER:
        case KEY_PAD_ENTER:
        case KEY_SPACE: {
            AlertCtl * pressed = Pressed(window);
            if (pressed && (pressed->flags & ALERT_CTL_PUSH))
                Activate(window, pressed->id);
            else
                ReleaseAll(window);
        }
        return true;

        default:
        return false;
    }
}

static bool MouseMove (CAlertInputWindow * window, int x, int y, bool inside) {
    AlertCtl * hovered = inside ? ControlAt(window, x, y, ALERT_CTL_HOVER) : nullptr;
    if (hovered == window->m_hovered)
        return false;
    if (window->m_hovered)
        window->m_hovered->flags &= ~ALERT_CTL_MOUSE;
    window->m_hovered = hovered;
    if (hovered) {
        hovered->flags |= ALERT_CTL_MOUSE;
        OsWindowStartTimer(window, ALERT_HOVER_MS);
        window->m_timerOn = true;
    }
    else
        AlertInputStopHoverTimer(window);
    return true;
}

void CAlertInputWindow::OnChanged () {
    OsWindowRedraw(this);
}

void CAlertInputWindow::OnInput (const OsInputRecord & record) {
    bool changed = false;
    switch (record.type) {
        case OS_INPUT_KEY_DOWN:
            changed = KeyDown(this, (unsigned)record.value);
        break;

        case OS_INPUT_KEY_UP:
            changed = KeyUp(this, (unsigned)record.value);
        break;

        // Only the left button works the controls, as in the system's own dialogs.
        case OS_INPUT_BUTTON_DOWN:
            if (record.value != OS_INPUT_BUTTON_LEFT)
                break;
            AlertInputStopHoverTimer(this);
            Press(ControlAt(this, record.x, record.y, 0));
            changed = true;
        break;

        case OS_INPUT_BUTTON_UP: {
            if (record.value != OS_INPUT_BUTTON_LEFT)
                break;
            AlertCtl * ctl = ControlAt(this, record.x, record.y, 0);
            if (ctl && (ctl->flags & ALERT_CTL_PRESSED))
                Activate(this, ctl->id);
            else
                ReleaseAll(this);
            changed = true;
        }
        break;

        case OS_INPUT_MOUSE_MOVE:
            changed = MouseMove(this, record.x, record.y, true);
        break;

        // Nothing stays hovered once the pointer has left the window.
        case OS_INPUT_MOUSE_LEAVE:
            changed = MouseMove(this, 0, 0, false);
        break;

        // A hover focuses once; a repeating tick would pull the focus back
        // from every later Tab while the pointer rests on the control.
        case OS_INPUT_TIMER:
            AlertInputStopHoverTimer(this);
            if (m_hovered) {
                for (unsigned i = 0; i < m_controls.Count(); ++i)
                    if (m_controls[i] == m_hovered)
                        SetFocus(this, (int)i);
                changed = true;
            }
        break;

        case OS_INPUT_FOCUS_LOST:
            m_shiftDown = false;
        break;

        case OS_INPUT_DEVICE_CHANGE:
            if (record.value == 1) {
                OnDeviceArrival();
                changed = true;
            }
        break;

        default:
        break;
    }
    if (changed)
        OnChanged();
}
