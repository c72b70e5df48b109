// Dx9PerfHud: the Direct3D 9 back-end's performance overlay.
// LEAST STAND-IN: there is no overlay yet; it is never made, so there is nothing to show, draw or destroy, and graph data answers 9.
#include "Engine/Gr/Dx9/Dx9PerfHud.h"

DxPerfHud * Dx9PerfHudCreate (IDirect3DDevice9 *) {
    return nullptr;
}

void Dx9PerfHudSetVisible (DxPerfHud *, bool) {
}

void Dx9PerfHudDestroy (DxPerfHud *) {
}

void Dx9PerfHudCycle (DxPerfHud *, bool) {
}

void Dx9PerfHudKey (DxPerfHud *, u32) {
}

void Dx9PerfHudDraw (DxPerfHud *, IDirect3DDevice9 *) {
}

DdiResult Dx9PerfHudGraphData (DxContext *, const DdiCmdPerfGraphData &) {
    return DDI_UNKNOWN_COMMAND;
}

void Dx9PerfHudDestroyGraph (DxContext *, u32) {
}
