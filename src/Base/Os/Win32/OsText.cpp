// OsText: the fonts of native windows and the lines of text drawn during a paint.
#include "Base/Os/Win32/OsText.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsLocale.h"
#include "Base/Os/Win32/OsWindowInt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

//============================================================================
// Fonts
//============================================================================
// A font at that pixel height; the caller deletes it.
static HFONT NewFont (int pixelHeight, bool bold, bool underline) {
    // Every supported system is NT-based, so the 9x copy of the default GUI font is not needed.
    int absHeight = pixelHeight < 0 ? -pixelHeight : pixelHeight;
    return CreateFontA(pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET,
                       OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                       absHeight < 21 ? "MS Shell Dlg" : nullptr);
}

unsigned OsWindowAddFont (OsWindow * owner, int logicalHeight, bool bold, bool underline) {
    OsWindowData * data = OsWindowOwnerRecord(owner);
    OsWindowFont   font;
    font.font      = NewFont(OsDpiScale(logicalHeight, data->dpi), bold, underline);
    font.height    = logicalHeight;
    font.bold      = bold;
    font.underline = underline;
    return data->fonts.Add(font);
}

void OsWindowScaleFonts (OsWindowData * data, unsigned dpi) {
    for (OsWindowFont & font : data->fonts) {
        HFONT created = NewFont(OsDpiScale(font.height, dpi), font.bold, font.underline);
        if (!created)
            continue;
        DeleteObject(font.font);
        font.font = created;
    }
}

void OsWindowDeleteFonts (OsWindowData * data) {
    for (unsigned i = data->fonts.Count(); i--; )
        DeleteObject(data->fonts[i].font);
    data->fonts.SetCountExact(0);
}

static const OsWindowFont * Font (OsWindowData * data, unsigned font) {
    return font < data->fonts.Count() && data->fonts[font].font ? &data->fonts[font] : nullptr;
}

int OsWindowGetFontHeight (OsWindow * owner, unsigned font) {
    const OsWindowFont * entry = Font(OsWindowOwnerRecord(owner), font);
    if (!entry)
        return 0;
    return entry->height < 0 ? -entry->height : entry->height;
}

unsigned OsWindowGetFontSizeClass (OsWindow * owner, unsigned font) {
    if (OsGetCodePageCharset() == OS_CHARSET_OTHER || OsGetLanguage() == OS_LANGUAGE_ENGLISH)
        return 0;
    int height = OsWindowGetFontHeight(owner, font);
    return height <= 11 ? 1 : height <= 17 ? 2 : 3;
}

//============================================================================
// Text
//============================================================================
static unsigned LineBytes (const char * text) {
    const char * end = text;
    while (*end && *end != '\n')
        ++end;
    return (unsigned)(end - text);
}

// Characters of the line that fit in the width, counted as the system's
// characters (a double-byte character is one).
static unsigned FitChars (HDC dc, const char * line, unsigned lineBytes, int width) {
    if (!lineBytes)
        return 0;
    int      wideChars = MultiByteToWideChar(CP_ACP, 0, line, (int)lineBytes, nullptr, 0);
    wchar_t  stackBuffer[512];
    wchar_t * wide = wideChars <= (int)arrsize(stackBuffer) ? stackBuffer : (wchar_t *)MEM_ALLOC(wideChars * sizeof(wchar_t));
    MultiByteToWideChar(CP_ACP, 0, line, (int)lineBytes, wide, wideChars);
    int  fit  = 0;
    SIZE size = {};
    if (!GetTextExtentExPointW(dc, wide, wideChars, width < 0 ? 0 : width, &fit, nullptr, &size))
        fit = wideChars;
    if (wide != stackBuffer)
        MemFree(wide);
    return (unsigned)fit;
}

bool OsWindowDrawText (OsWindow * owner, unsigned font, const u8 rgb[3], const OsWindowRect & rect, unsigned flags,
                       const char * text, const char ** next) {
    ASSERT(text);
    ASSERT(rgb);
    if (next)
        *next = text;
    OsWindowData *       data  = OsWindowOwnerRecord(owner);
    const OsWindowFont * entry = Font(data, font);
    if (!data->memDc || !entry)
        return false;

    unsigned dpi    = data->dpi;
    RECT     pixels = { OsDpiScale(rect.left, dpi), OsDpiScale(rect.top, dpi), OsDpiScale(rect.right, dpi),
                        OsDpiScale(rect.bottom, dpi) };
    HDC      dc     = data->memDc;
    SelectObject(dc, entry->font);

    unsigned bytes = LineBytes(text);
    if (flags & OS_TEXT_WRAP) {
        unsigned fit = FitChars(dc, text, bytes, pixels.right - pixels.left);
        bytes        = OsWindowWrapLine(text, bytes, fit, GetACP());
    }

    UINT align = TA_TOP;
    int  x     = pixels.left;
    int  y     = pixels.top;
    if (flags & OS_TEXT_RIGHT) {
        align |= TA_RIGHT;
        x      = pixels.right;
    }
    else if (flags & OS_TEXT_CENTER) {
        align |= TA_CENTER;
        x      = (pixels.left + pixels.right) / 2;
    }
    else
        align |= TA_LEFT;
    if (flags & OS_TEXT_BOTTOM) {
        align = (align & ~TA_TOP) | TA_BOTTOM;
        y     = pixels.bottom;
    }
    else if (flags & OS_TEXT_VCENTER) {
        int fontHeight = OsDpiScale(entry->height < 0 ? -entry->height : entry->height, dpi);
        int rectHeight = pixels.bottom - pixels.top;
        if (fontHeight < rectHeight)
            y += (rectHeight - fontHeight) / 2;
    }

    SetTextAlign(dc, align);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(rgb[0], rgb[1], rgb[2]));
    ExtTextOutA(dc, x, y, (flags & OS_TEXT_WRAP) ? 0 : ETO_CLIPPED, &pixels, text, bytes, nullptr);

    if (next)
        *next = OsWindowNextLine(text, bytes);
    return true;
}

int OsWindowMeasureText (OsWindow * owner, unsigned font, const char * text) {
    ASSERT(text);
    OsWindowData *       data  = OsWindowOwnerRecord(owner);
    const OsWindowFont * entry = Font(data, font);
    if (!data->memDc || !entry)
        return 0;
    SelectObject(data->memDc, entry->font);
    SIZE size = {};
    if (!GetTextExtentPoint32A(data->memDc, text, (int)StrLenA(text), &size))
        return 0;
    return OsDpiUnscale(size.cx, data->dpi);
}

unsigned OsTextFromWide (char * dest, const wchar_t * source, unsigned destBytes) {
    if (!destBytes)
        return 0;
    int bytes = WideCharToMultiByte(CP_ACP, 0, source, -1, dest, (int)destBytes, "?", nullptr);
    if (bytes <= 0) {
        // Too long for the buffer: keep what fits.
        bytes = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, "?", nullptr);
        dest[0] = 0;
        if (bytes > 0) {
            char * whole = (char *)MEM_ALLOC((size_t)bytes);
            WideCharToMultiByte(CP_ACP, 0, source, -1, whole, bytes, "?", nullptr);
            StrCopyA(dest, whole, destBytes);
            MemFree(whole);
        }
        return (unsigned)StrLenA(dest);
    }
    return (unsigned)bytes - 1;
}
