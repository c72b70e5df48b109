// Win32GcDllLoader: the optional libraries the client installs from its archive and loads, and the licence texts.
#pragma once

#include "Base/Rtl/Types.h"

// Archive files of the libraries and of their licence texts.
#define GC_DLL_FILE_STEAM_API 381477u
#define GC_DLL_FILE_EGL       381654u
#define GC_DLL_FILE_GLES      381655u
#define GC_DLL_FILE_LICENSES  382146u
#define GC_DLL_FILE_OPENAL    382147u

// Writes archive file `fileId` beside the executable as `fileName` (or, when
// that place cannot be written for another reason than rights, as a "VdA"
// file in the temporary folder) and gives its path. False without the file,
// when it is no library for this machine, or when it could not be written;
// *error is set only for the rights failure. The path is set from the start,
// so a failure can name it.
bool GcDllInstall (unsigned fileId, const wchar_t * fileName, wchar_t * path, unsigned pathChars, bool * error);

// Writes the third-party licence texts beside the executable; failures are ignored.
void GcWriteLicenseTexts ();

// 1 when loaded. *error is set only when installing a library failed for
// lack of rights: the start-up then stops.
bool GcLoadGles (bool * error);
void GcFreeGles ();
bool GcLoadOpenAl (bool * error);
void GcFreeOpenAl ();
