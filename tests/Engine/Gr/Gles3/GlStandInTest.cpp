// GlStandInTest: the driver stand-in draws for real: window surface, clear, read-back, shaders, and the
// failures its test switch injects.
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlFvf.h"

#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <string.h>

namespace GlStandInTestNs {

const int kSize = 64;

static const char s_vertexText[]   = "#version 300 es\n"
                                     "layout(location = 0) in vec3 position;\n"
                                     "void main () { gl_Position = vec4(position, 1.0); }\n";
static const char s_fragmentText[] = "#version 300 es\n"
                                     "precision mediump float;\n"
                                     "uniform vec4 colour;\n"
                                     "out vec4 fragColor;\n"
                                     "void main () { fragColor = colour; }\n";

// A window with a surface and a current ES 3 context, made through the stand-in's EGL.
class GlStandInTest : public GlTestCurrentContext {
protected:
    GlStandInTest() {
        m_size    = kSize;
        m_visible = true;
    }

    // The pixel at (x, y) from the bottom-left, as RGBA bytes in memory order.
    u32 ReadPixel (int x, int y) {
        u8 rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32)rgba[0] << 24 | (u32)rgba[1] << 16 | (u32)rgba[2] << 8 | rgba[3];
    }

    GLuint Compile (GLenum type, const char * text) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    }

    static GLint ShaderStatus (GLuint shader) {
        GLint status = -1;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        return status;
    }

    static GLint ProgramStatus (GLuint program) {
        GLint status = -1;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        return status;
    }

    GLuint Link (GLuint vertex, GLuint fragment) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        return program;
    }
};

TEST_F(GlStandInTest, ClearReadsBackExactly) {
    EGLint width = 0, height = 0;
    EXPECT_TRUE(eglQuerySurface(m_display, m_surface, EGL_WIDTH, &width));
    EXPECT_TRUE(eglQuerySurface(m_display, m_surface, EGL_HEIGHT, &height));
    EXPECT_EQ(width, kSize);
    EXPECT_EQ(height, kSize);
    EXPECT_NE(strstr((const char *)glGetString(GL_VERSION), "OpenGL ES 3.0"), nullptr);

    struct {
        u8 r, g, b, a;
    } colours[] = { { 0x33, 0x66, 0x99, 0xFF }, { 0xFF, 0x00, 0x80, 0xFF }, { 0x01, 0xFE, 0x7F, 0xFF } };
    for (const auto & c : colours) {
        glViewport(0, 0, kSize, kSize);
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        u32 expect = (u32)c.r << 24 | (u32)c.g << 16 | (u32)c.b << 8 | c.a;
        EXPECT_EQ(ReadPixel(0, 0), expect);
        EXPECT_EQ(ReadPixel(kSize - 1, kSize - 1), expect);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_TRUE(eglSwapBuffers(m_display, m_surface));
    }
}

// A program made of "#version 300 es" texts draws through the position attribute the vertex format points.
TEST_F(GlStandInTest, ShadersCompileLinkAndDraw) {
    GLuint vertex   = Compile(GL_VERTEX_SHADER, s_vertexText);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, s_fragmentText);
    EXPECT_EQ(ShaderStatus(vertex), GL_TRUE);
    EXPECT_EQ(ShaderStatus(fragment), GL_TRUE);
    GLuint program = Link(vertex, fragment);
    ASSERT_EQ(ProgramStatus(program), GL_TRUE);

    // The left half of the target, as two triangles, behind 16 bytes of something else in the buffer.
    float  vertices[4 + 6 * 3] = { 9, 9, 9, 9, -1, -1, 0, 0, -1, 0, 0, 1, 0, -1, -1, 0, 0, 1, 0, -1, 1, 0 };
    GLuint buffer = 0, array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    GlFvfSetAttributes(nullptr, GR_FVF_POSITION, 16);

    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "colour"), 0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 1);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    EXPECT_EQ(ReadPixel(kSize / 4, kSize / 2), 0x204060FFu);
    EXPECT_EQ(ReadPixel(kSize * 3 / 4, kSize / 2), 0x000000FFu);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

TEST_F(GlStandInTest, BadShaderTextFailsToCompile) {
    GLuint shader = Compile(GL_FRAGMENT_SHADER, "#version 300 es\nvoid main () { undefinedName = 1; }\n");
    EXPECT_EQ(ShaderStatus(shader), GL_FALSE);
    glDeleteShader(shader);
}

