// Props: the props of a map: placed models with their animation and collision.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct MapParams;
struct MsProgress;
struct PrProps;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
// mode 0 for the map's load, 1 for the bloat's scratch copy.
PrProps * PrCreate (const MapParams & params);
PrProps * PrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, unsigned mode);
void PrDestroy (PrProps * props);
bool PrDataBloat (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, MsProgress * progress, TArray<u8> * out);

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
