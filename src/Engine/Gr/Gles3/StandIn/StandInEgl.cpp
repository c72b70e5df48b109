// StandInEgl: the project's own libEGL.dll: EGL displays, configurations, contexts and window surfaces over
// WGL, plus the test switch (recording and injected failures) that libGLESv2.dll shares.
#define GL_API_NO_POINTERS
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/StandIn/GlStandIn.h"

#include <stdio.h>
#include <string>
#include <windows.h>

#define SI_EXPORT extern "C" __declspec(dllexport)

// The one display: WGL needs a device context with a pixel format to make a context before any window
// surface exists, so the display keeps a hidden window of its own for that.
struct SiDisplay {
    bool initialized;
    HWND window;
    HDC  dc;
};

// Every request is answered with the one configuration that holds them all: 8 bits per colour channel and
// alpha, 24 depth bits, 8 stencil bits, double-buffered.
struct SiConfig {
    EGLint red, green, blue, alpha, depth, stencil;
};

struct SiContext {
    HGLRC rc;
};

struct SiSurface {
    HWND window;
    HDC  dc;
};

static SiDisplay      s_display;
static const SiConfig s_config = { 8, 8, 8, 8, 24, 8 };
static EGLint         s_error  = EGL_SUCCESS;
static EGLenum        s_api    = EGL_OPENGL_ES_API;
static unsigned       s_flags;
static std::string    s_record;
static HINSTANCE      s_instance;

//============================================================================
// The test switch
//============================================================================
SI_EXPORT unsigned GL_APIENTRY VdGlesStandInSetTest (unsigned flags) {
    unsigned previous = s_flags;
    if ((flags & GL_STANDIN_RECORD) && !(previous & GL_STANDIN_RECORD))
        s_record.clear();
    s_flags = flags;
    return previous;
}

SI_EXPORT unsigned GL_APIENTRY VdGlesStandInTakeRecord (char * out, unsigned size) {
    unsigned length = (unsigned)s_record.size();
    if (out && size) {
        unsigned copied = length < size - 1 ? length : size - 1;
        memcpy(out, s_record.data(), copied);
        out[copied] = 0;
    }
    s_record.clear();
    return length;
}

// For libGLESv2.dll, which records into the same text so that the order across both libraries shows.
SI_EXPORT unsigned GL_APIENTRY VdGlesStandInFlags () {
    return s_flags;
}

SI_EXPORT void GL_APIENTRY VdGlesStandInRecordLine (const char * line) {
    s_record += line;
    s_record += '\n';
}

// Every EGL call but eglGetError starts here: the error code tells of the latest call only.
static void Record (const char * format, ...) {
    s_error = EGL_SUCCESS;
    if (!(s_flags & GL_STANDIN_RECORD))
        return;
    char    line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    VdGlesStandInRecordLine(line);
}

// An attribute list as "{0x3040, 0x40, ..., 0x3038}", or "null".
static std::string AttribText (const EGLint * attribs) {
    if (!attribs)
        return "null";
    std::string text = "{";
    char        word[16];
    for (;; attribs += 2) {
        snprintf(word, sizeof(word), "0x%x", (unsigned)attribs[0]);
        text += word;
        if (attribs[0] == EGL_NONE)
            break;
        snprintf(word, sizeof(word), ", 0x%x, ", (unsigned)attribs[1]);
        text += word;
    }
    return text + "}";
}

static EGLBoolean Fail (EGLint error) {
    s_error = error;
    return EGL_FALSE;
}

static bool DisplayOk (EGLDisplay dpy) {
    if (dpy != &s_display)
        return Fail(EGL_BAD_DISPLAY);
    if (!s_display.initialized)
        return Fail(EGL_NOT_INITIALIZED);
    return true;
}

