// CtlEditMultiInt: the multi-line edit's wrapped lines, shared by the control and its tests.
#pragma once

#include "Engine/Controls/CtlInt.h"

// One wrapped line of the displayed text. A position where a line starts belongs to that line, so every position
// of the text lies on exactly one line.
struct CtlEditLine {
    u32   start;        // the first character
    u32   drawn;        // characters drawn (white space before a wrap left out)
    u32   consumed;     // with the character the line broke at
    float width;
};

// The displayed text as last laid out and its lines, laid out by the frame text layout downwards from y 0. An empty
// text, and one that ends in a line feed, end with an empty line where the caret can stand.
struct CtlEditLines {
    TArray<wchar_t>       text { 128 };     // not terminated
    TArray<CtlEditLine>   lines { 64 };
    TArray<FrameTextLine> scratch { 64 };
    float                 width       = 0;  // what the lines were laid out for
    float                 fontHeight  = 0;
    float                 pixel       = 0;
    float                 lineHeight  = 0;  // of a line box
    float                 lineStep    = 0;  // from one line's bottom to the next one's
    float                 firstBottom = 0;  // of line 0
    bool                  valid       = false;
};

// What the last update found changed: [at, at + removed) of the old text became [at, at + inserted).
struct CtlEditLinesChange {
    u32 at;
    u32 removed;
    u32 inserted;
};

// Brings the lines up to date with the text laid out in the width in the frame's text style. Only the lines around
// a change are laid out again, unless the width, the font or the pixel size changed. True when the text or the
// lines changed.
bool CtlEditLinesUpdate (CtlEditLines * lines, FrameId frameId, const wchar_t * text, u32 length, float width,
                         CtlEditLinesChange * change);
// The next update lays everything out again.
void CtlEditLinesInvalidate (CtlEditLines * lines);
// The line a position lies on.
u32  CtlEditLinesFind (const CtlEditLines * lines, u32 index);

inline u32 CtlEditLinesCount (const CtlEditLines * lines) {
    return lines->lines.Count();
}
inline u32 CtlEditLineStart (const CtlEditLines * lines, u32 line) {
    return lines->lines[line].start;
}
// Where the next line starts, or the text's end.
inline u32 CtlEditLineEnd (const CtlEditLines * lines, u32 line) {
    return line + 1 < lines->lines.Count() ? lines->lines[line + 1].start : lines->text.Count();
}
// The last position on the line: before the character it broke at, since the position after it starts the next.
inline u32 CtlEditLineLast (const CtlEditLines * lines, u32 line) {
    return line + 1 < lines->lines.Count() ? lines->lines[line + 1].start - 1 : lines->text.Count();
}
inline float CtlEditLineBottom (const CtlEditLines * lines, u32 line) {
    return lines->firstBottom - (float)line * lines->lineStep;
}
inline float CtlEditLineTop (const CtlEditLines * lines, u32 line) {
    return CtlEditLineBottom(lines, line) + lines->lineHeight;
}
