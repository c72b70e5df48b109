// EvtGrReset: the graphics back-ends' device-reset reports, turned into the event engine's input records.
#include "Engine/Event/EvtGr.h"

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Gr/GrDdi.h"

// A file of its own: a program that only installs the hook (the back-ends' tests) links none of the
// event contexts.

// The report joins the input queue as the records the event engine turns into
// EVENT_GRAPHICS_RESET_NEEDED and EVENT_GRAPHICS_RESET_DONE, in order with the
// window's own input.
static void EventGrOnReset (u32 what, void * window) {
    OsInputMsg msg = {};
    msg.window     = (OsWindowHandle)window;
    msg.message    = what == GR_RESET_DONE ? OS_INPUT_MSG_GRAPHICS_RESET_DONE : OS_INPUT_MSG_GRAPHICS_RESET_NEEDED;
    OsInputPostMessage(msg);
}

void EventGrInstallResetHook () {
    GrDdiSetResetHook(EventGrOnReset);
}
