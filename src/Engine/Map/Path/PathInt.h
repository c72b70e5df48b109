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
