// ModelBloatSeam: what the model expander reaches beyond its files in the fuzz build: the graphics vertex sizes, and animation files, of which there are none.
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelBloatInt.h"

u32 GrFvfGetVertexSize (GrFvf fvf) {
    static const u32 s_bytes[8] = { 12, 4, 12, 4, 12, 12, 12, 0 };
    u32              size       = 0;
    for (u32 bit = 0; bit < 8; ++bit)
        if (fvf & (1u << bit))
            size += s_bytes[bit];
    for (u32 set = 0; set < 8; ++set)
        if (fvf & (0x100u << set))
            size += 8;
    return size;
}

void MdlAnimFilesCombine (const wchar_t *, const u8 *, u32, const void *, unsigned, MdlSeqTable *,
                          MdlSkelBloatResult *) {}
