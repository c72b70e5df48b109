// GrTexCube: cube textures and their loading spread over frames.
#include "Engine/Gr/GrInt.h"

// LEAST STAND-IN: no cube texture is loading yet.
void GrTexCubeEndFrame () {
}
