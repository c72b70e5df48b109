// PeInt: the PathEngine object, shared by the wrapper's own files.
#pragma once

#include "Engine/Map/PathEngine/PathEngine.h"
#include "Engine/Map/PathEngine/PeSdk.h"

// Logs the library's errors.
class PeErrorHandler : public iPeErrorHandler {
public:
    ~PeErrorHandler () override {}
    int Handle (const char * type, const char * message, const char * const * attributes) override;
};

struct PeMesh {
    iPeInterface *   sdk;
    iPeMesh *        mesh;
    iPeShape *       shape;
    PeErrorHandler * handler;
    void *           library;   // the module handle of the library
    void *           proc;      // its export 1
};

// The contact moved one unit to the free side of the wall line {x0, y0, x1,
// y1} when it is not strictly on the side of free (a point the walk came
// from): along x for walls steeper than 45 degrees, else along y.
void PeNudge (const i32 line[4], const Vec2 & free, i32 contact[2]);

//============================================================================
// TEST SEAM ONLY
//============================================================================
// An object over an interface the test made, as though the library had
// returned it; PeDestroy deletes neither the interface nor the handler's
// user, only what the object made.
PeMesh * PeCreateWithInterfaceForTest (iPeInterface * sdk);
