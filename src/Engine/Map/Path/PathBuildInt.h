// PathBuildInt: the client's own build of path maps from segments, shared by its files.
#pragma once

#include "Engine/Map/Path/PathInt.h"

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
