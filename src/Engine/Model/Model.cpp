// Model: the model system's start-up flag and the nesting counters that model loading consults.
// LEAST STAND-IN: counters with no models behind them; the model system loads, updates and releases models.
#include "Engine/Model/Model.h"

#include "Base/Rtl/Assert.h"

static int s_nestCounter;
static int s_nestSyncLoad;
static u32 s_startFlag;

void ModelNestCounter (int delta) {
    ASSERT(delta == 1 || delta == -1);
    s_nestCounter += delta;
}

void ModelNestSyncLoad (int delta) {
    ASSERT(delta == 1 || delta == -1);
    s_nestSyncLoad += delta;
}

int ModelGetNestCounter () {
    return s_nestCounter;
}

int ModelGetNestSyncLoad () {
    return s_nestSyncLoad;
}

void ModelSetStartFlag (u32 value) {
    s_startFlag = value;
}

u32 ModelGetStartFlag () {
    return s_startFlag;
}

void ModelShutdown () {
    // No model is loaded yet, so there is nothing pending to finish or release.
}
