// TrnTexQualityLeast: the texture quality the texturing keeps.
// LEAST STAND-IN: the texturing's own state replaces this file; it also sets its materials' stage flags.
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnTexMat.h"

#include "Base/Rtl/Assert.h"

void TrnTexSetQuality (TrnTexState * state, unsigned quality) {
    ASSERT(state);
    state->quality = quality;
    TrnTexSetStageFlags(quality);
}
