// MapSoundInt: the records of the map's sound sources and channels, shared by the layer's files and its tests.
#pragma once

#include "Engine/Map/Sound/MapSound.h"

#include "Base/Rtl/Array.h"
#include "Engine/Sound/Snd.h"

// A circle on the ground with an ambient sound and a music piece. Names are
// interned (MapSoundNameIntern) or null.
struct MapSoundSource {
    const wchar_t * ambientName;
    const wchar_t * musicName;
    float           x, y;
    float           innerSq;
    float           middleSq;
    float           outerSq;
};

enum : u32 {
    MAP_SOUND_ENTRY_OK     = 0,
    MAP_SOUND_ENTRY_FAILED = 1,    // the sound would not start: not retried while the entry lives
};

// key: the source index, -1 for the map's default.
struct MapSoundEntry {
    u32             state;
    u32             frame;
    i32             key;
    const wchar_t * name;      // interned: the entry holds a reference
    HSound          sound;
    float           weight;
};

struct MapSoundChannel {
    u32                    enabled;
    u32                    frame;
    TArray<MapSoundEntry>  entries;

    MapSoundChannel () : enabled(1), frame(0), entries(10) {}
};

struct MapSound {
    MapSoundSource          defaults;
    TArray<MapSoundSource>  sources;
    MapSoundChannel         ambientChannel;
    MapSoundChannel         musicChannel;

    MapSound () : defaults(), sources(9) {}
};

// Sounds a channel plays at once.
#define MAP_SOUND_CHANNEL_VOICES 4
// Fades (ms): an entry dropped from a channel, a channel switched off.
#define MAP_SOUND_DROP_FADE_MS    1000
#define MAP_SOUND_DISABLE_FADE_MS 500
// SndPlay flags of the two channels.
#define MAP_SOUND_AMBIENT_FLAGS 0
#define MAP_SOUND_MUSIC_FLAGS   3

// The process-wide table of sound names: interning returns the table's copy
// with one reference more; releasing drops one and frees the copy at zero.
const wchar_t * MapSoundNameIntern (const wchar_t * name);
void            MapSoundNameRelease (const wchar_t * name);
// TEST SEAM ONLY: the references a name holds, 0 when it is not in the table.
unsigned        MapSoundNameRefsForTest (const wchar_t * name);

// Sets (key, name, weight) on the channel for its current frame.
void MapSoundChannelSet (MapSoundChannel * channel, i32 key, const wchar_t * name, float weight);
// Drops stale and surplus entries, starts and sets the volumes of the rest.
void MapSoundChannelUpdate (MapSoundChannel * channel, u32 flags);
// Stops (with the fade) and releases every sound, empties the channel.
void MapSoundChannelClear (MapSoundChannel * channel, bool stop);
