// AlertCtl: creating, hit-testing and drawing the alert window's controls into its bitmap.
#include "Game/Alert/AlertCtl.h"

#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsText.h"
#include "Base/Os/Win32/OsTextMetric.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

const int g_alertFontHeights[ALERT_FONT_SIZES] = { 15, 18, 22, 36 };

// The bevel's shades step this far from the face colour.
#define ALERT_BEVEL_STEP 64
// The focus mark sits this many units inside a button, and only buttons
// larger than this in both directions get one.
#define ALERT_FOCUS_INSET 4
#define ALERT_FOCUS_MIN   8

//============================================================================
// Creation
//============================================================================
static AlertCtl * NewCtl (EAlertCtlKind kind, unsigned id, const AlertCtlRect & rect, unsigned flags,
                          const char * text) {
    AlertCtl * ctl = (AlertCtl *)MEM_ALLOCZ(sizeof(AlertCtl));
    ctl->kind      = kind;
    ctl->id        = id;
    ctl->rect      = rect;
    ctl->width     = rect.right - rect.left;
    ctl->height    = rect.bottom - rect.top;
    ctl->flags     = flags;
    ctl->text      = text ? StrDupA(text) : nullptr;
    return ctl;
}

AlertCtl * AlertCtlCreatePanel (const AlertCtlRect & rect, u32 fill) {
    AlertCtl * ctl = NewCtl(ALERT_CTL_PANEL, 0, rect, 0, nullptr);
    ctl->color     = fill;
    return ctl;
}

AlertCtl * AlertCtlCreateText (const AlertCtlRect & rect, u32 color, unsigned style, const char * text) {
    AlertCtl * ctl = NewCtl(ALERT_CTL_TEXT, 0, rect, 0, text);
    ctl->color     = color;
    ctl->style     = style;
    return ctl;
}

AlertCtl * AlertCtlCreateButton (unsigned id, const AlertCtlRect & rect, u32 face, u32 textColor, unsigned bits,
                                 const char * text) {
    AlertCtl * ctl = NewCtl(ALERT_CTL_BUTTON, id, rect, ALERT_CTL_PUSH | ALERT_CTL_HOVER | ALERT_CTL_TAB_STOP | bits,
                            text);
    ctl->color     = face;
    ctl->color2    = textColor;
    ctl->style     = ALERT_STYLE_CENTER | ALERT_STYLE_VCENTER;
    return ctl;
}

AlertCtl * AlertCtlCreateLink (unsigned id, const AlertCtlRect & rect, u32 normal, u32 hover, unsigned style,
                               const char * text) {
    AlertCtl * ctl = NewCtl(ALERT_CTL_LINK, id, rect, ALERT_CTL_PUSH | ALERT_CTL_HOVER | ALERT_CTL_TAB_STOP, text);
    ctl->color     = normal;
    ctl->color2    = hover;
    ctl->style     = style | ALERT_STYLE_UNDERLINE;
    return ctl;
}

void AlertCtlDestroy (AlertCtl * ctl) {
    if (!ctl)
        return;
    if (ctl->text)
        MemFree(ctl->text);
    MemFree(ctl);
}

void AlertCtlSetText (AlertCtl * ctl, const char * text) {
    if (ctl->text)
        MemFree(ctl->text);
    ctl->text = text ? StrDupA(text) : nullptr;
}

bool AlertCtlContains (const AlertCtl * ctl, int x, int y) {
    return x >= ctl->rect.left && x < ctl->rect.right && y >= ctl->rect.top && y < ctl->rect.bottom;
}

unsigned AlertCtlFontOfStyle (unsigned style) {
    unsigned size = (style & ALERT_STYLE_HUGE) ? 3 : (style & ALERT_STYLE_LARGE) ? 2 : (style & ALERT_STYLE_MIDDLE) ? 1 : 0;
    unsigned face = (style & ALERT_STYLE_UNDERLINE) ? 2 : (style & ALERT_STYLE_BOLD) ? 1 : 0;
    return size * 3 + face;
}

