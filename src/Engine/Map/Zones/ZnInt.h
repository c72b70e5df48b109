// ZnInt: the groundcover zones' records, the Zones chunk's layout and the parts of the zones object, shared by the module's files and its tests.
#pragma once

#include "Engine/Map/Zones/Zones.h"
#include "Engine/Map/Zones/ZnMapInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/GrPartition.h"

//============================================================================
// The chunk
//============================================================================
#define ZN_SIGNATURE        0x59220320u
#define ZN_VERSION          10u

enum : unsigned {
    ZN_TAG_DEFS   = 1,
    ZN_TAG_MODELS = 2,
    ZN_TAG_ZONES  = 3,
    ZN_TAG_MASKS  = 4,
    ZN_TAG_END    = 255,
};

// Per model the n-arrays take 4 + 4 + 4 + 4 + 4 + 1 + 4 bytes, per variant
// the m-arrays 4 + 4.
// A definition record is at least its id, n and m.
#define ZN_DEF_MIN_BYTES    12u
// Definition ids may leave gaps, but an id this far past the section's
// records would only grow the id table.
#define ZN_DEF_ID_SLACK     1024u
#define ZN_MODEL_BYTES      25u
#define ZN_VARIANT_BYTES    8u
#define ZN_MAX_VERTICES     100u
// A variant is kept in a prop's byte.
#define ZN_MAX_VARIANTS     256u
#define ZN_MAX_PATTERN      4u
#define ZN_MAX_SCALE        0.5f

// Stripped altitude codes: q * 50000 / 65536 - 25000.
#define ZN_ALTITUDE_STEP    0.762939453125f
#define ZN_ALTITUDE_BASE    -25000.0f

// Coverage masks: 2 bits per 192-unit cell, four cells a byte, first cell in bits 7-6.
#define ZN_MASK_CELL        192.0f
enum : u8 {
    ZN_COVER_OUT     = 0,
    ZN_COVER_PART    = 1,
    ZN_COVER_IN      = 3,
};

//============================================================================
// Definitions and models
//============================================================================
struct ZoneDefModel {
    u32             level;
    u32             fadeKind;
    float           fadeStart;
    float           size;
    float           clearance;
    float           density;
    float           scale;
    u32             pattern;
    u32             variantCount;
    float *         cumulative;
    u32 *           variantFlags;
    const wchar_t ** names;
    void **         info;           // ZoneModelInfo (levels 1-4) or ZoneModelListEntry (level 0)
    float *         fadeDistance;
};

struct ZoneDef {
    wchar_t *      name;
    u32            id;
    u32            refCount;
    u32            modelCount;
    ZoneDefModel * models;
};

struct CZoneDefs {
    TArray<ZoneDef *> m_defArray;     // entry 0 exists and is always null
    TArray<u32>       freeIds;        // reused last in, first out
    u32               changes;

    CZoneDefs () : m_defArray(64), freeIds(64), changes(0) {}
};

struct ZoneModelListEntry {
    wchar_t * name;
    u32       ordinal;      // 1-based
    u32       width;
    u32       height;
};

struct ZoneModelInfo {
    wchar_t * name;
    float     extent;
    float     height;
    float     fadeDistance;
    u32       flag;         // bit 6 of the model file's info flags
};

struct CZoneModels {
    TArray<ModelCollisionRecord> scratch;
    TArray<ZoneModelListEntry *> list;
    TArray<ZoneModelInfo *>      info;

    CZoneModels () : scratch(3), list(64), info(64) {}
};

// The per-model arrays of one definition record, copied out of the payload.
struct ZnDefRecord {
    u32            id;
    u32            n;
    u32            m;
    TArray<u32>    fadeKind;
    TArray<float>  size;
    TArray<float>  clearance;
    TArray<float>  density;
    TArray<float>  scale;
    TArray<u32>    pattern;
    TArray<u32>    variantCount;
    TArray<float>  cumulative;
    TArray<u32>    variantFlags;
};

void      ZnDefsInit (CZoneDefs * defs);
void      ZnDefsDestroy (CZoneDefs * defs);
// names: m consecutive NUL-terminated wide strings (m = the sum of the variant counts).
ZoneDef * ZnDefCreate (CZoneDefs * defs, u32 id, const wchar_t * name, u32 n, const u32 * fadeKind,
                       const float * size, const float * clearance, const float * density, const float * scale,
                       const u32 * pattern, const u32 * variantCount, const float * cumulative,
                       const wchar_t * names, const u32 * variantFlags);
