// MapData: the chunk drivers: load, create, destroy and bloat a map chunk by chunk, with progress.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Riff.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Model/Model.h"

const char * const s_stageText[MAP_STAGES] = { "Raw", "Stripped", "Bloated" };
const char * const s_typeText[MAP_KINDS]   = { "Data", "Dependencies" };

static TArray<MapCallForTest> s_calls;
static bool                   s_record;

Map::Map ()
    : type(0), params{}, locations(nullptr), mission(), path(nullptr), pathEngine(nullptr), props(nullptr),
      sight(nullptr), terrain(nullptr), collision(nullptr), mapId(0), frameCount(0), camera{}, target{}, up{},
      paused(0), updateFlags(0), cubeMap(nullptr), debugState(0), environment(nullptr), light(nullptr),
      drawFlags(~0u), renderModels(64), occluders(nullptr), shore(nullptr), sound(nullptr), visData(nullptr),
      water(nullptr), zones(nullptr) {}

static void Record (u32 op, u32 chunk, unsigned stage, unsigned bytes, const void * data, const wchar_t * deps) {
    if (s_record)
        s_calls.Add(MapCallForTest{ op, chunk, stage, bytes, data != nullptr, deps != nullptr });
}

// A failed driver leaves the tracker as it found it, so that the caller's
// next attempt starts from the same task.
static void PopTo (MsProgress * progress, unsigned tasks) {
    while (progress->m_tasks.Count() > tasks)
        progress->m_tasks.SetCount(progress->m_tasks.Count() - 1);
}

//============================================================================
// Messages
//============================================================================
void MapDataReportChunk (int severity, const wchar_t * filename, const char * what, const wchar_t * chunkName,
                         unsigned stage, unsigned kind) {
    ASSERT_TEXT(stage < arrsize(s_stageText), "mapStage < arrsize(s_stageText)");
    ASSERT_TEXT(kind < arrsize(s_typeText), "chunkType < arrsize(s_typeText)");
    wchar_t * display = FileDisplayName(filename);
    LogPrintW(severity, L"Map '%s' %S chunk '%s %S %S'", display, what, chunkName, s_stageText[stage],
              s_typeText[kind]);
    MemFree(display);
}

static void ReportNotRiff (const wchar_t * filename) {
    wchar_t * display = FileDisplayName(filename);
    LogPrintW(LOG_ERROR, L"Map '%s' is not a valid riff type", display);
    MemFree(display);
}

static bool IsMapRiff (unsigned bytes, const void * data) {
    unsigned riffType = RiffIsValid(data, bytes);
    return riffType == MAP_RIFF_TYPE_OTHER || riffType == MAP_RIFF_TYPE_CLIENT;
}

// Reads the dependency list of a chunk, if it has one, into deps (names,
// then an empty name). *present tells whether there was one.
static bool ReadDeps (HRiff riff, u32 id, TArray<wchar_t> * deps, bool * present) {
    unsigned     bytes = 0;
    const void * data  = RiffChunkLockRead(riff, id, &bytes);
    *present           = data != nullptr;
    if (!data)
        return true;
    deps->SetCount(0);
    bool ok = MapPathRead(bytes, data, deps);
    RiffChunkUnlockRead(riff, id);
    if (ok)
        deps->Add(0);
    return ok;
}

