// PathInt: the run-time records of the path layer (path maps, trapezoids, location nodes, portals), shared by its files.
#pragma once

#include "Engine/Map/Map.h"
#include "Engine/Map/Path/Path.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Base/Services/IdCache.h"
#include "Engine/Gr/GrModel.h"

struct MsProgress;

//============================================================================
// Stored layout of the Bloated path chunk
//============================================================================
#define PATH_MAGIC                  0xEEFE704Cu
#define PATH_VERSION                12u
// A sequence the server's quick save writes; such a chunk is never a map's.
#define PATH_SEQUENCE_FAST_SAVE     0xFFFFFFFFu
#define PATH_HEADER_BYTES           12u

enum EPathTag {
    PATH_TAG_MAP_HEADER   = 0,
    PATH_TAG_VERTICES     = 1,
    PATH_TAG_TRAPEZOIDS   = 2,
    PATH_TAG_ROOT         = 3,
    PATH_TAG_X_NODES      = 4,
    PATH_TAG_Y_NODES      = 5,
    PATH_TAG_SINKS        = 6,
    PATH_TAG_START_POINTS = 7,      // the chunk's start points
    PATH_TAG_MAPS         = 8,
    PATH_TAG_PORTALS      = 9,
    PATH_TAG_PORTAL_LIST  = 10,
    PATH_TAG_MAP_STARTS   = 11,     // one path map's start points
    PATH_TAG_PROPS        = 12,
    PATH_TAG_OBSTACLES    = 13,
    PATH_TAG_CHECK        = 14,
    PATH_TAG_END          = 255,
};

// Bytes per stored record of the sections of one path map.
#define PATH_MAP_HEADER_BYTES     32u
#define PATH_STORED_POINT_BYTES   8u
#define PATH_STORED_TRAP_BYTES    44u
#define PATH_STORED_XNODE_BYTES   16u
#define PATH_STORED_YNODE_BYTES   12u
#define PATH_STORED_SINK_BYTES    4u
#define PATH_STORED_LIST_BYTES    4u
#define PATH_STORED_PORTAL_BYTES  9u
// The map start-point section's length field counts 16 bytes a point,
// though each point stores 8.
#define PATH_MAP_STARTS_LENGTH_PER_POINT 16u

// A stored node reference: -1 none, then X nodes, Y nodes and sinks by range.
#define PATH_NO_NODE             0xFFFFFFFFu
#define FIRST_X_NODE_INDEX       0x00000000u
#define FIRST_Y_NODE_INDEX       0x40000000u
#define FIRST_SINK_NODE_INDEX    0x80000000u

#define PATH_NO_TRAPEZOID        (-1)
#define PATH_NO_PORTAL           0xFFFFu

// Portal flags: the half is closed for the route search.
#define PATH_PORTAL_FLAG_CLOSED  0x4u

// Per-map flags of the path state.
#define PATH_MAP_FLAG_BLOCKED    0x1u

//============================================================================
// Run-time records
//============================================================================
struct PathTrapezoid;

enum EPathNodeType : u32 {
    X_NODE    = 0,
    Y_NODE    = 1,
    SINK_NODE = 2,
};

// The head every location node begins with; ids are unique over all maps of
// a chunk and start at 1 (the node cache treats 0 as empty).
struct PathNodeBase {
    u32 type;       // EPathNodeType
    u32 id;
};

// A segment of a wall, from its higher end to its lower end: points with a
// positive cross product lie right of it.
struct PathXNode : PathNodeBase {
    float          startX, startY;
    float          dirX, dirY;      // end - start
    PathNodeBase * left;
    PathNodeBase * right;
};

// A vertex: points above its y (or on it and right of its x) go above.
struct PathYNode : PathNodeBase {
    float          x, y;
    PathNodeBase * above;
    PathNodeBase * below;
};

struct PathSinkNode : PathNodeBase {
    PathTrapezoid * trapezoid;
};

// Top y is the larger y. The left side runs from (topLeftX, topY) to
// (bottomLeftX, bottomY), the right side from (topRightX, topY) to
// (bottomRightX, bottomY).
struct PathTrapezoid {
    u32             id;             // unique over all maps, numbered in import order
    PathTrapezoid * above[2];       // neighbours across the top edge, or null
    PathTrapezoid * below[2];       // neighbours across the bottom edge, or null
    u16             portalLeft;     // portal index of this map, PATH_NO_PORTAL none
    u16             portalRight;
    float           topLeftX, topRightX, topY;
    float           bottomLeftX, bottomRightX, bottomY;
};

// One half of a portal; its pair is the matching half in the other map.
struct PathPortal {
    i16               map;          // this map's index
    i16               otherMap;     // the target map
    u8                flags;        // PATH_PORTAL_FLAG_*
    PathPortal *      pair;         // null when the other half is missing
    u32               trapezoidCount;
    PathTrapezoid **  trapezoids;   // into the map's portal list: this map's trapezoids on the portal
};

