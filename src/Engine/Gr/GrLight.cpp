// GrLight: directional and point lights in light zones, and the choice of a model's lights over the back-end's light slots.
#include "Engine/Gr/GrLight.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Services/GrPartition.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#define BIT_COUNT GR_LIGHT_SLOTS

// The bytes of a light record that carry data; the queue rounds the record up.
#define LIGHT_RECORD_BYTES 60

class CGrLight : public CRefObj {
public:
    ~CGrLight () override;

    bool  IsOmni () const { return m_type == GR_LIGHT_OMNI; }
    float GetFarDist () const { return m_farDist; }

    CGrLightZone *       m_zone = nullptr;
    u32                  m_type = GR_LIGHT_DIRECTIONAL;
    float                m_color[3]  = {0, 0, 0};    // blue, green, red
    float                m_color2[3] = {0, 0, 0};
    float                m_vector[3] = {0, 0, 0};
    float                m_nearDist  = UNATTENUATING_NEAR_DIST;
    float                m_farDist   = UNATTENUATING_NEAR_DIST;
    u32                  m_active    = 1;
    u32                  m_slot      = 0;
    u32                  m_zoneOwned = 0;   // a copy made with its zone: no handle, no zone reference
    TLink                m_zoneLink;
    IPartition::Record   m_record;
};

// Where the zone link and the partition record lie in a light, measured on
// a light: the class is not standard layout, so offsetof does not apply.
struct LightOffsets {
    u32 zoneLink;
    u32 record;
};

static const LightOffsets & GetLightOffsets () {
    static const LightOffsets s_offsets = [] {
        CGrLight     probe;
        LightOffsets offsets;
        offsets.zoneLink = (u32)((u8 *)&probe.m_zoneLink - (u8 *)&probe);
        offsets.record   = (u32)((u8 *)&probe.m_record - (u8 *)&probe);
        return offsets;
    }();
    return s_offsets;
}

// One back-end slot; the entries form one LRU list, whose head is reused first.
struct LightSlot {
    u32        slot;
    CGrLight * owner;
};

static CGrLightZone *      s_defaultZone;
static CGrLightZone *      s_currentZone;
static LightSlot           s_slots[BIT_COUNT];
static u8                  s_lru[BIT_COUNT];   // slot numbers, head first
static bool                s_slotsReady;
static u32                 s_lightStat;
static TArray<CGrLight *>  s_found;
static GrLightCollectProc  s_collectForTest;

//============================================================================
// Slots
//============================================================================
static void SlotsInit () {
    if (s_slotsReady)
        return;
    for (u32 i = 0; i < BIT_COUNT; ++i) {
        s_slots[i] = {i, nullptr};
        s_lru[i]   = (u8)i;
    }
    s_slotsReady = true;
}

// Every slot number is in the list once.
static u32 LruFind (u32 slot) {
    u32 i = 0;
    while (s_lru[i] != slot)
        ++i;
    return i;
}

static void LruMoveToTail (u32 slot) {
    u32 at = LruFind(slot);
    memmove(s_lru + at, s_lru + at + 1, BIT_COUNT - 1 - at);
    s_lru[BIT_COUNT - 1] = (u8)slot;
}

static void LruMoveToHead (u32 slot) {
    u32 at = LruFind(slot);
    memmove(s_lru + 1, s_lru, at);
    s_lru[0] = (u8)slot;
}

// The light's remembered slot is unloaded and reused first, so the light is
// sent again when next chosen.
static void GrLightReleaseSlot (CGrLight * light) {
    u32 bit = light->m_slot;
    ASSERT(bit < BIT_COUNT);
    SlotsInit();
    if (s_slots[bit].owner != light)
        return;
    s_slots[bit].owner = nullptr;
    LruMoveToHead(bit);
}

