// OsCtf: the input-method bridge through the text services framework, on Windows 6.0 and later.
#pragma once

#include "Base/Os/Win32/OsInput.h"

struct tagMSG;

// False when text services cannot be started: the input-method manager serves alone.
bool CtfInitialize ();
void CtfAttachWindow (OsWindowHandle window);
void CtfShutdown ();
// Focus the client's document (and post the indicator) / the empty one.
void CtfEnable ();
void CtfDisable ();

// The edit control's mirror; ignored while a text service holds a lock.
void CtfSetText (const wchar_t * text, unsigned chars);
void CtfSetSelection (unsigned caret, unsigned start, unsigned end);
void CtfSetCompositionRect (int left, int top, int right, int bottom);

void CtfTerminateComposition ();
void CtfSelectCandidate (unsigned index);
void CtfAbortCandidate ();
void CtfFocusChanged (bool gained);

// The message pump and keys while text services are active.
bool CtfPumpPeek ();
int  CtfPumpGet (tagMSG * msg);
bool CtfKeyEaten (const tagMSG & msg);
