// GrMatConst: the registry of named material constants, one id per name for the whole run.
#pragma once

#include "Base/Rtl/Types.h"

// The id of the constant with exactly that name (case counts), made on first
// sight; ids count up from 0 and are never reused. A known name asked with
// another register count logs the conflict and keeps the smaller count.
u32 GrMatConstLookup (const char * name, u32 registerCount);
// A constant of one register.
u32 GrMatConstRegister (const char * name);
// The name of a constant, "" for an id nobody was given.
const char * GrConstGetName (u32 id);

// The value a draw item gives constant id: its own list's entry ({u32 id, float[4]} records sorted by
// id), else the device-wide constant when the device has that many, else null.
const float * GrMatConstItemValue (const void * itemList, u32 itemCount, u32 id, u32 deviceCount,
                                   const float (*deviceConstants)[4]);
