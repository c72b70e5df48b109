// MapSound: an empty stand-in for the map's ambient sound sources and music.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/Sound/MapSound.h"

#include "Base/Rtl/Assert.h"

struct MapSound {
    u32 unused;
};

MapSound * MapSoundCreate () {
    return new MapSound{};
}

MapSound * MapSoundImport (unsigned bytes, const void * data, const wchar_t * deps) {
    return new MapSound{};
}

void MapSoundFree (MapSound * sound) {
    ASSERT(sound);
    delete sound;
}
