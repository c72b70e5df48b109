// GrTexSheet: texture sheets: many small images placed side by side on one 2-D texture, each handed out as a texture of its own.
#include "Engine/Gr/GrTexSheet.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <string.h>

//============================================================================
// CIGrRectangleSheet
//============================================================================
typedef CIGrRectangleSheet::Node SheetNode;

CIGrRectangleSheet::CIGrRectangleSheet (Coord2u dims) {
    // The free count is 32 bits wide: a sheet must fit it.
    ASSERT((u64)dims.x * dims.y <= 0xFFFFFFFFu);
    PoolInit(&m_nodePool);
    m_totalTexels = dims.x * dims.y;
    m_freeTexels  = m_totalTexels;
    m_root        = NewNode(nullptr, 0, 0, dims.x, dims.y);
}

CIGrRectangleSheet::~CIGrRectangleSheet () {
    FreeTree(m_root);
    m_root = nullptr;
    PoolFreeAll(&m_nodePool);
}

SheetNode * CIGrRectangleSheet::NewNode (Node * parent, u32 left, u32 top, u32 right, u32 bottom) {
    Node * node      = (Node *)PoolAlloc(&m_nodePool, sizeof(Node), __FILE__);
    node->guardValue = Node::GUARD_VALUE;
    node->parent     = parent;
    node->child[0]   = nullptr;
    node->child[1]   = nullptr;
    node->used       = 0;
    node->left       = left;
    node->top        = top;
    node->right      = right;
    node->bottom     = bottom;
    return node;
}

SheetNode * CIGrRectangleSheet::Insert (u32 width, u32 height, Node * node, bool testOnly) {
    ASSERT(node);
    for (;;) {
        ASSERT(node->guardValue == Node::GUARD_VALUE);

        if (node->child[0]) {
            ASSERT(node->child[1]);
            // A request as high as the first child's row most likely belongs
            // in that row; anything else looks at the rest of the space first.
            Node * first  = node->child[0];
            Node * second = node->child[1];
            if (height != first->bottom - first->top) {
                first  = node->child[1];
                second = node->child[0];
            }
            if (Node * leaf = Insert(width, height, first, testOnly))
                return leaf;
            node = second;
            continue;
        }

        if (node->used)
            return nullptr;
        u32 nodeWidth  = node->right - node->left;
        u32 nodeHeight = node->bottom - node->top;
        if (nodeWidth < width || nodeHeight < height)
            return nullptr;
        if (nodeWidth == width && nodeHeight == height) {
            if (!testOnly)
                node->used = 1;
            return node;
        }

        // Cutting a row of the request's height first keeps equal-height
        // images (glyph bands) side by side in one row.
        bool vertical = height == nodeHeight
                     || (node->parent && node->parent->child[0] == node && width != nodeWidth);
        if (vertical) {
            node->child[0] = NewNode(node, node->left, node->top, node->left + width, node->bottom);
            node->child[1] = NewNode(node, node->left + width, node->top, node->right, node->bottom);
        }
        else {
            node->child[0] = NewNode(node, node->left, node->top, node->right, node->top + height);
            node->child[1] = NewNode(node, node->left, node->top + height, node->right, node->bottom);
        }
        node = node->child[0];
    }
}

void CIGrRectangleSheet::Release (Node * node) {
    for (;;) {
        ASSERT(node->guardValue == Node::GUARD_VALUE);
        ASSERT(!node->child[0] && !node->child[1]);
        if (node->used) {
            m_freeTexels += (node->right - node->left) * (node->bottom - node->top);
            u32 rootWidth  = m_root->right - m_root->left;
            u32 rootHeight = m_root->bottom - m_root->top;
            ASSERT(m_freeTexels <= rootWidth * rootHeight);
            node->used = 0;
        }

        Node * parent = node->parent;
        if (!parent)
            return;
        ASSERT(parent->guardValue == Node::GUARD_VALUE);
        Node * sibling = parent->child[0] == node ? parent->child[1] : parent->child[0];
        ASSERT(sibling->guardValue == Node::GUARD_VALUE);
        if (sibling->child[0] || sibling->used)
            return;

        parent->child[0] = nullptr;
        parent->child[1] = nullptr;
        // A stale pointer to a freed node must fail its guard check.
        node->guardValue    = 0;
        sibling->guardValue = 0;
        PoolFree(&m_nodePool, node);
        PoolFree(&m_nodePool, sibling);
        node = parent;
    }
}

void CIGrRectangleSheet::FreeTree (Node * node) {
    ASSERT(node->guardValue == Node::GUARD_VALUE);
    if (node->child[0]) {
        ASSERT(node->child[1]);
        FreeTree(node->child[0]);
        FreeTree(node->child[1]);
    }
    node->guardValue = 0;
    PoolFree(&m_nodePool, node);
}

//============================================================================
// CIGrTextureSheet
//============================================================================
CIGrTextureSheet::CIGrTextureSheet (Coord2u dims, u32 format, u32 flags) :
    m_rects(), m_flags(flags), m_format(format), m_packer(dims), m_freeRects(64), m_texture(nullptr) {
}

