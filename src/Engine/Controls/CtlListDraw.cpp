// CtlListDraw: the multi-column list's measuring, layout and drawing: rows measured cell by cell, the rows that
// fit a page, the scroll bar shown or hidden, the list's desired size, and the shown rows drawn by the list itself
// or by its parent, with the selection bar under the selected row.
#include "Engine/Controls/CtlListInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <stdint.h>

#define CTL_LIST_FIT_SLACK   0.00001f
#define CTL_LIST_DRAW_SLACK  0.25f
#define CTL_LIST_UNDECODED_H 3.0f
#define CTL_LIST_LINE_COLOR  0xFF000000u

//============================================================================
// Cell operations
//============================================================================
static float LineHeight (const CtlListInstance * inst) {
    return FrameGetFontHeight(inst->frameId);
}

static float ColumnWidth (const CtlListInstance * inst, u32 column) {
    if (column >= inst->m_widths.Count())
        return 0;
    const float width = inst->m_widths[column] * inst->m_dims.x;
    return width > 0 ? width : 0;
}

static u32 TextLayoutFlags (const CtlListCell * cell) {
    return (cell->state & CTL_LIST_STATE_ONE_LINE) ? FRAME_TEXT_ONE_LINE : 0;
}

static void CtlListMeasureCell (CtlListInstance * inst, u32 row, u32 column, CtlListCell * cell, float width,
                                float height, Vec2 * size) {
    if (cell->decoded < 0) {
        *size = Vec2 { 0, CTL_LIST_UNDECODED_H };
        return;
    }
    const float line   = LineHeight(inst);
    const float indent = line * (float)cell->imageCount;
    FrameRectF  bounds = { indent, 0, width > indent ? width : indent, height > 0 ? height : 0 };
    Vec2        text   = FrameMeasureText(inst->frameId, cell->text.Data() + cell->decoded, (u32)-1, bounds,
                                          TextLayoutFlags(cell), FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    *size              = Vec2 { text.x + indent, text.y > line ? text.y : line };
}

// The layer's models stay the layer's: the cell takes a reference of its own.
static void KeepModel (CtlListCell * cell, HGrModel model) {
    if (model)
        cell->models.Add(HandleDuplicate(model));
}

static void DrawLine (CtlListInstance * inst, CtlListCell * cell, float width) {
    const u32   black    = CTL_LIST_LINE_COLOR;
    HGrTexture  texture  = GrBuildSolidColorTextureFlags(&black, 0);
    const i32   texOp    = 7;
    const u32   flags    = 0x12;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &flags, nullptr, nullptr, FRAME_MATERIAL_FLAGS, 0);
    HandleClose(texture);
    HGrModel model = nullptr;
    FrameSetLayerModel(inst->frameId, FrameRectF { 0, 1, width, 2 }, material, FrameUv { 1, 1 }, FrameUv { 0, 0 },
                       CTL_LIST_LAYER_CELLS, &model);
    HandleClose(material);
    KeepModel(cell, model);
}

static u32 TextMessage (const CtlListInstance * inst, u32 row) {
    if (row == inst->m_selection)
        return CTL_LIST_MSG_DRAW_TEXT_SELECTED;
    const CtlListRow * cells = inst->m_rowArray[row];
    if (cells->Count() && ((*cells)[0]->state & CTL_LIST_STATE_UNSELECTABLE))
        return CTL_LIST_MSG_DRAW_TEXT_DISABLED;
    return CTL_LIST_MSG_DRAW_TEXT;
}

