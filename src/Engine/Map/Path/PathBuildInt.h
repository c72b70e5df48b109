// PathBuildInt: the client's own build of path maps from segments, shared by its files.
#pragma once

#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"

//============================================================================
// Segment BSP
//
// While one path map is built its segments go in one after the other; each
// new segment is cut where it meets the segments before it and clipped to
// the part no earlier collinear segment covers. The BSP lives for the build
// of one map.
//============================================================================
struct PathBsp;

// A cut along the inserted segment: t in [0, 1]; flag 1 when the cut makes
// a new vertex inside another segment, 0 when it lies on an existing end.
struct PathBspCut {
    double t;
    u32    flag;
};

PathBsp * PathBspCreate ();
void      PathBspDestroy (PathBsp * bsp);

// Appends the cuts in ascending t to cuts (emptied by the caller), writes the
// clipped segment to out and stores it. No cuts: the segment lies wholly on
// earlier ones and is not stored. False, with nothing stored, for a segment
// that is not finite or has no length: the build cannot place it.
bool PathBspInsert (PathBsp * bsp, const PathBuildSegment & segment, PathBuildSegment * out, TArray<PathBspCut> * cuts);

// Whether t along the segment last inserted lies inside a stretch that an
// earlier collinear segment covers: the piece around it is already in the map.
bool PathBspCovers (const PathBsp * bsp, double t);

//============================================================================
// Trapezoidal map build
//
// One path map is built from its segments into trapezoids with an X, Y and
// sink node structure for point location, in double precision. Segments run
// from their higher end to their lower end (on equal y from the larger x).
// A failure (input that breaks the structure's invariants) is logged once,
// sets the build's failure flag and stops every later step: a half-built map
// would walk differently from the server's.
//============================================================================
#define PATH_BUILD_EPSILON 0.01

namespace IPath {
namespace IBuild {

// Node types are the path data's own (X_NODE, Y_NODE, SINK_NODE).
enum {
    NODE_REACHABLE  = 0x01,     // sinks reached from a start point
    NODE_REMOVABLE  = 0x02,
    NODE_FLAT_SEEN  = 0x04,
    NODE_NUMBERED   = 0x08,     // written
    NODE_PRUNE_SEEN = 0x10,
    NODE_DECIDED    = 0x20,     // removability known
};

struct QueryNodeContainer;

struct Trapezoid {
    u32                      id;
    u32                      index;
    Trapezoid *              above[2];
    Trapezoid *              below[2];
    u16                      leftDef;
    u16                      rightDef;
    const PathBuildSegment * left;
    const PathBuildSegment * right;
    double                   topLeftX;
    double                   topRightX;
    PathVec2d                top;
    double                   bottomLeftX;
    double                   bottomRightX;
    PathVec2d                bottom;
    QueryNodeContainer *     sink;
    Trapezoid *              prev;      // the build's list of all trapezoids
    Trapezoid *              next;
};

struct QueryNodeContainer {
    u8                   type;
    u8                   flags;
    u32                  id;
    Trapezoid *          sink;          // SINK_NODE
    PathVec2d            point;         // Y_NODE
    PathBuildSegment     segment;       // X_NODE
    QueryNodeContainer * child[2];      // Y: above, below; X: left, right
};

struct TrapezoidTag {
    Trapezoid *    trapezoid;
    TrapezoidTag * next;
};

struct CVertex {
    THashLink link;
    double    x;
    double    y;
    u32       index;
};

enum { SIDE_LEFT = 0, SIDE_RIGHT = 1 };

// The trapezoids on one side of a portal: a tag list while they are
// gathered, then a range of the map's portal trapezoid list.
struct PortalSide {
    u32            count;
    TrapezoidTag * tags;
    TrapezoidTag * tail;
    u32            first;
};

struct PortalDef {
    i16        targetMap;
    i16        portalId;
    u8         sideFlags;
    PortalSide trapezoidList[2];    // SIDE_LEFT: the portal is their right side
};

// A portal's extent in the map it was built in, for the maps built after it.
struct PortalLink {
    THashLink link;
    u32       key;      // portal id | source map << 16
    double    topX, topY;
    double    bottomX, bottomY;
};

} // namespace IBuild
} // namespace IPath

// A portal definition as the assembly makes it, one per portal segment.
struct PathPortalDefIn {
    i16   map;
    i16   targetMap;
    i16   portalId;
    u8    sideFlags;
    float left[2];
};

// The portal links of one bloat, shared by its maps in the order they are built.
struct PathLinkTable {
    THash<IPath::IBuild::PortalLink> links;
    Pool                             pool;

    PathLinkTable ();
    ~PathLinkTable ();
};