TEST_F(GlStandInTest, InjectedShaderFailures) {
    GlTestStandInSet(GL_STANDIN_FAIL_COMPILE);
    GLuint vertex = Compile(GL_VERTEX_SHADER, s_vertexText);
    EXPECT_EQ(ShaderStatus(vertex), GL_FALSE);
    GlTestStandInSet(0);
    glCompileShader(vertex);
    EXPECT_EQ(ShaderStatus(vertex), GL_TRUE);

    GLuint fragment = Compile(GL_FRAGMENT_SHADER, s_fragmentText);
    GlTestStandInSet(GL_STANDIN_FAIL_LINK);
    GLuint program = Link(vertex, fragment);
    EXPECT_EQ(ProgramStatus(program), GL_FALSE);
    GlTestStandInSet(0);
    glLinkProgram(program);
    EXPECT_EQ(ProgramStatus(program), GL_TRUE);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

TEST_F(GlStandInTest, InjectedOutOfMemoryIsReportedOnce) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GlTestStandInSet(GL_STANDIN_FAIL_MEMORY);
    glBufferData(GL_ARRAY_BUFFER, 4096, nullptr, GL_DYNAMIC_DRAW);
    EXPECT_EQ(glGetError(), (GLenum)GL_OUT_OF_MEMORY);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_OUT_OF_MEMORY);
    GlTestStandInSet(0);
    glBufferData(GL_ARRAY_BUFFER, 4096, nullptr, GL_DYNAMIC_DRAW);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
}

TEST_F(GlStandInTest, InjectedSurfaceAndMakeCurrentFailures) {
    GlTestStandInSet(GL_STANDIN_FAIL_SURFACE);
    EXPECT_EQ(eglCreateWindowSurface(m_display, m_config, m_window, nullptr), EGL_NO_SURFACE);
    EXPECT_EQ(eglGetError(), EGL_BAD_NATIVE_WINDOW);
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);

    GlTestStandInSet(GL_STANDIN_FAIL_MAKE_CURRENT);
    EXPECT_FALSE(eglMakeCurrent(m_display, m_surface, m_surface, m_context));
    EXPECT_EQ(eglGetError(), EGL_BAD_MATCH);
    // A later call that succeeds clears the code.
    EXPECT_FALSE(eglMakeCurrent(m_display, m_surface, m_surface, m_context));
    EGLint width = 0;
    EXPECT_TRUE(eglQuerySurface(m_display, m_surface, EGL_WIDTH, &width));
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);

    // The old binding stays current and usable.
    GlTestStandInSet(0);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(ReadPixel(1, 1), 0x00FF00FFu);
}

// The stand-in forwards each entry to the desktop entry of the same name, found only when first called: each
// must exist in the desktop driver, or its first call would jump to nothing.
TEST_F(GlStandInTest, DesktopDriverHasEveryForwardedEntry) {
    HMODULE opengl = GetModuleHandleW(L"opengl32.dll");
    ASSERT_NE(opengl, nullptr);
    typedef PROC(WINAPI * ProcFn)(const char *);
    ProcFn contextProc = (ProcFn)(void *)GetProcAddress(opengl, "wglGetProcAddress");
    ASSERT_NE(contextProc, nullptr);
#define GL_STANDIN_TEST_NAME(ret, name, params, args) #name,
    const char * names[] = { GL_ES_ENTRIES(GL_STANDIN_TEST_NAME) };
#undef GL_STANDIN_TEST_NAME
    for (const char * name : names) {
        PROC proc = contextProc(name);
        if ((uintptr_t)proc <= 3 || proc == (PROC)-1)
            proc = GetProcAddress(opengl, name);
        EXPECT_NE(proc, nullptr) << name;
    }
}

// Each call is one line with its arguments: unsigned words in hex, signed ones in decimal, floats as %g.
TEST_F(GlStandInTest, RecordsCallsWithArguments) {
    GlTestStandInSet(GL_STANDIN_RECORD);
    glClearColor(0.25f, 0.5f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glViewport(-2, 3, 64, 32);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 32, (const void *)28);
    eglSwapBuffers(m_display, m_surface);
    glGetError();
    std::vector<std::string> expect = {
        "glClearColor(0.25, 0.5, 1, 0)",    "glClear(0x4400)",
        "glViewport(-2, 3, 64, 32)",        "glVertexAttribPointer(0x2, 4, 0x1401, 1, 32, 0x1c)",
        "eglSwapBuffers(display, surface)", "glGetError()",
    };
    EXPECT_EQ(GlTestStandInTake(), expect);
}

} // namespace GlStandInTestNs