static void CtlListDrawCell (CtlListInstance * inst, u32 row, u32 column, CtlListCell * cell) {
    FrameId     id     = inst->frameId;
    const float width  = ColumnWidth(inst, column);
    const float height = cell->size.y;
    if (cell->decoded < 0) {
        DrawLine(inst, cell, width);
        return;
    }
    const float           line   = LineHeight(inst);
    const float           indent = line * (float)cell->imageCount;
    const wchar_t *       text   = cell->text.Data() + cell->decoded;
    const FrameRectF      rect   = { indent, 0, width > indent ? width : indent, height };
    TArray<FrameTextLine> lines;
    FrameTextParams       params = { FRAME_TEXT_PARAM_LINE_DATA, nullptr, nullptr, &lines, nullptr };
    if (cell->fieldMask & CtlListItem::FIELD_STYLE) {
        FrameSetLayerText(id, text, (u32)-1, rect, TextLayoutFlags(cell), cell->styleText, cell->styleColor, &params,
                          &cell->models, CTL_LIST_LAYER_CELLS);
    }
    else {
        FrameTextRecord record = {
            text,    StrLen(text), rect.x0, rect.y0, rect.x1, rect.y1, { TextLayoutFlags(cell), 0, 0, 0, 0 },
            &params, &cell->models
        };
        FrameSend(id, TextMessage(inst, row), &record, nullptr);
        if (!FrameIsValid(id))
            return;
    }
    if (!inst->imageList || !cell->imageCount || !(line > 0))
        return;
    const float y = lines.Count() ? lines[0].y0 : 0;
    for (u32 i = 0; i < cell->imageCount && (float)(i + 1) * line <= width; ++i) {
        HGrModel model = nullptr;
        FrameSetLayerImage(id, FrameRectF { (float)i * line, y, (float)(i + 1) * line, y + line }, inst->imageList,
                           cell->images[i], CTL_LIST_LAYER_CELLS, &model);
        KeepModel(cell, model);
    }
}

static void OwnerMeasureCell (CtlListInstance * inst, u32 row, u32 column, CtlListCell * cell, float width,
                              float height, Vec2 * size) {
    *size                   = Vec2 { 0, 0 };
    CtlListMeasureNote note = { row, column, width, height, size };
    FrameNotify(inst->frameId, CTL_LIST_NOTIFY_MEASURE_CELL, &note, nullptr);
}

static void OwnerDrawCell (CtlListInstance * inst, u32 row, u32 column, CtlListCell * cell) {
    const float     width = ColumnWidth(inst, column);
    CtlListDrawNote note  = { row, column, FrameRectF { 0, 0, width, cell->size.y }, Vec2 { width, cell->size.y },
                              &cell->models };
    FrameNotify(inst->frameId, CTL_LIST_NOTIFY_DRAW_CELL, &note, nullptr);
}

const CtlListCellOps g_ctlListDefaultOps = { CtlListDrawCell, CtlListMeasureCell };
const CtlListCellOps g_ctlListOwnerOps   = { OwnerDrawCell, OwnerMeasureCell };

//============================================================================
// Measuring
//============================================================================
void CtlListMeasureRow (CtlListInstance * inst, u32 row, const CtlListMetrics & metrics) {
    CtlListRow * cells  = inst->m_rowArray[row];
    float        height = 0;
    for (u32 c = 0; c < cells->Count(); ++c) {
        CtlListCell * cell = (*cells)[c];
        if (!(cell->flags & CTL_LIST_CELL_MEASURED)) {
            inst->ops->measure(inst, row, c, cell, ColumnWidth(inst, c), inst->m_dims.y, &cell->size);
            if (!FrameIsValid(inst->frameId) || row >= inst->m_rowArray.Count() || inst->m_rowArray[row] != cells)
                return;
            cell->flags |= CTL_LIST_CELL_MEASURED;
        }
        height = fmaxf(height, cell->size.y);
    }
    for (CtlListCell * cell : *cells) {
        cell->size.y = height;
        cell->extent = row ? height + metrics.rowSpacing : height;
    }
}

static float RowHeight (const CtlListInstance * inst, u32 row) {
    const CtlListRow * cells = inst->m_rowArray[row];
    return cells->Count() ? (*cells)[0]->size.y : 0;
}

void CtlListUpdatePageRows (CtlListInstance * inst) {
    CtlListMetrics metrics;
    CtlListGetMetrics(inst, &metrics);
    const u32 header = CtlListHasHeader(inst) ? 1u : 0u;
    const u32 count  = inst->m_rowArray.Count();
    float     total  = 0;
    u32       rows   = 0;
    if (header && count) {
        CtlListMeasureRow(inst, 0, metrics);
        total = RowHeight(inst, 0);
    }
    for (u32 r = count; r-- > header;) {
        CtlListMeasureRow(inst, r, metrics);
        if (!FrameIsValid(inst->frameId) || r >= inst->m_rowArray.Count())
            return;
        const float add = RowHeight(inst, r) + (rows || header ? metrics.rowSpacing : 0);
        if (total + add > inst->m_dims.y + CTL_LIST_FIT_SLACK)
            break;
        total += add;
        ++rows;
    }
    rows = rows ? rows : 1;
    if (rows != inst->pageRows) {
        inst->pageRows = rows;
        if (FrameId bar = CtlListScrollBar(inst))
            FrameSend(bar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)rows, nullptr);
    }
}