//============================================================================
// Load
//============================================================================
Map * MapDataLoad (unsigned type, const wchar_t * filename, unsigned bytes, const void * data, MsProgress * progress) {
    ASSERT_TEXT(type < MAP_TYPES, "type < MAP_TYPES");
    ASSERT(filename);
    ASSERT(bytes);
    ASSERT(data);
    ASSERT(progress);
    if (!IsMapRiff(bytes, data)) {
        ReportNotRiff(filename);
        return nullptr;
    }
    HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data);
    if (!riff) {
        ReportNotRiff(filename);
        return nullptr;
    }

    Map * map                = new Map;
    map->type                = type;
    const MapTypeInfo & list = s_mapTypes[type];
    unsigned            stage = list.stage;
    unsigned            tasks = progress->m_tasks.Count();
    TArray<wchar_t>     deps(4096);
    unsigned            done = 0;
    const char *        failure = nullptr;
    unsigned            failureKind = MAP_KIND_DATA;
    for (; done < list.count; ++done) {
        u32 id = list.chunks[done].id;
        ASSERT_TEXT(id < arrsize(s_chunkInfo), "ptr->id < arrsize(s_chunkInfo)");
        const MapChunkInfo & info = s_chunkInfo[id];
        ASSERT_TEXT(info.load, "info.load");
        MsProgressPush(progress, 1.0f / (float)list.count);

        bool hasDeps = false;
        if (!ReadDeps(riff, MAP_CHUNK_ID(id, MAP_KIND_DEPENDENCIES, stage), &deps, &hasDeps)) {
            failure     = "corrupt";
            failureKind = MAP_KIND_DEPENDENCIES;
            break;
        }
        u32          dataId    = MAP_CHUNK_ID(id, MAP_KIND_DATA, stage);
        unsigned     dataBytes = 0;
        const void * chunk     = RiffChunkLockRead(riff, dataId, &dataBytes);
        if (chunk || hasDeps) {
            const wchar_t * list = hasDeps ? deps.Data() : nullptr;
            Record(MAP_CALL_LOAD, id, stage, dataBytes, chunk, list);
            bool ok = info.load(stage, filename, type, dataBytes, chunk, list, progress, map);
            if (chunk)
                RiffChunkUnlockRead(riff, dataId);
            if (!ok) {
                failure = "corrupt";
                break;
            }
        }
        else if (!info.create) {
            failure = "missing";
            break;
        }
        else {
            MapSize size = { map->params.x1 - map->params.x0, map->params.y1 - map->params.y0 };
            Record(MAP_CALL_CREATE, id, stage, 0, nullptr, nullptr);
            info.create(size, type, stage, progress, map);
        }
        MsProgressPop(progress);
    }
    HandleClose(riff);

    if (failure) {
        MapDataReportChunk(LOG_ERROR, filename, failure, s_chunkInfo[list.chunks[done].id].name, stage, failureKind);
        PopTo(progress, tasks);
        while (done--) {
            u32 id = list.chunks[done].id;
            if (s_chunkInfo[id].destroy) {
                Record(MAP_CALL_DESTROY, id, stage, 0, nullptr, nullptr);
                s_chunkInfo[id].destroy(stage, map);
            }
        }
        delete map;
        return nullptr;
    }
    unsigned level = map->params.flags >> MAP_PARAMS_FORMAT_SHIFT;
    ModelSetTextureQuality(level > 2);
    return map;
}

//============================================================================
// Create and destroy
//============================================================================
Map * MapDataCreate (unsigned type, const MapSize & size, MsProgress * progress) {
    ASSERT_TEXT(type < MAP_TYPES, "type < MAP_TYPES");
    ASSERT(progress);
    Map * map                = new Map;
    map->type                = type;
    const MapTypeInfo & list = s_mapTypes[type];
    for (unsigned i = 0; i < list.count; ++i) {
        u32 id = list.chunks[i].id;
        MsProgressPush(progress, 1.0f / (float)list.count);
        if (s_chunkInfo[id].create) {
            Record(MAP_CALL_CREATE, id, list.stage, 0, nullptr, nullptr);
            s_chunkInfo[id].create(size, type, list.stage, progress, map);
        }
        MsProgressPop(progress);
    }
    return map;
}

void MapDataDestroy (Map * map) {
    ASSERT_TEXT(map, "map");
    ModelSetTextureQuality(0);
    const MapTypeInfo & list = s_mapTypes[map->type];
    for (unsigned i = list.count; i--;) {
        u32 id = list.chunks[i].id;
        if (s_chunkInfo[id].destroy) {
            Record(MAP_CALL_DESTROY, id, list.stage, 0, nullptr, nullptr);
            s_chunkInfo[id].destroy(list.stage, map);
        }
    }
    delete map;
}

//============================================================================
// Bloat
//============================================================================
static void FreeBloatState (MapBloatState * state) {
    if (state->terrain)
        TrnDestroy(state->terrain);
    if (state->props)
        PrDestroy(state->props);
    if (state->zones)
        ZnDestroy(state->zones);
    if (state->collision)
        MapCollisionFree(state->collision);
    *state = MapBloatState{};
}

