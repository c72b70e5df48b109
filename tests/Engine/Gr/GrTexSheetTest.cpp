// GrTexSheetTest: texture sheets: where rectangles are cut, how they merge back, room and fullness, lifetimes, and the pixels placed.
#include "Engine/Gr/GrTexSheet.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>
#include <vector>

namespace GrTexSheetTestNs {

typedef CIGrRectangleSheet::Node SheetNode;

// One node of a tree as a preorder walk sees it.
struct SheetNodeShape {
    u32  left, top, right, bottom;
    bool split;
    u32  used;
};

static bool operator== (const SheetNodeShape & a, const SheetNodeShape & b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.split == b.split
        && a.used == b.used;
}

static std::ostream & operator<< (std::ostream & out, const SheetNodeShape & n) {
    return out << "(" << n.left << ", " << n.top << ", " << n.right << ", " << n.bottom << ")"
               << (n.split ? " split" : n.used ? " used" : " free");
}

static void SheetWalk (const SheetNode * node, std::vector<SheetNodeShape> * out) {
    out->push_back({node->left, node->top, node->right, node->bottom, node->child[0] != nullptr, node->used});
    if (node->child[0]) {
        EXPECT_EQ(node->child[0]->parent, node);
        EXPECT_EQ(node->child[1]->parent, node);
        SheetWalk(node->child[0], out);
        SheetWalk(node->child[1], out);
    }
}

static std::vector<SheetNodeShape> SheetShape (const CIGrRectangleSheet & packer) {
    std::vector<SheetNodeShape> out;
    SheetWalk(packer.m_root, &out);
    return out;
}

static bool SheetRectEq (const Rect2u & a, const Rect2u & b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Shorthands for the expected trees.
static SheetNodeShape SheetSplit (u32 l, u32 t, u32 r, u32 b) { return {l, t, r, b, true, 0}; }
static SheetNodeShape SheetUsed (u32 l, u32 t, u32 r, u32 b) { return {l, t, r, b, false, 1}; }
static SheetNodeShape SheetFree (u32 l, u32 t, u32 r, u32 b) { return {l, t, r, b, false, 0}; }

class GrTexSheetTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        m_liveAtStart = GrTextureGetLiveCount();
    }
    void TearDown () override {
        for (HGrTexture handle : m_textures)
            if (handle)
                HandleClose(handle);
        for (HGrTextureSheet handle : m_sheets)
            HandleClose(handle);
        EXPECT_EQ(GrTextureGetLiveCount(), m_liveAtStart) << "sheet data outlived every handle";
        LeaveInteractive();
    }

    HGrTextureSheet MakeSheet (Coord2u dims = {256, 256}) {
        HGrTextureSheet sheet = GrTextureSheetCreate(dims);
        m_sheets.push_back(sheet);
        return sheet;
    }
    // The fixture closes what is placed; CloseTexture closes one early.
    HGrTexture Place (HGrTextureSheet sheet, Coord2u dims, Rect2u * rect) {
        HGrTexture texture = GrTextureSheetCreateTexture(sheet, dims, rect);
        if (texture)
            m_textures.push_back(texture);
        return texture;
    }
    void CloseTexture (HGrTexture texture) {
        for (HGrTexture & handle : m_textures) {
            if (handle == texture) {
                HandleClose(handle);
                handle = nullptr;
                return;
            }
        }
        FAIL() << "not a texture of this test";
    }
    static CIGrRectangleSheet & Packer (HGrTextureSheet sheet) {
        return IGrTextureSheetFromHandle(sheet)->m_packer;
    }

    std::vector<HGrTextureSheet> m_sheets;
    std::vector<HGrTexture>      m_textures;
    u32                          m_liveAtStart = 0;
};

//============================================================================
// Where rectangles are cut
//============================================================================
struct SheetCutCase {
    const char *                name;
    std::vector<Coord2u>        requests;
    std::vector<Rect2u>         rects;
    std::vector<SheetNodeShape> tree;
};

