// GlStandIn: the test switch of the project's own libEGL.dll and libGLESv2.dll, which forward EGL and
// OpenGL ES 3.0 to the desktop OpenGL of WGL.
#pragma once

// Switch bits: recording, and the failures the stand-in injects while a bit is set.
enum {
    GL_STANDIN_RECORD            = 0x01, // one text line per EGL and GL call, with its arguments
    GL_STANDIN_FAIL_INITIALIZE   = 0x02, // eglInitialize answers false (EGL_NOT_INITIALIZED)
    GL_STANDIN_FAIL_SURFACE      = 0x04, // eglCreateWindowSurface answers EGL_NO_SURFACE (EGL_BAD_NATIVE_WINDOW)
    GL_STANDIN_FAIL_MAKE_CURRENT = 0x08, // eglMakeCurrent answers false (EGL_BAD_MATCH)
    GL_STANDIN_FAIL_COMPILE      = 0x10, // glCompileShader leaves GL_COMPILE_STATUS false
    GL_STANDIN_FAIL_LINK         = 0x20, // glLinkProgram leaves GL_LINK_STATUS false
    GL_STANDIN_FAIL_MEMORY       = 0x40, // storage allocations do nothing and raise GL_OUT_OF_MEMORY
};

// Exported by libEGL.dll; find them with GetProcAddress.
// Sets the switch bits and answers the previous ones. Switching recording on starts an empty record.
typedef unsigned(__stdcall * GlStandInSetTestFn)(unsigned flags);
// Copies the record (lines ending in '\n') into out, cut to size - 1 bytes and ended by a zero, empties
// it and answers its full length.
typedef unsigned(__stdcall * GlStandInTakeRecordFn)(char * out, unsigned size);
#define GL_STANDIN_SET_TEST    "VdGlesStandInSetTest"
#define GL_STANDIN_TAKE_RECORD "VdGlesStandInTakeRecord"
