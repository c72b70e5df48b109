// GlBind: the process's one EGL display shared by every OpenGL ES 3 device, the attributes devices ask EGL
// for, and the fatal GL error check.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/Gles3/GlApi.h"

// The display, initialising the binding first when it has none; null when that fails. Takes no reference.
EGLDisplay GlBindGetDisplay ();
// Initialises the binding when it has no display; true (and one reference held) when a display exists.
bool GlBindAddRef ();
// Gives one reference back; the last one forgets the display without calling EGL.
void GlBindRelease ();

// What a device asks eglChooseConfig for (one configuration) and eglCreateContext with: lists ending in EGL_NONE.
extern const EGLint g_glBindConfigAttribs[15];
extern const EGLint g_glBindContextAttribs[3];

// Ends the process with "result != GL_NO_ERROR, result = 0x%04x" at the caller's file and line.
[[noreturn]] void GlCheckGlError (GLenum result, const char * file, int line);