TEST_F(GrTexSheetTest, RequestsCutTheFreeSpaceByTheFixedRule) {
    const SheetCutCase cases[] = {
        // Its height differs from the root's and the root has no parent: a horizontal cut, then an exact fit.
        {"256 x 32", {{256, 32}}, {{0, 0, 256, 32}},
         {SheetSplit(0, 0, 256, 256), SheetUsed(0, 0, 256, 32), SheetFree(0, 32, 256, 256)}},
        // The row of height 16 is then cut vertically, and the second request goes on along the row.
        {"16 x 16 twice", {{16, 16}, {16, 16}}, {{0, 0, 16, 16}, {16, 0, 32, 16}},
         {SheetSplit(0, 0, 256, 256), SheetSplit(0, 0, 256, 16), SheetUsed(0, 0, 16, 16),
          SheetSplit(16, 0, 256, 16), SheetUsed(16, 0, 32, 16), SheetFree(32, 0, 256, 16),
          SheetFree(0, 16, 256, 256)}},
        // As high as the root: cut vertically at once.
        {"16 x 256", {{16, 256}}, {{0, 0, 16, 256}},
         {SheetSplit(0, 0, 256, 256), SheetUsed(0, 0, 16, 256), SheetFree(16, 0, 256, 256)}},
        // A request of another height looks at the rest below the first row first.
        {"16 x 16 then 32 x 8", {{16, 16}, {32, 8}}, {{0, 0, 16, 16}, {0, 16, 32, 24}},
         {SheetSplit(0, 0, 256, 256), SheetSplit(0, 0, 256, 16), SheetUsed(0, 0, 16, 16),
          SheetFree(16, 0, 256, 16), SheetSplit(0, 16, 256, 256), SheetSplit(0, 16, 256, 24), SheetUsed(0, 16, 32, 24),
          SheetFree(32, 16, 256, 24), SheetFree(0, 24, 256, 256)}},
        // The whole sheet fits the root exactly.
        {"256 x 256", {{256, 256}}, {{0, 0, 256, 256}}, {SheetUsed(0, 0, 256, 256)}},
    };
    for (const SheetCutCase & c : cases) {
        SCOPED_TRACE(c.name);
        HGrTextureSheet sheet = MakeSheet();
        u64             area  = 0;
        for (size_t i = 0; i < c.requests.size(); ++i) {
            Rect2u rect = {~0u, ~0u, ~0u, ~0u};
            ASSERT_NE(Place(sheet, c.requests[i], &rect), nullptr);
            EXPECT_TRUE(SheetRectEq(rect, c.rects[i])) << "request " << i << ": (" << rect.x0 << ", " << rect.y0
                                                       << ", " << rect.x1 << ", " << rect.y1 << ")";
            area += (u64)c.requests[i].x * c.requests[i].y;
        }
        EXPECT_EQ(SheetShape(Packer(sheet)), c.tree);
        EXPECT_EQ(Packer(sheet).m_freeTexels, 65536 - area);
    }
}

TEST_F(GrTexSheetTest, ReleasingEveryRectangleLeavesOneFreeRoot) {
    const u32 orders[][2] = {{0, 1}, {1, 0}};
    for (const auto & order : orders) {
        SCOPED_TRACE(order[0]);
        HGrTextureSheet sheet = MakeSheet();
        Rect2u          rects[2];
        HGrTexture      textures[2];
        for (u32 i = 0; i < 2; ++i)
            textures[i] = Place(sheet, Coord2u{16, 16}, &rects[i]);
        ASSERT_TRUE(textures[0] && textures[1]);

        CloseTexture(textures[order[0]]);
        EXPECT_EQ(Packer(sheet).m_freeTexels, 65536u - 256u);
        EXPECT_TRUE(Packer(sheet).m_root->child[0]) << "the other rectangle still holds the tree";
        CloseTexture(textures[order[1]]);

        EXPECT_EQ(SheetShape(Packer(sheet)), std::vector<SheetNodeShape>{SheetFree(0, 0, 256, 256)});
        EXPECT_EQ(Packer(sheet).m_freeTexels, 65536u);
    }
}

TEST_F(GrTexSheetTest, ReleasedSpaceIsPlacedAgain) {
    HGrTextureSheet sheet = MakeSheet();
    Rect2u          a, b, c;
    HGrTexture      first = Place(sheet, Coord2u{16, 16}, &a);
    ASSERT_TRUE(first && Place(sheet, Coord2u{16, 16}, &b));
    CloseTexture(first);
    EXPECT_EQ(IGrTextureSheetFromHandle(sheet)->m_freeRects.Count(), 1u);

    ASSERT_TRUE(Place(sheet, Coord2u{16, 16}, &c));
    EXPECT_TRUE(SheetRectEq(c, Rect2u{0, 0, 16, 16}));
    EXPECT_EQ(IGrTextureSheetFromHandle(sheet)->m_freeRects.Count(), 0u) << "the record is reused";
}

