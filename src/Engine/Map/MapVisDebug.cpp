// MapVisDebug: the development picture of the map visibility: the terrain around the camera with hidden blocks dimmed, and wire boxes near it.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <math.h>

#define DEBUG_CX          256
#define DEBUG_CY          256
#define DEBUG_BACKGROUND  0x5555
#define DEBUG_UNDERWATER  13201
#define DEBUG_BOX_RANGE   16
#define DEBUG_BOUND       90000.0f
#define DEBUG_SETS        2
#define BOX_VISIBLE       0xff00ff00u
#define BOX_HIDDEN        0xffff0000u
#define BOX_CAMERA        0xff0000ffu
// The segments' layer: the white texture times the vertex colour.
#define LINE_LAYER_FLAGS  0x62u
// What the blocks' image is handed to the rectangle builder: a corner
// (x, y), the depth, and the side.
#define IMAGE_X           (-0.00390625f)
#define IMAGE_Y           0.001953125f
#define IMAGE_Z           (-0.001953125f)
#define IMAGE_SIZE        0.00390625f

static u16                         s_image[DEBUG_CY][DEBUG_CX];
static u16 *                       s_dim;
static TArray<MapVisDebugVertex>   s_lines;
static HGrModel                    s_imageModel;
static HGrModel                    s_lineModel;
static HGrDynaset                  s_lineSets[DEBUG_SETS];

// The overview colour of a tile index; an index without a tile texture
// draws white, as the terrain draws it.
static u16 TileColor (const u16 * colors, unsigned count, u8 tile) {
    return tile < count ? colors[tile] : (u16)0xFFFF;
}

static void BuildDimTable () {
    if (s_dim)
        return;
    s_dim = (u16 *)MEM_ALLOC(65536 * sizeof(u16));
    for (u32 c = 0; c < 65536; ++c) {
        const u32 r = c >> 11, g = (c >> 5) & 63, b = c & 31;
        s_dim[c]    = (u16)((((g + 4 * r + 2 * b) / 16) << 11) | (((g + r + b) / 4) << 5) | ((g + 2 * r + 4 * b) / 16));
    }
}

static float ReadHeight (TileGridCursor * cursor, u32 x, u32 y) {
    MapVisTestCell(cursor, x, y);
    float h;
    MemCopy(&h, cursor->m_cell, sizeof(h));
    return h;
}

static void PaintTerrain (const MapVisState & state) {
    for (unsigned y = 0; y < DEBUG_CY; ++y)
        for (unsigned x = 0; x < DEBUG_CX; ++x)
            s_image[y][x] = DEBUG_BACKGROUND;
    Rect2u grid;
    MapGetVertexRect(&grid);
    if (grid.x1 <= grid.x0 || grid.y1 <= grid.y0)
        return;
    TileGridCursor heights, types;
    MapGetTerrainRect(&heights, grid);
    MapGetTerrainVisRect(&types, grid);
    unsigned    colorCount = 0;
    const u16 * colors     = MapTerrainGetTileColors(&colorCount);
    const i32 ox = state.origin[0], oy = state.origin[1];
    for (i32 y = state.intersection[1]; y < state.intersection[3] && y < oy + 2 * DEBUG_CY; ++y) {
        for (i32 x = state.intersection[0]; x < state.intersection[2] && x < ox + 2 * DEBUG_CX; ++x) {
            const u32 xImage = (u32)(x - ox) / 2, yImage = (u32)(y - oy) / 2;
            ASSERT_TEXT(xImage < DEBUG_CX, "xImage < DEBUG_CX");
            ASSERT_TEXT(yImage < DEBUG_CY, "yImage < DEBUG_CY");
            // The terrain's grid need not reach the map's edge.
            if ((u32)x < grid.x0 || (u32)x >= grid.x1 || (u32)y < grid.y0 || (u32)y >= grid.y1)
                continue;
            const float h = ReadHeight(&heights, (u32)x, (u32)y);
            MapVisTestCell(&types, (u32)x, (u32)y);
            s_image[yImage][xImage] = state.waterLevel > h ? TileColor(colors, colorCount, *types.m_cell) : (u16)DEBUG_UNDERWATER;
        }
    }
}

static void DimHidden (unsigned level) {
    const unsigned levelMask = (1u << level) - 1;
    ASSERT_TEXT(!(DEBUG_CY & levelMask), "!(DEBUG_CY & levelMask)");
    const u32 * end;
    const u32 * grid  = MapVisGetLevelGrid(0, level, &end);
    const u32   words = ((MAP_CX >> level) + 31) / 32;
    const u32   span  = 1u << level;
    for (u32 py = 0; py < DEBUG_CY; ++py) {
        const u32 * row = grid + (py >> level) * words;
        u32         px  = 0;
        for (u32 block = 0; px < DEBUG_CX; ++block) {
            if (!((row[block >> 5] >> (block & 31)) & 1))
                for (u32 k = 0; k < span; ++k)
                    s_image[py][px + k] = s_dim[s_image[py][px + k]];
            px += span;
        }
    }
}

