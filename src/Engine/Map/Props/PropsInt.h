// PropsInt: the props layer's records, the Props chunk's layout and the collision outline build, shared by the layer's files and its tests.
#pragma once

#include "Engine/Map/Props/Props.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/GrPartition.h"

//============================================================================
// The chunk
//============================================================================
#define PROPS_SIGNATURE       0x39583392u
#define PROPS_VERSION         17u     // what the bloat writes
#define PROPS_VERSION_NEXT    18u     // also read
#define PROPS_HEADER_BYTES    5u

// Section tags, in the order they follow the header.
enum : unsigned {
    PROPS_TAG_RECORDS   = 0,
    PROPS_TAG_POINTS    = 1,
    PROPS_TAG_OWNERS    = 2,
    PROPS_TAG_PORTALS   = 3,
    PROPS_TAG_IDS       = 4,
    PROPS_TAG_TEXTURES  = 6,
    PROPS_TAG_END       = 255,
};

// Fixed parts of one prop record; its footprint points follow it.
#define PROPS_STRIP_RECORD_BYTES  20u
#define PROPS_STRIP_POINT_BYTES   4u     // s16 x, s16 y offsets from the position
#define PROPS_BLOAT_RECORD_BYTES  48u
#define PROPS_BLOAT_POINT_BYTES   8u     // f32 x, y in world units

// Prop flags: the chunk's byte, kept by the layer as the runtime flags.
enum : u32 {
    PROP_FLAG_NO_OUTLINE   = 0x01,   // only the footprint collides; also a visualisation bit
    PROP_FLAG_ALWAYS       = 0x02,   // outside the partition, a candidate every frame; never distance-culled
    PROP_FLAG_KEEP_CULL    = 0x04,   // an addressable prop keeps its distance culling
    PROP_FLAG_MODEL_40     = 0x08,   // creates its model with model flag 0x40
    PROP_FLAG_ADDRESSED    = 0x10,   // set by the import on addressable props without PROP_FLAG_KEEP_CULL
    PROP_FLAG_CUBE_MAP     = 0x20,   // blit slot 4 gets the map's cube-map sample at the position
    PROP_FLAG_POST_SURFACE = 0x40,   // blit slot 5 gets post-processing surface 6; drawn into the second list
    PROP_FLAG_VIS_80       = 0x80,   // used by the visualisation modes
};

// A cursor over chunk bytes; every take checks the bytes left in 64 bits.
struct PrReader {
    const u8 * at;
    const u8 * end;

