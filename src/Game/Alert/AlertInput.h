// AlertInput: a native window that holds a list of client-drawn controls and works them with keys and the mouse.
#pragma once

#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct AlertCtl;

// The focus, keyboard, mouse and hover rules shared by the alert window and
// the download windows. A derived window fills m_controls (drawn and searched
// in order) and receives the ids of activated controls in OnCommand.
class CAlertInputWindow : public OsWindow {
public:
    void OnInput (const OsInputRecord & record) override;

    // A control with this id (not 0) was activated.
    virtual void OnCommand (unsigned id) = 0;
    // A device arrived (a disc was inserted).
    virtual void OnDeviceArrival () {}
    // Something the controls show changed; the default repaints at once.
    virtual void OnChanged ();

    TArray<AlertCtl *> m_controls { 8 };
    AlertCtl *         m_hovered  = nullptr;
    bool               m_timerOn  = false;
    // Shift as the records told it; Shift+Tab also asks the system, which
    // knows of a Shift held before the window had the keyboard.
    bool               m_shiftDown = false;
};

// The focus after the list was built: the control that has it, else the first tab stop.
void AlertInputSetInitialFocus (CAlertInputWindow * window);
void AlertInputStopHoverTimer (CAlertInputWindow * window);
// Before the controls are destroyed: forgets the hovered one and stops its timer.
void AlertInputForgetControls (CAlertInputWindow * window);
