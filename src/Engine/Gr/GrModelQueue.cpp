// GrModelQueue: the models each device renders in a sub-frame, and the filing of their visible submodels into sort lists.
#include "Engine/Gr/GrInt.h"

// LEAST STAND-IN: no model is rendered yet, so no device holds a model.
void GrModelReleaseRenderList (u32) {
}