void CtlListLayout (CtlListInstance * inst, u32 style, float width, float height) {
    FrameId id      = inst->frameId;
    bool    dropped = false;
    if (width != inst->lastSize.x || height != inst->lastSize.y) {
        inst->lastSize = Vec2 { width, height };
        CtlListDropMeasures(inst);
        dropped = true;
    }
    CtlListMetrics metrics;
    CtlListGetMetrics(inst, &metrics);
    const float columns = (float)inst->m_widths.Count();
    inst->m_dims = Vec2 { fmaxf(0, width - metrics.leftBorder - metrics.rightBorder - metrics.columnSpacing * columns),
                          fmaxf(0, height - metrics.bottomBorder - metrics.topBorder) };
    CtlListUpdatePageRows(inst);
    FrameId bar = CtlListScrollBar(inst);
    if (!FrameIsValid(id) || !bar)
        return;
    float barWidth = 0;
    if ((style & CTL_LIST_STYLE_SCROLL_ALWAYS) || CtlScrollIsNeeded(bar)) {
        FrameShow(bar, true);
        Vec2 size = { 0, 0 };
        FrameMeasure(bar, Vec2 { 0, height }, &size);
        if (!FrameIsValid(id))
            return;
        barWidth = size.x + LineHeight(inst) / 4;
    }
    else {
        FrameShow(bar, false);
    }
    if (barWidth != inst->scrollWidth) {
        inst->scrollWidth = barWidth;
        CtlListDropMeasures(inst);
        dropped = true;
    }
    if (barWidth) {
        inst->m_dims.x = fmaxf(0, inst->m_dims.x - barWidth);
        CtlListUpdatePageRows(inst);
        if (!FrameIsValid(id))
            return;
    }
    CtlListSetTopRow(inst, inst->topRow);
    CtlListUpdateBarPos(inst);
    if (dropped)
        FrameClearContent(id);
}

void CtlListMeasure (CtlListInstance * inst, const FrameMeasureData * measure) {
    CtlListMetrics metrics;
    CtlListGetMetrics(inst, &metrics);
    const u32   columns = inst->m_widths.Count();
    const float spacing = metrics.columnSpacing * (float)(columns ? columns - 1 : 0);
    const float availW  = fmaxf(0, measure->availWidth - metrics.leftBorder - metrics.rightBorder - spacing);
    const float availH  = measure->availHeight - metrics.bottomBorder - metrics.topBorder;
    const bool  bounded = measure->availHeight > 0;
    const u32   header  = CtlListHasHeader(inst) ? 1u : 0u;
    float       widest = 0, total = 0;
    u32         counted = 0;
    for (u32 r = 0; r < inst->m_rowArray.Count(); ++r) {
        if (r >= header && r < inst->topRow + header)
            continue;
        const CtlListRow * cells = inst->m_rowArray[r];
        float              width = 0, height = 0;
        for (u32 c = 0; c < cells->Count(); ++c) {
            Vec2 size = { 0, 0 };
            inst->ops->measure(inst, r, c, (*cells)[c], availW * (c < columns ? inst->m_widths[c] : 0), availH, &size);
            if (!FrameIsValid(inst->frameId) || r >= inst->m_rowArray.Count() || inst->m_rowArray[r] != cells)
                return;
            width += size.x;
            height = fmaxf(height, size.y);
        }
        const float add = height + (counted ? metrics.rowSpacing : 0);
        if (bounded && total + add > availH + CTL_LIST_FIT_SLACK)
            break;
        total += add;
        widest = fmaxf(widest, width);
        ++counted;
    }
    measure->size[0] = widest + spacing + metrics.leftBorder + metrics.rightBorder;
    measure->size[1] = total + metrics.bottomBorder + metrics.topBorder;
}

