// FntRaster: a page of 2,000 characters drawn through the font module as the game draws text (measured, built into text models on the glyph pages, queued and sent to the back-end) against GDI's TextOut of the same text into a DIB.
// Each line is measured and built into a model with GrFontBuildModel, which
// decodes every glyph, merges it into the bands, converts the bands through
// the colour ramp onto the shared glyph pages (texture sheets) and makes the
// materials, geometry and model; the 25 models are drawn and sent to the
// Direct3D 9 back-end. Two draws are timed, as a frame's text layer makes
// them:
// - new text: the models of the previous draw were closed once it was sent,
//   so every line is built afresh and its bands go onto page rectangles the
//   queued previous draw has just given back (the ramp cache is emptied
//   first, as for the first text of a colour);
// - unchanged text: the same lines built again while the previous draw's
//   models are still held (a layer rebuilds before it lets its old models
//   go), then the old models closed.
// The reference draws the same 25 lines of 80 characters with an
// anti-aliased monospaced font of the same cell height into a 32-bit DIB
// section. The goals: measuring and building new text within 2x of GDI, and
// unchanged text costing next to nothing to build again: at least ten times
// less than building it new (what is left is the layout's own measuring and
// a model over the kept geometry). The whole draw with the back-end is
// printed beside them.
#include "Bench.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Fnt/FntGlyph.h"
#include "Engine/Gr/Fnt/FntRaster.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <string.h>
#include <vector>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_fntRasterRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

static const unsigned kLines = 25, kColumns = 80;

static u64 s_fntWalkSum;

// Without Direct3D 9 the records are walked as a back-end walks them.
static DdiResult FntWalkRun (void *, const DdiCommand * command) {
    s_fntWalkSum += command->type;
    return DDI_OK;
}

static DdiResult FntWalkEntry (u32, u32 bytes, const void * records) {
    return GrDdiWalk(bytes, records, FntWalkRun, nullptr);
}

