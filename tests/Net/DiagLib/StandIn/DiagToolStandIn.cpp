// DiagToolStandIn: a route-trace tool of the tests, put into the system folder where the system has none.
// Never shipped. It prints a line naming its last argument on standard
// output, one on standard error and a last one without a line end. With
// VD_DIAG_TOOL_HOLD naming a file it creates that file and then waits two
// minutes before it goes on, so that a test can stop it midway; with
// VD_DIAG_TOOL_EXIT it ends with that code.
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main (int argc, char ** argv) {
    const char * target = argc > 1 ? argv[argc - 1] : "";
    printf("Tracing route to %s\n", target);
    fflush(stdout);
    fprintf(stderr, "stand-in arguments: %d\n", argc - 1);
    fflush(stderr);

    char hold[MAX_PATH];
    if (GetEnvironmentVariableA("VD_DIAG_TOOL_HOLD", hold, sizeof(hold))) {
        HANDLE marker = CreateFileA(hold, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (marker != INVALID_HANDLE_VALUE)
            CloseHandle(marker);
        Sleep(120000);
        printf("Trace went on after the hold\n");
    }
    printf("  1    <1 ms  %s\nTrace complete.", target);
    fflush(stdout);

    char code[16];
    if (GetEnvironmentVariableA("VD_DIAG_TOOL_EXIT", code, sizeof(code)))
        return atoi(code);
    return 0;
}
