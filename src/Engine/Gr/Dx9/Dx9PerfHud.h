// Dx9PerfHud: the Direct3D 9 back-end's performance overlay.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDdiUpcall.h"

// core: the device whose graphs the overlay shows, through its upcall table.
CDx9PerfHud * Dx9PerfHudCreate (IDirect3DDevice9 * device, const GrDdiUpcallDevice & core);
void          Dx9PerfHudSetVisible (CDx9PerfHud * hud, bool on);
void          Dx9PerfHudDestroy (CDx9PerfHud * hud);
// Tab with the Shift state, and system characters, from the device window.
void          Dx9PerfHudCycle (CDx9PerfHud * hud, bool backwards);
void          Dx9PerfHudKey (CDx9PerfHud * hud, u32 character);
void          Dx9PerfHudDraw (CDx9PerfHud * hud, IDirect3DDevice9 * device);
// Command 30, and command 28 kind 6.
DdiResult     Dx9PerfHudGraphData (DxContext * context, const DdiCmdPerfGraphData & cmd);
void          Dx9PerfHudDestroyGraph (DxContext * context, u32 graphId);
