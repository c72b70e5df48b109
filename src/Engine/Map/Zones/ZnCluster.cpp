// ZnCluster: the groundcover clusters: the level-0 models' textures packed into one atlas, and each 4 x 4 block of level-0 cells merged into one faded model.
#include "Engine/Map/Zones/ZnMapInt.h"
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>

#define ATLAS_CLASSES        17       // 8 x 8 up to 2048 x 2048
#define ATLAS_MAX_SIDE       512u     // the largest texture a class of its own takes
#define ATLAS_TEXTURE_FLAGS  64u
#define CLUSTER_INSTANCES    (ZN_CLUSTER_CELLS * ZN_CLUSTER_CELLS * SLOTS_PER_CHUNK)
#define CLUSTER_SORT_GROUP   8u
#define CLUSTER_FADE_SPAN    768.0f
#define CLUSTER_SWAY_SCALE   16.0f
#define CLUSTER_SWAY_AMOUNT  0.2f
#define ZN_TWO_PI            6.2831855f
#define LIGHT_TILE_UNITS     3072.0f
// A swaying cluster's vertices: coordinate set 1 kept from its geometries
// (zero where they bring none), set 2 the instance's position.
#define CLUSTER_SWAY_TEXGEN  0x120u

//============================================================================
// Atlas packing
//============================================================================
static u32 ClassWidth (u32 k) {
    return 8u << ((k + 1) / 2);
}

static u32 ClassHeight (u32 k) {
    return 8u << (k / 2);
}

static u32 Log2 (u32 value) {
    u32 n = 0;
    while (value > 1) {
        value >>= 1;
        ++n;
    }
    return n;
}

// Any size but a power-of-two rectangle of 8 to 512, at most twice as wide
// as high, takes the smallest class.
static u32 SizeClass (u32 width, u32 height) {
    const bool pow2  = width && height && !(width & (width - 1)) && !(height & (height - 1));
    const bool valid = pow2 && height >= 8 && height <= width && width <= ATLAS_MAX_SIDE && width <= 2 * height;
    return valid ? Log2(width * height) - 6 : 0;
}

void ZnTexAtlasPack (u32 count, const u32 * sizes, u32 atlas[2], u32 * places) {
    atlas[0] = atlas[1] = 0;
    if (!count)
        return;
    TArray<u32> classOf;
    u32         blocks[ATLAS_CLASSES] = {};
    classOf.SetCount(count);
    for (u32 i = 0; i < count; ++i) {
        classOf[i] = SizeClass(sizes[2 * i], sizes[2 * i + 1]);
        ++blocks[classOf[i]];
        places[2 * i] = places[2 * i + 1] = 0;
    }
    // Two blocks of a class make one of the next.
    for (u32 k = 0; k + 1 < ATLAS_CLASSES; ++k)
        blocks[k + 1] += (blocks[k] + 1) / 2;
    if (blocks[ATLAS_CLASSES - 1] >= 2) {
        LogPrint(LOG_ERROR, "Maximum groundcover texture budget exceeded");
        atlas[0] = atlas[1] = ClassWidth(ATLAS_CLASSES - 1);
        return;
    }
    u32 top = ATLAS_CLASSES - 1;
    for (u32 steps = 0; steps < ATLAS_CLASSES - 2 && blocks[top - 1] == 1; ++steps)
        --top;
    atlas[0] = ClassWidth(top);
    atlas[1] = ClassHeight(top);

    // The tree class by class from the top: a block's children are the next
    // two blocks of the class below; a block left without any is a leaf and
    // takes the next texture, largest classes and highest indices first.
    TArray<u32> corners;     // x, y of the current class's blocks
    TArray<u32> below;
    corners.Add(0);
    corners.Add(0);
    for (i32 k = (i32)top; k >= 0; --k) {
        const u32 here     = corners.Count() / 2;
        const u32 children = k > 0 ? blocks[k - 1] : 0;
        ASSERT(children <= 2 * here);
        below.SetCount(0);
        for (u32 c = 0; c < children; ++c) {
            const u32 parent = c / 2;
            u32       x = corners[2 * parent], y = corners[2 * parent + 1];
            if (c & 1) {
                if (k & 1)
                    x += ClassWidth((u32)k) / 2;
                else
                    y += ClassHeight((u32)k) / 2;
            }
            below.Add(x);
            below.Add(y);
        }
        u32 b = (children + 1) / 2;
        for (i32 t = (i32)count - 1; t >= 0 && b < here; --t) {
            if (classOf[(u32)t] != (u32)k)
                continue;
            places[2 * t]     = corners[2 * b];
            places[2 * t + 1] = corners[2 * b + 1];
            ++b;
        }
        corners.SetCount(0);
        for (u32 v : below)
            corners.Add(v);
    }
}

