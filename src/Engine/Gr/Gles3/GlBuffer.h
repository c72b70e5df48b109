// GlBuffer: the OpenGL ES 3 back-end's vertex and index buffers and their vertex array objects.
#pragma once

#include "Base/Rtl/Types.h"

struct GlContext;

// Every allocation and vertex array object goes (a new surface, teardown).
void GlBufferReleaseAll (GlContext * context);
// A geometry set's cached allocations go to the release list.
void GlBufferReleaseGeoset (GlContext * context, u32 geosetId);
// The per-frame work at present.
void GlBufferFrame (GlContext * context);
