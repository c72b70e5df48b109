// CtlTexels: the texels a text model of the controls shows, for comparing the colours of drawn texts.
#pragma once

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTex2d.h"

#include <algorithm>
#include <math.h>
#include <vector>

// The texels a text model shows, sorted: the glyphs' colour lies in them, so that two texts of the same letters
// in the same rect have the same texels exactly when they have the same colour.
inline std::vector<u16> CtlTextTexels (HGrModel model) {
    std::vector<u16> out;
    const CGrModel * object = IGrModelFromHandle(model);
    for (const GrSubmodel & sub : object->m_submodel) {
        CIGrTexture2dData * data = IGrTexture2dGetData(sub.material->m_textureSet->m_texture[0]);
        void *              bits = nullptr;
        u32                 format;
        Coord2u             dims;
        data->GetLevel(0, &bits, &format, &dims);
        if (!bits)
            continue;
        const CGrGeosetData * geo = sub.geoset->data;
        const float *         v   = (const float *)geo->vertices.Data();
        float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
        for (u32 i = 0; i < geo->vertexCount; ++i) {
            u0 = std::min(u0, v[i * 5 + 3]);
            u1 = std::max(u1, v[i * 5 + 3]);
            v0 = std::min(v0, v[i * 5 + 4]);
            v1 = std::max(v1, v[i * 5 + 4]);
        }
        const u16 * texels = (const u16 *)bits;
        for (u32 y = (u32)(v0 * dims.y); y < (u32)ceilf(v1 * dims.y) && y < dims.y; ++y)
            for (u32 x = (u32)(u0 * dims.x); x < (u32)ceilf(u1 * dims.x) && x < dims.x; ++x)
                if (texels[y * dims.x + x] >> 12)
                    out.push_back(texels[y * dims.x + x]);
    }
    std::sort(out.begin(), out.end());
    return out;
}
