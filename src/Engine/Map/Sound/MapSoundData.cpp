// MapSoundData: the shared sound names, and the map sound's creation, Sound chunk import and release.
#include "Engine/Map/Sound/MapSoundInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

//============================================================================
// Sound names
//============================================================================
struct SoundName {
    wchar_t * name;
    u32       refs;
};

// Few names live at once (a map's handful): a list searched in order.
static TArray<SoundName> s_names(16);

static int FindName (const wchar_t * name) {
    for (unsigned i = 0; i < s_names.Count(); ++i)
        if (!StrCmpI(s_names[i].name, name))
            return (int)i;
    return -1;
}

const wchar_t * MapSoundNameIntern (const wchar_t * name) {
    ASSERT(name);
    int index = FindName(name);
    if (index < 0)
        index = (int)s_names.Add(SoundName{ StrDup(name), 0 });
    ++s_names[(unsigned)index].refs;
    return s_names[(unsigned)index].name;
}

void MapSoundNameRelease (const wchar_t * name) {
    int index = -1;
    for (unsigned i = 0; i < s_names.Count() && index < 0; ++i)
        if (s_names[i].name == name)
            index = (int)i;
    ASSERT_TEXT(index >= 0, "obj");
    SoundName & entry = s_names[(unsigned)index];
    if (--entry.refs)
        return;
    MemFree(entry.name);
    s_names.DeleteUnordered((unsigned)index);
}

unsigned MapSoundNameRefsForTest (const wchar_t * name) {
    const int index = FindName(name);
    return index < 0 ? 0 : s_names[(unsigned)index].refs;
}

//============================================================================
// Creation and release
//============================================================================
MapSound * MapSoundCreate () {
    return new MapSound;
}

static void ReleaseSource (MapSoundSource * source) {
    if (source->ambientName)
        MapSoundNameRelease(source->ambientName);
    if (source->musicName)
        MapSoundNameRelease(source->musicName);
    source->ambientName = nullptr;
    source->musicName   = nullptr;
}

void MapSoundFree (MapSound * sound) {
    ASSERT(sound);
    ReleaseSource(&sound->defaults);
    for (MapSoundSource & source : sound->sources)
        ReleaseSource(&source);
    sound->sources.Free();
    MapSoundChannelClear(&sound->ambientChannel, false);
    MapSoundChannelClear(&sound->musicChannel, false);
    delete sound;
}

//============================================================================
// Import
//============================================================================
static const u8       SOUND_SIGNATURE[4]  = { 'd', 'n', 's', 'm' };
static const u32      SOUND_VERSION       = 2;
static const unsigned SOUND_TAG_DEFAULTS  = 0;
static const unsigned SOUND_TAG_SOURCES   = 1;
static const unsigned SOUND_TAG_END       = 255;
static const unsigned SOUND_SOURCE_BYTES  = 24;
static const u16      SOUND_NAME_NONE     = 0xFFFF;

template <typename T>
static T ReadRaw (const u8 * p) {
    T value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

struct SoundReader {
    const u8 *                    p;
    const u8 *                    end;
    TArray<const wchar_t *>       names;    // the dependency list by position
};

static bool ReadTag (SoundReader * r, unsigned tag) {
    if (r->p >= r->end || *r->p != tag) {
        LogPrint(LOG_ERROR, "Sound chunk: section %u missing", tag);
        return false;
    }
    ++r->p;
    return true;
}

// The interned name an index selects; false for an index past the list.
static bool ReadName (const SoundReader & r, u16 index, const wchar_t ** out) {
    *out = nullptr;
    if (index == SOUND_NAME_NONE)
        return true;
    if (index >= r.names.Count()) {
        LogPrint(LOG_ERROR, "Sound chunk: name %u past the %u names of the list", index, r.names.Count());
        return false;
    }
    *out = MapSoundNameIntern(r.names[index]);
    return true;
}

static bool ReadSources (SoundReader * r, MapSound * sound) {
    if (r->end - r->p < 2)
        return false;
    const u32 count = ReadRaw<u16>(r->p);
    r->p += 2;
    if ((u64)count * SOUND_SOURCE_BYTES > (u64)(r->end - r->p)) {
        LogPrint(LOG_ERROR, "Sound chunk: %u sources cannot fit in %u bytes", count, (unsigned)(r->end - r->p));
        return false;
    }
    for (u32 i = 0; i < count; ++i, r->p += SOUND_SOURCE_BYTES) {
        const u8 * s     = r->p;
        const u32 inner  = ReadRaw<u32>(s + 12);
        const u32 outer  = ReadRaw<u32>(s + 16);
        const u32 middle = ReadRaw<u32>(s + 20);
        MapSoundSource source = {};
        if (!ReadName(*r, ReadRaw<u16>(s), &source.ambientName))
            return false;
        if (!ReadName(*r, ReadRaw<u16>(s + 2), &source.musicName)) {
            ReleaseSource(&source);
            return false;
        }
        if (!inner || middle < inner || middle > outer) {
            ReleaseSource(&source);
            continue;
        }
        source.x        = (float)ReadRaw<i32>(s + 4);
        source.y        = (float)ReadRaw<i32>(s + 8);
        source.innerSq  = (float)inner * (float)inner;
        source.middleSq = (float)middle * (float)middle;
        source.outerSq  = (float)outer * (float)outer;
        sound->sources.Add(source);
    }
    return true;
}

static bool ReadChunk (SoundReader * r, MapSound * sound) {
    if (r->end - r->p < 8 || MemCmp(r->p, SOUND_SIGNATURE, 4)) {
        LogPrint(LOG_ERROR, "Sound chunk: bad signature");
        return false;
    }
    const u32 version = ReadRaw<u32>(r->p + 4);
    if (version != SOUND_VERSION) {
        LogPrint(LOG_ERROR, "Sound chunk: version %u, expected %u", version, SOUND_VERSION);
        return false;
    }
    r->p += 8;
    if (!ReadTag(r, SOUND_TAG_DEFAULTS) || r->end - r->p < 4)
        return false;
    if (!ReadName(*r, ReadRaw<u16>(r->p), &sound->defaults.ambientName) ||
        !ReadName(*r, ReadRaw<u16>(r->p + 2), &sound->defaults.musicName))
        return false;
    r->p += 4;
    if (!ReadTag(r, SOUND_TAG_SOURCES) || !ReadSources(r, sound))
        return false;
    return ReadTag(r, SOUND_TAG_END);
}

MapSound * MapSoundImport (unsigned bytes, const void * data, const wchar_t * deps) {
    ASSERT(!bytes || data);
    SoundReader r;
    r.p   = (const u8 *)data;
    r.end = r.p + bytes;
    for (const wchar_t * name = deps; name && *name; name += StrLen(name) + 1)
        r.names.Add(name);
    MapSound * sound = new MapSound;
    if (!ReadChunk(&r, sound)) {
        MapSoundFree(sound);
        return nullptr;
    }
    return sound;
}