static void SendLight (u32 deviceIndex, const CGrLight * light) {
    DdiCmdSetLight * cmd = (DdiCmdSetLight *)GrDdiQueueAppend(deviceIndex, GR_QUEUE_DRAW, LIGHT_RECORD_BYTES);
    cmd->hdr.type        = DDI_CMD_SET_LIGHT;
    cmd->lightId         = light->m_slot;
    cmd->data[0]         = light->m_type;
    float values[11]     = {light->m_color[0],  light->m_color[1],  light->m_color[2],
                            light->m_color2[0], light->m_color2[1], light->m_color2[2],
                            light->m_vector[0], light->m_vector[1], light->m_vector[2],
                            light->m_nearDist,  light->m_farDist};
    memcpy(cmd->data + 1, values, sizeof(values));
    cmd->pad = 0;
}

// BIT_COUNT when every slot is in usedMask.
static u32 GrLightAcquireSlot (u32 deviceIndex, CGrLight * light, u32 usedMask) {
    SlotsInit();
    u32 slot = light->m_slot;
    ASSERT_TEXT(slot < BIT_COUNT, "bit < BIT_COUNT");
    if (s_slots[slot].owner == light) {
        LruMoveToTail(slot);
        return slot;
    }
    // A free entry whose slot the batch already uses still holds what an
    // earlier model of the batch is drawn with: it cannot be overwritten.
    if (s_slots[slot].owner || (usedMask & (1u << slot))) {
        slot = BIT_COUNT;
        for (u32 i = 0; i < BIT_COUNT; ++i) {
            if (!(usedMask & (1u << s_lru[i]))) {
                slot = s_lru[i];
                break;
            }
        }
        if (slot == BIT_COUNT)
            return BIT_COUNT;
    }
    s_slots[slot].owner = light;
    LruMoveToTail(slot);
    light->m_slot = slot;
    SendLight(deviceIndex, light);
    return slot;
}

void GrLightForgetSlots () {
    SlotsInit();
    // Owned entries always form the tail of the list.
    for (u32 i = BIT_COUNT; i-- > 0;) {
        LightSlot & entry = s_slots[s_lru[i]];
        if (!entry.owner)
            break;
        entry.owner = nullptr;
    }
}

void GrLightStatsFlush () {
    GrPerfCount(GR_COUNTER_LIGHT_WORK, s_lightStat);
    s_lightStat = 0;
}

//============================================================================
// Placement
//============================================================================
static void PlaceLight (CGrLight * light) {
    CGrLightZone * zone      = light->m_zone;
    CPartition *   partition = zone->m_partition;
    if (!light->m_active) {
        light->m_zoneLink.Unlink();
        if (light->IsOmni() && partition)
            partition->RemoveObject(light);
        return;
    }
    if (light->IsOmni() && partition && light->m_farDist != UNATTENUATING_NEAR_DIST) {
        partition->SetObjectCircle(light, light->m_vector[0], light->m_vector[1], light->m_farDist);
        light->m_zoneLink.Unlink();
        return;
    }
    if (light->IsOmni() && partition)
        partition->RemoveObject(light);
    light->m_zoneLink.Unlink();
    if (light->IsOmni())
        zone->m_lights.LinkTail(light);
    else
        zone->m_lights.LinkHead(light);
}

CGrLight::~CGrLight () {
    if (m_slot < BIT_COUNT)
        GrLightReleaseSlot(this);
    m_zoneLink.Unlink();
    if (m_zone) {
        if (m_zone->m_partition)
            m_zone->m_partition->RemoveObject(this);
        if (!m_zoneOwned)
            GrLightZoneRelease(m_zone);
    }
}

//============================================================================
// Zones
//============================================================================
CGrLightZone::~CGrLightZone () {
    for (CGrLight * light : m_owned)
        delete light;
    if (s_defaultZone == this)
        s_defaultZone = nullptr;
    if (s_currentZone == this)
        s_currentZone = s_defaultZone;
    if (m_partition) {
        m_partition->Clear();
        delete m_partition;
    }
    m_lights.UnlinkAll();
}

