// Dx9PerfHud: the Direct3D 9 back-end's performance overlay.
#include "Engine/Gr/Dx9/Dx9PerfHud.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"

#include <math.h>
#include <stdio.h>
#include <windows.h>

//============================================================================
// Records
//============================================================================
// The chart leaves this much room at the right for the scale and the legend.
#define HUD_RIGHT_MARGIN  192
#define HUD_CHART_LEFT    4
#define HUD_COLUMN_STEP   2
#define HUD_LEGEND_LEFT   124 // from the right edge
#define HUD_LEGEND_RIGHT  4   // from the right edge
#define HUD_LINE_HEIGHT   16
#define HUD_TOGGLE_HEIGHT 20
#define HUD_TEXT_WIDTH    128
#define HUD_SCALE_STEPS   10
#define HUD_MAX_TOGGLES   32

#define HUD_WHITE      0xFFFFFFFF
#define HUD_GRID_COLOR 0xFF7F7F7F
#define HUD_TOGGLE_OFF 0xFFC0C0C0

#define HUD_LINE_FVF (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)
#define HUD_TEXT_FVF (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)

struct HudLineVertex {
    float x, y, z, rhw;
    u32   color;
};
struct HudTextVertex {
    float x, y, z, rhw;
    u32   color;
    float u, v;
};
static_assert(sizeof(HudLineVertex) == 20 && sizeof(HudTextVertex) == 28, "the vertex layouts of the two FVFs");

// Lines of white text with their alpha taken from the glyphs; null when the device refused it.
struct HudText {
    IDirect3DTexture9 * texture;
    u32                 height;
};

struct DxPerfGraph {
    u32   cursor;
    u32   layoutWidth;
    u32   layoutHeight;
    float left, right, top, bottom;

    u32   id;
    float minValue, maxValue;
    u32   seriesCount;
    u32 * seriesColors;
    u32   toggleCount;
    u32   toggles;
    bool  relayout;
    bool  scaleBuilt;

    enum {
        TEXT_LABELS,
        TEXT_SCALE,
        TEXT_SERIES,
        TEXT_TOGGLES,
        TEXTS
    };
    HudText text[TEXTS];
    wchar_t scaleText[HUD_SCALE_STEPS][16];

    TArray<HudTextVertex> quads[TEXTS];
    TArray<HudLineVertex> lines;
    u32                   columns; // vertices of each strip
    HudLineVertex **      strips;  // one per series, null until the first layout
};

struct CDx9PerfHud {
    u32                   current;
    IDirect3DDevice9 *    device;
    TArray<DxPerfGraph *> graphs { 64 };
    bool                  visible;
    GrDdiUpcallDevice     core;   // whose graphs the overlay shows
};

//============================================================================
// Text textures
//============================================================================
static u32 HudRoundUpPow2 (u32 value) {
    u32 pow2 = 1;
    while (pow2 < value)
        pow2 <<= 1;
    return pow2;
}

