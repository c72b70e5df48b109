// ConstColorHair: the hair and skin colour choices of each race and profession, as dye records with their flags.
#include "Game/Const/ConstColorInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

// A race's colours of one profession: records offset .. offset + count - 1
// of the sex's list. Races are the chapters of the appearance choices; race
// 3 has one profession. The counts of races 0..2 are the appearance limits
// of hair colour and skin colour (ConstCharGetAppearanceLimit).
struct ColorSpan {
    u16 offset;
    u16 count;
};

// By race, then profession 0..10 (0 and the professions a race lacks: none).
static const ColorSpan s_hairInfo[CONST_COLOR_RACES][CHAR_PROFESSIONS] = {
    { {}, { 0, 8 }, { 8, 7 }, { 15, 5 }, { 20, 11 }, { 31, 8 }, { 39, 10 } },
    { {}, { 49, 8 }, { 57, 8 }, { 65, 5 }, { 70, 11 }, { 81, 8 }, { 89, 10 }, { 99, 7 }, { 106, 7 } },
    { {}, { 113, 16 }, { 129, 16 }, { 145, 16 }, { 161, 16 }, { 177, 16 }, { 193, 16 }, {}, {}, { 209, 16 },
      { 225, 16 } },
    { {}, { 241, 2 } },
};
static const ColorSpan s_skinInfo[CONST_COLOR_RACES][CHAR_PROFESSIONS] = {
    { {}, { 0, 8 }, { 8, 7 }, { 15, 7 }, { 22, 7 }, { 29, 6 }, { 35, 9 } },
    { {}, { 44, 7 }, { 51, 7 }, { 58, 6 }, { 64, 6 }, { 70, 6 }, { 76, 6 }, { 82, 6 }, { 88, 7 } },
    { {}, { 95, 8 }, { 103, 8 }, { 111, 8 }, { 119, 8 }, { 127, 8 }, { 135, 8 }, {}, {}, { 143, 8 },
      { 151, 8 } },
    { {}, { 159, 2 } },
};

struct ColorList {
    const ColorSpan (*info)[CHAR_PROFESSIONS];
    const ConstDyeRecord * colors[CHAR_APPEARANCE_SEXES];
    const char *           op;
};
static const ColorList s_hair = { s_hairInfo, { g_constColorHair[0], g_constColorHair[1] }, "ConstColorHairGetInfo" };
static const ColorList s_skin = { s_skinInfo, { g_constColorSkin[0], g_constColorSkin[1] }, "ConstColorSkinGetInfo" };

static const ConstDyeRecord * GetInfo (const ColorList & list, unsigned race, unsigned sex, unsigned profession,
                                       unsigned * count) {
    ASSERT(count);
    ASSERT_TEXT(race < CONST_COLOR_RACES, "race < arrsize(s_colorInfo)");
    ASSERT_TEXT(profession < CHAR_PROFESSIONS, "profession < arrsize(s_colorInfo[0])");
    const ColorSpan & span = list.info[race][profession];
    *count                 = span.count;
    return list.colors[sex ? 1 : 0] + span.offset;
}

static const ConstDyeRecord * GetInfoChecked (const ColorList & list, unsigned race, unsigned sex,
                                              unsigned profession, unsigned * count) {
    ASSERT(count);
    if (race >= CONST_COLOR_RACES || profession >= CHAR_PROFESSIONS) {
        LogPrint(LOG_ERROR, "%s (race %u, profession %u): no such race or profession", list.op, race, profession);
        *count = 0;
        return nullptr;
    }
    return GetInfo(list, race, sex, profession, count);
}

const ConstDyeRecord * ConstColorHairGetInfo (unsigned race, unsigned sex, unsigned profession, unsigned * count) {
    return GetInfo(s_hair, race, sex, profession, count);
}

const ConstDyeRecord * ConstColorSkinGetInfo (unsigned race, unsigned sex, unsigned profession, unsigned * count) {
    return GetInfo(s_skin, race, sex, profession, count);
}

const ConstDyeRecord * ConstColorHairGetInfoChecked (unsigned race, unsigned sex, unsigned profession,
                                                     unsigned * count) {
    return GetInfoChecked(s_hair, race, sex, profession, count);
}

const ConstDyeRecord * ConstColorSkinGetInfoChecked (unsigned race, unsigned sex, unsigned profession,
                                                     unsigned * count) {
    return GetInfoChecked(s_skin, race, sex, profession, count);
}

const ConstColorFlagRecord * ConstColorHairGetFlags (unsigned index) {
    ASSERT_TEXT(index < CONST_COLOR_HAIR_COLORS, "index < arrsize(s_flags)");
    return &g_constColorHairFlags[index];
}

const ConstColorFlagRecord * ConstColorSkinGetFlags (unsigned index) {
    ASSERT_TEXT(index < CONST_COLOR_SKIN_COLORS, "index < arrsize(s_flags)");
    return &g_constColorSkinFlags[index];
}