void      ZnDefAddRef (ZoneDef * def);
void      ZnDefRelease (ZoneDef * def);
void      ZnDefPurge (CZoneDefs * defs);
void      ZnDefCollectClusterNames (CZoneDefs * defs, bool onlyReferenced, TArray<const wchar_t *> * out);
// The placement level of a footprint radius, and the fade start of a level for a fade kind.
u32       ZnDefLevelOfSize (float size);
float     ZnDefFadeStart (u32 level, u32 fadeKind, u32 density);

void      ZnModelsInit (CZoneModels * models);
void      ZnModelsDestroy (CZoneModels * models);
// sizes: width and height per name.
void      ZnModelListSet (CZoneModels * models, u32 count, const wchar_t * const * names, const u32 * sizes);
ZoneModelListEntry * ZnModelListFind (CZoneModels * models, const wchar_t * name);
void      ZnModelListGetSizes (CZoneModels * models, u32 count, const wchar_t * const * names, u32 * sizes);
ZoneModelInfo * ZnModelInfoGet (CZoneModels * models, const wchar_t * name);

//============================================================================
// Zones and their geometry
//============================================================================
struct ZoneBspNode {
    Vec2 point;
    Vec2 dir;
    i32  front;     // -1: inside leaf
    i32  back;      // -1: outside leaf
};

struct ZnSegment {
    Vec2 p;
    Vec2 d;
};

namespace IZones {
struct Zone {
    u32                 maskOffset;
    i32                 maskRect[4];
    i32                 bspRoot;
    ZoneDef *           def;
    IPartition::Record  partitionTag;
    u32                 seed;
    float               altitude;
    u32                 vertexCount;
    u32                 firstVertex;
};
}

struct ZnBspWork {
    i32       node;
    ZnSegment segment;
};

// A cell whose placements were written while the whole map is walked: the
// coarser levels are populated again for each tile of the finer one.
namespace IZones {
struct CPlacementChunk {
    u32 level;
    i32 x;
    i32 y;
    i32 link;       // next record of the same hash bucket, -1 at the end
};
}

// Variant flags: where a variant may grow and how it stands.
enum : u32 {
    ZN_VARIANT_ANY_ALTITUDE  = 0x1,
    ZN_VARIANT_NO_PLACEMENT  = 0x2,
    ZN_VARIANT_FOLLOW_GROUND = 0x4,
    ZN_VARIANT_CLIFF         = 0x8,     // only on slopes past about 60 degrees, facing down them
    ZN_VARIANT_GENTLE        = 0x10,    // not on slopes past about 30 degrees
    ZN_VARIANT_LEAN          = 0x20,    // up between the ground's normal and the vertical
    ZN_VARIANT_ZONE_Z        = 0x40,
    ZN_VARIANT_UNDER         = 0x80,    // ground not above the zone's altitude
    ZN_VARIANT_DEEP          = 0x100,   // ground at least 120 below it
    ZN_VARIANT_TILE_2        = 0x200,
    ZN_VARIANT_TILE_40_ONLY  = 0x400,
    ZN_VARIANT_SHRINK_ONLY   = 0x800,
};

// One (zone, definition model) pair that covers a cell being populated.
struct ZoneLayer {
    IZones::Zone * zone;
    ZoneDefModel * model;
    u32            coverage;
};

#define ZN_PLACEMENT_BUCKETS 1024u

struct CZonePop {
    TArray<u8>           masks;
    TArray<ZoneBspNode>  nodes;
    Environment *        environment;
    CPartition *         partition;
    TArray<i32>          circleStack;
    TArray<ZnBspWork>    bspStack;
    TrnTerrain *         terrain;
    TArray<Vec2>         vertices;
    TArray<IZones::Zone *> zones;
    float                mapRect[4];
    // While set, populating writes placements here instead of creating models.
    TArray<ZnPlacement> *           placementOut;
    bool                            skipZeroRadius;
    TArray<IZones::CPlacementChunk> placementChunks;
    i32                             placementBuckets[ZN_PLACEMENT_BUCKETS];
    TArray<IZones::Zone *>          m_reusableZoneArray;
    TArray<ZoneLayer>               m_reusableLayerArray;

    CZonePop () : masks(16384), nodes(16384), environment(nullptr), partition(nullptr), circleStack(64),
                  bspStack(64), terrain(nullptr), vertices(16384), zones(256), placementOut(nullptr),
                  skipZeroRadius(false), placementChunks(1024), m_reusableZoneArray(64), m_reusableLayerArray(64) {
        for (i32 & head : placementBuckets)
            head = -1;
    }
};

