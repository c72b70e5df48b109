// GlShaderGlsl: Direct3D 9 shader bytecode (vs_1_1 to ps_3_0) translated to GLSL ES 3.00 text.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Gles3/GlApi.h"

// What one translation reads. Constant names reach the text as they stand,
// so those from material files must be plain identifiers (letters, digits
// and underscore, not starting with a digit or "gl_", at most 32 characters).
struct GlShaderGlslInput {
    const u32 *          tokens;     // version token first, end token 0x0000FFFF last
    u32                  tokenCount; // nothing at or past this is read
    u32                  constCount;
    const char * const * constNames;
    const u32 *          constRanges; // first register | register count << 16
    u32                  fvf;         // vertex shaders: the graphics core's vertex format (attribute locations)
    u32                  flipMask;    // fragment shaders: samplers read with y flipped and a half-texel shift
    u32                  projMask;    // fragment shaders: ps_1_1 to 1_3 stages whose lookups divide by w
};

// Writes the shader's text (the array is emptied first, the text ends with
// a zero). Operations it cannot express become #error lines, so the text
// then fails to compile and the caller substitutes its default shader.
// False, with an Error line logged, when the bytecode is one no Direct3D 9
// shader can hold or a constant name is not an identifier.
bool GlShaderGlslTranslate (const GlShaderGlslInput & input, TArray<char> * text);

// True when the version token is that of a fragment (pixel) shader.
inline bool GlShaderGlslIsFragment (u32 version) {
    return version >= 0xFFFF0000u;
}

// True when a constant name may stand in the text as it is.
bool GlShaderGlslNameIsSafe (const char * name);

// The fixed texts every fragment shader carries: the uniform block the
// render states fill and the closing alpha, depth-texture and fog code.
const char * GlShaderGlslRenderStateBlock ();
const char * GlShaderGlslFragmentEpilogue ();

//============================================================================
// Compiling and linking on the current context
//============================================================================
// Each answers the new object's name, or 0 when the driver refuses it: the
// object is deleted and nothing is logged, since the program cache reports
// the failure once and substitutes its default shaders.
// Translates a vertex shader (fvf: the graphics core's format word, which
// places the attributes), then compiles the text.
GLuint GlShaderGlslCompileVertex (const u32 *          tokens,
                                  u32                  tokenCount,
                                  u32                  constCount,
                                  const char * const * constNames,
                                  const u32 *          constRanges,
                                  u32                  fvf);
// Translates a pixel shader, then compiles the text.
GLuint GlShaderGlslCompileFragment (const u32 *          tokens,
                                    u32                  tokenCount,
                                    u32                  constCount,
                                    const char * const * constNames,
                                    const u32 *          constRanges,
                                    u32                  flipMask,
                                    u32                  projMask);
// A ready text of the given type (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER).
GLuint GlShaderCompile (GLenum type, int length, const char * text);
// Both shaders attached and linked; the shaders stay the caller's.
GLuint GlProgramLink (GLuint vertexShader, GLuint fragmentShader);
