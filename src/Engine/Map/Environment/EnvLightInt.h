// EnvLightInt: the environment's light block, shared by its file and its tests.
#pragma once

#include "Engine/Gr/GrLight.h"
#include "Engine/Map/Environment/EnvInt.h"

// One directional sun whose dual colour carries the ambient light; zone A
// adds a white fill light that follows the camera, zone B holds a copy of
// the sun for the models drawn apart from the default lighting.
struct EnvLight {
    HGrLight     fill;
    HGrLightZone zoneA;
    HGrLight     sun;
    float        sunDir[3];
    HGrLight     zoneBSun;
    HGrLightZone zoneB;
};

// The fill light turns this far from the view direction reversed, about the
// horizontal axis across the view.
#define ENV_LIGHT_FILL_ANGLE 1.0471976f
// The fill light's share of the sun's intensity.
#define ENV_LIGHT_FILL_SCALE 0.35f
// The point lights' grid cells over the map, in map tiles.
#define ENV_LIGHT_ZONE_CHUNK_TILES 32
