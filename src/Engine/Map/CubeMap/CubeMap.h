// CubeMap: the cube-map samples that give reflections by position.
#pragma once

#include "Base/Rtl/Types.h"

struct CubeMapSamples;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
CubeMapSamples * CubeMapCreate ();
CubeMapSamples * CubeMapCreateFromData (unsigned bytes, const void * data, const wchar_t * deps);
void CubeMapDestroy (CubeMapSamples * cubeMap);
