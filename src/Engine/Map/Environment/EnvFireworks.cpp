// EnvFireworks: the fireworks object: spawning, particle integration, billboards, the flash light, and the show's start and stop.
#include "Engine/Map/Environment/EnvFireworkInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Random.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/Environment/EnvSkyInt.h"

#include <math.h>

// Each kind's timer is reset to r2 (first + (second - first) r1).
static const float s_spawn[ENV_FW_KINDS][2] = {{5.0f, 1.0f}, {3.0f, 0.25f}, {3.0f, 0.5f}};
static const i32   s_groupOps[ENV_FW_GROUPS] = {4, 4, 7, 4};

EnvFireworks * EnvFireworksCreate (const wchar_t * const textures[ENV_FW_GROUPS], const wchar_t * sound, i32 palette) {
    EnvFireworks * fireworks = new EnvFireworks();
    fireworks->palette       = palette;
    HGrMaterial materials[ENV_FW_GROUPS];
    HGrGeometry geometry[ENV_FW_GROUPS];
    for (u32 g = 0; g < ENV_FW_GROUPS; ++g) {
        fireworks->groups[g].SetChunk(3);
        fireworks->dynasets[g] = GrDynasetCreate(ENV_SKY_FVF, 0);
        geometry[g]            = fireworks->dynasets[g];
        HGrTexture texture     = textures && textures[g] && textures[g][0] ? GrTextureCreateFromFile(textures[g], 0)
                                                                        : nullptr;
        // A group without a texture name draws plain white quads.
        u32 white = 0xFFFFFFFFu;
        if (!texture)
            texture = GrBuildSolidColorTexture(&white);
        i32        op          = s_groupOps[g];
        u32        stage       = 482;
        materials[g]           = GrMaterialCreate(1, &texture, &op, &stage, nullptr, nullptr, 448,
                                                  g == ENV_FW_GROUP_TRAIL ? 9 : 10);
        if (texture)
            HandleClose(texture);
    }
    fireworks->model = GrModelCreate(ENV_FW_GROUPS, geometry, materials, nullptr, nullptr);
    for (HGrMaterial material : materials)
        if (material)
            GrMaterialClose(material);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(fireworks->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);

    u32   black     = 0;
    float down[3]   = {0.0f, 0.0f, 1.0f};
    fireworks->light = GrLightCreate(0, &black, 0.0f);
    GrLightSetDirection(fireworks->light, down, false);
    if (sound && sound[0])
        fireworks->sound = SndPlay(sound, 1);
    return fireworks;
}

void EnvFireworksDestroy (EnvFireworks * fireworks) {
    if (!fireworks)
        return;
    for (EnvEmitter * emitter : fireworks->emitters)
        EnvEmitterDestroy(emitter);
    if (fireworks->model)
        GrModelClose(fireworks->model);
    for (HGrDynaset dynaset : fireworks->dynasets)
        if (dynaset)
            HandleClose(dynaset);
    if (fireworks->light)
        GrLightClose(fireworks->light);
    if (fireworks->sound)
        HandleClose(fireworks->sound);
    delete fireworks;
}

void EnvFireworksAddParticle (EnvFireworks * fireworks, u32 group, const EnvParticle & particle, bool wantsLight) {
    ASSERT(fireworks && group < ENV_FW_GROUPS);
    EnvParticle copy = particle;
    copy.light       = 0;
    if (wantsLight && !fireworks->lightOwned) {
        copy.light            = 1;
        fireworks->lightOwned = 1;
    }
    fireworks->groups[group].Add(copy);
}

static void LightOff (EnvFireworks * fireworks) {
    u32 black = 0;
    GrLightSetColor(fireworks->light, &black, 0.0f);
    fireworks->lightOwned = 0;
}

void EnvFireworksIntegrate (EnvFireworks * fireworks, float seconds) {
    ASSERT(fireworks);
    for (TArray<EnvParticle> & group : fireworks->groups) {
        for (unsigned i = group.Count(); i-- > 0;) {
            EnvParticle & p = group[i];
            p.age += seconds;
            if (p.age > p.lifetime) {
                if (p.light)
                    LightOff(fireworks);
                group.DeleteUnordered(i);
                continue;
            }
            p.position.x += p.velocity.x * seconds;
            p.position.y += p.velocity.y * seconds;
            p.position.z += p.velocity.z * seconds;
        }
    }
}

