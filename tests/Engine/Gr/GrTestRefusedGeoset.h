// GrTestRefusedGeoset: geometry whose group data the model combiner refuses, and a plain material to draw it with.
#pragma once
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"

// A grouped triangle whose one group names more influences than its
// transform-index array holds (influences > 1): a model made of it is refused.
inline HGrGeoset GrTestShortGroupGeoset (const float positions[3][3], u32 influences) {
    struct GroupVertex {
        float x, y, z;
        u32   group;
    };
    GroupVertex vertices[3];
    for (unsigned i = 0; i < 3; ++i)
        vertices[i] = { positions[i][0], positions[i][1], positions[i][2], 0 };
    const u16 indices[3] = { 0, 1, 2 };
    const u32 slots[1]   = { 0 };
    return GrGeosetCreateGrouped(3, GR_FVF_POSITION | GR_FVF_GROUP, vertices, 3, indices, 1, &influences, 1, slots, 0);
}

// One stage over an empty 4 x 4 texture; the material keeps the texture.
inline HGrMaterial GrTestPlainMaterial () {
    HGrTexture  texture  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 0, 0);
    const i32   op[1]    = { 0 };
    HGrMaterial material = GrMaterialCreate(1, &texture, op, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(texture);
    return material;
}
