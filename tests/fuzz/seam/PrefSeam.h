// PrefSeam: a preference store started afresh on the fuzz build's quiet machine.
#pragma once

#include "Base/Rtl/File.h"

// Forgets every value and starts again from the defaults; loadLocal reads
// the local file from the in-memory disk as start-up does.
void PrefSeamRestart (bool loadLocal);
// The path of the local preferences file.
void PrefSeamLocalPath (wchar_t (&path)[3]);
