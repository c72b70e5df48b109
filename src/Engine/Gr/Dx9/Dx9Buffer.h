// Dx9Buffer: the Direct3D 9 back-end's vertex and index buffers.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"

// Gives a geometry set's index and vertex ranges back to the buffer allocator.
void Dx9BufferReleaseGeoset (DxContext * context, u32 geosetId);