CIGrTextureSheet::~CIGrTextureSheet () {
    if (m_texture) {
        IGrTextureRelease(m_texture);
        m_texture = nullptr;
    }
    for (CGrSheetRect * record : m_freeRects)
        delete record;
    m_freeRects.Clear();
    // Textures still handed out keep the data; their records delete themselves when they go.
    for (CGrSheetRect * record = m_rects.Head(); record; record = m_rects.Next(record))
        record->m_sheet = nullptr;
    m_rects.UnlinkAll();
}

//============================================================================
// Helpers
//============================================================================
static CIGrTextureSheet * SheetFromHandle (HGrTextureSheet sheet) {
    CIGrTextureSheet * ptr = IGrTextureSheetFromHandle(sheet);
    ASSERT(ptr);
    return ptr;
}

static HGrTexture SheetTextureHandle (CIGrTexture * texture) {
    return HandleCreate(texture, "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
}

static CIGrTexture2dData * SheetData (CIGrTextureSheet * sheet) {
    return IGrTexture2dGetData(sheet->m_texture);
}

static void SheetMakeTexture (CIGrTextureSheet * sheet) {
    if (sheet->m_texture)
        return;

    CIGrTexture2dData * data = new CIGrTexture2dData(sheet->m_flags | GR_TEXTURE_ENABLE_MODIFICATION);
    ASSERT_TEXT(!data->m_bits, "!m_bits");
    const SheetNode * root = sheet->m_packer.m_root;
    Coord2u           dims = {root->right - root->left, root->bottom - root->top};
    if ((data->m_flags & GR_TEXTURE_CURSOR) && (dims.x != GR_TEXTURE_CURSOR_SIZE || dims.y != GR_TEXTURE_CURSOR_SIZE)) {
        LogPrintW(LOG_ERROR, L"Cursor dimensions must be %ux%u", GR_TEXTURE_CURSOR_SIZE, GR_TEXTURE_CURSOR_SIZE);
    }
    else {
        data->m_format = sheet->m_format;
        data->m_dims   = dims;
        data->m_levels = (data->m_flags & GR_TEXTURE_NO_MIP_LEVELS) ? 1 : ImgCalcLevelCount(dims);
        data->m_ready  = 1;
        data->MarkChanged();
        if (data->m_modHead)
            ProcessModifications(data, false);
    }

    sheet->m_texture = GrTextureRefCreate(data, false);
    IGrTextureAddRef(sheet->m_texture);
}

// A free-count check before the tree walk turns large requests away cheaply.
static SheetNode * SheetAllocate (CIGrTextureSheet * sheet, Coord2u dims, Rect2u * rect) {
    ASSERT(rect);
    CIGrRectangleSheet & packer = sheet->m_packer;
    u64 area = (u64)dims.x * dims.y;
    // A rectangle without texels holds no image: placing it would only leave a
    // used leaf that keeps its sibling from merging.
    if (!area || area > packer.m_freeTexels)
        return nullptr;
    SheetNode * leaf = packer.Insert(dims.x, dims.y, packer.m_root, false);
    if (!leaf)
        return nullptr;
    packer.m_freeTexels -= (u32)area;
    *rect = Rect2u{leaf->left, leaf->top, leaf->right, leaf->bottom};
    SheetMakeTexture(sheet);
    return leaf;
}

// The image goes straight into the sheet's pixels; only the placed rectangle
// is announced, so a device refreshes that much of its copy.
static void SheetBltImage (CIGrTexture2dData * data, const Rect2u & rect, void ** bits, u32 format, Coord2u dims,
                           u32 levels) {
    ASSERT_TEXT(data->m_ready, "m_ready");
    ASSERT(!data->IsRenderTarget());

    bool newBits = false;
    if (!data->m_bits) {
        data->m_bits = ImgMemAllocFormat(data->m_format, data->m_dims, data->m_levels, nullptr);
        // Rectangles not placed yet must not show whatever the allocator left.
        for (u32 level = 0; level < data->m_levels; ++level)
            memset(data->m_bits[level], 0, ImgCalcFormatLevelSize(data->m_format, data->m_dims, level));
        newBits = true;
    }

    u32    copied     = levels < data->m_levels ? levels : data->m_levels;
    Rect2u sourceRect = {0, 0, rect.x1 - rect.x0, rect.y1 - rect.y0};
    u32    passes     = 1;
    ImgBltRect(data->m_bits, nullptr, data->m_format, Coord2u{rect.x0, rect.y0}, data->m_dims, nullptr, bits,
               nullptr, format, sourceRect, dims, nullptr, copied, 0, &passes);
    if (passes > 1)
        GrPerfWarnSlowConversion(__FILE__, __LINE__, L"ProcessBlt()", data->m_format, format, 0);

    if (newBits)
        data->MarkChanged();
    else
        data->AddDirtyRect(rect);
}

static void SheetRectReleased (CIGrTexture * texture, void * userData) {
    (void)texture;
    IGrTextureSheetReleaseRect((CGrSheetRect *)userData);
}

// Records are reused so that placing and releasing glyphs stops allocating.
static CIGrTexture * SheetHandOut (CIGrTextureSheet * sheet, SheetNode * leaf) {
    CGrSheetRect * record = sheet->m_freeRects.Count() ? sheet->m_freeRects.Pop() : new CGrSheetRect;
    record->m_sheet       = sheet;
    record->m_leaf        = leaf;
    sheet->m_rects.LinkTail(record);

    CIGrTexture * texture = GrTextureRefCreate(sheet->m_texture->m_data, false);
    IGrTextureSetReleaseCallback(texture, SheetRectReleased, record);
    return texture;
}

//============================================================================
// Object-level operations
//============================================================================
CIGrTextureSheet * IGrTextureSheetCreate (Coord2u dims, u32 format, u32 flags) {
    ASSERT(format < GR_FORMATS);
    return new CIGrTextureSheet(dims, format, flags);
}

void IGrTextureSheetDestroy (CIGrTextureSheet * sheet) {
    delete sheet;
}

CIGrTextureSheet * IGrTextureSheetFromHandle (HGrTextureSheet sheet) {
    return static_cast<CIGrTextureSheet *>(HandleGetObject(sheet, GR_TEXTURE_SHEET_KEY));
}

CIGrTexture * IGrTextureSheetAddImage (CIGrTextureSheet * sheet, Coord2u dataDims, void ** bits, u32 format,
                                       Coord2u dims, u32 levels, Rect2u * rect) {
    ASSERT(sheet);
    // Checked before anything is placed, so a refused image leaves the sheet as it was.
    ASSERT(dataDims.x <= dims.x && dataDims.y <= dims.y);
    bool singleLevel = (sheet->m_flags & GR_TEXTURE_NO_MIP_LEVELS) != 0;
    ASSERT_TEXT(!singleLevel || levels == 1, "!mipLevels || levels == 1");
    ASSERT(bits);
    ASSERT(levels);
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));

    SheetNode * leaf = SheetAllocate(sheet, dataDims, rect);
    if (!leaf)
        return nullptr;
    SheetBltImage(SheetData(sheet), *rect, bits, format, dims, levels);
    CIGrTexture * texture = SheetHandOut(sheet, leaf);
    IGrTextureAddRef(texture);
    return texture;
}

