// CtlListInt: the multi-column list's instance and cells, shared by its data and input (CtlList.cpp) and its
// measuring, layout and drawing (CtlListDraw.cpp).
#pragma once

#include "Engine/Controls/Ctl.h"

#define CTL_LIST_LAYER_SELECTION 4u
#define CTL_LIST_LAYER_CELLS     6u
#define CTL_LIST_PART_SELECTION  1u
#define CTL_LIST_NONE            ((u32)-1)

// Cell flags.
#define CTL_LIST_CELL_MEASURED 0x2u

struct CtlListCell {
    Vec2             pos;    // where it was last drawn
    Vec2             size;   // measured; once the row is measured the height is the row's
    float            extent; // the row's height, with the row spacing above rows after row 0
    u32              flags;
    TArray<HGrModel> models { 64 }; // drawn by the cell operations, kept for their transform
    u32              state;
    u32              value;
    u32              styleColor;
    u32              styleText;
    u32              fieldMask;
    u32              slot;
    TArray<wchar_t>  text { 128 }; // the coded text with its terminator, then the decoded one with its own
    i32              decoded;      // where the decoded text starts, -1 while it is not decoded
    u32              dataBytes;
    u8 *             data;
    u32              imageCount;
    u32 *            images; // the images, then the data bytes, in the cell's own allocation
};
typedef TArray<CtlListCell *> CtlListRow;

struct CtlListInstance;
// Draw a cell into the cells' layer in its own coordinates; measure it in the space given.
struct CtlListCellOps {
    void (*draw)(CtlListInstance * inst, u32 row, u32 column, CtlListCell * cell);
    void (*measure)(CtlListInstance * inst, u32 row, u32 column, CtlListCell * cell, float width, float height,
                    Vec2 * size);
};

struct CtlListInstance {
    const CtlListCellOps * ops       = nullptr;
    Vec2                   lastSize  = { -1, -1 };
    Vec2                   m_dims    = { 0, 0 }; // the size less borders, column spacing and the bar
    HFrameImageList        imageList = nullptr;
    u32                    pageRows  = 1;
    u32                    topRow    = 0;
    TArray<CtlListRow *>   m_rowArray { 16 };
    float                  scrollWidth = 0;
    u32                    m_selection = CTL_LIST_NONE;
    i32                    hoverColumn = -1;
    i32                    hoverRow    = -1;
    u32                    shownRows   = 0;
    CWheelAccumulator      wheel;
    TArray<float>          m_widths { 64 };
    FrameId                frameId   = 0;
    u32                    removals  = 0;     // counts rows freed, so that a loop sees rows go under it
    bool                   inserting = false; // a row's texts decoded while it goes in
};

bool CtlListHasHeader (const CtlListInstance * inst);
// The metrics a skin above the list answers, zero-filled when none does.
void    CtlListGetMetrics (const CtlListInstance * inst, CtlListMetrics * metrics);
FrameId CtlListScrollBar (const CtlListInstance * inst);
void    CtlListSetTopRow (CtlListInstance * inst, i64 top);
// The bar's position for the top row.
void CtlListUpdateBarPos (CtlListInstance * inst);
void CtlListDropMeasures (CtlListInstance * inst);

// CtlListDraw.cpp
extern const CtlListCellOps g_ctlListDefaultOps;
extern const CtlListCellOps g_ctlListOwnerOps;
void                        CtlListMeasureRow (CtlListInstance * inst, u32 row, const CtlListMetrics & metrics);
void                        CtlListUpdatePageRows (CtlListInstance * inst);
void                        CtlListLayout (CtlListInstance * inst, u32 style, float width, float height);
void                        CtlListMeasure (CtlListInstance * inst, const FrameMeasureData * measure);
void                        CtlListDraw (CtlListInstance * inst, u32 style, const FrameBuildContent * build);
void                        CtlListReleaseModels (CtlListCell * cell);
