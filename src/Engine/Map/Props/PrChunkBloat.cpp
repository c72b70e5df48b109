// PrChunkBloat: the Stripped Props chunk turned into the Bloated one, with the collision data derived from the prop models.
#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"

namespace {

struct Bloat {
    PrReader                 in;
    const wchar_t *          deps;
    MsProgress *             progress;
    TArray<u8> *             out;
    u32                      propCount;
    TArray<PrCollisionPoint> points;
    TArray<u16>              owners;
    TArray<PrPortalPoint>    portals;
};

void PutU16 (TArray<u8> * out, u32 value) {
    out->Add((u8)value);
    out->Add((u8)(value >> 8));
}

void PutU32 (TArray<u8> * out, u32 value) {
    PutU16(out, value);
    PutU16(out, value >> 16);
}

void PutF32 (TArray<u8> * out, float value) {
    u32 bits;
    MemCopy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

bool StripTag (Bloat * b, unsigned tag) {
    return MsChunkRead(MAP_STAGE_STRIP, &b->in.at, b->in.end, tag, nullptr);
}

// A Bloated section around the bytes that write() appends.
template <class F>
bool WriteSection (Bloat * b, unsigned tag, F && write) {
    unsigned lengthPos;
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, &lengthPos, b->out);
    const bool ok = write();
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthPos, b->out);
    return ok;
}

bool BloatHeader (Bloat * b) {
    const u8 * header = b->in.Take(PROPS_HEADER_BYTES);
    if (!header || PrGetU32(header) != PROPS_SIGNATURE)
        return false;
    if (header[4] != PROPS_VERSION && header[4] != PROPS_VERSION_NEXT)
        return false;
    PutU32(b->out, PROPS_SIGNATURE);
    b->out->Add((u8)PROPS_VERSION);
    return true;
}

bool BloatRecords (Bloat * b) {
    if (!StripTag(b, PROPS_TAG_RECORDS))
        return false;
    const u8 * count = b->in.Take(2);
    if (!count)
        return false;
    b->propCount = PrGetU16(count);
    unsigned recordsAt = 0;
    const bool written = WriteSection(b, PROPS_TAG_RECORDS, [b, &recordsAt] {
        PutU16(b->out, b->propCount);
        recordsAt = b->out->Count();
        for (u32 i = 0; i < b->propCount; ++i) {
            const u8 * bytes = b->in.Take(PROPS_STRIP_RECORD_BYTES);
            if (!bytes)
                return false;
            PrRecord record;
            PrRecordFromStrip(bytes, &record);
            const u8 * points = b->in.Take((u64)record.pointCount * PROPS_STRIP_POINT_BYTES);
            if (!points || !PrRecordIsSound(record))
                return false;
            PrRecordToBloat(record, b->out->GrowBy(PROPS_BLOAT_RECORD_BYTES));
            for (u32 k = 0; k < record.pointCount; ++k) {
                const i16 dx = (i16)PrGetU16(points + 4 * k);
                const i16 dy = (i16)PrGetU16(points + 4 * k + 2);
                PutF32(b->out, (float)dx + record.position.x);
                PutF32(b->out, (float)dy + record.position.y);
            }
        }
        return true;
    });
    if (!written)
        return false;
    return PrCollisionBuild(b->propCount, b->out->Data() + recordsAt, b->out->Count() - recordsAt, b->deps, b->progress,
                            &b->points, &b->owners, &b->portals);
}

bool BloatPoints (Bloat * b) {
    return WriteSection(b, PROPS_TAG_POINTS, [b] {
        PutU32(b->out, b->points.Count());
        if (b->points.Count())
            MemCopy(b->out->GrowBy((unsigned)b->points.Bytes()), b->points.Data(), b->points.Bytes());
        return true;
    });
}

bool BloatOwners (Bloat * b) {
    return WriteSection(b, PROPS_TAG_OWNERS, [b] {
        PutU32(b->out, b->owners.Count());
        for (u16 owner : b->owners)
            PutU16(b->out, owner);
        return true;
    });
}

bool BloatPortals (Bloat * b) {
    return WriteSection(b, PROPS_TAG_PORTALS, [b] {
        PutU32(b->out, b->portals.Count());
        for (const PrPortalPoint & p : b->portals) {
            PutF32(b->out, p.x);
            PutF32(b->out, p.y);
        }
        return true;
    });
}

// `head` bytes, then a 2-byte count of 4-byte pairs whose first half is a
// prop index: copied unchanged.
bool CopyPairs (Bloat * b, unsigned tag, unsigned head) {
    const u8 * start = b->in.at;
    const u8 * lead  = b->in.Take(head + 2);
    if (!lead)
        return false;
    const u32  count = PrGetU16(lead + head);
    const u8 * pairs = b->in.Take((u64)count * 4);
    if (!pairs)
        return false;
    for (u32 i = 0; i < count; ++i) {
        const u32 prop = PrGetU16(pairs + 4 * i + (tag == PROPS_TAG_IDS ? 2 : 0));
        if (prop >= b->propCount)
            return false;
    }
    return WriteSection(b, tag, [b, start] {
        b->out->Append(start, (unsigned)(b->in.at - start));
        return true;
    });
}

bool BloatIds (Bloat * b) {
    return StripTag(b, PROPS_TAG_IDS) && CopyPairs(b, PROPS_TAG_IDS, 0);
}

bool BloatTextures (Bloat * b) {
    if (!b->in.Left() || *b->in.at != PROPS_TAG_TEXTURES)
        return true;
    b->in.Take(1);
    // The import refuses any other leading byte.
    if (!b->in.Left() || *b->in.at)
        return false;
    return CopyPairs(b, PROPS_TAG_TEXTURES, 1);
}

bool BloatEnd (Bloat * b) {
    if (!StripTag(b, PROPS_TAG_END))
        return false;
    return WriteSection(b, PROPS_TAG_END, [] { return true; });
}

} // namespace

bool PrDataBloat (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps,
                  MsProgress * progress, TArray<u8> * out) {
    ASSERT_TEXT(out, "buffer");
    out->SetCount(0);
    if (!bytes)
        return false;
    ASSERT_TEXT(data, "data");
    Bloat b;
    b.in        = PrReader { (const u8 *)data, (const u8 *)data + bytes };
    b.deps      = deps;
    b.progress  = progress;
    b.out       = out;
    b.propCount = 0;
    bool (*const steps[])(Bloat *) = { BloatHeader,  BloatRecords, BloatPoints,   BloatOwners,
                                       BloatPortals, BloatIds,     BloatTextures, BloatEnd };
    for (auto step : steps) {
        if (!step(&b))
            return false;
    }
    return true;
}
