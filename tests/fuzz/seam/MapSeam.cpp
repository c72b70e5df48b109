// MapSeam: what the map's load and download driver reach beyond the fuzz build: the event engine's playback, the map's ray queries and its debug view.
#include "../FuzzUtil.h"

#include "Engine/Event/Event.h"
#include "Engine/Map/MapInt.h"

// The fuzz build records and replays no events.
bool EventIsPlayback () {
    return false;
}

// The sound engine keeps the query to call later; the fuzz build plays no sound that asks it.
bool MapQuerySight (const Vec3 &, const Vec3 &, u32, float *, float) {
    FUZZ_CHECK(!"the fuzz build asks no sight query");
    return false;
}

// The debug view is never drawn, so it holds nothing.
void MapVisDebugRelease () {}
