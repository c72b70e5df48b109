// Dx9PerfHud: the Direct3D 9 back-end's performance overlay.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"

DdiResult Dx9PerfHudSwitch (DxContext * context, const DdiCmdSetPerfHud & cmd);
DdiResult Dx9PerfHudGraphData (DxContext * context, const DdiCmdPerfGraphData & cmd);
void      Dx9PerfHudDeleteGraph (DxContext * context, u32 graphId);