void GrLightZoneAddRef (CGrLightZone * zone) {
    ASSERT(zone);
    ++zone->m_refCount;
}

void GrLightZoneRelease (CGrLightZone * zone) {
    ASSERT(zone);
    i32 prevCount = zone->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete zone;
}

static CGrLightZone * NewZone (u32 flags) {
    CGrLightZone * zone = new CGrLightZone;
    zone->m_lights.SetLinkOffset(GetLightOffsets().zoneLink);
    zone->m_flags       = flags;
    return zone;
}

HGrLightZone GrLightZoneCreate (u32 flags) {
    ASSERT(PropIsInteractive());
    return HandleCreate(NewZone(flags), "HGrLightZone", GR_LIGHT_ZONE_KEY, nullptr, nullptr);
}

void GrLightZoneClose (HGrLightZone zone) {
    HandleClose(zone);
}

CGrLightZone * IGrLightZoneFromHandle (HGrLightZone zone) {
    CGrLightZone * zonePtr = (CGrLightZone *)HandleGetObject(zone, GR_LIGHT_ZONE_KEY);
    ASSERT(zonePtr);
    return zonePtr;
}

void GrLightZoneSetCurrent (HGrLightZone zone) {
    s_currentZone = IGrLightZoneFromHandle(zone);
}

void GrLightZoneResetCurrent () {
    s_currentZone = s_defaultZone;
}

// The default zone lives while something refers to it: its lights and the
// models bound to it.
static CGrLightZone * DefaultZone () {
    if (!s_defaultZone) {
        s_defaultZone = NewZone(0);
        if (!s_currentZone)
            s_currentZone = s_defaultZone;
    }
    return s_defaultZone;
}

CGrLightZone * GrLightZoneGetCurrent () {
    if (!s_currentZone)
        DefaultZone();
    return s_currentZone;
}

static void ZoneSetPartition (CGrLightZone * zone, const float rect[4], u32 chunkTilesXy) {
    if (zone->m_partition) {
        zone->m_partition->Clear();
        delete zone->m_partition;
        zone->m_partition = nullptr;
    }
    memcpy(zone->m_rect, rect, sizeof(zone->m_rect));
    zone->m_chunkTilesXy = chunkTilesXy;

    CPartition * partition = new CPartition;
    partition->SetRecordOffset(GetLightOffsets().record);
    partition->SetQueryStamp(0);
    partition->Create(rect, chunkTilesXy);
    zone->m_partition = partition;
}

void GrLightZoneUpdate (HGrLightZone zone, const float rect[4], u32 chunkTilesXy) {
    CGrLightZone * zonePtr = zone ? IGrLightZoneFromHandle(zone) : DefaultZone();
    // The old partition's lights have lost their cells; they were active, so
    // they are placed again below.
    TArray<CGrLight *> moved;
    if (zonePtr->m_partition) {
        for (u32 y = 0; y < zonePtr->m_partition->GetDimY(); ++y)
            for (u32 x = 0; x < zonePtr->m_partition->GetDimX(); ++x) {
                CPartition::Cell * cell = zonePtr->m_partition->GetCell(x, y);
                for (CPartition::Tag * tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
                    CGrLight * light = (CGrLight *)tag->object;
                    bool       seen  = false;
                    for (CGrLight * other : moved)
                        seen |= other == light;
                    if (!seen)
                        moved.Add(light);
                }
            }
    }
    ZoneSetPartition(zonePtr, rect, chunkTilesXy);
    for (CGrLight * light = zonePtr->m_lights.Head(); light;) {
        CGrLight * next = zonePtr->m_lights.Next(light);
        if (light->IsOmni() && light->m_farDist != UNATTENUATING_NEAR_DIST)
            PlaceLight(light);
        light = next;
    }
    for (CGrLight * light : moved)
        PlaceLight(light);
}

