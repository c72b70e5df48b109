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
void PrGetSightProps (PrProps * props, TArray<PrSightProp> * out);
