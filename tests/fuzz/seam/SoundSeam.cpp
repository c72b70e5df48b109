// SoundSeam: the sound engine's state as its file parsers and scripts reach it, without the engine around them.
#include "../FuzzUtil.h"

#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndDecodeInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Random.h"

#include <math.h>
#include <stdlib.h>

static float           s_voiceRatio = 1.0f;
static RandomMinStdGen s_random     = { 1, 1 };
static const float     s_listener[3] = {};

float SndGetVoiceRatio () {
    return s_voiceRatio;
}

void SndSetVoiceRatioForTest (float ratio) {
    s_voiceRatio = ratio;
}

// The engine asserts its ranges here: the scripts must clamp what they hand on.
i32 SndVolumeToMb (float volume) {
    FUZZ_CHECK(volume >= 0.0f && volume <= 1.0f);
    return volume < 0.01f ? SND_MIN_VOLUME : (i32)(log10f(volume) * 2000.0f);
}

float SndMbToVolume (i32 mb) {
    return powf(10.0f, mb / 2000.0f);
}

void SndSetTypeVolumeScale (unsigned type, float scale, unsigned) {
    FUZZ_CHECK(type < SND_NUM_TYPES);
    FUZZ_CHECK(scale >= 0.0f && scale <= 1.0f);
}

CSndDevice * SndGetCurrentDevice () {
    return SndGetNullDevice();
}
u32 SndGetNowMs () {
    return 1000;
}
float SndGetNowSeconds () {
    return 1.0f;
}
float SndGetElapsedSeconds () {
    return 0.016f;
}
const float * SndGetListenerPosition () {
    return s_listener;
}
bool SndGetRoomEffects () {
    return true;
}
int SndGetSpeakerMode () {
    return 4;
}
i32 SndRandomRange (i32 lo, i32 hi) {
    return RandomMinStdNextRange(&s_random, lo, hi);
}

// Variables keep nothing: a script reads 0 back.
void SndSetVariable (u32, i32) {
}
i32 SndGetVariable (u32) {
    return 0;
}
void SndSetMusicState (i32, i32) {
}
i32 SndGetMusicState () {
    return 0;
}
void SndCallbackInvoke (u32) {
}

// The seam's engine is off: the play calls hand out handles and no sound
// is ever made, so the sounds' own operations are never reached.
bool SndIsOff () {
    return true;
}
void CSoundImp::DetachHandle () {
    abort();
}
void CSoundImp::SetPosition (const float *) {
    abort();
}
void CSoundImp::SetVolume (float) {
    abort();
}
float CSoundImp::GetLevel () {
    abort();
}
void SndSoundFree (CSoundImp *) {
    abort();
}
void SndCacheRequest (const wchar_t *, CSoundHandle *, u32, const SndPlayParams *) {
    abort();
}
void SndDecodeFadeOut (SndDevBuffer, i32, u32) {
    abort();
}
void SndSoundsFadeOut (u32) {
}
void SndSoundsRelease () {
}
void SndMusicRecordForTest (u32, const wchar_t *, u32, u32, u32) {
}

// Music makes no piece while the engine is off: what a piece would call is
// never reached.
CSndDevice * SndDecodeDevice () {
    abort();
}
HDecodeTask SndDecodeTaskCreate (HandleRec *, const void *, u32, u32, SndFilter *) {
    abort();
}
HDecodeTask SndDecodeTaskCreateLibStream (void *) {
    abort();
}
int SndDecodeTaskGetResult (HDecodeTask *, SndDevBuffer *, u32 *, SndWaveFormat *) {
    abort();
}
void SndDecodeTaskClose (HDecodeTask) {
    abort();
}
void SndDecodeTaskSetCallback (HDecodeTask, void (*)(void *), void *) {
    abort();
}
i32 SndEnvelopeStepMb (SndEnvelope<i32> &, u32) {
    abort();
}
i32 SndSoundGetVolumeMb (const SndPlayParams *) {
    abort();
}
void * SndMusicLibStart (const i32 *) {
    abort();
}
i32 SndMusicLibGetVolume (void *) {
    abort();
}
