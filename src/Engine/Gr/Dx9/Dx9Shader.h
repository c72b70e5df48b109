// Dx9Shader: the Direct3D 9 back-end's state blocks and shader objects.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"

DdiResult Dx9ShaderCreate (DxContext * context, u32 shaderId);
void      Dx9ShaderDestroy (DxContext * context, u32 shaderId);
