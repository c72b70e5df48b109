// GrProc: procedural geometry (box, cylinder, disc, rectangle) and solid-colour textures and materials.
#include "Engine/Gr/GrProc.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>
#include <string.h>

namespace {

const float PROC_PI = 3.14159265358979f;

// The layout of GR_BUILD_FVF.
struct ProcVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(ProcVertex) == 32, "the builders' vertex is position, normal and one set of u, v");

// 16-bit indices: a cylinder has 4 rings + 6 vertices, a disc rings + 1.
const u32 PROC_MAX_VERTICES = 0x10000;

// A 4 x 4 texture is one block at every level of its chain (4 x 4, 2 x 2, 1 x 1).
const u32 PROC_SOLID_LEVELS = 3;

void ProcSet (ProcVertex * v, float x, float y, float z, float nx, float ny, float nz, float u, float tv) {
    v->x  = x;
    v->y  = y;
    v->z  = z;
    v->nx = nx;
    v->ny = ny;
    v->nz = nz;
    v->u  = u;
    v->v  = tv;
}

HGrGeoset ProcGeoset (const TArray<ProcVertex> & vertices, const TArray<u16> & indices) {
    return GrGeosetCreate(vertices.Count(), GR_BUILD_FVF, vertices.Data(), indices.Count(), indices.Data(), 0);
}

// The model takes its own reference, so closing ours leaves it the only one.
HGrModel ProcWrapModel (HGrGeoset geoset, HGrMaterial material) {
    HGrGeometry geometry = geoset;
    HGrModel    model    = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    HandleClose(geoset);
    return model;
}

// One block for every level. An opaque colour may use the DXT1 three-colour
// mode to get closer to it; the colour half of a DXT5 block always decodes
// with four colours, so there it must not.
struct ProcSolidImage {
    alignas(8) u8 block[16];
    void * levels[PROC_SOLID_LEVELS];
    u32    format;
};

void ProcSolidImageInit (ProcSolidImage * image, u32 argb) {
    const u32 alpha = argb >> 24;
    if (alpha == 0) {
        // Colour 0 at or below colour 1 with every index 3: transparent black.
        memset(image->block, 0xFF, 8);
        image->format = GR_FORMAT_DXT1;
    }
    else if (alpha == 0xFF) {
        ImgDxtSolidColorBlock(image->block, argb, true);
        image->format = GR_FORMAT_DXT1;
    }
    else {
        ImgDxtSolidAlphaBlock(image->block, alpha);
        ImgDxtSolidColorBlock(image->block + 8, argb, false);
        image->format = GR_FORMAT_DXT5;
    }
    for (u32 level = 0; level < PROC_SOLID_LEVELS; ++level)
        image->levels[level] = image->block;
}

} // namespace

