// MapInt: the map record, the map file's chunk layout and the drivers, shared by the map's own files and layers.
#pragma once

#include "Engine/Map/Map.h"
#include "Engine/Map/MapOverlay.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrModel.h"

//============================================================================
// Chunk ids, stages and map types
//============================================================================
// A chunk id: bits 0-23 the chunk type (its index in the chunk table), bit
// 24 the kind (data or dependency list), bits 28-31 the stage.
#define MAP_TYPE_SHIFT  24
#define MAP_KIND_DEPS   (1u << MAP_TYPE_SHIFT)
#define MAP_STAGE_SHIFT 28
#define MAP_CHUNK_ID(base, kind, stage) ((u32)(base) | ((u32)(kind) << MAP_TYPE_SHIFT) | ((u32)(stage) << MAP_STAGE_SHIFT))

enum EMapKind {
    MAP_KIND_DATA         = 0,
    MAP_KIND_DEPENDENCIES = 1,
    MAP_KINDS             = 2,
};

enum EMapType {
    MAP_TYPE_CLIENT       = 0,
    MAP_TYPE_EDIT         = 1,
    MAP_TYPE_SERVER       = 2,
    MAP_TYPE_EDIT_BLOATED = 3,
    MAP_TYPES             = 4,
};

// The chunk types: indices into the chunk table.
enum EMapChunk {
    MAP_CHUNK_HEADER      = 0,
    MAP_CHUNK_EDITOR_OLD  = 1,
    MAP_CHUNK_TERRAIN     = 2,
    MAP_CHUNK_ZONES       = 3,
    MAP_CHUNK_PROPS       = 4,
    MAP_CHUNK_OBSOLETE1   = 5,
    MAP_CHUNK_WATER       = 6,
    MAP_CHUNK_MISSION     = 7,
    MAP_CHUNK_PATH        = 8,
    MAP_CHUNK_ENVIRONMENT = 9,
    MAP_CHUNK_LOCATIONS   = 10,
    MAP_CHUNK_OBSOLETE2   = 11,
    MAP_CHUNK_PARAMS      = 12,
    MAP_CHUNK_EDITOR      = 13,
    MAP_CHUNK_COLLISION   = 14,
    MAP_CHUNK_LIGHT       = 15,
    MAP_CHUNK_SHORE       = 16,
    MAP_CHUNK_SIGHT       = 17,
    MAP_CHUNK_SOUND       = 18,
    MAP_CHUNK_CUBEMAP     = 19,
    MAP_CHUNK_VISDATA     = 20,
    MAP_CHUNK_OCCLUDERS   = 21,
    MAP_CHUNK_PATHENGINE  = 22,
    MAP_CHUNK_TYPES       = 23,
};

// Chunk-file type bytes of map files.
#define MAP_RIFF_TYPE_CLIENT 3
#define MAP_RIFF_TYPE_OTHER  1

// Header chunk.
#define MAP_HEADER_SIGNATURE 0x39871124u
#define MAP_HEADER_VERSION   3
#define MAP_HEADER_BYTES     8

// Dependency list chunk: signature, version byte, then NUL-terminated names.
#define MAP_PATH_SIGNATURE     0x29939830u
#define MAP_PATH_SIGNATURE_OLD 0x76981124u
#define MAP_PATH_VERSION       1
#define MAP_PATH_HEADER_BYTES  5
#define MAP_PATH_MAX_CHARS     259

