// MapSound: the map's ambient sound sources and music, mixed once a frame for the listener.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct MapSound;

// A map without a Sound chunk: no defaults, no sources, both channels on.
MapSound * MapSoundCreate ();
// The Bloated Sound chunk with its dependency list (names each with its
// NUL, ended by an empty one; null for none); null when the chunk is bad.
MapSound * MapSoundImport (unsigned bytes, const void * data, const wchar_t * deps);
// Releases names and sound handles; the sounds themselves were stopped by
// the map's destruction.
void       MapSoundFree (MapSound * sound);

// Once a frame with the listener's position (the view target).
void MapSoundUpdate (MapSound * sound, const Vec3 & listener);
// A channel switched off stops its sounds with a short fade and ignores
// updates until it is switched on again.
void MapSoundSetEnabled (MapSound * sound, bool music, bool ambient);
