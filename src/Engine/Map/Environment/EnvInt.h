// EnvInt: the environment layer's records, object and the operations its files share.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Services/GrPartition.h"

//============================================================================
// Records. Colours are bytes B, G, R (A); names point into the process-wide
// table of interned names (EnvRecordAcquireNames) or are null for none.
//============================================================================
enum {
    ENV_SECTION_CLOUD = 0x1,
    ENV_SECTION_POST  = 0x2,
    ENV_SECTION_FOG   = 0x4,
    ENV_SECTION_LIGHT = 0x8,
    ENV_SECTION_AUX   = 0x20,
    ENV_SECTION_SKY   = 0x40,
    ENV_SECTION_WATER = 0x80,
    ENV_SECTION_WIND  = 0x100,
    ENV_SECTION_ALL   = 0xFFFFFFFF,
};

// Keys of the layer selections: the global record, and "rebuild at the next update".
#define ENV_KEY_GLOBAL  (-1)
#define ENV_KEY_REBUILD (-2)

// Far distance of the sky and radius of the water around the camera.
#define ENV_FAR_DISTANCE 33941.0f

struct EnvCloudSection {
    float           opacity;
    float           alphaBand;      // 0: no terrain-derived alpha texture
    float           altitude;       // above ground level 0; the layer plane is at z = -altitude
    float           tiling;         // repetitions over 56,144 world units
    float           scrollSpeed;
    const wchar_t * texture;        // none: no layer
};

struct EnvPostSection {
    float bloom;
    float tintAmount;
    float tintLevel;
    u8    tintColor[3];
};

struct EnvFogSection {
    u8    color[3];
    float start;
    float end;
    float hazeStart;                // the device receives the negated haze distances
    float hazeEnd;
};

struct EnvLightSection {
    u8    ambientColor[3];
    float ambientIntensity;
    u8    sunColor[3];
    float sunIntensity;
    float sunAngle;                 // radians; sun direction (cos a, 0, sin a)
};

enum {
    ENV_SKY_TEXTURE_RAMP,
    ENV_SKY_TEXTURE_DOME,
    ENV_SKY_TEXTURE_CLOUD,
    ENV_SKY_TEXTURES
};

struct EnvSkySection {
    float           cloudDomeSize;
    float           hazeOffset;
    float           hazeScale;      // 0: the device gets 100,000,000
    const wchar_t * texture[ENV_SKY_TEXTURES];
    float           scrollSpeed[2]; // -1..1
    float           sunSize;        // 0: no sun
    const wchar_t * sunTexture;
};

enum {
    ENV_REFLECT_MODELS  = 0x1,
    ENV_REFLECT_PROPS   = 0x2,
    ENV_REFLECT_TERRAIN = 0x4,
};

struct EnvWaterSection {
    u32             kind;           // 0..3
    u32             reflectFlags;   // ENV_REFLECT_*
    float           depth;
    float           waveAmplitude;
    float           perturbScale;
    float           perturbStrength;
    float           perturbSpeed;
    float           patternScale;
    float           patternSpeed;
    float           fresnel;
    float           specular;
    float           glintSize;
    u32             absorptionColor;    // B | G << 8 | R << 16 | A << 24
    u32             surfaceColor;
    const wchar_t * patternTexture;
    const wchar_t * perturbTexture;
};

struct EnvWindSection {
    float azimuth;                  // radians; direction (cos az cos el, sin az cos el, sin el)
    float elevation;
    float gustiness;                // 0..1
    float speed;                    // 0..996.1
};

// The parameter part of a record: what blending, fades and fireworks copy.
struct EnvParams {
    float           centerX;
    float           centerY;
    float           innerRadiusSq;  // polygon records: squared fade distance from the edge
    float           outerRadiusSq;  // polygon records: squared distance to the farthest corner
    u32             mask;           // ENV_SECTION_*; a local record takes the rest from the global one
    EnvCloudSection cloud;
    EnvPostSection  post;
    EnvFogSection   fog;
    EnvLightSection light;
    const wchar_t * auxName;        // carried and copied; nothing reads it
    EnvSkySection   sky;
    EnvWaterSection water;
    EnvWindSection  wind;
};

struct EnvTag {
    u32       id;
    int       index;                // -1: the global record
    u32       flags;                // ENV_TAG_FADE_ONLY
    THashLink link;

    u32 GetValue () const { return id; }
};
#define ENV_TAG_FADE_ONLY 0x1u

struct EnvRecord {
    EnvRecord () : listIndex(-1), tag(nullptr), polygon(32) { MemZero(&params, sizeof(params)); }
    EnvRecord (const EnvRecord &)             = delete;
    EnvRecord & operator= (const EnvRecord &) = delete;

    EnvParams            params;
    int                  listIndex;     // place among the local records; -1 for the global record
    IPartition::Record   partition;     // its stamp starts at -1
    EnvTag *             tag;
    TArray<Vec2>         polygon;       // empty for circle records
};

//============================================================================
// The layer's blocks, each built by its own files
//============================================================================
struct EnvCloud;
struct EnvFireworks;
struct EnvLight;
struct EnvSky;

struct Environment {
    Environment ();
    ~Environment ();
    Environment (const Environment &)             = delete;
    Environment & operator= (const Environment &) = delete;

