// OsFatal: the application caption, the message box and the fatal hardware message.
#pragma once

#include "Base/Os/Win32/OsInput.h"

void         OsSetAppCaption (const char * text);
const char * OsGetAppCaption ();

// Shows the message box and ends the process with exit code 1.
[[noreturn]] void OsFatalHardwareMalfunction ();

// The message box the fatal messages show (MessageBoxA by default).
typedef int (* OsMessageBoxProc)(OsWindowHandle owner, const char * text, const char * caption, unsigned flags);
// Null restores the system's box. Returns the one replaced.
OsMessageBoxProc OsSetMessageBoxProc (OsMessageBoxProc proc);
// Shows a message box through the box above; its result.
int OsMessageBox (OsWindowHandle owner, const char * text, const char * caption, unsigned flags);
// The flags of a plain error box (OK button, error icon, task-modal).
#define OS_MESSAGE_BOX_ERROR 0x2010
