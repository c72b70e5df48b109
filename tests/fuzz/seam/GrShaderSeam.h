// GrShaderSeam: the one material the precompiled-shader reader asks the device layer for on the fuzz build.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdiUpcall.h"

// The DX9S chunk (from its tag on) and the material's flags and layers that
// the shader-stages upcall hands out for every shader id; null for none.
void GrShaderSeamSet (const void * chunk, u32 materialFlags, u32 layerCount, const i32 * layers);

// A device whose upcall table answers the reader from the material above; it has no mode metrics.
GrDdiUpcallDevice GrShaderSeamDevice ();
