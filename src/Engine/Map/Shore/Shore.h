// Shore: the animated wave strips along a map's shorelines, built cell by cell around the camera.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"

struct MapParams;
struct ShrShore;

// A map without a Shore chunk: no chains.
ShrShore * ShrCreate (const MapParams & params);
// The Bloated Shore chunk with its dependency list (names each with its NUL,
// ended by an empty one); null when the chunk is bad.
ShrShore * ShrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps);
// Null is ignored.
void       ShrDestroy (ShrShore * shore);

// The sun's direction and the light's colours (bytes B, G, R) and scales
// give the waves' colour.
void ShrSetLighting (ShrShore * shore, const Vec3 & sunDir, const u8 diffuse[3], float diffuseScale,
                     const u8 ambient[3], float ambientScale);
// Once a frame: follows the camera with the window of built cells and
// moves the waves; a water level at or below 0 lowers the strips onto it.
void ShrUpdate (ShrShore * shore, float seconds, float waterLevel, const Vec3 & camera);
// Appends the models of the window's cells that the map visibility sees.
void ShrDraw (ShrShore * shore, TArray<HGrModel> * models);
