// Alert: the small stand-alone window that tells the user something before or without the game's own interface.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

struct AlertCtl;

// Commands of the controls.
enum {
    ALERT_CMD_LINK = 1,     // open the help page
    ALERT_CMD_OK   = 2,     // OK, or Yes in the question form
    ALERT_CMD_NO   = 3,
};

// The message with an OK button and a link to the page (a page id of the
// page-address service; 0 shows no address). Returns when the window is
// closed.
void     AlertRunModal (const char * message, unsigned pageId);
// The question with Yes and No: 1 for Yes, 0 for No or a window that went away.
unsigned AlertRunModalEx (const char * question, const char * secondText, unsigned pageId);
