// Assert: fatal checks of the program's own invariants, reported in a crash report.
#pragma once

#include "Base/Rtl/Types.h"

// Never returns. The crash reporter (ErrDump) owns the definition.
[[noreturn]] void EdAssertFailed(const char * expression, const char * file, int line);

#define ASSERT(expr) ((expr) ? (void)0 : EdAssertFailed(#expr, __FILE__, __LINE__))

// A failure with a text of its own rather than the expression.
#define ASSERT_TEXT(expr, text) ((expr) ? (void)0 : EdAssertFailed((text), __FILE__, __LINE__))

#define FATAL(text) EdAssertFailed((text), __FILE__, __LINE__)

// The bad-case arm of a switch.
#define DEFAULT_FATAL(var) default: EdAssertFailed("No valid case for switch variable '" #var "'", __FILE__, __LINE__)
