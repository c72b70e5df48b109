// PathPending: the other path files' entries this layer calls, until those files land (deleted at merge).
#pragma once

#include "Engine/Map/Path/PathInt.h"

const PathTrapezoid * PathLocatePoint (PathState * path, const MapPoint & point, MapPoint * out);
void PathSearch (PathState * path, const MapPoint & start, const MapPoint & goal, float limit, unsigned maxCount,
                 unsigned * count, MapPoint * points);
bool PathDirWalk (PathState * path, const MapPoint & start, const Vec2 & direction, float length, bool direct,
                  unsigned maxCount, unsigned * count, MapPoint * points);