//============================================================================
// Box
//============================================================================
HGrGeoset GrBuildBoxGeoset (const Vec3 & minPoint, const Vec3 & maxPoint) {
    ASSERT(maxPoint.x >= minPoint.x);
    ASSERT(maxPoint.y >= minPoint.y);
    ASSERT(maxPoint.z >= minPoint.z);

    const float z0 = minPoint.z, z1 = maxPoint.z;
    const float cx = (minPoint.x + maxPoint.x) * 0.5f;
    const float cy = (minPoint.y + maxPoint.y) * 0.5f;
    // The x-y corners going round, the first again at the end so that u can
    // reach 1 on the last side.
    const float cornerX[5] = { minPoint.x, maxPoint.x, maxPoint.x, minPoint.x, minPoint.x };
    const float cornerY[5] = { minPoint.y, minPoint.y, maxPoint.y, maxPoint.y, minPoint.y };
    const float cornerU[5] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    // Outward normal of the side from corner s to corner s + 1.
    const float sideNx[4] = { 0.0f, 1.0f, 0.0f, -1.0f };
    const float sideNy[4] = { -1.0f, 0.0f, 1.0f, 0.0f };
    const float V_LOW = 0.25f, V_HIGH = 0.75f;

    TArray<ProcVertex> vertices;
    vertices.SetCount(26);
    ProcVertex * v = vertices.Data();

    ProcSet(v++, cx, cy, z0, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    for (unsigned c = 0; c < 4; ++c)
        ProcSet(v++, cornerX[c], cornerY[c], z0, 0.0f, 0.0f, -1.0f, cornerU[c], V_LOW);
    ProcSet(v++, cx, cy, z1, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    for (unsigned c = 0; c < 4; ++c)
        ProcSet(v++, cornerX[c], cornerY[c], z1, 0.0f, 0.0f, 1.0f, cornerU[c], V_HIGH);
    for (unsigned s = 0; s < 4; ++s) {
        const float nx = sideNx[s], ny = sideNy[s];
        ProcSet(v++, cornerX[s], cornerY[s], z0, nx, ny, 0.0f, cornerU[s], V_LOW);
        ProcSet(v++, cornerX[s + 1], cornerY[s + 1], z0, nx, ny, 0.0f, cornerU[s + 1], V_LOW);
        ProcSet(v++, cornerX[s], cornerY[s], z1, nx, ny, 0.0f, cornerU[s], V_HIGH);
        ProcSet(v++, cornerX[s + 1], cornerY[s + 1], z1, nx, ny, 0.0f, cornerU[s + 1], V_HIGH);
    }

    // Counter-clockwise seen from outside.
    // clang-format off
    static const u16 s_boxIndices[48] = {
        0, 2, 1,    0, 3, 2,    0, 4, 3,    0, 1, 4,
        5, 6, 7,    5, 7, 8,    5, 8, 9,    5, 9, 6,
        10, 11, 12, 12, 11, 13,
        14, 15, 16, 16, 15, 17,
        18, 19, 20, 20, 19, 21,
        22, 23, 24, 24, 23, 25,
    };
    // clang-format on
    return GrGeosetCreate(vertices.Count(), GR_BUILD_FVF, vertices.Data(), 48, s_boxIndices, 0);
}

//============================================================================
// Cylinder
//============================================================================
HGrGeoset GrBuildCylinderGeoset (const Vec2 & centre, float radius, const float zRange[2], u32 rings) {
    ASSERT(rings >= 3);
    ASSERT(4 * rings + 6 <= PROC_MAX_VERTICES);

    const float z0 = zRange[0], z1 = zRange[1];
    // The side's v range is the share of the height in an unrolled profile
    // of cap, side and cap, so the texture stretches alike over all three.
    const float h       = atan2f(fabsf(z1 - z0) * 0.5f, radius) / PROC_PI;
    const float vTop    = 0.5f + h;
    const float vBottom = 0.5f - h;
    const float step    = 2.0f * PROC_PI / (float)rings;

    // Ring rings is exactly ring 0 again, so that the seam closes without a crack.
    TArray<float> cosA, sinA;
    cosA.SetCount(rings + 1);
    sinA.SetCount(rings + 1);
    for (u32 i = 0; i <= rings; ++i) {
        const float theta = i < rings ? (float)i * step : 0.0f;
        cosA[i]           = cosf(theta);
        sinA[i]           = sinf(theta);
    }

    TArray<ProcVertex> vertices;
    vertices.SetCount(4 * rings + 6);
    ProcVertex * v = vertices.Data();

    ProcSet(v++, centre.x, centre.y, z1, 0.0f, 0.0f, 1.0f, 0.5f, 1.0f);
    for (u32 i = 0; i <= rings; ++i)
        ProcSet(v++, centre.x + radius * cosA[i], centre.y + radius * sinA[i], z1, 0.0f, 0.0f, 1.0f,
                (float)i / (float)rings, vTop);
    ProcSet(v++, centre.x, centre.y, z0, 0.0f, 0.0f, -1.0f, 0.5f, 0.0f);
    for (u32 i = 0; i <= rings; ++i)
        ProcSet(v++, centre.x + radius * cosA[i], centre.y + radius * sinA[i], z0, 0.0f, 0.0f, -1.0f,
                (float)i / (float)rings, vBottom);
    for (u32 i = 0; i <= rings; ++i) {
        const float x = centre.x + radius * cosA[i], y = centre.y + radius * sinA[i];
        const float u = (float)i / (float)rings;
        ProcSet(v++, x, y, z1, cosA[i], sinA[i], 0.0f, u, vTop);
        ProcSet(v++, x, y, z0, cosA[i], sinA[i], 0.0f, u, vBottom);
    }

    TArray<u16> indices;
    indices.SetCount(12 * rings);
    u16 * index = indices.Data();
    for (u32 j = 0; j < rings; ++j) {
        *index++ = 0;
        *index++ = (u16)(j + 1);
        *index++ = (u16)(j + 2);
    }
    for (u32 k = 0; k < rings; ++k) {
        *index++ = (u16)(rings + 2);
        *index++ = (u16)(rings + k + 4);
        *index++ = (u16)(rings + k + 3);
    }
    for (u32 l = 0; l < rings; ++l) {
        const u32 s = 2 * rings + 4 + 2 * l;
        *index++    = (u16)s;
        *index++    = (u16)(s + 1);
        *index++    = (u16)(s + 2);
        *index++    = (u16)(s + 2);
        *index++    = (u16)(s + 1);
        *index++    = (u16)(s + 3);
    }
    return ProcGeoset(vertices, indices);
}

HGrModel GrBuildCylinderModel (const Vec2 & centre, float radius, const float zRange[2], u32 rings,
                               HGrMaterial material) {
    return ProcWrapModel(GrBuildCylinderGeoset(centre, radius, zRange, rings), material);
}

//============================================================================
// Disc
//============================================================================
HGrModel GrBuildDiscModel (const Vec3 & centre, float radius, u32 rings, u32 texCoordKind, HGrMaterial material) {
    ASSERT(rings >= 3);
    ASSERT(rings + 1 <= PROC_MAX_VERTICES);
    CRefObj * materialPtr = HandleGetObject(material, GR_MATERIAL_KEY);
    ASSERT(materialPtr);

    const bool  unit = texCoordKind == GR_BUILD_TEXCOORDS_UNIT;
    const float step = 2.0f * PROC_PI / (float)rings;

    TArray<ProcVertex> vertices;
    vertices.SetCount(rings + 1);
    ProcVertex * v = vertices.Data();
    ProcSet(v++, centre.x, centre.y, centre.z, 0.0f, 0.0f, -1.0f, unit ? 0.5f : 0.0f, unit ? 0.5f : 0.0f);
    for (u32 i = 1; i <= rings; ++i) {
        const float theta = (float)(i - 1) * step;
        const float c = cosf(theta), s = sinf(theta);
        ProcSet(v++, centre.x + radius * c, centre.y + radius * s, centre.z, 0.0f, 0.0f, -1.0f,
                unit ? 0.5f + 0.5f * c : c, unit ? 0.5f - 0.5f * s : s);
    }

    TArray<u16> indices;
    indices.SetCount(3 * rings);
    u16 * index = indices.Data();
    for (u32 i = 1; i <= rings; ++i) {
        *index++ = 0;
        *index++ = (u16)(i % rings + 1);
        *index++ = (u16)i;
    }
    return ProcWrapModel(ProcGeoset(vertices, indices), material);
}

//============================================================================
// Rectangle
//============================================================================
HGrGeoset GrBuildRectGeoset (const GrRect & rect, float z, u32 texCoordKind) {
    static const float s_unitUv[4][2]   = { { 0.0f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f } };
    static const float s_signedUv[4][2] = { { -1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f } };
    const float(*uv)[2]                 = texCoordKind == GR_BUILD_TEXCOORDS_UNIT ? s_unitUv : s_signedUv;
    const float x[4]                    = { rect.x0, rect.x0, rect.x1, rect.x1 };
    const float y[4]                    = { rect.y0, rect.y1, rect.y0, rect.y1 };

    ProcVertex vertices[4];
    for (unsigned i = 0; i < 4; ++i)
        ProcSet(&vertices[i], x[i], y[i], z, 0.0f, 0.0f, -1.0f, uv[i][0], uv[i][1]);
    static const u16 s_rectIndices[6] = { 0, 1, 2, 2, 1, 3 };
    return GrGeosetCreate(4, GR_BUILD_FVF, vertices, 6, s_rectIndices, 0);
}

HGrModel GrBuildRectModel (const GrRect & rect, float z, u32 texCoordKind, HGrMaterial material) {
    return ProcWrapModel(GrBuildRectGeoset(rect, z, texCoordKind), material);
}

//============================================================================
// Solid colours
//============================================================================
HGrTexture GrBuildSolidColorTexture (const u32 * argb) {
    return GrBuildSolidColorTextureFlags(argb, 0);
}

HGrTexture GrBuildSolidColorTextureFlags (const u32 * argb, u32 textureFlags) {
    ProcSolidImage image;
    ProcSolidImageInit(&image, *argb);
    // The level table lives on this stack frame: it is copied, never handed over.
    return GrTextureCreate(image.levels, image.format, Coord2u { 4, 4 }, PROC_SOLID_LEVELS,
                           textureFlags & ~(u32)GR_TEXTURE_TRANSFER_OWNERSHIP);
}

HGrTexture GrBuildSolidColorCubeTexture (const u32 * argb, u32 textureFlags) {
    ProcSolidImage image;
    ProcSolidImageInit(&image, *argb);
    void * faces[GR_TEXTURE_CUBE_FACES];
    for (void *& face : faces)
        face = image.levels;
    return GrTextureCubeCreate(faces, image.format, Coord2u { 4, 4 }, PROC_SOLID_LEVELS,
                               textureFlags & ~(u32)GR_TEXTURE_TRANSFER_OWNERSHIP);
}

HGrMaterial GrBuildSolidColorMaterial (const u32 * argb, u32 materialFlags, u32 textureFlags) {
    HGrTexture  texture = GrBuildSolidColorTextureFlags(argb, textureFlags);
    const i32   op      = (*argb >> 24) == 0xFF ? GR_TEXOP_LOAD : GR_TEXOP_BLEND;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, materialFlags, GR_SORT_DEFAULT);
    HandleClose(texture);
    return material;
}

HGrMaterial GrBuildSolidColorMaterialPlain (const u32 * argb) {
    return GrBuildSolidColorMaterial(argb, 0, 0);
}
