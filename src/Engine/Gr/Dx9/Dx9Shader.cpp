// Dx9Shader: the Direct3D 9 back-end's state blocks and shader objects.
// LEAST STAND-IN: nothing of it is on the device yet; its commands answer 9 and its releases have nothing to free.
#include "Engine/Gr/Dx9/Dx9Shader.h"

DdiResult Dx9ShaderCreate (DxContext *, u32) {
    return DDI_UNKNOWN_COMMAND;
}

void Dx9ShaderDestroy (DxContext *, u32) {
}