static void ShowImage () {
    // The texture takes over an image block of its own (slot table and level),
    // never a bare pixel array: it checks the block's size before taking it.
    void ** bits = ImgMemAllocFormat(GR_FORMAT_RGB565, Coord2u{ DEBUG_CX, DEBUG_CY }, 1, nullptr);
    MemCopy(bits[0], s_image, sizeof(s_image));
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_RGB565, Coord2u{ DEBUG_CX, DEBUG_CY }, 1,
                                         GR_TEXTURE_TRANSFER_OWNERSHIP);
    const i32   op       = 0;
    const u32   flags    = 0x12;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0, 0);
    if (!s_imageModel) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        const GrRect rect = { IMAGE_X, IMAGE_Y, IMAGE_X + IMAGE_SIZE, IMAGE_Y + IMAGE_SIZE };
        s_imageModel      = GrBuildRectModel(rect, IMAGE_Z, GR_BUILD_TEXCOORDS_UNIT, material);
        GrModelSetWorldTransform(s_imageModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    else {
        GrModelSetMaterial(s_imageModel, material);
    }
    HandleClose(material);
    if (texture)
        HandleClose(texture);
}

static void AddBox (float x, float y, const MapVisBlock & block, u32 color) {
    const float xs[2] = { x, x + MAP_VIS_BLOCK_UNITS };
    const float ys[2] = { y, y - MAP_VIS_BLOCK_UNITS };
    const float zs[2] = { block.top, block.bottom };
    // The corner k has x from bit 0, y from bit 1, z from bit 2; each edge
    // joins two corners one bit apart.
    for (unsigned k = 0; k < 8; ++k)
        for (unsigned bit = 1; bit < 8; bit <<= 1)
            if (!(k & bit)) {
                const unsigned m = k | bit;
                MapVisDebugAddLine(Vec3{ xs[k & 1], ys[(k >> 1) & 1], zs[k >> 2] },
                                   Vec3{ xs[m & 1], ys[(m >> 1) & 1], zs[m >> 2] }, color);
            }
}

static void BuildBoxes (const MapVisState & state) {
    s_lines.SetCount(0);
    const i32 bx = (i32)state.cameraBlock[0], by = (i32)state.cameraBlock[1];
    const i32 i0 = bx - DEBUG_BOX_RANGE > 0 ? bx - DEBUG_BOX_RANGE : 0;
    const i32 i1 = bx + DEBUG_BOX_RANGE < MAP_CX ? bx + DEBUG_BOX_RANGE : MAP_CX;
    const i32 j0 = by - DEBUG_BOX_RANGE > 0 ? by - DEBUG_BOX_RANGE : 0;
    const i32 j1 = by + DEBUG_BOX_RANGE < MAP_CY ? by + DEBUG_BOX_RANGE : MAP_CY;
    for (i32 j = j0; j < j1; ++j) {
        const MapVisBlock * row = MapVisGetHeightRow((unsigned)j);
        for (i32 i = i0; i < i1; ++i) {
            u32 color = MapVisGetRayBit(0, (unsigned)i, (unsigned)j) ? BOX_VISIBLE : BOX_HIDDEN;
            if (i == bx && j == by)
                color = BOX_CAMERA;
            AddBox(state.originWorld[0] + MAP_VIS_BLOCK_UNITS * (float)i,
                   state.originWorld[1] - MAP_VIS_BLOCK_UNITS * (float)j, row[i], color);
        }
    }
}

// A segment is drawn as two thin quads crossed along it, each spanning
// LINE_WIDTH across one of the two axes the segment does not run along: a
// triangle has to have an area to be drawn, and one of the two faces the
// eye from wherever it looks, but straight along the segment.
#define LINE_WIDTH           4.0f
#define LINE_QUAD_VERTICES   8
#define LINE_QUAD_INDICES    12
// What one set's 16-bit indices reach.
#define LINE_SET_SEGMENTS    (65536 / LINE_QUAD_VERTICES)

