// PrOutline: the props' collision outlines, owners and portal edges, derived once from the prop models while the Props chunk is bloated.
#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <math.h>

// Points this close to the line through their neighbours add nothing to the
// path build's walls.
static const float kMergeDistance = 2.0f;

PrOutlineBuild::~PrOutlineBuild () {
    while (PrOutlineModel * model = models.Head()) {
        models.HashRemove(model);
        MemFree(model->fileName);
        delete model;
    }
}

// The model's outline and collision radius, read once per build.
static PrOutlineModel * FindModel (PrOutlineBuild * build, const wchar_t * name) {
    if (PrOutlineModel * model = build->models.HashFindStrI(name))
        return model;
    const FileId id = ExtractArchiveFileId(name);
    if (id && !FileArchiveFileExists(nullptr, id, 0)) {
        LogPrint(LOG_ERROR, "Prop FileExists: %08x", id);
        return nullptr;
    }
    TArray<ModelCollisionRecord> outline;
    TArray<ModelCollisionRecord> list;
    HFile                        file = ModelLoadCollision(name, nullptr);
    ModelFileReadInfo(file, nullptr, nullptr, &outline, &list);
    if (file)
        HandleClose(file);

    PrOutlineModel * model = new PrOutlineModel;
    model->fileName        = StrDup(name);
    model->outlineFirst    = build->outlines.Count();
    model->outlineCount    = outline.Count();
    if (outline.Count())
        MemCopy(build->outlines.GrowBy(outline.Count()), outline.Data(), outline.Bytes());
    model->radius = 0;
    for (unsigned i = 0; i < list.Count(); ++i) {
        PrCollisionEntry entry;
        MemCopy(&entry, &list[i], sizeof(entry));
        model->radius = entry.value;
        if (!entry.key)
            break;
    }
    if (!isfinite(model->radius) || model->radius < 0) {
        LogPrintW(LOG_ERROR, L"Props: model '%s' has no usable collision radius", name);
        model->radius = 0;
    }
    build->models.HashAdd(model, StrHashI(model->fileName));
    return model;
}

// Distance in x and y of n from the line through p and m (from p when they meet).
static float LineDistance (const PrOutlineRecord & p, const PrOutlineRecord & n, const PrOutlineRecord & m) {
    const float dx = m.x - p.x, dy = m.y - p.y;
    const float length = sqrtf(dx * dx + dy * dy);
    const float ex = n.x - p.x, ey = n.y - p.y;
    if (!(length > 0))
        return sqrtf(ex * ex + ey * ey);
    return fabsf(ex * -dy + ey * dx) / length;
}

static bool Mergeable (const PrOutlineRecord & p, const PrOutlineRecord & n) {
    return !(n.flags & PR_POINT_FLAG_END) && n.flags == p.flags && n.id == p.id && n.portal == p.portal;
}

// Drops the points of straight runs; single points and outline ends stay.
static void Simplify (const PrOutlineRecord * records, u32 count, TArray<PrOutlineRecord> * out) {
    u32 i = 0;
    while (i < count) {
        const PrOutlineRecord & p = records[i++];
        out->Add(p);
        if (p.flags & (PR_POINT_FLAG_SINGLE | PR_POINT_FLAG_END))
            continue;
        while (i + 1 < count && Mergeable(p, records[i]) &&
               LineDistance(p, records[i], records[i + 1]) <= kMergeDistance)
            ++i;
    }
}

