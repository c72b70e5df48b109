// GrMat: materials, their interned parts and their pending material files.
#include "Engine/Gr/GrInt.h"

// LEAST STAND-IN: no material file is pending yet.
void GrMaterialEndFrame () {
}
