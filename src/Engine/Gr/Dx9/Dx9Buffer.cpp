// Dx9Buffer: the Direct3D 9 back-end's vertex and index buffers.
// LEAST STAND-IN: nothing of it is on the device yet; its commands answer 9 and its releases have nothing to free.
#include "Engine/Gr/Dx9/Dx9Buffer.h"

void Dx9BufferReleaseGeoset (DxContext *, u32) {
}