// Tree checks that hold after any sequence: children split their parent in
// two, leaves are used exactly where a rectangle is handed out, and no two
// free sibling leaves are left unmerged.
static void SheetCheckTree (const SheetNode * node, u64 * usedArea, u32 * usedLeaves) {
    ASSERT_EQ(node->guardValue, (u32)SheetNode::GUARD_VALUE);
    if (!node->child[0]) {
        ASSERT_EQ(node->child[1], nullptr);
        if (node->used) {
            *usedArea += (u64)(node->right - node->left) * (node->bottom - node->top);
            ++*usedLeaves;
        }
        return;
    }
    const SheetNode * a = node->child[0];
    const SheetNode * b = node->child[1];
    ASSERT_TRUE(b);
    ASSERT_EQ(node->used, 0u);
    bool vertical   = a->left == node->left && a->top == node->top && a->bottom == node->bottom
                   && b->left == a->right && b->top == node->top && b->right == node->right && b->bottom == node->bottom
                   && a->right > a->left && a->right < node->right;
    bool horizontal = a->left == node->left && a->top == node->top && a->right == node->right
                   && b->top == a->bottom && b->left == node->left && b->right == node->right && b->bottom == node->bottom
                   && a->bottom > a->top && a->bottom < node->bottom;
    ASSERT_TRUE(vertical || horizontal) << "children do not split (" << node->left << ", " << node->top << ", "
                                        << node->right << ", " << node->bottom << ")";
    ASSERT_FALSE(!a->child[0] && !a->used && !b->child[0] && !b->used) << "free siblings left unmerged";
    SheetCheckTree(a, usedArea, usedLeaves);
    SheetCheckTree(b, usedArea, usedLeaves);
}

struct SheetPlaced {
    HGrTexture texture;
    Rect2u     rect;
};

TEST_F(GrTexSheetTest, RandomPlacingAndReleasingKeepsTheSheetConsistent) {
    HGrTextureSheet          sheet = MakeSheet();
    std::vector<SheetPlaced> placed;
    std::vector<u8>          owner(256 * 256);
    u32                      seed = 12345;
    auto random = [&seed] (u32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };

    for (u32 step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        if (!placed.empty() && random(5) < 2) {
            u32 index = random((u32)placed.size());
            CloseTexture(placed[index].texture);
            placed[index] = placed.back();
            placed.pop_back();
        }
        else {
            // Glyph-like sizes: few heights, so rows fill up side by side.
            Coord2u dims   = {1 + random(48), 4u << random(4)};
            bool    room   = GrTextureSheetHasRoom(sheet, dims);
            Rect2u  rect   = {};
            HGrTexture tex = Place(sheet, dims, &rect);
            if (tex) {
                EXPECT_TRUE(room) << "placed where no room was reported";
                ASSERT_EQ(rect.x1 - rect.x0, dims.x);
                ASSERT_EQ(rect.y1 - rect.y0, dims.y);
                ASSERT_LE(rect.x1, 256u);
                ASSERT_LE(rect.y1, 256u);
                placed.push_back({tex, rect});
            }
            else if ((u64)dims.x * dims.y * 4 < 65536) {
                EXPECT_FALSE(room) << "a trial said yes, the placement no";
            }
        }

        // Handed-out rectangles never overlap, and the free count is what they leave.
        std::fill(owner.begin(), owner.end(), 0);
        u64 area = 0;
        for (const SheetPlaced & p : placed) {
            for (u32 y = p.rect.y0; y < p.rect.y1; ++y)
                for (u32 x = p.rect.x0; x < p.rect.x1; ++x)
                    ASSERT_EQ(owner[y * 256 + x]++, 0) << "overlap at (" << x << ", " << y << ")";
            area += (u64)(p.rect.x1 - p.rect.x0) * (p.rect.y1 - p.rect.y0);
        }
        ASSERT_EQ(Packer(sheet).m_freeTexels, 65536 - area);
        ASSERT_EQ(GrTextureSheetIsFull(sheet), area == 65536);

        u64 usedArea   = 0;
        u32 usedLeaves = 0;
        SheetCheckTree(Packer(sheet).m_root, &usedArea, &usedLeaves);
        ASSERT_EQ(usedArea, area);
        ASSERT_EQ(usedLeaves, placed.size());
    }

    for (const SheetPlaced & p : placed)
        CloseTexture(p.texture);
    EXPECT_EQ(SheetShape(Packer(sheet)), std::vector<SheetNodeShape>{SheetFree(0, 0, 256, 256)});
    EXPECT_EQ(Packer(sheet).m_freeTexels, 65536u);
}

//============================================================================
// Room and fullness
//============================================================================
struct SheetRoomCase {
    Coord2u dims;
    bool    room;
};

