// Dx9Buffer: the Direct3D 9 back-end's vertex and index buffers.
// LEAST STAND-IN: nothing of it is on the device yet; there are no ranges to hand out or release.
#include "Engine/Gr/Dx9/Dx9Buffer.h"

void Dx9BufferReleaseGeoset (DxContext *, u32) {
}

void Dx9BufferFrame (DxContext *) {
}

void Dx9BufferReleaseAll (DxContext *) {
}

void Dx9FvfReleaseDeclarations (DxContext *) {
}
