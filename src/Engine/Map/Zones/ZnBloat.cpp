// ZnBloat: the Stripped Zones chunk expanded into the Bloated one, each zone's coverage mask computed from its polygon.
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Map.h"


struct ZnBloatZone {
    u32   defId;
    u8    seed;
    float altitude;
    u32   firstVertex;
    u32   vertexCount;
    IZones::Zone * zone;
};

struct ZnBloatState {
    ZnCursor     cursor;
    TArray<u8> * out;
    CZones *     zones;
    TArray<u8>   usedIds;
    u32          variants;      // names the definitions take from the dependency list
};

static void WriteU32 (u8 * at, u32 value) {
    at[0] = (u8)value;
    at[1] = (u8)(value >> 8);
    at[2] = (u8)(value >> 16);
    at[3] = (u8)(value >> 24);
}

static void PutU32 (TArray<u8> * out, u32 value) {
    WriteU32(out->GrowBy(4), value);
}

static void PutBytes (TArray<u8> * out, const void * data, size_t bytes) {
    if (bytes)
        MemCopy(out->GrowBy((unsigned)bytes), data, bytes);
}

// Stripped sections 1 and 3: the tag alone.
static bool StrippedTag (ZnBloatState * state, unsigned tag) {
    if (state->cursor.at >= state->cursor.end)
        return false;
    return MsChunkRead(MAP_STAGE_STRIP, &state->cursor.at, state->cursor.end, tag, nullptr);
}

static bool ZnBloatHeader (ZnBloatState * state) {
    u32 signature;
    u8  version;
    if (!ZnReadU32(&state->cursor, &signature) || !ZnReadBytes(&state->cursor, &version, 1) ||
        signature != ZN_SIGNATURE || version != ZN_VERSION)
        return ZnRefuse("wrong signature or version");
    PutU32(state->out, ZN_SIGNATURE);
    PutU32(state->out, ZN_VERSION);
    return true;
}

// A name is skipped: the client keeps definitions by id.
static bool SkipName (ZnCursor * cursor) {
    for (;;) {
        u8 c[2];
        if (!ZnReadBytes(cursor, c, 2))
            return false;
        if (!c[0] && !c[1])
            return true;
    }
}

static bool ZnBloatDefs (ZnBloatState * state) {
    u32 count;
    if (!StrippedTag(state, ZN_TAG_DEFS) || !ZnReadU32(&state->cursor, &count))
        return false;
    // The count bounds the ids: it must fit the bytes its records take.
    if ((u64)count * ZN_DEF_MIN_BYTES > (u64)(state->cursor.end - state->cursor.at))
        return false;
    unsigned lengthPos;
    MsChunkWriteTag(MAP_STAGE_BLOAT, ZN_TAG_DEFS, 0, &lengthPos, state->out);
    PutU32(state->out, count);
    ZnDefRecord record;
    for (u32 i = 0; i < count; ++i) {
        u32 id;
        if (!ZnReadU32(&state->cursor, &id) || !SkipName(&state->cursor))
            return false;
        const u8 * body = state->cursor.at;
        if (!ZnReadDefBody(&state->cursor, &record) || state->cursor.at >= state->cursor.end)
            return false;
        if (const char * problem = ZnDefRecordProblem(record))
            return ZnRefuse(problem);
        if (!ZnDefIdTake(&state->usedIds, id, count + ZN_DEF_ID_SLACK))
            return false;
        state->variants += record.m;
        // Written with the id as given: the reader hands out free ids alike.
        PutU32(state->out, id);
        PutBytes(state->out, body, (size_t)(state->cursor.at - body));
    }
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthPos, state->out);
    return true;
}

// Model list and end: tag, length and body copied as they are; the model
// list's indices are checked against the names the definitions take.
static bool ZnBloatCopySection (ZnBloatState * state, unsigned tag) {
    const u8 * start = state->cursor.at;
    unsigned   bytes;
    if (state->cursor.at >= state->cursor.end ||
        !MsChunkRead(MAP_STAGE_BLOAT, &state->cursor.at, state->cursor.end, tag, &bytes))
        return false;
    if (tag == ZN_TAG_MODELS) {
        ZnCursor    body = { state->cursor.at, state->cursor.at + bytes };
        TArray<u32> indices, sizes;
        if (!ZnReadModelList(&body, &indices, &sizes))
            return false;
        for (u32 index : indices)
            if (index >= state->variants)
                return ZnRefuse("a model list index beyond the names");
    }
    state->cursor.at += bytes;
    PutBytes(state->out, start, (size_t)(state->cursor.at - start));
    return true;
}

