// SndFader: volume scales that move to a target over a time: the sound types' and the room effects'.
#include "Engine/Sound/SndInt.h"

static float Clamp01 (float v) {
    return !(v >= 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v;
}

void SndFaderStart (SndFader & f, float target, u32 fadeMs) {
    const u32 now = SndGetNowMs();
    f.startTime   = now;
    f.endTime     = now + fadeMs;
    f.start       = SndMbToVolume(f.value);
    f.target      = target;
    f.active      = 1;
}

void SndFaderStep (SndFader & f) {
    const u32 now = SndGetNowMs();
    if (now <= f.endTime && f.startTime < f.endTime) {
        const u32   d = f.endTime - f.startTime;
        const float t = (float)(now - f.startTime) / (float)(d > 1 ? d : 1);
        const float v = Clamp01(f.start + t * (f.target - f.start));
        f.value       = SndVolumeToMb(Clamp01(f.scale * v));
    }
    else {
        f.value  = SndVolumeToMb(Clamp01(f.target * f.scale));
        f.active = 0;
    }
}
