// GlFvf: vertex formats as OpenGL ES vertex attribute arrays, with the attribute numbering the shader
// translator relies on.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"

struct GlContext;

// Bytes per vertex of a format in this back-end's layout.
u32 GlFvfStride (u32 fvf);
// Enables and points the format's attributes for the bound vertex array object and GL_ARRAY_BUFFER;
// base is the byte offset of the first vertex in the buffer.
void GlFvfSetAttributes (GlContext * context, u32 fvf, u32 base);
// The attribute location of the component whose flag is given (texture coordinate set k: 0x100 << k). The
// components lie in the vertex in the order of their bits and take one location each (the packed tangent
// frame three, the position always location 0), which is how GlFvfSetAttributes points them. Here in the
// header because the shader translator, which is built without GL, numbers its inputs with it.
inline u32 GlFvfAttribIndex (u32 fvf, u32 component) {
    if (component == GR_FVF_POSITION)
        return 0;
    u32 index = 1;
    for (u32 flag = GR_FVF_GROUP; flag <= GR_FVF_TANGENT_FRAME; flag <<= 1) {
        if (flag == component)
            return index;
        if (fvf & flag)
            index += flag == GR_FVF_TANGENT_FRAME ? 3 : 1;
    }
    ASSERT_TEXT(component & GR_FVF_TEXCOORD_MASK, "component & GR_FVF_TEXCOORD_MASK");
    return index + MathHighBitPos(component) - 8;
}
