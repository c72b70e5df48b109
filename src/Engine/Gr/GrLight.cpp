// GrLight: light states and light zones that models are lit by, and the collector that fits submodels' lights into draw batches.
#include "Engine/Gr/GrLight.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrInt.h"

// LEAST STAND-IN: there are no lights yet. Every light state and zone is
// empty, the ambient colour is black and every submodel fits any batch with
// light mask 0.

class CGrLightZone : public CGrLightState {
};

static GrLightCollectProc s_collectForTest;

void GrLightStateAddRef (CGrLightState * state) {
    ASSERT(state);
    ++state->m_refCount;
}

void GrLightStateRelease (CGrLightState * state) {
    ASSERT(state);
    i32 prevCount = state->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete state;
}

CGrLightState * GrLightGetCurrentState () {
    static CGrLightState * s_current;
    if (!s_current) {
        s_current = new CGrLightState;
        GrLightStateAddRef(s_current);    // the module's own, for the whole process
    }
    GrLightStateAddRef(s_current);
    return s_current;
}

CGrLightState * GrLightStateCopy (CGrLightState * state) {
    ASSERT(state);
    CGrLightState * copy = new CGrLightState;
    GrLightStateAddRef(copy);
    return copy;
}

HGrLightZone GrLightZoneCreate () {
    return HandleCreate(new CGrLightZone, "HGrLightZone", GR_LIGHT_ZONE_KEY, nullptr, nullptr);
}

void GrLightZoneClose (HGrLightZone zone) {
    HandleClose(zone);
}

CGrLightState * IGrLightZoneFromHandle (HGrLightZone zone) {
    CGrLightState * zonePtr = (CGrLightState *)HandleGetObject(zone, GR_LIGHT_ZONE_KEY);
    ASSERT(zonePtr);
    return zonePtr;
}

bool GrLightCollect (u32, CGrLightState *, CGrLightState *, const GrBound * bound, u32, u32 * lightMask,
                     GrLightBatch * batch, u32 * flag) {
    *lightMask = 0;
    *flag      = 0;
    if (s_collectForTest && !s_collectForTest(bound, batch))
        return false;
    ++batch->submodels;
    return true;
}

u32 GrLightGetAmbient () {
    return 0;
}

void GrLightSetCollectorForTest (GrLightCollectProc proc) {
    s_collectForTest = proc;
}

void GrLightEndSubFrame () {
}

void GrLightEndFrame () {
}