struct PathMap {
    i32               propIndex       = -1;   // the owning prop; -1 for the ground and for maps no prop names
    i32               propLayer       = -1;   // the map's layer within its prop; -1 likewise
    void *            block           = nullptr;  // every array below but the vertices
    u32               startPointCount = 0;
    Vec2 *            startPoints     = nullptr;
    u32               trapezoidCount  = 0;
    PathTrapezoid *   trapezoids      = nullptr;
    u32               sinkNodeCount   = 0;
    PathSinkNode *    sinks           = nullptr;
    u32               xNodeCount      = 0;
    PathXNode *       xNodes          = nullptr;
    u32               yNodeCount      = 0;
    PathYNode *       yNodes          = nullptr;
    u32               portalListCount = 0;
    PathTrapezoid **  portalList      = nullptr;
    u32               portalCount     = 0;
    PathPortal *      portals         = nullptr;
    PathNodeBase *    root            = nullptr;  // null when the map has no node of the root's kind
    TArray<Vec2>      vertices;                   // only while the map's sections are read
};

// The prop layer table: which path map is layer `propLayer` of prop `propIndex`.
struct PathPropEntry {
    u32       key;                  // propIndex << 16 | propLayer
    u32       mapIndex;
    THashLink link;

    u32 GetValue () const { return key; }   // found with HashFindDword
};
#define PATH_PROP_KEY(propIndex, propLayer) (((u32)(propIndex) << 16) | (u32)(u16)(propLayer))

// Shared, read-only after the import; owned by the path state.
class PathStaticData : public CRefObj {
public:
    PathStaticData ();
    ~PathStaticData () override;

    u32                      guid[4];
    TArray<PathMap>          map;
    PathObstacleGrid         obstacles;
    PathPropEntry *          propEntries;     // one allocation: entries never move while hashed
    u32                      propEntryCount;
    HASH_DECL(PathPropEntry, link) propTable;
    TArray<Vec2>             startPoints;     // only for a path made from start points
    u32                      totalTrapezoidCount;
    u32                      mismatch;        // the bloat's checksum differed from the server's
};

namespace IPath {

// Where a search's node sits in the open queue. Larger priorities come first.
struct PathPriority {
    void *   queue;         // null when not queued
    unsigned index;         // heap position
    float    priority;      // -f: f is g plus the estimate to the goal
};

// One per trapezoid reached by the running search, from the state's node pool.
struct PathNode {
    u32          closed;    // 1 once taken from the queue
    float        g;         // walked length from the start to point
    PathPriority link;
    MapPoint     point;     // where the route enters the trapezoid; hint is the trapezoid id + 1
    PathNode *   parent;    // after a successful search: the next node toward the goal
};

// The open queue: a heap of nodes, largest priority on top.
struct PathNodeQueue {
    TArray<PathNode *> heap;

    PathNodeQueue () : heap(64) {}
};

// A portal the running string pull crossed.
struct PathCrossingRecord {
    float           originX, originY;
    float           vectorX, vectorY;
    u32             plane;      // the plane entered
    PathTrapezoid * trapezoid;  // the trapezoid entered
};

} // namespace IPath

// One per loaded map: the map's `path` layer.
struct PathState {
    PathStaticData *                 staticData;
    TArray<u32>                      mapFlags;      // PATH_MAP_FLAG_*, one per path map
    TArray<IPath::PathNode *>        nodeTable;     // by trapezoid id; all null between searches
    IdCache                          nodeCache;     // ids of nodes a buffered location visited
    IPath::PathNodeQueue             openQueue;
    Pool                             nodePool;      // IPath::PathNode blocks
    TArray<IPath::PathNode *>        nodeList;      // every node the running search made
    TArray<IPath::PathCrossingRecord> crossings;    // of the running string pull
    TArray<const PathNodeBase *>     workStack;     // of the point-location walks
    HGrModel                         debugModel;    // null when none

    PathState () : nodeList(64), crossings(10), workStack(64), debugModel(nullptr) {}
};

//============================================================================
// Building the records (the import, and the tests' in-memory maps)
//============================================================================
// Counts of one path map, as its header section stores them.
struct PathMapCounts {
    u32 startPointCount;
    u32 vertexCount;
    u32 trapezoidCount;
    u32 xNodeCount;
    u32 yNodeCount;
    u32 sinkNodeCount;
    u32 portalCount;
    u32 portalListCount;
};

// The node cache's capacity.
#define PATH_NODE_CACHE_IDS 512

