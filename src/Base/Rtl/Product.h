// Product: the identity constants of the program.
#pragma once

#include "Base/Rtl/Types.h"

const wchar_t * ProductGetName ();
const wchar_t * ProductGetTag ();
const wchar_t * ProductGetShortNameW ();
const char *    ProductGetShortNameA ();
unsigned        ProgramGetId ();
unsigned        ProgramGetBuild ();
