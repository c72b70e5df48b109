// FntRaster: rasterising a page of 2,000 characters (glyph blits into bands, a colour ramp, the plain converter, the quads) against GDI's TextOut of the same text into a DIB.
// Each run rebuilds the ramp (the cache is emptied first), as the first text
// of a colour does. The reference draws the same 25 lines of 80 characters
// with an anti-aliased monospaced font of the same cell height into a 32-bit
// DIB section. The goal is to be faster than GDI.
#include "Bench.h"

#include "Base/Rtl/Array.h"
#include "Engine/Gr/FntGlyph.h"
#include "Engine/Gr/FntRaster.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <string.h>
#include <vector>

static const unsigned kLines = 25, kColumns = 80;

struct FntBenchGlyph {
    const FntGlyph * glyph; // null for a space
    u32              x;     // left column in the line's strip
    u32              width;
};

int main () {
    u32        first;
    const u8 * data;
    u32        bytes;
    Coord2u    cell;
    FntBuiltinRange(&first, &data, &bytes, &cell);
    FntHash table;
    if (!FntRangeIndex(&table, data, bytes, first, 127)) {
        printf("FntRaster: the built-in range does not index\n");
        return 1;
    }

    // The text: printable codes in turn with a space every seventh place.
    std::vector<wchar_t> text[kLines];
    unsigned             code = 0;
    for (unsigned line = 0; line < kLines; ++line) {
        for (unsigned c = 0; c < kColumns; ++c, ++code)
            text[line].push_back(code % 7 == 6 ? L' ' : (wchar_t)(33 + code % 94));
    }
    // Placement: a monospaced layout, one cell per character.
    std::vector<FntBenchGlyph> placed[kLines];
    for (unsigned line = 0; line < kLines; ++line) {
        for (unsigned c = 0; c < kColumns; ++c) {
            FntBenchGlyph g = { nullptr, c * cell.x, 0 };
            if (const FntHashEntry * e = FntHashFind(table, text[line][c])) {
                Coord2u dims;
                FntGlyphSize(e->glyph, data, bytes, &dims);
                g.glyph = &e->glyph;
                g.width = dims.x;
            }
            placed[line].push_back(g);
        }
    }

    const Coord2u    strip  = { kColumns * cell.x, cell.y };
    const float      height = (float)cell.y;
    std::vector<u16> pages((size_t)FONT_MAX_CX * FONT_MAX_CY * 4);
    u32              bandsDrawn = 0;
    u64              checksum   = 0;
    FntColorSetConverter(ImgFmtConvert);
    const u8 alphaLevels[2] = { 0, 255 };
    const u8 colorLevels[2] = { 255, 255 };

    double ours = BenchTime([&] {
        FntColorAge(true);
        const FntRamp *   ramp = FntColorGet(GR_FORMAT_ARGB4444, 0xFFFFFFFF, alphaLevels, colorLevels);
        CFntBandSet       bands;
        TArray<FntVertex> vertices;
        TArray<u16>       indices;
        TArray<u32>       pageTable;
        bandsDrawn = 0;
        for (unsigned line = 0; line < kLines; ++line) {
            const Vec2     origin = { 0.0f, (float)(line * cell.y) };
            const FntRectF clip   = { 0.0f, origin.y + height, (float)strip.x, origin.y };
            bands.Init(height, origin, clip, strip);
            u32     pageCount, fullLevels, lastLevels;
            Coord2u fullSize, lastSize;
            bands.Pages(&pageCount, &fullSize, &lastSize, &fullLevels, &lastLevels);
            for (u32 band = 0; band < bands.BandCount(); ++band) {
                Coord2u dims;
                FntClip bandClip;
                u32     page;
                Coord2u pos;
                bands.Clip(band, &dims, &bandClip, nullptr);
                bands.Place(band, &page, &pos);
                bands.Clear(dims);
                u8 * buffer = bands.Levels()[0];
                for (const FntBenchGlyph & g : placed[line]) {
                    int left = (int)g.x, right = (int)(g.x + g.width);
                    if (!g.glyph || right <= bandClip.x0 || left >= bandClip.x1)
                        continue;
                    // The glyph's column c lands on band column x + c - clip.x0.
                    u32    from = left < bandClip.x0 ? (u32)(bandClip.x0 - left) : 0;
                    u32    to   = right > bandClip.x1 ? (u32)(bandClip.x1 - left) : g.width;
                    Rect2u rect = { from, 0, to > dims.x + from ? dims.x + from : to, dims.y };
                    u8 *   dest = buffer + ((intptr_t)left + (intptr_t)from - bandClip.x0) - (intptr_t)from;
                    FntGlyphBlit(*g.glyph, data, bytes, dest, dims.x, rect);
                }
                Coord2u    size     = page + 1 == pageCount ? lastSize : fullSize;
                void *     dest[1]  = { pages.data() + (size_t)page * FONT_MAX_CX * FONT_MAX_CY };
                const u8 * cover[1] = { buffer };
                FontConvert(dest, pos, size.x, cover, dims, 1, 0, ramp, 2);
                ++bandsDrawn;
            }
            FntGeoBuild(height, { origin.x, origin.y, 0 }, clip, strip, bands, bands.BandCount(), &vertices, &indices,
                        &pageTable);
        }
        checksum = 0;
        for (size_t i = 0; i < pages.size(); i += 97)
            checksum += pages[i];
        BenchKeep(checksum);
    });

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
    HFONT font = CreateFontW(-(int)cell.y, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    if (!dc || !bitmap || !font) {
        printf("FntRaster: GDI objects could not be made\n");
        return 1;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont   = SelectObject(dc, font);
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
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);

    printf("%u lines of %u characters, cell %u x %u, %u bands per run, best of 5 runs\n", kLines, kColumns, cell.x,
           cell.y, bandsDrawn);
    BenchReport("rasterise 2,000 characters", ours, "GDI TextOut into a DIB", gdi, 1);
    printf("rasterise %.3f ms, GDI %.3f ms, ratio %.2f; goal: faster than GDI: %s\n", ours * 1000.0, gdi * 1000.0,
           gdi > 0 ? ours / gdi : 0.0, ours < gdi ? "met" : "MISSED");
    return 0;
}
