// Dx9Bind: the one Direct3D 9 binding the back-end's devices share, and the check of Direct3D results.
#include "Engine/Gr/Dx9/Dx9Bind.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"

#include <windows.h>
#include <d3d9.h>
#include <dxgi.h>

typedef IDirect3D9 * (WINAPI * Direct3DCreate9Proc)(UINT sdkVersion);
typedef HRESULT (WINAPI * CreateDXGIFactoryProc)(REFIID iid, void ** factory);

// Spelled out rather than linked from a GUID library the build does not carry.
static const GUID s_iidDxgiFactory = { 0x7b7166ec, 0x21c7, 0x44ae, { 0xb2, 0x1a, 0xc9, 0xae, 0x32, 0x1a, 0xe3, 0x69 } };

struct DxBinding {
    IDirect3D9 *   d3d;
    HMODULE        d3dModule;
    IDXGIFactory * dxgiFactory;
    HMODULE        dxgiModule;
    u32            refCount;
    u32            dxgiUnavailable;    // once set, later bindings do not look for DXGI again
};

static DxBinding       s_bind;
static Dx9BindWrapProc     s_wrapForTest;
static Dx9BindWrapDxgiProc s_wrapDxgiForTest;
static bool            s_noDxgiForTest;

static bool Bind () {
    if (!s_bind.d3dModule)
        s_bind.d3dModule = LoadLibraryA("d3d9.dll");
    if (!s_bind.d3dModule)
        return false;

    if (!s_bind.d3d) {
        Direct3DCreate9Proc create = (Direct3DCreate9Proc)(void *)GetProcAddress(s_bind.d3dModule, "Direct3DCreate9");
        if (!create)
            return false;
        IDirect3D9 * d3d = create(32);
        if (!d3d)
            return false;
        s_bind.d3d = s_wrapForTest ? s_wrapForTest(d3d) : d3d;
    }

    if (!s_bind.dxgiModule && !s_bind.dxgiUnavailable) {
        s_bind.dxgiModule = s_noDxgiForTest ? nullptr : LoadLibraryA("dxgi.dll");
        if (!s_bind.dxgiModule)
            s_bind.dxgiUnavailable = 1;
    }
    if (s_bind.dxgiModule && !s_bind.dxgiFactory && !s_bind.dxgiUnavailable) {
        CreateDXGIFactoryProc create =
            (CreateDXGIFactoryProc)(void *)GetProcAddress(s_bind.dxgiModule, "CreateDXGIFactory");
        void * factory = nullptr;
        if (!create || FAILED(create(s_iidDxgiFactory, &factory)) || !factory)
            s_bind.dxgiUnavailable = 1;
        else if (s_wrapDxgiForTest)
            s_bind.dxgiFactory = s_wrapDxgiForTest((IDXGIFactory *)factory);
        else
            s_bind.dxgiFactory = (IDXGIFactory *)factory;
    }

    Dx9EnumAdapters(s_bind.d3d, s_bind.dxgiFactory);
    return true;
}

static void Unbind () {
    Dx9EnumFree();
    if (s_bind.d3d)
        s_bind.d3d->Release();
    s_bind.d3d = nullptr;
    if (s_bind.d3dModule)
        FreeLibrary(s_bind.d3dModule);
    s_bind.d3dModule = nullptr;
    if (s_bind.dxgiFactory)
        s_bind.dxgiFactory->Release();
    s_bind.dxgiFactory = nullptr;
    if (s_bind.dxgiModule)
        FreeLibrary(s_bind.dxgiModule);
    s_bind.dxgiModule = nullptr;
}

IDirect3D9 * Dx9BindGet () {
    // The enumeration asks for the object while binding: it exists by then.
    if (s_bind.d3d)
        return s_bind.d3d;
    return Bind() ? s_bind.d3d : nullptr;
}

bool Dx9BindAcquire () {
    ++s_bind.refCount;
    return Dx9BindGet() != nullptr;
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

//============================================================================
// Test seams
//============================================================================
void Dx9BindSetWrapForTest (Dx9BindWrapProc wrap) {
    s_wrapForTest = wrap;
}

void Dx9BindSetDxgiWrapForTest (Dx9BindWrapDxgiProc wrap) {
    s_wrapDxgiForTest = wrap;
}

void Dx9BindSetNoDxgiForTest (bool missing) {
    s_noDxgiForTest        = missing;
    s_bind.dxgiUnavailable = 0;
}

unsigned Dx9BindGetRefCountForTest () {
    return s_bind.refCount;
}

bool Dx9BindIsBoundForTest () {
    return s_bind.d3d != nullptr;
}
