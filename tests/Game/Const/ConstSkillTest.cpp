// ConstSkillTest: tests of the skill table's accessors, the interpolation of skill values and the skill bar's rules.
#include "Game/Const/ConstSkill.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ConstSkill, InterpolateRoundsHalvesAwayFromZeroAndNeverGoesNegative) {
    struct Case {
        u32 level;
        i32 at0;
        i32 at15;
        u32 expected;
    };
    const Case cases[] = {
        { 15, 10, 40, 40 },     // level 15 is the second value
        { 0, 10, 40, 10 },      // level 0 is the first
        { 7, 10, 40, 24 },      // 10 + 14
        { 8, 0, 1, 1 },         // 0.5333 rounds up
        { 1, 5, -40, 2 },       // 5 - 3
        { 15, 0, -5, 0 },       // clamped at 0
        { 15, 0, 1, 1 },        // 1.0
        { 30, 10, 40, 70 },     // above 15 extrapolates
        { 3, 0, 5, 1 },         // 1.0 exactly
        { 9, 0, 5, 3 },         // 3.0
        { 3, 0, 2, 0 },         // 0.4 rounds down
        { 15, 0, 7, 7 },
        { 1, 0, 15, 1 },
        { 1, 0, 7, 0 },         // 0.4667
        { 3, 0, 25, 5 },        // 5.0
        { 9, 0, 25, 15 },       // 15.0
        { 3, 10, 5, 9 },        // -1.0
        { 9, 10, 5, 7 },        // -3.0
        { 15, 10, -5, 0 },      // -5 clamped
        { 5, 10, 33, 18 },      // 7.667 rounds up
        { 5, 10, -13, 2 },      // -7.667 rounds to -8
        { 5, 10, -12, 3 },      // -7.333 rounds to -7
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.expected, ConstSkillInterpolate(c.level, c.at0, c.at15)) << c.level << " " << c.at0 << " " << c.at15;
}

TEST(ConstSkill, EnergyTableAndBounds) {
    const u32 expected[SKILL_ENERGY_COSTS] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 25, 40, 60, 90, 135, 200, 0xFFFFFFFF };
    for (unsigned i = 0; i < SKILL_ENERGY_COSTS; ++i)
        EXPECT_EQ(expected[i], *ConstSkillGetEnergy(i)) << i;
    EXPECT_EQ(0xFFFFFFFFu, *ConstSkillGetEnergy(18));
    EXPECT_ASSERTION(ConstSkillGetEnergy(SKILL_ENERGY_COSTS), "index < arrsize(s_energyTable)");
}

TEST(ConstSkill, RecordsAreIndexedByTheirIdsAndIdsPastTheTableAreFatal) {
    for (unsigned skill = 0; skill < SKILLS; ++skill) {
        const ConstSkill * record = ConstSkillGet(skill);
        ASSERT_EQ(skill, record->skillId);
        EXPECT_LT(record->energyIndex, SKILL_ENERGY_COSTS) << skill;
        EXPECT_LE(record->pvpSkill, (u32)SKILLS) << skill;
        EXPECT_LE(record->profession, 10u) << skill;
        EXPECT_LE(record->attribute, 51u) << skill;
        EXPECT_LE(record->templateFlag, 3u) << skill;
        EXPECT_LE(record->campaign, 5u) << skill;
    }
    EXPECT_EQ(SKILLS, (int)ConstSkillGet(0)->pvpSkill);
    EXPECT_ASSERTION(ConstSkillGet(SKILLS), "index < arrsize(s_skill)");
}

TEST(ConstSkill, KindTestAndPresetMaps) {
    for (u32 kind = 0; kind < 40; ++kind)
        EXPECT_EQ(kind == 3 || kind == 15 || kind == 16 || kind == 20 ? 1u : 0u, ConstSkillKindTest(kind)) << kind;
    for (u32 map = 0; map < 900; ++map)
        EXPECT_EQ(map == 796 || (map >= 823 && map <= 836) ? 1u : 0u, ConstMissionIsSkillPresetMap(map)) << map;
}

//============================================================================
// The skill bar
//============================================================================
// Skills of the table with the flags wanted and none of the flags unwanted,
// and not of the mutually exclusive types unless asked.
std::vector<unsigned> FindSkills (u32 wanted, u32 unwanted, unsigned type, unsigned count) {
    std::vector<unsigned> found;
    for (unsigned skill = 1; skill < SKILLS && found.size() < count; ++skill) {
        const ConstSkill * record = ConstSkillGet(skill);
        if ((record->flags & wanted) == wanted && !(record->flags & unwanted) && record->type == type)
            found.push_back(skill);
    }
    return found;
}

const u32 kBarFlags = SKILL_FLAG_ONE_PER_BAR | SKILL_FLAG_REPEATABLE | SKILL_FLAG_THREE_PER_BAR;

class ConstSkillBar : public ::testing::Test {
protected:
    void SetUp () override {
        plain = FindSkills(0, kBarFlags, 48, 8);
        ASSERT_EQ(8u, plain.size());
    }
    std::vector<unsigned> plain;    // skills no rule ties together
};