//============================================================================
// Pixels
//============================================================================
struct PixelRect {
    int left, top, right, bottom;
};

// Lines and insets of at least one unit stay visible at any DPI.
static int ScaleAmount (int units, unsigned dpi) {
    int pixels = OsDpiScale(units, dpi);
    return pixels < 1 ? 1 : pixels;
}

static PixelRect ToPixels (const AlertCtlRect & rect, unsigned dpi) {
    return { OsDpiScale(rect.left, dpi), OsDpiScale(rect.top, dpi), OsDpiScale(rect.right, dpi),
             OsDpiScale(rect.bottom, dpi) };
}

static PixelRect Inset (const PixelRect & rect, int by) {
    return { rect.left + by, rect.top + by, rect.right - by, rect.bottom - by };
}

static u8 BlendComponent (u8 old, u32 value, u32 alpha) {
    return (u8)((old * (255 - alpha) + value * alpha + 128) / 255);
}

// Bitmap bytes are blue, green, red; the colour's top byte is its opacity.
static void BlendPixel (const AlertCanvas & canvas, int x, int y, u32 argb) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height)
        return;
    u8 * pixel = canvas.pixels + ((size_t)y * canvas.width + x) * 3;
    u32  alpha = argb >> 24;
    pixel[0]   = BlendComponent(pixel[0], argb & 0xFF, alpha);
    pixel[1]   = BlendComponent(pixel[1], (argb >> 8) & 0xFF, alpha);
    pixel[2]   = BlendComponent(pixel[2], (argb >> 16) & 0xFF, alpha);
}

static void FillPixels (const AlertCanvas & canvas, const PixelRect & rect, u32 argb) {
    int left   = rect.left < 0 ? 0 : rect.left;
    int top    = rect.top < 0 ? 0 : rect.top;
    int right  = rect.right > canvas.width ? canvas.width : rect.right;
    int bottom = rect.bottom > canvas.height ? canvas.height : rect.bottom;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            BlendPixel(canvas, x, y, argb);
}

// A frame of that width inside the rectangle.
static void FramePixels (const AlertCanvas & canvas, const PixelRect & rect, int width, u32 argb) {
    FillPixels(canvas, { rect.left, rect.top, rect.right, rect.top + width }, argb);
    FillPixels(canvas, { rect.left, rect.bottom - width, rect.right, rect.bottom }, argb);
    FillPixels(canvas, { rect.left, rect.top + width, rect.left + width, rect.bottom - width }, argb);
    FillPixels(canvas, { rect.right - width, rect.top + width, rect.right, rect.bottom - width }, argb);
}

// Every second pixel of the rectangle's edge, by the parity of x + y so that
// the dots keep their pattern around the corners.
static void DottedPixels (const AlertCanvas & canvas, const PixelRect & rect, u32 argb) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    for (int x = rect.left; x < rect.right; ++x) {
        if (!((x + rect.top) & 1))
            BlendPixel(canvas, x, rect.top, argb);
        if (!((x + rect.bottom - 1) & 1) && rect.bottom - 1 != rect.top)
            BlendPixel(canvas, x, rect.bottom - 1, argb);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        if (!((rect.left + y) & 1))
            BlendPixel(canvas, rect.left, y, argb);
        if (!((rect.right - 1 + y) & 1) && rect.right - 1 != rect.left)
            BlendPixel(canvas, rect.right - 1, y, argb);
    }
}

static u32 ShadeColor (u32 argb, int step) {
    u32 result = argb & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        int value = (int)((argb >> shift) & 0xFF) + step;
        value     = value < 0 ? 0 : value > 255 ? 255 : value;
        result   |= (u32)value << shift;
    }
    return result;
}

static u32 HalfColor (u32 argb) {
    return (argb & 0xFF000000) | ((argb >> 1) & 0x007F7F7F);
}

