// GrLight: directional and point lights in light zones, and the choice of a model's lights over the back-end's light slots.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrBound.h"

typedef HandleRec * HGrLight;
typedef HandleRec * HGrLightZone;
#define GR_LIGHT_KEY      HANDLE_KEY('g', 'r', 'l', 't')
#define GR_LIGHT_ZONE_KEY HANDLE_KEY('g', 'r', 'l', 'z')

enum {
    GR_LIGHT_DIRECTIONAL = 0,
    GR_LIGHT_OMNI        = 1,
    GR_LIGHTTYPES        = 2,
};

// Zone flags.
#define GR_LIGHT_ZONE_EXCLUSIVE 0x1   // the default zone's lights are not added for its models

// The back-end's light slots.
#define GR_LIGHT_SLOTS 32

// A near distance of +infinity: the light is not attenuated and reaches every model.
#define UNATTENUATING_NEAR_DIST (__builtin_inff())

class CGrLight;
class CPartition;

// A zone of lights. Reference counted: its handle, each of its lights and
// each model bound to it hold one reference.
class CGrLightZone : public CRefObj {
public:
    ~CGrLightZone () override;

    TList<CGrLight>    m_lights;            // the lights the partition does not hold
    u32                m_flags        = 0;
    float              m_rect[4]      = {0, 0, 0, 0};
    u32                m_chunkTilesXy = 0;
    CPartition *       m_partition    = nullptr;
    // Copies of lights made with the zone; they end with it.
    TArray<CGrLight *> m_owned;
};

//============================================================================
// Lights
//============================================================================
// colour: the address of an ARGB value; its blue, green and red bytes are
// scaled by intensity / 255.
HGrLight GrLightCreate (u32 type, const u32 * color, float intensity);
HGrLight GrLightCreateInZone (HGrLightZone zone, u32 type, const u32 * color, float intensity);
void     GrLightClose (HGrLight light);
void     GrLightDeactivate (HGrLight light);
void     GrLightActivate (HGrLight light);
void     GrLightSetColor (HGrLight light, const u32 * color, float intensity);
// The ambient contribution the back-ends add into a lit model's ambient term.
void     GrLightSetDualColor (HGrLight light, const u32 * color, float intensity);
// throughWorld: the vector is taken through the current world transform first.
void     GrLightSetDirection (HGrLight light, const float direction[3], bool throughWorld);
void     GrLightSetPosition (HGrLight light, const float position[3], bool throughWorld);
void     GrLightSetRange (HGrLight light, float nearDist, float farDist);

//============================================================================
// Zones
//============================================================================
HGrLightZone   GrLightZoneCreate (u32 flags);
void           GrLightZoneClose (HGrLightZone zone);
// The zone behind a handle; asserts "zonePtr".
CGrLightZone * IGrLightZoneFromHandle (HGrLightZone zone);
void           GrLightZoneSetCurrent (HGrLightZone zone);
void           GrLightZoneResetCurrent ();
// The current zone, no reference added. Models bound to the current lights
// need a zone, so with none current the default zone is made and becomes current.
CGrLightZone * GrLightZoneGetCurrent ();
// Point lights of finite reach are spread over a grid of cells of
// chunkTilesXy map tiles (a power of two from 2 to 32) over rect
// {min x, min y, max x, max y}. A null zone is the default zone.
void           GrLightZoneUpdate (HGrLightZone zone, const float rect[4], u32 chunkTilesXy);
// A new zone with copies of every light, one reference for the caller.
CGrLightZone * GrLightZoneDuplicate (CGrLightZone * zone);
void           GrLightZoneAddRef (CGrLightZone * zone);
void           GrLightZoneRelease (CGrLightZone * zone);

//============================================================================
// Choosing lights
//============================================================================
// Gives every light that reaches the bound a slot, sending the lights that
// are not loaded yet; lightMask gets the model's slot bits, usedMask the
// batch's. False when a chosen light found no slot outside usedMask.
bool GrLightSelectForModel (u32 deviceIndex, CGrLightZone * modelZone, CGrLightZone * secondZone, const GrBound * bound,
                            bool allowOmni, u32 * lightMask, u32 * usedMask);
// The back-end's copy of the lights can no longer be trusted.
void GrLightForgetSlots ();
// Adds the most lights one zone gave one model to the frame's counter.
void GrLightStatsFlush ();

// The lights a draw batch has gathered so far; the renderer starts each
// batch with a cleared one.
struct GrLightBatch {
    u32 submodels;  // submodels accepted into the batch
    u32 usedMask;   // slots the batch's models use
};

// The renderer's collector: true when the submodel's lights fit the batch;
// writes its light mask.
bool GrLightCollect (u32 deviceIndex, CGrLightZone * lights, CGrLightZone * lightsExtra, const GrBound * bound,
                     u32 allowOmni, u32 * lightMask, GrLightBatch * batch, u32 * flag);
// ARGB ambient colour of the draw batches.
u32  GrLightGetAmbient ();