static void WriteSegment (const MapVisDebugVertex & a, const MapVisDebugVertex & b, MapVisDebugVertex * out, u16 * indices,
                          u32 base) {
    const float d[3] = { fabsf(b.x - a.x), fabsf(b.y - a.y), fabsf(b.z - a.z) };
    const unsigned along = d[0] >= d[1] && d[0] >= d[2] ? 0 : d[1] >= d[2] ? 1 : 2;
    const float    h     = LINE_WIDTH / 2;
    unsigned       v     = 0;
    for (unsigned axis = 0; axis < 3; ++axis) {
        if (axis == along)
            continue;
        for (const MapVisDebugVertex * end : { &a, &b })
            for (float side : { -h, h }) {
                MapVisDebugVertex q = *end;
                (axis == 0 ? q.x : axis == 1 ? q.y : q.z) += side;
                out[v++] = q;
            }
    }
    // Each quad's corners: end a at -h and +h, then end b at -h and +h.
    static const u16 s_quad[6] = { 0, 1, 2, 2, 1, 3 };
    for (unsigned quad = 0; quad < 2; ++quad)
        for (unsigned i = 0; i < 6; ++i)
            indices[quad * 6 + i] = (u16)(base + quad * 4 + s_quad[i]);
}

// The segments split over the two vertex sets, each within 16-bit indices.
static void ShowLines () {
    const GrFvf fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE;
    if (!s_lineModel) {
        const u32   white    = 0xFFFFFFFF;
        HGrTexture  texture  = GrBuildSolidColorTexture(&white);
        const i32   op       = GR_TEXOP_LOAD;
        const u32   flags    = LINE_LAYER_FLAGS;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, 0);
        HandleClose(texture);
        HGrGeometry sets[DEBUG_SETS];
        HGrMaterial materials[DEBUG_SETS];
        for (unsigned k = 0; k < DEBUG_SETS; ++k) {
            s_lineSets[k] = GrDynasetCreate(fvf, 0);
            sets[k]       = s_lineSets[k];
            materials[k]  = material;
        }
        s_lineModel = GrModelCreate(DEBUG_SETS, sets, materials, nullptr, nullptr);
        HandleClose(material);
        // The segments are in world units already.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(s_lineModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    const u32 segments = s_lines.Count() / 2;
    const u32 firstSet = (segments + 1) / 2;
    const Vec3 lo = { -DEBUG_BOUND, -DEBUG_BOUND, -DEBUG_BOUND };
    const Vec3 hi = { DEBUG_BOUND, DEBUG_BOUND, DEBUG_BOUND };
    for (unsigned k = 0; k < DEBUG_SETS; ++k) {
        const u32 first = k ? firstSet : 0;
        u32       count = k ? segments - firstSet : firstSet;
        // Beyond what 16-bit indices reach, the rest is not shown.
        if (count > LINE_SET_SEGMENTS)
            count = LINE_SET_SEGMENTS;
        MapVisDebugVertex * vertices =
            (MapVisDebugVertex *)GrDynasetLockVertices(s_lineSets[k], count * LINE_QUAD_VERTICES);
        u16 * indices = GrDynasetLockIndices(s_lineSets[k], count * LINE_QUAD_INDICES);
        if (vertices && indices)
            for (u32 s = 0; s < count; ++s)
                WriteSegment(s_lines[(first + s) * 2], s_lines[(first + s) * 2 + 1], vertices + s * LINE_QUAD_VERTICES,
                             indices + s * LINE_QUAD_INDICES, s * LINE_QUAD_VERTICES);
        GrDynasetUnlockVertices(s_lineSets[k], lo, hi);
        GrDynasetUnlockIndices(s_lineSets[k]);
    }
}

void MapVisDebugBuild () {
    BuildDimTable();
    MapVisState state;
    MapVisGetState(&state);
    PaintTerrain(state);
    DimHidden(0);
    DimHidden(4);
    ShowImage();
    BuildBoxes(state);
    ShowLines();
}

void MapVisDebugAddLine (const Vec3 & from, const Vec3 & to, u32 color) {
    s_lines.Add(MapVisDebugVertex{ from.x, from.y, from.z, color });
    s_lines.Add(MapVisDebugVertex{ to.x, to.y, to.z, color });
}

unsigned MapVisDebugGetModels (HGrModel models[2]) {
    unsigned count = 0;
    if (s_imageModel)
        models[count++] = s_imageModel;
    if (s_lineModel)
        models[count++] = s_lineModel;
    return count;
}

void MapVisDebugRelease () {
    if (s_imageModel)
        GrModelClose(s_imageModel);
    if (s_lineModel)
        GrModelClose(s_lineModel);
    for (unsigned k = 0; k < DEBUG_SETS; ++k)
        if (s_lineSets[k])
            HandleClose(s_lineSets[k]);
    s_imageModel = nullptr;
    s_lineModel  = nullptr;
    for (unsigned k = 0; k < DEBUG_SETS; ++k)
        s_lineSets[k] = nullptr;
    s_lines.Free();
}

const u16 * MapVisDebugGetImage () {
    return &s_image[0][0];
}

const MapVisDebugVertex * MapVisDebugGetLines (unsigned * count) {
    ASSERT(count);
    *count = s_lines.Count();
    return s_lines.Data();
}
