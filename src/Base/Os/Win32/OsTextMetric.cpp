// OsTextMetric: the line spacing of a native window's fonts, read from the font's metrics.
#include "Base/Os/Win32/OsTextMetric.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsWindowInt.h"

int OsWindowGetFontSpacing (OsWindow * owner, unsigned font) {
    OsWindowData * data = OsWindowOwnerRecord(owner);
    if (font >= data->fonts.Count() || !data->fonts[font].font)
        return 0;
    // A screen context answers outside a paint as well as the memory one.
    HDC dc = data->memDc ? data->memDc : GetDC(nullptr);
    if (!dc)
        return 0;
    HGDIOBJ    old     = SelectObject(dc, data->fonts[font].font);
    TEXTMETRICA metric = {};
    bool        ok     = GetTextMetricsA(dc, &metric) != 0;
    SelectObject(dc, old);
    if (!data->memDc)
        ReleaseDC(nullptr, dc);
    return ok ? OsDpiUnscale(metric.tmExternalLeading, data->dpi) : 0;
}
