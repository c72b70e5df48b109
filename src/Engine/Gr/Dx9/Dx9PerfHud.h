// Dx9PerfHud: the Direct3D 9 back-end's performance overlay.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"

DxPerfHud * Dx9PerfHudCreate (IDirect3DDevice9 * device);
void        Dx9PerfHudSetVisible (DxPerfHud * hud, bool on);
void        Dx9PerfHudDestroy (DxPerfHud * hud);
// Tab with the Shift state, and system characters, from the device window.
void        Dx9PerfHudCycle (DxPerfHud * hud, bool backwards);
void        Dx9PerfHudKey (DxPerfHud * hud, u32 character);
void        Dx9PerfHudDraw (DxPerfHud * hud, IDirect3DDevice9 * device);
// Command 30, and command 28 kind 6.
DdiResult   Dx9PerfHudGraphData (DxContext * context, const DdiCmdPerfGraphData & cmd);
void        Dx9PerfHudDestroyGraph (DxContext * context, u32 graphId);
