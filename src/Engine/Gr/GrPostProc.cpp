// GrPostProc: which post-processing effects the device affords, their resting and target values and the transition between them.
#include "Engine/Gr/GrPostProc.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"

// Below this an effect is invisible and not worth a pass.
static const float kPostVisible = 1.0f / 512.0f;

// The device must leave this capability bit clear; no back-end sets it.
static const u32 kPostCapReserved = 0x200;
static const u32 kPostMinVideoMemory = 0x2000000;   // 32 MB

//============================================================================
// Critically damped springs of one to three components
//============================================================================
namespace {

template <unsigned N>
struct PostSpring {
    // A target set afresh starts from rest.
    void Start () {
        for (float & v : velocity)
            v = 0;
    }

    float smoothTime = 1.0f;
    float value[N]   = {};
    float target[N]  = {};
    float velocity[N] = {};

    void Step (float dt) {
        float w = 2.0f / smoothTime;
        float x = w * dt;
        float k = 1.0f / (1.0f + x + x * x * 0.5f + x * x * x * (1.0f / 6.0f));
        for (unsigned i = 0; i < N; ++i) {
            float c     = value[i] - target[i];
            float t     = (velocity[i] + w * c) * dt;
            value[i]    = target[i] + (c + t) * k;
            velocity[i] = (velocity[i] - w * t) * k;
        }
    }
};

struct PostState {
    PostSpring<1> transition;
    float         bloomBase;
    u32           bloomAddSmooth;
    PostSpring<1> bloomSpring;
    float         motionBase[2];
    PostSpring<2> motionSpring;
    float         gradeBase[2];
    float         baseColor[3];
    PostSpring<2> gradeSpring;
    PostSpring<3> colorSpring;
    PostSpring<3> distortSpring;
    float         phase;
    u32           flags;

    float bloom;
    float motion[2];
    float grade[2];
    float color[3];
    u32   activeMask;
    u32   possibleMask;
    u32   configured;

    PostState () { Reset(); }
    void Reset () {
        transition     = PostSpring<1>();
        bloomBase      = 0;
        bloomAddSmooth = 0;
        bloomSpring    = PostSpring<1>();
        motionBase[0]  = 0;
        motionBase[1]  = 1;
        motionSpring   = PostSpring<2>();
        gradeBase[0]   = 0;
        gradeBase[1]   = 1;
        for (float & c : baseColor)
            c = 1;
        gradeSpring   = PostSpring<2>();
        colorSpring   = PostSpring<3>();
        distortSpring = PostSpring<3>();
        phase         = 0;
        flags         = 0;
        bloom         = 0;
        motion[0]     = 0;
        motion[1]     = 1;
        grade[0]      = 0;
        grade[1]      = 1;
        for (float & c : color)
            c = 1;
        activeMask   = 0;
        possibleMask = 0;
        configured   = 0;
    }
};

} // namespace

static PostState s_post;

// Bytes 2, 1, 0 of the value in memory are red, green, blue.
static void PostColorToFloats (const u32 * argb, float out[3]) {
    const u8 * bytes = (const u8 *)argb;
    out[0]           = bytes[2] / 255.0f;
    out[1]           = bytes[1] / 255.0f;
    out[2]           = bytes[0] / 255.0f;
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
    s_post.transition.value[0]    = 0;
    s_post.transition.target[0]   = 0;
    s_post.transition.velocity[0] = 0;
}

void PostProcClearEffects () {
    PostStopTransition();
    s_post.bloomBase            = 0;
    s_post.bloomAddSmooth       = 0;
    s_post.motionBase[0]        = 0;
    s_post.motionBase[1]        = 1;
    s_post.gradeBase[0]         = 0;
    s_post.gradeBase[1]         = 1;
    for (float & c : s_post.baseColor)
        c = 1;
    s_post.flags = 0;
}

void PostProcSetBloom (float strength, u32 addSmooth) {
    s_post.bloomBase      = strength;
    s_post.bloomAddSmooth = addSmooth;
}

void PostProcSetTintBase (float tintAmount, const u32 * color, float saturation) {
    s_post.gradeBase[0] = tintAmount;
    s_post.gradeBase[1] = saturation;
    PostColorToFloats(color, s_post.baseColor);
}

void PostProcSetValue (float bloom) {
    s_post.bloomSpring.target[0] = bloom;
    if (!(s_post.flags & POST_TARGET_BLOOM)) {
        s_post.bloomSpring.value[0] = s_post.bloomBase;
        s_post.bloomSpring.Start();
        s_post.flags |= POST_TARGET_BLOOM;
    }
}

void PostProcSetBlend (float amount, float zoom) {
    s_post.motionSpring.target[0] = amount;
    s_post.motionSpring.target[1] = zoom;
    if (!(s_post.flags & POST_TARGET_MOTION)) {
        s_post.motionSpring.value[0] = amount;
        s_post.motionSpring.value[1] = zoom;
        s_post.motionSpring.Start();
        s_post.flags |= POST_TARGET_MOTION;
    }
}

