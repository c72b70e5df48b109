// SndRoomLeast: the room effects' calls until room effects and occlusion are built.
// LEAST STAND-IN: no reverb reaches the device; room effects, environments and occlusion replace this file.
#include "Engine/Sound/SndInt.h"

void SndRoomEffectsApply () {
}

void SndRoomEnvironmentsUpdate () {
}

void SndRoomFaderUpdate () {
}

void SndRoomFaderFade (float, u32) {
}
