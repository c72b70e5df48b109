// DnCtl: creating and drawing the download windows' controls; buttons and texts draw as the alert window's.
#include "Game/Download/DnCtl.h"

#include "Base/Compress/Cmp.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Download/Download.h"

#include <stdio.h>
#include <string.h>

// The shine's light band, in logical units either side of its centre.
#define DN_SHINE_HALF_BAND 16
// The shine lightens a pixel at most this much (of 255) at the band's centre.
#define DN_SHINE_STRENGTH  192
// A percent bar's outline and the inset of its fill.
#define DN_PERCENT_FRAME   2
#define DN_PERCENT_STYLE   (ALERT_STYLE_CENTER | ALERT_STYLE_VCENTER | ALERT_STYLE_BOLD)

//============================================================================
// Creation
//============================================================================
static DnCtl * NewCtl (EDnCtlKind kind, EAlertCtlKind baseKind, unsigned id, const AlertCtlRect & rect,
                       unsigned flags, const char * text) {
    DnCtl * ctl       = (DnCtl *)MEM_ALLOCZ(sizeof(DnCtl));
    ctl->kind         = kind;
    ctl->base.kind    = baseKind;
    ctl->base.id      = id;
    ctl->base.rect    = rect;
    ctl->base.width   = rect.right - rect.left;
    ctl->base.height  = rect.bottom - rect.top;
    ctl->base.flags   = flags;
    ctl->base.text    = text ? StrDupA(text) : nullptr;
    return ctl;
}

static void SetColors (DnCtl * ctl, const u32 * colors, unsigned count) {
    ASSERT(count <= DN_CTL_COLORS);
    memcpy(ctl->colors, colors, count * sizeof(u32));
    ctl->colorCount = count;
}

DnCtl * DnCtlCreateButton (unsigned id, const AlertCtlRect & rect, u32 face, u32 textColor, unsigned extraFlags,
                           const char * text) {
    DnCtl * ctl       = NewCtl(DN_CTL_BUTTON, ALERT_CTL_BUTTON, id, rect, DN_CTL_BUTTON_FLAGS | extraFlags, text);
    ctl->base.color   = face;
    ctl->base.color2  = textColor;
    ctl->base.style   = ALERT_STYLE_CENTER | ALERT_STYLE_VCENTER;
    return ctl;
}

DnCtl * DnCtlCreateOption (unsigned id, const AlertCtlRect & rect, u32 normal, u32 focus, unsigned style,
                           unsigned extraFlags, const char * text) {
    DnCtl * ctl      = NewCtl(DN_CTL_OPTION, ALERT_CTL_LINK, id, rect, DN_CTL_OPTION_FLAGS | extraFlags, text);
    ctl->base.color  = normal;
    ctl->base.color2 = focus;
    ctl->base.style  = style;
    return ctl;
}

DnCtl * DnCtlCreateText (unsigned id, const AlertCtlRect & rect, u32 color, unsigned style, const char * text) {
    DnCtl * ctl     = NewCtl(DN_CTL_TEXT, ALERT_CTL_TEXT, id, rect, 0, text);
    ctl->base.color = color;
    ctl->base.style = style;
    return ctl;
}

