// CtlFrameListBench: sorting a frame list of 10,000 selectable texts by their texts (the list's merge sort moving
// frames, each comparison asking both items for their text), against std::stable_sort of the same texts with the
// same comparison.
#include "Bench.h"
#include "BenchFrame.h"

#include "Engine/Controls/Ctl.h"
#include "Engine/Frame/Frame.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

static const unsigned kItems = 10000;

// The list's own share: a handler that asks for nothing but a word of each frame.
static bool KeyAfter (FrameId first, FrameId second) {
    return FrameGetUserData(first) > FrameGetUserData(second);
}

int main () {
    if (!BenchFrameStart("CtlFrameListBench", true))
        return 1;

    const std::vector<std::wstring> texts = BenchSortTexts(kItems, 46);
    std::mt19937                    random(46);

    FrameId list = FrameCreate(0, 0, 0, CtlFrameListProc, nullptr, nullptr);
    for (unsigned i = 0; i < kItems; ++i) {
        FrameId item = CtlFrameListAddItem(list, 0, (i32)i + 1, CtlTextSelectableProc, nullptr);
        FrameSend(item, CTLTEXTSEL_MSG_SET_TEXT, (void *)texts[i].c_str(), nullptr);
        FrameSetUserData(item, (u32)(random() % 100000));
    }
    // The handler sorts at once; each run starts again from the shuffled order.
    CtlFrameListSetSortHandler(list, CtlTextSelectableCompareFrames);
    auto shuffle = [&] {
        for (unsigned i = 0; i < kItems; ++i)
            CtlFrameListReorderItem(list, (i32)i + 1, 3, 0);
    };
    double sort = BenchTimeAfter(shuffle, [&] { CtlFrameListSortAll(list); });

    // The list's order must be the reference's.
    std::vector<const wchar_t *> sorted;
    for (const std::wstring & text : texts)
        sorted.push_back(text.c_str());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [] (const wchar_t * a, const wchar_t * b) { return CtlTextSelectableCompare(a, b) < 0; });
    unsigned        agree = 0;
    unsigned        index = 0;
    TArray<wchar_t> text;
    for (FrameId item = FrameGetRelative(list, FRAME_REL_FIRST_CHILD, 0); item && index < kItems;
         item         = FrameGetRelative(list, FRAME_REL_NEXT_CHILD, item), ++index) {
        CtlTextSelectableGetText(item, &text);
        agree += std::wstring(text.Data()) == sorted[index];
    }

    std::vector<const wchar_t *> work;
    double                       plain = BenchTimeAfter(
        [&] {
            work.clear();
            for (const std::wstring & t : texts)
                work.push_back(t.c_str());
        },
        [&] {
            std::stable_sort(work.begin(), work.end(),
                                                   [] (const wchar_t * a, const wchar_t * b) { return CtlTextSelectableCompare(a, b) < 0; });
        });
    BenchKeep(work);

    CtlFrameListSetSortHandler(list, KeyAfter);
    double keyed = BenchTimeAfter(shuffle, [&] { CtlFrameListSortAll(list); });

    BenchReport("CtlFrameListSortAll, 10,000 texts", sort, "std::stable_sort of the texts", plain, kItems);
    BenchReport("the same, user-data handler", keyed, "std::stable_sort of the texts", plain, kItems);
    printf("goal: ratio within 3: %s\n", sort <= 3.0 * plain ? "met" : "missed");
    printf("checks: %u of %u items in the reference's order\n", agree, kItems);

    BenchFrameStop();
    return 0;
}
