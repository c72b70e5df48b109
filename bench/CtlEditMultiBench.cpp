// CtlEditMultiBench: one keystroke in a multi-line edit holding 60,000 characters (a character typed in the middle
// of the text or taken away again by Backspace, and the edit drawn afresh), against laying out and building the
// models of the lines the edit displays, alone.
#include "Bench.h"
#include "BenchFrame.h"

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Controls/Ctl.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"

#include <random>
#include <string>

static const unsigned kChars      = 60000;
static const unsigned kKeystrokes = 400;    // per timed run, typed and taken away in turn

// What the edit drew last: the displayed lines, as it hands them to its text layer.
static std::wstring s_drawnText;
static FrameRectF   s_drawnRect;

static i32 RecordDrawnText (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == CTL_EDIT_MSG_DRAW_TEXT) {
        const FrameTextRecord * record = (const FrameTextRecord *)data;
        s_drawnText.assign(record->text, record->length);
        s_drawnRect = { record->x0, record->y0, record->x1, record->y1 };
    }
    return FrameCallNext(hdr, data, result);
}

// The key or character as the focus receives it, then the picture's content rebuild.
static void Key (FrameId edit, u32 message, u32 code) {
    FrameKeyMsg key = { code, 0, 0 };
    FrameMsgDispatch(FrameLookup(edit), message, &key, nullptr);
    FrameContentUpdate(0.016f);
}

int main () {
    if (!BenchFrameStart("CtlEditMultiBench", true))
        return 1;
    FrameComputeMetrics(1024, 768, 1.0f);
    FrameFontInitialize(0, 0, 0, 0, Coord2u { 10, 14 }, 0, nullptr, nullptr, 0);

    // Words of 2 to 9 letters, a paragraph break now and then.
    std::mt19937 random(46);
    std::wstring text;
    while (text.size() < kChars) {
        for (unsigned n = 2 + (unsigned)(random() % 8); n; --n)
            text += (wchar_t)(L'a' + random() % 26);
        text += random() % 40 ? L' ' : L'\n';
    }
    text.resize(kChars);

    FrameId edit = FrameCreate(0, CTL_EDIT_STYLE_MULTILINE, 5, CtlEditProc, nullptr, nullptr);
    FrameAddClass(edit, RecordDrawnText, 0);
    FrameSetRect(edit, Vec2 { 100, 100 }, Vec2 { 400, 300 });
    FrameLayoutProcess();
    FrameSetFocus(edit);
    CtlEditSetText(edit, text.c_str());
    FrameContentUpdate(0.016f);
    // The caret in the middle of the text, and the view on it.
    CtlEditSetSelection(edit, kChars / 2, kChars / 2);
    Key(edit, FRAME_MSG_KEY_DOWN, KEY_RIGHT);
    Key(edit, FRAME_MSG_KEY_DOWN, KEY_LEFT);

    double typed = BenchTime([&] {
        for (unsigned i = 0; i < kKeystrokes; i += 2) {
            Key(edit, FRAME_MSG_CHAR, L'x');
            Key(edit, FRAME_MSG_KEY_DOWN, KEY_BACKSPACE);
        }
    });
    unsigned lines = 1;
    for (wchar_t c : s_drawnText)
        lines += c == L'\n';
    std::wstring     shown = s_drawnText;
    TArray<HGrModel> models;
    double           built = BenchTime([&] {
        for (unsigned i = 0; i < kKeystrokes; ++i) {
            FrameTextBuild(edit, shown.c_str(), (u32)shown.size(), s_drawnRect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0,
                           nullptr, &models);
            for (HGrModel model : models)
                HandleClose(model);
            models.Clear();
        }
    });

    wchar_t after[8] = {};
    u32     length   = CtlEditGetTextLength(edit);
    BenchReport("keystroke in 60,000 characters", typed, "FrameTextBuild of the shown", built, kKeystrokes);
    printf("goal: ratio within 2: %.2f, %s\n", typed / built, typed <= 2.0 * built ? "met" : "missed");
    CtlEditGetText(edit, 8, after);
    printf("checks: %u characters after the keystrokes, %u shown in %u or more lines\n", length,
           (unsigned)shown.size(), lines);

    FrameDestroy(edit);
    BenchFrameStop();
    return 0;
}