bool IGrTextureSheetHasRoom (CIGrTextureSheet * sheet, Coord2u dims) {
    CIGrRectangleSheet & packer = sheet->m_packer;
    u64 area = (u64)dims.x * dims.y;
    if (!area || area > packer.m_freeTexels)
        return false;
    // A quarter of the sheet or more: answered without a trial, since the
    // caller is about to try the real placement anyway.
    if (area * 4 >= packer.m_totalTexels)
        return true;
    SheetNode * leaf = packer.Insert(dims.x, dims.y, packer.m_root, true);
    if (!leaf)
        return false;
    // The trial leaf is not used: giving it back merges what the trial split.
    packer.Release(leaf);
    return true;
}

bool IGrTextureSheetIsFull (CIGrTextureSheet * sheet) {
    return !sheet->m_packer.m_freeTexels;
}

void IGrTextureSheetReleaseRect (CGrSheetRect * record) {
    record->m_link.Unlink();
    CIGrTextureSheet * sheet = record->m_sheet;
    if (!sheet) {
        delete record;
        return;
    }
    sheet->m_packer.Release(record->m_leaf);
    record->m_leaf  = nullptr;
    record->m_sheet = nullptr;
    sheet->m_freeRects.Add(record);
}

//============================================================================
// Public operations
//============================================================================
HGrTextureSheet GrTextureSheetCreate (Coord2u dims) {
    ASSERT(PropIsInteractive());
    CIGrTextureSheet * sheet = IGrTextureSheetCreate(
        dims, GR_FORMAT_ARGB8888, DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL);
    return HandleCreate(sheet, "HGrTextureSheet", GR_TEXTURE_SHEET_KEY, nullptr, nullptr);
}

HGrTexture GrTextureSheetGetTexture (HGrTextureSheet sheet) {
    CIGrTextureSheet * ptr = SheetFromHandle(sheet);
    ASSERT(PropIsInteractive());
    SheetMakeTexture(ptr);
    return HandleCreate(ptr->m_texture, "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
}

HGrTexture GrTextureSheetCreateTexture (HGrTextureSheet sheet, Coord2u dims, Rect2u * rect) {
    CIGrTextureSheet * ptr = SheetFromHandle(sheet);
    // Checked before placing, so that a refused call leaves the sheet as it was.
    ASSERT(PropIsInteractive());
    SheetNode * leaf = SheetAllocate(ptr, dims, rect);
    if (!leaf)
        return nullptr;
    return SheetTextureHandle(SheetHandOut(ptr, leaf));
}

bool GrTextureSheetHasRoom (HGrTextureSheet sheet, Coord2u dims) {
    return IGrTextureSheetHasRoom(SheetFromHandle(sheet), dims);
}

bool GrTextureSheetIsFull (HGrTextureSheet sheet) {
    return IGrTextureSheetIsFull(SheetFromHandle(sheet));
}
