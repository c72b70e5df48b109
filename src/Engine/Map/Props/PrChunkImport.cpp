// PrChunkImport: the props layer built from the Bloated Props chunk, section by section.
#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <math.h>

namespace {

struct Import {
    PrProps *  props;
    PrNames    names;
    PrReader   in;
    unsigned   keep;
    // The collision points are checked against the owners that follow them.
    const u8 * pointBody;
    u32        pointCount;
};

// The body of the next section when it has the tag and fits.
bool Section (Import * im, unsigned tag, PrReader * body) {
    unsigned bytes = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &im->in.at, im->in.end, tag, &bytes))
        return false;
    body->at  = im->in.at;
    body->end = im->in.at + bytes;
    im->in.at = body->end;
    return true;
}

bool ReadHeader (Import * im) {
    const u8 * header = im->in.Take(PROPS_HEADER_BYTES);
    if (!header || PrGetU32(header) != PROPS_SIGNATURE)
        return false;
    return header[4] == PROPS_VERSION || header[4] == PROPS_VERSION_NEXT;
}

bool ReadRecords (Import * im) {
    PrReader body;
    if (!Section(im, PROPS_TAG_RECORDS, &body))
        return false;
    const u8 * count = body.Take(2);
    if (!count)
        return false;
    const u32 n = PrGetU16(count);
    for (u32 i = 0; i < n; ++i) {
        const u8 * bytes = body.Take(PROPS_BLOAT_RECORD_BYTES);
        if (!bytes)
            return false;
        PrRecord record;
        PrRecordFromBloat(bytes, &record);
        const u8 * points = body.Take((u64)record.pointCount * PROPS_BLOAT_POINT_BYTES);
        const wchar_t * name = im->names.Get(record.nameIndex);
        if (!points || !name || !PrRecordIsSound(record))
            return false;
        IProps::Prop * prop = PrPropCreate(im->props, i, record, name);
        for (u32 k = 0; k < record.pointCount; ++k) {
            const Vec2 point = { PrGetF32(points + 8 * k), PrGetF32(points + 8 * k + 4) };
            if (!isfinite(point.x) || !isfinite(point.y))
                return false;
            im->props->footprint[prop->pointFirst + k] = point;
        }
    }
    return !body.Left();
}

// A 4-byte count and exactly that many records of `size` bytes.
const u8 * CountedBody (PrReader * body, u32 size, u32 * count) {
    const u8 * head = body->Take(4);
    if (!head)
        return nullptr;
    *count = PrGetU32(head);
    if ((u64)*count * size != body->Left())
        return nullptr;
    return body->at;
}

bool ReadPoints (Import * im) {
    PrReader body;
    if (!Section(im, PROPS_TAG_POINTS, &body))
        return false;
    u32        count;
    const u8 * records = CountedBody(&body, sizeof(PrCollisionPoint), &count);
    if (!records)
        return false;
    for (u32 i = 0; i < count; ++i) {
        const u8 * p = records + i * sizeof(PrCollisionPoint);
        if (!isfinite(PrGetF32(p)) || !isfinite(PrGetF32(p + 4)) || !isfinite(PrGetF32(p + 8)))
            return false;
    }
    im->pointBody  = records;
    im->pointCount = count;
    if (im->keep && count)
        MemCopy(im->props->collisionPoints.GrowBy(count), records, (size_t)count * sizeof(PrCollisionPoint));
    return true;
}

bool ReadOwners (Import * im) {
    PrReader body;
    if (!Section(im, PROPS_TAG_OWNERS, &body))
        return false;
    u32        count;
    const u8 * owners = CountedBody(&body, 2, &count);
    if (!owners)
        return false;
    const u32 propCount = im->props->propArray.Count();
    for (u32 i = 0; i < count; ++i) {
        const u32 owner = PrGetU16(owners + 2 * i);
        if (owner && owner >= propCount)
            return false;
    }
    // Every id a point carries has its owner.
    for (u32 i = 0; i < im->pointCount; ++i) {
        const u32 id = PrGetU32(im->pointBody + i * sizeof(PrCollisionPoint) + 12);
        if (id && id >= count)
            return false;
    }
    if (im->keep) {
        for (u32 i = 0; i < count; ++i)
            im->props->collisionOwners.Add(PrGetU16(owners + 2 * i));
    }
    return true;
}

