// TrnMatBuiltin: the terrain's built-in material data and programs.
// LEAST STAND-IN: scripts/trnmat writes the real table over this file;
// until then every entry is empty and the materials fall to their layer
// variants.
#include "Engine/Map/Terrain/TrnMatBuiltin.h"

#include "Base/Rtl/Assert.h"

static const char * const s_constants[] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldT0",
    "grWorldT1",         "grWorldT2",         "trnShinyHeight",    "trnShinyStep",      "grZhot",
    "trnShinyStrength",  "grCamera",          "trnShinyScale",     "trnConst0",         "trnNScale",
};

const void * TrnMatBuiltinData (u32 which, bool alt, u32 * bytes) {
    ASSERT(which < TRN_MAT_DATAS);
    *bytes = 0;
    return nullptr;
}

const void * TrnMatBuiltinProgram (u32 which, u32 * bytes) {
    ASSERT(which < TRN_MAT_PROGRAMS);
    *bytes = 0;
    return nullptr;
}

const char * const * TrnMatBuiltinConstants (u32 * count) {
    *count = (u32)arrsize(s_constants);
    return s_constants;
}
