// Map: the entries of the world map that the rest of the client calls.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Re-expands a downloaded map file (chunk-file form type 3) into the stage
// the game loads and stores the result under the file id itself; the
// produced bytes go to output only when one is given. The download passes 0
// for the map type and no progress. Runs only in the interactive context,
// whose map services it uses. Non-zero on success.
bool MapBloatFile (u32 fileId, unsigned bytes, const void * data, TArray<u8> * output, unsigned mapType,
                   void * progress);

// Turns a downloaded terrain texture ("QTTX") into a chunk file of form type
// 7 holding the 256 x 256 texture; newData is left empty on failure.
bool MapBloatTerrainTexture (unsigned bytes, const void * data, TArray<u8> * newData);