float EnvFireworkAlpha (const EnvParticle & p, float t) {
    if (p.fadeIn != 0.0f && t < p.fadeIn)
        return t / p.fadeIn;
    float solid = p.fadeIn + p.hold;
    if (t < solid)
        return 1.0f;
    // Fade-in and hold filling the whole life leave no fade-out to divide by.
    return solid < 1.0f ? 1.0f - (t - solid) / (1.0f - solid) : 0.0f;
}

// Each group's dynaset gets the box of its own particles.
static void FillGroup (EnvFireworks * fireworks, u32 g, const Vec3 & rh, const Vec3 & uh) {
    TArray<EnvParticle> & group = fireworks->groups[g];
    unsigned              count = group.Count();
    EnvSkyVertex *        v     = (EnvSkyVertex *)GrDynasetLockVertices(fireworks->dynasets[g], 4 * count);
    u16 *                 idx   = GrDynasetLockIndices(fireworks->dynasets[g], 6 * count);
    Vec3                  lo = {0, 0, 0}, hi = {0, 0, 0};
    for (unsigned q = 0; q < count; ++q) {
        const EnvParticle & p = group[q];
        float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
        t       = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        float s = p.startSize + t * (p.endSize - p.startSize);
        float a = EnvFireworkAlpha(p, t);
        a       = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
        const Vec3 offsets[4] = {{s * (uh.x - rh.x), s * (uh.y - rh.y), s * (uh.z - rh.z)},
                                 {s * (uh.x + rh.x), s * (uh.y + rh.y), s * (uh.z + rh.z)},
                                 {s * (rh.x - uh.x), s * (rh.y - uh.y), s * (rh.z - uh.z)},
                                 {-s * (rh.x + uh.x), -s * (rh.y + uh.y), -s * (rh.z + uh.z)}};
        const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        u32 alpha = ((p.color >> 24) * (u32)(255.0f * a)) / 255u;
        u32 color = (p.color & 0x00FFFFFFu) | (alpha << 24);
        for (u32 c = 0; c < 4; ++c) {
            EnvSkyVertex & out = v[4 * q + c];
            out.x              = p.position.x + offsets[c].x;
            out.y              = p.position.y + offsets[c].y;
            out.z              = p.position.z + offsets[c].z;
            out.color          = color;
            out.u              = tex[c][0];
            out.v              = tex[c][1];
        }
        u16 base        = (u16)(4 * q);
        u16 * tri       = idx + 6 * q;
        tri[0]          = base;
        tri[1]          = (u16)(base + 1);
        tri[2]          = (u16)(base + 3);
        tri[3]          = (u16)(base + 3);
        tri[4]          = (u16)(base + 1);
        tri[5]          = (u16)(base + 2);
        if (q == 0) {
            lo = hi = p.position;
        } else {
            lo = Vec3{fminf(lo.x, p.position.x), fminf(lo.y, p.position.y), fminf(lo.z, p.position.z)};
            hi = Vec3{fmaxf(hi.x, p.position.x), fmaxf(hi.y, p.position.y), fmaxf(hi.z, p.position.z)};
        }
        if (p.light) {
            Vec3  d    = {-p.position.x, -p.position.y, -p.position.z};
            float len2 = d.x * d.x + d.y * d.y + d.z * d.z;
            if (len2 > 0.0f) {
                float k      = MathRecipSqrtFast(len2);
                float dir[3] = {d.x * k, d.y * k, d.z * k};
                GrLightSetDirection(fireworks->light, dir, false);
            }
            u32 rgb = (p.color & 0x00FFFFFFu) | 0xFF000000u;
            GrLightSetColor(fireworks->light, &rgb, 2.0f * a);
        }
    }
    // The box holds the quads' centres; widen it by the largest quad.
    float grow = 0.0f;
    for (const EnvParticle & p : group)
        grow = fmaxf(grow, fmaxf(p.startSize, p.endSize));
    lo = Vec3{lo.x - grow, lo.y - grow, lo.z - grow};
    hi = Vec3{hi.x + grow, hi.y + grow, hi.z + grow};
    GrDynasetUnlockVertices(fireworks->dynasets[g], lo, hi);
    GrDynasetUnlockIndices(fireworks->dynasets[g]);
}

