// PathBuildSegments: build segments for the path build's tests.
#pragma once

#include "Engine/Map/Path/PathBuildInt.h"

inline PathBuildSegment PathSeg (double x0, double y0, double x1, double y1, u16 def = PATH_SEGMENT_NO_DEF, u16 map = 0) {
    PathBuildSegment s = {};
    s.start            = { x0, y0 };
    s.end              = { x1, y1 };
    s.vector           = { x1 - x0, y1 - y0 };
    s.map              = map;
    s.def              = def;
    return s;
}
