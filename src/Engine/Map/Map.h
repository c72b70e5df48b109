// Map: the entries of the world map that the rest of the client calls.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// The server's number of the current map; 0 until the game names it.
typedef u32 MapId;

// Progress of a load or bloat, a fraction 0..1; `reserved` is always 0.
typedef void (*MapProgressProc)(unsigned reserved, void * userData, float fraction);

// Loads the map named (an archive path, whose stream 1 holds the loadable
// map, or a disk path) as the current map of the event context. A damaged
// archive map is rebuilt once from its downloaded stream 0; when nothing
// loads, a default empty map stands in, so a map always exists afterwards.
// The previous map is destroyed only once the new one is built.
bool MapLoad (const wchar_t * filename, MapProgressProc callback, void * userData);
// Stops the sounds and frees the current map, if any.
void MapDestroy ();
bool MapIsCreated ();
// Both require a current map.
MapId MapGetId ();
void  MapSetId (MapId id);

// Re-expands a downloaded map file into the stage the game loads and stores
// the result under the file id itself (stream 1); the produced bytes go to
// output only when one is given. The download passes 0 for the map type and
// no progress. Non-zero on success.
bool MapBloatFile (u32 fileId, unsigned bytes, const void * data, TArray<u8> * output, unsigned mapType,
                   void * progress);

// Turns a downloaded terrain texture ("QTTX") into a chunk file of form type
// 7 holding the 256 x 256 texture; newData is left empty on failure.
bool MapBloatTerrainTexture (unsigned bytes, const void * data, TArray<u8> * newData);

// A position on the map: plane 0 is the ground, any other a path map on a
// prop's layer; hint is the path trapezoid under the point once located (its
// id + 1, 0 none).
struct MapPoint {
    float x, y;
    u32   plane;
    u32   hint;
};
static_assert(sizeof(MapPoint) == 16, "a map point is 16 bytes");

// The map's frame: rectangle, flags (top byte the format level) and GUID.
// Its rectangle was checked where it was read: finite, whole terrain chunks.
struct MapParams {
    float x0, y0, x1, y1;
    u32   flags;
    u32   guid[4];
};
#define MAP_PARAMS_FORMAT_SHIFT 24
#define MAP_PARAMS_FLAG_HIGH_FORMAT 0x20u     // the format level is above 2

//============================================================================
// Progress of one load or bloat (the map's layers read their chunks under it)
//============================================================================
struct MsProgressTask {
    float begin;
    float end;
};

struct MsProgress {
    MapProgressProc        callback;
    void *                 userData;
    float                  current;
    float                  base;
    float                  reported;
    TArray<MsProgressTask> m_tasks;

    MsProgress () : callback(nullptr), userData(nullptr), current(0), base(0), reported(0), m_tasks(32) {}
};

// One task {0, 1}, nothing reported.
void MsProgressInit (MsProgress * progress, MapProgressProc callback, void * userData);
// Starts a sub-task that takes `cost` (<= 1) of the current task.
void MsProgressPush (MsProgress * progress, float cost);
// Ends the sub-task and reports its end.
void MsProgressPop (MsProgress * progress);
// Reports the fraction (0..1) of the current task as done.
void MsProgressSet (MsProgress * progress, float fraction);

//============================================================================
// Tagged sections of the chunk bodies
//============================================================================
// The stages of a chunk.
enum EMapStage {
    MAP_STAGE_RAW   = 0,    // the editing form
    MAP_STAGE_STRIP = 1,    // as downloaded: stream 0; tagged sections carry no lengths
    MAP_STAGE_BLOAT = 2,    // what the map loads: stream 1, written by the client
    MAP_STAGES      = 3,
};

// Outside the Stripped stage: tag byte, u32 length of the body, body. In the
// Stripped stage: tag byte, body. Every read checks the bytes left.
#define MS_CHUNK_HEADER_BYTES 5

// True when the next section has the tag (and, outside the Stripped stage,
// its body fits); the cursor moves past the header either way.
bool MsChunkRead (unsigned stage, const u8 ** cursor, const u8 * end, unsigned tag, unsigned * bytes);
bool MsChunkReadAny (unsigned stage, const u8 ** cursor, const u8 * end, unsigned * tag, unsigned * bytes);
// Not in the Stripped stage: moves past the whole section.
bool MsChunkSkip (unsigned stage, const u8 ** cursor, const u8 * end);
// *lengthPos (optional) receives the offset of the length field.
void MsChunkWriteTag (unsigned stage, unsigned tag, unsigned bytes, unsigned * lengthPos, TArray<u8> * out);
// Stores the bytes written since the length field at lengthPos.
void MsChunkPatchLength (unsigned stage, unsigned lengthPos, TArray<u8> * out);

