// MapWaterTex: the water's generated textures: fresnel ramp, perturbation waves and sun glint, every mip level from its formula.
#include "Engine/Map/MapWater.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>

struct TexShape {
    Coord2u  dims;
    unsigned format;
    unsigned bytesPerTexel;
};

static const TexShape s_shapes[MAP_WATER_TEXS] = {
    {{256, 4}, GR_FORMAT_A8, 1},
    {{256, 256}, GR_FORMAT_VU88, 2},
    {{256, 256}, GR_FORMAT_L8, 1},
};

// Powers by squaring, so that every platform (and the tests' reference)
// rounds the same way at the same steps.
static double Pow8 (double v) {
    double v2 = v * v;
    double v4 = v2 * v2;
    return v4 * v4;
}

static unsigned LevelCount (Coord2u dims) {
    unsigned levels = 1;
    while (dims.x > 1 || dims.y > 1) {
        dims.x = dims.x > 1 ? dims.x / 2 : 1;
        dims.y = dims.y > 1 ? dims.y / 2 : 1;
        ++levels;
    }
    return levels;
}

static Coord2u LevelDims (Coord2u dims, unsigned level) {
    for (unsigned i = 0; i < level; ++i) {
        dims.x = dims.x > 1 ? dims.x / 2 : 1;
        dims.y = dims.y > 1 ? dims.y / 2 : 1;
    }
    return dims;
}

static u8 ClampByte (double v) {
    return v <= 0.0 ? 0 : v >= 255.0 ? 255 : (u8)v;
}

static i8 RoundSigned (double v) {
    double r = floor(v + 0.5);
    return (i8)(r < -128.0 ? -128.0 : r > 127.0 ? 127.0 : r);
}

void MapWaterTexInfo (unsigned which, Coord2u * dims, unsigned * format, unsigned * levels) {
    ASSERT(which < MAP_WATER_TEXS);
    *dims   = s_shapes[which].dims;
    *format = s_shapes[which].format;
    *levels = LevelCount(s_shapes[which].dims);
}

unsigned MapWaterTexLevel (unsigned which, unsigned level, u8 * out, unsigned capacity) {
    ASSERT(which < MAP_WATER_TEXS);
    const TexShape & shape = s_shapes[which];
    if (level >= LevelCount(shape.dims))
        return 0;
    const Coord2u  dims  = LevelDims(shape.dims, level);
    const unsigned bytes = dims.x * dims.y * shape.bytesPerTexel;
    if (bytes > capacity)
        return 0;
    double e = 1.0;
    for (unsigned i = 0; i < level; ++i)
        e *= 0.75;
    for (unsigned row = 0; row < dims.y; ++row) {
        for (unsigned col = 0; col < dims.x; ++col) {
            const double x = (double)col / dims.x - 0.5;
            const double y = (double)row / dims.y - 0.5;
            u8 * texel     = out + (row * dims.x + col) * shape.bytesPerTexel;
            switch (which) {
                case MAP_WATER_TEX_FRESNEL:
                    texel[0] = ClampByte(255.0 / Pow8(1.0 + (double)col / dims.x));
                    break;
                case MAP_WATER_TEX_PERTURBATION: {
                    const double a = 55.0 * (x + y), b = 80.0 * (0.85 * y - x);
                    const double c = 140.0 * (x + y), d = 150.0 * (0.85 * x - y);
                    texel[0] = (u8)RoundSigned(32 * e * cos(a) + 32 * e * cos(b) + 24 * e * cos(c) + 24 * e * cos(d));
                    texel[1] = (u8)RoundSigned(32 * e * sin(a) + 32 * e * sin(b) + 24 * e * sin(c) + 24 * e * sin(d));
                    break;
                }
                case MAP_WATER_TEX_SPECULAR:
                    texel[0] = ClampByte(255.0 * Pow8(1.0 - sqrt(x * x + y * y) / 0.6));
                    break;
            }
        }
    }
    return bytes;
}

HGrTexture MapWaterTexCreate (unsigned which) {
    ASSERT(which < MAP_WATER_TEXS);
    const TexShape & shape  = s_shapes[which];
    const unsigned   levels = LevelCount(shape.dims);
    ASSERT(levels <= 16);
    unsigned offset[16];
    unsigned total = 0;
    for (unsigned level = 0; level < levels; ++level) {
        const Coord2u dims = LevelDims(shape.dims, level);
        offset[level]      = total;
        total += dims.x * dims.y * shape.bytesPerTexel;
    }
    TArray<u8> bits;
    bits.SetCount(total);
    void * slots[16];
    for (unsigned level = 0; level < levels; ++level) {
        const unsigned end = level + 1 < levels ? offset[level + 1] : total;
        unsigned wrote     = MapWaterTexLevel(which, level, bits.Data() + offset[level], end - offset[level]);
        ASSERT(wrote == end - offset[level]);
        slots[level] = bits.Data() + offset[level];
    }
    // Not handed over: the core copies the levels.
    return GrTextureCreate(slots, shape.format, shape.dims, levels, GR_TEXTURE_FORCE_MIP_LEVELS);
}
