// GlFvf: vertex formats as OpenGL ES vertex attribute arrays, with the attribute numbering the shader
// translator relies on.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"

struct GlContext;

// Bytes per vertex of a format in this back-end's layout.
u32 GlFvfStride (u32 fvf);
// Enables and points the format's attributes for the bound vertex array object and GL_ARRAY_BUFFER;
// base is the byte offset of the first vertex in the buffer.
void GlFvfSetAttributes (GlContext * context, u32 fvf, u32 base);
// The attribute location of the component whose flag is given (texture coordinate set k: 0x100 << k).
u32 GlFvfAttribIndex (u32 fvf, u32 component);