//============================================================================
// Lights
//============================================================================
static CGrLight * LightFromHandle (HGrLight light) {
    CGrLight * ptr = (CGrLight *)HandleGetObject(light, GR_LIGHT_KEY);
    ASSERT(ptr);
    return ptr;
}

static void ScaleColor (float out[3], const u32 * color, float intensity) {
    const u8 * bytes = (const u8 *)color;
    for (u32 i = 0; i < 3; ++i)
        out[i] = bytes[i] * intensity / 255.0f;
}

static CGrLight * NewLight (CGrLightZone * zone, u32 type) {
    CGrLight * light = new CGrLight;
    light->m_type    = type;
    light->m_zone    = zone;
    GrLightZoneAddRef(zone);
    return light;
}

static HGrLight CreateInZone (CGrLightZone * zone, u32 type, const u32 * color, float intensity) {
    ASSERT(type < GR_LIGHTTYPES);
    ASSERT(PropIsInteractive());
    CGrLight * light = NewLight(zone, type);
    ScaleColor(light->m_color, color, intensity);
    PlaceLight(light);
    return HandleCreate(light, "HGrLight", GR_LIGHT_KEY, nullptr, nullptr);
}

HGrLight GrLightCreate (u32 type, const u32 * color, float intensity) {
    ASSERT(type < GR_LIGHTTYPES);
    ASSERT(PropIsInteractive());
    return CreateInZone(DefaultZone(), type, color, intensity);
}

HGrLight GrLightCreateInZone (HGrLightZone zone, u32 type, const u32 * color, float intensity) {
    CGrLightZone * zonePtr = IGrLightZoneFromHandle(zone);
    return CreateInZone(zonePtr, type, color, intensity);
}

void GrLightClose (HGrLight light) {
    HandleClose(light);
}

void GrLightDeactivate (HGrLight light) {
    CGrLight * ptr = LightFromHandle(light);
    if (!ptr->m_active)
        return;
    ptr->m_active = 0;
    PlaceLight(ptr);
    GrLightReleaseSlot(ptr);
}

void GrLightActivate (HGrLight light) {
    CGrLight * ptr = LightFromHandle(light);
    if (ptr->m_active)
        return;
    ptr->m_active = 1;
    PlaceLight(ptr);
    GrLightReleaseSlot(ptr);
}

void GrLightSetColor (HGrLight light, const u32 * color, float intensity) {
    CGrLight * ptr = LightFromHandle(light);
    ScaleColor(ptr->m_color, color, intensity);
    GrLightReleaseSlot(ptr);
}

void GrLightSetDualColor (HGrLight light, const u32 * color, float intensity) {
    CGrLight * ptr = LightFromHandle(light);
    ScaleColor(ptr->m_color2, color, intensity);
    GrLightReleaseSlot(ptr);
}

void GrLightSetDirection (HGrLight light, const float direction[3], bool throughWorld) {
    CGrLight * ptr = LightFromHandle(light);
    ASSERT_TEXT(ptr->m_type == GR_LIGHT_DIRECTIONAL, "m_type == GR_LIGHT_DIRECTIONAL");
    float v[3] = {direction[0], direction[1], direction[2]};
    if (throughWorld) {
        const GrMatrix * m = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
        for (u32 r = 0; r < 3; ++r)
            v[r] = m->m[r][0] * direction[0] + m->m[r][1] * direction[1] + m->m[r][2] * direction[2];
    }
    float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float scale  = length > 0 ? 1.0f / length : 0.0f;
    for (u32 i = 0; i < 3; ++i)
        ptr->m_vector[i] = v[i] * scale;
    GrLightReleaseSlot(ptr);
}

