// OsPatchInt: the self-update's file opening, for the self-update itself and its tests.
#pragma once

#include "Base/Os/Win32/OsPatch.h"

#include <windows.h>

// Opens a file for writing (no sharing, open or create) or reading (shared
// reading, existing only). The first failure moves the file aside (".000" to
// ".099"); later sharing violations are waited for up to waitMs.
HANDLE OsPatchOpenFile (const wchar_t * path, bool forWriting, unsigned waitMs);