    EnvCloud *          cloud;
    EnvFireworks *      fireworks;      // null unless fireworks run
    EnvLight *          light;          // null until set-up
    EnvSky *            sky;
    EnvParams           current;        // what the last update blended
    u32                 waterVisible;   // written by the water each frame
    float               fogScaleInUse;
    float               windDir[3];     // unit vector of the current wind
    float               windAngles[2];  // azimuth and elevation windDir was made from; NaN: none
    EnvRecord           global;
    TArray<EnvRecord *> locals;         // in file order
    EnvParams           saved;          // the global record while fireworks run
    CPartition          partition;
    THash<EnvTag>       tags;
};

// The record a layer key names: the global record for -1, else a local index.
EnvRecord * EnvGetRecord (Environment * env, int key);
const EnvRecord * EnvGetRecord (const Environment * env, int key);

//============================================================================
// Records and names (EnvRecord.cpp, EnvNames.cpp)
//============================================================================
extern const EnvParams g_envDefaultParams;

// Replaces each name by its interned copy and takes a reference.
void EnvRecordAcquireNames (EnvParams * params);
// Drops one reference per name; a name count reaching 0 frees the entry.
void EnvRecordReleaseNames (EnvParams * params);
// Copies the sections from the cloud layer through the wind (not area or mask), without references.
void EnvParamsCopySections (EnvParams * dst, const EnvParams * src);
// The references an interned name holds; 0 when the name is not interned.
unsigned EnvNameRefCount (const wchar_t * name);

// Weight of a local record at a ground point; false when out of range.
bool EnvRecordWeight (const EnvRecord * record, float x, float y, float * weight);

//============================================================================
// Import (EnvImport.cpp)
//============================================================================
Environment * EnvImportData (unsigned bytes, const void * data, const wchar_t * deps);

//============================================================================
// Environment object (EnvApi.cpp)
//============================================================================
void EnvSetup (Environment * env, const MapParams & params, TrnTerrain * terrain, MapWater * water);
// Frees what the object holds without touching the device: a failed import's end.
void EnvFreeContents (Environment * env);
// The process-wide fog-distance scale EnvSetFogScale set.
float EnvGetFogScale ();
// The default device's fog and haze, when there is a device.
u32  EnvFogColorArgb (const EnvFogSection & fog);
void EnvSetDeviceFog (const u32 * color, float fogNear, float fogFar);
void EnvSetDeviceHaze (float hazeNear, float hazeFar);

//============================================================================
// Cloud layers (EnvCloud*.cpp)
//============================================================================
EnvCloud * EnvCloudCreate (Environment * env);
void EnvCloudDestroy (EnvCloud * cloud);
void EnvCloudSetup (EnvCloud * cloud, TrnTerrain * terrain);
void EnvCloudClearWeights (EnvCloud * cloud);
void EnvCloudAddWeight (EnvCloud * cloud, int key, float weight);
void EnvCloudNormalize (EnvCloud * cloud, float total);
void EnvCloudInvalidate (EnvCloud * cloud);
// The packed key of the selected layers (ENV_KEY_REBUILD until the next update rebuilds).
int  EnvCloudGetSelectionKey (const EnvCloud * cloud);
void EnvCloudUpdate (EnvCloud * cloud, float seconds, const float windDir[3]);
void EnvCloudCollect (Environment * env, const float camera[3], TArray<HGrModel> * models);

//============================================================================
// Lights (EnvLight*.cpp)
//============================================================================
EnvLight * EnvLightCreate (const MapParams & params, const EnvLightSection * light);
void EnvLightDestroy (EnvLight * light);
void EnvLightUpdate (EnvLight * light, const float viewDir[3], const EnvLightSection * current, const EnvLightSection * next);
void EnvLightSetZone (EnvLight * light, unsigned zone);
const float * EnvLightGetDirection (const EnvLight * light);

//============================================================================
// Sky (EnvSky*.cpp)
//============================================================================
EnvSky * EnvSkyCreate (Environment * env);
void EnvSkyDestroy (EnvSky * sky);
void EnvSkySetFarDistance (EnvSky * sky, float farDist);
void EnvSkyClearWeights (EnvSky * sky);
void EnvSkyAddWeight (EnvSky * sky, int key, float weight);
void EnvSkyNormalize (EnvSky * sky, float total);
void EnvSkyInvalidate (EnvSky * sky);
// The packed key of the selected layers (ENV_KEY_REBUILD until the next update rebuilds).
int  EnvSkyGetSelectionKey (const EnvSky * sky);
void EnvSkyUpdate (EnvSky * sky, float seconds, Environment * env, const EnvParams * next);
void EnvSkyCollect (EnvSky * sky, const EnvSkySection * current, TArray<HGrModel> * models);
void EnvSkyCacheTexture (EnvSky * sky, const wchar_t * name);

//============================================================================
// Fireworks (EnvFirework*.cpp)
//============================================================================
void EnvFireworksDestroy (EnvFireworks * fireworks);
void EnvFireworksUpdate (EnvFireworks * fireworks, float seconds, const float viewDir[3]);
void EnvFireworksCollect (EnvFireworks * fireworks, TArray<HGrModel> * models);