static bool ZnBloatZones (ZnBloatState * state) {
    u32 count;
    if (!StrippedTag(state, ZN_TAG_ZONES) || !ZnReadU32(&state->cursor, &count))
        return false;
    unsigned lengthPos;
    MsChunkWriteTag(MAP_STAGE_BLOAT, ZN_TAG_ZONES, 0, &lengthPos, state->out);
    PutU32(state->out, count);
    // The section's length covers the count; the records follow it.
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthPos, state->out);

    CZonePop *          pop = &state->zones->pop;
    TArray<ZnBloatZone> read;
    TArray<Vec2>        vertices;
    u32                 written = 0;
    for (u32 i = 0; i < count; ++i) {
        ZnBloatZone zone;
        u8          q[2];
        if (!ZnReadU32(&state->cursor, &zone.defId) || !ZnReadBytes(&state->cursor, &zone.seed, 1) ||
            !ZnReadBytes(&state->cursor, q, 2) || !ZnReadU32(&state->cursor, &zone.vertexCount))
            return false;
        if ((u64)zone.vertexCount * sizeof(Vec2) > (u64)(state->cursor.end - state->cursor.at))
            return false;
        vertices.SetCount(zone.vertexCount);
        ZnReadBytes(&state->cursor, vertices.Data(), (size_t)zone.vertexCount * sizeof(Vec2));
        if (zone.vertexCount > ZN_MAX_VERTICES) {
            LogPrint(LOG_ERROR, "Zone vertex count exceeded 100");
            continue;
        }
        if (const char * problem = ZnZoneVerticesProblem(zone.vertexCount, vertices.Data()))
            return ZnRefuse(problem);
        if (!zone.defId || zone.defId >= state->usedIds.Count() || !state->usedIds[zone.defId])
            return ZnRefuse("a zone names a missing definition");
        zone.altitude    = (float)((u32)q[0] | (u32)q[1] << 8) * ZN_ALTITUDE_STEP + ZN_ALTITUDE_BASE;
        zone.firstVertex = pop->vertices.Count();
        zone.zone = ZnZoneCreate(pop, nullptr, zone.vertexCount, vertices.Data(), zone.seed, zone.altitude, 0,
                                 nullptr);
        if (!zone.zone)
            return false;
        read.Add(zone);
        ++written;
    }
    pop->vertices.Trim(pop->vertices.Count());
    // Zones skipped for their vertex count are left out of the count too.
    if (written != count)
        WriteU32(state->out->Data() + lengthPos + 4, written);
    for (const ZnBloatZone & zone : read) {
        PutU32(state->out, zone.defId);
        PutBytes(state->out, &zone.seed, 1);
        PutBytes(state->out, &zone.altitude, 4);
        PutU32(state->out, zone.vertexCount);
        PutBytes(state->out, pop->vertices.Data() + zone.firstVertex, (size_t)zone.vertexCount * sizeof(Vec2));
        PutU32(state->out, zone.zone->maskOffset);
        for (i32 edge : zone.zone->maskRect)
            PutU32(state->out, (u32)edge);
    }
    return true;
}

static bool ZnBloatMasks (ZnBloatState * state) {
    const TArray<u8> & masks = state->zones->pop.masks;
    MsChunkWriteTag(MAP_STAGE_BLOAT, ZN_TAG_MASKS, masks.Count(), nullptr, state->out);
    PutBytes(state->out, masks.Data(), masks.Count());
    return true;
}

bool ZnBloat (CZones * zones, unsigned bytes, const void * data, TArray<u8> * out) {
    const unsigned start = out->Count();
    ZnBloatState   state;
    state.cursor   = ZnCursor{ (const u8 *)data, (const u8 *)data + bytes };
    state.out      = out;
    state.zones    = zones;
    state.variants = 0;
    const bool ok  = bytes && ZnBloatHeader(&state) && ZnBloatDefs(&state) &&
                    ZnBloatCopySection(&state, ZN_TAG_MODELS) && ZnBloatZones(&state) && ZnBloatMasks(&state) &&
                    ZnBloatCopySection(&state, ZN_TAG_END);
    if (!ok) {
        LogPrint(LOG_ERROR, "Zones: the Stripped chunk is refused");
        out->Trim(start);
    }
    return ok;
}
