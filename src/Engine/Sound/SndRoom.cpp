// SndRoom: room effects: the listener's preset blended from the sounding environments, the room fader, and each 3-D sound's occlusion.
#include "Engine/Sound/SndEax.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#define ROOM_BLEND_SOUNDS     4
#define ROOM_RAYS_PER_UPDATE  3
#define ROOM_SIGHT_FLAGS      0x1Cu
#define ROOM_LISTENER_DROP    120.0f
#define ROOM_NEAR_DIST_SQ     57600.0f      // 240 units
#define ROOM_FAR_DIST_SQ      35942400.0f
#define ROOM_HIT_FRACTION     0.75f
#define ROOM_RAY_QUALITY      2             // levels above this cast rays

// One field of a record: where it is, whether it is an integer, its range.
struct FieldRange {
    u16   offset;
    u8    integer;
    u8    clamped;
    float lo;
    float hi;
};

#define PRESET_INT(f, lo, hi)      { (u16)offsetof(SndRoomPreset, f), 1, 1, lo, hi }
#define PRESET_FLOAT(f, lo, hi)    { (u16)offsetof(SndRoomPreset, f), 0, 1, lo, hi }
#define PRESET_PAN(f, i)           { (u16)(offsetof(SndRoomPreset, f) + 4 * (i)), 0, 1, -1.0f, 1.0f }
static const FieldRange s_presetFields[] = {
    PRESET_INT(room, -10000, 0),           PRESET_INT(roomHF, -10000, 0),
    PRESET_INT(roomLF, -10000, 0),         PRESET_FLOAT(roomRolloffFactor, 0, 10),
    PRESET_FLOAT(decayTime, 0.1f, 20.1f),  PRESET_FLOAT(decayHFRatio, 0.1f, 2),
    PRESET_FLOAT(decayLFRatio, 0.1f, 2),   PRESET_INT(reflections, -10000, 1000),
    PRESET_FLOAT(reflectionsDelay, 0, 0.3f), PRESET_PAN(reflectionsPan, 0),
    PRESET_PAN(reflectionsPan, 1),         PRESET_PAN(reflectionsPan, 2),
    PRESET_FLOAT(echoTime, 0.075f, 0.25f), PRESET_FLOAT(echoDepth, 0, 1),
    PRESET_FLOAT(modulationTime, 0.04f, 4), PRESET_FLOAT(modulationDepth, 0, 1),
    PRESET_INT(reverb, -10000, 2000),      PRESET_FLOAT(reverbDelay, 0, 1),
    PRESET_PAN(reverbPan, 0),              PRESET_PAN(reverbPan, 1),
    PRESET_PAN(reverbPan, 2),              PRESET_FLOAT(environmentDiffusion, 0, 1),
    PRESET_FLOAT(airAbsorptionHF, -100, 0),
};
static_assert(arrsize(s_presetFields) == 23, "every field of the preset");

#define EFFECT_INT(f, lo, hi)   { (u16)offsetof(SndSourceEffect, f), 1, 1, lo, hi }
#define EFFECT_FLOAT(f, lo, hi) { (u16)offsetof(SndSourceEffect, f), 0, 1, lo, hi }
static const FieldRange s_effectFields[] = {
    EFFECT_INT(direct, -10000, 1000),      EFFECT_INT(directHF, -10000, 0),
    EFFECT_INT(room, -10000, 1000),        EFFECT_INT(roomHF, -10000, 0),
    EFFECT_FLOAT(roomRolloffFactor, 0, 10), EFFECT_INT(obstruction, -10000, 0),
    { (u16)offsetof(SndSourceEffect, occlusionRoomRatio), 0, 0, 0, 0 },
    EFFECT_FLOAT(obstructionLFRatio, 0, 1), EFFECT_INT(occlusion, -10000, 0),
    EFFECT_FLOAT(occlusionLFRatio, 0, 1),  EFFECT_INT(exclusion, -10000, 0),
    EFFECT_FLOAT(exclusionLFRatio, 0, 1),
};
static_assert(arrsize(s_effectFields) == 12, "every field of the source effect");

static const SndSourceEffect s_defaultEffect = { 0, 0, 0, 0, 0.0f, 0, 1.5f, 0.25f, 0, 0.25f, 0, 1.0f };

static SndRoomPreset                s_current;
static TArray<CSndRoomEnvSource *>  s_envSources;
static SndFader                     s_fader = { 1.0f, 1.0f, 1.0f, 0, 0, 0, 0 };
static unsigned                     s_rays;
static SndSightQueryProc            s_sight;
static unsigned                     s_presetSends;

