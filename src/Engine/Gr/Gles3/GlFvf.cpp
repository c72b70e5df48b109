// GlFvf: vertex formats as OpenGL ES vertex attribute arrays, with the attribute numbering the shader
// translator relies on.
#include "Engine/Gr/Gles3/GlFvf.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Gles3/GlApi.h"

#include <stdint.h>

// One row per component after the position, in memory and location order: the order in which the core's
// converters write a vertex, which is the order of the format bits (the colour comes before the tangents).
struct GlFvfComponent {
    u32       flag;
    u32       locations;
    GLint     size;
    GLenum    type;
    GLboolean normalized;
    u32       bytes; // per location
};

static const GlFvfComponent s_components[] = {
    { GR_FVF_GROUP, 1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4 },
    { GR_FVF_NORMAL, 1, 3, GL_FLOAT, GL_FALSE, 12 },
    { GR_FVF_DIFFUSE, 1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4 },
    { GR_FVF_TANGENT, 1, 3, GL_FLOAT, GL_FALSE, 12 },
    { GR_FVF_BITANGENT, 1, 3, GL_FLOAT, GL_FALSE, 12 },
    { GR_FVF_TANGENT_FRAME, 3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4 },
};

// Sets up to the highest present one: a gap still takes its place in the vertex.
static u32 TexCoordSets (u32 fvf) {
    u32 sets = fvf & GR_FVF_TEXCOORD_MASK;
    return sets ? MathHighBitPos(sets) - 7 : 0;
}

u32 GlFvfStride (u32 fvf) {
    u32 stride = 12;
    for (const GlFvfComponent & component : s_components) {
        if (fvf & component.flag)
            stride += component.locations * component.bytes;
    }
    return stride + 8 * TexCoordSets(fvf);
}

void GlFvfSetAttributes (GlContext * context, u32 fvf, u32 base) {
    ASSERT(!(fvf & GR_FVF_TANGENT_FRAME) || !(fvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)));
    GLsizei stride = (GLsizei)GlFvfStride(fvf);

    // The position is always there: the shaders read location 0 whatever the format says.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void *)(uintptr_t)base);
    GLuint location = 1;
    u32    offset   = base + 12;

    for (const GlFvfComponent & component : s_components) {
        if (!(fvf & component.flag))
            continue;
        for (u32 i = 0; i < component.locations; ++i) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, component.size, component.type, component.normalized, stride,
                                  (const void *)(uintptr_t)offset);
            ++location;
            offset += component.bytes;
        }
    }
    for (u32 set = TexCoordSets(fvf); set; --set) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, stride, (const void *)(uintptr_t)offset);
        ++location;
        offset += 8;
    }
}
