// CtlDropListBench: sorting a drop list of 2,000 decoded texts (the drop list's quicksort of its items, each
// comparison a call of the sort function on two items' texts and data words), against std::stable_sort of the same
// texts with the same sort function.
#include "Bench.h"
#include "BenchFrame.h"

#include "Engine/Controls/Ctl.h"
#include "Engine/Frame/Frame.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include <wchar.h>

static const unsigned kItems = 2000;
// Best of many runs: one sort takes a fraction of a millisecond.
static const int kRuns = 25;

static u32 TextAfter (const wchar_t * a, u32 dataA, const wchar_t * b, u32 dataB) {
    int order = wcscmp(a, b);
    return order > 0 || (order == 0 && dataA > dataB) ? 1 : 0;
}

// Above the drop list: only the texts the benchmark hands over get through, whatever the text system makes of the
// coded texts itself.
static bool s_handing;
static i32  DecodeGateProc (const FrameMsgHdr * hdr, void * data, void * result) {
     if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
         ((FrameClassCreate *)data)->baseProc = CtlDropListProc;
         return 0;
    }
     if (hdr->msgId == FRAME_MSG_TEXT_DECODED && !s_handing)
        return 0;
    return FrameCallNext(hdr, data, result);
}

int main () {
    if (!BenchFrameStart("CtlDropListBench", true))
        return 1;

    const std::vector<std::wstring> texts = BenchSortTexts(kItems, 47);

    // The items' texts are handed over as their decodes would be: each item asked under the next slot of the
    // process's one counter, which nothing else in this program draws from.
    FrameId      list    = FrameCreate(0, 0, 0, DecodeGateProc, nullptr, nullptr);
    u32          asked   = 0;
    std::wstring pending = L"\x0101";
    auto         refill  = [&] {
        FrameSend(list, CTL_DROP_LIST_MSG_SET_SORT, nullptr, nullptr);
        FrameSend(list, CTL_DROP_LIST_MSG_CLEAR, nullptr, nullptr);
        for (unsigned i = 0; i < kItems; ++i)
            CtlDropListAddItem(list, pending.c_str(), i);
        s_handing = true;
        for (unsigned i = 0; i < kItems; ++i) {
            FrameTextDecoded decoded = { asked + i + 1, texts[i].c_str() };
            FrameDispatch(list, FRAME_MSG_TEXT_DECODED, &decoded, nullptr);
        }
        s_handing = false;
        asked += kItems;
        FrameSend(list, CTL_DROP_LIST_MSG_SELECT, (void *)(uintptr_t)0, nullptr);
    };
    double sort = BenchTimeAfter(
        refill, [&] { FrameSend(list, CTL_DROP_LIST_MSG_SET_SORT, (void *)TextAfter, nullptr); }, kRuns);

    // The drop list's order must be the reference's, and its selection must have gone with its item.
    std::vector<unsigned> reference(kItems);
    for (unsigned i = 0; i < kItems; ++i)
        reference[i] = i;
    std::stable_sort(reference.begin(), reference.end(),
                     [&] (unsigned a, unsigned b) { return TextAfter(texts[b].c_str(), b, texts[a].c_str(), a) != 0; });
    unsigned agree = 0;
    for (unsigned i = 0; i < kItems; ++i)
        agree += CtlDropListGetItemData(list, i) == reference[i];
    bool followed = CtlDropListGetItemData(list, CtlDropListGetSelection(list)) == 0;

    struct Text {
        const wchar_t * text;
        u32             data;
    };
    std::vector<Text> work;
    double            plain = BenchTimeAfter(
        [&] {
            work.clear();
            for (unsigned i = 0; i < kItems; ++i)
                work.push_back({ texts[i].c_str(), i });
        },
        [&] {
            std::stable_sort(work.begin(), work.end(), [] (const Text & a, const Text & b) {
                return TextAfter(b.text, b.data, a.text, a.data) != 0;
            });
        },
        kRuns);
    BenchKeep(work);

    BenchReport("CtlDropListSort, 2,000 texts", sort, "std::stable_sort of the texts", plain, kItems);
    printf("goal: ratio within 2: %s\n", sort <= 2.0 * plain ? "met" : "missed");
    printf("checks: %u of %u items in the reference's order, selection %s its item\n", agree, kItems,
           followed ? "on" : "not on");

    FrameDestroy(list);
    BenchFrameStop();
    return 0;
}
