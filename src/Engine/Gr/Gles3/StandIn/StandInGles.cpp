// StandInGles: the project's own libGLESv2.dll: each OpenGL ES 3.0 entry forwards to the desktop OpenGL entry
// of the same name, recording the call and injecting failures when libEGL.dll's test switch asks for it.
#define GL_API_NO_POINTERS
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/StandIn/GlStandIn.h"

#include <stdio.h>
#include <string>
#include <type_traits>
#include <windows.h>

#define SI_EXPORT extern "C" __declspec(dllexport)

// From libEGL.dll: one switch and one record for both libraries.
extern "C" __declspec(dllimport) unsigned GL_APIENTRY VdGlesStandInFlags();
extern "C" __declspec(dllimport) void GL_APIENTRY VdGlesStandInRecordLine(const char * line);

static GLenum s_pendingError = GL_NO_ERROR; // an injected error waiting for glGetError

// Desktop entries of GL 1.1 come from opengl32.dll itself, later ones through the current context.
static PROC Desktop (const char * name) {
    PROC proc = wglGetProcAddress(name);
    if (!proc || proc == (PROC)1 || proc == (PROC)2 || proc == (PROC)3 || proc == (PROC)-1)
        proc = GetProcAddress(GetModuleHandleW(L"opengl32.dll"), name);
    return proc;
}

//============================================================================
// Recording: unsigned words in hex (enums, names, masks), signed ones and sizes in decimal, floats as %g,
// pointers in hex (buffer offsets travel as pointers).
//============================================================================
template <typename T>
static void RecordArg (std::string & line, T value) {
    char text[32];
    if constexpr (std::is_pointer_v<T>)
        snprintf(text, sizeof(text), "0x%llx", (unsigned long long)(uintptr_t)value);
    else if constexpr (std::is_floating_point_v<T>)
        snprintf(text, sizeof(text), "%g", (double)value);
    else if constexpr (std::is_same_v<T, GLboolean>)
        snprintf(text, sizeof(text), "%u", (unsigned)value);
    else if constexpr (std::is_unsigned_v<T>)
        snprintf(text, sizeof(text), "0x%llx", (unsigned long long)value);
    else
        snprintf(text, sizeof(text), "%lld", (long long)value);
    line += text;
}

template <typename... Args>
static void Record (const char * name, Args... args) {
    if (!(VdGlesStandInFlags() & GL_STANDIN_RECORD))
        return;
    std::string line = name;
    line += '(';
    [[maybe_unused]] const char * separator = "";
    ((line += separator, RecordArg(line, args), separator = ", "), ...);
    line += ')';
    VdGlesStandInRecordLine(line.c_str());
}

#define SI_FORWARD(ret, name, params, args)              \
    typedef ret(GL_APIENTRY * name##_fn) params;         \
    static ret Forward_##name params {                   \
        static name##_fn desktop;                        \
        if (!desktop)                                    \
            desktop = (name##_fn)(void *)Desktop(#name); \
        return desktop args;                             \
    }
GL_ES_ENTRIES(SI_FORWARD)
#undef SI_FORWARD

static bool InjectMemory () {
    if (!(VdGlesStandInFlags() & GL_STANDIN_FAIL_MEMORY))
        return false;
    s_pendingError = GL_OUT_OF_MEMORY;
    return true;
}

SI_EXPORT GLenum GL_APIENTRY glGetError () {
    Record("glGetError");
    GLenum error = Forward_glGetError();
    if (s_pendingError != GL_NO_ERROR) {
        // GL reports one error per call; the injected one was raised first.
        error          = s_pendingError;
        s_pendingError = GL_NO_ERROR;
    }
    return error;
}

// A shader that was never compiled answers GL_COMPILE_STATUS false, and a program never linked
// GL_LINK_STATUS false, as a driver's rejection would.
SI_EXPORT void GL_APIENTRY glCompileShader (GLuint shader) {
    Record("glCompileShader", shader);
    if (!(VdGlesStandInFlags() & GL_STANDIN_FAIL_COMPILE))
        Forward_glCompileShader(shader);
}

SI_EXPORT void GL_APIENTRY glLinkProgram (GLuint program) {
    Record("glLinkProgram", program);
    if (!(VdGlesStandInFlags() & GL_STANDIN_FAIL_LINK))
        Forward_glLinkProgram(program);
}

SI_EXPORT void GL_APIENTRY glBufferData (GLenum target, GLsizeiptr size, const void * data, GLenum usage) {
    Record("glBufferData", target, size, data, usage);
    if (!InjectMemory())
        Forward_glBufferData(target, size, data, usage);
}

SI_EXPORT void GL_APIENTRY glTexImage2D (GLenum target, GLint level, GLint internalformat, GLsizei width,
                                         GLsizei height, GLint border, GLenum format, GLenum type,
                                         const void * pixels) {
    Record("glTexImage2D", target, level, internalformat, width, height, border, format, type, pixels);
    if (!InjectMemory())
        Forward_glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}

SI_EXPORT void GL_APIENTRY glTexImage3D (GLenum target, GLint level, GLint internalformat, GLsizei width,
                                         GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type,
                                         const void * pixels) {
    Record("glTexImage3D", target, level, internalformat, width, height, depth, border, format, type, pixels);
    if (!InjectMemory())
        Forward_glTexImage3D(target, level, internalformat, width, height, depth, border, format, type, pixels);
}

SI_EXPORT void GL_APIENTRY glTexStorage2D (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width,
                                           GLsizei height) {
    Record("glTexStorage2D", target, levels, internalformat, width, height);
    if (!InjectMemory())
        Forward_glTexStorage2D(target, levels, internalformat, width, height);
}

SI_EXPORT void GL_APIENTRY glCompressedTexImage2D (GLenum target, GLint level, GLenum format, GLsizei width,
                                                   GLsizei height, GLint border, GLsizei size, const void * data) {
    Record("glCompressedTexImage2D", target, level, format, width, height, border, size, data);
    if (!InjectMemory())
        Forward_glCompressedTexImage2D(target, level, format, width, height, border, size, data);
}

// The version strings say what an ES 3.0 driver says; the rest are the desktop driver's.
SI_EXPORT const GLubyte * GL_APIENTRY glGetString (GLenum name) {
    Record("glGetString", name);
    if (name == GL_VERSION)
        return (const GLubyte *)"OpenGL ES 3.0 Valdren stand-in over WGL";
    if (name == GL_SHADING_LANGUAGE_VERSION)
        return (const GLubyte *)"OpenGL ES GLSL ES 3.00";
    return Forward_glGetString(name);
}

// The plain entries: record, then forward.
#define SI_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define SI_EXPORT_ENTRY(ret, name, params, args) \
    SI_EXPORT ret GL_APIENTRY name params {      \
        Record(#name SI_ARGS args);              \
        return Forward_##name args;              \
    }
GL_ES_ENTRIES_FORWARDED(SI_EXPORT_ENTRY)
#undef SI_EXPORT_ENTRY
