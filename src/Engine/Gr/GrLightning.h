// GrLightning: lightning bolts: sources firing jagged, flickering ribbons at random targets of a model.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrCloud.h"

// Lightning flags.
enum : u32 {
    GR_LIGHTNING_PHASE = 0x1, // each bolt starts its texture at a random phase
};

// Where on an end point a bolt attaches, around its position.
enum : u32 {
    GR_LIGHTNING_SHAPE_DISC       = 0, // in the xy plane
    GR_LIGHTNING_SHAPE_HEMISPHERE = 1, // facing the other end
    GR_LIGHTNING_SHAPE_BALL       = 2,
};

// Sources and targets at most: target masks are 32 bits.
#define GR_LIGHTNING_TARGETS_MAX 32

// The vertices are those of the clouds, in the lightning's own space.
typedef GrCloudVertex GrLightningVertex;

//============================================================================
// Lightning: dynamic geometry (GrDyn.h) on one world slot of a model. Each
// source fires on its period at one random target its mask allows; a bolt
// lives a random time, its midpoint-displaced shape re-randomised at the
// re-jitter rate, drawn as a ribbon turned toward the viewer with a
// scrolling texture and a colour by age. Close with HandleClose.
//============================================================================
typedef HandleRec * HGrLightning;

// numSegments (at least 1): joints along a bolt plus one. repeatLength in
// bolt lengths per texture repeat; jitterAmplitude in bolt lengths.
HGrLightning GrLightningCreate (i32 transformIndex, const GrMinMax & lifetime, float rejitterRate, u32 numSegments,
                                float scrollRate, float repeatLength, float halfWidth, float jitterAmplitude,
                                u32 flags);
// Periods below 0.01 s are raised to it. Returns the source's index.
u32 GrLightningAddSource (HGrLightning lightning, u32 shape, float period, const GrMinMax & spread,
                          const Vec3 & position, u32 targetMask);
// Asserts "m_targets.Count() < 32".
void GrLightningAddTarget (HGrLightning lightning, u32 shape, const GrMinMax & spread, const Vec3 & position);
// Moving an end point carries the live bolts attached to it along.
void GrLightningSetSource (HGrLightning lightning, u32 index, u32 shape, float period, const GrMinMax & spread,
                           const Vec3 & position, u32 targetMask);
void GrLightningSetTarget (HGrLightning lightning, u32 index, u32 shape, const GrMinMax & spread,
                           const Vec3 & position);
// Colour by bolt age (at most 16 samples over the longest life).
void GrLightningSetColorRamp (HGrLightning lightning, u32 keyCount, const float * times, const u32 * colors);
// One step (dt capped at 1 s); only sources in sourceMask fire, only at
// targets in targetMask. 1 while bolts exist, else 0.
i32 GrLightningAdvance (HGrLightning lightning, float dt, u32 sourceMask, u32 targetMask);