// A state over empty static data (GUID copied, no maps, prop table of 8 slots).
PathState * PathStateCreate (const u32 (&guid)[4]);
// Sizes the per-map flags and the node table (both zeroed) after the maps are
// in, and prepares the node cache.
void        PathStateInit (PathState * path);

// Allocates the map's one block for the counts (zero-filled) and sizes its
// vertex array; propIndex and propLayer start at -1. False, with nothing
// allocated, when the block would not fit in memory's 32-bit sizes.
bool PathMapAllocate (PathMap * pathMap, const PathMapCounts & counts);
// Frees the block and the vertices.
void PathMapFree (PathMap * pathMap);

// The node a stored reference names, or null for PATH_NO_NODE; false when
// the index lies beyond its kind's records.
bool PathNodeFromIndex (const PathMap & pathMap, u32 index, PathNodeBase ** node);

// The hint of a MapPoint holds the trapezoid id + 1; 0 is none.
inline u32 PathHintFromTrapezoid (const PathTrapezoid * trapezoid) {
    return trapezoid ? trapezoid->id + 1 : 0;
}

//============================================================================
// Point location, route search and string pulling
//============================================================================
// The trapezoid a map point's hint names on its plane; null for hint 0, a
// plane beyond the maps or an id that is not one of that map's trapezoids.
PathTrapezoid * PathTrapezoidFromHint (const PathState * path, u32 plane, u32 hint);

// The trapezoid containing the point on its plane, or null (also for a plane
// beyond the maps and a non-finite point).
PathTrapezoid * FindTrapezoid (PathState * path, const MapPoint & point);
// The containing trapezoid, else the nearest one closer than 50 units, or null.
PathTrapezoid * FindBufferTrapezoid (PathState * path, const MapPoint & point);
// The exact location, else the buffered one with the point moved onto that
// trapezoid; out gets the (moved) point, the input plane and the trapezoid as hint.
PathTrapezoid * PathLocatePoint (PathState * path, const MapPoint & point, MapPoint * out);
// 0 inside, else the squared distance to the nearest of the four edges.
float PathTrapezoidDistanceSq (const MapPoint & point, const PathTrapezoid & trapezoid);
// Strictly between the level lines, on or inside the sides.
bool  PathPointInTrapezoid (const MapPoint & point, const PathTrapezoid & trapezoid);

// The stretch U (upper) .. L (lower) shared by a side of t and a trapezoid n
// of the other map behind t's left (leftSide) or right portal.
void  PathPortalStretch (const PathTrapezoid & t, const PathTrapezoid & n, bool leftSide, Vec2 * upper,
                         Vec2 * lower);
// Where the route from p toward goal crosses the level edge y between lo and
// hi (its x), and the portal stretch u..l (the point).
float PathCrossEdge (const MapPoint & p, const MapPoint & goal, float y, float lo, float hi);
Vec2  PathCrossStretch (const Vec2 & u, const Vec2 & l, const MapPoint & p, const MapPoint & goal);
// The cross product a x b, or 0 when the two are near parallel or one is zero.
float PathCrossTolerant (const Vec2 & a, const Vec2 & b);

// The way points from start to goal, at most maxCount (nonzero); the start
// itself is never written. The route's walked length stays below limit.
// True when they lead to the goal's position; false when there is no route,
// though the straight walk toward the goal may have written points.
bool PathSearch (PathState * path, const MapPoint & start, const MapPoint & goal, float limit, unsigned maxCount,
                 unsigned * count, MapPoint * wayPoints);
// Pulls the corridor that the search linked (each node's parent naming the
// next) from start to target into way points.
void PathFind (PathState * path, const MapPoint & start, const MapPoint & target, unsigned maxCount,
               unsigned * count, MapPoint * wayPoints);

//============================================================================
// Walking along a direction (PathWalk.cpp, PathSlide.cpp)
//============================================================================
// The direct flag of a walk: stop at the first wall, or slide along walls.
#define PATH_WALK_SLIDE  false
#define PATH_WALK_DIRECT true

// Moves start along direction (unit length) for length over the walkable
// trapezoids, through level edges and the portals of maps that are switched
// on, and writes the way points of the walk (not the start; the last one is
// where the walk ended) into wayPoints. A direct walk stops at the first
// wall, any other slides along walls until the length is used up or it makes
// no progress. False, with count 0, when the walk fails; a start on no
// trapezoid walks nowhere and succeeds with count 0.
bool PathDirWalk (PathState * path, const MapPoint & start, const Vec2 & direction, float length, bool direct,
                  unsigned maxCount, unsigned * count, MapPoint * wayPoints);

// The overlap [*overlapLeft, *overlapRight] of a level edge with the facing
// edge of its neighbour; edges more than 0.01 apart in y are logged against
// the walk.
struct PathDirWalker;
void PathEdgeOverlap (const PathDirWalker & walker, float left, float right, float y, float otherLeft,
                      float otherRight, float otherY, float * overlapLeft, float * overlapRight);