//============================================================================
// Drawing
//============================================================================
static void PlaceModels (const CtlListCell * cell) {
    if (!cell->models.Count())
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { cell->pos.x, cell->pos.y, 0 });
    for (HGrModel model : cell->models)
        GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// False when the list went while a cell was drawn.
static bool CtlListDrawRow (CtlListInstance * inst, u32 row, float y, const CtlListMetrics & metrics) {
    FrameId      id    = inst->frameId;
    CtlListRow * cells = inst->m_rowArray[row];
    float        x     = metrics.leftBorder;
    if (FrameTestStyles(id, CTL_LIST_STYLE_SCROLL_ON_LEFT))
        x += inst->scrollWidth;
    for (u32 c = 0; c < cells->Count(); ++c) {
        CtlListCell * cell = (*cells)[c];
        cell->pos          = Vec2 { x, y };
        CtlListReleaseModels(cell);
        inst->ops->draw(inst, row, c, cell);
        if (!FrameIsValid(id) || row >= inst->m_rowArray.Count() || inst->m_rowArray[row] != cells)
            return false;
        PlaceModels(cell);
        x += ColumnWidth(inst, c) + metrics.columnSpacing;
    }
    return true;
}

void CtlListDraw (CtlListInstance * inst, u32 style, const FrameBuildContent * build) {
    FrameId        id = inst->frameId;
    CtlListMetrics metrics;
    CtlListGetMetrics(inst, &metrics);
    ASSERT_TEXT(fabs(build->height - inst->m_dims.y - metrics.bottomBorder - metrics.topBorder) < 0.001f,
                "fabs(msg.dims.y - m_dims.y - metrics.bottomBorder - metrics.topBorder) < 0.001f");
    if (!(build->layers & (1u << CTL_LIST_LAYER_CELLS)))
        return;
    const u32 header = (style & CTL_LIST_STYLE_HEADER) ? 1u : 0u;
    const u32 count  = inst->m_rowArray.Count();
    const u32 first  = inst->topRow + header;
    float     total  = 0;
    if (header && count) {
        CtlListMeasureRow(inst, 0, metrics);
        total = RowHeight(inst, 0);
    }
    u32 shown = 0;
    for (u32 r = first; r < count; ++r) {
        CtlListMeasureRow(inst, r, metrics);
        if (!FrameIsValid(id) || count != inst->m_rowArray.Count())
            return;
        const float add = RowHeight(inst, r) + (shown || header ? metrics.rowSpacing : 0);
        if (total + add > inst->m_dims.y + CTL_LIST_DRAW_SLACK)
            break;
        total += add;
        ++shown;
    }
    // A row taller than the content still shows, cut at the bottom, rather than an empty list.
    if (!shown && first < count)
        shown = 1;
    inst->shownRows = shown;
    for (u32 r = header; r < count; ++r)
        if (r < first || r >= first + shown)
            for (CtlListCell * cell : *inst->m_rowArray[r])
                CtlListReleaseModels(cell);

    const bool fromBottom = (style & CTL_LIST_STYLE_ORIGIN_BOTTOM) != 0;
    float      top        = build->height - metrics.topBorder;
    if (header && count) {
        top -= RowHeight(inst, 0);
        if (!CtlListDrawRow(inst, 0, top, metrics))
            return;
    }
    float bottom = metrics.bottomBorder;
    for (u32 i = 0; i < shown; ++i) {
        const u32   r      = first + i;
        const float height = RowHeight(inst, r);
        float       y;
        if (fromBottom) {
            y = bottom;
            bottom += height + metrics.rowSpacing;
        }
        else {
            top -= height + (i || header ? metrics.rowSpacing : 0);
            y = top;
        }
        if (!CtlListDrawRow(inst, r, y, metrics))
            return;
    }
    const u32 sel = inst->m_selection;
    if (sel != CTL_LIST_NONE && sel >= first && sel < first + shown && sel < count && inst->m_rowArray[sel]->Count()) {
        const CtlListCell * cell = (*inst->m_rowArray[sel])[0];
        FrameRectF rect = { cell->pos.x, cell->pos.y, cell->pos.x + inst->m_dims.x, cell->pos.y + cell->size.y };
        FrameNotifyRect(id, CTL_LIST_PART_SELECTION, 0, rect, CTL_LIST_LAYER_SELECTION, nullptr);
    }
}
