// ConstChar: professions, the short character texts, mercenaries, weekly rotations, neutral teams, appearance choices.
#include "Game/Const/ConstForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Time.h"

//============================================================================
// Professions
//============================================================================
struct Profession {
    u32 nameText;
    u32 descText;
};

static const Profession s_charProfession[CHAR_PROFESSIONS] = {
    { 2040, 2058 },   { 2041, 2059 },   { 2042, 2060 },   { 2043, 2061 }, { 2044, 2062 }, { 2045, 2063 },
    { 2046, 2064 },   { 2047, 2065 },   { 2048, 2066 },   { 31548, 31556 }, { 31549, 34524 },
};
static const u32 s_charProfessionAbbrev[CHAR_PROFESSIONS] = {
    2049, 2050, 2051, 2052, 2053, 2054, 2055, 2056, 2057, 31553, 31554,
};
// The chapter that brought each profession.
static const u32 s_profChapter[CHAR_PROFESSIONS] = { 0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3 };

u32 ConstCharGetProfessionText (unsigned profession) {
    ASSERT(profession < arrsize(s_charProfession));
    return s_charProfession[profession].nameText;
}

u32 ConstCharGetProfessionAbbrevText (unsigned profession) {
    ASSERT(profession < arrsize(s_charProfessionAbbrev));
    return s_charProfessionAbbrev[profession];
}

u32 ConstCharGetProfessionDescText (unsigned profession) {
    ASSERT(profession < arrsize(s_charProfession));
    return s_charProfession[profession].descText;
}

u32 ConstCharGetProfessionChapter (unsigned profession) {
    ASSERT(profession < arrsize(s_profChapter));
    return s_profChapter[profession];
}

//============================================================================
// Short text tables
//============================================================================
static const u32 s_charFaction[]   = { 27709, 27710, 27711, 95122 };
static const u32 s_charCondition[] = { 24968, 24970, 24972, 24974, 24976, 24978, 24980, 24982, 24984 };

struct Damage {
    u32 prefixText;
    u32 nameText;
};
static const Damage s_charDamage[] = {
    { 2001, 2014 }, { 2002, 2015 }, { 2003, 2016 }, { 2004, 2017 }, { 2006, 2019 }, { 2007, 2020 },
    { 2008, 2021 }, { 2009, 2022 }, { 2010, 2023 }, { 2012, 2025 }, { 2013, 2026 }, { 2005, 2018 },
    { 2011, 2024 }, { 2009, 2022 },
};
static const u32 s_charKind[]        = { 2039, 2028, 2038, 2035, 2036, 2033, 2031, 2037, 2029, 2030, 2032, 2034 };
static const u32 s_charKindSlaying[] = { 2408, 2397, 2407, 2404, 2405, 2402, 2400, 2406, 2398, 2399, 2401, 2403 };
// Medal 0 is none.
static const u32 s_charMissionMedal[] = { TEXTSTRS, 33633, 33635, 33634 };

u32 ConstCharGetFactionText (unsigned faction) {
    ASSERT(faction < arrsize(s_charFaction));
    return s_charFaction[faction];
}

u32 ConstCharGetConditionText (unsigned condition) {
    ASSERT(condition < arrsize(s_charCondition));
    return s_charCondition[condition];
}

u32 ConstCharGetDamagePrefixText (unsigned damage) {
    ASSERT(damage < arrsize(s_charDamage));
    return s_charDamage[damage].prefixText;
}

u32 ConstCharGetDamageText (unsigned damage) {
    ASSERT(damage < arrsize(s_charDamage));
    return s_charDamage[damage].nameText;
}

u32 ConstCharGetKindText (unsigned kind) {
    ASSERT(kind < arrsize(s_charKind));
    return s_charKind[kind];
}

u32 ConstCharGetKindSlayingText (unsigned kind) {
    ASSERT(kind < arrsize(s_charKindSlaying));
    return s_charKindSlaying[kind];
}

u32 ConstCharGetMissionMedalText (unsigned missionMedal) {
    ASSERT(missionMedal != CHAR_MISSION_MEDAL_NONE);
    ASSERT(missionMedal < arrsize(s_charMissionMedal));
    return s_charMissionMedal[missionMedal];
}

//============================================================================
// Mercenaries, weekly rotations, neutral teams
//============================================================================
#define CHAR_MERCENARY_FIRST_HERO 28
#define CHAR_MERCENARIES          8

u32 ConstCharGetMercenaryHeroId (unsigned id) {
    ASSERT(id < 8);
    static_assert(CHAR_MERCENARIES == 8, "the bound's text names the count");
    return CHAR_MERCENARY_FIRST_HERO + id;
}