// A little-endian value of a chunk's bytes, which hold no alignment; the
// reader has checked that the bytes are there.
template <typename T>
inline T MapReadRaw (const u8 * p) {
    T value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

// World units of a terrain tile and of a terrain chunk (32 tiles).
#define MAP_TILE_UNITS  96
#define MAP_CHUNK_UNITS 3072
// The map that stands in when no file loads.
#define MAP_DEFAULT_SIZE 6144.0f

//============================================================================
// The records of the small chunks, held by the map
//============================================================================
// MapParams, the map's frame, is in Map.h: the layers are built from it.

#define MAP_MISSION_START_TYPES 3
struct MapStartPoint {
    float x, y;
    float angle;    // radians
    u32   value;
};

struct MapMission {
    TArray<MapStartPoint> starts[MAP_MISSION_START_TYPES];
    Vec3                  viewEye;      // the loading screen's camera
    Vec3                  viewTarget;
};

#define MAP_LOCATION_KINDS 2
struct MapLocation {
    float x, y;
    float value;
    float angle;
};

struct MapLocations {
    TArray<MapLocation> kinds[MAP_LOCATION_KINDS];

    MapLocations () : kinds{ TArray<MapLocation>(16), TArray<MapLocation>(16) } {}
};

struct MapLightRecord {
    float x, y, z;
    u8    color[4];
    float intensity;
    float rangeNear;
    float rangeFar;
};
static_assert(sizeof(MapLightRecord) == 28, "a light record is 28 bytes");

struct MapLight {
    TArray<MapLightRecord> records;
    TArray<HGrLight>       lights;      // one per record, same order

    MapLight () : records(9), lights(64) {}
};

// Heights of the terrain chunks for the visibility layer.
struct MapVisData {
    u32        cellsX;
    u32        cellsY;
    TArray<u8> heights;
};

struct MapCollisionLine {
    u32 index;
    u32 pointCount;
    u32 firstPoint;
    u32 one;
};

struct MapCollisionPoint {
    float x, y;
    u32   flags;
};

struct MapCollision {
    TArray<MapCollisionLine>  lines;
    TArray<MapCollisionPoint> points;

    MapCollision () : lines(64), points(21) {}
};

//============================================================================
// The map
//============================================================================
// The layers, each owned by its own module.
struct TrnTerrain;
struct CZones;
struct PrProps;
struct PathState;
struct PeMesh;
struct StSight;
struct Environment;
struct CubeMapSamples;
struct OccluderSet;
struct ShrShore;
struct MapSound;
struct MapWater;

// The current map of an event context (property slot PROP_SLOT_MAP). Each
// layer pointer is set only by its chunk's create or load handler and
// cleared by its destroy handler.
struct Map {
    u32              type;
    MapParams        params;
    MapLocations *   locations;
    MapMission       mission;
    PathState *      path;
    PeMesh *         pathEngine;
    PrProps *        props;
    StSight *        sight;
    TrnTerrain *     terrain;
    MapCollision *   collision;
    MapId            mapId;
    u32              frameCount;
    Vec3             camera;
    Vec3             target;
    Vec3             up;
    u32              paused;
    u32              updateFlags;
    CubeMapSamples * cubeMap;
    u32              debugState;
    Environment *    environment;
    MapLight *       light;
    u32              drawFlags;
    TArray<HGrModel> renderModels;
    OccluderSet *    occluders;
    ShrShore *       shore;
    MapSound *       sound;
    MapVisData *     visData;
    MapWater *       water;
    CZones *        zones;
    MapOverlaySet    overlays;

    Map ();
};

// The map's size in world units, as the create handlers receive it.
struct MapSize {
    float width;
    float height;
};

// Scratch of one bloat run: what the later chunks' bloats need of the
// earlier ones. Freed when the run ends.
struct MapBloatState {
    MapParams      params;
    PrProps *      props;
    CZones *      zones;
    TrnTerrain *   terrain;
    MapCollision * collision;
};

//============================================================================
// The chunk table
//============================================================================
typedef void (*MapCreateProc)(const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map);
typedef void (*MapDestroyProc)(unsigned stage, Map * map);
typedef bool (*MapLoadProc)(unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                            const wchar_t * deps, MsProgress * progress, Map * map);
typedef bool (*MapBloatProc)(unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                             MapBloatState * state, MsProgress * progress, TArray<u8> * out);

struct MapChunkInfo {
    MapCreateProc  create;
    MapDestroyProc destroy;
    MapLoadProc    load;
    MapBloatProc   bloat;
    const wchar_t * name;
};

// Entry of a map type's chunk list.
struct MapChunkEntry {
    u32  id;
    bool noDeps;    // the bloat driver does not read its dependency list
};

struct MapTypeInfo {
    unsigned              stage;        // the stage its files are stored in
    unsigned              riffType;     // the chunk-file type the bloat writes
    unsigned              count;
    const MapChunkEntry * chunks;
};

extern const MapChunkInfo s_chunkInfo[MAP_CHUNK_TYPES];
extern const MapTypeInfo  s_mapTypes[MAP_TYPES];
extern const char * const s_stageText[MAP_STAGES];
extern const char * const s_typeText[MAP_KINDS];

//============================================================================
// Container
//============================================================================
// The Header chunk's load handler.
bool MapHeaderRead (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                    const wchar_t * deps, MsProgress * progress, Map * map);
// Appends the names of a dependency list chunk to out, each with its NUL
// (no list terminator); on failure out is cut back to its length on entry.
bool MapPathRead (unsigned bytes, const void * data, TArray<wchar_t> * out);
// Writes a list (names each with its NUL, ended by an empty name) as a chunk.
bool MapPathWrite (const wchar_t * list, TArray<u8> * out);

//============================================================================
// Drivers
//============================================================================
Map * MapDataLoad (unsigned type, const wchar_t * filename, unsigned bytes, const void * data, MsProgress * progress);
Map * MapDataCreate (unsigned type, const MapSize & size, MsProgress * progress);
void  MapDataDestroy (Map * map);
bool  MapDataBloat (const wchar_t * filename, unsigned bytes, const void * data, unsigned type, unsigned stage,
                    MsProgress * progress, TArray<u8> * out);
// Logs "Map '%s' %s chunk '%s %s %s'".
void  MapDataReportChunk (int severity, const wchar_t * filename, const char * what, const wchar_t * chunkName,
                          unsigned stage, unsigned kind);

// The load of one file (archive stream 1 with a re-bloat from stream 0, or
// a disk path); null when it failed.
Map * MapFileLoad (const wchar_t * filename, unsigned type, MsProgress * progress);
bool  MapFileWrite (u32 fileId, unsigned type, unsigned bytes, const void * data, TArray<u8> * out,
                    MsProgress * progress);

//============================================================================
// TEST SEAM ONLY: the handler calls the drivers make, in order
//============================================================================
enum : u32 {
    MAP_CALL_CREATE,
    MAP_CALL_DESTROY,
    MAP_CALL_LOAD,
    MAP_CALL_BLOAT,
};

struct MapCallForTest {
    u32  op;
    u32  chunk;
    u32  stage;
    u32  bytes;
    bool hasData;
    bool hasDeps;
};

// Starts (or stops) recording and forgets what was recorded.
void                           MapRecordForTest (bool record);
const TArray<MapCallForTest> & MapGetCallsForTest ();

//============================================================================
// Water: MapWater.h
//============================================================================

//============================================================================
// Visibility: the terrain blocks around the camera that can be seen
//============================================================================
// The window: 400 x 400 blocks of 2 x 2 terrain samples (192 units), the
// camera in its middle chunk; a level-0 row is padded to 13 words.
#define MAP_CHUNK_SIZE      32
#define MAP_CX              400
#define MAP_CY              400
#define MAP_CX_DWORDS       13
#define MAP_VIS_HEIGHT_ROW  416
#define MAP_VIS_BLOCK_UNITS 192.0f
#define MAP_VIS_LEVELS      5
// Kind 0: blocks seen from the camera; kind 1: seen blocks beyond the first
// point where a sight line reached the water level.
#define MAP_VIS_KINDS       2
#define MAP_VIS_DEFAULT_ALLOWANCE 240.0f

// Heights of a block, z growing downwards: top is its highest sample raised
// by the object allowance, bottom its lowest.
struct MapVisBlock {
    float top;
    float bottom;
};

// At map load: every cached chunk forgotten, heights and horizon recomputed
// at the next update, the default object allowance.
void  MapVisReset ();
void  MapVisSetObjectAllowance (float allowance);
float MapVisGetObjectAllowance ();
// Flips whether rebuilt chunks take the map's visibility heights, then
// forgets everything as a reset does.
void  MapVisToggleVisData ();
bool  MapVisGetUseVisData ();
// Once a frame with the camera and the water level (z values): changed when
// the heights or the horizon were recomputed, waterVisible when any block
// beyond the water line can be seen. Requires a current map and device.
void  MapVisUpdate (float cx, float cy, float cz, float w, bool * changed, bool * waterVisible);
// Every block of every level visible (the first update after a load).
void  MapVisMarkAllVisible ();
// The bit grid of a kind at a level: (400 >> level) rows of
// ((400 >> level) + 31) / 32 words; bit x of a row is bit x % 32 of word x / 32.
const u32 * MapVisGetLevelGrid (unsigned kind, unsigned level, const u32 ** end);
// Positions a row cursor over a byte grid in tiles of 32 x 32 on (x, y).
void  MapVisTestCell (TileGridCursor * cursor, unsigned x, unsigned y);

// What the debug view reads of the last update.
struct MapVisState {
    i32   origin[2];          // the window's north-west sample, multiples of 32
    float originWorld[2];
    i32   intersection[4];    // the window on the map, in samples
    u32   cameraBlock[2];
    float eye;
    float windowTop;
    float waterLevel;
};
void                MapVisGetState (MapVisState * state);
const MapVisBlock * MapVisGetHeightRow (unsigned row);
bool                MapVisGetRayBit (unsigned kind, unsigned col, unsigned row);

// The debug picture and boxes of the visibility (map preference 0 = 1):
// 256 x 256 RGB 565 pixels, one per block, and line vertices two per segment.
struct MapVisDebugVertex {
    float x, y, z;
    u32   color;    // ARGB
};
void MapVisDebugBuild ();
void MapVisDebugAddLine (const Vec3 & from, const Vec3 & to, u32 color);
// The picture's model and, once built, the lines' model, for the map's draw.
unsigned MapVisDebugGetModels (HGrModel models[2]);
void MapVisDebugRelease ();
const u16 *               MapVisDebugGetImage ();
const MapVisDebugVertex * MapVisDebugGetLines (unsigned * count);

// TEST SEAM ONLY: overwrites one block of the height grid.
void MapVisSetHeightsForTest (unsigned row, unsigned col, float top, float bottom);
// TEST SEAM ONLY: replaces level 0 of a kind (400 x 13 words) and rebuilds
// its levels 1 to 4 from it.
void MapVisSetLevel0ForTest (unsigned kind, const u32 * words);

//============================================================================
// Small chunks: parameters, mission, locations, light, visibility heights,
// collision. Their own files; the handlers in the chunk table forward here.
//============================================================================
// The rectangle from the map size (whole terrain chunks, centred), format
// level 3, GUID zero.
void MapParamsInit (MapParams * params, const MapSize & size);
// filename keys the GUID words.
bool MapParamsImport (MapParams * params, const wchar_t * filename, unsigned bytes, const void * data);

void MapMissionInit (MapMission * mission);
bool MapMissionImport (MapMission * mission, unsigned bytes, const void * data);
const MapStartPoint * MapMissionGetStart (unsigned type, unsigned index);
unsigned              MapMissionGetStartCount (unsigned type);

MapLocations * MapLocationsCreate ();
// Bloated chunk; null when it is bad.
MapLocations * MapLocationsImport (unsigned bytes, const void * data);
void           MapLocationsFree (MapLocations * locations);
// Stripped chunk to Bloated.
bool           MapLocationsBloat (unsigned bytes, const void * data, TArray<u8> * out);

MapLight * MapLightCreate ();
bool       MapLightImport (MapLight * light, unsigned bytes, const void * data);
void       MapLightFree (MapLight * light);

// Null when the chunk is bad: the map then has no heights.
MapVisData * MapVisDataImport (const MapParams & params, unsigned bytes, const void * data);
void         MapVisDataFree (MapVisData * visData);

MapCollision * MapCollisionCreate ();
// Parses the Bloated chunk for the path bloat; null when it is short.
MapCollision * MapCollisionImport (unsigned bytes, const void * data);
void           MapCollisionFree (MapCollision * collision);

//============================================================================
// Small chunks, continued: what the visibility layer and the path build read
//============================================================================
// A slot of the visibility layer's height list; the decoder writes only height.
struct MapVisHeight {
    float height;
    u32   data;
};
#define MAP_VIS_HEIGHT_SLOTS 256
// Lowers the slots to the chunk cell's heights; nothing for a cell outside
// the grid or without heights.
void MapVisDataGetHeights (const MapVisData * visData, const Coord2u & cell, MapVisHeight slots[MAP_VIS_HEIGHT_SLOTS]);

