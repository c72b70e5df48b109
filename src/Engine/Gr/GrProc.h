// GrProc: procedural geometry (box, cylinder, disc, rectangle) and solid-colour textures and materials.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/GrTrans.h"

// Every builder's vertices: position, normal, one set of u, v (32 bytes).
#define GR_BUILD_FVF (GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1))

// Texture-coordinate layouts of the disc and the rectangle; any value other
// than GR_BUILD_TEXCOORDS_UNIT gives the signed layout.
enum : u32 {
    GR_BUILD_TEXCOORDS_SIGNED = 0, // -1 .. 1 across the shape (disc: cos, sin)
    GR_BUILD_TEXCOORDS_UNIT   = 1, // 0 .. 1 (rectangle: v 0 along y1)
};

//============================================================================
// Geometry (interactive context only). Models hold the only reference on
// their geometry set; the caller closes the model and its own material.
//============================================================================
// Caps fanned from their centres, sides of two triangles; u wraps once around.
HGrGeoset GrBuildBoxGeoset (const Vec3 & minPoint, const Vec3 & maxPoint);

// Upright cylinder around (centre.x, centre.y) from zRange[0] to zRange[1],
// both ends capped; rings (at least 3) segments around.
HGrGeoset GrBuildCylinderGeoset (const Vec2 & centre, float radius, const float zRange[2], u32 rings);
HGrModel  GrBuildCylinderModel (const Vec2 & centre, float radius, const float zRange[2], u32 rings,
                                HGrMaterial material);

// Flat disc facing -z at the centre's z.
HGrModel GrBuildDiscModel (const Vec3 & centre, float radius, u32 rings, u32 texCoordKind, HGrMaterial material);

// Quad at depth z facing -z, for bars and panels.
HGrGeoset GrBuildRectGeoset (const GrRect & rect, float z, u32 texCoordKind);
HGrModel  GrBuildRectModel (const GrRect & rect, float z, u32 texCoordKind, HGrMaterial material);

//============================================================================
// Solid colours: 4 x 4 textures of one ARGB 8888 colour, DXT1 when the alpha
// is 0 or 255, else DXT5. The material of one is translucent unless opaque.
//============================================================================
HGrTexture  GrBuildSolidColorTexture (const u32 * argb);
HGrTexture  GrBuildSolidColorTextureFlags (const u32 * argb, u32 textureFlags);
// All six faces of one colour.
HGrTexture  GrBuildSolidColorCubeTexture (const u32 * argb, u32 textureFlags);
HGrMaterial GrBuildSolidColorMaterial (const u32 * argb, u32 materialFlags, u32 textureFlags);
HGrMaterial GrBuildSolidColorMaterialPlain (const u32 * argb);