DnCtl * DnCtlCreateFill (unsigned id, const AlertCtlRect & rect, u32 color) {
    DnCtl * ctl = NewCtl(DN_CTL_FILL, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    SetColors(ctl, &color, 1);
    return ctl;
}

DnCtl * DnCtlCreateFrame (unsigned id, const AlertCtlRect & rect, u32 color) {
    DnCtl * ctl = NewCtl(DN_CTL_FRAME, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    SetColors(ctl, &color, 1);
    return ctl;
}

DnCtl * DnCtlCreateStripes (unsigned id, const AlertCtlRect & rect, const u32 * colors, unsigned count) {
    DnCtl * ctl = NewCtl(DN_CTL_STRIPES, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    SetColors(ctl, colors, count);
    return ctl;
}

DnCtl * DnCtlCreatePicture (unsigned id, const AlertCtlRect & rect, const DnPicture & picture) {
    DnCtl * ctl = NewCtl(DN_CTL_PICTURE, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    ctl->pixels = DnCtlDecodePicture(picture);
    if (ctl->pixels) {
        ctl->pixelWidth  = (int)picture.width;
        ctl->pixelHeight = (int)picture.height;
    }
    return ctl;
}

DnCtl * DnCtlCreateImage (unsigned id, const AlertCtlRect & rect, const DnImageFile & file) {
    DnCtl * ctl = NewCtl(DN_CTL_IMAGE, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    ctl->pixels = DnImageDecode(file.data, file.bytes, &ctl->pixelWidth, &ctl->pixelHeight);
    return ctl;
}

DnCtl * DnCtlCreateBar (unsigned id, const AlertCtlRect & rect, u32 color) {
    DnCtl * ctl = NewCtl(DN_CTL_BAR, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    SetColors(ctl, &color, 1);
    return ctl;
}

DnCtl * DnCtlCreatePercentBar (unsigned id, const AlertCtlRect & rect, u32 barColor, u32 textColor) {
    DnCtl * ctl      = NewCtl(DN_CTL_PERCENT_BAR, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    u32     colors[] = { barColor, textColor };
    SetColors(ctl, colors, 2);
    return ctl;
}

DnCtl * DnCtlCreateImageBar (unsigned id, const AlertCtlRect & rect, u32 track, const DnImageFile & fill) {
    DnCtl * ctl = NewCtl(DN_CTL_IMAGE_BAR, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    SetColors(ctl, &track, 1);
    ctl->pixels = DnImageDecode(fill.data, fill.bytes, &ctl->pixelWidth, &ctl->pixelHeight);
    return ctl;
}

DnCtl * DnCtlCreateShine (unsigned id, const AlertCtlRect & rect, u32 light, u32 low, u32 high) {
    DnCtl * ctl      = NewCtl(DN_CTL_SHINE, ALERT_CTL_PANEL, id, rect, 0, nullptr);
    u32     colors[] = { light, low, high };
    SetColors(ctl, colors, 3);
    return ctl;
}

void DnCtlDestroy (DnCtl * ctl) {
    if (!ctl)
        return;
    if (ctl->base.text)
        MemFree(ctl->base.text);
    if (ctl->pixels)
        MemFree(ctl->pixels);
    MemFree(ctl);
}

//============================================================================
// Pictures
//============================================================================
static u32 Expand565 (unsigned c) {
    u32 r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000 | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Two thirds of a and one of b (or halves) per component, opaque.
static u32 Between (u32 a, u32 b, unsigned wa, unsigned wb) {
    u32 result = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((((a >> shift) & 0xFF) * wa + ((b >> shift) & 0xFF) * wb) / (wa + wb)) << shift;
    return result;
}

bool DnCtlDecodeDxt1 (const u8 * blocks, unsigned blockBytes, unsigned width, unsigned height, u32 * texels) {
    if (!width || !height || (width & 3) || (height & 3) || blockBytes != (width / 4) * (height / 4) * 8)
        return false;
    for (unsigned by = 0; by < height; by += 4)
        for (unsigned bx = 0; bx < width; bx += 4, blocks += 8) {
            unsigned c0 = blocks[0] | blocks[1] << 8;
            unsigned c1 = blocks[2] | blocks[3] << 8;
            u32      palette[4];
            palette[0] = Expand565(c0);
            palette[1] = Expand565(c1);
            if (c0 > c1) {
                palette[2] = Between(palette[0], palette[1], 2, 1);
                palette[3] = Between(palette[0], palette[1], 1, 2);
            }
            else {
                palette[2] = Between(palette[0], palette[1], 1, 1);
                palette[3] = 0;     // transparent
            }
            u32 indices = blocks[4] | blocks[5] << 8 | blocks[6] << 16 | (u32)blocks[7] << 24;
            for (unsigned i = 0; i < 16; ++i)
                texels[(by + i / 4) * width + bx + i % 4] = palette[(indices >> (2 * i)) & 3];
        }
    return true;
}

u32 * DnCtlDecodePicture (const DnPicture & picture) {
    u8 * blocks = (u8 *)MEM_ALLOC(picture.blockBytes ? picture.blockBytes : 1);
    u32 * texels = nullptr;
    if (CmpDecompress(blocks, picture.blockBytes, picture.packed, picture.packedBytes, nullptr, 0)) {
        texels = (u32 *)MEM_ALLOC((size_t)picture.width * picture.height * sizeof(u32) + 1);
        if (!DnCtlDecodeDxt1(blocks, picture.blockBytes, picture.width, picture.height, texels)) {
            MemFree(texels);
            texels = nullptr;
        }
    }
    MemFree(blocks);
    if (!texels)
        LogPrint(LOG_ERROR, "Download: a picture of %u x %u is damaged", picture.width, picture.height);
    return texels;
}

//============================================================================
// Drawing
//============================================================================
struct DnPixelRect {
    int left, top, right, bottom;
};

static DnPixelRect ToPixels (const AlertCtlRect & rect, unsigned dpi) {
    return { OsDpiScale(rect.left, dpi), OsDpiScale(rect.top, dpi), OsDpiScale(rect.right, dpi),
             OsDpiScale(rect.bottom, dpi) };
}

static DnPixelRect Clip (DnPixelRect r, const AlertCanvas & canvas) {
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > canvas.width) r.right = canvas.width;
    if (r.bottom > canvas.height) r.bottom = canvas.height;
    return r;
}

static inline u8 Blend (u8 old, u32 value, u32 alpha) {
    return (u8)((old * (255 - alpha) + value * alpha + 128) / 255);
}

static inline void BlendInto (u8 * pixel, u32 argb) {
    u32 alpha = argb >> 24;
    if (alpha == 255) {
        pixel[0] = (u8)argb;
        pixel[1] = (u8)(argb >> 8);
        pixel[2] = (u8)(argb >> 16);
    }
    else if (alpha) {
        pixel[0] = Blend(pixel[0], argb & 0xFF, alpha);
        pixel[1] = Blend(pixel[1], (argb >> 8) & 0xFF, alpha);
        pixel[2] = Blend(pixel[2], (argb >> 16) & 0xFF, alpha);
    }
}

// Nearest texel of the source stretched over the whole destination; alpha 0
// leaves the bitmap as it was. The columns are looked up once, and a row
// that repeats an opaque source row above it is copied: the full-window
// background is most of a refresh.
static void DrawStretched (const AlertCanvas & canvas, const DnPixelRect & dest, const u32 * texels, int width,
                           int height) {
    int destWidth  = dest.right - dest.left;
    int destHeight = dest.bottom - dest.top;
    if (!texels || destWidth <= 0 || destHeight <= 0)
        return;
    DnPixelRect clip = Clip(dest, canvas);
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    int   columns = clip.right - clip.left;
    int * source  = (int *)MEM_ALLOC((size_t)columns * sizeof(int));
    for (int x = 0; x < columns; ++x)
        source[x] = (int)((long long)(x + clip.left - dest.left) * width / destWidth);
    size_t rowBytes    = (size_t)columns * 3;
    int    previousRow = -1;
    bool   previousOpaque = false;
    for (int y = clip.top; y < clip.bottom; ++y) {
        int  sourceRow = (int)((long long)(y - dest.top) * height / destHeight);
        u8 * out       = canvas.pixels + ((size_t)y * canvas.width + clip.left) * 3;
        if (sourceRow == previousRow && previousOpaque) {
            memcpy(out, out - (size_t)canvas.width * 3, rowBytes);
            continue;
        }
        const u32 * row    = texels + (size_t)sourceRow * width;
        u32         opaque = 0xFF000000;
        for (int x = 0; x < columns; ++x, out += 3) {
            u32 texel = row[source[x]];
            opaque   &= texel;
            BlendInto(out, texel);
        }
        previousRow    = sourceRow;
        previousOpaque = opaque == 0xFF000000;
    }
    MemFree(source);
}

// The picture at the window's scale from the rectangle's top left.
static void DrawPicture (const DnCtl * ctl, const AlertCanvas & canvas) {
    const AlertCtlRect & r = ctl->base.rect;
    AlertCtlRect area = { r.left, r.top, r.left + ctl->pixelWidth, r.top + ctl->pixelHeight };
    DrawStretched(canvas, ToPixels(area, canvas.dpi), ctl->pixels, ctl->pixelWidth, ctl->pixelHeight);
}

static void DrawStripes (const DnCtl * ctl, const AlertCanvas & canvas) {
    if (!ctl->colorCount)
        return;
    DnPixelRect dest = ToPixels(ctl->base.rect, canvas.dpi);
    DnPixelRect clip = Clip(dest, canvas);
    unsigned    dpi  = canvas.dpi ? canvas.dpi : 96;
    for (int x = clip.left; x < clip.right; ++x) {
        // One logical unit per stripe, whatever the scale.
        unsigned unit  = (unsigned)((x - dest.left) * 96 / (int)dpi);
        u32      color = ctl->colors[unit % ctl->colorCount];
        for (int y = clip.top; y < clip.bottom; ++y)
            BlendInto(canvas.pixels + ((size_t)y * canvas.width + x) * 3, color);
    }
}

static void DrawBar (const DnCtl * ctl, const AlertCanvas & canvas) {
    const AlertCtlRect & r = ctl->base.rect;
    u32 value = ctl->value > DOWNLOAD_BAR_FULL ? DOWNLOAD_BAR_FULL : ctl->value;
    AlertCtlRect fill = { r.left, r.top, r.left + (int)(ctl->base.width * value / DOWNLOAD_BAR_FULL), r.bottom };
    AlertCanvasFill(canvas, fill, ctl->colors[0]);
}

static void DrawPercentBar (const DnCtl * ctl, const AlertCanvas & canvas) {
    const AlertCtlRect & r = ctl->base.rect;
    u32 value = ctl->value > 100 ? 100 : ctl->value;
    AlertCanvasFrame(canvas, r, DN_PERCENT_FRAME, ctl->colors[0]);
    int inside = ctl->base.width - 2 * DN_PERCENT_FRAME;
    if (inside > 0) {
        int filled = (int)((value * (u32)inside + 50) / 100);
        AlertCanvasFill(canvas, { r.left + DN_PERCENT_FRAME, r.top + DN_PERCENT_FRAME,
                                  r.left + DN_PERCENT_FRAME + filled, r.bottom - DN_PERCENT_FRAME }, ctl->colors[0]);
    }
    char text[16];
    snprintf(text, sizeof(text), "%u%%", (unsigned)value);
    AlertCanvasText(canvas, r, DN_PERCENT_STYLE, ctl->colors[1], text);
}

// Bilinear sample of the fill image stretched over the bar's whole size, at
// 8-bit fixed point positions.
static u32 SampleBilinear (const u32 * texels, int width, int height, int fx, int fy) {
    int x0 = fx >> 8, y0 = fy >> 8;
    int x1 = x0 + 1 < width ? x0 + 1 : x0, y1 = y0 + 1 < height ? y0 + 1 : y0;
    u32 ax = (u32)(fx & 0xFF), ay = (u32)(fy & 0xFF);
    u32 a = texels[y0 * width + x0], b = texels[y0 * width + x1];
    u32 c = texels[y1 * width + x0], d = texels[y1 * width + x1];
    u32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        u32 top    = ((a >> shift) & 0xFF) * (256 - ax) + ((b >> shift) & 0xFF) * ax;
        u32 bottom = ((c >> shift) & 0xFF) * (256 - ax) + ((d >> shift) & 0xFF) * ax;
        result |= (((top * (256 - ay) + bottom * ay) + 32768) >> 16) << shift;
    }
    return result;
}

static int FixedPosition (int pixel, int destSize, int srcSize) {
    // The centre of the destination pixel in source texels, less half a texel.
    int position = (int)(((2 * (long long)pixel + 1) * srcSize * 256) / (2 * destSize)) - 128;
    int limit    = (srcSize - 1) * 256;
    return position < 0 ? 0 : position > limit ? limit : position;
}

static void DrawImageBar (const DnCtl * ctl, const AlertCanvas & canvas) {
    const AlertCtlRect & r = ctl->base.rect;
    u32 value  = ctl->value > 100 ? 100 : ctl->value;
    int filled = (int)((value * (u32)ctl->base.width + 50) / 100);
    AlertCanvasFill(canvas, { r.left + filled, r.top, r.right, r.bottom }, ctl->colors[0]);
    if (!ctl->pixels || !filled)
        return;
    DnPixelRect whole = ToPixels(r, canvas.dpi);
    DnPixelRect shown = ToPixels({ r.left, r.top, r.left + filled, r.bottom }, canvas.dpi);
    int destWidth  = whole.right - whole.left;
    int destHeight = whole.bottom - whole.top;
    if (destWidth <= 0 || destHeight <= 0)
        return;
    DnPixelRect clip = Clip(shown, canvas);
    for (int y = clip.top; y < clip.bottom; ++y) {
        int fy  = FixedPosition(y - whole.top, destHeight, ctl->pixelHeight);
        u8 * out = canvas.pixels + ((size_t)y * canvas.width + clip.left) * 3;
        for (int x = clip.left; x < clip.right; ++x, out += 3)
            BlendInto(out, SampleBilinear(ctl->pixels, ctl->pixelWidth, ctl->pixelHeight,
                                          FixedPosition(x - whole.left, destWidth, ctl->pixelWidth), fy));
    }
}

static bool InRange (const u8 * pixel, u32 low, u32 high) {
    for (int i = 0; i < 3; ++i) {
        unsigned v = pixel[i], lo = (low >> (8 * i)) & 0xFF, hi = (high >> (8 * i)) & 0xFF;
        if (lo > hi) {
            unsigned t = lo;
            lo = hi;
            hi = t;
        }
        if (v < lo || v > hi)
            return false;
    }
    return true;
}

// The band's centre travels from before the left edge to past the right one
// and starts again; only pixels of the picture's own greys light up.
static void DrawShine (const DnCtl * ctl, const AlertCanvas & canvas) {
    int  span     = ctl->base.width + 2 * DN_SHINE_HALF_BAND;
    if (span <= 0)
        return;
    int  centre   = ctl->base.rect.left - DN_SHINE_HALF_BAND + (int)(ctl->value % (u32)span);
    int  centrePx = OsDpiScale(centre, canvas.dpi);
    int  halfPx   = OsDpiScale(DN_SHINE_HALF_BAND, canvas.dpi);
    if (halfPx < 1)
        halfPx = 1;
    DnPixelRect clip = Clip(ToPixels(ctl->base.rect, canvas.dpi), canvas);
    u32  light    = ctl->colors[0] & 0xFFFFFF;
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x) {
            int distance = x > centrePx ? x - centrePx : centrePx - x;
            if (distance >= halfPx)
                continue;
            u8 * pixel = canvas.pixels + ((size_t)y * canvas.width + x) * 3;
            if (!InRange(pixel, ctl->colors[1], ctl->colors[2]))
                continue;
            u32 alpha = (u32)(DN_SHINE_STRENGTH * (halfPx - distance) / halfPx);
            BlendInto(pixel, alpha << 24 | light);
        }
}

static void DrawOption (const DnCtl * ctl, const AlertCanvas & canvas) {
    u32      color = (ctl->base.flags & ALERT_CTL_FOCUS) ? ctl->base.color2 : ctl->base.color;
    unsigned style = ctl->base.style | ((ctl->base.flags & ALERT_CTL_MOUSE) ? ALERT_STYLE_UNDERLINE : 0);
    AlertCanvasText(canvas, ctl->base.rect, style, color, ctl->base.text);
}

void DnCtlDraw (const DnCtl * ctl, const AlertCanvas & canvas) {
    ASSERT(ctl);
    switch (ctl->kind) {
        case DN_CTL_BUTTON:
        case DN_CTL_TEXT:
            AlertCtlDraw(&ctl->base, canvas);
        break;

        case DN_CTL_OPTION:
            DrawOption(ctl, canvas);
        break;

        case DN_CTL_FILL:
            AlertCanvasFill(canvas, ctl->base.rect, ctl->colors[0]);
        break;

        case DN_CTL_FRAME:
            AlertCanvasFrame(canvas, ctl->base.rect, 2, ctl->colors[0]);
        break;

        case DN_CTL_STRIPES:
            DrawStripes(ctl, canvas);
        break;

        case DN_CTL_PICTURE:
            DrawPicture(ctl, canvas);
        break;

        case DN_CTL_IMAGE:
            DrawStretched(canvas, ToPixels(ctl->base.rect, canvas.dpi), ctl->pixels, ctl->pixelWidth,
                          ctl->pixelHeight);
        break;

        case DN_CTL_BAR:
            DrawBar(ctl, canvas);
        break;

        case DN_CTL_PERCENT_BAR:
            DrawPercentBar(ctl, canvas);
        break;

        case DN_CTL_IMAGE_BAR:
            DrawImageBar(ctl, canvas);
        break;

        case DN_CTL_SHINE:
            DrawShine(ctl, canvas);
        break;

        DEFAULT_FATAL(ctl->kind);
    }
}