//============================================================================
// The atlas and the cluster model table
//============================================================================
// An upright quad of 32 x 32 units for a model with no geometry of its own.
struct QuadVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

static HGrGeoset FallbackQuad () {
    static const QuadVertex s_vertices[4] = {
        { -16, 0, 0, 0, 0, -1, 0, 1 },
        { -16, 0, -32, 0, 0, -1, 0, 0 },
        { 16, 0, 0, 0, 0, -1, 1, 1 },
        { 16, 0, -32, 0, 0, -1, 1, 0 },
    };
    static const u16 s_indices[6] = { 0, 1, 2, 2, 1, 3 };
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1), s_vertices, 6, s_indices, 0);
}

// Opaque white DXT3: alpha bytes 0xFF, first colour white, indices 0.
static HGrTexture WhiteTexture (u32 width, u32 height) {
    width  = width < 4 ? 4 : width;
    height = height < 4 ? 4 : height;
    const Coord2u dims   = { width, height };
    void **       bits   = GrImageAlloc(GR_FORMAT_DXT3, dims, 1, nullptr);
    if (!bits)
        return nullptr;
    static const u8 s_block[16] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
    u8 * out = (u8 *)bits[0];
    for (u32 b = 0; b < (width / 4) * (height / 4); ++b)
        MemCopy(out + 16 * b, s_block, 16);
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_DXT3, dims, 1, 0);
    GrImageFree(bits);
    return texture;
}

void ZnClusterTexturesSetup (CZoneMap * map) {
    CZones *                zones = map->owner;
    TArray<const wchar_t *> names;
    ZnDefCollectClusterNames(&zones->defs, true, &names);
    const u32 count = names.Count();
    if (!count)
        return;
    TArray<u32>        sizes, texIndex, clusterFlags, texSizes, places;
    TArray<HGrGeoset>  geosets;
    TArray<HGrTexture> textures;
    sizes.GrowZeroed(2 * count);
    texIndex.GrowZeroed(count);
    clusterFlags.GrowZeroed(count);
    geosets.GrowZeroed(count);
    // Every model may bring a texture of its own, and every fallback one more.
    textures.GrowZeroed(2 * count);
    ZnModelListGetSizes(&zones->models, count, names.Data(), sizes.Data());
    u32 texCount = 0;
    ModelClusterCreate(count, names.Data(), geosets.Data(), &texCount, texIndex.Data(), textures.Data(),
                       clusterFlags.Data());
    texCount = texCount < count ? texCount : count;

    // A model without geometry stands as a white quad; one whose texture
    // index lies past the textures takes a white texture of its own too.
    for (u32 i = 0; i < count; ++i) {
        const bool noGeometry = !geosets[i];
        if (noGeometry) {
            geosets[i]      = FallbackQuad();
            clusterFlags[i] = 0;
        }
        if (noGeometry || texIndex[i] >= texCount || !textures[texIndex[i]]) {
            if (!noGeometry)
                LogPrint(LOG_ERROR, "Zones: cluster model %S has no texture of its own", names[i]);
            textures[texCount] = WhiteTexture(sizes[2 * i], sizes[2 * i + 1]);
            texIndex[i]        = texCount++;
        }
    }
    // Each texture takes the size of a model that uses it.
    texSizes.GrowZeroed(2 * texCount);
    for (u32 i = 0; i < count; ++i) {
        ASSERT_TEXT(texIndex[i] < texCount, "texIndex[index] < texCount");
        texSizes[2 * texIndex[i]]     = sizes[2 * i];
        texSizes[2 * texIndex[i] + 1] = sizes[2 * i + 1];
    }
    places.GrowZeroed(2 * texCount);
    u32 atlas[2];
    ZnTexAtlasPack(texCount, texSizes.Data(), atlas, places.Data());
    map->atlas = GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u{ atlas[0], atlas[1] }, 0, ATLAS_TEXTURE_FLAGS);
    for (u32 t = 0; t < texCount; ++t)
        if (map->atlas && textures[t])
            GrTextureCopy(map->atlas, Coord2u{ places[2 * t], places[2 * t + 1] }, textures[t], 0);

    map->clusterModels.GrowZeroed(count + 1);
    const float W = (float)atlas[0], H = (float)atlas[1];
    for (u32 i = 0; i < count; ++i) {
        ZoneClusterModel & entry = map->clusterModels[i + 1];
        const u32 *        place = &places[2 * texIndex[i]];
        entry.geoset             = geosets[i];
        entry.texRow0[0]         = (float)sizes[2 * i] / W;
        entry.texRow0[1]         = 0;
        entry.texRow0[2]         = (float)place[0] / W;
        entry.texRow1[0]         = 0;
        entry.texRow1[1]         = (float)sizes[2 * i + 1] / H;
        entry.texRow1[2]         = (float)place[1] / H;
        entry.animated           = clusterFlags[i] & 1;
    }
    for (u32 t = 0; t < texCount; ++t)
        if (textures[t])
            HandleClose(textures[t]);
}