// GDI draws the text once; the overlay then only ever draws quads of it.
static HudText HudTextCreate (IDirect3DDevice9 * device, u32 lineCount, const wchar_t * const * lines) {
    HudText text = { nullptr, HudRoundUpPow2(HUD_LINE_HEIGHT * (lineCount ? lineCount : 1)) };
    if (FAILED(device->CreateTexture(HUD_TEXT_WIDTH, text.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &text.texture,
                                     nullptr))) {
        text.texture = nullptr;
        return text;
    }

    HFONT      font           = CreateFontW(HUD_LINE_HEIGHT, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Verdana");
    HDC        dc             = CreateCompatibleDC(nullptr);
    BITMAPINFO info           = {};
    info.bmiHeader.biSize     = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth    = HUD_TEXT_WIDTH;
    info.bmiHeader.biHeight   = -(LONG)text.height; // top-down
    info.bmiHeader.biPlanes   = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *  bits                 = nullptr;
    HBITMAP bitmap               = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (font && dc && bitmap && bits) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont   = SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        memset(bits, 0, HUD_TEXT_WIDTH * 4 * text.height);
        for (u32 i = 0; i < lineCount; ++i)
            TextOutW(dc, 0, (int)(HUD_LINE_HEIGHT * i), lines[i], (int)wcslen(lines[i]));
        GdiFlush();

        D3DLOCKED_RECT locked;
        if (SUCCEEDED(text.texture->LockRect(0, &locked, nullptr, 0))) {
            const u32 * source = (const u32 *)bits;
            for (u32 y = 0; y < text.height; ++y) {
                u32 * dest = (u32 *)((u8 *)locked.pBits + (size_t)y * locked.Pitch);
                for (u32 x = 0; x < HUD_TEXT_WIDTH; ++x)
                    dest[x] = 0x00FFFFFF | ((source[y * HUD_TEXT_WIDTH + x] >> 16 & 0xFF) << 24);
            }
            text.texture->UnlockRect(0);
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    if (font)
        DeleteObject(font);
    return text;
}

static void HudTextRelease (HudText * text) {
    if (text->texture)
        text->texture->Release();
    text->texture = nullptr;
}

// Row r of a text texture as a 128 x 16 pixel quad at (x, y).
static void HudQuad (TArray<HudTextVertex> * quads, const HudText & text, u32 row, float x, float y, u32 color) {
    float         v0        = (float)(row * HUD_LINE_HEIGHT) / (float)text.height;
    float         v1        = (float)((row + 1) * HUD_LINE_HEIGHT) / (float)text.height;
    float         x1        = x + HUD_TEXT_WIDTH;
    float         y1        = y + HUD_LINE_HEIGHT;
    HudTextVertex corner[4] = {
        { x, y, 0.0f, 1.0f, color, 0.0f, v0 },
        { x1, y, 0.0f, 1.0f, color, 1.0f, v0 },
        { x, y1, 0.0f, 1.0f, color, 0.0f, v1 },
        { x1, y1, 0.0f, 1.0f, color, 1.0f, v1 },
    };
    static const u8 s_order[6] = { 0, 1, 2, 2, 1, 3 };
    for (u8 i : s_order)
        quads->Add(corner[i]);
}

//============================================================================
// Graphs
//============================================================================
static void HudLine (TArray<HudLineVertex> * lines, float x0, float y0, float x1, float y1, u32 color) {
    lines->Add({ x0, y0, 0.0f, 1.0f, color });
    lines->Add({ x1, y1, 0.0f, 1.0f, color });
}

static void HudRect (TArray<HudLineVertex> * lines, float x0, float y0, float x1, float y1, u32 color) {
    HudLine(lines, x0, y0, x1, y0, color);
    HudLine(lines, x1, y0, x1, y1, color);
    HudLine(lines, x1, y1, x0, y1, color);
    HudLine(lines, x0, y1, x0, y0, color);
}

static void HudFreeStrips (DxPerfGraph * graph) {
    if (!graph->strips)
        return;
    for (u32 i = 0; i < graph->seriesCount; ++i)
        MemFree(graph->strips[i]);
    MemFree(graph->strips);
    graph->strips  = nullptr;
    graph->columns = 0;
}

static DxPerfGraph * HudGraphCreate (IDirect3DDevice9 * device, u32 graphId, const wchar_t * title, u32 seriesCount,
                                     const wchar_t * const * seriesNames, const u32 * seriesColors,
                                     const GrPerfRange & range, u32 toggleCount, const wchar_t * const * toggleNames,
                                     u32 toggles) {
    DxPerfGraph * graph = new DxPerfGraph();
    graph->id           = graphId;
    graph->minValue     = range.minValue;
    graph->maxValue     = range.maxValue;
    graph->seriesCount  = seriesCount;
    graph->seriesColors = (u32 *)MemAllocCopy(seriesColors, seriesCount * sizeof(u32), 0, __FILE__, __LINE__);
    graph->toggleCount  = toggleCount < HUD_MAX_TOGGLES ? toggleCount : HUD_MAX_TOGGLES;
    graph->toggles      = toggles;

    graph->text[DxPerfGraph::TEXT_SERIES] = HudTextCreate(device, seriesCount, seriesNames);
    if (graph->toggleCount)
        graph->text[DxPerfGraph::TEXT_TOGGLES] = HudTextCreate(device, graph->toggleCount, toggleNames);
    const wchar_t * labels[3]             = { title ? title : L"", L"Legend", L"Toggles" };
    graph->text[DxPerfGraph::TEXT_LABELS] = HudTextCreate(device, 3, labels);
    return graph;
}

static void HudGraphDestroy (DxPerfGraph * graph) {
    for (HudText & text : graph->text)
        HudTextRelease(&text);
    HudFreeStrips(graph);
    MemFree(graph->seriesColors);
    delete graph;
}

// The scale's values at tenths of the range; whole steps print without decimals.
static void HudBuildScale (IDirect3DDevice9 * device, DxPerfGraph * graph) {
    float           extent = graph->maxValue - graph->minValue;
    bool            whole  = fmodf(extent, 10.0f) < 0.01f;
    const wchar_t * lines[HUD_SCALE_STEPS];
    for (u32 i = 1; i <= HUD_SCALE_STEPS; ++i) {
        float value = graph->minValue + ((float)i / 10.0f) * extent;
        swprintf(graph->scaleText[i - 1], 16, whole ? L"%0.0f" : L"%0.2f", (double)value);
        lines[i - 1] = graph->scaleText[i - 1];
    }
    graph->text[DxPerfGraph::TEXT_SCALE] = HudTextCreate(device, HUD_SCALE_STEPS, lines);
    graph->scaleBuilt                    = true;
}

static void HudLayout (IDirect3DDevice9 * device, DxPerfGraph * graph, u32 width, u32 height) {
    bool resized        = width != graph->layoutWidth || height != graph->layoutHeight;
    graph->layoutWidth  = width;
    graph->layoutHeight = height;
    graph->relayout     = false;

    i32 chartWidth = (i32)width - HUD_RIGHT_MARGIN;
    u32 chartH     = height * 60 / 100;
    u32 top        = (height - chartH) / 2;
    graph->left    = HUD_CHART_LEFT;
    graph->right   = (float)(chartWidth + HUD_CHART_LEFT);
    graph->top     = (float)top;
    graph->bottom  = (float)(top + chartH);

    if (resized) {
        // The history was plotted against the old rectangle: it restarts on the bottom line.
        HudFreeStrips(graph);
        graph->cursor  = 0;
        graph->columns = chartWidth > 0 ? (u32)chartWidth / HUD_COLUMN_STEP : 0;
        if (graph->columns) {
            graph->strips = (HudLineVertex **)MEM_ALLOC(graph->seriesCount * sizeof(HudLineVertex *));
            for (u32 i = 0; i < graph->seriesCount; ++i) {
                HudLineVertex * strip = (HudLineVertex *)MEM_ALLOC(graph->columns * sizeof(HudLineVertex));
                for (u32 j = 0; j < graph->columns; ++j)
                    strip[j] = { (float)(HUD_CHART_LEFT + HUD_COLUMN_STEP * j), graph->bottom, 0.0f, 1.0f,
                                 graph->seriesColors[i] };
                graph->strips[i] = strip;
            }
        }
    }

    TArray<HudLineVertex> & lines = graph->lines;
    lines.Clear();
    for (TArray<HudTextVertex> & quads : graph->quads)
        quads.Clear();

    float chartHeight = graph->bottom - graph->top;
    HudRect(&lines, graph->left, graph->top, graph->right, graph->bottom, HUD_WHITE);
    for (u32 k = 1; k < HUD_SCALE_STEPS; ++k) {
        float y = graph->top + chartHeight * (float)k / 10.0f;
        HudLine(&lines, 5.0f, y, graph->right, y, HUD_GRID_COLOR);
    }

    if (!graph->scaleBuilt)
        HudBuildScale(device, graph);
    const HudText & scale = graph->text[DxPerfGraph::TEXT_SCALE];
    // Row r of the scale texture holds the value at (r + 1) tenths; the top line shows the maximum.
    for (u32 i = 0; i < HUD_SCALE_STEPS; ++i) {
        float y = graph->top + chartHeight * (float)i / 10.0f - 8.0f;
        HudQuad(&graph->quads[DxPerfGraph::TEXT_SCALE], scale, HUD_SCALE_STEPS - 1 - i, graph->right + 1.0f, y,
                HUD_WHITE);
    }

    float legendLeft   = (float)width - HUD_LEGEND_LEFT;
    float legendRight  = (float)width - HUD_LEGEND_RIGHT;
    float legendBottom = graph->top + (float)(HUD_LINE_HEIGHT * graph->seriesCount);
    HudRect(&lines, legendLeft, graph->top, legendRight, legendBottom, HUD_WHITE);
    for (u32 i = 0; i < graph->seriesCount; ++i)
        HudQuad(&graph->quads[DxPerfGraph::TEXT_SERIES], graph->text[DxPerfGraph::TEXT_SERIES], i, legendLeft + 2.0f,
                graph->top + (float)(HUD_LINE_HEIGHT * i), graph->seriesColors[i]);

    float toggleTop = legendBottom + HUD_LINE_HEIGHT + 4.0f;
    if (graph->toggleCount) {
        HudRect(&lines, legendLeft, toggleTop, legendRight, toggleTop + (float)(HUD_TOGGLE_HEIGHT * graph->toggleCount),
                HUD_WHITE);
        for (u32 i = 0; i < graph->toggleCount; ++i) {
            float x  = legendLeft + 2.0f;
            float y  = toggleTop + (float)(HUD_TOGGLE_HEIGHT * i) + 2.0f;
            bool  on = (graph->toggles >> i & 1) != 0;
            HudRect(&lines, x, y, x + 16.0f, y + 16.0f, HUD_WHITE);
            if (on) {
                HudLine(&lines, x + 3.0f, y + 8.0f, x + 7.0f, y + 13.0f, HUD_WHITE);
                HudLine(&lines, x + 7.0f, y + 13.0f, x + 13.0f, y + 3.0f, HUD_WHITE);
            }
            HudQuad(&graph->quads[DxPerfGraph::TEXT_TOGGLES], graph->text[DxPerfGraph::TEXT_TOGGLES], i, x + 20.0f, y,
                    on ? HUD_WHITE : HUD_TOGGLE_OFF);
        }
    }

    const HudText &         labels     = graph->text[DxPerfGraph::TEXT_LABELS];
    TArray<HudTextVertex> * labelQuads = &graph->quads[DxPerfGraph::TEXT_LABELS];
    HudQuad(labelQuads, labels, 0, graph->left, graph->top - HUD_LINE_HEIGHT, HUD_WHITE);
    HudQuad(labelQuads, labels, 1, legendLeft, graph->top - HUD_LINE_HEIGHT, HUD_WHITE);
    if (graph->toggleCount)
        HudQuad(labelQuads, labels, 2, legendLeft, toggleTop - HUD_LINE_HEIGHT, HUD_WHITE);
}

static void HudAddSample (DxPerfGraph * graph, const float * values) {
    if (!graph->strips || graph->cursor >= graph->columns)
        return;
    float extent = graph->maxValue - graph->minValue;
    for (u32 i = 0; i < graph->seriesCount; ++i) {
        float t = extent != 0.0f ? (values[i] - graph->minValue) / extent : 0.0f;
        // Out-of-range values, and NaN, stay on the chart's edges.
        if (!(t > 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
        graph->strips[i][graph->cursor].y = graph->top + (graph->bottom - graph->top) * (1.0f - t);
    }
    if (++graph->cursor >= graph->columns)
        graph->cursor = 0;
}

static DxPerfGraph * HudGraph (const CDx9PerfHud * hud, u32 graphId) {
    if (!hud || graphId >= hud->graphs.Count())
        return nullptr;
    return hud->graphs.Data()[graphId];
}

//============================================================================
// Interface
//============================================================================
CDx9PerfHud * Dx9PerfHudCreate (IDirect3DDevice9 * device, const GrDdiUpcallDevice & core) {
    CDx9PerfHud * hud = new CDx9PerfHud();
    hud->device     = device;
    hud->visible    = true;
    hud->core       = core;
    // Slot 0 stands for "no graph" and never holds one.
    hud->graphs.Add(nullptr);
    return hud;
}

void Dx9PerfHudSetVisible (CDx9PerfHud * hud, bool on) {
    if (hud)
        hud->visible = on;
}

void Dx9PerfHudDestroy (CDx9PerfHud * hud) {
    if (!hud)
        return;
    for (DxPerfGraph * graph : hud->graphs)
        if (graph)
            HudGraphDestroy(graph);
    delete hud;
}

void Dx9PerfHudCycle (CDx9PerfHud * hud, bool backwards) {
    if (!hud)
        return;
    u32 count = hud->graphs.Count();
    u32 start = hud->current < count ? hud->current : 0;
    u32 at    = start;
    do {
        at = backwards ? (at ? at - 1 : count - 1) : (at + 1) % count;
        if (hud->graphs.Data()[at]) {
            hud->current = at;
            return;
        }
    } while (at != start);
}

void Dx9PerfHudKey (CDx9PerfHud * hud, u32 character) {
    DxPerfGraph * graph = HudGraph(hud, hud ? hud->current : 0);
    if (!graph)
        return;
    u32 bit;
    if (character >= '0' && character <= '9')
        bit = character - '0';
    else if (character >= 'a' && character <= 'z')
        bit = character - 'a' + 10;
    else
        return;
    // 'w' to 'z' would name bits past the word, and no graph has a toggle that is not listed.
    if (bit >= graph->toggleCount)
        return;
    graph->toggles ^= 1u << bit;
    graph->relayout = true;
    GrDdiUpcall::SetPerfGraphToggles(&hud->core, graph->id, graph->toggles);
}

void Dx9PerfHudDraw (CDx9PerfHud * hud, IDirect3DDevice9 * device) {
    if (!hud || !hud->visible)
        return;
    if (!HudGraph(hud, hud->current))
        Dx9PerfHudCycle(hud, false);
    DxPerfGraph * graph = HudGraph(hud, hud->current);
    if (!graph)
        return;

    IDirect3DSurface9 * backBuffer = nullptr;
    D3DSURFACE_DESC     desc;
    DX9_ASSERT_RESULT(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
    DX9_ASSERT_RESULT(backBuffer->GetDesc(&desc));
    backBuffer->Release();
    if (graph->relayout || desc.Width != graph->layoutWidth || desc.Height != graph->layoutHeight)
        HudLayout(device, graph, desc.Width, desc.Height);

    // A device that is lost or already in a scene gets no overlay this frame.
    if (FAILED(device->BeginScene()))
        return;
    DX9_ASSERT_RESULT(device->SetFVF(HUD_LINE_FVF));
    if (graph->lines.Count())
        DX9_ASSERT_RESULT(device->DrawPrimitiveUP(D3DPT_LINELIST, graph->lines.Count() / 2, graph->lines.Data(),
                                                  sizeof(HudLineVertex)));
    if (graph->strips && graph->columns > 1)
        for (u32 i = 0; i < graph->seriesCount; ++i)
            DX9_ASSERT_RESULT(
                device->DrawPrimitiveUP(D3DPT_LINESTRIP, graph->columns - 1, graph->strips[i], sizeof(HudLineVertex)));

    // The texture module keeps its own record of what stage 0 holds: give the stage back as it was.
    IDirect3DBaseTexture9 * stageTexture = nullptr;
    DX9_ASSERT_RESULT(device->GetTexture(0, &stageTexture));
    DX9_ASSERT_RESULT(device->SetFVF(HUD_TEXT_FVF));
    static const u32 s_textOrder[] = { DxPerfGraph::TEXT_SCALE, DxPerfGraph::TEXT_LABELS, DxPerfGraph::TEXT_SERIES,
                                       DxPerfGraph::TEXT_TOGGLES };
    for (u32 which : s_textOrder) {
        TArray<HudTextVertex> & quads = graph->quads[which];
        if (!quads.Count())
            continue;
        DX9_ASSERT_RESULT(device->SetTexture(0, graph->text[which].texture));
        DX9_ASSERT_RESULT(
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, quads.Count() / 3, quads.Data(), sizeof(HudTextVertex)));
    }
    DX9_ASSERT_RESULT(device->SetTexture(0, stageTexture));
    if (stageTexture)
        stageTexture->Release();
    DX9_ASSERT_RESULT(device->EndScene());
}

DdiResult Dx9PerfHudGraphData (DxContext * context, const DdiCmdPerfGraphData & cmd) {
    CDx9PerfHud * hud = context->perfHud;
    if (!hud)
        return DDI_OK;
    u32 graphId = cmd.graphId;
    if (graphId >= hud->graphs.Count()) {
        u32 old = hud->graphs.Count();
        hud->graphs.SetCount(graphId + 1);
        for (u32 i = old; i <= graphId; ++i)
            hud->graphs.Data()[i] = nullptr;
    }
    DxPerfGraph * graph = hud->graphs.Data()[graphId];
    if (!graph) {
        // Slot 0 means "no graph": it never takes one.
        if (!graphId)
            return DDI_OK;
        const wchar_t *         title       = nullptr;
        u32                     seriesCount = 0;
        const wchar_t * const * seriesNames = nullptr;
        const u32 *             colors      = nullptr;
        GrPerfRange             range       = {};
        u32                     toggleCount = 0;
        const wchar_t * const * toggleNames = nullptr;
        u32                     toggles     = 0;
        GrDdiUpcall::GetPerfGraph(context, graphId, &title, &seriesCount, &seriesNames, &colors, &range, &toggleCount,
                                  &toggleNames, &toggles);
        if (!seriesCount)
            return DDI_OK;
        graph = HudGraphCreate(context->device ? context->device : hud->device, graphId, title, seriesCount,
                               seriesNames, colors, range, toggleCount, toggleNames, toggles);
        GrDdiUpcall::SetDeviceBit(context, DDI_ID_PERF_GRAPH, graphId);
        hud->graphs.Data()[graphId] = graph;
    }
    if (cmd.sample)
        HudAddSample(graph, cmd.sample);
    return DDI_OK;
}

void Dx9PerfHudDestroyGraph (DxContext * context, u32 graphId) {
    CDx9PerfHud * hud   = context->perfHud;
    DxPerfGraph * graph = HudGraph(hud, graphId);
    if (!graph)
        return;
    HudGraphDestroy(graph);
    hud->graphs.Data()[graphId] = nullptr;
    if (hud->current == graphId) {
        Dx9PerfHudCycle(hud, false);
        if (!HudGraph(hud, hud->current))
            hud->current = 0;
    }
}

//============================================================================
// Test seams
//============================================================================
u32 Dx9PerfHudGetCurrentForTest (const CDx9PerfHud * hud) {
    return hud->current;
}

bool Dx9PerfHudHasGraphForTest (const CDx9PerfHud * hud, u32 graphId) {
    return HudGraph(hud, graphId) != nullptr;
}

bool Dx9PerfHudGetChartForTest (const CDx9PerfHud * hud, u32 graphId, float * rect, u32 * columns) {
    const DxPerfGraph * graph = HudGraph(hud, graphId);
    if (!graph)
        return false;
    rect[0]  = graph->left;
    rect[1]  = graph->top;
    rect[2]  = graph->right;
    rect[3]  = graph->bottom;
    *columns = graph->strips ? graph->columns : 0;
    return true;
}

float Dx9PerfHudGetStripYForTest (const CDx9PerfHud * hud, u32 graphId, u32 series, u32 column) {
    const DxPerfGraph * graph = HudGraph(hud, graphId);
    ASSERT(graph && graph->strips && series < graph->seriesCount && column < graph->columns);
    return graph->strips[series][column].y;
}

const wchar_t * Dx9PerfHudGetScaleTextForTest (const CDx9PerfHud * hud, u32 graphId, u32 step) {
    const DxPerfGraph * graph = HudGraph(hud, graphId);
    ASSERT(graph && graph->scaleBuilt && step < HUD_SCALE_STEPS);
    return graph->scaleText[step];
}
