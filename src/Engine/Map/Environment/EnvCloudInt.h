// EnvCloudInt: the ground cloud-layer block of the environment: alpha textures from the terrain, the disc and the layer models.
#pragma once

#include "Engine/Map/Environment/EnvSkyInt.h"

enum {
    ENV_CLOUD_ALPHA_MAPS  = 5,
    ENV_CLOUD_LAYERS      = 2,
    ENV_CLOUD_RINGS       = 7,
    ENV_CLOUD_RING_VERTS  = 24,
    ENV_CLOUD_DISC_VERTS  = 1 + ENV_CLOUD_RINGS * ENV_CLOUD_RING_VERTS,
    // A fan over ring 0, then two triangles per pair between neighbouring rings.
    ENV_CLOUD_DISC_INDICES = 3 * ENV_CLOUD_RING_VERTS * (1 + 2 * (ENV_CLOUD_RINGS - 1)),
};

#define ENV_CLOUD_DISC_RADIUS 28072.0f
#define ENV_CLOUD_TILE_UNITS  56144.0f

struct EnvCloud {
    HGrTexture             alpha[ENV_CLOUD_ALPHA_MAPS];
    float                  altitude[ENV_CLOUD_ALPHA_MAPS];
    // The selection the models were built for; stale forces a rebuild.
    // Compared index by index: a packed key would let the global record's
    // -1 hide a change of the record before it.
    u32                    stale;
    u32                    builtCount;
    i32                    builtIndex[ENV_CLOUD_LAYERS];
    float                  scroll[2];
    Environment *          env;
    HGrGeoset              disc;
    HGrModel               models[ENV_CLOUD_LAYERS];
    TArray<EnvLayerWeight> contributions;
    u32                    usesAlpha[ENV_CLOUD_LAYERS];
};

void EnvCloudBuildMeshData (EnvSkyVertex * vertices, u16 * indices);
// The alpha texels of a layer at altitude over the terrain's heights (ARGB,
// row by row); false when the terrain gives no vertices.
bool EnvCloudAlphaTexels (float altitude, float band, TrnTerrain * terrain, TArray<u32> * texels, Coord2u * dims);
HGrTexture EnvCloudBuildAlphaMap (float altitude, const EnvCloudSection & section, TrnTerrain * terrain);
void EnvCloudAddAlphaMap (EnvCloud * cloud, const EnvRecord * record, TrnTerrain * terrain);
void EnvCloudRebuildModels (EnvCloud * cloud);
