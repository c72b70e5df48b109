// PathPending: the route search this layer calls, until its file lands (deleted at merge).
#pragma once

#include "Engine/Map/Path/PathInt.h"

void PathSearch (PathState * path, const MapPoint & start, const MapPoint & goal, float limit, unsigned maxCount,
                 unsigned * count, MapPoint * points);
