// GlShaderGlslCompile: translated and ready shader texts compiled, and programs linked, on the current context.
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

GLuint GlShaderCompile (GLenum type, int length, const char * text) {
    GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    const GLint lengths[] = { length };
    glShaderSource(shader, 1, &text, lengths);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

static GLuint GlslCompileInput (const GlShaderGlslInput & input) {
    TArray<char> text;
    if (!GlShaderGlslTranslate(input, &text))
        return 0;
    // The version token, not the caller's choice of entry, decides the kind,
    // so a pixel shader handed to the vertex entry still compiles as what it is.
    const GLenum type = GlShaderGlslIsFragment(input.tokens[0]) ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER;
    // The text's closing zero is not part of the source.
    return GlShaderCompile(type, (int)text.Count() - 1, text.Data());
}

GLuint GlShaderGlslCompileVertex (const u32 * tokens, u32 tokenCount, u32 constCount, const char * const * constNames,
                                  const u32 * constRanges, u32 fvf) {
    GlShaderGlslInput input = {};
    input.tokens            = tokens;
    input.tokenCount        = tokenCount;
    input.constCount        = constCount;
    input.constNames        = constNames;
    input.constRanges       = constRanges;
    input.fvf               = fvf;
    return GlslCompileInput(input);
}

GLuint GlShaderGlslCompileFragment (const u32 * tokens, u32 tokenCount, u32 constCount,
                                    const char * const * constNames, const u32 * constRanges, u32 flipMask,
                                    u32 projMask) {
    GlShaderGlslInput input = {};
    input.tokens            = tokens;
    input.tokenCount        = tokenCount;
    input.constCount        = constCount;
    input.constNames        = constNames;
    input.constRanges       = constRanges;
    input.flipMask          = flipMask;
    input.projMask          = projMask;
    return GlslCompileInput(input);
}

GLuint GlProgramLink (GLuint vertexShader, GLuint fragmentShader) {
    GLuint program = glCreateProgram();
    if (!program)
        return 0;
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
