// Dx9Shader: the Direct3D 9 back-end's state blocks and shader objects.
// LEAST STAND-IN: nothing of it is on the device yet; shaders are not made and the state is not reset.
#include "Engine/Gr/Dx9/Dx9Shader.h"

DdiResult Dx9ShaderCreate (DxContext *, u32) {
    return DDI_UNKNOWN_COMMAND;
}

void Dx9ShaderDestroy (DxContext *, u32) {
}

void Dx9ShaderDestroyAll (DxContext *) {
}

void Dx9StateReset (DxContext *) {
}

void Dx9StateOverlay (DxContext *) {
}