// The light shade on the top and left edges (lightWidth deep); on the bottom
// and right edges the outermost pixel line takes the half-intensity dark
// shade and the lines inside it the dark shade (darkWidth deep in all). The
// dark edges are drawn last and so own the two corners they share with the
// light ones.
static void BevelPixels (const AlertCanvas & canvas, const PixelRect & rect, u32 light, u32 dark, u32 halfDark,
                         int lightWidth, int darkWidth) {
    FillPixels(canvas, { rect.left, rect.top, rect.right, rect.top + lightWidth }, light);
    FillPixels(canvas, { rect.left, rect.top, rect.left + lightWidth, rect.bottom }, light);
    for (int i = 0; i < darkWidth; ++i) {
        u32 shade = i ? dark : halfDark;
        FillPixels(canvas, { rect.left + i, rect.bottom - 1 - i, rect.right - i, rect.bottom - i }, shade);
        FillPixels(canvas, { rect.right - 1 - i, rect.top + i, rect.right - i, rect.bottom - i }, shade);
    }
}

//============================================================================
// Text
//============================================================================
static void ColorBytes (u32 argb, u8 rgb[3]) {
    rgb[0] = (u8)(argb >> 16);
    rgb[1] = (u8)(argb >> 8);
    rgb[2] = (u8)argb;
}

static unsigned TextFlags (unsigned style) {
    static_assert((unsigned)ALERT_STYLE_CENTER == OS_TEXT_CENTER && (unsigned)ALERT_STYLE_RIGHT == OS_TEXT_RIGHT &&
                  (unsigned)ALERT_STYLE_VCENTER == OS_TEXT_VCENTER &&
                  (unsigned)ALERT_STYLE_BOTTOM == OS_TEXT_BOTTOM && (unsigned)ALERT_STYLE_WRAP == OS_TEXT_WRAP,
                  "the placement bits are the window layer's text flags");
    return style & (OS_TEXT_CENTER | OS_TEXT_RIGHT | OS_TEXT_VCENTER | OS_TEXT_BOTTOM | OS_TEXT_WRAP);
}

static void DrawText (const AlertCanvas & canvas, const AlertCtlRect & rect, unsigned style, u32 argb,
                      const char * text) {
    if (!canvas.owner || !text || !text[0])
        return;
    unsigned font = canvas.fonts[AlertCtlFontOfStyle(style)];
    u8       rgb[3];
    ColorBytes(argb, rgb);
    unsigned flags = TextFlags(style);
    int      step  = OsWindowGetFontHeight(canvas.owner, font) + OsWindowGetFontSpacing(canvas.owner, font);

    OsWindowRect line = { rect.left, rect.top, rect.right, rect.bottom };
    while (*text && line.top < rect.bottom) {
        const char * next = text;
        if (!OsWindowDrawText(canvas.owner, font, rgb, line, flags, text, &next) || next == text)
            break;
        if (!(style & ALERT_STYLE_WRAP))
            break;
        text      = next;
        line.top += step > 0 ? step : 1;
    }
}

//============================================================================
// Drawing
//============================================================================
static void DrawButton (const AlertCtl * ctl, const AlertCanvas & canvas) {
    if (ctl->width < 2 || ctl->height < 2)
        return;
    unsigned  dpi     = canvas.dpi;
    int       unit    = ScaleAmount(1, dpi);
    PixelRect outer   = ToPixels(ctl->rect, dpi);
    PixelRect face    = outer;
    bool      frame   = (ctl->flags & ALERT_CTL_DEF_FRAME) != 0;
    bool      pressed = (ctl->flags & ALERT_CTL_PRESSED) != 0;
    if (frame) {
        FramePixels(canvas, outer, unit, 0xFF000000);
        face = Inset(outer, unit);
    }
    FillPixels(canvas, face, ctl->color);

    u32 light    = ShadeColor(ctl->color, pressed ? -ALERT_BEVEL_STEP : ALERT_BEVEL_STEP);
    u32 dark     = ShadeColor(ctl->color, -ALERT_BEVEL_STEP);
    u32 halfDark = HalfColor(dark);
    int lightUnits, darkUnits;
    if (!pressed)
        lightUnits = 1, darkUnits = 2;
    else if (frame)
        lightUnits = 1, darkUnits = 1;
    else
        lightUnits = 2, darkUnits = 2;
    BevelPixels(canvas, face, light, dark, halfDark, ScaleAmount(lightUnits, dpi), ScaleAmount(darkUnits, dpi));

    AlertCtlRect textRect = ctl->rect;
    if (frame) {
        textRect.left += 1;
        textRect.top += 1;
        textRect.right -= 1;
        textRect.bottom -= 1;
    }
    if (pressed) {
        textRect.left += 1;
        textRect.top += 1;
        textRect.right += 1;
        textRect.bottom += 1;
    }
    DrawText(canvas, textRect, ctl->style, ctl->color2, ctl->text);

    if ((ctl->flags & ALERT_CTL_FOCUS) && ctl->width > ALERT_FOCUS_MIN && ctl->height > ALERT_FOCUS_MIN)
        DottedPixels(canvas, Inset(outer, ScaleAmount(ALERT_FOCUS_INSET, dpi)), ctl->color2);
}

