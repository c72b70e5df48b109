// GlShaderGenTss: fragment shaders written from the texture-stage states of a stage-based pass.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/Gles3/GlApi.h"

// words: the pass record's stage blocks from stage 0's texture-stage block on. lightWord bit 0: the
// vertex shader passes the vertex colour. passFlags 0x1000: coordinates move half a texel.
// The compiled fragment shader, or 0 when the text does not compile.
GLuint GlShaderGenTssBuild (u32 flipMask, u32 projMask, u32 lightWord, u32 passFlags, u32 count, const u32 * words);
// The text GlShaderGenTssBuild compiles; valid until the next build or text.
const char * GlShaderGenTssText (u32 flipMask, u32 projMask, u32 lightWord, u32 passFlags, u32 count,
                                 const u32 * words);
