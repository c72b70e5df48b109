// TrnMatBuiltin: the terrain's built-in material data and programs (a table written by scripts/trnmat).
#pragma once

#include "Base/Rtl/Types.h"

// Material data (material file bytes), each with its alternate form.
enum TrnMatData {
    TRN_MAT_DATA_HI,              // atlas x3, light map
    TRN_MAT_DATA_LO,              // chunk texture, light map
    TRN_MAT_DATA_HI_SHINY_NORMAL, // atlas x3, light map, normal map, cube map
    TRN_MAT_DATA_LO_SHINY_NORMAL, // chunk texture, light map, normal map, cube map
    TRN_MAT_DATA_HI_SHINY,        // atlas x3, light map, cube map
    TRN_MAT_DATA_LO_SHINY,        // chunk texture, light map, cube map
    TRN_MAT_DATA_HI_MODE4,        // atlas x3, light map; second pass of constant grey
    TRN_MAT_DATA_LO_MODE4,        // chunk texture, light map; the same
    TRN_MAT_DATAS
};

// Programs: pixel programs, then vertex programs.
enum TrnMatProgram {
    TRN_MAT_PS_HI,                // atlas x3 and light map
    TRN_MAT_PS_LO,                // chunk texture and light map
    TRN_MAT_PS_SHINE_NORMAL,      // the shine pass with the normal map
    TRN_MAT_PS_SHINE,             // the shine pass without it
    TRN_MAT_VS_SHINE_NORMAL,
    TRN_MAT_VS_SHINE,
    TRN_MAT_PROGRAMS
};

const void * TrnMatBuiltinData (u32 which, bool alt, u32 * bytes);
const void * TrnMatBuiltinProgram (u32 which, u32 * bytes);
// The programs' constant names, bound to registers 0.. in this order.
const char * const * TrnMatBuiltinConstants (u32 * count);
