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

int ModelFileDecompress (u32 fileId, unsigned bytes, const void * data, void ** slice) {
    // LEAST STAND-IN: the model file expander does not exist yet; success
    // with nothing stored leaves the model as it was received, to be
    // expanded on its first load once the loader exists.
    if (slice)
        *slice = nullptr;
    return 1;
}