// The rotations turn weekly from this minute since 2001 on.
#define CHAR_WEEKLY_START   222660u
#define CHAR_WEEKLY_MINUTES 10080u

static const u32 s_weeklyA[] = { 12, 130, 25, 24, 131, 129, 23, 132, 128 };
static const u32 s_weeklyB[] = { 28, 9, 14, 92, 6, 30 };

void ConstCharGetWeeklyChoicesForTest (u32 minutes, u32 * choiceA, u32 * choiceB) {
    // Unsigned on purpose: a clock before the start wraps into some week.
    u32 week = (minutes - CHAR_WEEKLY_START) / CHAR_WEEKLY_MINUTES;
    *choiceA = s_weeklyA[week % arrsize(s_weeklyA)];
    *choiceB = s_weeklyB[week % arrsize(s_weeklyB)];
}

u32 ConstCharGetWeeklyChoiceA () {
    u32 a, b;
    ConstCharGetWeeklyChoicesForTest(TimeGetRealTime64(), &a, &b);
    return a;
}

u32 ConstCharGetWeeklyChoiceB () {
    u32 a, b;
    ConstCharGetWeeklyChoicesForTest(TimeGetRealTime64(), &a, &b);
    return b;
}

// "nonc" and "nonn", read from the most significant byte down.
#define CHAR_TEAM_NEUTRAL_C 0x6E6F6E63u
#define CHAR_TEAM_NEUTRAL_N 0x6E6F6E6Eu

bool ConstCharIsNeutralTeam (u32 token) {
    return token == CHAR_TEAM_NEUTRAL_C || token == CHAR_TEAM_NEUTRAL_N;
}

//============================================================================
// Appearance choices
//============================================================================
// Slots of the appearance word.
#define APPEARANCE_SLOTS      8
#define APPEARANCE_FACE       0
#define APPEARANCE_HAIR_COLOR 1
#define APPEARANCE_HAIR_STYLE 2
#define APPEARANCE_SKIN_COLOR 7

// The kinds with values to choose: face, hair colour, hair style, skin colour.
enum { LIMIT_FACE, LIMIT_HAIR_COLOR, LIMIT_HAIR_STYLE, LIMIT_SKIN, LIMIT_KINDS };
#define APPEARANCE_CHAPTERS 3
#define CHOICE_PROFESSIONS  10      // professions 1..10

// [kind][chapter][sex][profession - 1]
static const u8 s_appearanceLimit[LIMIT_KINDS][APPEARANCE_CHAPTERS][2][CHOICE_PROFESSIONS] = {
    {   // face
        { { 9, 11, 10, 11, 12, 11, 0, 0, 0, 0 }, { 16, 13, 11, 15, 13, 12, 0, 0, 0, 0 } },
        { { 7, 7, 7, 7, 7, 7, 7, 7, 0, 0 }, { 7, 7, 7, 7, 7, 8, 7, 7, 0, 0 } },
        { { 8, 8, 8, 8, 8, 8, 0, 0, 10, 8 }, { 8, 8, 8, 8, 8, 8, 0, 0, 9, 9 } },
    },
    {   // hair colour
        { { 8, 7, 5, 11, 8, 10, 0, 0, 0, 0 }, { 8, 7, 5, 11, 8, 10, 0, 0, 0, 0 } },
        { { 8, 8, 5, 11, 8, 10, 7, 7, 0, 0 }, { 8, 8, 5, 11, 8, 10, 7, 7, 0, 0 } },
        { { 16, 16, 16, 16, 16, 16, 0, 0, 16, 16 }, { 16, 16, 16, 16, 16, 16, 0, 0, 16, 16 } },
    },
    {   // hair style
        { { 9, 10, 12, 9, 8, 9, 0, 0, 0, 0 }, { 10, 10, 10, 11, 10, 9, 0, 0, 0, 0 } },
        { { 9, 8, 8, 8, 8, 9, 8, 9, 0, 0 }, { 10, 10, 10, 10, 10, 10, 10, 10, 0, 0 } },
        { { 9, 9, 10, 10, 9, 9, 0, 0, 11, 12 }, { 9, 9, 8, 11, 9, 9, 0, 0, 13, 11 } },
    },
    {   // skin colour
        { { 8, 7, 7, 7, 6, 9, 0, 0, 0, 0 }, { 8, 7, 7, 7, 6, 9, 0, 0, 0, 0 } },
        { { 7, 7, 6, 6, 6, 6, 6, 7, 0, 0 }, { 7, 7, 6, 6, 6, 6, 6, 7, 0, 0 } },
        { { 8, 8, 8, 8, 8, 8, 0, 0, 8, 8 }, { 8, 8, 8, 8, 8, 8, 0, 0, 8, 8 } },
    },
};

