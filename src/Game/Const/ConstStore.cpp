// ConstStore: the in-game store's entries, their order by category for the store windows, and the language variant a client sees.
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"

// Game data of the archive's data set (generated source).
static const auto & s_store = g_constStore;

// The entries ordered by category, and one run per category: a category can
// have at most every entry to itself, and a null pair ends the runs.
static const ConstStoreEntry * s_storeIndex[CONST_STORE_ENTRIES];
static ConstStoreRun           s_storeRuns[CONST_STORE_ENTRIES + 1];
static unsigned                s_categories;
static bool                    s_storeIndexBuilt;

const ConstStoreEntry * ConstStoreGet (unsigned index) {
    ASSERT(index < arrsize(s_store));
    return &s_store[index];
}

static u32 StoreCategoryKey (const void * record) {
    return ((const ConstStoreEntry *)record)->category;
}

void ConstStoreBuildIndex () {
    for (unsigned i = 0; i < CONST_STORE_ENTRIES; ++i)
        s_storeIndex[i] = &s_store[i];
    ConstIndexSort((const void **)s_storeIndex, CONST_STORE_ENTRIES, StoreCategoryKey);

    unsigned runs = 0;
    for (unsigned i = 0; i < CONST_STORE_ENTRIES; ++i) {
        if (!i || s_storeIndex[i]->category != s_storeIndex[i - 1]->category)
            s_storeRuns[runs++].first = &s_storeIndex[i];
        s_storeRuns[runs - 1].last = &s_storeIndex[i];
    }
    s_storeRuns[runs] = { nullptr, nullptr };
    s_categories      = runs;
    s_storeIndexBuilt = true;
}

ConstStoreRun ConstStoreGetCategory (unsigned category) {
    ASSERT(s_storeIndexBuilt);
    ASSERT(category < s_categories);
    return s_storeRuns[category];
}

u32 ConstStoreGetLanguageVariant (unsigned kind, unsigned language) {
    if (kind != 2)
        return 1;
    switch (language) {
        case 2:
            return 3;
        case 3:
            return 5;
        case 4:
            return 4;
        case 5:
            return 6;
        default:
            return 2;
    }
}
