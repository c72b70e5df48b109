// Product: the identity constants of the program.
#pragma once

#include "Base/Rtl/Types.h"

// The program's full title, spelled once: the device window's caption, which
// the single-instance rule looks for, and the last embedded text. ASCII, so
// its wide form has the same characters.
constexpr char PRODUCT_TITLE[] = "Valdren Ascendant";

const wchar_t * ProductGetName ();
const wchar_t * ProductGetTag ();
const wchar_t * ProductGetShortNameW ();
const char *    ProductGetShortNameA ();
unsigned        ProgramGetId ();
unsigned        ProgramGetBuild ();