//============================================================================
// Building a block's cluster
//============================================================================
void ZnClusterBuild (CZoneMap * map, i32 x0, i32 y0, ZoneCluster * cluster) {
    const ZoneLevel & level = map->levels[0];
    HGrGeometry       geosets[CLUSTER_INSTANCES];
    float             xWorld[CLUSTER_INSTANCES][4], yWorld[CLUSTER_INSTANCES][4], zWorld[CLUSTER_INSTANCES][4];
    float             xTexture[CLUSTER_INSTANCES][3], yTexture[CLUSTER_INSTANCES][3];
    u32               count = 0;
    float             zSum  = 0;
    bool              animated = false;
    const i32 *       a     = level.active;
    for (i32 y = y0; y < y0 + ZN_CLUSTER_CELLS && y < a[3]; ++y)
        for (i32 x = x0; x < x0 + ZN_CLUSTER_CELLS && x < a[2]; ++x) {
            ZoneProp * props;
            const u32  n = ZnMapGetCell(map, 0, x, y, &props, nullptr);
            for (u32 i = 0; i < n; ++i) {
                const ZoneProp & prop = props[i];
                // A prop whose model the table lacks has nothing to draw.
                if (!prop.ordinal || prop.ordinal >= map->clusterModels.Count())
                    continue;
                const ZoneClusterModel & entry = map->clusterModels[prop.ordinal];
                const Vec3 &             f     = prop.forward;
                const Vec3 &             u     = prop.up;
                const Vec3               r     = { f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x };
                const float rows[3][4] = { { -r.x, r.y, -r.z, prop.position.x },
                                           { -f.x, f.y, -f.z, prop.position.y },
                                           { -u.x, u.y, -u.z, prop.position.z } };
                MemCopy(xWorld[count], rows[0], sizeof(rows[0]));
                MemCopy(yWorld[count], rows[1], sizeof(rows[1]));
                MemCopy(zWorld[count], rows[2], sizeof(rows[2]));
                MemCopy(xTexture[count], entry.texRow0, sizeof(entry.texRow0));
                MemCopy(yTexture[count], entry.texRow1, sizeof(entry.texRow1));
                geosets[count] = entry.geoset;
                animated       = animated || entry.animated;
                zSum += prop.position.z;
                ++count;
            }
        }
    cluster->model = nullptr;
    cluster->alpha = 0;
    cluster->flags = 0;
    if (!count)
        return;
    cluster->altitude  = zSum / (float)count;
    cluster->centre[0] = 96.0f * (float)x0 + 192;
    cluster->centre[1] = 96.0f * (float)y0 + 192;
    // The light tile: 32 x 32 cells of the terrain grid, counted from the
    // map's left and top edges.
    const i32 * m     = level.mapCells;
    const i32   tileX = (x0 - m[0]) >> 5;
    const i32   tileY = (m[3] - y0 - 1) >> 5;
    cluster->lightOrigin[0] = -(map->mapRect[0] + LIGHT_TILE_UNITS * (float)tileX);
    cluster->lightOrigin[1] = -(map->mapRect[3] - LIGHT_TILE_UNITS * (float)(tileY + 1));

    HGrTexture  light    = ZnClusterLightSample(map, x0, y0);
    HGrMaterial material = ZnClusterMaterialCreate(map, map->atlas, light, cluster, animated);
    if (light)
        HandleClose(light);
    cluster->alpha = 255;
    cluster->model = GrModelCreateTransformed(count, geosets, material, xWorld, yWorld, zWorld, xTexture, yTexture,
                                              animated ? CLUSTER_SWAY_TEXGEN : 0);
    if (material)
        HandleClose(material);
    if (!cluster->model)
        return;
    const u32 white = 0xFFFFFFFFu;
    GrModelSetSubmodelColor(cluster->model, 0, &white);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(cluster->model, 0);
    GrModelSetSortGroup(cluster->model, CLUSTER_SORT_GROUP);
}

