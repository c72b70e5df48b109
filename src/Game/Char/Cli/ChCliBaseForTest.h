// ChCliBaseForTest: the character base object's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Char/Cli/ChCliBase.h"

// TEST SEAM ONLY -- the product sends on the game connection (GcGetGameConn).
// The turning messages go to the procedure instead, as the record the
// connection would encode; null puts the connection back.
typedef void (*CharCliBaseSendProc)(unsigned bytes, const void * record);
void CharCliBaseSetSendForTest (CharCliBaseSendProc proc);

// TEST SEAM ONLY -- the product asks the current map (MapPathTrace,
// MapPathTraceTo, MapPathDistance). Scripted walks in their place; a null
// entry (or a null table) asks the map again.
struct CharCliBaseWalk {
    void  (*trace)(const MapPoint & start, const float movement[2], unsigned maxCount, unsigned * count,
                   MapPoint * knots);
    void  (*traceTo)(const MapPoint & start, const MapPoint & target, unsigned maxCount, unsigned * count,
                     MapPoint * knots);
    float (*distance)(const MapPoint & a, const MapPoint & b);
};
void CharCliBaseSetWalkForTest (const CharCliBaseWalk * walk);
