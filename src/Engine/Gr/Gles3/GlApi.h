// GlApi: the EGL and OpenGL ES 3.0 interface as this back-end uses it: types, constants and the entry lists.
// Written from the published API for our own use; the lists below serve both the back-end, which loads the
// entries from libEGL.dll and libGLESv2.dll at run time, and the stand-in libraries that export them.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The entries use the standard calling convention of 32-bit Windows; every other target (64-bit Windows, the
// native fuzz build) has a single convention and ignores the keyword, clang with a warning at every entry.
#ifndef GL_APIENTRY
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define GL_APIENTRY __stdcall
#else
#define GL_APIENTRY
#endif
#endif

//============================================================================
// EGL
//============================================================================
typedef unsigned int EGLBoolean;
typedef unsigned int EGLenum;
typedef int32_t      EGLint;
typedef void *       EGLDisplay;
typedef void *       EGLConfig;
typedef void *       EGLContext;
typedef void *       EGLSurface;
typedef void *       EGLNativeDisplayType; // a device context on this platform
typedef void *       EGLNativeWindowType;  // a window handle on this platform

#define EGL_FALSE                  0
#define EGL_TRUE                   1
#define EGL_DEFAULT_DISPLAY        ((EGLNativeDisplayType)0)
#define EGL_NO_DISPLAY             ((EGLDisplay)0)
#define EGL_NO_CONTEXT             ((EGLContext)0)
#define EGL_NO_SURFACE             ((EGLSurface)0)

#define EGL_SUCCESS                0x3000
#define EGL_NOT_INITIALIZED        0x3001
#define EGL_BAD_ALLOC              0x3003
#define EGL_BAD_ATTRIBUTE          0x3004
#define EGL_BAD_CONFIG             0x3005
#define EGL_BAD_CONTEXT            0x3006
#define EGL_BAD_DISPLAY            0x3008
#define EGL_BAD_MATCH              0x3009
#define EGL_BAD_NATIVE_WINDOW      0x300B
#define EGL_BAD_PARAMETER          0x300C
#define EGL_BAD_SURFACE            0x300D

#define EGL_BUFFER_SIZE            0x3020
#define EGL_ALPHA_SIZE             0x3021
#define EGL_BLUE_SIZE              0x3022
#define EGL_GREEN_SIZE             0x3023
#define EGL_RED_SIZE               0x3024
#define EGL_DEPTH_SIZE             0x3025
#define EGL_STENCIL_SIZE           0x3026
#define EGL_CONFIG_ID              0x3028
#define EGL_SURFACE_TYPE           0x3033
#define EGL_NONE                   0x3038
#define EGL_COLOR_BUFFER_TYPE      0x303F
#define EGL_RENDERABLE_TYPE        0x3040
#define EGL_HEIGHT                 0x3056
#define EGL_WIDTH                  0x3057
#define EGL_RGB_BUFFER             0x308E
#define EGL_CONTEXT_CLIENT_VERSION 0x3098
#define EGL_OPENGL_ES_API          0x30A0

#define EGL_WINDOW_BIT             0x0004
#define EGL_OPENGL_ES2_BIT         0x0004
#define EGL_OPENGL_ES3_BIT         0x0040

// X(return type, name, parameter list, argument list)
#define GL_EGL_ENTRIES(X)                                                                                          \
    X(EGLBoolean, eglBindAPI, (EGLenum api), (api))                                                                \
    X(EGLDisplay, eglGetDisplay, (EGLNativeDisplayType native), (native))                                          \
    X(EGLBoolean, eglInitialize, (EGLDisplay dpy, EGLint * major, EGLint * minor), (dpy, major, minor))            \
    X(EGLBoolean, eglTerminate, (EGLDisplay dpy), (dpy))                                                           \
    X(EGLint, eglGetError, (void), ())                                                                             \
    X(EGLBoolean, eglChooseConfig,                                                                                 \
      (EGLDisplay dpy, const EGLint * attribs, EGLConfig * configs, EGLint size, EGLint * count),                  \
      (dpy, attribs, configs, size, count))                                                                        \
    X(EGLBoolean, eglGetConfigAttrib, (EGLDisplay dpy, EGLConfig config, EGLint attrib, EGLint * value),           \
      (dpy, config, attrib, value))                                                                                \
    X(EGLContext, eglCreateContext, (EGLDisplay dpy, EGLConfig config, EGLContext share, const EGLint * attribs),  \
      (dpy, config, share, attribs))                                                                               \
    X(EGLBoolean, eglDestroyContext, (EGLDisplay dpy, EGLContext ctx), (dpy, ctx))                                 \
    X(EGLSurface, eglCreateWindowSurface,                                                                          \
      (EGLDisplay dpy, EGLConfig config, EGLNativeWindowType window, const EGLint * attribs),                      \
      (dpy, config, window, attribs))                                                                              \
    X(EGLBoolean, eglDestroySurface, (EGLDisplay dpy, EGLSurface surface), (dpy, surface))                         \
    X(EGLBoolean, eglMakeCurrent, (EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx),              \
      (dpy, draw, read, ctx))                                                                                      \
    X(EGLBoolean, eglSwapBuffers, (EGLDisplay dpy, EGLSurface surface), (dpy, surface))                            \
    X(EGLBoolean, eglSwapInterval, (EGLDisplay dpy, EGLint interval), (dpy, interval))                             \
    X(EGLBoolean, eglQuerySurface, (EGLDisplay dpy, EGLSurface surface, EGLint attrib, EGLint * value),            \
      (dpy, surface, attrib, value))

