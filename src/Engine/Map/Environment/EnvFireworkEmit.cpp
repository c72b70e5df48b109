// EnvFireworkEmit: the fireworks' emitters: flashes, ring rockets and sphere rockets, and their bursts.
#include "Engine/Map/Environment/EnvFireworkInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Random.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

const u32 g_envFireworkParams[ENV_FW_PARAMETERS] = {
    0xFF10F7FF, 0xFF0096E9, 0xFF00D3FF, 0xFFEE4500, 0xFFC82900, 0xFFF79E00,
    0xFF21875A, 0xFF07FFE6, 0xFF4CC83F, 0xFF298906, 0xFF2CB983, 0xFFA36990,
    0x437A0000, 0x459C4000,                  // 250, 5000: flash sizes
    0x3F19999A,                              // 0.6: flash lifetime
    0x42C80000, 0x44FA0000,                  // 100, 2000: trail sizes
    0x3F800000,                              // 1.0: rocket flight time
    0x42200000,                              // 40: trail particles per flight
    0x40000000,                              // 2.0: trail lifetime
    100,                                     // sphere stars
    0x40000000,                              // 2.0: star lifetime
    0x42C80000, 0x447A0000,                  // 100, 1000: sphere star sizes
    0x44FA0000,                              // 2000: sphere star speed
    60,                                      // ring stars
    0x42C80000, 0x43FA0000,                  // 100, 500: ring star sizes
    0x44960000, 0x451C4000,                  // 1200, 2500: ring speeds
};

float EnvFireworkParam (u32 entry) {
    ASSERT(entry < ENV_FW_PARAMETERS);
    float value;
    memcpy(&value, &g_envFireworkParams[entry], sizeof(value));
    return value;
}

enum {
    P_FLASH_START = 12, P_FLASH_END, P_FLASH_LIFE, P_TRAIL_START, P_TRAIL_END, P_FLIGHT, P_TRAIL_RATE,
    P_TRAIL_LIFE, P_SPHERE_COUNT, P_STAR_LIFE, P_SPHERE_START, P_SPHERE_END, P_SPHERE_SPEED, P_RING_COUNT,
    P_RING_START, P_RING_END, P_RING_SPEED_MIN, P_RING_SPEED_MAX,
};

static u32 s_liveEmitters;

u32 EnvFireworkLiveEmitters () {
    return s_liveEmitters;
}

Vec3 EnvFireworkSkyPoint () {
    float a = RandomFloatRange(-3.1415927f, 0.0f);
    float e = RandomFloatRange(0.19634955f, 1.2566371f);
    return Vec3{14036.0f * cosf(a), 14036.0f * sinf(a), -14036.0f * sinf(e)};
}

Vec3 EnvFireworkRandomDirection () {
    Vec3 d;
    d.x = (float)rand() * 2.0f / 32767.0f - 1.0f;
    d.y = (float)rand() * 2.0f / 32767.0f - 1.0f;
    d.z = (float)rand() * 2.0f / 32767.0f - 1.0f;
    if (d.x * d.x + d.y * d.y + d.z * d.z < 0.01f)
        return Vec3{0.0f, 0.0f, -1.0f};
    return d;
}

static Vec3 Unit (const Vec3 & v) {
    float len2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (len2 <= 0.0f)
        return Vec3{0.0f, 0.0f, -1.0f};
    float s = 1.0f / sqrtf(len2);
    return Vec3{v.x * s, v.y * s, v.z * s};
}

EnvEmitter * EnvEmitterCreate (EEnvEmitter kind) {
    EnvEmitter * emitter = new EnvEmitter();
    emitter->kind        = kind;
    if (kind != ENV_EMITTER_FLASH) {
        emitter->target = EnvFireworkSkyPoint();
        emitter->launch = Vec3{emitter->target.x, emitter->target.y, 0.0f};
    }
    ++s_liveEmitters;
    return emitter;
}

void EnvEmitterDestroy (EnvEmitter * emitter) {
    ASSERT(emitter);
    ASSERT(s_liveEmitters);
    --s_liveEmitters;
    delete emitter;
}

static EnvParticle Particle (const Vec3 & at, float lifetime, float start, float end, u32 color, float fadeIn,
                             float hold) {
    EnvParticle p = {};
    p.position    = at;
    p.lifetime    = lifetime;
    p.startSize   = start;
    p.endSize     = end;
    p.color       = color;
    p.fadeIn      = fadeIn;
    p.hold        = hold;
    return p;
}

static u32 StarColor (const EnvFireworks * fireworks) {
    u32 entry = (u32)(rand() % 6);
    return g_envFireworkParams[fireworks->palette ? entry + 6 : entry];
}

