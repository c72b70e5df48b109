// Win32GcDllLoader: the optional libraries the client installs from its archive and loads, and the licence texts.
// LEAST STAND-IN: nothing is installed or loaded yet: the loads report no
// library without the rights error, the frees and the licence texts do nothing.
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"

#include "Base/Rtl/Assert.h"

void GcWriteLicenseTexts () {
}

bool GcLoadGles (bool * error) {
    ASSERT(error);
    *error = false;
    return false;
}

void GcFreeGles () {
}

bool GcLoadOpenAl (bool * error) {
    ASSERT(error);
    *error = false;
    return false;
}

void GcFreeOpenAl () {
}

bool GcDllInstall (unsigned fileId, const wchar_t * fileName, wchar_t * path, unsigned pathChars, bool * error) {
    ASSERT(error);
    *error = false;
    return false;
}