//============================================================================
// OpenGL ES 3.0
//============================================================================
typedef unsigned int  GLenum;
typedef unsigned int  GLuint;
typedef int           GLint;
typedef int           GLsizei;
typedef unsigned int  GLbitfield;
typedef unsigned char GLboolean;
typedef unsigned char GLubyte;
typedef float         GLfloat;
typedef char          GLchar;
typedef ptrdiff_t     GLintptr;
typedef ptrdiff_t     GLsizeiptr;

#define GL_FALSE                          0
#define GL_TRUE                           1

#define GL_NO_ERROR                       0
#define GL_INVALID_ENUM                   0x0500
#define GL_INVALID_VALUE                  0x0501
#define GL_INVALID_OPERATION              0x0502
#define GL_OUT_OF_MEMORY                  0x0505

#define GL_DEPTH_BUFFER_BIT               0x00000100
#define GL_STENCIL_BUFFER_BIT             0x00000400
#define GL_COLOR_BUFFER_BIT               0x00004000

#define GL_POINTS                         0x0000
#define GL_LINES                          0x0001
#define GL_LINE_STRIP                     0x0003
#define GL_TRIANGLES                      0x0004
#define GL_TRIANGLE_STRIP                 0x0005
#define GL_TRIANGLE_FAN                   0x0006

#define GL_NEVER                          0x0200
#define GL_LESS                           0x0201
#define GL_EQUAL                          0x0202
#define GL_LEQUAL                         0x0203
#define GL_GREATER                        0x0204
#define GL_NOTEQUAL                       0x0205
#define GL_GEQUAL                         0x0206
#define GL_ALWAYS                         0x0207

#define GL_ZERO                           0
#define GL_ONE                            1
#define GL_SRC_COLOR                      0x0300
#define GL_ONE_MINUS_SRC_COLOR            0x0301
#define GL_SRC_ALPHA                      0x0302
#define GL_ONE_MINUS_SRC_ALPHA            0x0303
#define GL_DST_ALPHA                      0x0304
#define GL_ONE_MINUS_DST_ALPHA            0x0305
#define GL_DST_COLOR                      0x0306
#define GL_ONE_MINUS_DST_COLOR            0x0307
#define GL_SRC_ALPHA_SATURATE             0x0308
#define GL_FUNC_ADD                       0x8006

#define GL_FRONT                          0x0404
#define GL_BACK                           0x0405
#define GL_FRONT_AND_BACK                 0x0408
#define GL_CW                             0x0900
#define GL_CCW                            0x0901

#define GL_CULL_FACE                      0x0B44
#define GL_DEPTH_TEST                     0x0B71
#define GL_STENCIL_TEST                   0x0B90
#define GL_BLEND                          0x0BE2
#define GL_SCISSOR_TEST                   0x0C11
#define GL_POLYGON_OFFSET_FILL            0x8037

#define GL_KEEP                           0x1E00
#define GL_REPLACE                        0x1E01
#define GL_INCR                           0x1E02
#define GL_DECR                           0x1E03
#define GL_INVERT                         0x150A
#define GL_INCR_WRAP                      0x8507
#define GL_DECR_WRAP                      0x8508

#define GL_UNPACK_ROW_LENGTH              0x0CF2
#define GL_UNPACK_ALIGNMENT               0x0CF5
#define GL_PACK_ALIGNMENT                 0x0D05
#define GL_MAX_TEXTURE_SIZE               0x0D33
#define GL_VIEWPORT                       0x0BA2