void ZnPopInit (CZonePop * pop, const float mapRect[4], bool buildPartition);
void ZnPopDestroy (CZonePop * pop, CZoneDefs * defs);
// A null maskRect computes the mask at the end of the mask bytes (the offset
// is then unused); def is null or the zone's definition, which it holds.
IZones::Zone * ZnZoneCreate (CZonePop * pop, ZoneDef * def, u32 vertexCount, const Vec2 * vertices, u32 seed,
                             float altitude, u32 maskOffset, const i32 maskRect[4]);
void ZnZonePartitionInsert (CZonePop * pop, IZones::Zone * zone);
void ZnZoneBounds (const CZonePop * pop, const IZones::Zone * zone, float rect[4]);
bool ZnZoneContainsPoint (const CZonePop * pop, const IZones::Zone * zone, const Vec2 & q);
bool ZnZoneContainsCircle (CZonePop * pop, const IZones::Zone * zone, const Vec2 & q, float r);
void ZnZoneClassifySegment (CZonePop * pop, const IZones::Zone * zone, const ZnSegment & segment, bool * anyInside,
                            bool * wholeInside);
u32  ZnZoneCellCoverage (const CZonePop * pop, const IZones::Zone * zone, u32 level, i32 x, i32 y);
// The mask code of one 192-unit cell (absolute), 0 outside the mask's rectangle.
u32  ZnZoneMaskCode (const CZonePop * pop, const IZones::Zone * zone, i32 x, i32 y);
// Whether the mask bytes hold the zone's whole mask: checked once they are read.
bool ZnZoneMaskFits (const CZonePop * pop, const IZones::Zone * zone);

//============================================================================
// The population
//============================================================================
// Fills one cell of a level with the props of the zones covering it.
void  ZnPopulateCell (CZones * zones, u32 level, i32 x, i32 y);
// With an array, populating writes placements there instead of creating
// models; a null array ends that and forgets the cells written.
void  ZnPlacementOutputSet (CZonePop * pop, TArray<ZnPlacement> * out, bool skipZeroRadius);
// The value noise of the placement patterns at the integer point g, scaled by f.
float ZnValueNoise (i32 gx, i32 gy, float f);
// 0 accepts, 1 accepts in full light, 2 rejects; normal receives the
// ground's normal where it was asked (else z is 0).
u32   ZnPlaceTest (CZonePop * pop, const Vec2 & candidate, float size, float altitude, u32 flags, Vec3 * normal);
void  ZnPropOrient (CZonePop * pop, const Vec3 & position, Vec3 normal, u32 flags, float angle, Vec3 * forward,
                    Vec3 * up);

//============================================================================
// The object
//============================================================================
struct CZones {
    CZoneDefs     defs;
    CZoneModels   models;
    CZonePop      pop;
    float         mapRect[4];
    u32           mapFlags;
    u32           density;      // the preference when the object was made
    CZoneMap      map;
};

// Reads the Bloated payload into a fresh object; false when it is refused (logged).
bool     ZnImport (CZones * zones, unsigned bytes, const void * data, const wchar_t * deps);
// Writes the Bloated payload of a Stripped one; false when it is refused (logged).
bool     ZnBloat (CZones * zones, unsigned bytes, const void * data, TArray<u8> * out);
// The map's rectangle of its parameters.
void     ZnMapRect (const MapParams & params, float rect[4]);
CZones * ZnObjectCreate (const MapParams & params, u32 flags, bool buildWindows);
void     ZnObjectDestroy (CZones * zones);

//============================================================================
// Payload pieces shared by the reader and the bloater
//============================================================================
struct ZnCursor {
    const u8 * at;
    const u8 * end;
};

// Logs why the chunk is refused; false.
bool ZnRefuse (const char * why);
bool ZnReadBytes (ZnCursor * cursor, void * out, size_t bytes);
bool ZnReadU32 (ZnCursor * cursor, u32 * value);
// One definition record after its id (and, Stripped, its name): the counts
// and arrays, with the sizes checked against what is left. False when short.
bool ZnReadDefBody (ZnCursor * cursor, ZnDefRecord * record);
// Why a definition record would break the zones, or null when it is sound.
const char * ZnDefRecordProblem (const ZnDefRecord & record);
// The model list section's body: count, name indices and 4-bit size codes,
// the sizes as width and height per entry.
bool ZnReadModelList (ZnCursor * cursor, TArray<u32> * indices, TArray<u32> * sizes);
// A zone's vertices are usable: finite, at least 3.
const char * ZnZoneVerticesProblem (u32 vertexCount, const Vec2 * vertices);
// Definition ids of one section: a repeat or an id past every record the
// section could hold is refused. used[id] marks ids taken; returns the id
// the record gets, or 0 when refused (logged).
u32  ZnDefIdTake (TArray<u8> * used, u32 id, u32 limit);
