// EnvCloudAlpha: the cloud layers' disc and the alpha textures that let hills poke through a layer.
#include "Engine/Map/Environment/EnvCloudInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Map/Terrain/Terrain.h"

#include <math.h>

void EnvCloudBuildMeshData (EnvSkyVertex * vertices, u16 * indices) {
    ASSERT(vertices && indices);
    vertices[0] = EnvSkyVertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    const u32 last = ENV_CLOUD_RING_VERTS - 1;
    for (u32 i = 0; i < ENV_CLOUD_RINGS; ++i) {
        float f     = (float)i / (float)(ENV_CLOUD_RINGS - 1);
        u32   alpha = (u32)(255.0f * (1.0f - f * f));
        for (u32 j = 0; j < ENV_CLOUD_RING_VERTS; ++j) {
            float          angle = j == last ? 0.0f : 6.2831855f * (float)j / (float)last;
            float          c     = cosf(angle);
            float          s     = sinf(angle);
            EnvSkyVertex * v     = &vertices[1 + i * ENV_CLOUD_RING_VERTS + j];
            v->x                 = ENV_CLOUD_DISC_RADIUS * f * c;
            v->y                 = ENV_CLOUD_DISC_RADIUS * f * s;
            v->z                 = 0.0f;
            v->color             = (alpha << 24) | 0x00FFFFFFu;
            v->u                 = 0.5f * f * c;
            v->v                 = 0.5f * f * s;
        }
    }
    u16 * out = indices;
    for (u32 j = 0; j < ENV_CLOUD_RING_VERTS; ++j) {
        *out++ = 0;
        *out++ = (u16)(1 + j);
        *out++ = (u16)(1 + (j + 1) % ENV_CLOUD_RING_VERTS);
    }
    for (u32 i = 0; i + 1 < ENV_CLOUD_RINGS; ++i) {
        for (u32 j = 0; j < ENV_CLOUD_RING_VERTS; ++j) {
            u16 a  = (u16)(1 + i * ENV_CLOUD_RING_VERTS + j);
            u16 b  = (u16)(1 + i * ENV_CLOUD_RING_VERTS + (j + 1) % ENV_CLOUD_RING_VERTS);
            u16 c  = (u16)(a + ENV_CLOUD_RING_VERTS);
            u16 d  = (u16)(b + ENV_CLOUD_RING_VERTS);
            *out++ = a;
            *out++ = c;
            *out++ = b;
            *out++ = b;
            *out++ = c;
            *out++ = d;
        }
    }
    ASSERT(out == indices + ENV_CLOUD_DISC_INDICES);
}

// Half of n rounded up to a power of two.
static u32 HalfPow2 (u32 n) {
    u32 half = n / 2 ? n / 2 : 1;
    u32 p    = 1;
    while (p < half)
        p <<= 1;
    return p;
}

bool EnvCloudAlphaTexels (float altitude, float band, TrnTerrain * terrain, TArray<u32> * texels, Coord2u * dims) {
    ASSERT(terrain && texels && dims);
    Rect2u rect;
    TrnQueryVertexRect(&rect, terrain);
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
        return false;
    u32 w  = rect.x1 - rect.x0;
    u32 h  = rect.y1 - rect.y0;
    u32 w2 = HalfPow2(w);
    u32 h2 = HalfPow2(h);
    *dims  = Coord2u{w2, h2};
    texels->SetCount(w2 * h2);

    TileGridCursor cursor;
    TrnMapGetCellRect(&cursor, terrain, rect);
    float t    = 2.0f * band * altitude;
    float base = altitude - t;
    for (u32 r = 0; r < h2; ++r) {
        u32 y = rect.y0 + (u32)((u64)r * h / h2);
        for (u32 c = 0; c < w2; ++c) {
            u32 x = rect.x0 + (u32)((u64)c * w / w2);
            TileGridCursorSeek(&cursor, x, y);
            float height = -*(const float *)cursor.m_cell;
            u32   alpha;
            if (height <= base) {
                alpha = 255;
            } else {
                float u = (height - base) / t;
                alpha   = u <= 1.0f ? (u32)(255.0f * (1.0f - u)) : 0;
            }
            (*texels)[r * w2 + c] = (alpha << 24) | 0x00FFFFFFu;
        }
    }
    return true;
}

HGrTexture EnvCloudBuildAlphaMap (float altitude, const EnvCloudSection & section, TrnTerrain * terrain) {
    TArray<u32> texels;
    Coord2u     dims;
    if (!EnvCloudAlphaTexels(altitude, section.alphaBand, terrain, &texels, &dims))
        return nullptr;
    u32     levels = GrImageCalcLevelCount(dims);
    void ** argb   = GrImageAlloc(GR_FORMAT_ARGB8888, dims, levels, nullptr);
    void ** dxt    = GrImageAlloc(GR_FORMAT_DXT5, dims, levels, nullptr);
    HGrTexture texture = nullptr;
    if (argb && dxt) {
        memcpy(argb[0], texels.Data(), texels.Bytes());
        GrImageBuildMips(argb, nullptr, GR_FORMAT_ARGB8888, dims, 1, levels, 0.0f);
        GrImageBlt(dxt, nullptr, GR_FORMAT_DXT5, argb, nullptr, GR_FORMAT_ARGB8888, dims, levels, 0);
        texture = GrTextureCreate(dxt, GR_FORMAT_DXT5, dims, levels, 0);
    }
    if (argb)
        GrImageFree(argb);
    if (dxt)
        GrImageFree(dxt);
    return texture;
}

// A slot is taken once it holds an altitude, even when the terrain gave it
// no texture.
static bool SlotUsed (const EnvCloud * cloud, u32 i) {
    return cloud->alpha[i] || cloud->altitude[i] != 0.0f;
}

void EnvCloudAddAlphaMap (EnvCloud * cloud, const EnvRecord * record, TrnTerrain * terrain) {
    ASSERT(cloud && record);
    const EnvCloudSection & section = record->params.cloud;
    if (!(record->params.mask & ENV_SECTION_CLOUD) || !section.texture || section.alphaBand == 0.0f)
        return;
    for (u32 i = 0; i < ENV_CLOUD_ALPHA_MAPS; ++i)
        if (SlotUsed(cloud, i) && cloud->altitude[i] == section.altitude)
            return;
    for (u32 i = 0; i < ENV_CLOUD_ALPHA_MAPS; ++i) {
        if (SlotUsed(cloud, i))
            continue;
        cloud->altitude[i] = section.altitude;
        cloud->alpha[i]    = EnvCloudBuildAlphaMap(section.altitude, section, terrain);
        return;
    }
    // The map's further cloud altitudes are refused.
    LogPrint(LOG_ERROR, "Maps can have a maximum of %d cloud alpha textures.", (int)ENV_CLOUD_ALPHA_MAPS);
}
