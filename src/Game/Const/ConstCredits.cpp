// ConstCredits: the credits screen's records, sorted by category and walked one category at a time.
#include "Game/Const/ConstItemInt.h"

// Game data of the archive's data set (generated source), sorted by category.
static const auto & s_credits = g_constCredits;

static u32 CreditsCategory (unsigned position) {
    return s_credits[position].category;
}

const ConstCredits * ConstCreditsEnum (unsigned category, unsigned * cursor) {
    unsigned position = ConstSortedEnum((unsigned)arrsize(s_credits), CreditsCategory, category, cursor);
    return position < arrsize(s_credits) ? &s_credits[position] : nullptr;
}