#define GL_BYTE                           0x1400
#define GL_UNSIGNED_BYTE                  0x1401
#define GL_SHORT                          0x1402
#define GL_UNSIGNED_SHORT                 0x1403
#define GL_INT                            0x1404
#define GL_UNSIGNED_INT                   0x1405
#define GL_FLOAT                          0x1406
#define GL_HALF_FLOAT                     0x140B
#define GL_UNSIGNED_INT_24_8              0x84FA

#define GL_DEPTH_COMPONENT                0x1902
#define GL_RED                            0x1903
#define GL_ALPHA                          0x1906
#define GL_RGB                            0x1907
#define GL_RGBA                           0x1908
#define GL_RG                             0x8227
#define GL_R8                             0x8229
#define GL_RG8                            0x822B
#define GL_R32F                           0x822E
#define GL_RGB8                           0x8051
#define GL_RGBA8                          0x8058
#define GL_RG8_SNORM                      0x8F95
#define GL_DEPTH_STENCIL                  0x84F9
#define GL_DEPTH24_STENCIL8               0x88F0

#define GL_VENDOR                         0x1F00
#define GL_RENDERER                       0x1F01
#define GL_VERSION                        0x1F02
#define GL_EXTENSIONS                     0x1F03
#define GL_SHADING_LANGUAGE_VERSION       0x8B8C
#define GL_NUM_EXTENSIONS                 0x821D

#define GL_NEAREST                        0x2600
#define GL_LINEAR                         0x2601
#define GL_NEAREST_MIPMAP_NEAREST         0x2700
#define GL_LINEAR_MIPMAP_NEAREST          0x2701
#define GL_NEAREST_MIPMAP_LINEAR          0x2702
#define GL_LINEAR_MIPMAP_LINEAR           0x2703
#define GL_TEXTURE_MAG_FILTER             0x2800
#define GL_TEXTURE_MIN_FILTER             0x2801
#define GL_TEXTURE_WRAP_S                 0x2802
#define GL_TEXTURE_WRAP_T                 0x2803
#define GL_TEXTURE_WRAP_R                 0x8072
#define GL_TEXTURE_MAX_LEVEL              0x813D
#define GL_REPEAT                         0x2901
#define GL_CLAMP_TO_EDGE                  0x812F
#define GL_MIRRORED_REPEAT                0x8370
#define GL_TEXTURE_COMPARE_MODE           0x884C
#define GL_TEXTURE_COMPARE_FUNC           0x884D
#define GL_COMPARE_REF_TO_TEXTURE         0x884E
#define GL_TEXTURE_MAX_ANISOTROPY_EXT     0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF

#define GL_TEXTURE_2D                     0x0DE1
#define GL_TEXTURE_3D                     0x806F
#define GL_TEXTURE_2D_ARRAY               0x8C1A
#define GL_TEXTURE_CUBE_MAP               0x8513
#define GL_TEXTURE_CUBE_MAP_POSITIVE_X    0x8515
#define GL_TEXTURE0                       0x84C0

#define GL_ARRAY_BUFFER                   0x8892
#define GL_ELEMENT_ARRAY_BUFFER           0x8893
#define GL_UNIFORM_BUFFER                 0x8A11
#define GL_STREAM_DRAW                    0x88E0
#define GL_STATIC_DRAW                    0x88E4
#define GL_DYNAMIC_DRAW                   0x88E8
#define GL_MAP_WRITE_BIT                  0x0002
#define GL_MAP_INVALIDATE_RANGE_BIT       0x0004
#define GL_MAP_INVALIDATE_BUFFER_BIT      0x0008
#define GL_MAP_UNSYNCHRONIZED_BIT         0x0020

#define GL_FRAGMENT_SHADER                0x8B30
#define GL_VERTEX_SHADER                  0x8B31
#define GL_COMPILE_STATUS                 0x8B81
#define GL_LINK_STATUS                    0x8B82
#define GL_INFO_LOG_LENGTH                0x8B84

#define GL_FRAMEBUFFER                    0x8D40
#define GL_RENDERBUFFER                   0x8D41
#define GL_COLOR_ATTACHMENT0              0x8CE0
#define GL_DEPTH_ATTACHMENT               0x8D00
#define GL_DEPTH_STENCIL_ATTACHMENT       0x821A
#define GL_FRAMEBUFFER_COMPLETE           0x8CD5

// X(return type, name, parameter list, argument list). The stand-in forwards the first list as it stands
// and does more in the second (results a test may change: errors, status, allocations, version strings).
#define GL_ES_ENTRIES(X) GL_ES_ENTRIES_FORWARDED(X) GL_ES_ENTRIES_WATCHED(X)

