// GlBuffer: the OpenGL ES 3 back-end's vertex and index buffers and their vertex array objects.
// LEAST STAND-IN: no buffers are made yet, so there is nothing to release or age.
#include "Engine/Gr/Gles3/GlBuffer.h"

void GlBufferReleaseAll (GlContext *) {}
void GlBufferReleaseGeoset (GlContext *, u32) {}
void GlBufferFrame (GlContext *) {}
