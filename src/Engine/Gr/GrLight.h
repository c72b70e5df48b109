// GrLight: light states and light zones that models are lit by, and the collector that fits submodels' lights into draw batches.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrBound.h"

typedef HandleRec * HGrLightZone;
#define GR_LIGHT_ZONE_KEY HANDLE_KEY('g', 'r', 'l', 'z')

// A set of lights a model is lit by: the current light state or a light
// zone. Reference counted; models hold one reference each.
class CGrLightState : public CRefObj {
public:
};

// The lights a draw batch has gathered so far; the renderer starts each
// batch with a cleared one.
struct GrLightBatch {
    u32 submodels;  // submodels accepted into the batch
};

void            GrLightStateAddRef (CGrLightState * state);
void            GrLightStateRelease (CGrLightState * state);
// The current light state, with one reference for the caller.
CGrLightState * GrLightGetCurrentState ();
// A copy of a model's second light object for a clone, one reference.
CGrLightState * GrLightStateCopy (CGrLightState * state);

HGrLightZone    GrLightZoneCreate ();
void            GrLightZoneClose (HGrLightZone zone);
// The zone behind a handle; asserts "zonePtr".
CGrLightState * IGrLightZoneFromHandle (HGrLightZone zone);

// True when the submodel's lights fit the batch; writes its light mask.
bool GrLightCollect (u32 deviceIndex, CGrLightState * lights, CGrLightState * lightsExtra, const GrBound * bound,
                     u32 one, u32 * lightMask, GrLightBatch * batch, u32 * flag);
// ARGB ambient colour of the draw batches.
u32  GrLightGetAmbient ();

// Tests: a collector that decides instead (null restores the built-in one).
typedef bool (*GrLightCollectProc)(const GrBound * bound, GrLightBatch * batch);
void GrLightSetCollectorForTest (GrLightCollectProc proc);