static unsigned LimitKind (unsigned appearance) {
    switch (appearance) {
        case APPEARANCE_FACE:       return LIMIT_FACE;
        case APPEARANCE_HAIR_COLOR: return LIMIT_HAIR_COLOR;
        case APPEARANCE_HAIR_STYLE: return LIMIT_HAIR_STYLE;
        case APPEARANCE_SKIN_COLOR: return LIMIT_SKIN;
        default:                    return LIMIT_KINDS;
    }
}

unsigned ConstCharGetAppearanceLimit (unsigned appearance, unsigned chapter, unsigned profession, unsigned sex) {
    ASSERT_TEXT(appearance < APPEARANCE_SLOTS, "appearance < CHAR_APPEARANCES");
    ASSERT(chapter < 3);
    ASSERT(profession);
    ASSERT(profession < CHAR_PROFESSIONS);
    ASSERT(sex <= 1);
    unsigned kind = LimitKind(appearance);
    if (kind == LIMIT_KINDS)
        return 0;
    return s_appearanceLimit[kind][chapter][sex][profession - 1];
}

// A choice list: the chapter-0 values 0..limit - 1, then the chapter-1 and
// chapter-2 values of these masks (bit v: value v), each in ascending order.
struct ChoiceMasks {
    u32 chapter1;
    u32 chapter2;
};

#define RANGE(a, b) ((u32)((2ull << (b)) - (1ull << (a))))
#define BIT(a)      ((u32)1 << (a))

static const ChoiceMasks s_hairColorChoices[CHOICE_PROFESSIONS] = {
    { 0, RANGE(0, 15) },
    { BIT(0) | BIT(1) | BIT(6) | BIT(7), RANGE(0, 15) },
    { BIT(0) | BIT(1) | BIT(3), RANGE(0, 15) },
    { BIT(8), RANGE(0, 15) },
    { BIT(0) | BIT(2) | BIT(3) | BIT(5) | BIT(6) | BIT(7), RANGE(0, 15) },
    { BIT(0) | BIT(4) | BIT(5) | BIT(7), RANGE(0, 15) },
    { RANGE(0, 6), 0 },
    { RANGE(0, 6), 0 },
    { 0, RANGE(0, 15) },
    { 0, RANGE(0, 15) },
};

static const ChoiceMasks s_hairStyleChoices[2][CHOICE_PROFESSIONS] = {
    {
        { RANGE(0, 8), BIT(0) | RANGE(2, 8) },
        { RANGE(0, 7), RANGE(0, 8) },
        { RANGE(1, 7), RANGE(1, 9) },
        { RANGE(0, 7), RANGE(0, 9) },
        { RANGE(0, 7), RANGE(0, 8) },
        { RANGE(0, 8), RANGE(0, 8) },
        { RANGE(0, 7), 0 },
        { RANGE(0, 8), 0 },
        { 0, RANGE(0, 10) },
        { 0, RANGE(0, 11) },
    },
    {
        { RANGE(0, 9), RANGE(0, 8) },
        { RANGE(0, 9), RANGE(0, 8) },
        { RANGE(0, 5) | RANGE(7, 9), RANGE(0, 2) | RANGE(4, 7) },
        { RANGE(0, 9), RANGE(0, 10) },
        { RANGE(0, 9), RANGE(0, 8) },
        { RANGE(0, 9), RANGE(0, 8) },
        { RANGE(0, 9), 0 },
        { RANGE(0, 9), 0 },
        { 0, RANGE(0, 12) },
        { 0, RANGE(0, 10) },
    },
};

static const ChoiceMasks s_skinChoices[CHOICE_PROFESSIONS] = {
    { RANGE(0, 4) | BIT(6), RANGE(0, 7) },
    { RANGE(0, 4) | BIT(6), RANGE(0, 7) },
    { RANGE(0, 4), RANGE(0, 7) },
    { RANGE(0, 4), RANGE(0, 7) },
    { RANGE(0, 4), RANGE(0, 6) },
    { RANGE(0, 4), RANGE(0, 7) },
    { RANGE(0, 5), 0 },
    { RANGE(0, 6), 0 },
    { 0, RANGE(0, 7) },
    { 0, RANGE(0, 7) },
};

#undef RANGE
#undef BIT

