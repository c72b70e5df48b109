// GlDraw: the OpenGL ES 3 back-end's draw batches and lights.
// LEAST STAND-IN: nothing is drawn yet.
#include "Engine/Gr/Gles3/GlDraw.h"

DdiResult GlDrawBatch (GlContext *, const DdiCmdDrawBatch &) {
    return DDI_UNKNOWN_COMMAND;
}
DdiResult GlDrawSetLight (GlContext *, const DdiCmdSetLight &) {
    return DDI_UNKNOWN_COMMAND;
}
void GlDrawResetSelected (GlContext *) {}
