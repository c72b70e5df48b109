// Dx9Draw: the Direct3D 9 back-end's draw batches and lights.
// LEAST STAND-IN: nothing of it is on the device yet; its commands answer 9 and its releases have nothing to free.
#include "Engine/Gr/Dx9/Dx9Draw.h"

DdiResult Dx9DrawBatch (DxContext *, const DdiCmdDrawBatch &) {
    return DDI_UNKNOWN_COMMAND;
}

DdiResult Dx9DrawSetLight (DxContext *, const DdiCmdSetLight &) {
    return DDI_UNKNOWN_COMMAND;
}