TEST_F(GrTexSheetTest, RoomIsAnsweredWithoutChangingTheTree) {
    // Space left after 200 x 120 and 256 x 72: 56 x 120 beside the first and
    // 256 x 64 at the bottom, 23,104 texels in all, yet no 128 x 128.
    HGrTextureSheet sheet = MakeSheet();
    Rect2u          rect;
    ASSERT_TRUE(Place(sheet, Coord2u{200, 120}, &rect));
    ASSERT_TRUE(SheetRectEq(rect, Rect2u{0, 0, 200, 120}));
    ASSERT_TRUE(Place(sheet, Coord2u{256, 72}, &rect));
    ASSERT_TRUE(SheetRectEq(rect, Rect2u{0, 120, 256, 192}));
    ASSERT_EQ(Packer(sheet).m_freeTexels, 56u * 120u + 256u * 64u);
    const std::vector<SheetNodeShape> before = SheetShape(Packer(sheet));

    const SheetRoomCase cases[] = {
        // A quarter of the sheet: the free count alone answers, though no such space is left.
        {{128, 128}, true},
        {{60, 60}, true},           // fits the bottom strip by a trial that is undone
        {{56, 120}, true},          // exactly the space beside the first rectangle
        {{57, 100}, false},         // too wide beside, too high below
        {{128, 65}, false},
        {{200, 200}, false},        // more than the free texels
        {{300, 1}, false},          // wider than the sheet
        {{0, 16}, false},           // no texels
    };
    for (const SheetRoomCase & c : cases) {
        SCOPED_TRACE(testing::Message() << c.dims.x << " x " << c.dims.y);
        EXPECT_EQ(GrTextureSheetHasRoom(sheet, c.dims), c.room);
        EXPECT_EQ(SheetShape(Packer(sheet)), before);
        EXPECT_EQ(Packer(sheet).m_freeTexels, 56u * 120u + 256u * 64u);
    }

    // The free count said yes, the placement says no, and nothing changes.
    EXPECT_EQ(Place(sheet, Coord2u{128, 128}, &rect), nullptr);
    EXPECT_EQ(SheetShape(Packer(sheet)), before);
    EXPECT_EQ(Packer(sheet).m_freeTexels, 56u * 120u + 256u * 64u);
}

TEST_F(GrTexSheetTest, SizesThatDoNotFitFailAndChangeNothing) {
    HGrTextureSheet sheet = MakeSheet();
    Rect2u          rect;
    ASSERT_TRUE(Place(sheet, Coord2u{256, 200}, &rect));
    const std::vector<SheetNodeShape> before = SheetShape(Packer(sheet));

    const Coord2u refused[] = {{257, 1}, {1, 257}, {300, 300}, {0, 0}, {16, 0}, {256, 57}, {200, 100},
                               {0x10000, 0x10000}, {0xFFFFFFFF, 1}};
    for (Coord2u dims : refused) {
        SCOPED_TRACE(testing::Message() << dims.x << " x " << dims.y);
        Rect2u untouched = {7, 7, 7, 7};
        EXPECT_EQ(Place(sheet, dims, &untouched), nullptr);
        EXPECT_TRUE(SheetRectEq(untouched, Rect2u{7, 7, 7, 7}));
        EXPECT_FALSE(GrTextureSheetHasRoom(sheet, dims));
        EXPECT_EQ(SheetShape(Packer(sheet)), before);
        EXPECT_EQ(Packer(sheet).m_freeTexels, 256u * 56u);
    }
}

struct SheetFullCase {
    const char *         name;
    std::vector<Coord2u> requests;
    bool                 full;
};

TEST_F(GrTexSheetTest, FullOnlyWhenEveryTexelIsPlaced) {
    const SheetFullCase cases[] = {
        {"empty", {}, false},
        {"whole", {{256, 256}}, true},
        {"one row short", {{256, 255}}, false},
        {"rows to the end", {{256, 255}, {256, 1}}, true},
        {"one texel short", {{256, 255}, {255, 1}}, false},
        {"columns", {{128, 256}, {128, 256}}, true},
    };
    for (const SheetFullCase & c : cases) {
        SCOPED_TRACE(c.name);
        HGrTextureSheet sheet = MakeSheet();
        for (Coord2u dims : c.requests) {
            Rect2u rect;
            ASSERT_TRUE(Place(sheet, dims, &rect));
        }
        EXPECT_EQ(GrTextureSheetIsFull(sheet), c.full);
        Rect2u rect;
        EXPECT_EQ(Place(sheet, Coord2u{1, 1}, &rect) != nullptr, !c.full);
    }
}

