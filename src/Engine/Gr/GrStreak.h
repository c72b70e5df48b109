// GrStreak: streak trails, the fading ribbons that moving pairs of points (a blade's two ends) leave behind.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"

// Emitter flags.
enum : u32 {
    GR_STREAK_SOLID         = 0x1, // full alpha over the whole life instead of fading out
    GR_STREAK_WORLD_TEXTURE = 0x2, // u follows the distance travelled, not the age
    GR_STREAK_BY_DISTANCE   = 0x4, // time passes as point A moves: a still blade leaves nothing
};

// What a streak writes for the back-ends: two vertices per stored pair, A with
// v 0 and B with v 1, in the streak's own space (the model's transform applies).
struct GrStreakVertex {
    float x, y, z;
    u32   color; // ARGB
    float u, v;

    static const u32 Fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;
};
static_assert(sizeof(GrStreakVertex) == 24, "position, colour, one texture-coordinate pair");

//============================================================================
// Streaks: dynamic geometry (GrDyn.h) holding emitters. Every frame the owner
// hands each emitter the current positions and velocities of its two points;
// at a fixed period the emitter stores the pair, smoothed along the path of
// the last frames, and the stored pairs drift with their velocities and fade
// out over the emitter's lifetime. The ribbon is a strip of quads between
// consecutive pairs. Close with HandleClose.
//============================================================================
typedef HandleRec * HGrStreak;

// One group moved by the model's world slot transformIndex.
HGrStreak GrStreakCreate (i32 transformIndex);
// A new emitter that stores a pair every period (seconds, or distance with
// GR_STREAK_BY_DISTANCE) and keeps each for lifeTime; its index. Colour
// opaque white.
i32  GrStreakAddEmitter (HGrStreak streak, float lifeTime, float period, float textureScale, u32 flags);
void GrStreakUpdate (HGrStreak streak, u32 emitter, float dt, const Vec3 & pointA, const Vec3 & velocityA,
                     const Vec3 & pointB, const Vec3 & velocityB);
void GrStreakSetColor (HGrStreak streak, u32 emitter, const u32 & color);
// The bound becomes that of the box around every emitter's points as of its
// last update; a streak with nothing stored has an empty bound.
void GrStreakUpdateBound (HGrStreak streak);
