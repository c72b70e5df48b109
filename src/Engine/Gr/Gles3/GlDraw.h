// GlDraw: the OpenGL ES 3 back-end's draw batches and lights.
#pragma once

#include "Engine/Gr/GrDdi.h"

struct GlContext;

DdiResult GlDrawBatch (GlContext * context, const DdiCmdDrawBatch & cmd);
DdiResult GlDrawSetLight (GlContext * context, const DdiCmdSetLight & cmd);
// The draw state block from its template, as a new current surface needs.
void      GlDrawResetSelected (GlContext * context);
