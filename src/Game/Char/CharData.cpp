// CharData: the small fixed tables of characters: the appearance word's packing, attribute step costs, experience bands and purchase costs.
#include "Game/Char/CharData.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"

#include <math.h>

//============================================================================
// Appearance word
//============================================================================
namespace {

struct AppearanceSlot {
    unsigned slot;
    unsigned shift;
    unsigned bits;
};

} // namespace

// In slot order; the slot field guards against the table and the enum
// drifting apart.
static const AppearanceSlot s_appearanceSlot[] = {
    { CHAR_APPEARANCE_FACE, 15, 5 },
    { CHAR_APPEARANCE_HAIR_COLOR, 10, 5 },
    { CHAR_APPEARANCE_HAIR_STYLE, 24, 6 },
    { CHAR_APPEARANCE_PROFESSION, 20, 4 },
    { CHAR_APPEARANCE_RACE, 30, 2 },
    { CHAR_APPEARANCE_HEIGHT, 1, 4 },
    { CHAR_APPEARANCE_SEX, 0, 1 },
    { CHAR_APPEARANCE_SKIN_COLOR, 5, 5 },
};
static_assert(arrsize(s_appearanceSlot) == CHAR_APPEARANCES);

static const AppearanceSlot & AppearanceSlotGet (unsigned slot) {
    ASSERT_TEXT(slot < arrsize(s_appearanceSlot), "slot < arrsize(s_appearanceSlot)");
    const AppearanceSlot & data = s_appearanceSlot[slot];
    ASSERT_TEXT(data.slot == slot, "data.slot == slot");
    return data;
}

static inline u32 FieldMask (unsigned bits) {
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

u32 CharDataAppearanceMake (unsigned slot, u32 value) {
    const AppearanceSlot & data = AppearanceSlotGet(slot);
    return (value & FieldMask(data.bits)) << data.shift;
}

u32 CharDataAppearanceGet (unsigned slot, u32 appearance) {
    const AppearanceSlot & data = AppearanceSlotGet(slot);
    return (appearance >> data.shift) & FieldMask(data.bits);
}

//============================================================================
// Attribute ranks
//============================================================================
// Entry k raises an attribute from rank k to k + 1; the top rank cannot rise.
static const int s_attribPoints[] = { 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, -1 };
static_assert(arrsize(s_attribPoints) == CHAR_ATTRIB_RANK_MAX + 1);

int CharDataAttribGetLastCost (unsigned rank) {
    ASSERT_TEXT(rank < arrsize(s_attribPoints), "level < arrsize(s_attribPoints)");
    return rank ? s_attribPoints[rank - 1] : 0;
}

int CharDataAttribGetNextCost (unsigned rank) {
    ASSERT_TEXT(rank < arrsize(s_attribPoints), "level < arrsize(s_attribPoints)");
    return s_attribPoints[rank];
}

//============================================================================
// Experience
//============================================================================
// Below this the bands follow the quadratic; from it on each is 15000 wide.
static const u32 EXPERIENCE_LINEAR_START = 182600;

u32 CharDataExperienceGetSkillRequirement (u32 n) {
    if (n < 22)
        return (300 * n + 1700) * n;
    // Past about 286,340 bands the start leaves 32 bits: it stays at the top
    // rather than wrap below the band before it.
    const u64 start = 15000ull * n - 147400ull;
    return start > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)start;
}

void CharDataExperienceGetRange (u32 experience, u32 * start, u32 * end) {
    u32 n;
    if (experience >= EXPERIENCE_LINEAR_START) {
        // In 64 bits: the experience comes from the server and may lie near
        // the top of its 32.
        n = (u32)(((u64)experience + 147400ull) / 15000ull);
    }
    else {
        // The quadratic's root, then one step of correction for the float's rounding.
        const float root = (float)(sqrt((double)experience * 1200.0 + 2890000.0) - 1700.0);
        n                = MathRoundPos(root) / 600;
        if (experience < CharDataExperienceGetSkillRequirement(n))
            --n;
        else if (experience >= CharDataExperienceGetSkillRequirement(n + 1))
            ++n;
    }
    ASSERT_TEXT(experience >= CharDataExperienceGetSkillRequirement(n),
                "experience >= CharDataExperienceGetSkillRequirement(skills)");
    if (start)
        *start = CharDataExperienceGetSkillRequirement(n);
    if (end)
        *end = CharDataExperienceGetSkillRequirement(n + 1);
}

//============================================================================
// Purchase costs
//============================================================================
static const u32 s_purchaseCost[] = {
    50, 60, 70, 80, 90, 100, 125, 150, 175, 200, 250, 300, 350, 400, 475, 550, 625, 700, 800, 900, 1000,
};

u32 CharDataGetPurchaseCost (unsigned index) {
    if (index >= arrsize(s_purchaseCost))
        index = arrsize(s_purchaseCost) - 1;
    return s_purchaseCost[index];
}