// Stored choices are 5-bit fields: anything wider reads as the first choice.
#define CHOICE_INDEX_LIMIT 32

struct ChoiceList {
    unsigned    chapter0;           // values 0..chapter0 - 1
    ChoiceMasks masks;
};

static unsigned BitCount (u32 bits) {
    unsigned count = 0;
    for (; bits; bits &= bits - 1)
        ++count;
    return count;
}

static unsigned ChoiceCount (const ChoiceList & list) {
    return list.chapter0 + BitCount(list.masks.chapter1) + BitCount(list.masks.chapter2);
}

static ChoiceList HairColorList (unsigned profession) {
    ASSERT(profession);
    ASSERT(profession < CHAR_PROFESSIONS);
    return { s_appearanceLimit[LIMIT_HAIR_COLOR][0][0][profession - 1], s_hairColorChoices[profession - 1] };
}

static ChoiceList HairStyleList (unsigned profession, unsigned sex) {
    ASSERT(profession);
    ASSERT(profession < CHAR_PROFESSIONS);
    ASSERT(sex <= 1);
    return { s_appearanceLimit[LIMIT_HAIR_STYLE][0][sex][profession - 1], s_hairStyleChoices[sex][profession - 1] };
}

static ChoiceList SkinList (unsigned profession) {
    ASSERT(profession);
    ASSERT(profession < CHAR_PROFESSIONS);
    return { s_appearanceLimit[LIMIT_SKIN][0][0][profession - 1], s_skinChoices[profession - 1] };
}

// An index beyond the list (callers pass none) gives value 0 of chapter 0.
static void Decode (const ChoiceList & list, unsigned index, unsigned * value, unsigned * chapter) {
    ASSERT(value);
    ASSERT(chapter);
    if (index >= CHOICE_INDEX_LIMIT)
        index = 0;
    *value   = 0;
    *chapter = 0;
    if (index < list.chapter0) {
        *value = index;
        return;
    }
    index -= list.chapter0;
    const u32 masks[2] = { list.masks.chapter1, list.masks.chapter2 };
    for (unsigned i = 0; i < 2; ++i) {
        for (unsigned v = 0; v < 32; ++v) {
            if (!(masks[i] & ((u32)1 << v)))
                continue;
            if (!index) {
                *value   = v;
                *chapter = i + 1;
                return;
            }
            --index;
        }
    }
}

// A value missing from its chapter's list is given the position it would have.
static unsigned Encode (const ChoiceList & list, unsigned value, unsigned chapter) {
    ASSERT(chapter < 3);
    if (chapter == 0)
        return value;
    u32 below = value < 32 ? ((u32)1 << value) - 1 : 0xFFFFFFFFu;
    if (chapter == 1)
        return list.chapter0 + BitCount(list.masks.chapter1 & below);
    return list.chapter0 + BitCount(list.masks.chapter1) + BitCount(list.masks.chapter2 & below);
}

unsigned ConstCharGetProfessionChoiceCount (unsigned profession) {
    return ChoiceCount(HairColorList(profession));
}

unsigned ConstCharGetProfessionSexChoiceCount (unsigned profession, unsigned sex) {
    return ChoiceCount(HairStyleList(profession, sex));
}

unsigned ConstCharGetProfessionChoiceCount2 (unsigned profession) {
    return ChoiceCount(SkinList(profession));
}

void ConstCharDecodeAppearance1 (unsigned index, unsigned profession, unsigned * value, unsigned * chapter) {
    Decode(HairColorList(profession), index, value, chapter);
}

void ConstCharDecodeAppearance2 (unsigned index, unsigned profession, unsigned * value, unsigned * chapter,
                                 unsigned sex) {
    Decode(HairStyleList(profession, sex), index, value, chapter);
}

void ConstCharDecodeAppearance7 (unsigned index, unsigned profession, unsigned * value, unsigned * chapter) {
    Decode(SkinList(profession), index, value, chapter);
}

unsigned ConstCharEncodeAppearance1 (unsigned value, unsigned chapter, unsigned profession) {
    ASSERT(chapter < 3);
    return Encode(HairColorList(profession), value, chapter);
}

unsigned ConstCharEncodeAppearance2 (unsigned value, unsigned chapter, unsigned profession, unsigned sex) {
    ASSERT(chapter < 3);
    return Encode(HairStyleList(profession, sex), value, chapter);
}

unsigned ConstCharEncodeAppearance7 (unsigned value, unsigned chapter, unsigned profession) {
    ASSERT(chapter < 3);
    return Encode(SkinList(profession), value, chapter);
}
