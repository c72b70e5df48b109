// GrModel: models, their submodels and the references their rendering holds.
#include "Engine/Gr/GrInt.h"

// LEAST STAND-IN: no model is rendered yet, so no device holds a model.
void GrModelDropRenderRefs (u32) {
}
