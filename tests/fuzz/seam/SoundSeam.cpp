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
