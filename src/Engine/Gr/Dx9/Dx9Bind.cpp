// Dx9Bind: the one Direct3D 9 binding the back-end's devices share, and the check of Direct3D results.
// LEAST STAND-IN: loads d3d9.dll and makes the Direct3D object, nothing more: no adapter table, no video
// memory sources, no exception guard.
#include "Engine/Gr/Dx9/Dx9Bind.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

#include <windows.h>
#include <d3d9.h>

typedef IDirect3D9 * (WINAPI * Direct3DCreate9Proc)(UINT sdkVersion);

struct DxBinding {
    IDirect3D9 * d3d;
    HMODULE      d3dModule;
    u32          refCount;
};

static DxBinding s_bind;

static bool Bind () {
    if (!s_bind.d3dModule)
        s_bind.d3dModule = LoadLibraryA("d3d9.dll");
    if (!s_bind.d3dModule)
        return false;
    if (!s_bind.d3d) {
        Direct3DCreate9Proc create = (Direct3DCreate9Proc)(void *)GetProcAddress(s_bind.d3dModule, "Direct3DCreate9");
        if (!create)
            return false;
        s_bind.d3d = create(32);
        if (!s_bind.d3d)
            return false;
    }
    return true;
}

static void Unbind () {
    if (s_bind.d3d)
        s_bind.d3d->Release();
    s_bind.d3d = nullptr;
    if (s_bind.d3dModule)
        FreeLibrary(s_bind.d3dModule);
    s_bind.d3dModule = nullptr;
}

IDirect3D9 * Dx9BindGet () {
    return Bind() ? s_bind.d3d : nullptr;
}

bool Dx9BindAcquire () {
    ++s_bind.refCount;
    return Bind();
}

void Dx9BindRelease () {
    ASSERT_TEXT(s_bind.refCount, "m_refCount");
    if (--s_bind.refCount == 0)
        Unbind();
}

void Dx9AssertResult (long result, const char * file, int line) {
    char text[64];
    StrPrintfA(text, arrsize(text), "!FAILED(result), result = 0x%x", (unsigned)result);
    EdAssertFailed(text, file, line);
}
