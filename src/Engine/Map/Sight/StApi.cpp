// StApi: the sight layer's life, its state setter and the bloat of its chunk.
#include "Engine/Map/Sight/StInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Zones/Zones.h"

StData::StData () {
    idHash.HashSetSlotCount(8);
}

StData::~StData () {
    idHash.HashClear();
    delete[] ids;
}

void StDataRelease (StData * data) {
    ASSERT(data && data->refs);
    if (!--data->refs)
        delete data;
}

static StSight * NewLayer (StData * data) {
    StSight * sight = new StSight;
    sight->data     = data;
    sight->counter  = 0;
    sight->placementTests = 0;
    const unsigned count = data->placements.Count();
    sight->stamps.SetCount(count);
    sight->states.SetCount(count);
    if (count) {
        MemZero(sight->stamps.Data(), count * sizeof(u32));
        MemZero(sight->states.Data(), count * sizeof(u32));
    }
    return sight;
}

static StData * NewData (const u32 (&guid)[4], const MapParams & params) {
    StData * data = new StData;
    for (unsigned i = 0; i < 4; ++i)
        data->guid[i] = guid[i];
    data->rect[0] = params.x0;
    data->rect[1] = params.y0;
    data->rect[2] = params.x1;
    data->rect[3] = params.y1;
    return data;
}

StSight * StCreate (const u32 (&guid)[4], const MapParams & params) {
    return NewLayer(NewData(guid, params));
}

StSight * StCreateFromBloat (const u32 (&guid)[4], const MapParams & params, unsigned bytes, const void * data) {
    ASSERT_TEXT(data || !bytes, "bloatData || !bloatDataLength");
    StData * sightData = NewData(guid, params);
    if (!StDataImport(sightData, bytes, data)) {
        StDataRelease(sightData);
        return nullptr;
    }
    return NewLayer(sightData);
}

void StDestroy (StSight * sight) {
    ASSERT_TEXT(sight, "sight");
    StDataRelease(sight->data);
    delete sight;
}

void StSetState (StSight * sight, u32 id, u32 state) {
    ASSERT_TEXT(sight, "sight");
    const StIdRecord * record = sight->data->idHash.HashFindDword(id);
    if (!record)
        return;
    ASSERT(record->index < sight->states.Count());
    sight->states[record->index] = state;
}

//============================================================================
// The bloat
//============================================================================
static void AppendU32 (TArray<u8> * out, u32 value) {
    MemCopy(out->GrowBy(4), &value, 4);
}

static void AppendSection (TArray<u8> * out, unsigned tag, const void * bytes, unsigned count) {
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, count, nullptr, out);
    if (count)
        MemCopy(out->GrowBy(count), bytes, count);
}

void StGatherSources (const TArray<PrSightProp> & props, const TArray<ZnPlacement> & zones, TArray<StSource> * out) {
    ASSERT(out);
    for (const PrSightProp & prop : props) {
        if (prop.flags & ST_PROP_SKIP_FLAG)
            continue;
        out->Add(StSource { prop.modelName, prop.position, prop.vecB, prop.vecA, prop.scale, (i32)prop.id });
    }
    for (const ZnPlacement & placement : zones)
        out->Add(StSource { placement.model, placement.position, Vec3 { 0, 1, 0 }, placement.up, placement.scale, -1 });
}

bool StDataBloat (const MapParams & params, u32 flags, unsigned bytes, const void * data, PrProps * props,
                  CZones * zones, MsProgress * progress, TArray<u8> * out) {
    (void)flags;
    (void)progress;
    ASSERT_TEXT(data || !bytes, "stripData || !stripDataLength");
    ASSERT_TEXT(out, "buffer");
    ASSERT_TEXT(props, "props");
    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    u32        header[2];
    if (bytes < ST_HEADER_BYTES) {
        LogPrint(LOG_ERROR, "Sight: the Stripped chunk has no header");
        return false;
    }
    MemCopy(header, p, sizeof(header));
    p += ST_HEADER_BYTES;
    if (header[0] != ST_SIGNATURE || header[1] != ST_VERSION) {
        LogPrint(LOG_ERROR, "Sight: the Stripped chunk's header is not that of sight version %u", ST_VERSION);
        return false;
    }
    if (!MsChunkRead(MAP_STAGE_STRIP, &p, end, ST_TAG_END, nullptr)) {
        LogPrint(LOG_ERROR, "Sight: the Stripped chunk does not end after its header");
        return false;
    }

    TArray<PrSightProp> propList;
    PrGetSightProps(props, &propList);
    TArray<ZnPlacement> zoneList;
    if (zones)
        ZnBuildPlacements(zones, 1, &zoneList);
    TArray<StSource> sources;
    StGatherSources(propList, zoneList, &sources);

    TArray<u8>          tree;
    TArray<StPlacement> placements;
    TArray<u8>          models;
    const float         rect[4] = { params.x0, params.y0, params.x1, params.y1 };
    StBuild(rect, sources, &tree, &placements, &models);

    out->SetCount(0);
    AppendU32(out, header[0]);
    AppendU32(out, header[1]);
    AppendSection(out, ST_TAG_TREE, tree.Data(), tree.Count());
    AppendSection(out, ST_TAG_PLACEMENTS, placements.Data(), placements.Count() * (unsigned)sizeof(StPlacement));
    AppendSection(out, ST_TAG_MODELS, models.Data(), models.Count());
    MsChunkWriteTag(MAP_STAGE_BLOAT, ST_TAG_END, 0, nullptr, out);
    return true;
}
