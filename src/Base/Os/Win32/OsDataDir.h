// OsDataDir: the program's data folder, where crash reports and the program's per-user files go.
#pragma once

#include "Base/Rtl/Types.h"

// Sets the data folder; only the first call (and only before anyone has
// asked for the folder) counts. The folder is created. A separator is added
// when the path has none at its end.
void OsSetDataDirectory (const wchar_t * path);

// The data folder, ending with a separator; the program's folder until set.
// Cut to fit chars.
void OsGetDataDirectory (unsigned chars, wchar_t * out);
