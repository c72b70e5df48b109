// ModelFvfSeam: the graphics core's vertex size for the model chunk parsers, without its converter registry.
#include "Engine/Gr/GrFvf.h"

// The element sizes in the order of the word's bits: position, group,
// normal, colour, tangent, bitangent, tangent frame, none, eight texture sets.
u32 GrFvfGetVertexSize (GrFvf fvf) {
    static const u32 s_bytes[16] = { 12, 4, 12, 4, 12, 12, 12, 0, 8, 8, 8, 8, 8, 8, 8, 8 };
    u32 size = 0;
    for (u32 bit = 0; bit < 16; ++bit)
        if (fvf & (1u << bit))
            size += s_bytes[bit];
    return size;
}
