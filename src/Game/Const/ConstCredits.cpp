// ConstCredits: the credits screen's records, sorted by category and walked one category at a time.
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"

// Game data of the archive's data set (generated source), sorted by category.
static const auto & s_credits = g_constCredits;

const ConstCredits * ConstCreditsEnum (unsigned category, unsigned * cursor) {
    ASSERT(cursor);
    if (!*cursor) {
        // The first record of the category or of a later one.
        unsigned low  = 0;
        unsigned high = (unsigned)arrsize(s_credits);
        while (low < high) {
            unsigned mid = low + (high - low) / 2;
            if (s_credits[mid].category < category)
                low = mid + 1;
            else
                high = mid;
        }
        *cursor = low;
    }
    unsigned position = *cursor;
    if (position >= arrsize(s_credits) || s_credits[position].category != category)
        return nullptr;
    *cursor = position + 1;
    return &s_credits[position];
}