#define GL_ES_ENTRIES_FORWARDED(X)                                                                                  \
    X(void, glActiveTexture, (GLenum texture), (texture))                                                           \
    X(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))                                     \
    X(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar * name), (program, index, name))      \
    X(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                         \
    X(void, glBindBufferBase, (GLenum target, GLuint index, GLuint buffer), (target, index, buffer))                \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))                          \
    X(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))                       \
    X(void, glBindSampler, (GLuint unit, GLuint sampler), (unit, sampler))                                          \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                                      \
    X(void, glBindVertexArray, (GLuint array), (array))                                                             \
    X(void, glBlendEquation, (GLenum mode), (mode))                                                                 \
    X(void, glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                               \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                      \
    X(void, glBlendFuncSeparate, (GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha),                  \
      (srcRgb, dstRgb, srcAlpha, dstAlpha))                                                                         \
    X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void * data),                  \
      (target, offset, size, data))                                                                                 \
    X(GLenum, glCheckFramebufferStatus, (GLenum target), (target))                                                  \
    X(void, glClear, (GLbitfield mask), (mask))                                                                     \
    X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                               \
    X(void, glClearDepthf, (GLfloat depth), (depth))                                                                \
    X(void, glClearStencil, (GLint s), (s))                                                                         \
    X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                        \
    X(void, glCompressedTexSubImage2D,                                                                              \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLsizei size,    \
       const void * data),                                                                                          \
      (target, level, x, y, width, height, format, size, data))                                                     \
    X(GLuint, glCreateProgram, (void), ())                                                                          \
    X(GLuint, glCreateShader, (GLenum type), (type))                                                                \
    X(void, glCullFace, (GLenum mode), (mode))                                                                      \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint * buffers), (n, buffers))                                     \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint * framebuffers), (n, framebuffers))                      \
    X(void, glDeleteProgram, (GLuint program), (program))                                                           \
    X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint * renderbuffers), (n, renderbuffers))                   \
    X(void, glDeleteSamplers, (GLsizei n, const GLuint * samplers), (n, samplers))                                  \
    X(void, glDeleteShader, (GLuint shader), (shader))                                                              \
    X(void, glDeleteTextures, (GLsizei n, const GLuint * textures), (n, textures))                                  \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint * arrays), (n, arrays))                                  \
    X(void, glDepthFunc, (GLenum func), (func))                                                                     \
    X(void, glDepthMask, (GLboolean flag), (flag))                                                                  \
    X(void, glDepthRangef, (GLfloat n, GLfloat f), (n, f))                                                          \
    X(void, glDetachShader, (GLuint program, GLuint shader), (program, shader))                                     \
    X(void, glDisable, (GLenum cap), (cap))                                                                         \
    X(void, glDisableVertexAttribArray, (GLuint index), (index))                                                    \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                          \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void * indices),                        \
      (mode, count, type, indices))                                                                                 \
    X(void, glDrawRangeElements,                                                                                    \
      (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void * indices),                    \
      (mode, start, end, count, type, indices))                                                                     \
    X(void, glEnable, (GLenum cap), (cap))                                                                          \
    X(void, glEnableVertexAttribArray, (GLuint index), (index))                                                     \
    X(void, glFinish, (void), ())                                                                                   \
    X(void, glFlush, (void), ())                                                                                    \
    X(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), \
      (target, attachment, textarget, texture, level))                                                              \
    X(void, glFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbtarget, GLuint rb),              \
      (target, attachment, rbtarget, rb))                                                                           \
    X(void, glFrontFace, (GLenum mode), (mode))                                                                     \
    X(void, glGenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                                              \
    X(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers), (n, framebuffers))                               \
    X(void, glGenRenderbuffers, (GLsizei n, GLuint * renderbuffers), (n, renderbuffers))                            \
    X(void, glGenSamplers, (GLsizei n, GLuint * samplers), (n, samplers))                                           \
    X(void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))                                           \
    X(void, glGenVertexArrays, (GLsizei n, GLuint * arrays), (n, arrays))                                           \
    X(void, glGenerateMipmap, (GLenum target), (target))                                                            \
    X(void, glGetFloatv, (GLenum pname, GLfloat * data), (pname, data))                                             \
    X(void, glGetIntegerv, (GLenum pname, GLint * data), (pname, data))                                             \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * log),                    \
      (program, size, length, log))                                                                                 \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * value), (program, pname, value))                 \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log),                      \
      (shader, size, length, log))                                                                                  \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * value), (shader, pname, value))                    \
    X(const GLubyte *, glGetStringi, (GLenum name, GLuint index), (name, index))                                    \
    X(GLuint, glGetUniformBlockIndex, (GLuint program, const GLchar * name), (program, name))                       \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar * name), (program, name))                          \
    X(void *, glMapBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access),             \
      (target, offset, length, access))                                                                             \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                                             \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                      \
    X(void, glReadPixels,                                                                                           \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void * pixels),                 \
      (x, y, width, height, format, type, pixels))                                                                  \
    X(void, glRenderbufferStorage, (GLenum target, GLenum format, GLsizei width, GLsizei height),                   \
      (target, format, width, height))                                                                              \
    X(void, glSamplerParameterf, (GLuint sampler, GLenum pname, GLfloat param), (sampler, pname, param))            \
    X(void, glSamplerParameteri, (GLuint sampler, GLenum pname, GLint param), (sampler, pname, param))              \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                    \
    X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar * const * strings, const GLint * lengths),  \
      (shader, count, strings, lengths))                                                                            \
    X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                                \
    X(void, glStencilMask, (GLuint mask), (mask))                                                                   \
    X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))                           \
    X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))                  \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))                    \
    X(void, glTexSubImage2D,                                                                                        \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,     \
       const void * pixels),                                                                                        \
      (target, level, x, y, width, height, format, type, pixels))                                                   \
    X(void, glTexSubImage3D,                                                                                        \
      (GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height, GLsizei depth,         \
       GLenum format, GLenum type, const void * pixels),                                                            \
      (target, level, x, y, z, width, height, depth, format, type, pixels))                                         \
    X(void, glUniform1f, (GLint location, GLfloat v0), (location, v0))                                              \
    X(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat * value), (location, count, value))         \
    X(void, glUniform1i, (GLint location, GLint v0), (location, v0))                                                \
    X(void, glUniform1iv, (GLint location, GLsizei count, const GLint * value), (location, count, value))           \
    X(void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),                          \
      (location, v0, v1, v2, v3))                                                                                   \
    X(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat * value), (location, count, value))         \
    X(void, glUniformBlockBinding, (GLuint program, GLuint index, GLuint binding), (program, index, binding))       \
    X(void, glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat * value),        \
      (location, count, transpose, value))                                                                          \
    X(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat * value),        \
      (location, count, transpose, value))                                                                          \
    X(GLboolean, glUnmapBuffer, (GLenum target), (target))                                                          \
    X(void, glUseProgram, (GLuint program), (program))                                                              \
    X(void, glVertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w))      \
    X(void, glVertexAttribPointer,                                                                                  \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void * pointer),          \
      (index, size, type, normalized, stride, pointer))                                                             \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

