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

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// Called with each Direct3D object the binding makes; the binding keeps what it returns (a wrapper that
// took over the object's reference, or the object itself). Null: the object as made.
typedef IDirect3D9 * (*Dx9BindWrapProc)(IDirect3D9 * d3d);
void     Dx9BindSetWrapForTest (Dx9BindWrapProc wrap);
// The same for each DXGI factory the binding makes.
struct IDXGIFactory;
typedef IDXGIFactory * (*Dx9BindWrapDxgiProc)(IDXGIFactory * factory);
void     Dx9BindSetDxgiWrapForTest (Dx9BindWrapDxgiProc wrap);
// Bindings made from now on find no dxgi.dll (true), or look for it again (false).
void     Dx9BindSetNoDxgiForTest (bool missing);
// References the devices hold on the binding, and whether it is bound.
unsigned Dx9BindGetRefCountForTest ();
bool     Dx9BindIsBoundForTest ();