static bool SetPixelFormatOf (HDC dc) {
    if (GetPixelFormat(dc))
        return true; // a window's format can be set only once; ours is the only one asked for
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize                 = sizeof(pfd);
    pfd.nVersion              = 1;
    pfd.dwFlags               = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType            = PFD_TYPE_RGBA;
    pfd.cColorBits            = (BYTE)(s_config.red + s_config.green + s_config.blue);
    pfd.cAlphaBits            = (BYTE)s_config.alpha;
    pfd.cDepthBits            = (BYTE)s_config.depth;
    pfd.cStencilBits          = (BYTE)s_config.stencil;
    pfd.iLayerType            = PFD_MAIN_PLANE;
    int format                = ChoosePixelFormat(dc, &pfd);
    return format && SetPixelFormat(dc, format, &pfd);
}

//============================================================================
// EGL
//============================================================================
SI_EXPORT EGLint GL_APIENTRY eglGetError () {
    EGLint error = s_error;
    s_error      = EGL_SUCCESS;
    return error;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglBindAPI (EGLenum api) {
    Record("eglBindAPI(0x%x)", api);
    if (api != EGL_OPENGL_ES_API)
        return Fail(EGL_BAD_PARAMETER);
    s_api = api;
    return EGL_TRUE;
}

SI_EXPORT EGLDisplay GL_APIENTRY eglGetDisplay (EGLNativeDisplayType native) {
    Record("eglGetDisplay(0x%llx)", (unsigned long long)(uintptr_t)native);
    return &s_display;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglInitialize (EGLDisplay dpy, EGLint * major, EGLint * minor) {
    Record("eglInitialize(display, %s, %s)", major ? "ptr" : "null", minor ? "ptr" : "null");
    if (dpy != &s_display)
        return Fail(EGL_BAD_DISPLAY);
    if (s_flags & GL_STANDIN_FAIL_INITIALIZE)
        return Fail(EGL_NOT_INITIALIZED);
    if (!s_display.initialized) {
        WNDCLASSW wc     = {};
        wc.style         = CS_OWNDC;
        wc.lpfnWndProc   = DefWindowProcW;
        wc.hInstance     = s_instance;
        wc.lpszClassName = L"VdGlesStandInDisplay";
        RegisterClassW(&wc);
        s_display.window =
            CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, s_instance, nullptr);
        s_display.dc = s_display.window ? GetDC(s_display.window) : nullptr;
        if (!s_display.dc || !SetPixelFormatOf(s_display.dc)) {
            if (s_display.window)
                DestroyWindow(s_display.window);
            s_display = {};
            return Fail(EGL_NOT_INITIALIZED);
        }
        s_display.initialized = true;
    }
    if (major)
        *major = 1;
    if (minor)
        *minor = 4;
    return EGL_TRUE;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglTerminate (EGLDisplay dpy) {
    Record("eglTerminate(display)");
    if (dpy != &s_display)
        return Fail(EGL_BAD_DISPLAY);
    // Contexts and surfaces belong to their callers; only the display's own window goes.
    if (s_display.initialized) {
        ReleaseDC(s_display.window, s_display.dc);
        DestroyWindow(s_display.window);
    }
    s_display = {};
    return EGL_TRUE;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglChooseConfig (EGLDisplay dpy, const EGLint * attribs, EGLConfig * configs,
                                                  EGLint size, EGLint * count) {
    Record("eglChooseConfig(display, %s, %s, %d)", AttribText(attribs).c_str(), configs ? "ptr" : "null", (int)size);
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    if (!count)
        return Fail(EGL_BAD_PARAMETER);
    bool fits = true;
    for (const EGLint * a = attribs; a && a[0] != EGL_NONE; a += 2) {
        switch (a[0]) {
            case EGL_RED_SIZE:
                fits &= a[1] <= s_config.red;
                break;
            case EGL_GREEN_SIZE:
                fits &= a[1] <= s_config.green;
                break;
            case EGL_BLUE_SIZE:
                fits &= a[1] <= s_config.blue;
                break;
            case EGL_ALPHA_SIZE:
                fits &= a[1] <= s_config.alpha;
                break;
            case EGL_DEPTH_SIZE:
                fits &= a[1] <= s_config.depth;
                break;
            case EGL_STENCIL_SIZE:
                fits &= a[1] <= s_config.stencil;
                break;
            case EGL_RENDERABLE_TYPE:
                fits &= !(a[1] & ~(EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT));
                break;
            case EGL_COLOR_BUFFER_TYPE:
                fits &= a[1] == EGL_RGB_BUFFER;
                break;
            case EGL_SURFACE_TYPE:
                fits &= !(a[1] & ~EGL_WINDOW_BIT);
                break;
            default:
                return Fail(EGL_BAD_ATTRIBUTE);
        }
    }
    *count = fits && (!configs || size > 0) ? 1 : 0;
    if (configs && *count)
        configs[0] = (EGLConfig)&s_config;
    return EGL_TRUE;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglGetConfigAttrib (EGLDisplay dpy, EGLConfig config, EGLint attrib, EGLint * value) {
    Record("eglGetConfigAttrib(display, config, 0x%x)", (unsigned)attrib);
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    if (config != &s_config)
        return Fail(EGL_BAD_CONFIG);
    switch (attrib) {
        case EGL_RED_SIZE:
            *value = s_config.red;
            return EGL_TRUE;
        case EGL_GREEN_SIZE:
            *value = s_config.green;
            return EGL_TRUE;
        case EGL_BLUE_SIZE:
            *value = s_config.blue;
            return EGL_TRUE;
        case EGL_ALPHA_SIZE:
            *value = s_config.alpha;
            return EGL_TRUE;
        case EGL_DEPTH_SIZE:
            *value = s_config.depth;
            return EGL_TRUE;
        case EGL_STENCIL_SIZE:
            *value = s_config.stencil;
            return EGL_TRUE;
        case EGL_RENDERABLE_TYPE:
            *value = EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT;
            return EGL_TRUE;
        case EGL_COLOR_BUFFER_TYPE:
            *value = EGL_RGB_BUFFER;
            return EGL_TRUE;
        case EGL_SURFACE_TYPE:
            *value = EGL_WINDOW_BIT;
            return EGL_TRUE;
        case EGL_CONFIG_ID:
            *value = 1;
            return EGL_TRUE;
        default:
            return Fail(EGL_BAD_ATTRIBUTE);
    }
}

SI_EXPORT EGLContext GL_APIENTRY eglCreateContext (EGLDisplay dpy, EGLConfig config, EGLContext share,
                                                   const EGLint * attribs) {
    Record("eglCreateContext(display, config, %s, %s)", share ? "ptr" : "null", AttribText(attribs).c_str());
    if (!DisplayOk(dpy))
        return EGL_NO_CONTEXT;
    if (config != &s_config)
        return Fail(EGL_BAD_CONFIG), EGL_NO_CONTEXT;
    EGLint version = 1;
    for (const EGLint * a = attribs; a && a[0] != EGL_NONE; a += 2) {
        if (a[0] != EGL_CONTEXT_CLIENT_VERSION)
            return Fail(EGL_BAD_ATTRIBUTE), EGL_NO_CONTEXT;
        version = a[1];
    }
    if (version < 2 || version > 3)
        return Fail(EGL_BAD_MATCH), EGL_NO_CONTEXT;
    // A compatibility context: desktop GL there keeps vertex array object 0 usable as ES 3 does, and
    // accepts "#version 300 es" shaders through its ES 3 compatibility.
    HGLRC rc = wglCreateContext(s_display.dc);
    if (!rc)
        return Fail(EGL_BAD_ALLOC), EGL_NO_CONTEXT;
    if (share && !wglShareLists(((SiContext *)share)->rc, rc)) {
        wglDeleteContext(rc);
        return Fail(EGL_BAD_CONTEXT), EGL_NO_CONTEXT;
    }
    SiContext * context = new SiContext { rc };
    return context;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglDestroyContext (EGLDisplay dpy, EGLContext ctx) {
    Record("eglDestroyContext(display, context)");
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    if (!ctx)
        return Fail(EGL_BAD_CONTEXT);
    SiContext * context = (SiContext *)ctx;
    if (wglGetCurrentContext() == context->rc)
        wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context->rc);
    delete context;
    return EGL_TRUE;
}

SI_EXPORT EGLSurface GL_APIENTRY eglCreateWindowSurface (EGLDisplay dpy, EGLConfig config, EGLNativeWindowType window,
                                                         const EGLint * attribs) {
    Record("eglCreateWindowSurface(display, config, window, %s)", AttribText(attribs).c_str());
    if (!DisplayOk(dpy))
        return EGL_NO_SURFACE;
    if (config != &s_config)
        return Fail(EGL_BAD_CONFIG), EGL_NO_SURFACE;
    if ((s_flags & GL_STANDIN_FAIL_SURFACE) || !IsWindow((HWND)window))
        return Fail(EGL_BAD_NATIVE_WINDOW), EGL_NO_SURFACE;
    HDC dc = GetDC((HWND)window);
    if (!dc || !SetPixelFormatOf(dc)) {
        if (dc)
            ReleaseDC((HWND)window, dc);
        return Fail(EGL_BAD_MATCH), EGL_NO_SURFACE;
    }
    return new SiSurface { (HWND)window, dc };
}

SI_EXPORT EGLBoolean GL_APIENTRY eglDestroySurface (EGLDisplay dpy, EGLSurface surface) {
    Record("eglDestroySurface(display, surface)");
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    if (!surface)
        return Fail(EGL_BAD_SURFACE);
    SiSurface * s = (SiSurface *)surface;
    // A context current on the surface moves to the display's window, so that it stays usable.
    if (wglGetCurrentDC() == s->dc)
        wglMakeCurrent(s_display.dc, wglGetCurrentContext());
    ReleaseDC(s->window, s->dc);
    delete s;
    return EGL_TRUE;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglMakeCurrent (EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx) {
    Record("eglMakeCurrent(display, %s, %s, %s)", draw ? "surface" : "null", read ? "surface" : "null",
           ctx ? "context" : "null");
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    if (s_flags & GL_STANDIN_FAIL_MAKE_CURRENT)
        return Fail(EGL_BAD_MATCH);
    if (!ctx) {
        if (draw || read)
            return Fail(EGL_BAD_MATCH);
        wglMakeCurrent(nullptr, nullptr);
        return EGL_TRUE;
    }
    // WGL reads from the surface it draws to.
    if (draw != read)
        return Fail(EGL_BAD_MATCH);
    HDC dc = draw ? ((SiSurface *)draw)->dc : s_display.dc;
    if (!wglMakeCurrent(dc, ((SiContext *)ctx)->rc))
        return Fail(EGL_BAD_CONTEXT);
    return EGL_TRUE;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglSwapBuffers (EGLDisplay dpy, EGLSurface surface) {
    Record("eglSwapBuffers(display, surface)");
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    if (!surface)
        return Fail(EGL_BAD_SURFACE);
    if (!SwapBuffers(((SiSurface *)surface)->dc))
        return Fail(EGL_BAD_SURFACE);
    return EGL_TRUE;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglSwapInterval (EGLDisplay dpy, EGLint interval) {
    Record("eglSwapInterval(display, %d)", (int)interval);
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    typedef BOOL(WINAPI * SwapIntervalFn)(int);
    SwapIntervalFn swapInterval = (SwapIntervalFn)(void *)wglGetProcAddress("wglSwapIntervalEXT");
    if (swapInterval)
        swapInterval(interval);
    return EGL_TRUE;
}

SI_EXPORT EGLBoolean GL_APIENTRY eglQuerySurface (EGLDisplay dpy, EGLSurface surface, EGLint attrib, EGLint * value) {
    Record("eglQuerySurface(display, surface, 0x%x)", (unsigned)attrib);
    if (!DisplayOk(dpy))
        return EGL_FALSE;
    if (!surface)
        return Fail(EGL_BAD_SURFACE);
    RECT rect;
    GetClientRect(((SiSurface *)surface)->window, &rect);
    switch (attrib) {
        case EGL_WIDTH:
            *value = rect.right - rect.left;
            return EGL_TRUE;
        case EGL_HEIGHT:
            *value = rect.bottom - rect.top;
            return EGL_TRUE;
        case EGL_CONFIG_ID:
            *value = 1;
            return EGL_TRUE;
        default:
            return Fail(EGL_BAD_ATTRIBUTE);
    }
}

BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, void *) {
    if (reason == DLL_PROCESS_ATTACH)
        s_instance = instance;
    return TRUE;
}
