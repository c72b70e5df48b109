// MapSound: the map's ambient sound sources and music.
#pragma once

#include "Base/Rtl/Types.h"

struct MapSound;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
MapSound * MapSoundCreate ();
MapSound * MapSoundImport (unsigned bytes, const void * data, const wchar_t * deps);
void MapSoundFree (MapSound * sound);
