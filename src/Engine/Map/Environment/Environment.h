// Environment: the map's environment: fog, sky, water colours, lights and wind by place.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"

struct Environment;
struct MapParams;
struct MapWater;
struct TrnTerrain;

//============================================================================
// Life, called by the map's chunk handlers
//============================================================================
// A map without an Environment chunk gets the built-in default record.
Environment * EnvCreateDefault (const MapParams & params);
// Null when the chunk body does not import; deps is the chunk's list of
// zero-terminated names, ended by an empty name.
Environment * EnvCreateFromData (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, TrnTerrain * terrain, MapWater * water);
void EnvDestroy (Environment * environment);

//============================================================================
// Per frame
//============================================================================
// focus: the point of interest; viewDir: unit vector from the camera towards it.
void EnvUpdate (Environment * environment, MapWater * water, float seconds, const float focus[3], const float viewDir[3]);
void EnvCollectModels (Environment * environment, const float camera[3], TArray<HGrModel> * models);

//============================================================================
// Tagged environments: a fade copies the "to" record's sections over the
// "from" record (or the global one) for the rest of the map's life.
//============================================================================
struct EnvTag;
void     EnvFade (Environment * environment, unsigned fromTag, unsigned toTag, float seconds);
EnvTag * EnvTagFind (Environment * environment, unsigned tagId);

//============================================================================
// Getters and setters; all read the record the last update blended unless said.
//============================================================================
float  EnvGetWaterDepth (const Environment * environment);
float  EnvGetViewDistance (const Environment * environment);
void   EnvGetFogColor (const Environment * environment, u8 bgr[3]);
// Process-wide; taken as at least 0.1.
void   EnvSetFogScale (float scale);
// Five words: ambient colour (B, G, R, 0), ambient intensity, sun colour, sun intensity, sun angle.
void   EnvGetLight (const Environment * environment, u32 out[5]);
// The same five words of the global record.
void   EnvGetMapLight (const Environment * environment, u32 out[5]);
void   EnvGetLightDirection (const Environment * environment, float out[3]);
void   EnvSetLightZone (Environment * environment, unsigned zone);
u32    EnvGetReflectFlags (const Environment * environment);
u32    EnvGetWaterKind (const Environment * environment);
u32    EnvGetWaterVisible (const Environment * environment);
float  EnvGetWindSway (const Environment * environment);

//============================================================================
// Fireworks, started and stopped by the map's facade
//============================================================================
// One texture per firework group (4); the night lasts until the stop. A
// second start while they burn does nothing.
void EnvFireworksStart (Environment * env, const wchar_t * const textures[4], const wchar_t * skyTexture,
                        const wchar_t * sound, i32 palette);
void EnvFireworksStop (Environment * env);