// Trapezoid edges of the walker, clockwise for y growing upward: top from
// left to right, right side from top to bottom, bottom from right to left,
// left side from bottom to top. One leaves through an edge into the next
// trapezoid's opposite edge.
enum EPathEdge : u32 {
    PATH_EDGE_TOP    = 0,
    PATH_EDGE_RIGHT  = 1,
    PATH_EDGE_BOTTOM = 2,
    PATH_EDGE_LEFT   = 3,
};
#define PATH_DIR_EDGES     4u
#define PATH_DIR_EDGE_NONE 4u
// Crossings of one trace, slides of one walk and walls of one slide.
#define PATH_DIR_LIMIT     500u

struct PathDirEdge {
    Vec2 origin;
    Vec2 vector;
};

// The wall that stopped the walker or that it slides along.
struct PathDirWall {
    u32             sense;          // 1: slides toward start, 0: toward end
    Vec2            start;
    Vec2            end;
    Vec2            vector;         // end - start
    u32             edge;           // EPathEdge of trapezoid
    u32             map;            // the plane
    PathTrapezoid * trapezoid;
};

// One walk; lives on the stack and writes straight into the caller's array.
struct PathDirWalker {
    PathDirWall     wall;
    float           remaining;      // length still to walk
    Vec2            dir;
    PathDirEdge     edges[PATH_DIR_EDGES];  // of m_trapezoid
    u32             lastExit;       // PATH_DIR_EDGE_NONE at the start of a trace
    u32             plane;
    PathState *     m_path;
    MapPoint *      begin;
    MapPoint *      write;
    MapPoint *      end;
    MapPoint        start;          // the caller's, for the messages
    Vec2            pos;
    PathTrapezoid * m_trapezoid;
};

// Shared by the walk and the slide.
void PathDirLoadEdges (PathDirWalker * walker);
void PathDirEmit (PathDirWalker * walker);
const PathPortal * PathDirOpenPortal (const PathState & path, u32 plane, u16 portalIndex, bool leftSide);
bool PathDirSlide (PathDirWalker * walker);
// The walk's own messages, the limit one once per run; none during playback.
void PathDirLogWalk (const PathDirWalker & walker);
void PathDirLogLimit (const PathDirWalker & walker, int limit);
// Lets a test see the once-per-run limit message again.
void PathDirResetLimitLogForTest ();

//============================================================================
// Terrain flood
//
// Path map 0's walls are the outline of the terrain a character can reach
// from the map's start points: the height grid's triangles are classed by
// slope, flooded from the start points, and the reached ground's outline is
// traced and simplified into polygons whose edges become map 0's segments.
//============================================================================
struct PathVec2d {
    double x, y;
};

// A segment of a path map as the trapezoid build takes it: start has the
// larger y (on equal y the larger x); vector = end - start, never zero.
struct PathBuildSegment {
    PathVec2d start;
    PathVec2d end;
    PathVec2d vector;
    u16       map;
    u16       def;      // portal definition it bounds, PATH_SEGMENT_NO_DEF for none
};
#define PATH_SEGMENT_NO_DEF 0xFFFFu

// Heights: dims.x by dims.y terrain heights (z values, 96 units apart) row by
// row from the top row, the first at origin (the map's left x and top y).
// formatLevel is the top byte of the map parameters' flags word, levelGround
// its bit 0 (ground at or below level 0 is walkable whatever its slope).
// portalPoints come in pairs, each pair a portal line that stays walkable.
// Appends map 0's segments to segments in a fixed shuffled order. False, with
// nothing appended, for an odd portal point count or a height grid that
// cannot be flooded.
bool PathFlood (unsigned formatLevel, const Coord2u & dims, const float * heights, const Vec2 & origin,
                bool levelGround, const Vec2 * startPoints, unsigned startCount, const Vec2 * portalPoints,
                unsigned portalCount, TArray<PathBuildSegment> * segments);

// The tile map of the debug view: tileDims.x by tileDims.y bytes row by row
// from the top, tile (0, 0) at origin (the map's left x and top y). Sets to 0
// every tile a trapezoid of map 0 covers; parts of trapezoids beyond the tile
// map are left out. The path must have path maps.
void PathTileCoverage (const PathState & path, const Vec2 & origin, const Coord2u & tileDims, u8 * tiles);

//============================================================================
// Path layer interface: the debug view's walls
//============================================================================
struct PathDebugSegment {
    Vec2 p, q;
};
// The wall segments of a path map, trapezoid by trapezoid: sides without a
// portal, open top and bottom edges, and the parts of top lines that the
// neighbours above do not share.
void PathCollectTrapezoidEdges (const PathMap & pathMap, TArray<PathDebugSegment> * out);