//============================================================================
// The sheet texture and lifetimes
//============================================================================
TEST_F(GrTexSheetTest, RenderTargetSheetSharesOneTexture) {
    HGrTextureSheet    sheet = MakeSheet(Coord2u{128, 64});
    CIGrTextureSheet * ptr   = IGrTextureSheetFromHandle(sheet);
    EXPECT_EQ(ptr->m_texture, nullptr) << "made on first use";
    EXPECT_EQ(Packer(sheet).m_totalTexels, 128u * 64u);

    Rect2u     rect;
    HGrTexture placed = Place(sheet, Coord2u{32, 32}, &rect);
    ASSERT_TRUE(placed);
    HGrTexture whole = GrTextureSheetGetTexture(sheet);
    m_textures.push_back(whole);

    CIGrTexture2dData * data = IGrTexture2dGetData(IGrTextureFromHandle(whole));
    ASSERT_TRUE(data);
    EXPECT_EQ(IGrTexture2dGetData(IGrTextureFromHandle(placed)), data);
    EXPECT_NE(IGrTextureFromHandle(placed), IGrTextureFromHandle(whole)) << "each rectangle is a texture of its own";
    const u32 wanted = DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL
                     | GR_TEXTURE_ENABLE_MODIFICATION;
    EXPECT_EQ(data->m_flags & wanted, wanted);
    EXPECT_EQ(data->m_format, (u32)GR_FORMAT_ARGB8888);
    EXPECT_EQ(data->m_dims.x, 128u);
    EXPECT_EQ(data->m_dims.y, 64u);
    EXPECT_EQ(data->m_levels, 1u);
    EXPECT_EQ(data->m_ready, 1u);
    EXPECT_EQ(data->m_bits, nullptr);
}

TEST_F(GrTexSheetTest, TexturesOutliveTheirSheet) {
    HGrTextureSheet sheet = GrTextureSheetCreate(Coord2u{64, 64});
    Rect2u          rect;
    HGrTexture      a = Place(sheet, Coord2u{16, 16}, &rect);
    HGrTexture      b = Place(sheet, Coord2u{8, 8}, &rect);
    ASSERT_TRUE(a && b);
    CloseTexture(b);    // one record waits on the free list when the sheet goes
    CIGrTextureData * data = IGrTextureFromHandle(a)->m_data;

    HandleClose(sheet);
    ASSERT_EQ(IGrTextureFromHandle(a)->m_data, data);
    EXPECT_EQ(data->GetType(), (u32)DDI_TEXTURE_2D);
    EXPECT_GT(GrTextureGetLiveCount(), m_liveAtStart);
    CloseTexture(a);    // deletes its record; the fixture checks the data is gone
}

TEST_F(GrTexSheetTest, ObjectSheetsHandOutCountedTextures) {
    CIGrTextureSheet * sheet = IGrTextureSheetCreate(Coord2u{32, 32}, GR_FORMAT_ARGB8888, GR_TEXTURE_NO_MIP_LEVELS);
    std::vector<u32>   pixels(8 * 8, 0xFF00FF00u);
    void *             bits[1] = {pixels.data()};
    Rect2u             rect;
    CIGrTexture *      texture = IGrTextureSheetAddImage(sheet, Coord2u{8, 8}, bits, GR_FORMAT_ARGB8888,
                                                         Coord2u{8, 8}, 1, &rect);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->m_refCount.load(), 1);
    EXPECT_EQ(sheet->m_packer.m_freeTexels, 32u * 32u - 64u);
    IGrTextureRelease(texture);
    EXPECT_EQ(sheet->m_packer.m_freeTexels, 32u * 32u);
    EXPECT_FALSE(sheet->m_packer.m_root->child[0]);
    IGrTextureSheetDestroy(sheet);
    IGrTextureSheetDestroy(nullptr);
}

//============================================================================
// Pixels placed on the sheet
//============================================================================
// An ARGB 8888 image whose texels all differ, picked by seed.
static std::vector<u32> SheetPattern (Coord2u dims, u32 seed) {
    std::vector<u32> out(dims.x * dims.y);
    for (u32 i = 0; i < out.size(); ++i)
        out[i] = 0x01000000u * ((i * 3 + seed) & 0xFF) + 0x00010000u * ((seed * 7) & 0xFF) + 0x0101u * (i & 0xFF) + i;
    return out;
}

