// MapSoundMix: the per-frame mix of the sound sources for the listener onto the ambient and music channels.
#include "Engine/Map/Sound/MapSoundInt.h"

#include "Base/Rtl/Assert.h"

//============================================================================
// Channels
//============================================================================
static void ReleaseEntry (MapSoundEntry * entry, bool stop, unsigned fadeMs) {
    if (entry->sound) {
        if (stop)
            SndStop(entry->sound, fadeMs);
        HandleClose(entry->sound);
        entry->sound = nullptr;
    }
    MapSoundNameRelease(entry->name);
    entry->name = nullptr;
}

void MapSoundChannelClear (MapSoundChannel * channel, bool stop) {
    for (MapSoundEntry & entry : channel->entries)
        ReleaseEntry(&entry, stop, MAP_SOUND_DISABLE_FADE_MS);
    channel->entries.Free();
}

void MapSoundChannelSet (MapSoundChannel * channel, i32 key, const wchar_t * name, float weight) {
    ASSERT(name);
    if (!channel->enabled)
        return;
    for (MapSoundEntry & entry : channel->entries) {
        if (entry.key != key)
            continue;
        entry.weight = entry.frame == channel->frame ? entry.weight + weight : weight;
        entry.frame  = channel->frame;
        return;
    }
    MapSoundEntry entry = { MAP_SOUND_ENTRY_OK, channel->frame, key, MapSoundNameIntern(name), nullptr, weight };
    channel->entries.Add(entry);
}

// Older frames first, then the heavier weight: what is kept comes out on top.
static bool Before (const MapSoundEntry & a, const MapSoundEntry & b) {
    if (a.frame != b.frame)
        return a.frame < b.frame;
    return a.weight > b.weight;
}

static void SortEntries (TArray<MapSoundEntry> * entries) {
    for (unsigned i = 1; i < entries->Count(); ++i) {
        const MapSoundEntry moving = (*entries)[i];
        unsigned j = i;
        for (; j && Before(moving, (*entries)[j - 1]); --j)
            (*entries)[j] = (*entries)[j - 1];
        (*entries)[j] = moving;
    }
}

void MapSoundChannelUpdate (MapSoundChannel * channel, u32 flags) {
    if (!channel->enabled || !channel->entries.Count())
        return;
    TArray<MapSoundEntry> & entries = channel->entries;
    SortEntries(&entries);
    float total = 0.0f;
    for (unsigned i = 0; i < entries.Count();) {
        MapSoundEntry & entry = entries[i];
        if (entry.frame != channel->frame || i >= MAP_SOUND_CHANNEL_VOICES) {
            // The last entry takes the place and is looked at next.
            ReleaseEntry(&entry, true, MAP_SOUND_DROP_FADE_MS);
            entries.DeleteUnordered(i);
            continue;
        }
        total += entry.weight;
        if (!entry.sound && entry.state == MAP_SOUND_ENTRY_OK) {
            entry.sound = SndPlay(entry.name, flags);
            if (!entry.sound)
                entry.state = MAP_SOUND_ENTRY_FAILED;
        }
        ++i;
    }
    if (total < 1.0f)
        total = 1.0f;
    for (MapSoundEntry & entry : entries)
        if (entry.sound)
            SndSetHandleVolume(entry.sound, entry.weight / total);
}

//============================================================================
// The mix
//============================================================================
void MapSoundUpdate (MapSound * sound, const Vec3 & listener) {
    ASSERT(sound);
    ++sound->ambientChannel.frame;
    ++sound->musicChannel.frame;

    float                  sum        = 0.0f;
    int                    chosen     = -1;
    unsigned               chosenZone = 0;
    float                  chosenD2   = 0.0f;
    for (unsigned i = 0; i < sound->sources.Count(); ++i) {
        const MapSoundSource & source = sound->sources[i];
        const float dx = listener.x - source.x;
        const float dy = listener.y - source.y;
        const float d2 = dx * dx + dy * dy;
        // Out of range; a listener that is no place hears no source.
        if (!(d2 <= source.outerSq))
            continue;
        if (source.ambientName) {
            // Inner and outer radii may be equal: the rim then hears the full sound.
            float weight = 1.0f;
            if (d2 >= source.innerSq && source.outerSq > source.innerSq)
                weight = (source.outerSq - d2) / (source.outerSq - source.innerSq);
            MapSoundChannelSet(&sound->ambientChannel, (i32)i, source.ambientName, weight);
            sum += weight;
        }
        if (source.musicName) {
            const unsigned zone = d2 <= source.innerSq ? 0 : d2 <= source.middleSq ? 1 : 2;
            if (chosen < 0 || zone < chosenZone || (zone == chosenZone && d2 <= chosenD2)) {
                chosen     = (int)i;
                chosenZone = zone;
                chosenD2   = d2;
            }
        }
    }
    if (sum < 1.0f && sound->defaults.ambientName)
        MapSoundChannelSet(&sound->ambientChannel, -1, sound->defaults.ambientName, 1.0f - sum);

    if (chosen >= 0) {
        const MapSoundSource & source = sound->sources[(unsigned)chosen];
        if (chosenD2 > source.middleSq) {
            if (sound->defaults.musicName)
                MapSoundChannelSet(&sound->musicChannel, -1, sound->defaults.musicName,
                                   (chosenD2 - source.middleSq) / (source.outerSq - source.middleSq));
        }
        else {
            float weight = 1.0f;
            if (chosenD2 > source.innerSq)
                weight = (source.middleSq - chosenD2) / (source.middleSq - source.innerSq);
            MapSoundChannelSet(&sound->musicChannel, chosen, source.musicName, weight);
        }
    }
    else if (sound->defaults.musicName) {
        MapSoundChannelSet(&sound->musicChannel, -1, sound->defaults.musicName, 1.0f);
    }

    MapSoundChannelUpdate(&sound->ambientChannel, MAP_SOUND_AMBIENT_FLAGS);
    MapSoundChannelUpdate(&sound->musicChannel, MAP_SOUND_MUSIC_FLAGS);
}

static void SetChannelEnabled (MapSoundChannel * channel, bool enabled) {
    if (!enabled)
        MapSoundChannelClear(channel, true);
    channel->enabled = enabled ? 1 : 0;
}

void MapSoundSetEnabled (MapSound * sound, bool music, bool ambient) {
    ASSERT(sound);
    SetChannelEnabled(&sound->musicChannel, music);
    SetChannelEnabled(&sound->ambientChannel, ambient);
}