//============================================================================
// Per frame
//============================================================================
float ZnClusterFadeEnd (u32 density) {
    const u32 reach = density * (density < 2 ? 1920u : 3840u);
    return 96.0f * (float)(reach / 96 + 3);
}

void ZnClusterUpdateFade (CZoneMap * map, ZoneCluster * cluster) {
    const float D  = ZnClusterFadeEnd(map->density);
    const float F  = D - CLUSTER_FADE_SPAN;
    const float dx = cluster->centre[0] - map->eye.x;
    const float dy = cluster->centre[1] - map->eye.y;
    const float s2 = dx * dx + dy * dy;
    u8          alpha = 0;
    if (!(s2 > D * D)) {
        float t = 1;
        if (s2 > F * F) {
            t = 1 - (sqrtf(s2) - F) / (D - F);
            t = t < 0 ? 0 : t;
        }
        alpha = (u8)MathRoundPos(t * 255.0f);
    }
    if (alpha == cluster->alpha)
        return;
    cluster->alpha = alpha;
    if (cluster->model) {
        const u32 argb = (u32)alpha << 24 | 0xFFFFFFu;
        GrModelSetSubmodelColor(cluster->model, 0, &argb);
    }
}

void ZnClusterSetLightTransform (ZoneCluster * cluster) {
    ASSERT_TEXT(cluster->flags & CLUSTER_FLAG_MULTITEXTURED, "cluster->flags & CLUSTER_FLAG_MULTITEXTURED");
    GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
    GrTransformScaleAbout(GR_TRANSFORM_TEXTURE0, Vec3{ 1.0f / LIGHT_TILE_UNITS, -1.0f / LIGHT_TILE_UNITS, 1 },
                          Vec3{ 0, 1, 0 });
    GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3{ cluster->lightOrigin[0], cluster->lightOrigin[1], 0 });
    GrModelSetTextureTransform(cluster->model, 0);
}

void ZnClusterSetAnimPhase (CZoneMap * map, float timeStep, float animationRate) {
    map->animPhase = fmodf(map->animPhase + timeStep * animationRate, ZN_TWO_PI);
    if (map->afsConstant < 0)
        map->afsConstant = (i32)GrMatConstRegister("znAfs");
    const float afs[4] = { CLUSTER_SWAY_SCALE, CLUSTER_SWAY_AMOUNT, 0, map->animPhase };
    GrDeviceSetConstant(nullptr, (u32)map->afsConstant, afs);
}

void ZnClusterRelease (CZoneMap * map) {
    for (ZoneCluster & cluster : map->clusters) {
        if (cluster.model)
            HandleClose(cluster.model);
        cluster.model = nullptr;
        cluster.alpha = 0;
    }
    for (u32 i = 1; i < map->clusterModels.Count(); ++i)
        if (map->clusterModels[i].geoset)
            HandleClose(map->clusterModels[i].geoset);
    map->clusterModels.Free();
    if (map->atlas)
        HandleClose(map->atlas);
    map->atlas          = nullptr;
    map->m_propsInvalid = 1;
}