void EnvFireworksUpdate (EnvFireworks * fireworks, float seconds, const float viewDir[3]) {
    ASSERT(fireworks && viewDir);
    for (u32 kind = 0; kind < ENV_FW_KINDS; ++kind) {
        fireworks->spawn[kind] -= seconds;
        if (fireworks->spawn[kind] > 0.0f)
            continue;
        float r1               = RandomFloat();
        float r2               = RandomFloat();
        fireworks->spawn[kind] = r2 * (s_spawn[kind][0] + (s_spawn[kind][1] - s_spawn[kind][0]) * r1);
        EnvEmitter * emitter   = EnvEmitterCreate((EEnvEmitter)kind);
        if (EnvFireworkLiveEmitters() < ENV_FW_MAX_LIVE)
            fireworks->emitters.Add(emitter);
        else
            EnvEmitterDestroy(emitter);
    }

    Vec3  r   = {viewDir[1], -viewDir[0], 0.0f};
    float rl2 = r.x * r.x + r.y * r.y;
    // A vertical view has no horizontal right vector; any horizontal one serves.
    if (rl2 <= 0.0f) {
        r   = Vec3{1.0f, 0.0f, 0.0f};
        rl2 = 1.0f;
    }
    float k  = MathRecipSqrtFast(rl2);
    r        = Vec3{r.x * k, r.y * k, 0.0f};
    Vec3 rh  = {0.5f * r.x, 0.5f * r.y, 0.0f};
    Vec3 up  = {viewDir[1] * r.z - viewDir[2] * r.y, viewDir[2] * r.x - viewDir[0] * r.z,
                viewDir[0] * r.y - viewDir[1] * r.x};
    Vec3 uh  = {0.5f * up.x, 0.5f * up.y, 0.5f * up.z};

    EnvFireworksIntegrate(fireworks, seconds);
    for (unsigned i = 0; i < fireworks->emitters.Count();) {
        EnvEmitter * emitter = fireworks->emitters[i];
        if (EnvEmitterUpdate(emitter, fireworks, seconds)) {
            ++i;
            continue;
        }
        EnvEmitterDestroy(emitter);
        fireworks->emitters.DeleteOrdered(i);
    }
    for (u32 g = 0; g < ENV_FW_GROUPS; ++g)
        FillGroup(fireworks, g, rh, uh);
}

void EnvFireworksCollect (EnvFireworks * fireworks, TArray<HGrModel> * models) {
    ASSERT(fireworks && models);
    if (fireworks->model)
        models->Add(fireworks->model);
}

//============================================================================
// The show
//============================================================================
static void SetBgr (u8 out[3], u8 b, u8 g, u8 r) {
    out[0] = b;
    out[1] = g;
    out[2] = r;
}

void EnvFireworksStart (Environment * env, const wchar_t * const textures[ENV_FW_GROUPS], const wchar_t * skyTexture,
                        const wchar_t * sound, i32 palette) {
    ASSERT(env);
    if (env->fireworks)
        return;
    env->fireworks = EnvFireworksCreate(textures, sound, palette);
    env->saved     = env->global.params;
    EnvRecordAcquireNames(&env->saved);

    EnvParams & night = env->global.params;
    SetBgr(night.light.ambientColor, 118, 116, 105);
    night.light.ambientIntensity = 0.2f;
    SetBgr(night.light.sunColor, 255, 127, 118);
    night.light.sunIntensity = 0.896094f;
    night.sky.sunSize        = 0.0f;
    night.sky.hazeScale      = 1.0f;
    night.post.bloom         = 0.6f;
    SetBgr(night.fog.color, 0, 0, 0);
    // Only the dome and cloud texture names let go of their references.
    EnvParams dropped;
    MemZero(&dropped, sizeof(dropped));
    dropped.sky.texture[ENV_SKY_TEXTURE_DOME]  = night.sky.texture[ENV_SKY_TEXTURE_DOME];
    dropped.sky.texture[ENV_SKY_TEXTURE_CLOUD] = night.sky.texture[ENV_SKY_TEXTURE_CLOUD];
    EnvRecordReleaseNames(&dropped);
    night.sky.texture[ENV_SKY_TEXTURE_DOME]  = nullptr;
    night.sky.texture[ENV_SKY_TEXTURE_CLOUD] = nullptr;

    EnvSkyInvalidate(env->sky);
    // A show started before the sky's first update has no cache yet; the
    // ramp then loads with the layers.
    if (skyTexture && skyTexture[0] && env->sky->initialised)
        EnvSkyCacheTexture(env->sky, skyTexture);
}

void EnvFireworksStop (Environment * env) {
    ASSERT(env);
    if (env->fireworks) {
        EnvFireworksDestroy(env->fireworks);
        env->fireworks = nullptr;
        EnvRecordReleaseNames(&env->global.params);
        env->global.params = env->saved;
        MemZero(&env->saved, sizeof(env->saved));
    }
    EnvSkyInvalidate(env->sky);
}
