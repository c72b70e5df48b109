// GrPostProc: which post-processing effects the device affords, their resting and target values and the transition between them.
#include "Engine/Services/PostProc/GrPostProc.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDdi.h"

// Below this an effect is invisible and not worth a pass.
static const float kPostVisible = 1.0f / 512.0f;

// The device must leave this capability bit clear; no back-end sets it.
static const u32 kPostCapReserved = 0x200;
static const u32 kPostMinVideoMemory = 0x2000000;   // 32 MB

//============================================================================
// Module state
//============================================================================
namespace {

struct PostState {
    SpringDamper1 transition;       // the level L
    float         bloomBase;
    u32           bloomAddSmooth;
    SpringDamper1 bloomSpring;
    Vec2          motionBase;       // amount, zoom
    SpringDamper2 motionSpring;
    Vec2          gradeBase;        // tint amount, saturation
    Vec3          baseColor;
    SpringDamper2 gradeSpring;
    SpringDamper3 colorSpring;
    SpringDamper3 distortSpring;    // amplitude, frequency, speed
    float         phase;
    u32           flags;

    float bloom;
    Vec2  motion;
    Vec2  grade;
    Vec3  color;
    u32   activeMask;
    u32   possibleMask;
    u32   configured;

    PostState () {
        MemZero(this, sizeof(*this));
        for (float * smoothTime : {&transition.smoothTime, &bloomSpring.smoothTime, &motionSpring.smoothTime,
                                   &gradeSpring.smoothTime, &colorSpring.smoothTime, &distortSpring.smoothTime})
            *smoothTime = 1.0f;
        motionBase = motion = Vec2{0, 1};
        gradeBase = grade = Vec2{0, 1};
        baseColor = color = Vec3{1, 1, 1};
    }
};

} // namespace

static PostState s_post;

// Bytes 2, 1, 0 of the value in memory are red, green, blue.
static Vec3 PostColor (const u32 * argb) {
    const u8 * bytes = (const u8 *)argb;
    return Vec3{bytes[2] / 255.0f, bytes[1] / 255.0f, bytes[0] / 255.0f};
}

//============================================================================
// Set-up
//============================================================================
void PostProcConfigure (u32 wanted) {
    s_post.possibleMask = 0;
    u32 caps            = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    u32 videoMemory     = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);

    u32 possible = 0;
    if ((caps & DEVCAP_NONPOW2) && (caps & DEVCAP_RENDER_TARGET) && !(caps & kPostCapReserved)
        && videoMemory >= kPostMinVideoMemory) {
        possible = POST_EFFECT_BLOOM | POST_EFFECT_OVERLAY | POST_EFFECT_MOTION | POST_EFFECT_GRADE;
        if (caps & DEVCAP_PS_3_0)
            possible = 0x7F;
    }
    if (!(caps & DEVCAP_DEPTH_TEXTURE))
        possible &= ~(u32)POST_EFFECT_SSAO;

    u32 mask            = wanted & possible;
    s_post.possibleMask = mask;

    u32 request = 0x70;
    if (mask & POST_EFFECT_BLOOM_WIDE)
        request |= 0x0C;
    if (mask & POST_EFFECT_FXAA)
        request |= 0x80;
    if (mask & POST_EFFECT_SSAO)
        request |= 0x18C;
    if (mask)
        PostProcInitResources(request);
    s_post.configured = 1;
}

void PostProcReset () {
    PostProcReleaseResources();
    PostProcClearEffects();
    s_post.activeMask   = 0;
    s_post.possibleMask = 0;
    s_post.configured   = 0;
}

u32 PostProcGetLevel () {
    return s_post.configured;
}

//============================================================================
// Effect values
//============================================================================
// A jump of the level leaves the spring at rest: a velocity kept from before
// the jump would throw the next transition off its course.
static void PostStopTransition () {
    s_post.transition.value    = 0;
    s_post.transition.target   = 0;
    s_post.transition.velocity = 0;
}

void PostProcClearEffects () {
    PostStopTransition();
    s_post.bloomBase      = 0;
    s_post.bloomAddSmooth = 0;
    s_post.motionBase     = Vec2{0, 1};
    s_post.gradeBase      = Vec2{0, 1};
    s_post.baseColor      = Vec3{1, 1, 1};
    s_post.flags          = 0;
}

void PostProcSetBloom (float strength, u32 addSmooth) {
    s_post.bloomBase      = strength;
    s_post.bloomAddSmooth = addSmooth;
}

void PostProcSetTintBase (float tintAmount, const u32 * color, float saturation) {
    s_post.gradeBase = Vec2{tintAmount, saturation};
    s_post.baseColor = PostColor(color);
}

// A target set afresh starts its spring from rest.
void PostProcSetValue (float bloom) {
    s_post.bloomSpring.target = bloom;
    if (!(s_post.flags & POST_TARGET_BLOOM)) {
        s_post.bloomSpring.value    = s_post.bloomBase;
        s_post.bloomSpring.velocity = 0;
        s_post.flags |= POST_TARGET_BLOOM;
    }
}

void PostProcSetBlend (float amount, float zoom) {
    s_post.motionSpring.target = Vec2{amount, zoom};
    if (!(s_post.flags & POST_TARGET_MOTION)) {
        s_post.motionSpring.value    = s_post.motionSpring.target;
        s_post.motionSpring.velocity = Vec2{0, 0};
        s_post.flags |= POST_TARGET_MOTION;
    }
}

