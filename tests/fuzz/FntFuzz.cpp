// FntFuzz: glyph range files from untrusted bytes: walked and indexed, then every glyph sized, profiled and drawn.
#include "FuzzUtil.h"

#include "Engine/Gr/Fnt/FntGlyph.h"

// Input: the range's first code, the number of codes less one, then the
// range's bytes. A walk that fails must leave no glyph; one that succeeds
// must index codes inside the range only, each of whose glyphs then decodes
// within the range's bytes (each a block of its own size, so any read past
// it is seen), profiles inside its width and draws inside its cell.
enum { FNT_FUZZ_HEADER = 2, FNT_FUZZ_DRAW_PIXELS = 1 << 16 };

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < FNT_FUZZ_HEADER || size > (1u << 20))
        return 0;
    u32       first = data[0];
    u32       term  = first + data[1] + 1;
    FuzzBlock range(data + FNT_FUZZ_HEADER, (unsigned)(size - FNT_FUZZ_HEADER));

    FntHash table;
    FntHashSetSlots(&table, term - first + 1);
    bool ok = FntRangeIndex(&table, range.data, range.bytes, first, term);
    u32  ch;
    // The histogram walks the same bytes glyph after glyph: it takes the
    // bytes exactly when the range walk does, and then counts every pixel.
    u32  hist[256];
    bool histOk = FntHistBuild(hist, range.data, range.data + range.bytes);
    if (!ok) {
        FUZZ_CHECK(!FntHashNext(table, nullptr, &ch));
        return 0;
    }
    FUZZ_CHECK(histOk);
    u64 pixels = 0, counted = 0;
    for (u32 level = 0; level < 256; ++level)
        counted += hist[level];
    u32 peak = FntHistPeak(hist, 0, 255);
    u32 median = FntHistPercentile(hist, 0, 255, 50);
    FUZZ_CHECK(peak < 256 && median < 256);
    FUZZ_CHECK(!counted || hist[peak]);
    for (const FntHashEntry * e = FntHashNext(table, nullptr, &ch); e; e = FntHashNext(table, e, &ch)) {
        FUZZ_CHECK(ch >= first && ch < term && ch);
        FUZZ_CHECK(FntHashFind(table, ch) == e);
        Coord2u dims;
        FUZZ_CHECK(FntGlyphSize(e->glyph, range.data, range.bytes, &dims));
        FUZZ_CHECK(dims.x >= 1 && dims.x <= 2048 && dims.y >= 1 && dims.y <= 2048);
        pixels += (u64)dims.x * dims.y;
        if ((u64)dims.x * dims.y > FNT_FUZZ_DRAW_PIXELS)
            continue;

        CFntRle rle;
        FUZZ_CHECK(rle.Start(range.data + e->glyph.offset, range.data + range.bytes));
        u32 rows = rle.Top() + dims.y;
        FntProfile profile;
        FUZZ_CHECK(FntProfileBuild(e->glyph, range.data, range.bytes, { dims.x, rows }, 128, true, &profile));
        for (unsigned q = 0; q < 4; ++q)
            FUZZ_CHECK(!profile.width[q] || profile.left[q] + profile.width[q] <= dims.x);

        FuzzBlock cell(dims.x * rows);
        Rect2u    rect = { 0, 0, dims.x, rows };
        FUZZ_CHECK(FntGlyphBlit(e->glyph, range.data, range.bytes, cell.data, dims.x, rect));
        // Pen steps never go backwards.
        FntPen pen;
        FntPenClear(&pen);
        u32 x = FntPenPlace(&pen, profile, 1, false);
        FUZZ_CHECK(FntPenAdvance(&pen, profile, 1) >= x);
    }
    // Code 0 is never indexed, so its glyph is counted but not walked.
    FUZZ_CHECK(first ? counted == pixels : counted >= pixels);
    return 0;
}
