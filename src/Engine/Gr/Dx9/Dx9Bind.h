// Dx9Bind: the one Direct3D 9 binding the back-end's devices share, and the check of Direct3D results.
#pragma once

#include "Base/Rtl/Types.h"

struct IDirect3D9;

// The Direct3D object, binding first when there is none; takes no reference. Null when binding fails.
IDirect3D9 * Dx9BindGet ();
// Binds when needed and counts one reference even when binding failed, so that the
// release that always follows stays balanced; returns whether Direct3D is bound.
bool         Dx9BindAcquire ();
// Drops one reference; the last one unbinds.
void         Dx9BindRelease ();

// The fatal end of a Direct3D call whose failure the back-end does not handle.
[[noreturn]] void Dx9AssertResult (long result, const char * file, int line);

// Checks the result of a Direct3D call at the caller's file and line; the call is made once.
inline void Dx9CheckResult (long result, const char * file, int line) {
    if (result < 0)
        Dx9AssertResult(result, file, line);
}
#define DX9_ASSERT_RESULT(result) Dx9CheckResult((result), __FILE__, __LINE__)