void PostProcSetTint (float tintAmount, const u32 * color, float saturation) {
    s_post.gradeSpring.target[0] = tintAmount;
    s_post.gradeSpring.target[1] = saturation;
    PostColorToFloats(color, s_post.colorSpring.target);
    if (!(s_post.flags & POST_TARGET_GRADE)) {
        MemCopy(s_post.gradeSpring.value, s_post.gradeSpring.target, sizeof(s_post.gradeSpring.value));
        MemCopy(s_post.colorSpring.value, s_post.colorSpring.target, sizeof(s_post.colorSpring.value));
        s_post.gradeSpring.Start();
        s_post.colorSpring.Start();
        s_post.flags |= POST_TARGET_GRADE;
    }
}

void PostProcSetTarget2 (float amplitude, float frequency, float speed) {
    s_post.distortSpring.target[0] = amplitude;
    s_post.distortSpring.target[1] = frequency;
    s_post.distortSpring.target[2] = speed;
    if (!(s_post.flags & POST_TARGET_DISTORT)) {
        // The wave grows from flat rather than appearing at full height.
        s_post.distortSpring.value[0] = 0;
        s_post.distortSpring.value[1] = frequency;
        s_post.distortSpring.value[2] = speed;
        s_post.distortSpring.Start();
        s_post.phase                  = 0;
        s_post.flags |= POST_TARGET_DISTORT;
    }
}

void PostProcFadeOut (float time) {
    s_post.transition.smoothTime = time;
    s_post.transition.target[0]  = 1;
}

void PostProcFadeIn (float time) {
    if (time == 0) {
        PostStopTransition();
        return;
    }
    s_post.transition.smoothTime = time;
    s_post.transition.target[0]  = 0;
}

//============================================================================
// Per frame
//============================================================================
void PostProcUpdate (float dt) {
    PostState & p = s_post;
    p.activeMask  = 0;
    p.transition.Step(dt);

    if (p.transition.value[0] > kPostVisible || p.transition.target[0] > 0) {
        // A running transition steps twice a frame: the callers' times are
        // measured against that pace.
        p.transition.Step(dt);
        float level = p.transition.value[0];

        if (p.flags & POST_TARGET_DISTORT) {
            p.distortSpring.Step(dt);
            p.phase += dt * p.distortSpring.value[2];
        }
        if (p.flags & POST_TARGET_BLOOM) {
            p.bloomSpring.Step(dt);
            p.bloom = p.bloomBase + (p.bloomSpring.value[0] - p.bloomBase) * level;
        } else {
            p.bloom = p.bloomBase;
        }
        if (p.flags & POST_TARGET_MOTION) {
            p.motionSpring.Step(dt);
            for (unsigned i = 0; i < 2; ++i)
                p.motion[i] = p.motionBase[i] + (p.motionSpring.value[i] - p.motionBase[i]) * level;
        } else {
            MemCopy(p.motion, p.motionBase, sizeof(p.motion));
        }
        if (p.flags & POST_TARGET_GRADE) {
            p.gradeSpring.Step(dt);
            p.colorSpring.Step(dt);
            for (unsigned i = 0; i < 2; ++i)
                p.grade[i] = p.gradeBase[i] + (p.gradeSpring.value[i] - p.gradeBase[i]) * level;
            // From the colour of the previous frame, not the base: the tint
            // colour eases in even when L jumps.
            for (unsigned i = 0; i < 3; ++i)
                p.color[i] += (p.colorSpring.value[i] - p.color[i]) * level;
        } else {
            MemCopy(p.grade, p.gradeBase, sizeof(p.grade));
            MemCopy(p.color, p.baseColor, sizeof(p.color));
        }
    } else {
        p.bloom = p.bloomBase;
        MemCopy(p.motion, p.motionBase, sizeof(p.motion));
        MemCopy(p.grade, p.gradeBase, sizeof(p.grade));
        MemCopy(p.color, p.baseColor, sizeof(p.color));
        p.flags = 0;
    }

    if (p.bloom > kPostVisible) {
        p.activeMask |= POST_EFFECT_BLOOM;
        p.activeMask |= p.possibleMask & POST_EFFECT_BLOOM_WIDE;
    }
    if (p.motion[0] > kPostVisible)
        p.activeMask |= POST_EFFECT_MOTION;
    if (p.grade[0] > kPostVisible || p.grade[1] < 0.98f)
        p.activeMask |= POST_EFFECT_GRADE;
    p.activeMask |= p.possibleMask & (POST_EFFECT_FXAA | POST_EFFECT_SSAO);
}

void PostProcGetValues (PostProcValues * values) {
    const PostState & p    = s_post;
    values->activeMask     = p.activeMask;
    values->possibleMask   = p.possibleMask;
    values->targetFlags    = p.flags;
    values->bloomAddSmooth = p.bloomAddSmooth;
    values->level          = p.transition.value[0];
    values->levelTarget    = p.transition.target[0];
    values->bloom          = p.bloom;
    MemCopy(values->motion, p.motion, sizeof(values->motion));
    MemCopy(values->grade, p.grade, sizeof(values->grade));
    MemCopy(values->color, p.color, sizeof(values->color));
    MemCopy(values->distort, p.distortSpring.value, sizeof(values->distort));
    values->phase = p.phase;
}
