// OsShell: the shell's "open" verb, with the narrow call on systems that lack the wide one.
#include "Base/Os/Win32/OsShell.h"
#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"

#include <shellapi.h>
#include <windows.h>

bool OsShellOpen (const wchar_t * target) {
    ASSERT(target);
    HINSTANCE result;
    if (OsAnsiIsNarrow()) {
        char narrow[2048];
        OsStrToNarrow(narrow, target, sizeof(narrow));
        result = ShellExecuteA(nullptr, "open", narrow, nullptr, nullptr, SW_SHOWNORMAL);
    }
    else {
        result = ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
    }
    // Values above 32 mean success.
    return (INT_PTR)result > 32;
}
