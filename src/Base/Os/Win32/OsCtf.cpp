// OsCtf: the input-method bridge through the text services framework.
// LEAST STAND-IN: text services never start, so the input-method manager serves alone; the text-services path replaces this.
#include "Base/Os/Win32/OsCtf.h"

#include <windows.h>

bool CtfInitialize () {
    return false;
}

void CtfAttachWindow (OsWindowHandle) {
}

void CtfShutdown () {
}

void CtfEnable () {
}

void CtfDisable () {
}

void CtfSetText (const wchar_t *, unsigned) {
}

void CtfSetSelection (unsigned, unsigned, unsigned) {
}

void CtfSetCompositionRect (int, int, int, int) {
}

void CtfTerminateComposition () {
}

void CtfSelectCandidate (unsigned) {
}

void CtfAbortCandidate () {
}

void CtfFocusChanged (bool) {
}

bool CtfPumpPeek () {
    return PeekMessageW(nullptr, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

int CtfPumpGet (tagMSG * msg) {
    return GetMessageW(msg, nullptr, 0, 0);
}

bool CtfKeyEaten (const tagMSG &) {
    return false;
}