static void RingBurst (EnvEmitter * emitter, EnvFireworks * fireworks) {
    float r     = RandomFloat();
    float speed = EnvFireworkParam(P_RING_SPEED_MIN)
                  + r * (EnvFireworkParam(P_RING_SPEED_MAX) - EnvFireworkParam(P_RING_SPEED_MIN));
    Vec3  axis  = Unit(EnvFireworkRandomDirection());
    u32   color = StarColor(fireworks);

    EnvParticle flash = Particle(emitter->target, EnvFireworkParam(P_FLASH_LIFE), EnvFireworkParam(P_FLASH_START),
                                 4000.0f + r * (7500.0f - 4000.0f), 0xFFFFFFFFu, RandomFloatRange(0.05f, 0.15f),
                                 RandomFloatRange(0.0f, 0.6f));
    EnvFireworksAddParticle(fireworks, ENV_FW_GROUP_FLASH, flash, false);

    u32 count = g_envFireworkParams[P_RING_COUNT];
    for (u32 i = 0; i < count; ++i) {
        Vec3  dir = Unit(EnvFireworkRandomDirection());
        float dot = dir.x * axis.x + dir.y * axis.y + dir.z * axis.z;
        if (dot >= 0.95f) {
            dir = Unit(EnvFireworkRandomDirection());
            dot = dir.x * axis.x + dir.y * axis.y + dir.z * axis.z;
        }
        Vec3 flat = {dir.x - axis.x * dot, dir.y - axis.y * dot, dir.z - axis.z * dot};
        // A second draw along the axis again leaves no plane direction:
        // any direction across the axis serves.
        if (flat.x * flat.x + flat.y * flat.y + flat.z * flat.z < 1e-12f)
            flat = fabsf(axis.z) < 0.9f ? Vec3{-axis.y, axis.x, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
        flat = Unit(flat);
        EnvParticle star = Particle(emitter->target, EnvFireworkParam(P_STAR_LIFE), 0.0f, 0.0f, color, 0.1f, 0.3f);
        bool        last = i + 1 == count;
        if (!last) {
            star.startSize = EnvFireworkParam(P_RING_START);
            star.endSize   = EnvFireworkParam(P_RING_END);
            star.velocity  = Vec3{speed * flat.x, speed * flat.y, speed * flat.z};
        }
        EnvFireworksAddParticle(fireworks, ENV_FW_GROUP_FLASH, star, last);
    }
}

static void SphereBurst (EnvEmitter * emitter, EnvFireworks * fireworks) {
    u32   color = StarColor(fireworks);
    u32   count = g_envFireworkParams[P_SPHERE_COUNT];
    float speed = EnvFireworkParam(P_SPHERE_SPEED);
    for (u32 i = 0; i < count; ++i) {
        EnvParticle star = Particle(emitter->target, EnvFireworkParam(P_STAR_LIFE), 0.0f, 0.0f, color, 0.1f, 0.3f);
        bool        last = i + 1 == count;
        if (!last) {
            Vec3 dir       = Unit(EnvFireworkRandomDirection());
            star.startSize = EnvFireworkParam(P_SPHERE_START);
            star.endSize   = EnvFireworkParam(P_SPHERE_END);
            star.velocity  = Vec3{speed * dir.x, speed * dir.y, speed * dir.z};
        }
        EnvFireworksAddParticle(fireworks, ENV_FW_GROUP_SPHERE, star, last);
    }
}

bool EnvEmitterUpdate (EnvEmitter * emitter, EnvFireworks * fireworks, float seconds) {
    ASSERT(emitter && fireworks);
    if (emitter->kind == ENV_EMITTER_FLASH) {
        EnvParticle flash = Particle(EnvFireworkSkyPoint(), EnvFireworkParam(P_FLASH_LIFE),
                                     EnvFireworkParam(P_FLASH_START), EnvFireworkParam(P_FLASH_END), 0xFFFFFFFFu,
                                     0.1f, 0.0f);
        EnvFireworksAddParticle(fireworks, ENV_FW_GROUP_FLASH, flash, true);
        return false;
    }

    float flight = EnvFireworkParam(P_FLIGHT);
    emitter->age += seconds;
    float t       = emitter->age / flight;
    Vec3  at;
    Vec3Lerp(&at, emitter->launch, emitter->target, t < 1.0f ? t : 1.0f);

    emitter->trailTimer += seconds;
    if (emitter->trailTimer > flight / EnvFireworkParam(P_TRAIL_RATE)) {
        emitter->trailTimer = 0.0f;
        EnvParticle trail   = Particle(at, EnvFireworkParam(P_TRAIL_LIFE), EnvFireworkParam(P_TRAIL_START),
                                       EnvFireworkParam(P_TRAIL_END), 0x30FFFFFFu, 0.1f, 0.4f);
        EnvFireworksAddParticle(fireworks, ENV_FW_GROUP_TRAIL, trail, false);
    }

    if (emitter->age > flight) {
        if (emitter->kind == ENV_EMITTER_RING)
            RingBurst(emitter, fireworks);
        else
            SphereBurst(emitter, fireworks);
    }
    return flight > emitter->age;
}
