// ZnImport: the Bloated Zones chunk read into a zones object, every count, id, name and mask checked as it arrives.
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Map.h"

#include <math.h>

struct ZnImportState {
    ZnCursor                 cursor;
    const wchar_t *          deps;        // the next dependency name
    TArray<const wchar_t *>  names;       // variant names read so far
    TArray<Vec2>             vertices;
    TArray<u8>               usedIds;
    CZones *                 zones;
};

static bool Section (ZnImportState * state, unsigned tag, unsigned * bytes) {
    if (state->cursor.at >= state->cursor.end)
        return false;
    return MsChunkRead(MAP_STAGE_BLOAT, &state->cursor.at, state->cursor.end, tag, bytes);
}

static bool ZnImportHeader (ZnImportState * state) {
    u32 signature, version;
    return ZnReadU32(&state->cursor, &signature) && ZnReadU32(&state->cursor, &version) &&
           signature == ZN_SIGNATURE && version == ZN_VERSION;
}

// The next name of the dependency list; false when it has run out.
static bool NextName (ZnImportState * state, const wchar_t ** name) {
    if (!state->deps || !*state->deps)
        return false;
    *name = state->deps;
    state->deps += StrLen(state->deps) + 1;
    return true;
}

static bool ZnImportDefs (ZnImportState * state) {
    unsigned bytes;
    u32      count;
    if (!Section(state, ZN_TAG_DEFS, &bytes) || !ZnReadU32(&state->cursor, &count))
        return false;
    // The count bounds the ids: it must fit the bytes its records take.
    if ((u64)count * ZN_DEF_MIN_BYTES > (u64)(state->cursor.end - state->cursor.at))
        return false;
    ZnDefRecord record;
    for (u32 i = 0; i < count; ++i) {
        u32 id;
        if (!ZnReadU32(&state->cursor, &id) || !ZnReadDefBody(&state->cursor, &record))
            return false;
        if (const char * problem = ZnDefRecordProblem(record))
            return ZnRefuse(problem);
        const u32 taken = ZnDefIdTake(&state->usedIds, id, count + ZN_DEF_ID_SLACK);
        if (!taken)
            return false;
        const unsigned first = state->names.Count();
        for (u32 v = 0; v < record.m; ++v) {
            const wchar_t * name;
            if (!NextName(state, &name))
                return ZnRefuse("the dependency list has run out of model names");
            state->names.Add(name);
        }
        ZnDefCreate(&state->zones->defs, taken, nullptr, record.n, record.fadeKind.Data(), record.size.Data(),
                    record.clearance.Data(), record.density.Data(), record.scale.Data(), record.pattern.Data(),
                    record.variantCount.Data(), record.cumulative.Data(),
                    record.m ? state->names[first] : L"", record.variantFlags.Data());
    }
    return true;
}

static bool ZnImportModelList (ZnImportState * state) {
    unsigned    bytes;
    TArray<u32> indices, sizes;
    if (!Section(state, ZN_TAG_MODELS, &bytes) || !ZnReadModelList(&state->cursor, &indices, &sizes))
        return false;
    if (!indices.Count())
        return true;
    TArray<const wchar_t *> names;
    for (u32 index : indices) {
        if (index >= state->names.Count())
            return ZnRefuse("a model list index beyond the names");
        names.Add(state->names[index]);
    }
    ZnModelListSet(&state->zones->models, names.Count(), names.Data(), sizes.Data());
    return true;
}

static bool ZnImportZones (ZnImportState * state) {
    unsigned bytes;
    u32      count;
    if (!Section(state, ZN_TAG_ZONES, &bytes) || !ZnReadU32(&state->cursor, &count))
        return false;
    CZones * zones = state->zones;
    for (u32 i = 0; i < count; ++i) {
        u32   defId, v;
        u8    seed;
        float altitude;
        if (!ZnReadU32(&state->cursor, &defId) || !ZnReadBytes(&state->cursor, &seed, 1) ||
            !ZnReadBytes(&state->cursor, &altitude, 4) || !ZnReadU32(&state->cursor, &v))
            return false;
        if ((u64)v * sizeof(Vec2) > (u64)(state->cursor.end - state->cursor.at))
            return false;
        state->vertices.SetCount(v);
        ZnReadBytes(&state->cursor, state->vertices.Data(), (size_t)v * sizeof(Vec2));
        u32 maskOffset;
        i32 maskRect[4];
        if (!ZnReadU32(&state->cursor, &maskOffset) || !ZnReadBytes(&state->cursor, maskRect, sizeof(maskRect)))
            return false;
        if (v > ZN_MAX_VERTICES) {
            LogPrint(LOG_ERROR, "Zone vertex count exceeded 100");
            continue;
        }
        if (const char * problem = ZnZoneVerticesProblem(v, state->vertices.Data()))
            return ZnRefuse(problem);
        ZoneDef * def = defId < zones->defs.m_defArray.Count() ? zones->defs.m_defArray[defId] : nullptr;
        if (!def)
            return ZnRefuse("a zone names a missing definition");
        if (!isfinite(altitude))
            return ZnRefuse("a zone altitude that is not a number");
        IZones::Zone * zone = ZnZoneCreate(&zones->pop, def, v, state->vertices.Data(), seed, roundf(altitude),
                                           maskOffset, maskRect);
        ZnZonePartitionInsert(&zones->pop, zone);
    }
    zones->pop.vertices.Trim(zones->pop.vertices.Count());
    return true;
}

// Read last, so every zone's mask is checked against the bytes that hold it.
static bool ZnImportMasks (ZnImportState * state) {
    unsigned bytes;
    if (!Section(state, ZN_TAG_MASKS, &bytes))
        return false;
    CZonePop * pop = &state->zones->pop;
    pop->masks.SetCount(bytes);
    ZnReadBytes(&state->cursor, pop->masks.Data(), bytes);
    for (const IZones::Zone * zone : pop->zones)
        if (!ZnZoneMaskFits(pop, zone))
            return ZnRefuse("a zone mask outside the mask bytes");
    return true;
}

// Level-0 models of the definitions in use merge into clusters by their
// entry in the model list: one it does not name could not be drawn.
static bool ClusterNamesListed (ZnImportState * state) {
    TArray<const wchar_t *> names;
    ZnDefCollectClusterNames(&state->zones->defs, true, &names);
    for (const wchar_t * name : names)
        if (!ZnModelListFind(&state->zones->models, name))
            return ZnRefuse("a level-0 model the model list does not name");
    return true;
}

static bool ZnImportEnd (ZnImportState * state) {
    unsigned bytes;
    return Section(state, ZN_TAG_END, &bytes);
}

bool ZnImport (CZones * zones, unsigned bytes, const void * data, const wchar_t * deps) {
    if (!bytes)
        return ZnRefuse("no signature");
    ZnImportState state;
    state.cursor = ZnCursor{ (const u8 *)data, (const u8 *)data + bytes };
    state.deps   = deps;
    state.zones  = zones;
    if (!ZnImportHeader(&state))
        return ZnRefuse("wrong signature or version");
    if (!ZnImportDefs(&state) || !ZnImportModelList(&state) || !ZnImportZones(&state) || !ZnImportMasks(&state) ||
        !ClusterNamesListed(&state) || !ZnImportEnd(&state))
        return ZnRefuse("the Bloated chunk is refused");
    return true;
}
