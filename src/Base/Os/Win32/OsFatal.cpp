// OsFatal: the application caption of fatal messages and crash reports, and the hardware message.
#include "Base/Os/Win32/OsFatal.h"
#include "Base/Os/Win32/OsParent.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <stdlib.h>
#include <windows.h>

static char             s_caption[256] = "The application";
static OsMessageBoxProc s_messageBox;

void OsSetAppCaption (const char * text) {
    ASSERT(text);
    StrCopyA(s_caption, text, arrsize(s_caption));
}

const char * OsGetAppCaption () {
    return s_caption;
}

static int SystemMessageBox (OsWindowHandle owner, const char * text, const char * caption, unsigned flags) {
    return MessageBoxA(owner, text, caption, flags);
}

OsMessageBoxProc OsSetMessageBoxProc (OsMessageBoxProc proc) {
    OsMessageBoxProc old = s_messageBox ? s_messageBox : SystemMessageBox;
    s_messageBox         = proc;
    return old;
}

int OsMessageBox (OsWindowHandle owner, const char * text, const char * caption, unsigned flags) {
    OsMessageBoxProc box = s_messageBox ? s_messageBox : SystemMessageBox;
    // Told before it waits: on a display nobody sees, the parent may be the
    // only one who can say why the program stands still.
    OsParentTellBox(caption, text);
    return box(owner, text, caption, flags);
}

void OsFatalHardwareMalfunction () {
    char text[512];
    StrPrintfA(text, arrsize(text),
               "%s detected a possible hardware malfunction. This may be due to a faulty or overheating processor "
               "or memory chip. The application will now terminate.",
               s_caption);
    OsMessageBox(OsGetAppWindow(), text, s_caption, MB_OK | MB_ICONERROR | MB_TASKMODAL);

    // Nothing more runs in this process: no leak report of blocks that
    // were in use, no exit routines on a machine that may compute wrongly.
    MemDisableLeakReport();
    TerminateProcess(GetCurrentProcess(), 1);
    _exit(1);
}
