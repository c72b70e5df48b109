// ConstCharTest: the character constants and the start-up tables built from them.
#include "Game/Const/ConstForTest.h"

#include "Base/Services/Token.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ConstStartup : public ::testing::Test {
protected:
    void SetUp () override { ConstStartupInit(); }
};

static std::vector<unsigned> Enumerate (unsigned profession) {
    std::vector<unsigned> ids;
    unsigned              cursor = 0;
    for (unsigned i = 0; i <= CHAR_ATTRIBS; ++i) {
        unsigned id = ConstAttribEnumByProfession(profession, &cursor);
        ids.push_back(id);
        if (id == CHAR_ATTRIBS)
            break;
    }
    return ids;
}

// The order the attribute windows show, equal professions as the index sort leaves them.
TEST_F(ConstStartup, AttributesByProfessionInTheirShownOrder) {
    const std::vector<unsigned> expected[] = {
        { 51 },
        { 20, 21, 17, 19, 18, 51 },
        { 25, 22, 23, 24, 51 },
        { 16, 15, 13, 14, 51 },
        { 6, 7, 5, 4, 51 },
        { 0, 3, 1, 2, 51 },
        { 11, 8, 10, 9, 12, 51 },
        { 31, 35, 29, 30, 51 },
        { 36, 32, 34, 33, 51 },
        { 37, 39, 40, 38, 51 },
        { 44, 41, 43, 42, 51 },
        { 27, 26, 28, 45, 46, 47, 48, 49, 50, 51 },
        { 51 },
    };
    for (unsigned profession = 0; profession < arrsize(expected); ++profession)
        EXPECT_EQ(Enumerate(profession), expected[profession]) << "profession " << profession;
    // A second start-up builds the same index.
    ConstStartupInit();
    EXPECT_EQ(Enumerate(3), expected[3]);
}