int main () {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    u32        first;
    const u8 * data;
    u32        bytes;
    Coord2u    cell;
    FntBuiltinRange(&first, &data, &bytes, &cell);

    // The text: printable codes in turn with a space every seventh place.
    std::vector<wchar_t> text[kLines];
    unsigned             code = 0;
    for (unsigned line = 0; line < kLines; ++line) {
        for (unsigned c = 0; c < kColumns; ++c, ++code)
            text[line].push_back(code % 7 == 6 ? L' ' : (wchar_t)(33 + code % 94));
    }
    const Coord2u strip = { kColumns * cell.x, cell.y };
    // The font spaces its glyphs a little wider than the cell: the page is
    // as wide as the widest line, so that every character is drawn.
    HGrFont font  = GrFontCreate();
    float   widest = 0;
    for (unsigned line = 0; line < kLines; ++line) {
        u32   chars;
        float width;
        GrFontMeasureText(font, text[line].data(), kColumns, 1e9f, (float)cell.y, 0, &chars, &width);
        widest = width > widest ? width : widest;
    }
    const Coord2u page = { (u32)widest + 1, strip.y * kLines };

    // The device the game draws on: Direct3D 9 in a hidden window of the
    // page's size.
    GrWindowSetHiddenForTest(true);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    bool      real   = device != nullptr;
    if (!device) {
        GrSetDispatchForTest(FntWalkEntry);
        device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    }
    if (!device) {
        printf("FntRaster: no device\n");
        return 1;
    }
    GrDeviceSetDefault(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, page.x);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, page.y);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 0);
    if (!GrDeviceValidate(device)) {
        printf("FntRaster: the device cannot be used\n");
        return 1;
    }
    // Screen pixels, y upward as the text models have it.
    for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
        GrTransformSetIdentity(t);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{ 0.0f, 0.0f, (float)page.x, (float)page.y }, 1.0f);

    HGrModel models[kLines];
    HGrModel held[kLines];
    u32      builtModels = 0;
    u32      heldModels  = 0;
    u32      measured    = 0;
    auto     closeHeld   = [&] {
        for (u32 m = 0; m < heldModels; ++m)
            GrModelClose(held[m]);
        heldModels = 0;
    };
    // Builds the page; with keepOld the previous draw's models are let go only
    // after the new ones are built. The new models are held for the next draw.
    auto draw = [&](bool send, bool keepOld) {
        if (!keepOld) {
            closeHeld();
            FntColorAge(true);
        }
        const float height = (float)cell.y;
        builtModels        = 0;
        measured           = 0;
        for (unsigned line = 0; line < kLines; ++line) {
            // The layout measures what fits the page's width first.
            u32   chars;
            float width;
            GrFontMeasureText(font, text[line].data(), kColumns, (float)page.x, height, 0, &chars, &width);
            measured += chars;
            const Vec2  origin  = { 0.0f, (float)page.y - (float)((line + 1) * cell.y) };
            const float clip[4] = { 0.0f, (float)page.y, (float)page.x, 0.0f };
            if (HGrModel model = GrFontBuildModel(font, text[line].data(), chars, height, origin, clip, 0xFFFFFFFF, 0))
                models[builtModels++] = model;
        }
        closeHeld();
        if (send) {
            GrModelArraySetCurrentTransforms(builtModels, models);
            GrDeviceRenderModels(device, builtModels, models, 0);
            GrDeviceFlush(device);
        }
        for (u32 m = 0; m < builtModels; ++m)
            held[m] = models[m];
        heldModels = builtModels;
    };
    draw(true, false);
    GrDeviceEndFrame(device);
    double freshDraw = BenchTime([&] { draw(true, false); });
    GrDeviceEndFrame(device);
    double keptDraw = BenchTime([&] { draw(true, true); });
    GrDeviceEndFrame(device);
    // Measuring and building alone.
    double fresh = BenchTime([&] { draw(false, false); });
    double kept  = BenchTime([&] { draw(false, true); });
    closeHeld();
    u32 pages = GrFontPageCountForTest();

    // GDI: the same lines into a DIB section.
    HDC        dc                = CreateCompatibleDC(nullptr);
    BITMAPINFO info              = {};
    info.bmiHeader.biSize        = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth       = (LONG)strip.x;
    info.bmiHeader.biHeight      = -(LONG)(strip.y * kLines);
    info.bmiHeader.biPlanes      = 1;
    info.bmiHeader.biBitCount    = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *  bits                 = nullptr;
    HBITMAP bitmap               = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT gdiFont = CreateFontW(-(int)cell.y, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                                L"Courier New");
    if (!dc || !bitmap || !gdiFont) {
        printf("FntRaster: GDI objects could not be made\n");
        return 1;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont   = SelectObject(dc, gdiFont);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    double gdi = BenchTime([&] {
        memset(bits, 0, (size_t)strip.x * strip.y * kLines * 4);
        for (unsigned line = 0; line < kLines; ++line)
            TextOutW(dc, 0, (int)(line * cell.y), text[line].data(), (int)kColumns);
        GdiFlush();
    });
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(gdiFont);
    DeleteObject(bitmap);
    DeleteDC(dc);

    printf("%u lines of %u characters (%u measured), cell %u x %u, %u text models on %u glyph pages, best of 5 runs\n",
           kLines, kColumns, measured, cell.x, cell.y, builtModels, pages);
    printf("back-end: %s\n", real ? "Direct3D 9 (Wine)" : "no Direct3D 9 here: records walked, nothing drawn");
    BenchReport("new text: measure and build", fresh, "GDI TextOut into a DIB", gdi, 1);
    BenchReport("new text: with the back-end", freshDraw, "GDI TextOut into a DIB", gdi, 1);
    BenchReport("unchanged: measure and build", kept, "GDI TextOut into a DIB", gdi, 1);
    BenchReport("unchanged: with the back-end", keptDraw, "GDI TextOut into a DIB", gdi, 1);
    double freshRatio = gdi > 0 ? fresh / gdi : 0.0, keptRatio = gdi > 0 ? kept / gdi : 0.0;
    printf("new text: measure and build %.3f ms, GDI %.3f ms, ratio %.2f; goal: within 2x of GDI: %s\n",
           fresh * 1000.0, gdi * 1000.0, freshRatio, freshRatio <= 2.0 ? "met" : "MISSED");
    double saved = kept > 0 ? fresh / kept : 0.0;
    printf("unchanged text: measure and build %.3f ms (%.3fx GDI), %.1fx cheaper than new text; goal: at least 10x "
           "cheaper: %s\n",
           kept * 1000.0, keptRatio, saved, saved >= 10.0 ? "met" : "MISSED");
    printf("with the back-end: new text %.3f ms (%.2fx GDI), unchanged %.3f ms (%.2fx GDI)%s\n", freshDraw * 1000.0,
           gdi > 0 ? freshDraw / gdi : 0.0, keptDraw * 1000.0, gdi > 0 ? keptDraw / gdi : 0.0,
           real ? "" : " (records walked, nothing drawn)");
    BenchKeep(s_fntWalkSum);

    HandleClose(font);
    HandleClose(device);
    GrSetDispatchForTest(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
