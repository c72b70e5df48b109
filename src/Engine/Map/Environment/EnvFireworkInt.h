// EnvFireworkInt: the fireworks of a festival night sky: emitters, particle groups, the flash light and the show's start and stop.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Map/Environment/EnvInt.h"
#include "Engine/Sound/Snd.h"

enum {
    ENV_FW_GROUPS     = 4,
    ENV_FW_KINDS      = 3,
    ENV_FW_MAX_LIVE   = 20,   // a spawn that would make this many is dropped
    ENV_FW_PARAMETERS = 30,
};

enum EEnvEmitter {
    ENV_EMITTER_FLASH,
    ENV_EMITTER_RING,
    ENV_EMITTER_SPHERE,
};

// Particle groups: flashes and ring stars, sphere stars, rocket trails, one kept empty.
enum {
    ENV_FW_GROUP_FLASH  = 0,
    ENV_FW_GROUP_SPHERE = 1,
    ENV_FW_GROUP_TRAIL  = 2,
};

struct EnvParticle {
    Vec3  position;
    Vec3  velocity;
    float age;
    float lifetime;
    float startSize;
    float endSize;
    u32   color;      // bytes B, G, R, A
    u32   light;
    float fadeIn;
    float hold;
};

struct EnvEmitter {
    EEnvEmitter kind;
    Vec3        launch;
    Vec3        target;
    float       age;
    float       trailTimer;
};

struct EnvFireworks {
    HGrDynaset            dynasets[ENV_FW_GROUPS];
    TArray<EnvEmitter *>  emitters;
    HGrLight              light;
    u32                   lightOwned;
    HGrModel              model;
    float                 spawn[ENV_FW_KINDS];
    TArray<EnvParticle>   groups[ENV_FW_GROUPS];
    HSound                sound;
    i32                   palette;
};

// The parameter table: star colours (ARGB) 0..11, then sizes, times and counts.
extern const u32 g_envFireworkParams[ENV_FW_PARAMETERS];
float EnvFireworkParam (u32 entry);

// Emitters live process-wide in number (EnvFireworkLiveEmitters).
EnvEmitter * EnvEmitterCreate (EEnvEmitter kind);
void         EnvEmitterDestroy (EnvEmitter * emitter);
// False when the emitter has ended.
bool         EnvEmitterUpdate (EnvEmitter * emitter, EnvFireworks * fireworks, float seconds);
u32          EnvFireworkLiveEmitters ();

void EnvFireworksStart (Environment * env, const wchar_t * const textures[ENV_FW_GROUPS], const wchar_t * skyTexture,
                        const wchar_t * sound, i32 palette);
void EnvFireworksStop (Environment * env);
EnvFireworks * EnvFireworksCreate (const wchar_t * const textures[ENV_FW_GROUPS], const wchar_t * sound, i32 palette);
void EnvFireworksAddParticle (EnvFireworks * fireworks, u32 group, const EnvParticle & particle, bool wantsLight);
void EnvFireworksIntegrate (EnvFireworks * fireworks, float seconds);
// A particle's opacity at the fraction t of its life: fading in, holding, fading out.
float EnvFireworkAlpha (const EnvParticle & particle, float t);
// A point of the sky where rockets burst and flashes light up.
Vec3 EnvFireworkSkyPoint ();
// A random direction of the C library's generator; (0, 0, -1) when too short.
Vec3 EnvFireworkRandomDirection ();
