// GrMatFile: material files and material bytes: their loading, their chunks and the one-time binding of their materials.
#include "Engine/Gr/GrMatInt.h"

#include "Base/Rtl/Assert.h"

// LEAST STAND-IN: no material is made from material data yet, so none is
// pending and none waits to be bound.
void GrMaterialPollFiles () {
}

void IGrMaterialBind (CIGrMaterial * material) {
    (void)material;
    FATAL("no material data to bind");
}