void GrLightSetPosition (HGrLight light, const float position[3], bool throughWorld) {
    CGrLight * ptr = LightFromHandle(light);
    ASSERT_TEXT(ptr->m_type != GR_LIGHT_DIRECTIONAL, "m_type != GR_LIGHT_DIRECTIONAL");
    float v[3] = {position[0], position[1], position[2]};
    if (throughWorld) {
        const GrMatrix * m = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
        for (u32 r = 0; r < 3; ++r)
            v[r] = m->m[r][0] * position[0] + m->m[r][1] * position[1] + m->m[r][2] * position[2] + m->m[r][3];
    }
    if (v[0] == ptr->m_vector[0] && v[1] == ptr->m_vector[1] && v[2] == ptr->m_vector[2])
        return;
    memcpy(ptr->m_vector, v, sizeof(v));
    GrLightReleaseSlot(ptr);
    PlaceLight(ptr);
}

void GrLightSetRange (HGrLight light, float nearDist, float farDist) {
    CGrLight * ptr = LightFromHandle(light);
    ASSERT_TEXT(ptr->m_type != GR_LIGHT_DIRECTIONAL, "m_type != GR_LIGHT_DIRECTIONAL");
    if (nearDist == ptr->m_nearDist && farDist == ptr->m_farDist)
        return;
    ptr->m_nearDist = nearDist;
    ptr->m_farDist  = farDist;
    GrLightReleaseSlot(ptr);
    PlaceLight(ptr);
}

// A copy has no handle: the zone owns it, and it holds no reference on the
// zone (which would keep both alive for ever).
static CGrLight * DuplicateLight (CGrLightZone * zone, const CGrLight * src) {
    CGrLight * light    = new CGrLight;
    light->m_type       = src->m_type;
    light->m_zone       = zone;
    light->m_zoneOwned  = 1;
    zone->m_owned.Add(light);
    memcpy(light->m_color, src->m_color, sizeof(light->m_color));
    memcpy(light->m_color2, src->m_color2, sizeof(light->m_color2));
    memcpy(light->m_vector, src->m_vector, sizeof(light->m_vector));
    light->m_nearDist = src->m_nearDist;
    light->m_farDist  = src->m_farDist;
    light->m_active   = src->m_active;
    light->m_slot     = src->m_slot;
    PlaceLight(light);
    return light;
}

CGrLightZone * GrLightZoneDuplicate (CGrLightZone * zone) {
    ASSERT(zone);
    CGrLightZone * copy = NewZone(zone->m_flags);
    GrLightZoneAddRef(copy);
    memcpy(copy->m_rect, zone->m_rect, sizeof(copy->m_rect));
    copy->m_chunkTilesXy = zone->m_chunkTilesXy;
    if (zone->m_partition)
        ZoneSetPartition(copy, zone->m_rect, zone->m_chunkTilesXy);
    for (CGrLight * light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light))
        DuplicateLight(copy, light);
    if (zone->m_partition) {
        u32 cells[4];
        zone->m_partition->RectToCells(cells, zone->m_rect);
        zone->m_partition->Query(cells);
        s_found.SetCount(0);
        PartitionCollect(zone->m_partition, &s_found);
        TArray<CGrLight *> lights;
        for (CGrLight * light : s_found)
            lights.Add(light);
        for (CGrLight * light : lights)
            DuplicateLight(copy, light);
    }
    return copy;
}

//============================================================================
// Choosing lights
//============================================================================
static bool Reaches (const CGrLight * light, const GrBound * bound) {
    if (light->m_nearDist == UNATTENUATING_NEAR_DIST)
        return true;
    float f      = light->m_farDist;
    Vec3  boxMin = {light->m_vector[0] - f, light->m_vector[1] - f, light->m_vector[2] - f};
    Vec3  boxMax = {light->m_vector[0] + f, light->m_vector[1] + f, light->m_vector[2] + f};
    return GrBoundIntersectsBox(bound, boxMin, boxMax) != 0;
}

static bool TakeLight (u32 deviceIndex, CGrLight * light, u32 * lightMask, u32 * usedMask, u32 * count) {
    u32 slot = GrLightAcquireSlot(deviceIndex, light, *usedMask);
    if (slot >= BIT_COUNT)
        return false;
    *lightMask |= 1u << slot;
    *usedMask |= 1u << slot;
    ++*count;
    return true;
}