TEST_F(ConstSkillBar, PlainSkillsConflictOnlyWithThemselves) {
    u32 bar[SKILL_BAR_SLOTS];
    for (unsigned k = 0; k < SKILL_BAR_SLOTS; ++k)
        bar[k] = plain[k];
    // The skill already in slot 2: placing it anywhere reports slot 2, the
    // target slot included.
    EXPECT_EQ(0x04, ConstSkillGetBarConflicts(plain[2], 5, bar));
    EXPECT_EQ(0x04, ConstSkillGetBarConflicts(plain[2], 2, bar));
    for (unsigned k = 0; k < SKILL_BAR_SLOTS; ++k)
        bar[k] = 0;
    EXPECT_EQ(0, ConstSkillGetBarConflicts(plain[2], 2, bar));
}

TEST_F(ConstSkillBar, ARepeatableSkillMayRepeat) {
    std::vector<unsigned> repeatable = FindSkills(SKILL_FLAG_REPEATABLE, SKILL_FLAG_ONE_PER_BAR | SKILL_FLAG_THREE_PER_BAR, 48, 1);
    ASSERT_EQ(1u, repeatable.size());
    u32 bar[SKILL_BAR_SLOTS] = { repeatable[0], 0, 0, repeatable[0], 0, 0, 0, 0 };
    EXPECT_EQ(0, ConstSkillGetBarConflicts(repeatable[0], 5, bar));
}

TEST_F(ConstSkillBar, AtMostOneOfTheOnePerBarSkillsButTheTargetSlotIsReplaced) {
    std::vector<unsigned> one = FindSkills(SKILL_FLAG_ONE_PER_BAR, SKILL_FLAG_REPEATABLE | SKILL_FLAG_THREE_PER_BAR, 48, 3);
    ASSERT_EQ(3u, one.size());
    u32 bar[SKILL_BAR_SLOTS] = { plain[0], one[1], plain[1], plain[2], one[2], plain[3], plain[4], plain[5] };
    EXPECT_EQ(0x12, ConstSkillGetBarConflicts(one[0], 0, bar));
    // The skill in the target slot is replaced, so it does not count.
    EXPECT_EQ(0x10, ConstSkillGetBarConflicts(one[0], 1, bar));
}

TEST_F(ConstSkillBar, TheThirdOfThreeThreePerBarSkillsFromSlotSevenDownIsReported) {
    std::vector<unsigned> three = FindSkills(SKILL_FLAG_THREE_PER_BAR, SKILL_FLAG_REPEATABLE | SKILL_FLAG_ONE_PER_BAR, 48, 4);
    ASSERT_EQ(4u, three.size());
    // Three others in slots 6, 4 and 1; the target slot 3 holds a plain skill.
    u32 bar[SKILL_BAR_SLOTS] = { plain[0], three[3], plain[1], plain[2], three[2], plain[3], three[1], plain[4] };
    EXPECT_EQ(0x02, ConstSkillGetBarConflicts(three[0], 3, bar));
    // Two others leave room.
    bar[1] = plain[5];
    EXPECT_EQ(0, ConstSkillGetBarConflicts(three[0], 3, bar));
    // One of three in the target slot is replaced, so it does not count.
    bar[1] = three[3];
    EXPECT_EQ(0, ConstSkillGetBarConflicts(three[0], 4, bar));
}

TEST_F(ConstSkillBar, TypesFiveAndSixExcludeEachOtherEvenInTheTargetSlot) {
    std::vector<unsigned> five = FindSkills(0, kBarFlags, SKILL_TYPE_EXCLUSIVE_A, 2);
    std::vector<unsigned> six  = FindSkills(0, kBarFlags, SKILL_TYPE_EXCLUSIVE_B, 2);
    ASSERT_EQ(2u, five.size());
    ASSERT_EQ(2u, six.size());
    u32 bar[SKILL_BAR_SLOTS] = { plain[0], plain[1], six[0], plain[2], plain[3], plain[4], plain[5], six[1] };
    EXPECT_EQ(0x84, ConstSkillGetBarConflicts(five[0], 2, bar));
    // And the other way round: a type-6 skill against a type-5 one.
    bar[0] = five[1];
    bar[7] = plain[6];
    EXPECT_EQ(0x01, ConstSkillGetBarConflicts(six[1], 3, bar));
    // Two skills of one type do not exclude each other.
    u32 fives[SKILL_BAR_SLOTS] = { five[1], plain[0], plain[1], plain[2], plain[3], plain[4], plain[5], plain[6] };
    EXPECT_EQ(0, ConstSkillGetBarConflicts(five[0], 3, fives));
}

TEST_F(ConstSkillBar, SkillIdsPastTheTableAreFatal) {
    u32 bar[SKILL_BAR_SLOTS] = { 0, 0, 0, 0, 0, 0, 0, SKILLS };
    EXPECT_ASSERTION(ConstSkillGetBarConflicts(plain[0], 0, bar), "hotkeySkills[hotkey] < arrsize(s_skill)");
    bar[7] = 0;
    EXPECT_ASSERTION(ConstSkillGetBarConflicts(SKILLS, 0, bar), "skill < arrsize(s_skill)");
}

}  // namespace
