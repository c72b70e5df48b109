// GlPresent: clearing and presenting a frame through the OpenGL ES 3 driver stand-in, against a bare WGL
// program doing the same on a window of the same size in the same run. Goal: within 1.2x of bare WGL.
#include "Bench.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"

#include <windows.h>

static const int kWidth  = 640;
static const int kHeight = 480;
static const int kFrames = 200;

static HWND MakeWindow (const wchar_t * title) {
    WNDCLASSW wc     = {};
    wc.style         = CS_OWNDC;
    wc.lpfnWndProc   = DefWindowProcW;
    wc.hInstance     = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GlPresentBench";
    RegisterClassW(&wc);
    return CreateWindowW(wc.lpszClassName, title, WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

// The reference: desktop GL through opengl32.dll with nothing between.
typedef void(WINAPI * BareClearColorFn)(float, float, float, float);
typedef void(WINAPI * BareClearFn)(unsigned);
typedef void(WINAPI * BareFinishFn)();

int main () {
    // Bare WGL.
    HWND                  bareWindow = MakeWindow(L"bare WGL");
    HDC                   bareDc     = GetDC(bareWindow);
    PIXELFORMATDESCRIPTOR pfd        = {};
    pfd.nSize                        = sizeof(pfd);
    pfd.nVersion                     = 1;
    pfd.dwFlags                      = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType                   = PFD_TYPE_RGBA;
    pfd.cColorBits                   = 24;
    pfd.cAlphaBits                   = 8;
    pfd.cDepthBits                   = 24;
    pfd.cStencilBits                 = 8;
    SetPixelFormat(bareDc, ChoosePixelFormat(bareDc, &pfd), &pfd);
    HGLRC bareRc = wglCreateContext(bareDc);
    if (!bareRc || !wglMakeCurrent(bareDc, bareRc)) {
        printf("GlPresent: no WGL context\n");
        return 1;
    }
    HMODULE          opengl     = GetModuleHandleW(L"opengl32.dll");
    BareClearColorFn clearColor = (BareClearColorFn)(void *)GetProcAddress(opengl, "glClearColor");
    BareClearFn      clear      = (BareClearFn)(void *)GetProcAddress(opengl, "glClear");
    BareFinishFn     finish     = (BareFinishFn)(void *)GetProcAddress(opengl, "glFinish");
    typedef BOOL(WINAPI * SwapIntervalFn)(int);
    if (SwapIntervalFn swapInterval = (SwapIntervalFn)(void *)wglGetProcAddress("wglSwapIntervalEXT"))
        swapInterval(0);
    auto bare = [&] {
        for (int i = 0; i < kFrames; ++i) {
            clearColor((i & 255) / 255.0f, 0.4f, 0.6f, 1.0f);
            clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            SwapBuffers(bareDc);
        }
        finish();
    };
    bare(); // warm
    double bareSeconds = BenchTime(bare);
    wglMakeCurrent(nullptr, nullptr);

    // The stand-in, reached as the back-end reaches it.
    if (!GlBindAddRef()) {
        printf("GlPresent: the EGL stand-in did not load (libEGL.dll and libGLESv2.dll beside the program)\n");
        return 1;
    }
    EGLDisplay display = GlBindGetDisplay();
    EGLConfig  config  = nullptr;
    EGLint     count   = 0;
    eglChooseConfig(display, g_glBindConfigAttribs, &config, 1, &count);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, g_glBindContextAttribs);
    HWND       window  = MakeWindow(L"EGL stand-in");
    EGLSurface surface = eglCreateWindowSurface(display, config, window, nullptr);
    if (!count || !context || !surface || !eglMakeCurrent(display, surface, surface, context)) {
        printf("GlPresent: no EGL surface\n");
        return 1;
    }
    eglSwapInterval(display, 0);
    auto standIn = [&] {
        for (int i = 0; i < kFrames; ++i) {
            glClearColor((i & 255) / 255.0f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            eglSwapBuffers(display, surface);
        }
        glFinish();
    };
    standIn(); // warm
    double standInSeconds = BenchTime(standIn);

    printf("Clear and present of a %d x %d frame, %d frames a run (goal: ratio at most 1.20)\n", kWidth, kHeight,
           kFrames);
    BenchReport("EGL stand-in clear + present", standInSeconds, "bare WGL", bareSeconds, kFrames);

    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    GlBindRelease();
    wglDeleteContext(bareRc);
    ReleaseDC(bareWindow, bareDc);
    DestroyWindow(window);
    DestroyWindow(bareWindow);
    return 0;
}