bool ReadPortals (Import * im) {
    PrReader body;
    if (!Section(im, PROPS_TAG_PORTALS, &body))
        return false;
    u32        count;
    const u8 * points = CountedBody(&body, sizeof(PrPortalPoint), &count);
    if (!points || count % 2)
        return false;
    for (u32 i = 0; i < 2 * count; ++i) {
        if (!isfinite(PrGetF32(points + 4 * i)))
            return false;
    }
    if (im->keep && count)
        MemCopy(im->props->portalPoints.GrowBy(count), points, (size_t)count * sizeof(PrPortalPoint));
    return true;
}

bool ReadIds (Import * im) {
    PrReader body;
    if (!Section(im, PROPS_TAG_IDS, &body))
        return false;
    const u8 * head = body.Take(2);
    if (!head)
        return false;
    const u32  count = PrGetU16(head);
    const u8 * pairs = body.Take((u64)count * 4);
    if (!pairs || body.Left())
        return false;
    PrProps * props     = im->props;
    const u32 propCount = props->propArray.Count();
    // Sized once: the hash links into the records.
    props->ids     = new PrIdRecord[count];
    props->idCount = count;
    for (u32 i = 0; i < count; ++i) {
        PrIdRecord & id = props->ids[i];
        id.key          = PrGetU16(pairs + 4 * i);
        id.propIndex    = PrGetU16(pairs + 4 * i + 2);
        if (id.propIndex >= propCount) {
            LogPrint(LOG_ERROR, "Props: id %u names prop %u of %u", id.key, id.propIndex, propCount);
            return false;
        }
        props->idHash.HashAdd(&id, HashDword(id.key));
        IProps::Prop * prop = props->propArray[id.propIndex];
        prop->id            = &id;
        if (!(prop->flags & PROP_FLAG_KEEP_CULL))
            prop->flags |= PROP_FLAG_ADDRESSED;
    }
    return true;
}

bool ReadTextures (Import * im) {
    if (!im->in.Left() || *im->in.at != PROPS_TAG_TEXTURES)
        return true;
    PrReader body;
    if (!Section(im, PROPS_TAG_TEXTURES, &body))
        return false;
    const u8 * head = body.Take(3);
    if (!head || head[0])
        return false;
    const u32  count = PrGetU16(head + 1);
    const u8 * pairs = body.Take((u64)count * 4);
    if (!pairs || body.Left())
        return false;
    PrProps * props = im->props;
    for (u32 i = 0; i < count; ++i) {
        const u32 propIndex = PrGetU16(pairs + 4 * i);
        if (propIndex >= props->propArray.Count())
            return false;
        IProps::Prop *  prop = props->propArray[propIndex];
        const wchar_t * name = im->names.Get(PrGetU16(pairs + 4 * i + 2));
        MemFree(prop->textureName);
        prop->textureName = name ? StrDup(name) : nullptr;
    }
    return true;
}

bool ReadEnd (Import * im) {
    PrReader body;
    return Section(im, PROPS_TAG_END, &body);
}

} // namespace

PrProps * PrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps,
                        unsigned keepBuildData) {
    if (!bytes)
        return nullptr;
    ASSERT_TEXT(data, "data");
    Import im;
    im.props      = PrCreate(params);
    im.in         = PrReader { (const u8 *)data, (const u8 *)data + bytes };
    im.keep       = keepBuildData;
    im.pointBody  = nullptr;
    im.pointCount = 0;
    PrNamesBuild(&im.names, deps);
    bool (*const readers[])(Import *) = { ReadHeader, ReadRecords, ReadPoints,   ReadOwners,
                                          ReadPortals, ReadIds,    ReadTextures, ReadEnd };
    for (auto reader : readers) {
        if (!reader(&im)) {
            PrDestroy(im.props);
            return nullptr;
        }
    }
    return im.props;
}
