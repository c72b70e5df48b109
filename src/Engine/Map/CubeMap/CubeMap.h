// CubeMap: the cube-map samples of a map, environment textures captured at points of the world for reflections.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrTex.h"

struct CubeMapSamples;

// The kind of the one sample CubeMapGetFirst hands out.
#define CUBEMAP_KIND_FIRST 1
// Flag of a sample: CubeMapGetFirst may hand it out.
#define CUBEMAP_SAMPLE_FLAG_FIRST 0x1

// The empty set of a map without a CubeMap chunk.
CubeMapSamples * CubeMapCreate ();
// The chunk's bytes; null when the chunk is damaged. deps is not read.
CubeMapSamples * CubeMapCreateFromData (unsigned bytes, const void * data, const wchar_t * deps);
void             CubeMapDestroy (CubeMapSamples * cubeMap);

// The texture of the sample nearest the point (the earlier of equal
// distances), or a solid grey cube without samples; no reference is added.
HGrTexture CubeMapFindNearest (CubeMapSamples * cubeMap, const Vec3 & point);
// For kind CUBEMAP_KIND_FIRST, a new reference to sample 0's texture when
// its flags allow it; null otherwise. Takes a null set.
HGrTexture CubeMapGetFirst (const CubeMapSamples * cubeMap, u32 kind);
