// SoundSeam: the sound engine's state as its file parsers read it, without the engine around them.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

static float s_voiceRatio = 1.0f;

float SndGetVoiceRatio () {
    return s_voiceRatio;
}

void SndSetVoiceRatioForTest (float ratio) {
    s_voiceRatio = ratio;
}

// The play calls run with the engine off: handles without sounds, and these
// are never reached.
bool SndIsOff () {
    return true;
}
void SndCacheRequest (const wchar_t *, CSoundHandle *, u32, const SndPlayParams *) {
}
void SndSoundFree (CSoundImp *) {
}
void SndSoundsFadeOut (u32) {
}
void SndSoundsRelease () {
}
void SndMusicStopAll () {
}
void SndDecodeFadeOut (SndDevBuffer, i32, u32) {
}
void CSoundImp::DetachHandle () {
}
void CSoundImp::SetPosition (const float[3]) {
}
void CSoundImp::SetVolume (float) {
}
float CSoundImp::GetLevel () {
    return 0.0f;
}