static bool GrLightZoneSelect (u32 deviceIndex, CGrLightZone * zone, const GrBound * bound, bool allowOmni,
                               u32 * lightMask, u32 * usedMask) {
    u32          count     = 0;
    CPartition * partition = zone->m_partition;
    for (CGrLight * light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light)) {
        ASSERT_TEXT(!partition || !light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST,
                    "!light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST");
        if (!Reaches(light, bound))
            continue;
        if (light->IsOmni() && !allowOmni)
            continue;
        if (!TakeLight(deviceIndex, light, lightMask, usedMask, &count))
            return false;
    }
    if (partition && allowOmni) {
        float r       = bound->m_sphereRadius;
        float rect[4] = {bound->centre.x - r, bound->centre.y - r, bound->centre.x + r, bound->centre.y + r};
        u32   cells[4];
        partition->RectToCells(cells, rect);
        partition->Query(cells);
        s_found.SetCount(0);
        PartitionCollect(partition, &s_found);
        for (CGrLight * light : s_found) {
            if (!Reaches(light, bound))
                continue;
            if (!TakeLight(deviceIndex, light, lightMask, usedMask, &count))
                return false;
        }
    }
    if (count >= s_lightStat)
        s_lightStat = count;
    return true;
}

bool GrLightSelectForModel (u32 deviceIndex, CGrLightZone * modelZone, CGrLightZone * secondZone, const GrBound * bound,
                            bool allowOmni, u32 * lightMask, u32 * usedMask) {
    *lightMask = 0;
    if (secondZone && !GrLightZoneSelect(deviceIndex, secondZone, bound, allowOmni, lightMask, usedMask))
        return false;
    CGrLightZone * zone = modelZone ? modelZone : s_currentZone;
    if (!zone)
        return true;
    if (!GrLightZoneSelect(deviceIndex, zone, bound, allowOmni, lightMask, usedMask))
        return false;
    if (zone == s_defaultZone || (zone->m_flags & GR_LIGHT_ZONE_EXCLUSIVE) || !s_defaultZone)
        return true;
    return GrLightZoneSelect(deviceIndex, s_defaultZone, bound, allowOmni, lightMask, usedMask);
}

//============================================================================
// The renderer's collector
//============================================================================
bool GrLightCollect (u32 deviceIndex, CGrLightZone * lights, CGrLightZone * lightsExtra, const GrBound * bound,
                     u32 allowOmni, u32 * lightMask, GrLightBatch * batch, u32 * flag) {
    *flag = 0;
    if (s_collectForTest) {
        *lightMask = 0;
        if (!s_collectForTest(bound, batch))
            return false;
        ++batch->submodels;
        return true;
    }
    if (!GrLightSelectForModel(deviceIndex, lights, lightsExtra, bound, allowOmni != 0, lightMask, &batch->usedMask))
        return false;
    ++batch->submodels;
    return true;
}

u32 GrLightGetAmbient () {
    return 0;
}

void GrLightSetCollectorForTest (GrLightCollectProc proc) {
    s_collectForTest = proc;
}

void GrLightEndSubFrame () {
    GrLightForgetSlots();
    GrLightStatsFlush();
}

void GrLightEndFrame () {
}

void GrLightGetStateForTest (HGrLight light, GrLightStateForTest * state) {
    const CGrLight * ptr = LightFromHandle(light);
    for (u32 i = 0; i < 3; ++i) {
        state->color[i]  = ptr->m_color[i];
        state->color2[i] = ptr->m_color2[i];
        state->vector[i] = ptr->m_vector[i];
    }
    state->nearDist = ptr->m_nearDist;
    state->farDist  = ptr->m_farDist;
    state->zone     = ptr->m_zone;
}
