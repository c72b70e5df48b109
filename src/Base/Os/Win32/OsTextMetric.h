// OsTextMetric: the line spacing of a native window's fonts, for clients that lay out lines themselves.
#pragma once

class OsWindow;

// The font's external leading (the gap its designer puts between lines) in
// logical units; 0 for a bad font index. Needs no paint in progress.
int OsWindowGetFontSpacing (OsWindow * owner, unsigned font);
