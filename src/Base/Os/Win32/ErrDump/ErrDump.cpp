// ErrDump: fatal assertions. Writes the assertion's text and ends the process at once.
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Rtl/Mem.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

void EdAssertFailed (const char * expression, const char * file, int line) {
    if (!file)
        file = __FILE__;
    if (!expression)
        expression = "";
    fprintf(stderr, "*--> Crash <--*\r\nAssertion: %s\r\n%s(%d)\r\n", expression, file, line);
    fflush(stderr);
    MemDisableLeakReport();
    _exit(1);
}

void EdPrintText (const char *, const char *) {
    // Sections are kept once the crash report exists.
}