TEST_F(ConstStartup, MarkupTokens) {
    int value = -1;
    EXPECT_TRUE(TokenTableFindExact(*ConstGetMarkupTokens(), L"{s}", &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(TokenTableFindExact(*ConstGetMarkupTokens(), L"{sc}", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(TokenTableFindExact(*ConstGetMarkupTokens(), L"{x}", &value));
}

TEST(ConstChar, Attributes) {
    struct Case {
        unsigned index;
        u32      profession, name, desc;
        bool     primary;
    };
    const Case cases[] = {
        { 0, 5, 2078, 2079, true },      { 7, 4, 2088, 2089, false },   { 16, 3, 2104, 2105, true },
        { 26, 11, 2122, 2123, false },   { 39, 9, 36890, 36914, false }, { 44, 10, 36921, 36922, true },
        { 50, 11, 100265, 100266, false },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(ConstAttribGetProfession(c.index), c.profession) << c.index;
        EXPECT_EQ(ConstAttribGetNameText(c.index), c.name) << c.index;
        EXPECT_EQ(ConstAttribGetDescText(c.index), c.desc) << c.index;
        EXPECT_EQ(ConstAttribIsPrimary(c.index), c.primary) << c.index;
    }
    EXPECT_ASSERTION(ConstAttribGetNameText(CHAR_ATTRIBS), "index < arrsize(s_attrib)");
    EXPECT_ASSERTION(ConstAttribIsPrimary(CHAR_ATTRIBS), "index < arrsize(s_attrib)");
}

TEST(ConstChar, ProfessionsTitlesAndShortTexts) {
    EXPECT_EQ(ConstCharGetProfessionText(0), 2040u);
    EXPECT_EQ(ConstCharGetProfessionAbbrevText(9), 31553u);
    EXPECT_EQ(ConstCharGetProfessionDescText(10), 34524u);
    EXPECT_EQ(ConstCharGetProfessionChapter(6), 0u);
    EXPECT_EQ(ConstCharGetProfessionChapter(7), 2u);
    EXPECT_EQ(ConstCharGetProfessionChapter(10), 3u);
    EXPECT_ASSERTION(ConstCharGetProfessionText(11), "profession < arrsize(s_charProfession)");
    EXPECT_ASSERTION(ConstCharGetProfessionAbbrevText(11), "profession < arrsize(s_charProfessionAbbrev)");
    EXPECT_ASSERTION(ConstCharGetProfessionChapter(11), "profession < arrsize(s_profChapter)");

    EXPECT_EQ(ConstTitleGetClientData(0)->nameText, 16419u);
    EXPECT_EQ(ConstTitleGetClientData(34)->nameText, 57731u);
    EXPECT_EQ(ConstTitleGetClientData(47)->titleId, 47u);
    EXPECT_EQ(ConstTitleGetClientData(47)->nameText, 88535u);
    EXPECT_ASSERTION(ConstTitleGetClientData(48), "index < arrsize(s_titleClientData)");

    EXPECT_EQ(ConstCharGetFactionText(3), 95122u);
    EXPECT_EQ(ConstCharGetConditionText(8), 24984u);
    EXPECT_EQ(ConstCharGetDamagePrefixText(11), 2005u);
    EXPECT_EQ(ConstCharGetDamageText(13), 2022u);
    EXPECT_EQ(ConstCharGetKindText(0), 2039u);
    EXPECT_EQ(ConstCharGetKindSlayingText(11), 2403u);
    EXPECT_EQ(ConstCharGetMissionMedalText(1), 33633u);
    EXPECT_EQ(ConstCharGetMissionMedalText(3), 33634u);
    EXPECT_ASSERTION(ConstCharGetFactionText(4), "faction < arrsize(s_charFaction)");
    EXPECT_ASSERTION(ConstCharGetDamageText(14), "damage < arrsize(s_charDamage)");
    EXPECT_ASSERTION(ConstCharGetKindSlayingText(12), "kind < arrsize(s_charKindSlaying)");
    EXPECT_ASSERTION(ConstCharGetMissionMedalText(0), "missionMedal != CHAR_MISSION_MEDAL_NONE");
    EXPECT_ASSERTION(ConstCharGetMissionMedalText(4), "missionMedal < arrsize(s_charMissionMedal)");
}

TEST(ConstChar, HeroesMercenariesRotationsAndNeutralTeams) {
    const ConstHeroClientData * none = ConstHeroGetClientData(0);
    EXPECT_EQ(none->unlockPrice, 0u);
    EXPECT_EQ(none->data, 0u);
    EXPECT_EQ(none->nameText, TEXTSTRS);
    EXPECT_EQ(none->thirdText, TEXTSTRS);
    struct Price {
        unsigned hero;
        u32      price;
    };
    const Price prices[] = { { 1, 3000 }, { 2, 6000 }, { 15, 6000 }, { 16, 999999 }, { 17, 7777 },
                             { 27, 3000 }, { 36, 6000 }, { 37, 10000 } };
    for (const Price & p : prices) {
        EXPECT_EQ(ConstHeroGetClientData(p.hero)->heroId, p.hero);
        EXPECT_EQ(ConstHeroGetClientData(p.hero)->unlockPrice, p.price) << p.hero;
        EXPECT_EQ(ConstHeroGetClientData(p.hero)->data, 157942u) << p.hero;
    }
    for (unsigned hero = 28; hero <= 35; ++hero) {
        const ConstHeroClientData * record = ConstHeroGetClientData(hero);
        EXPECT_EQ(record->nameText, 93656u + hero - 28) << hero;
        EXPECT_EQ(record->descText, record->nameText) << hero;
        EXPECT_EQ(record->thirdText, record->nameText) << hero;
    }
    EXPECT_ASSERTION(ConstHeroGetClientData(38), "index < arrsize(s_heroClientData)");

    EXPECT_EQ(ConstCharGetMercenaryHeroId(0), 28u);
    EXPECT_EQ(ConstCharGetMercenaryHeroId(7), 35u);
    EXPECT_ASSERTION(ConstCharGetMercenaryHeroId(8), "id < 8");

    // Weeks counted from minute 222660 since 2001, 10080 minutes each.
    struct Week {
        u32 minutes;
        u32 a, b;
    };
    const Week weeks[] = {
        { 222660, 12, 28 },
        { 222660 + 10079, 12, 28 },
        { 222660 + 10080, 130, 9 },
        { 222660 + 8 * 10080, 128, 14 },
        { 222660 + 9 * 10080, 12, 92 },
    };
    for (const Week & w : weeks) {
        u32 a = 0, b = 0;
        ConstCharGetWeeklyChoicesForTest(w.minutes, &a, &b);
        EXPECT_EQ(a, w.a) << w.minutes;
        EXPECT_EQ(b, w.b) << w.minutes;
    }

    EXPECT_TRUE(ConstCharIsNeutralTeam(('n' << 24) | ('o' << 16) | ('n' << 8) | 'c'));
    EXPECT_TRUE(ConstCharIsNeutralTeam(('n' << 24) | ('o' << 16) | ('n' << 8) | 'n'));
    EXPECT_FALSE(ConstCharIsNeutralTeam(('c' << 24) | ('n' << 16) | ('o' << 8) | 'n'));
    EXPECT_FALSE(ConstCharIsNeutralTeam(0));
}

TEST(ConstChar, AppearanceLimits) {
    struct Case {
        unsigned kind, chapter, profession, sex, limit;
    };
    const Case cases[] = {
        { 0, 0, 1, 0, 9 },  { 0, 0, 1, 1, 16 }, { 0, 1, 6, 1, 8 },  { 0, 2, 9, 0, 10 }, { 0, 2, 10, 1, 9 },
        { 1, 0, 4, 1, 11 }, { 1, 1, 7, 0, 7 },  { 1, 2, 8, 0, 0 },  { 2, 0, 3, 0, 12 }, { 2, 0, 4, 1, 11 },
        { 2, 2, 9, 1, 13 }, { 7, 0, 6, 0, 9 },  { 7, 1, 8, 1, 7 },  { 7, 2, 10, 0, 8 }, { 3, 0, 1, 0, 0 },
        { 4, 1, 2, 1, 0 },  { 5, 2, 3, 0, 0 },  { 6, 0, 9, 1, 0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(ConstCharGetAppearanceLimit(c.kind, c.chapter, c.profession, c.sex), c.limit)
            << c.kind << " " << c.chapter << " " << c.profession << " " << c.sex;
    EXPECT_ASSERTION(ConstCharGetAppearanceLimit(8, 0, 1, 0), "appearance < CHAR_APPEARANCES");
    EXPECT_ASSERTION(ConstCharGetAppearanceLimit(0, 3, 1, 0), "chapter < 3");
    EXPECT_ASSERTION(ConstCharGetAppearanceLimit(0, 0, 0, 0), "profession");
    EXPECT_ASSERTION(ConstCharGetAppearanceLimit(0, 0, 11, 0), "profession < CHAR_PROFESSIONS");
    EXPECT_ASSERTION(ConstCharGetAppearanceLimit(0, 0, 1, 2), "sex <= 1");
}

TEST(ConstChar, ChoiceCountsAndTheirDecodingBothWays) {
    const unsigned hairColors[]    = { 24, 27, 24, 28, 30, 30, 7, 7, 16, 16 };
    const unsigned hairStyles[][10] = { { 26, 27, 28, 27, 25, 27, 8, 9, 11, 12 },
                                        { 29, 29, 26, 32, 29, 28, 10, 10, 13, 11 } };
    const unsigned skins[]         = { 22, 21, 20, 20, 18, 22, 6, 7, 8, 8 };
    for (unsigned profession = 1; profession < CHAR_PROFESSIONS; ++profession) {
        EXPECT_EQ(ConstCharGetProfessionChoiceCount(profession), hairColors[profession - 1]) << profession;
        EXPECT_EQ(ConstCharGetProfessionChoiceCount2(profession), skins[profession - 1]) << profession;
        for (unsigned sex = 0; sex < 2; ++sex)
            EXPECT_EQ(ConstCharGetProfessionSexChoiceCount(profession, sex), hairStyles[sex][profession - 1])
                << profession << " " << sex;

        // Every choice decodes to a distinct pair that encodes back to it.
        for (unsigned index = 0; index < hairColors[profession - 1]; ++index) {
            unsigned value = 99, chapter = 99;
            ConstCharDecodeAppearance1(index, profession, &value, &chapter);
            EXPECT_LT(chapter, 3u);
            EXPECT_EQ(ConstCharEncodeAppearance1(value, chapter, profession), index) << profession << " " << index;
        }
        for (unsigned index = 0; index < skins[profession - 1]; ++index) {
            unsigned value = 99, chapter = 99;
            ConstCharDecodeAppearance7(index, profession, &value, &chapter);
            EXPECT_EQ(ConstCharEncodeAppearance7(value, chapter, profession), index) << profession << " " << index;
        }
        for (unsigned sex = 0; sex < 2; ++sex) {
            for (unsigned index = 0; index < hairStyles[sex][profession - 1]; ++index) {
                unsigned value = 99, chapter = 99;
                ConstCharDecodeAppearance2(index, profession, &value, &chapter, sex);
                EXPECT_EQ(ConstCharEncodeAppearance2(value, chapter, profession, sex), index)
                    << profession << " " << sex << " " << index;
            }
        }
    }
    EXPECT_ASSERTION(ConstCharGetProfessionChoiceCount(0), "profession");
    EXPECT_ASSERTION(ConstCharGetProfessionChoiceCount2(11), "profession < CHAR_PROFESSIONS");
    EXPECT_ASSERTION(ConstCharGetProfessionSexChoiceCount(1, 2), "sex <= 1");
    EXPECT_ASSERTION(ConstCharEncodeAppearance1(0, 3, 1), "chapter < 3");
}

TEST(ConstChar, ChoicesReadOffTheLists) {
    struct Case {
        unsigned kind, profession, sex, index, value, chapter;
    };
    const Case cases[] = {
        { 1, 2, 0, 8, 1, 1 },       // hair colours of profession 2: seven of chapter 0, then 0, 1, 6, 7
        { 1, 2, 0, 10, 7, 1 },
        { 1, 2, 0, 11, 0, 2 },
        { 1, 2, 0, 26, 15, 2 },
        { 1, 7, 0, 0, 0, 1 },       // no chapter-0 values
        { 1, 9, 0, 3, 3, 2 },       // chapter 2 only
        { 2, 3, 0, 19, 1, 2 },      // hair styles: twelve, then 1..7 of chapter 1, then 1..9
        { 2, 3, 0, 12, 1, 1 },
        { 2, 3, 1, 16, 7, 1 },      // ten, then 0..5 and 7..9
        { 2, 3, 1, 22, 4, 2 },      // then 0..2 and 4..7
        { 7, 1, 0, 13, 6, 1 },      // skins: eight, then 0..4 and 6
        { 7, 5, 0, 17, 6, 2 },
        { 1, 1, 0, 40, 0, 0 },      // 32 and more read as choice 0
    };
    for (const Case & c : cases) {
        unsigned value = 99, chapter = 99;
        if (c.kind == 1)
            ConstCharDecodeAppearance1(c.index, c.profession, &value, &chapter);
        else if (c.kind == 2)
            ConstCharDecodeAppearance2(c.index, c.profession, &value, &chapter, c.sex);
        else
            ConstCharDecodeAppearance7(c.index, c.profession, &value, &chapter);
        EXPECT_EQ(value, c.value) << c.kind << " " << c.profession << " " << c.sex << " " << c.index;
        EXPECT_EQ(chapter, c.chapter) << c.kind << " " << c.profession << " " << c.sex << " " << c.index;
    }
    EXPECT_EQ(ConstCharEncodeAppearance1(1, 1, 2), 8u);
    EXPECT_EQ(ConstCharEncodeAppearance2(1, 2, 3, 0), 19u);
    // Chapter 0 is the value itself.
    EXPECT_EQ(ConstCharEncodeAppearance7(5, 0, 3), 5u);
}

}  // namespace
