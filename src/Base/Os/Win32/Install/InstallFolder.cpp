// InstallFolder: the install folder a new installation proposes, its check and the folder picker.
// LEAST STAND-IN: the program's folder, no check and no picker; the install folder choice replaces them.
#include "Base/Os/Win32/Install/Install.h"

#include "Base/Rtl/Path.h"

void InGetDefaultInstallFolder (unsigned chars, wchar_t * folder) {
    PathGetProgramDirectory(folder, chars);
}

bool InValidateFolder (OsWindowHandle, unsigned, wchar_t *) {
    return true;
}

bool InBrowseForFolder (unsigned, wchar_t *) {
    return false;
}