// Emits the prop's outline in world units and hands out its global ids.
static bool EmitOutline (PrOutlineBuild * build, u32 propIndex, const PrRecord & record, const PrOutlineModel & model) {
    TArray<PrOutlineRecord> simple;
    Simplify(build->outlines.Data() + model.outlineFirst, model.outlineCount, &simple);
    const float s = record.scale, bx = record.vecB.x, by = record.vecB.y;
    const Vec3  at = record.position;
    PrCollisionPoint prev = {};
    u32              prevId     = 0;
    bool             have       = false;
    u32              maxPortal  = 0;
    u32              maxId      = 0;
    for (const PrOutlineRecord & r : simple) {
        PrCollisionPoint point = {};
        point.x = MathRoundF(s * (r.x * by + r.y * bx) + at.x);
        point.y = MathRoundF(s * (r.y * by - r.x * bx) + at.y);
        point.z = s * r.z + at.z;
        if (!isfinite(point.x) || !isfinite(point.y) || !isfinite(point.z)) {
            LogPrintW(LOG_ERROR, L"Props: outline point of '%s' skipped", model.fileName);
            continue;
        }
        if (have && point.x == prev.x && point.y == prev.y && point.z == prev.z && r.id == prevId &&
            !(prev.flags & PR_POINT_FLAG_END))
            continue;
        point.id       = r.id ? r.id + build->idBase : 0;
        point.flags    = r.flags | (r.portal ? (u32)PR_POINT_FLAG_PORTAL : 0u);
        u32 portal     = 0;
        u32 secondId   = 0;
        if (r.portal) {
            portal   = r.portal + build->portalBase;
            secondId = r.secondId ? r.secondId + build->idBase : 0;
        }
        // The chunk keeps these in 16 bits: a map with more fails rather
        // than joining unrelated walls.
        if (portal > 0xFFFF || secondId > 0xFFFF) {
            LogPrint(LOG_ERROR, "Props: more than 65535 portals or collision ids");
            return false;
        }
        point.portal   = (u16)portal;
        point.secondId = (u16)secondId;
        (r.id ? build->listB : build->listA).Add(point);
        prev      = point;
        prevId    = r.id;
        have      = true;
        maxPortal = r.portal > maxPortal ? r.portal : maxPortal;
        maxId     = r.id > maxId ? r.id : maxId;
    }
    build->portalBase += maxPortal;
    if (maxId) {
        build->owners.GrowZeroed(build->idBase + maxId + 1);
        for (u32 k = build->idBase + 1; k <= build->idBase + maxId; ++k)
            build->owners[k] = (u16)propIndex;
        build->idBase += maxId;
    }
    return true;
}

static void AddFootprint (PrOutlineBuild * build, const u8 * points, u32 count) {
    for (u32 k = 0; k < count; ++k) {
        PrCollisionPoint point;
        MemZero(&point, sizeof(point));
        point.x     = PrGetF32(points + 8 * k);
        point.y     = PrGetF32(points + 8 * k + 4);
        point.flags = k + 1 == count ? (u32)PR_POINT_FLAG_END : 0u;
        build->listA.Add(point);
    }
}

bool PrCollisionBuild (u32 propCount, u8 * records, unsigned bytes, const wchar_t * deps, MsProgress * progress,
                       TArray<PrCollisionPoint> * points, TArray<u16> * owners, TArray<PrPortalPoint> * portals) {
    ASSERT(points && owners && portals);
    PrNames names;
    PrNamesBuild(&names, deps);
    if (propCount && !deps)
        return false;
    PrOutlineBuild build;
    build.models.HashSetSlotCount(8);
    PrReader in { records, records + bytes };
    for (u32 i = 0; i < propCount; ++i) {
        u8 * bytesOfRecord = (u8 *)in.Take(PROPS_BLOAT_RECORD_BYTES);
        if (!bytesOfRecord)
            return false;
        PrRecord record;
        PrRecordFromBloat(bytesOfRecord, &record);
        const u8 *      footprint = in.Take((u64)record.pointCount * PROPS_BLOAT_POINT_BYTES);
        const wchar_t * name      = names.Get(record.nameIndex);
        if (!footprint || !name)
            return false;
        const PrOutlineModel * model = FindModel(&build, name);
        if (!model)
            return false;
        AddFootprint(&build, footprint, record.pointCount);
        record.radius = record.scale * model->radius;
        // A radius near the float range overflows with the scale; the import
        // refuses a record without a finite radius, so the bloat does too.
        if (!isfinite(record.radius)) {
            LogPrintW(LOG_ERROR, L"Props: prop %u of '%s' has no finite bounding radius", i, name);
            return false;
        }
        PrRecordToBloat(record, bytesOfRecord);
        if (model->outlineCount && !(record.flags & PROP_FLAG_NO_OUTLINE) && !EmitOutline(&build, i, record, *model))
            return false;
        if (progress)
            MsProgressSet(progress, (float)(i + 1) / (float)propCount);
    }

    points->Append(build.listA.Data(), build.listA.Count());
    points->Append(build.listB.Data(), build.listB.Count());
    owners->Append(build.owners.Data(), build.owners.Count());
    for (unsigned k = 0; k < build.listA.Count(); ++k) {
        if (!(build.listA[k].flags & PR_POINT_FLAG_PORTAL))
            continue;
        // The list's last point has no edge to a next one.
        if (k + 1 == build.listA.Count()) {
            LogPrint(LOG_ERROR, "Props: portal edge without an end point skipped");
            break;
        }
        portals->Add(PrPortalPoint { build.listA[k].x, build.listA[k].y });
        portals->Add(PrPortalPoint { build.listA[k + 1].x, build.listA[k + 1].y });
    }
    return true;
}