    u64        Left () const { return (u64)(end - at); }
    const u8 * Take (u64 bytes) {
        if (bytes > Left())
            return nullptr;
        const u8 * p = at;
        at += bytes;
        return p;
    }
};
inline u16 PrGetU16 (const u8 * p) {
    return (u16)(p[0] | p[1] << 8);
}
inline u32 PrGetU32 (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}
inline float PrGetF32 (const u8 * p) {
    float value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

// A prop record decoded from either stage (the Stripped codes already turned
// into vectors and scale).
struct PrRecord {
    u32   nameIndex;
    Vec3  position;
    Vec3  vecA;
    Vec3  vecB;
    float scale;
    float radius;       // scale x the model's collision radius; 0 before the bloat fills it
    u32   flags;
    u32   pointCount;   // footprint points following the record
};

// The fixed parts of a record of each stage (at least the record's bytes).
void PrRecordFromStrip (const u8 * bytes, PrRecord * record);
void PrRecordFromBloat (const u8 * bytes, PrRecord * record);
// Writes the 48-byte Bloated form.
void PrRecordToBloat (const PrRecord & record, u8 * bytes);
// Position, vectors, scale and radius are finite and the radius not negative.
bool PrRecordIsSound (const PrRecord & record);
// The decoded angle (radians) and scale of a Stripped code.
float PrAngleOfCode (u32 code);
float PrScaleOfCode (u32 code);


//============================================================================
// The chunk's name list: zero-terminated wide names ended by an empty one
//============================================================================
struct PrNames {
    const wchar_t * list = nullptr;
    TArray<u32>     m_charIndex;     // name i starts at list + m_charIndex[i]

    u32             Count () const { return m_charIndex.Count(); }
    const wchar_t * Get (u32 index) const { return index < Count() ? list + m_charIndex[index] : nullptr; }
};
// Builds the index over the list (null gives no names); m_charIndex must be empty.
void PrNamesBuild (PrNames * names, const wchar_t * list);

//============================================================================
// Collision outlines built from the prop models during the bloat
//============================================================================
// The model file's outline record (16 bytes as stored).
struct PrOutlineRecord {
    u8    id;            // 0 = none
    u8    flags;         // bit 0 single point, bit 1 ends a closed outline
    u8    portal;        // portal number; 0 = none
    u8    secondId;      // 0 = none
    float x, y, z;       // model space
};
static_assert(sizeof(PrOutlineRecord) == 16, "an outline record is 16 bytes");

// The model's collision list entry; only key and value are read.
struct PrCollisionEntry {
    u32   key;
    float value;
    u32   unused[2];
};
static_assert(sizeof(PrCollisionEntry) == 16, "a collision list entry is 16 bytes");

// One model file of a build.
struct PrOutlineModel {
    THashLink       link;
    wchar_t *       fileName;
    u32             outlineFirst;    // into PrOutlineBuild::outlines
    u32             outlineCount;
    float           radius;          // collision radius

    const wchar_t * GetString () const { return fileName; }
};

struct PrOutlineBuild {
    THash<PrOutlineModel>    models { (u32)offsetof(PrOutlineModel, link) };
    TArray<PrOutlineRecord>  outlines;    // every model's records, one range per model
    TArray<PrCollisionPoint> listA;       // id 0: footprints and id-less outline points
    TArray<PrCollisionPoint> listB;       // points with an id
    TArray<u16>              owners;      // prop index per global collision id; entry 0 is 0
    u32                      idBase     = 0;
    u32                      portalBase = 0;

    ~PrOutlineBuild ();
};

// Reads the Bloated prop records (count records over bytes, written by the
// bloat with radius 0), fills each record's radius in place and gives the
// three collision sections' bodies as arrays. False on a bad name index, a
// missing name list or a truncated record.
bool PrCollisionBuild (u32 propCount, u8 * records, unsigned bytes, const wchar_t * deps, MsProgress * progress,
                       TArray<PrCollisionPoint> * points, TArray<u16> * owners, TArray<PrPortalPoint> * portals);

//============================================================================
// The layer
//============================================================================
// The shared values of one model file.
enum : u32 {
    PR_MODEL_DATA_READ    = 0x01,    // radius and heights taken from the first model created
    PR_MODEL_DATA_NO_FADE = 0x02,    // the model file has flag 0x40
};
struct PrModelData {
    THashLink       link;
    wchar_t *       fileName;
    float           radius  = 0;
    float           top     = 0;
    float           bottom  = 0;
    u32             flags   = 0;

    const wchar_t * GetString () const { return fileName; }
};

struct PrIdRecord {
    THashLink link;
    u32       key;
    u32       propIndex;

    u32 GetValue () const { return key; }
};

struct PrAdjust {
    float values[5];
    u32   key;              // the five values' bitwise XOR
};

struct PrEffect {
    u32          key;
    PrEffectProc callback;
};

// A range of the shared footprint array.
struct PrRange {
    u32 first;
    u32 count;
};

struct IProps {
    struct Prop {
        u16                  adjustIndex = 0;
        u16                  effectIndex = 0;
        CPartition::Record   tag;                          // its cells in the partition
        u32                  stamps[2]   = { ~0u, ~0u };   // the query that last put it in list A, list B
        u32                  index       = 0;              // position in the chunk
        Vec3                 position    = { 0, 0, 0 };
        Vec3                 vecB        = { 0, 0, 0 };
        Vec3                 vecA        = { 0, 0, 0 };
        float                scale       = 1;
        PrModelData *        modelData   = nullptr;
        HModel               model       = nullptr;        // null until first drawn
        u32                  lastFrame   = 0;
        u32                  lastPass    = 0;
        u32                  grIndex     = 0;
        u32                  grCount     = 0;
        u32                  sequence    = 0;
        u32                  sequenceFlags = 0;
        u32                  flags       = 0;              // PROP_FLAG_*
        float                opacity     = 1.0f;
        float                fadeTimer   = 1.5f;
        u32                  pointCount  = 0;
        u32                  pointFirst  = 0;              // into footprint
        PrIdRecord *         id          = nullptr;
        wchar_t *            textureName = nullptr;
    };
};

struct PrProps : IProps {
    // Build data, kept only by an import that asks for it.
    TArray<PrCollisionPoint>  collisionPoints;
    TArray<u16>               collisionOwners;
    TArray<PrPortalPoint>     portalPoints;

    PrIdRecord *              ids     = nullptr;           // allocated once by the import: the hash links into it
    u32                       idCount = 0;
    THash<PrIdRecord>         idHash { (u32)offsetof(PrIdRecord, link) };

    THash<PrModelData>        modelData { (u32)offsetof(PrModelData, link) };

    TArray<PrAdjust>          adjusts;                     // entry 0: all zero, "none"
    TArray<PrEffect>          effects;                     // entry 0: "none"

    TArray<Vec2>              footprint;
    TArray<PrRange>           footprintFree;

    float                     viewDistance = 0;
    CPartition                partition;
    TArray<Prop *>            always;                      // PROP_FLAG_ALWAYS props, outside the partition
    TArray<Prop *>            propArray;                   // in chunk order
    Pool                      propPool;

    Vec3                      camera        = { 0, 0, 0 };
    Vec3                      toTarget      = { 0, 0, 0 };
    float                     toTargetLength = 0;
    Vec3                      unitToTarget  = { 0, 0, 0 };

    TArray<Prop *>            listA;                       // in cells the camera sees
    TArray<Prop *>            listB;                       // in cells of the second visibility grid
    TArray<HGrModel>          grModels;                    // of the last draw pass, a run per prop

    u32                       passCounter = 0;
    u32                       paused      = 0;
    u32                       visMode     = 6;
    HGrTexture                postSurface = nullptr;
};
typedef PrProps Props;

// The partition's cells: 16 tiles a side.
#define PROPS_PARTITION_TILES 16
// Partition radius of a prop whose record and model give none.
#define PROPS_DEFAULT_RADIUS  200.0f
// The view distance's base and its cap.
#define PROPS_VIEW_DISTANCE   21504.0f
#define PROPS_VIEW_DISTANCE_MAX 36864.0f

// Creates prop `index` from a decoded record: model data looked up by file
// name or created, partition tag or "always" list, footprint range reserved
// (the caller copies the points into it).
IProps::Prop * PrPropCreate (PrProps * props, u32 index, const PrRecord & record, const wchar_t * modelName);
// A range of count footprint points: the first free range large enough, else
// appended at the end.
u32            PrFootprintAlloc (PrProps * props, u32 count);
// The model data of a file name, created (all zero) when new.
PrModelData *  PrModelDataFind (PrProps * props, const wchar_t * fileName);