TEST_F(GrTexSheetTest, PlacedImagesEqualTheirSourcesAndNothingElseChanges) {
    CIGrTextureSheet * sheet = IGrTextureSheetCreate(Coord2u{64, 64}, GR_FORMAT_ARGB8888, GR_TEXTURE_NO_MIP_LEVELS);
    std::vector<u32>   imageA = SheetPattern(Coord2u{16, 16}, 1);
    std::vector<u32>   imageB = SheetPattern(Coord2u{8, 8}, 2);
    void *             bitsA[1] = {imageA.data()};
    void *             bitsB[1] = {imageB.data()};

    // Only the 12 x 8 corner of the 16 x 16 image is placed, as glyph bands are.
    Rect2u        rectA, rectB;
    CIGrTexture * a = IGrTextureSheetAddImage(sheet, Coord2u{12, 8}, bitsA, GR_FORMAT_ARGB8888, Coord2u{16, 16}, 1,
                                              &rectA);
    CIGrTexture * b = IGrTextureSheetAddImage(sheet, Coord2u{8, 8}, bitsB, GR_FORMAT_ARGB8888, Coord2u{8, 8}, 1,
                                              &rectB);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SheetRectEq(rectA, Rect2u{0, 0, 12, 8}));
    EXPECT_TRUE(SheetRectEq(rectB, Rect2u{12, 0, 20, 8}));

    std::vector<u32> expected(64 * 64, 0);
    for (u32 y = 0; y < 8; ++y) {
        for (u32 x = 0; x < 12; ++x)
            expected[y * 64 + x] = imageA[y * 16 + x];
        for (u32 x = 0; x < 8; ++x)
            expected[y * 64 + 12 + x] = imageB[y * 8 + x];
    }
    CIGrTexture2dData * data = IGrTexture2dGetData(a);
    ASSERT_TRUE(data && data->m_bits);
    EXPECT_EQ(data, IGrTexture2dGetData(b));
    const u32 * sheetBits = (const u32 *)data->m_bits[0];
    for (u32 i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(sheetBits[i], expected[i]) << "texel (" << i % 64 << ", " << i / 64 << ")";

    IGrTextureRelease(a);
    IGrTextureRelease(b);
    IGrTextureSheetDestroy(sheet);
}