//============================================================================
// Records
//============================================================================
static void ClampFields (void * record, const FieldRange * fields, unsigned count) {
    u8 * base = (u8 *)record;
    for (unsigned i = 0; i < count; ++i) {
        const FieldRange & f = fields[i];
        if (!f.clamped)
            continue;
        if (f.integer) {
            i32 * v = (i32 *)(base + f.offset);
            *v      = *v < (i32)f.lo ? (i32)f.lo : *v > (i32)f.hi ? (i32)f.hi : *v;
        }
        else {
            float * v = (float *)(base + f.offset);
            // A NaN from a file takes the minimum.
            *v = !(*v >= f.lo) ? f.lo : *v > f.hi ? f.hi : *v;
        }
    }
}

void SndRoomPresetClamp (SndRoomPreset * preset) {
    ASSERT(preset);
    ClampFields(preset, s_presetFields, arrsize(s_presetFields));
}

void SndSourceEffectClamp (SndSourceEffect * effect) {
    ASSERT(effect);
    ClampFields(effect, s_effectFields, arrsize(s_effectFields));
}

void SndSourceEffectDefault (SndSourceEffect * effect) {
    ASSERT(effect);
    *effect = s_defaultEffect;
}

static void SendPreset () {
    ++s_presetSends;
    SndGetCurrentDevice()->SetRoomPreset(s_current);
}

//============================================================================
// The listener's preset
//============================================================================
void SndRoomEffectsApply () {
    s_current = s_sndBasePreset;
    if (!SndGetRoomEffects()) {
        s_current.room   = SND_MIN_VOLUME;
        s_current.roomHF = 0;
        s_current.roomLF = 0;
    }
    SendPreset();
}

void SndRoomEnvironmentAdd (CSndRoomEnvSource * source) {
    ASSERT(source);
    for (CSndRoomEnvSource * s : s_envSources)
        if (s == source)
            return;
    s_envSources.Add(source);
}

void SndRoomEnvironmentRemove (CSndRoomEnvSource * source) {
    for (unsigned i = 0; i < s_envSources.Count(); ++i)
        if (s_envSources[i] == source) {
            s_envSources.DeleteOrdered(i);
            return;
        }
}

void SndRoomEnvironmentsUpdate () {
    const unsigned presets = SndRoomPresetCount();
    if (!presets || !s_envSources.Count())
        return;
    SndRoomPreset minimum;
    u8 *          minBase = (u8 *)&minimum;
    for (const FieldRange & f : s_presetFields) {
        if (f.integer)
            *(i32 *)(minBase + f.offset) = (i32)f.lo;
        else
            *(float *)(minBase + f.offset) = f.lo;
    }
    SndRoomPreset result = minimum;
    u8 *          resBase = (u8 *)&result;
    unsigned      blended = 0;
    const unsigned sounds = s_envSources.Count() < ROOM_BLEND_SOUNDS ? s_envSources.Count() : ROOM_BLEND_SOUNDS;
    for (unsigned i = 0; i < sounds; ++i) {
        CSndRoomEnvSource * source = s_envSources[i];
        const i32           index  = SndScriptGetEnvironment(source->RoomScriptContext());
        // The id comes from a script of the archive: one beyond the loaded
        // presets names no environment.
        if (index < 0 || (u32)index >= presets)
            continue;
        const SndRoomPreset * preset = SndRoomPresetGet((u32)index);
        const u8 *            pBase  = (const u8 *)preset;
        const float           weight = powf(10.0f, (float)source->RoomVolumeMb() / 2000.0f);
        for (const FieldRange & f : s_presetFields) {
            if (f.integer) {
                const i32 p = *(const i32 *)(pBase + f.offset);
                const i32 m = *(const i32 *)(minBase + f.offset);
                *(i32 *)(resBase + f.offset) += (i32)(weight * (float)(p - m));
            }
            else {
                const float p = *(const float *)(pBase + f.offset);
                const float m = *(const float *)(minBase + f.offset);
                *(float *)(resBase + f.offset) += weight * (p - m);
            }
        }
        ++blended;
    }
    if (!blended)
        return;
    SndRoomPresetClamp(&result);
    if (!memcmp(&result, &s_current, sizeof(result)))
        return;
    s_current = result;
    if (SndGetRoomEffects())
        SendPreset();
}