//============================================================================
// Map geometry and walking queries (a current map is required)
//============================================================================
struct Vec2;
struct Vec3;

// The map rectangle {x0, y0, x1, y1} of the parameters.
void MapGetRect (float rect[4]);
// The loading screen's view of the mission.
void MapGetBounds (Vec3 * eye, Vec3 * target);

// The world size of a terrain element: a chunk or a tile.
enum EMapElement {
    MAP_ELEMENT_CHUNK = 0,
    MAP_ELEMENT_TILE  = 1,
    MAP_ELEMENTS      = 2,
};
void MapGetElementSize (Vec2 * size, unsigned element);

// The terrain's grids, for the visibility layer (vertex rectangles are
// half-open, rows counted from the north edge).
struct Coord2u;
struct HandleRec;
struct Rect2u;
struct TileGridCursor;
typedef HandleRec * HGrTexture;
// The whole vertex grid.
void        MapGetVertexRect (Rect2u * rect);
// The vertex window over a world rectangle {x0, y0, x1, y1} with its centre
// snapped to the vertices, its corners aligned outward (alignment a power of
// two); centre and windowSize are optional. Nonzero when not empty.
int         MapGetHeights (const float worldRect[4], unsigned alignment, Rect2u * vertexRect, Coord2u * centre,
                           int windowSize[2]);
// Row cursors over a vertex rectangle inside the grid: the heights (f32 z),
// resp. the tile indices (bytes) into MapTerrainGetTiles' list.
void        MapGetTerrainRect (TileGridCursor * cursor, const Rect2u & rect);
void        MapGetTerrainVisRect (TileGridCursor * cursor, const Rect2u & rect);
const u32 * MapTerrainGetTiles (unsigned * count);
// The overview colour (RGB 5:6:5) of each tile index.
const u16 * MapTerrainGetTileColors (unsigned * count);
// The light-map texture of the chunk holding a vertex, a reference the
// caller closes; null when there is none.
HGrTexture  MapTerrainLightSample (const Coord2u & coord);
// The terrain texture display mode and its overlay texture (optional, no
// reference taken).
unsigned    MapTerrainGetDisplayMode (HGrTexture * overlay);

// The walking distance between two positions: straight when asked or when
// they are within one unit on one plane, else along a searched route;
// limit + 1 when there is none, and never more. Either order gives the same.
float MapPathDistance (const MapPoint & a, const MapPoint & b, float limit, bool straight);
// A walk from start along vector (its length the walk's): flags nonzero
// stops at the first wall. The start is not written.
void  MapPathTrace (const MapPoint & start, const Vec2 & vector, u32 flags, unsigned maxCount, unsigned * pathCount,
                    MapPoint * pathArray);
// Way points toward target: straight when nothing is in between, else along
// a route no longer than limit.
void  MapPathTraceTo (const MapPoint & start, const MapPoint & target, float limit, unsigned maxCount,
                      unsigned * pathCount, MapPoint * pathArray);
// Exactly on walkable ground of its plane and in no obstacle.
bool  MapPathIsPointClear (const MapPoint & position);
// Locatable on its plane.
bool  MapPathIsPointValid (const MapPoint & position);
// A circle of radius moving along velocity against the path obstacles.
float MapPathCastObstacles (const float start[2], const float velocity[2], float radius, const float limits[4],
                            float obstacleCenter[2], float * obstacleRadius);
// The path data the client built matched the server's checksum.
bool  MapPathIsValid ();
// Shows or hides the path debug model (ARGB colour).
void  MapPathGetStats (u32 color);

//============================================================================
// Water surface: what the environment hands it each frame
//============================================================================
struct MapWater;

struct MapWaterParams {
    float depth;            // subtracted from the wave height to give the level
    float radius;           // of the water mesh; a change rebuilds everything
    float waveAmplitude;
    float perturbScale;
    float perturbStrength;
    float perturbSpeed;
    float patternScale;
    float patternSpeed;
    float fresnel;
    float specular;
    float glintSize;
    float windX, windY;     // scroll direction
    u32   absorptionColor;  // B | G << 8 | R << 16 | A << 24
    u32   surfaceColor;
};