static void DrawLink (const AlertCtl * ctl, const AlertCanvas & canvas) {
    u32 color = (ctl->flags & ALERT_CTL_MOUSE) ? ctl->color2 : ctl->color;
    DrawText(canvas, ctl->rect, ctl->style, color, ctl->text);
    if (!(ctl->flags & ALERT_CTL_FOCUS) || !canvas.owner || !ctl->text)
        return;

    // The mark surrounds the text where the placement bits put it.
    unsigned font   = canvas.fonts[AlertCtlFontOfStyle(ctl->style)];
    int      width  = OsWindowMeasureText(canvas.owner, font, ctl->text);
    int      height = OsWindowGetFontHeight(canvas.owner, font);
    int      left   = ctl->rect.left;
    int      top    = ctl->rect.top;
    if (ctl->style & ALERT_STYLE_RIGHT)
        left = ctl->rect.right - width;
    else if (ctl->style & ALERT_STYLE_CENTER)
        left = (ctl->rect.left + ctl->rect.right - width) / 2;
    if (ctl->style & ALERT_STYLE_BOTTOM)
        top = ctl->rect.bottom - height;
    else if ((ctl->style & ALERT_STYLE_VCENTER) && height < ctl->height)
        top = ctl->rect.top + (ctl->height - height) / 2;
    AlertCtlRect mark = { left, top, left + width, top + height };
    DottedPixels(canvas, ToPixels(mark, canvas.dpi), color);
}

void AlertCanvasFill (const AlertCanvas & canvas, const AlertCtlRect & rect, u32 argb) {
    FillPixels(canvas, ToPixels(rect, canvas.dpi), argb);
}

void AlertCanvasFrame (const AlertCanvas & canvas, const AlertCtlRect & rect, int units, u32 argb) {
    FramePixels(canvas, ToPixels(rect, canvas.dpi), ScaleAmount(units, canvas.dpi), argb);
}

void AlertCanvasText (const AlertCanvas & canvas, const AlertCtlRect & rect, unsigned style, u32 argb,
                      const char * text) {
    DrawText(canvas, rect, style, argb, text);
}

void AlertCanvasBlendPixel (const AlertCanvas & canvas, int x, int y, u32 argb) {
    BlendPixel(canvas, x, y, argb);
}

void AlertCtlDraw (const AlertCtl * ctl, const AlertCanvas & canvas) {
    ASSERT(ctl);
    ASSERT(canvas.pixels);
    switch (ctl->kind) {
        case ALERT_CTL_PANEL:
            FillPixels(canvas, ToPixels(ctl->rect, canvas.dpi), ctl->color);
        break;

        case ALERT_CTL_TEXT:
            DrawText(canvas, ctl->rect, ctl->style, ctl->color, ctl->text);
        break;

        case ALERT_CTL_BUTTON:
            DrawButton(ctl, canvas);
        break;

        case ALERT_CTL_LINK:
            DrawLink(ctl, canvas);
        break;

        DEFAULT_FATAL(ctl->kind);
    }
}
