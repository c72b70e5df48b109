// ModelInt: what the model module's files share internally.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Effects table, textures and materials: what they ask of the model and
// platform sides (defined in ModelMatPending.cpp until those land).
//============================================================================
// The art root's environment value ("ArtRoot"); false when it is not set.
bool ModelMatArtRootFromEnv (wchar_t * dest, unsigned destChars);
// True for a name that data may join to a folder: relative, without a ".."
// part; an archived model's data may name archive files only.
bool ModelMatNameIsSafe (const wchar_t * name, bool archived);
