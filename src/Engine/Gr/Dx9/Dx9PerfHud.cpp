// Dx9PerfHud: the Direct3D 9 back-end's performance overlay.
// LEAST STAND-IN: nothing of it is on the device yet; its commands answer 9 and its releases have nothing to free.
#include "Engine/Gr/Dx9/Dx9PerfHud.h"

DdiResult Dx9PerfHudSwitch (DxContext *, const DdiCmdSetPerfHud &) {
    return DDI_UNKNOWN_COMMAND;
}

DdiResult Dx9PerfHudGraphData (DxContext *, const DdiCmdPerfGraphData &) {
    return DDI_UNKNOWN_COMMAND;
}

void Dx9PerfHudDeleteGraph (DxContext *, u32) {
}