// The build of one map; ids of trapezoids and nodes restart at 1 with each.
struct CPathBuild {
    u16                                        map;
    bool                                       failed;
    TArray<PathVec2d>                          startPoints;
    Pool                                       trapezoidPool;
    Pool                                       nodePool;
    Pool                                       tagPool;
    Pool                                       vertexPool;
    IPath::IBuild::Trapezoid *                 first;       // all trapezoids, oldest first
    IPath::IBuild::Trapezoid *                 last;
    THash<IPath::IBuild::CVertex>              vertices;
    IPath::IBuild::QueryNodeContainer *        root;
    TArray<IPath::IBuild::QueryNodeContainer *> stack;
    TArray<IPath::IBuild::QueryNodeContainer *> nodeList;
    TArray<IPath::IBuild::QueryNodeContainer *> deleteQueue;
    Pool                                       m_subsegments;   // pieces: trapezoids and nodes point at them
    unsigned                                   m_subsegmentTerm;
    TArray<PathBspCut>                         cuts;
    TArray<PathVec2d>                          points;
    PathBsp *                                  bsp;
    TArray<IPath::IBuild::PortalDef>           defs;
    TArray<IPath::IBuild::Trapezoid *>         portalTrapezoids;
    PathLinkTable *                            links;
    u32                                        nextTrapezoidId;
    u32                                        nextNodeId;

    CPathBuild ();
};

// Logs the broken invariant once and marks the build failed.
void PathBuildFail (CPathBuild * build, const char * what);
void PathBuildFreeTrapezoid (CPathBuild * build, IPath::IBuild::Trapezoid * trapezoid);
void PathBuildFreeNode (CPathBuild * build, IPath::IBuild::QueryNodeContainer * node);

CPathBuild * PathBuildCreate (u16 map);
void         PathBuildDestroy (CPathBuild * build);
bool         PathBuildFailed (const CPathBuild & build);

// Inserts one segment (start above end); a segment lying wholly on earlier
// ones is skipped. False when the build has failed.
bool PathBuildInsert (CPathBuild * build, const PathBuildSegment & segment);

// Steps 1-3 of a map: every segment in order under progress (cost 0.8), then
// the flat trapezoids removed and what no start point reaches pruned (0.1).
bool PathBuildTrapezoids (CPathBuild * build, const PathBuildSegment * segments, unsigned count,
                          const PathVec2d * startPoints, unsigned startCount, MsProgress * progress);

IPath::IBuild::Trapezoid * PathBuildLocate (const CPathBuild & build, const PathVec2d & point);
IPath::IBuild::Trapezoid * PathBuildSplitAtPoint (CPathBuild * build, const PathVec2d & point, IPath::IBuild::Trapezoid * trapezoid);
void                       PathBuildAddVertex (CPathBuild * build, const PathVec2d & point);
// The vertex a point snaps to, or null.
const IPath::IBuild::CVertex * PathBuildFindVertex (const CPathBuild & build, const PathVec2d & point);

// True when it removed anything.
bool PathBuildRemoveFlat (CPathBuild * build);
// Marks what the start points reach and frees the rest; a map no start point
// reaches fails the build.
void PathBuildPrune (CPathBuild * build, const PathVec2d * startPoints, unsigned startCount);

// The build's trapezoids in creation order, and its vertices in insertion order.
IPath::IBuild::Trapezoid * PathBuildFirstTrapezoid (const CPathBuild & build);
const IPath::IBuild::CVertex * PathBuildFirstVertex (const CPathBuild & build);
const IPath::IBuild::CVertex * PathBuildNextVertex (const CPathBuild & build, const IPath::IBuild::CVertex * vertex);

//============================================================================
// Portals and writing of one map
//============================================================================
// Splits the map's portal trapezoids to the extent of their partners in the
// maps built before it (every map but map 0).
void PathBuildPairPortals (CPathBuild * build);
// The definitions' trapezoid lists, collected into the map's portal list;
// portals to later maps enter the link table.
void PathBuildPortalLists (CPathBuild * build, const PathPortalDefIn * defs, unsigned defCount);
// Little-endian fields and Bloated sections of the path chunk as written.
void     PathPutU8 (TArray<u8> * out, u32 value);
void     PathPutU16 (TArray<u8> * out, u32 value);
void     PathPutU32 (TArray<u8> * out, u32 value);
unsigned PathOpenSection (unsigned tag, TArray<u8> * out);
void     PathCloseSection (unsigned at, TArray<u8> * out);

// Appends the map's ten sections; false (logged) for bounds or nodes that
// cannot be written.
bool PathBuildWrite (CPathBuild * build, TArray<u8> * out);

// Builds one map (segments, definitions and start points of that map only)
// and appends its sections to out.
bool PathBuildMap (u16 mapIndex, const PathBuildSegment * segments, unsigned segmentCount, const PathPortalDefIn * defs,
                   unsigned defCount, const PathVec2d * startPoints, unsigned startCount, MsProgress * progress,
                   PathLinkTable * links, TArray<u8> * out);

// A start point of the Stripped chunk as the path maps keep it: rounded,
// divided by 4 toward zero, held in 16 bits, multiplied back.
double PathQuantiseStart (float value);