#define GL_ES_ENTRIES_WATCHED(X)                                                                                  \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void * data, GLenum usage),                        \
      (target, size, data, usage))                                                                                  \
    X(void, glCompileShader, (GLuint shader), (shader))                                                             \
    X(void, glCompressedTexImage2D,                                                                                 \
      (GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLint border, GLsizei size,        \
       const void * data),                                                                                          \
      (target, level, format, width, height, border, size, data))                                                   \
    X(GLenum, glGetError, (void), ())                                                                               \
    X(const GLubyte *, glGetString, (GLenum name), (name))                                                          \
    X(void, glLinkProgram, (GLuint program), (program))                                                             \
    X(void, glTexImage2D,                                                                                           \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,               \
       GLenum format, GLenum type, const void * pixels),                                                            \
      (target, level, internalformat, width, height, border, format, type, pixels))                                 \
    X(void, glTexImage3D,                                                                                           \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth,              \
       GLint border, GLenum format, GLenum type, const void * pixels),                                              \
      (target, level, internalformat, width, height, depth, border, format, type, pixels))                          \
    X(void, glTexStorage2D,                                                                                         \
      (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height),                        \
      (target, levels, internalformat, width, height))

//============================================================================
// The back-end's entries: pointers filled by GlApiLoad.
//============================================================================
#ifndef GL_API_NO_POINTERS
#define GL_API_DECLARE(ret, name, params, args) extern ret(GL_APIENTRY * name) params;
GL_EGL_ENTRIES(GL_API_DECLARE)
GL_ES_ENTRIES(GL_API_DECLARE)
#undef GL_API_DECLARE

// Raised by GlApiLoad when a library or one of its entries is missing: the binding's initialisation
// catches it as it would a failed delay-load.
struct GlApiMissing {
    const char * name;
};

// Loads both libraries and every entry once; later calls return at once. Throws GlApiMissing and
// keeps nothing loaded when something is missing, so that a later call tries again.
void GlApiLoad ();
bool GlApiIsLoaded ();

#endif
