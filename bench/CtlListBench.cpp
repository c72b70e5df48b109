// CtlListBench: 10,000 one-column rows inserted into a multi-column list, each a coded literal text decoded for
// its cell, and the list's first page drawn; against the same texts put into a std::vector and the rows of one
// page measured with FrameMeasureText.
#include "Bench.h"
#include "BenchFrame.h"

#include "Engine/Controls/Ctl.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"

#include <random>
#include <string>
#include <vector>

static const unsigned kRows = 10000;
static const Vec2     kSize = { 300, 400 };
// Best of more runs than usual: the work is short and the machine may be busy.
static const int kRuns = 9;

// The texts the list hands to its text layer while it draws.
static unsigned s_drawnTexts;

static i32 CountDrawnTexts (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == CTL_LIST_MSG_DRAW_TEXT)
        ++s_drawnTexts;
    return FrameCallNext(hdr, data, result);
}

int main () {
    if (!BenchFrameStart("CtlListBench", true))
        return 1;
    FrameComputeMetrics(1024, 768, 1.0f);
    FrameFontInitialize(0, 0, 0, 0, Coord2u { 10, 14 }, 0, nullptr, nullptr, 0);

    // Names and numbers like "qkzt 417", each also as a coded literal: the literal run's opening and closing words
    // around the characters.
    std::mt19937              random(46);
    std::vector<std::wstring> texts, coded;
    for (unsigned i = 0; i < kRows; ++i) {
        wchar_t text[32];
        swprintf(text, 32, L"%c%c%c%c %u", L'a' + (wchar_t)(random() % 26), L'a' + (wchar_t)(random() % 26),
                 L'a' + (wchar_t)(random() % 26), L'a' + (wchar_t)(random() % 26), (unsigned)(random() % 1000));
        texts.push_back(text);
        coded.push_back(std::wstring(1, (wchar_t)3) + text + std::wstring(1, (wchar_t)1));
    }

    FrameId list = 0;
    auto    make = [&] {
        if (list)
            FrameDestroy(list);
        list = FrameCreate(0, 0, 4, CtlListProc, nullptr, nullptr);
        FrameAddClass(list, CountDrawnTexts, 0);
        FrameSetRect(list, Vec2 { 100, 100 }, kSize);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        s_drawnTexts = 0;
    };
    CtlListItem item = {};
    item.fieldMask   = CtlListItem::FIELD_TEXT;
    auto fillList    = [&] {
        for (const std::wstring & text : coded) {
            item.text = (wchar_t *)text.c_str();
            FrameSend(list, CTL_LIST_MSG_INSERT_ROW, &item, nullptr);
        }
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
    };
    double fill = BenchTimeAfter(make, fillList, kRuns);
    u32    rows = 0;
    FrameSend(list, CTL_LIST_MSG_GET_ROW_COUNT, &rows, nullptr);
    const unsigned drawn = s_drawnTexts;

    // The reference measures as many rows as the list drew: a page.
    std::vector<std::wstring> work;
    float                     height    = 0;
    auto                      fillPlain = [&] {
        for (const std::wstring & text : texts)
            work.push_back(text);
        height = 0;
        for (unsigned i = 0; i < drawn && i < work.size(); ++i) {
            const FrameRectF rect = { 0, 0, kSize.x, kSize.y };
            height += FrameMeasureText(list, work[i].c_str(), (u32)-1, rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr).y;
        }
    };
    double plain = BenchTimeAfter([&] { work = std::vector<std::wstring>(); }, fillPlain, kRuns);
    BenchKeep(work);
    BenchKeep(height);

    BenchReport("10,000 rows inserted, a page drawn", fill, "std::vector, a page measured", plain, kRows);
    printf("goal: ratio within 3: %s\n", fill <= 3.0 * plain ? "met" : "missed");
    printf("checks: %u rows in the list, %u rows drawn on the page\n", rows, drawn);

    BenchFrameStop();
    return 0;
}