bool MapDataBloat (const wchar_t * filename, unsigned bytes, const void * data, unsigned type, unsigned stage,
                   MsProgress * progress, TArray<u8> * out) {
    ASSERT_TEXT(filename, "filename");
    ASSERT_TEXT(bytes, "dataBytes");
    ASSERT_TEXT(data, "data");
    ASSERT_TEXT(out, "buffer");
    ASSERT_TEXT(type < MAP_TYPES, "mapType < MAP_TYPES");
    ASSERT_TEXT(stage < MAP_STAGES, "mapStage < MAP_STAGES");
    ASSERT_TEXT(type != MAP_TYPE_EDIT || stage == MAP_STAGE_RAW, "mapType != MAP_TYPE_EDIT || mapStage == MAP_STAGE_RAW");
    ASSERT(progress);
    out->SetChunk(0x20000);
    if (!IsMapRiff(bytes, data)) {
        ReportNotRiff(filename);
        return false;
    }
    HRiff src = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data);
    if (!src) {
        ReportNotRiff(filename);
        return false;
    }
    const MapTypeInfo & list     = s_mapTypes[type];
    unsigned            srcStage = stage ? stage - 1 : (unsigned)MAP_STAGE_RAW;
    HRiff               dst      = RiffCreate(list.riffType);
    MapBloatState       state    = {};
    TArray<wchar_t>     deps(4096);
    unsigned            tasks = progress->m_tasks.Count();

    unsigned done = 0;
    for (; done < list.count; ++done) {
        const MapChunkEntry & entry = list.chunks[done];
        u32                   id    = entry.id;
        ASSERT_TEXT(id < arrsize(s_chunkInfo), "ptr->id < arrsize(s_chunkInfo)");
        const MapChunkInfo & info = s_chunkInfo[id];
        MsProgressPush(progress, 1.0f / (float)list.count);

        bool hasDeps = false;
        if (!entry.noDeps && !ReadDeps(src, MAP_CHUNK_ID(id, MAP_KIND_DEPENDENCIES, srcStage), &deps, &hasDeps)) {
            MapDataReportChunk(LOG_ERROR, filename, "corrupt", info.name, srcStage, MAP_KIND_DEPENDENCIES);
            break;
        }
        u32          srcId    = MAP_CHUNK_ID(id, MAP_KIND_DATA, srcStage);
        unsigned     srcBytes = 0;
        const void * srcData  = RiffChunkLockRead(src, srcId, &srcBytes);
        if (!srcData && !hasDeps) {
            if (!info.create) {
                MapDataReportChunk(LOG_ERROR, filename, "missing", info.name, srcStage, MAP_KIND_DATA);
                break;
            }
            // The loader creates the layer.
            MsProgressPop(progress);
            continue;
        }

        u32          dstId  = MAP_CHUNK_ID(id, MAP_KIND_DATA, stage);
        TArray<u8> * buffer = RiffChunkLockWrite(dst, dstId);
        ASSERT_TEXT(buffer, "dstBuffer");
        buffer->SetChunk(0x20000);
        const wchar_t * depList = hasDeps ? deps.Data() : nullptr;
        bool            ok      = true;
        if (info.bloat) {
            Record(MAP_CALL_BLOAT, id, stage, srcBytes, srcData, depList);
            ok = info.bloat(stage, type, srcBytes, srcData, depList, &state, progress, buffer);
        }
        if (ok && !buffer->Count() && srcData)
            buffer->Append(static_cast<const u8 *>(srcData), srcBytes);
        RiffChunkUnlockWrite(dst, dstId);
        if (srcData)
            RiffChunkUnlockRead(src, srcId);
        if (!ok) {
            MapDataReportChunk(LOG_ERROR, filename, "corrupt", info.name, srcStage, MAP_KIND_DATA);
            break;
        }

        if (hasDeps) {
            u32          depsId = MAP_CHUNK_ID(id, MAP_KIND_DEPENDENCIES, stage);
            TArray<u8> * list   = RiffChunkLockWrite(dst, depsId);
            MapPathWrite(deps.Data(), list);
            RiffChunkUnlockWrite(dst, depsId);
        }
        MsProgressPop(progress);
    }

    FreeBloatState(&state);
    bool complete = done == list.count;
    if (complete)
        RiffSave(dst, out);
    else
        PopTo(progress, tasks);
    HandleClose(dst);
    HandleClose(src);
    return complete;
}

//============================================================================
// Test seam
//============================================================================
void MapRecordForTest (bool record) {
    s_record = record;
    s_calls.SetCountExact(0);
}

const TArray<MapCallForTest> & MapGetCallsForTest () {
    return s_calls;
}