void PostProcSetTint (float tintAmount, const u32 * color, float saturation) {
    s_post.gradeSpring.target = Vec2{tintAmount, saturation};
    s_post.colorSpring.target = PostColor(color);
    if (!(s_post.flags & POST_TARGET_GRADE)) {
        s_post.gradeSpring.value    = s_post.gradeSpring.target;
        s_post.gradeSpring.velocity = Vec2{0, 0};
        s_post.colorSpring.value    = s_post.colorSpring.target;
        s_post.colorSpring.velocity = Vec3{0, 0, 0};
        s_post.flags |= POST_TARGET_GRADE;
    }
}

void PostProcSetTarget2 (float amplitude, float frequency, float speed) {
    s_post.distortSpring.target = Vec3{amplitude, frequency, speed};
    if (!(s_post.flags & POST_TARGET_DISTORT)) {
        // The wave grows from flat rather than appearing at full height.
        s_post.distortSpring.value    = Vec3{0, frequency, speed};
        s_post.distortSpring.velocity = Vec3{0, 0, 0};
        s_post.phase                  = 0;
        s_post.flags |= POST_TARGET_DISTORT;
    }
}

void PostProcFadeOut (float time) {
    s_post.transition.smoothTime = time;
    s_post.transition.target     = 1;
}

void PostProcFadeIn (float time) {
    if (time == 0) {
        PostStopTransition();
        return;
    }
    s_post.transition.smoothTime = time;
    s_post.transition.target     = 0;
}

//============================================================================
// Per frame
//============================================================================
static Vec2 PostLerp (const Vec2 & a, const Vec2 & b, float t) {
    return Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

static Vec3 PostLerp (const Vec3 & a, const Vec3 & b, float t) {
    return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

void PostProcUpdate (float dt) {
    PostState & p = s_post;
    p.activeMask  = 0;
    SpringDamperUpdate1(&p.transition, dt);

    if (p.transition.value > kPostVisible || p.transition.target > 0) {
        // A running transition steps twice a frame: the callers' times are
        // measured against that pace.
        SpringDamperUpdate1(&p.transition, dt);
        float level = p.transition.value;

        if (p.flags & POST_TARGET_DISTORT) {
            SpringDamperUpdate3(&p.distortSpring, dt);
            p.phase += dt * p.distortSpring.value.z;
        }
        if (p.flags & POST_TARGET_BLOOM) {
            SpringDamperUpdate1(&p.bloomSpring, dt);
            p.bloom = p.bloomBase + (p.bloomSpring.value - p.bloomBase) * level;
        } else {
            p.bloom = p.bloomBase;
        }
        if (p.flags & POST_TARGET_MOTION) {
            SpringDamperUpdate2(&p.motionSpring, dt);
            p.motion = PostLerp(p.motionBase, p.motionSpring.value, level);
        } else {
            p.motion = p.motionBase;
        }
        if (p.flags & POST_TARGET_GRADE) {
            SpringDamperUpdate2(&p.gradeSpring, dt);
            SpringDamperUpdate3(&p.colorSpring, dt);
            p.grade = PostLerp(p.gradeBase, p.gradeSpring.value, level);
            // From the colour of the previous frame, not the base: the tint
            // colour eases in even when L jumps.
            p.color = PostLerp(p.color, p.colorSpring.value, level);
        } else {
            p.grade = p.gradeBase;
            p.color = p.baseColor;
        }
    } else {
        p.bloom  = p.bloomBase;
        p.motion = p.motionBase;
        p.grade  = p.gradeBase;
        p.color  = p.baseColor;
        p.flags  = 0;
    }

    if (p.bloom > kPostVisible) {
        p.activeMask |= POST_EFFECT_BLOOM;
        p.activeMask |= p.possibleMask & POST_EFFECT_BLOOM_WIDE;
    }
    if (p.motion.x > kPostVisible)
        p.activeMask |= POST_EFFECT_MOTION;
    if (p.grade.x > kPostVisible || p.grade.y < 0.98f)
        p.activeMask |= POST_EFFECT_GRADE;
    p.activeMask |= p.possibleMask & (POST_EFFECT_FXAA | POST_EFFECT_SSAO);
}

void PostProcGetValues (PostProcValues * values) {
    const PostState & p    = s_post;
    values->activeMask     = p.activeMask;
    values->possibleMask   = p.possibleMask;
    values->targetFlags    = p.flags;
    values->bloomAddSmooth = p.bloomAddSmooth;
    values->level          = p.transition.value;
    values->levelTarget    = p.transition.target;
    values->bloom          = p.bloom;
    values->motion[0]      = p.motion.x;
    values->motion[1]      = p.motion.y;
    values->grade[0]       = p.grade.x;
    values->grade[1]       = p.grade.y;
    values->color[0]       = p.color.x;
    values->color[1]       = p.color.y;
    values->color[2]       = p.color.z;
    values->distort[0]     = p.distortSpring.value.x;
    values->distort[1]     = p.distortSpring.value.y;
    values->distort[2]     = p.distortSpring.value.z;
    values->phase          = p.phase;
}
