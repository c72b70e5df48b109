// Map: the current map of the event context: load with its fall-backs, destroy, and the download's bloat.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Sound/Snd.h"

// Stream 0 holds the map as downloaded, stream 1 the form the game loads.
#define MAP_STREAM_STRIPPED 0
#define MAP_STREAM_BLOATED  1

// The fade with which the map's sounds end when it goes.
#define MAP_SOUND_FADE_MS 500

static const MapSize s_defaultSize = { MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE };

static Map * CurrentMap () {
    return static_cast<Map *>(PropGet(PROP_SLOT_MAP));
}

static void LogFile (int severity, const wchar_t * format, const wchar_t * filename) {
    wchar_t * display = FileDisplayName(filename);
    LogPrintW(severity, format, display);
    MemFree(display);
}

// The whole content of an open file; false when it is empty.
static bool ReadAll (HFile file, const void ** data, unsigned * bytes) {
    *bytes = 0;
    *data  = FileRead(file, bytes);
    return *bytes != 0;
}

bool MapFileWrite (u32 fileId, unsigned type, unsigned bytes, const void * data, TArray<u8> * out,
                   MsProgress * progress) {
    ASSERT(fileId);
    ASSERT(out);
    out->SetCount(0);
    wchar_t name[3];
    if (!MakeArchiveFilePath(fileId, name))
        return false;
    if (!MapDataBloat(name, bytes, data, type, MAP_STAGE_BLOAT, progress, out))
        return false;
    HFile file = FileOpenArchive(nullptr, fileId, MAP_STREAM_BLOATED, FILE_OPEN_WRITE, nullptr);
    if (!file) {
        if (!EventIsPlayback())
            LogFile(LOG_ERROR, L"Map '%s' could not be opened for writing", name);
        return false;
    }
    bool written = FileWrite(file, out->Data(), out->Count());
    HandleClose(file);
    return written;
}

// Rebuilds stream 1 of an archive map from its stream 0.
static bool Rebloat (FileId fileId, unsigned type) {
    HFile source = FileOpenArchive(nullptr, fileId, MAP_STREAM_STRIPPED, FILE_OPEN_READ, nullptr);
    if (!source)
        return false;
    const void * data;
    unsigned     bytes;
    bool         ok = false;
    if (ReadAll(source, &data, &bytes)) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<u8> output(256);
        ok = MapFileWrite(fileId, type, bytes, data, &output, &progress);
    }
    FileReadRelease(source, data);
    HandleClose(source);
    return ok;
}

Map * MapFileLoad (const wchar_t * filename, unsigned type, MsProgress * progress) {
    ASSERT(filename);
    if (!StrCmp(filename, L"(null)")) {
        Map * map = MapDataCreate(type, s_defaultSize, progress);
        ASSERT_TEXT(map, "map");
        return map;
    }

    FileId fileId = ExtractArchiveFileId(filename);
    HFile  file   = fileId ? FileOpenArchive(nullptr, fileId, MAP_STREAM_BLOATED, FILE_OPEN_READ, nullptr)
                           : FileOpen(filename, FILE_OPEN_READ, nullptr);
    for (unsigned attempt = 1;; ++attempt) {
        Map * map = nullptr;
        if (file) {
            const void * data;
            unsigned     bytes;
            if (ReadAll(file, &data, &bytes))
                map = MapDataLoad(type, filename, bytes, data, progress);
            FileReadRelease(file, data);
            HandleClose(file);
            file = nullptr;
        }
        if (map)
            return map;
        // Only an archive map has a downloaded form to rebuild from, and a
        // map that failed after its rebuild will not do better next time.
        if (attempt == 2 || !fileId)
            break;
        LogFile(LOG_PERF, L"Map file '%s' failed to load.  Attempting to re-bloat.", filename);
        if (!Rebloat(fileId, type))
            break;
        file = FileOpenArchive(nullptr, fileId, MAP_STREAM_BLOATED, FILE_OPEN_READ, nullptr);
    }
    if (!EventIsPlayback())
        LogFile(LOG_ERROR, L"Map '%s' failed to load", filename);
    return nullptr;
}

bool MapLoad (const wchar_t * filename, MapProgressProc callback, void * userData) {
    ASSERT_TEXT(filename, "filename");
    MapVisReset();
    MsProgress progress;
    MsProgressInit(&progress, callback, userData);
    Map * map = MapFileLoad(filename, MAP_TYPE_CLIENT, &progress);
    if (!map) {
        if (!EventIsPlayback())
            LogPrint(LOG_ERROR, "Creating default map");
        MsProgressSet(&progress, 0);
        map = MapDataCreate(MAP_TYPE_CLIENT, s_defaultSize, &progress);
        ASSERT_TEXT(map, "map");
    }
    // The old map stays until the new one is whole.
    if (Map * old = CurrentMap())
        MapDataDestroy(old);
    PropSet(PROP_SLOT_MAP, map);
    // The sound engine tests its 3-D sounds' occlusion against this map.
    SndSetSightQuery(MapQuerySight);
    return true;
}

void MapDestroy () {
    MapVisDebugRelease();
    SndStopAll(MAP_SOUND_FADE_MS);
    SndSetSightQuery(nullptr);
    if (Map * map = CurrentMap())
        MapDataDestroy(map);
    PropSet(PROP_SLOT_MAP, nullptr);
}

bool MapIsCreated () {
    return CurrentMap() != nullptr;
}

MapId MapGetId () {
    Map * map = CurrentMap();
    ASSERT_TEXT(map, "map");
    return map->mapId;
}

void MapSetId (MapId id) {
    Map * map = CurrentMap();
    ASSERT_TEXT(map, "map");
    map->mapId = id;
}