const MapWaterParams * MapWaterGetDefaults ();
// Callers call these only on a change; an empty name is none.
void MapWaterSetTexture (MapWater * water, const wchar_t * name);
void MapWaterSetTexture2 (MapWater * water, const wchar_t * name);
// sunColor: bytes B, G, R, A. *reflect := 1 when the water needs its reflection pass.
void MapWaterUpdate (MapWater * water, float seconds, const float viewPoint[3], const float sunDir[3],
                     const u8 sunColor[4], const MapWaterParams * params, u32 * reflect);

//============================================================================
// Cube-map samples and occluders
//============================================================================
// The cube texture of the sample nearest the point; no reference is added.
// A current map is required.
HGrTexture MapCubeMapFind (const Vec3 & point);
// For kind 1, a new reference to the texture of the map's first sample when
// it may be handed out; null otherwise and without a map.
HGrTexture MapCubeMapGet (u32 kind);
// Occluder planes are not drawn in this build: says so in the log.
void       MapOccludersDebug ();

//============================================================================
// What the props layer reads of the map's visibility
//============================================================================
// The bit grid of a kind (0 seen from the camera, 1 seen beyond the water
// line) at a level: (400 >> level) rows of ((400 >> level) + 31) / 32 words,
// row 0 at the window's north edge.
const u32 * MapVisGetLevelGrid (unsigned kind, unsigned level, const u32 ** end);
// The window's north-west corner in map tiles from the map's north-west corner.
void        MapVisGetWindowOrigin (i32 origin[2]);

//============================================================================
// Path points: what the path build gathers from the map's collision lines
// and the props
//============================================================================
struct MapCollision;
// The point every segment of the path build starts from.
struct PathPoint {
    float x, y, z;
    u32   map;
    u32   flags;      // PATH_POINT_*
    i16   portalId;
    i16   targetMap;
};
static_assert(sizeof(PathPoint) == 24, "a path point is 24 bytes");
enum : u32 {
    PATH_POINT_START    = 0x1,    // a start point; bounds nothing
    PATH_POINT_END_LINE = 0x2,    // no segment to the next point
    PATH_POINT_PORTAL   = 0x4,    // the segment to the next point is a portal
    PATH_POINT_ONEWAY_A = 0x8,
    PATH_POINT_ONEWAY_B = 0x10,
};
// Appends every collision line's vertices as path points of map 0 and both
// ends of each portal edge, as a pair, to portalPoints.
void MapCollisionAppendSegments (const MapCollision * collision, TArray<PathPoint> * points,
                                 TArray<Vec2> * portalPoints);

//============================================================================
// Map queries and layer access: what the game, the agent view and the HUD
// ask of the current map (required unless said otherwise). Altitudes are
// heights: the negated z of the ground.
//============================================================================
typedef void (*PrEffectProc)(HGrTexture texture, u32 key, u32 slot2);

// The height under a position, from the PathEngine mesh when the map has
// one, else from the terrain (a point off the map rectangle is logged and
// moved inside it) and, on a prop's plane, the higher of the terrain and
// that prop layer. altitude and normal are optional.
bool  MapQueryAltitude (const MapPoint & position, float zHint, float * altitude, Vec3 * normal);
// MapQueryAltitude's height; 0 when it failed.
float MapQueryAltitudeOf (const MapPoint & position, float zHint);
// The terrain's height alone; 0 off the terrain.
float MapQueryTerrainAltitude (const Vec2 & point, float zHint);
// The ground's up normal over a circle; (0, 0, -1) on a prop's plane.
void  MapQueryGeometry (const MapPoint & position, float radius, Vec3 * normal);
// The surface code of the ground or prop under a position (footsteps and
// effects): 28, 40, 12 or 0 from a prop model's file flags, the terrain
// tile's code (4 by default) on the ground, 0 off the terrain.
u32   MapQuerySurface (const MapPoint & position);

