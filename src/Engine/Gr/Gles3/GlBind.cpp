// GlBind: the process's one EGL display shared by every OpenGL ES 3 device, the attributes devices ask EGL
// for, and the fatal GL error check.
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <stdio.h>

// Attribute and value pairs, one pair a line.
// clang-format off
const EGLint g_glBindConfigAttribs[15] = {
    EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
    EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER,
    EGL_RED_SIZE, 8,
    EGL_GREEN_SIZE, 8,
    EGL_BLUE_SIZE, 8,
    // No alpha is asked for: the back buffer's alpha is never read.
    EGL_DEPTH_SIZE, 24,
    EGL_STENCIL_SIZE, 8,
    EGL_NONE,
};
// clang-format on

const EGLint g_glBindContextAttribs[3] = { EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE };

// One binding per process. The holder's destructor runs at exit, when every device must be gone.
class CGlBinding {
public:
    EGLDisplay display    = EGL_NO_DISPLAY;
    u32        m_refCount = 0;

    ~CGlBinding() {
        ASSERT(!m_refCount);
        display = EGL_NO_DISPLAY;
    }
};

static CGlBinding s_binding;

static bool Initialize () {
    // A missing library or entry is caught here as the failure of a delay-loaded call would be, so that
    // a machine without the libraries only loses this back-end; a later reference tries again.
    try {
        GlApiLoad();
        if (eglBindAPI(EGL_OPENGL_ES_API)) {
            s_binding.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (eglInitialize(s_binding.display, nullptr, nullptr))
                return true;
            LogPrint(LOG_ERROR, "eglInitialize failed: %d", (int)eglGetError());
        }
    }
    catch (const GlApiMissing &) {
        LogPrint(LOG_ERROR, "ANGLE initialization exception caught");
    }
    s_binding.display = EGL_NO_DISPLAY;
    return false;
}

EGLDisplay GlBindGetDisplay () {
    if (!s_binding.display)
        Initialize();
    return s_binding.display;
}

bool GlBindAddRef () {
    if (!s_binding.display && !Initialize())
        return false;
    ++s_binding.m_refCount;
    return true;
}

void GlBindRelease () {
    ASSERT_TEXT(s_binding.m_refCount, "m_refCount");
    // EGL is not terminated: another device may come soon, and the display object is the library's own.
    if (!--s_binding.m_refCount)
        s_binding.display = EGL_NO_DISPLAY;
}

void GlCheckGlError (GLenum result, const char * file, int line) {
    char text[64];
    snprintf(text, sizeof(text), "result != GL_NO_ERROR, result = 0x%04x", (unsigned)result);
    EdAssertFailed(text, file, line);
}

u32 GlBindTestRefCount () {
    return s_binding.m_refCount;
}

void GlBindTestForget () {
    ASSERT(!s_binding.m_refCount);
    s_binding.display = EGL_NO_DISPLAY;
}