//============================================================================
// The room fader
//============================================================================
static float Clamp01 (float v) {
    return !(v >= 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v;
}

void SndRoomFadeTo (float target, u32 fadeMs) {
    SndFaderStart(s_fader, Clamp01(target), fadeMs);
}

void SndRoomFaderUpdate () {
    s_rays = 0;
    if (s_fader.active)
        SndFaderStep(s_fader);
}

//============================================================================
// Occlusion
//============================================================================
void SndSetSightQuery (SndSightQueryProc query) {
    s_sight = query;
}

void SndSourceEffectUpdate (const float position[3], i32 roomLevel, SndSourceEffect * effect, float * target,
                            float * nextCheck) {
    ASSERT(position && effect && target && nextCheck);
    const bool roomOn = SndGetRoomEffects();
    effect->room      = roomOn ? roomLevel : SND_MIN_VOLUME;
    effect->roomHF    = roomOn ? roomLevel : SND_MIN_VOLUME;

    float       level = powf(10.0f, (float)effect->occlusion / 2000.0f);
    const bool  first = *nextCheck == 0.0f;
    const float now   = SndGetNowSeconds();
    if (first || now > *nextCheck) {
        const float * l  = SndGetListenerPosition();
        const Vec3    from = { l[0], l[1], l[2] - ROOM_LISTENER_DROP };
        const Vec3    to   = { position[0], position[1], position[2] };
        const float   dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
        const float   d2 = dx * dx + dy * dy + dz * dz;
        if (!s_sight || !roomOn || d2 <= ROOM_NEAR_DIST_SQ || SndGetSpeakerMode() <= ROOM_RAY_QUALITY ||
            (s_rays >= ROOM_RAYS_PER_UPDATE && !first)) {
            *target = 1.0f;
        }
        else {
            float      fraction = 1.0f;
            const bool occluded = s_sight(from, to, ROOM_SIGHT_FLAGS, &fraction, 0.0f) && fraction < ROOM_HIT_FRACTION;
            *nextCheck          = now + (float)(1500 + SndRandomRange(0, 499)) / 1000.0f;
            ++s_rays;
            const float far = d2 / ROOM_FAR_DIST_SQ;
            *target         = occluded ? 0.4f - 0.2f * (far < 0.0f ? 0.0f : far > 1.0f ? 1.0f : far) : 1.0f;
        }
    }
    if (first) {
        level = *target;
    }
    else {
        const float step = 0.5f * SndGetElapsedSeconds();
        level            = *target > level ? (*target - level < step ? *target : level + step)
                                           : (level - *target < step ? *target : level - step);
    }
    const i32 mb      = SndVolumeToMb(Clamp01(level));
    effect->occlusion = s_fader.value < mb ? s_fader.value : mb;
    SndSourceEffectClamp(effect);
}

//============================================================================
// Test seam
//============================================================================
unsigned SndRoomGetPresetSendsForTest () {
    return s_presetSends;
}

const SndRoomPreset & SndRoomGetCurrentForTest () {
    return s_current;
}

unsigned SndRoomGetRaysForTest () {
    return s_rays;
}

i32 SndRoomGetFaderForTest () {
    return s_fader.value;
}

//============================================================================
// EAX records of the devices that take them
//============================================================================
void SndEaxListenerFromPreset (const SndRoomPreset & preset, SndEaxListener * r) {
    ASSERT(r);
    *r                      = {};
    r->environment          = 0;
    r->environmentSize      = 7.5f;
    r->environmentDiffusion = preset.environmentDiffusion;
    r->room                 = preset.room;
    r->roomHF               = preset.roomHF;
    r->roomLF               = preset.roomLF;
    r->decayTime            = preset.decayTime;
    r->decayHFRatio         = preset.decayHFRatio;
    r->decayLFRatio         = preset.decayLFRatio;
    r->reflections          = preset.reflections;
    r->reflectionsDelay     = preset.reflectionsDelay;
    r->reverb               = preset.reverb;
    r->reverbDelay          = preset.reverbDelay;
    for (unsigned i = 0; i < 3; ++i) {
        r->reflectionsPan[i] = preset.reflectionsPan[i];
        r->reverbPan[i]      = preset.reverbPan[i];
    }
    r->echoTime          = preset.echoTime;
    r->echoDepth         = preset.echoDepth;
    r->modulationTime    = preset.modulationTime;
    r->modulationDepth   = preset.modulationDepth;
    r->airAbsorptionHF   = preset.airAbsorptionHF;
    r->hfReference       = 5000.0f;
    r->lfReference       = 250.0f;
    r->roomRolloffFactor = preset.roomRolloffFactor;
    r->flags             = 0x20;
}

void SndEaxSourceFromEffect (const SndSourceEffect & effect, float doppler, float airAbsorption, SndEaxSource * s) {
    ASSERT(s);
    *s                      = {};
    s->direct               = effect.direct;
    s->directHF             = effect.directHF;
    s->room                 = effect.room;
    s->roomHF               = effect.roomHF;
    s->obstruction          = effect.obstruction;
    s->obstructionLFRatio   = effect.obstructionLFRatio;
    s->occlusion            = effect.occlusion;
    s->occlusionLFRatio     = effect.occlusionLFRatio;
    s->occlusionRoomRatio   = 1.5f;
    s->occlusionDirectRatio = 1.0f;
    s->exclusion            = effect.exclusion;
    s->exclusionLFRatio     = effect.exclusionLFRatio;
    s->outsideVolumeHF      = 0;
    s->dopplerFactor        = doppler;
    s->rolloffFactor        = 0.0f;
    s->roomRolloffFactor    = 0.0f;
    s->airAbsorptionFactor  = airAbsorption;
    s->flags                = 7;
}