// The first hit of start + t delta (t up to 25000) on a drawn prop or the
// terrain, the nearer winning; plane 0 for the terrain. False: point
// (0, 0, 0) and plane 0.
bool  MapQueryIntersect (const Vec3 & start, const Vec3 & delta, Vec3 * point, u32 * plane);
// The terrain alone, over start + s (end - start), s up to *param on entry
// (and at most 40,000 lengths).
bool  MapQueryTerrainIntersect (const Vec3 & start, const Vec3 & end, float * param);
// The ground line from start to end draped over the drawn terrain, appended
// to lineVertices (the flat pair at z 0 when it misses); whether its track
// touches the terrain.
bool  MapQueryLine (const Vec2 & start, const Vec2 & end, TArray<Vec3> * lineVertices);
// The nearest prop whose bounds and drawn models meet the ray (a unit
// direction from start) within *dist, which is lowered to the hit.
bool  MapPropPick (const Vec3 & start, const Vec3 & direction, float * dist, u32 * index);
// Whether the line of sight from start to end is blocked; flags are the
// sight classes, and with MAP_SIGHT_TERRAIN the terrain blocks too. *param
// (optional) becomes the fraction of the first contact. Equal ends are
// never blocked.
#define MAP_SIGHT_TERRAIN 0x10u
bool  MapQuerySight (const Vec3 & start, const Vec3 & end, u32 flags, float * param, float radius);
void  MapSightSetEnabled (u32 placementId, u32 state);

// Props by id; an unknown id is ignored.
void            MapPropSetState (u32 propId, u32 state);
void            MapPropPlayAnimation (u32 propId, u32 animation, u32 flags);
void            MapPropSetTransform (u32 propId, const float values[5]);
void            MapPropSetEffect (u32 propId, u32 key, PrEffectProc callback);
// Opens (nonzero) or blocks the path map of a prop's layer; ignored for an
// unknown id or a layer without a path map.
void            MapPropSetBlocking (u32 propId, u32 layer, u32 open);
void            MapPropCycleVisMode ();
// Null until the prop was drawn, and for an index past the props.
const wchar_t * MapPropGetName (u32 index);

// The environment.
void  MapEnvFade (unsigned fromTag, unsigned toTag, float seconds);
// textures: one per firework group (4).
void  MapEnvFireworksStart (const wchar_t * const textures[4], const wchar_t * skyTexture, const wchar_t * sound,
                            i32 palette);
void  MapEnvFireworksStop ();
void  MapEnvSetLightZone (unsigned zone);
u32   MapEnvGetFlag ();
// type 0: the light in force; 1: the map's global light (five words each).
void  MapEnvGetShadowParams (unsigned type, u32 out[5]);
float MapWaterGetLevel ();

//============================================================================
// The frame: update and draw for a view, the loading screen's draw, the map
// preferences, the animation pause and the debug switches. Game context only.
//============================================================================
typedef HandleRec * HGrModel;

// Map preferences: process-wide, not per map.
enum EMapPref {
    MAP_PREF_VIS_DEBUG         = 0,    // 0 or 1
    MAP_PREF_REFLECTIONS       = 1,    // below MAP_PREF_REFLECTIONS_TERM
    MAP_PREF_TEX_QUALITY       = 2,    // below MAP_PREF_TEX_QUALITY_TERM
    MAP_PREF_HIGH_DETAIL       = 3,    // any nonzero value counts as 1
};
#define MAP_PREF_REFLECTIONS_TERM 4
#define MAP_PREF_TEX_QUALITY_TERM 5

// Requires a current map; dir receives the normalised view direction.
void MapUpdate (float seconds, const Vec3 & camera, const Vec3 & target, const Vec3 & up, Vec3 * dir);
// The water's reflection pass, after the update.
void MapCollectModels (float seconds, unsigned extraCount, const HGrModel extra[]);
// Appends the scene to models; clear and clearColor (B, G, R, A) are optional,
// but a clear flag needs its colour.
void MapDraw (float seconds, TArray<HGrModel> * models, TArray<HGrModel> * extra, u32 * clear, u32 * clearColor);
// One whole frame of the view, into the render target or through the
// post-processing; the game view's state is put back afterwards.
void MapDrawLoading (const Vec3 & camera, const Vec3 & target, const Vec3 & up, HGrTexture renderTarget);

unsigned MapPrefGet (unsigned id);
void     MapPrefSet (unsigned id, unsigned value);
void     MapInvalidatePrefs ();

void MapPauseAnimation ();
void MapResumeAnimation ();
void MapTerrainSetUpdate (bool on);
void MapTerrainSetBudget (unsigned budget);
void MapTerrainToggleWireframe ();
void MapToggleVisDebug ();
// Toggles the terrain's picture of the walkable tiles.
void MapDrawDebug ();

// TEST SEAM ONLY: the layer steps of the frame entries, in order, as short
// names; recording starts (or stops) empty.
void                         MapFrameRecordForTest (bool record);
const TArray<const char *> & MapFrameGetStepsForTest ();
// The picture MapDrawDebug last built (RGB 565) and its size.
const u16 *                  MapDrawDebugGetImageForTest (Coord2u * dims);
