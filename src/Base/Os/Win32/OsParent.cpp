// OsParent: the lines for the parent process on the standard error.
#include "Base/Os/Win32/OsParent.h"
#include "Base/Rtl/Str.h"

#include <stdio.h>
#include <windows.h>

// The stream may be closed or a pipe nobody reads: failures are ignored, and
// each line is flushed at once, since the process may end right after it.
static void Tell (const char * text) {
    fputs(text, stderr);
    fflush(stderr);
}

void OsParentTellStart () {
    char line[64];
    StrPrintfA(line, arrsize(line), "*--> Process %lu <--*\n", (unsigned long)GetCurrentProcessId());
    Tell(line);
}

void OsParentTellBox (const char * caption, const char * text) {
    Tell("*--> Box <--*\n");
    if (caption && caption[0]) {
        Tell(caption);
        Tell("\n\n");
    }
    Tell(text ? text : "");
    Tell("\n*--> End of box <--*\n");
}

void OsParentTellStarted () {
    Tell("*--> Started <--*\n");
}

void OsParentTellShutdown () {
    Tell("*--> Shut down <--*\n");
}