TEST_F(GrTexSheetTest, ImagesAreConvertedToTheSheetFormat) {
    CIGrTextureSheet * sheet = IGrTextureSheetCreate(Coord2u{32, 32}, GR_FORMAT_ARGB4444, GR_TEXTURE_NO_MIP_LEVELS);
    // Channels that are multiples of 17 narrow to 4 bits without any rounding question.
    std::vector<u32> image(8 * 4);
    for (u32 i = 0; i < image.size(); ++i) {
        u32 a = (i * 5 + 3) % 16, r = i % 16, g = (15 - i % 16), b = (i * 7) % 16;
        image[i] = (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    void *        bits[1] = {image.data()};
    Rect2u        rect;
    CIGrTexture * texture = IGrTextureSheetAddImage(sheet, Coord2u{8, 4}, bits, GR_FORMAT_ARGB8888, Coord2u{8, 4},
                                                    1, &rect);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(SheetRectEq(rect, Rect2u{0, 0, 8, 4}));

    const u16 * sheetBits = (const u16 *)IGrTexture2dGetData(texture)->m_bits[0];
    for (u32 y = 0; y < 32; ++y) {
        for (u32 x = 0; x < 32; ++x) {
            u16 want = 0;
            if (x < 8 && y < 4) {
                u32 p = image[y * 8 + x];
                want  = (u16)(((p >> 24) / 17) << 12 | (((p >> 16) & 0xFF) / 17) << 8 | (((p >> 8) & 0xFF) / 17) << 4
                             | ((p & 0xFF) / 17));
            }
            ASSERT_EQ(sheetBits[y * 32 + x], want) << "texel (" << x << ", " << y << ")";
        }
    }
    IGrTextureRelease(texture);
    IGrTextureSheetDestroy(sheet);
}

TEST_F(GrTexSheetTest, EveryLevelOfAnImageLandsOnTheMatchingSheetLevel) {
    CIGrTextureSheet * sheet = IGrTextureSheetCreate(Coord2u{64, 64}, GR_FORMAT_ARGB8888, 0);
    // Two 16 x 16 images of five levels each; level k of each is a pattern of its own.
    std::vector<std::vector<u32>> levels[2];
    void *                        bits[2][5];
    for (u32 img = 0; img < 2; ++img) {
        for (u32 k = 0; k < 5; ++k) {
            levels[img].push_back(SheetPattern(Coord2u{16u >> k, 16u >> k}, 10 * img + k + 3));
        }
        for (u32 k = 0; k < 5; ++k)
            bits[img][k] = levels[img][k].data();
    }
    Rect2u        rects[2];
    CIGrTexture * textures[2];
    for (u32 img = 0; img < 2; ++img) {
        textures[img] = IGrTextureSheetAddImage(sheet, Coord2u{16, 16}, bits[img], GR_FORMAT_ARGB8888,
                                                Coord2u{16, 16}, 5, &rects[img]);
        ASSERT_TRUE(textures[img]);
    }
    EXPECT_TRUE(SheetRectEq(rects[0], Rect2u{0, 0, 16, 16}));
    EXPECT_TRUE(SheetRectEq(rects[1], Rect2u{16, 0, 32, 16}));

    CIGrTexture2dData * data = IGrTexture2dGetData(textures[0]);
    ASSERT_EQ(data->m_levels, ImgCalcLevelCount(Coord2u{64, 64}));
    for (u32 img = 0; img < 2; ++img) {
        for (u32 k = 0; k < 5; ++k) {
            SCOPED_TRACE(testing::Message() << "image " << img << " level " << k);
            u32         side      = 16u >> k;
            u32         sheetSide = 64u >> k;
            const u32 * level     = (const u32 *)data->m_bits[k];
            for (u32 y = 0; y < side; ++y)
                for (u32 x = 0; x < side; ++x)
                    ASSERT_EQ(level[y * sheetSide + (rects[img].x0 >> k) + x], levels[img][k][y * side + x])
                        << "(" << x << ", " << y << ")";
        }
    }
    IGrTextureRelease(textures[0]);
    IGrTextureRelease(textures[1]);
    IGrTextureSheetDestroy(sheet);
}

TEST_F(GrTexSheetTest, LaterImagesAnnounceOnlyTheirRectangle) {
    CIGrTextureSheet * sheet = IGrTextureSheetCreate(Coord2u{64, 64}, GR_FORMAT_ARGB8888, GR_TEXTURE_NO_MIP_LEVELS);
    std::vector<u32>   image(16 * 16, 0x80402010u);
    void *             bits[1] = {image.data()};
    Rect2u             rect;
    CIGrTexture *      first = IGrTextureSheetAddImage(sheet, Coord2u{16, 16}, bits, GR_FORMAT_ARGB8888,
                                                       Coord2u{16, 16}, 1, &rect);
    ASSERT_TRUE(first);
    CIGrTexture2dData * data = IGrTexture2dGetData(first);
    EXPECT_EQ(data->m_changeSent, 1) << "new pixels: the devices rebuild the whole texture";
    EXPECT_FALSE(data->m_dirty.m_link.IsLinked());

    // A back-end fetches the texture, so the next change is a partial one.
    Coord2u dims;
    u32     levels, flags;
    data->GetLevels(&dims, &levels, &flags);
    ASSERT_EQ(data->m_changeSent, 0);

    CIGrTexture * second = IGrTextureSheetAddImage(sheet, Coord2u{8, 16}, bits, GR_FORMAT_ARGB8888,
                                                   Coord2u{16, 16}, 1, &rect);
    ASSERT_TRUE(second);
    EXPECT_TRUE(SheetRectEq(rect, Rect2u{16, 0, 24, 16}));
    EXPECT_EQ(data->m_changeSent, 0);
    EXPECT_TRUE(data->m_dirty.m_link.IsLinked());
    EXPECT_TRUE(SheetRectEq(data->m_dirtyRect, rect));

    IGrTextureRelease(first);
    IGrTextureRelease(second);
    IGrTextureSheetDestroy(sheet);
    GrTextureFlushDirty();
}

TEST_F(GrTexSheetTest, CursorSheetsMustBeCursorSized) {
    CTestLogCapture log;
    CIGrTextureSheet * good = IGrTextureSheetCreate(Coord2u{32, 32}, GR_FORMAT_ARGB8888, GR_TEXTURE_CURSOR);
    CIGrTextureSheet * bad  = IGrTextureSheetCreate(Coord2u{64, 64}, GR_FORMAT_ARGB8888, GR_TEXTURE_CURSOR);
    HGrTextureSheet    goodHandle = HandleCreate(good, "HGrTextureSheet", GR_TEXTURE_SHEET_KEY, nullptr, nullptr);
    HGrTextureSheet    badHandle  = HandleCreate(bad, "HGrTextureSheet", GR_TEXTURE_SHEET_KEY, nullptr, nullptr);
    m_sheets.push_back(goodHandle);
    m_sheets.push_back(badHandle);

    m_textures.push_back(GrTextureSheetGetTexture(goodHandle));
    EXPECT_EQ(log.Count(L"Cursor dimensions must be 32x32"), 0);
    EXPECT_EQ(IGrTexture2dGetData(good->m_texture)->m_ready, 1u);

    m_textures.push_back(GrTextureSheetGetTexture(badHandle));
    EXPECT_EQ(log.Count(L"Cursor dimensions must be 32x32"), 1);
    CIGrTexture2dData * badData = IGrTexture2dGetData(bad->m_texture);
    EXPECT_EQ(badData->m_ready, 0u) << "stays without image";
    EXPECT_EQ(badData->m_bits, nullptr);
}

//============================================================================
// Misuse
//============================================================================
TEST_F(GrTexSheetTest, MisuseIsFatal) {
    Rect2u rect;
    EXPECT_ASSERTION(GrTextureSheetGetTexture(nullptr), "ptr");
    EXPECT_ASSERTION(GrTextureSheetCreateTexture(nullptr, Coord2u{4, 4}, &rect), "ptr");
    EXPECT_ASSERTION(GrTextureSheetHasRoom(nullptr, Coord2u{4, 4}), "ptr");
    EXPECT_ASSERTION(GrTextureSheetIsFull(nullptr), "ptr");

    HGrTextureSheet sheet = MakeSheet(Coord2u{64, 64});
    EXPECT_ASSERTION(GrTextureSheetCreateTexture(sheet, Coord2u{4, 4}, nullptr), "rect");
    EXPECT_EQ(Packer(sheet).m_freeTexels, 64u * 64u);

    PropContext * background = PropContextCreate(0);
    PropContextSet(background);
    EXPECT_ASSERTION(GrTextureSheetCreate(Coord2u{64, 64}), "PropIsInteractive()");
    EXPECT_ASSERTION(GrTextureSheetCreateTexture(sheet, Coord2u{4, 4}, &rect), "PropIsInteractive()");
    PropContextSet(m_context);
    PropContextDestroy(background);
    EXPECT_EQ(Packer(sheet).m_freeTexels, 64u * 64u);

    CIGrTextureSheet * single = IGrTextureSheetCreate(Coord2u{32, 32}, GR_FORMAT_ARGB8888, GR_TEXTURE_NO_MIP_LEVELS);
    std::vector<u32>   image(16 * 16);
    void *             bits[5] = {image.data(), image.data(), image.data(), image.data(), image.data()};
    EXPECT_ASSERTION(IGrTextureSheetAddImage(single, Coord2u{16, 17}, bits, GR_FORMAT_ARGB8888, Coord2u{16, 16}, 1,
                                             &rect),
                     "dataDims.x <= dims.x && dataDims.y <= dims.y");
    EXPECT_ASSERTION(IGrTextureSheetAddImage(single, Coord2u{17, 16}, bits, GR_FORMAT_ARGB8888, Coord2u{16, 16}, 1,
                                             &rect),
                     "dataDims.x <= dims.x && dataDims.y <= dims.y");
    EXPECT_ASSERTION(IGrTextureSheetAddImage(single, Coord2u{16, 16}, bits, GR_FORMAT_ARGB8888, Coord2u{16, 16}, 5,
                                             &rect),
                     "!mipLevels || levels == 1");
    EXPECT_EQ(single->m_packer.m_freeTexels, 32u * 32u) << "a refused image places nothing";
    IGrTextureSheetDestroy(single);
}

TEST_F(GrTexSheetTest, BrokenTreesAreFatal) {
    {
        CIGrRectangleSheet packer(Coord2u{64, 64});
        EXPECT_ASSERTION(packer.Insert(4, 4, nullptr, false), "node");
        SheetNode * leaf = packer.Insert(16, 16, packer.m_root, false);
        ASSERT_TRUE(leaf);
        // A leaf with children cannot be given back.
        EXPECT_ASSERTION(packer.Release(packer.m_root), "!node->child[0] && !node->child[1]");

        // A damaged node is caught by the next walk that reaches it.
        SheetNode * row = packer.m_root->child[0];
        row->guardValue ^= 1;
        EXPECT_ASSERTION(packer.Insert(16, 16, packer.m_root, false), "node->guardValue == Node::GUARD_VALUE");
        row->guardValue ^= 1;
        EXPECT_TRUE(packer.Insert(16, 16, packer.m_root, false));
    }
    {
        // Giving back a leaf whose texels were never taken from the free count overflows the sheet's area.
        CIGrRectangleSheet packer(Coord2u{64, 64});
        SheetNode *        leaf = packer.Insert(16, 16, packer.m_root, false);
        ASSERT_TRUE(leaf);
        EXPECT_ASSERTION(packer.Release(leaf), "m_freeTexels <= rootWidth * rootHeight");
    }
}

TEST_F(GrTexSheetTest, ImagesNeedAReadySheet) {
    // A cursor sheet of the wrong size has no image to copy into.
    CIGrTextureSheet * sheet = IGrTextureSheetCreate(Coord2u{64, 64}, GR_FORMAT_ARGB8888,
                                                     GR_TEXTURE_CURSOR | GR_TEXTURE_NO_MIP_LEVELS);
    std::vector<u32> image(4 * 4);
    void *           bits[1] = {image.data()};
    Rect2u           rect;
    EXPECT_ASSERTION(IGrTextureSheetAddImage(sheet, Coord2u{4, 4}, bits, GR_FORMAT_ARGB8888, Coord2u{4, 4}, 1,
                                             &rect),
                     "m_ready");
    IGrTextureSheetDestroy(sheet);
}

} // namespace GrTexSheetTestNs
