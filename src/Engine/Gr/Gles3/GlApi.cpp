// GlApi: loads libEGL.dll and libGLESv2.dll at run time and fills the back-end's entry pointers.
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include <windows.h>

#define GL_API_DEFINE(ret, name, params, args) ret(GL_APIENTRY * name) params;
GL_EGL_ENTRIES(GL_API_DEFINE)
GL_ES_ENTRIES(GL_API_DEFINE)
#undef GL_API_DEFINE

static const wchar_t * s_eglName  = L"libEGL.dll";
static const wchar_t * s_glesName = L"libGLESv2.dll";
static HMODULE         s_egl;
static HMODULE         s_gles;

static void Unload () {
    // The pointers stay as they were: nothing calls them until a load succeeds again.
    if (s_gles)
        FreeLibrary(s_gles);
    if (s_egl)
        FreeLibrary(s_egl);
    s_gles = nullptr;
    s_egl  = nullptr;
}

template <typename T>
static void Resolve (HMODULE module, const char * name, T * entry) {
    FARPROC proc = GetProcAddress(module, name);
    if (!proc) {
        Unload();
        throw GlApiMissing { name };
    }
    *entry = (T)(void *)proc;
}

void GlApiLoad () {
    if (s_egl && s_gles)
        return;
    Unload();
    s_egl = LoadLibraryW(s_eglName);
    if (!s_egl)
        throw GlApiMissing { "libEGL.dll" };
    s_gles = LoadLibraryW(s_glesName);
    if (!s_gles) {
        Unload();
        throw GlApiMissing { "libGLESv2.dll" };
    }
#define GL_API_RESOLVE_EGL(ret, name, params, args)  Resolve(s_egl, #name, &name);
#define GL_API_RESOLVE_GLES(ret, name, params, args) Resolve(s_gles, #name, &name);
    GL_EGL_ENTRIES(GL_API_RESOLVE_EGL)
    GL_ES_ENTRIES(GL_API_RESOLVE_GLES)
#undef GL_API_RESOLVE_EGL
#undef GL_API_RESOLVE_GLES
}

bool GlApiIsLoaded () {
    return s_egl && s_gles;
}

void GlApiTestSetLibraries (const wchar_t * egl, const wchar_t * gles) {
    // Loaded libraries stay mapped: what they made (the stand-in's display window) must not lose its code.
    s_egl      = nullptr;
    s_gles     = nullptr;
    s_eglName  = egl ? egl : L"libEGL.dll";
    s_glesName = gles ? gles : L"libGLESv2.dll";
}
