// TrnTexMat: the materials a chunk's texture task installs, chosen by display mode, resolution, shine and device.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"

struct TrnTerrain;
struct TrnChunk;
struct TrnTexState;

// The texture stage flags every terrain material takes now
// (TRN_TEX_STAGE_FLAGS_LOW or _HIGH, by the texture quality).
u32  TrnTexStageFlags ();
void TrnTexSetStageFlags (unsigned quality);

// The variants, each tried in the device's order; null when none is made.
HGrMaterial TrnTexMaterialHiBase (TrnTexState * state, HGrTexture lightMap);
HGrMaterial TrnTexMaterialHiShiny (TrnTexState * state, HGrTexture lightMap, HGrTexture cubeMap);
HGrMaterial TrnTexMaterialHiFlat (TrnTexState * state);
HGrMaterial TrnTexMaterialLoBase (TrnTexState * state, HGrTexture chunkTexture, HGrTexture lightMap);
HGrMaterial TrnTexMaterialLoShiny (TrnTexState * state, HGrTexture chunkTexture, HGrTexture lightMap,
                                   HGrTexture cubeMap);
HGrMaterial TrnTexMaterialLoFlat (TrnTexState * state, HGrTexture chunkTexture);

// The material of a chunk's last texture step for the state's display mode:
// a high-resolution chunk draws the tile atlas, a distant one its composed
// texture. The caller owns the returned handle.
HGrMaterial TrnTexMaterialChunkHi (TrnTexState * state, TrnTerrain * terrain, TrnChunk * chunk, HGrTexture lightMap);
HGrMaterial TrnTexMaterialChunkLo (TrnTexState * state, TrnTerrain * terrain, TrnChunk * chunk,
                                   HGrTexture chunkTexture, HGrTexture lightMap);

// The environment's light for this frame; colours are blue, green, red bytes.
void TrnTexSetLight (TrnTerrain * terrain, const u8 diffuseColor[3], float diffuse, const u8 ambientColor[3],
                     float ambient, const Vec3 & lightDir);
