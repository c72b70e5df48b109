// ConstObserve: the category and stage texts of the games an observer may watch.
#include "Game/Const/Const.h"

#include "Base/Rtl/Assert.h"

static const u32 s_categoryName[CONST_OBSERVE_CATEGORIES] = {
    2663, 2664, 2665, 2666, 2667, 2668, 2669, 65454, 69103, 69104,
};

// Stages 1..24; stage 0 has none.
static const u32 s_stageText[25] = {
    TEXTSTRS, 2684,  2685,  2686,  2687,  2688,  2689,  2690,  2691,  2692,  2693,  2694,  2695,
    2696,     34457, 59961, 59960, 59959, 59958, 59957, 59966, 59965, 59964, 59963, 59962,
};
// The stages of the finals, 100 and up.
#define CONST_OBSERVE_FINAL_STAGE 100
static const u32 s_finalStageText[] = { 2697, 2698, 31743 };

u32 ConstObserveGetCategoryText (unsigned category) {
    ASSERT(category < arrsize(s_categoryName));
    return s_categoryName[category];
}

u32 ConstObserveGetStageText (unsigned stage) {
    if (stage < arrsize(s_stageText))
        return s_stageText[stage];
    if (stage >= CONST_OBSERVE_FINAL_STAGE && stage - CONST_OBSERVE_FINAL_STAGE < arrsize(s_finalStageText))
        return s_finalStageText[stage - CONST_OBSERVE_FINAL_STAGE];
    return TEXTSTRS;
}
