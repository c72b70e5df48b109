// Props: the props of a map: placed models with their animation and collision.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct HandleRec;
struct MapParams;
struct MsProgress;
struct PrProps;
typedef HandleRec * HGrTexture;

// A texture effect run on a prop's blit texture: (texture, key, 1 for blit
// slot 2 or 0 for slot 1).
typedef void (*PrEffectProc)(HGrTexture texture, u32 key, u32 slot2);

//============================================================================
// Creation from the Props chunk, and its bloat
//============================================================================
// The empty layer of a map without a Props chunk.
PrProps * PrCreate (const MapParams & params);
// The layer from a Bloated chunk; null when the chunk is malformed. deps is
// the chunk's name list. keepBuildData keeps the collision sections for the
// map's path and sight builds (a bloat-pass import); else they are only
// checked.
PrProps * PrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps,
                        unsigned keepBuildData);
// Releases every prop's model and texture name and the layer.
void      PrDestroy (PrProps * props);
// Turns a Stripped chunk into a Bloated one in out (emptied first), deriving
// the collision data from the prop models. False when the chunk is malformed.
bool      PrDataBloat (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps,
                       MsProgress * progress, TArray<u8> * out);
// The view-distance factor of layers created afterwards (0 stores 1).
void      PrSetDistanceFactor (float factor);

//============================================================================
// The layer at play: placement, drawing, fading and the game's handles on
// single props
//============================================================================
struct Vec3;
typedef HandleRec * HModel;
typedef HandleRec * HGrModel;
// What the path build reads of the props (the chunk's tags 1 and 3).
// Collision point (tag 1), written as it stands: 24 bytes, no padding.
enum : u32 {
    PR_POINT_FLAG_SINGLE  = 0x01,    // the model outline's bit 0
    PR_POINT_FLAG_END     = 0x02,    // ends a closed outline
    PR_POINT_FLAG_PORTAL  = 0x04,    // the edge to the next point is a portal
};
struct PrCollisionPoint {
    float x;             // a whole number
    float y;             // a whole number
    float z;
    u32   id;            // global, 1-based; 0 = none
    u32   flags;         // PR_POINT_FLAG_*
    u16   portal;        // global portal id; 0 = none
    u16   secondId;      // global; 0 = none
};
static_assert(sizeof(PrCollisionPoint) == 24, "a collision point is 24 bytes");

// Portal point (tag 3): consecutive pairs are the ends of one portal edge.
struct PrPortalPoint {
    float x;
    float y;
};
static_assert(sizeof(PrPortalPoint) == 8, "a portal point is 8 bytes");

// A layer sees min(factor x 21504, 36864) units far, by the factor in
// force when it was created.
float PrGetViewDistance (const PrProps * props);
void  PrSetAnimating (PrProps * props, bool animating);
// Once a frame before the collect: the candidate lists of the camera.
void  PrUpdate (PrProps * props, const Vec3 & camera, const Vec3 & target, float farDistance);
// secondPass 0 draws list A into models (and the props of flag 0x40 into
// second, when given); 1 adds the reflection of list B to models.
void  PrCollect (PrProps * props, u32 secondPass, float seconds, u32 frameCounter, TArray<HGrModel> * models,
                 TArray<HGrModel> * second);
// The index of the prop with that id, or -1.
int   PrFindById (const PrProps * props, u32 key);
void  PrSetState (PrProps * props, u32 index, u32 blitSlot);
void  PrPlayAnimation (PrProps * props, u32 index, u32 sequence, u32 flags);
// Offset, contrast, hue, saturation and value of the prop's texture.
void  PrSetTextureAdjust (PrProps * props, u32 index, const float values[5]);
// Key 0 takes the effect off.
void  PrSetEffect (PrProps * props, u32 index, u32 key, PrEffectProc callback);
void  PrCycleVisMode (PrProps * props);

//============================================================================
// Queries
//============================================================================
u32             PrGetCount (const PrProps * props);
// Null until the prop's model was created by a draw.
const wchar_t * PrGetModelName (const PrProps * props, u32 index);
// A new reference the caller closes, or null.
HModel          PrGetModel (const PrProps * props, u32 index);
// The height of the prop model's layer (layer + 1 of the model) under the point.
bool PrQueryAltitude (const PrProps * props, u32 index, u32 layer, const Vec3 & point, float limit, float * altitude);
// The ray (a unit direction) against the prop's bounding cylinder; on a hit
// *dist becomes the horizontal distance to the entry point.
bool PrIntersectBounds (const PrProps * props, u32 index, const Vec3 & origin, const Vec3 & direction, float * dist);
// The ray against the graphics models of the prop's latest draw.
bool PrIntersectModels (const PrProps * props, u32 index, const Vec3 & origin, const Vec3 & direction, float * dist);
// The ray against every prop of the last update's draw list; *propIndex and
// *propLayer name the nearest hit (0 and null when none).
bool PrIntersectVisible (PrProps * props, const Vec3 & origin, const Vec3 & direction, float * dist, u32 * propIndex,
                         PrProps ** propLayer);
// The owning prop per global collision id (entry 0 is 0), as kept by a bloat-pass import.
const u16 * PrGetPathableProps (const PrProps * props, u32 * count);
void        PrGetPathPoints (const PrProps * props, TArray<PrCollisionPoint> * collisionPoints,
                             TArray<PrPortalPoint> * portalPoints);

// One prop as the line-of-sight build takes it; the name belongs to the props.
struct PrSightProp {
    const wchar_t * modelName;
    Vec3            position;
    Vec3            vecB;       // forward
    Vec3            vecA;       // up
    float           scale;
    u32             id;         // -1: the prop has no id
    u32             flags;      // runtime flags
    u32             index;
};
// Appends one record per prop, in prop order.
void PrGetSightProps (const PrProps * props, TArray<PrSightProp> * out);
