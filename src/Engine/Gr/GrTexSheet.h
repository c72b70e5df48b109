// GrTexSheet: texture sheets: many small images placed side by side on one 2-D texture, each handed out as a texture of its own.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrTex.h"

typedef HandleRec * HGrTextureSheet;

#define GR_TEXTURE_SHEET_KEY HANDLE_KEY('g', 'r', 't', 's')

//============================================================================
// CIGrRectangleSheet: the rectangle packer. Free space is a tree whose
// leaves are rectangles; placing one splits a free leaf in two by a fixed
// rule, giving one back merges free siblings again.
//============================================================================
class CIGrRectangleSheet {
public:
    struct Node {
        // Catches nodes that were freed to the pool, or memory that never was a node.
        enum : u32 { GUARD_VALUE = 0x5A7E0B1Du };

        u32    guardValue;
        Node * parent;
        Node * child[2];    // both null (leaf) or both set
        u32    used;        // 1 when the leaf is handed out
        u32    left, top, right, bottom;
    };

    explicit CIGrRectangleSheet (Coord2u dims);
    ~CIGrRectangleSheet ();
    CIGrRectangleSheet (const CIGrRectangleSheet &)             = delete;
    CIGrRectangleSheet & operator= (const CIGrRectangleSheet &) = delete;

    // A leaf of exactly width x height under node (marked used unless
    // testOnly), splitting larger leaves on the way; null when none fits.
    Node * Insert (u32 width, u32 height, Node * node, bool testOnly);
    // Gives a leaf back and merges it with its free sibling, upwards.
    void   Release (Node * node);
    // Returns node and everything below it to the pool.
    void   FreeTree (Node * node);

    u32    m_totalTexels;
    u32    m_freeTexels;    // texels not handed out; the caller of Insert subtracts
    Node * m_root;
    Pool   m_nodePool;

private:
    Node * NewNode (Node * parent, u32 left, u32 top, u32 right, u32 bottom);
};

class CIGrTextureSheet;

// One handed-out rectangle; it outlives its sheet while its texture lives.
struct CGrSheetRect {
    TLink                      m_link;
    CIGrRectangleSheet::Node * m_leaf;
    CIGrTextureSheet *         m_sheet;     // null once the sheet is gone
};

//============================================================================
// CIGrTextureSheet: the object behind an HGrTextureSheet.
//============================================================================
class CIGrTextureSheet : public CRefObj {
public:
    CIGrTextureSheet (Coord2u dims, u32 format, u32 flags);
    ~CIGrTextureSheet () override;

    LIST_DECL(CGrSheetRect, m_link) m_rects;
    u32                             m_flags;
    u32                             m_format;
    CIGrRectangleSheet              m_packer;
    TArray<CGrSheetRect *>          m_freeRects;
    CIGrTexture *                   m_texture;  // one reference; null until first used
};

//============================================================================
// Public operations
//============================================================================
// A render-target sheet (ARGB 8888) for images the devices draw.
HGrTextureSheet GrTextureSheetCreate (Coord2u dims);
// A new handle on the whole sheet texture.
HGrTexture      GrTextureSheetGetTexture (HGrTextureSheet sheet);
// A texture over a newly placed rectangle of dims, written to rect; null when there is no room.
HGrTexture      GrTextureSheetCreateTexture (HGrTextureSheet sheet, Coord2u dims, Rect2u * rect);
// Whether dims can be placed now; large requests are answered from the free count alone.
bool            GrTextureSheetHasRoom (HGrTextureSheet sheet, Coord2u dims);
// True when no texel is left free.
bool            GrTextureSheetIsFull (HGrTextureSheet sheet);

//============================================================================
// Object-level operations (fonts keep their glyph pages without handles)
//============================================================================
CIGrTextureSheet * IGrTextureSheetCreate (Coord2u dims, u32 format, u32 flags);
void               IGrTextureSheetDestroy (CIGrTextureSheet * sheet);
// Null when the handle does not name a live sheet.
CIGrTextureSheet * IGrTextureSheetFromHandle (HGrTextureSheet sheet);
// Places the dataDims corner of an image of size dims and copies it onto the
// sheet; the texture comes with one reference for the caller. Null when
// there is no room.
CIGrTexture *      IGrTextureSheetAddImage (CIGrTextureSheet * sheet, Coord2u dataDims, void ** bits, u32 format,
                                            Coord2u dims, u32 levels, Rect2u * rect);
bool               IGrTextureSheetHasRoom (CIGrTextureSheet * sheet, Coord2u dims);
bool               IGrTextureSheetIsFull (CIGrTextureSheet * sheet);
// Gives a rectangle back; what a handed-out texture does when it goes.
void               IGrTextureSheetReleaseRect (CGrSheetRect * record);
