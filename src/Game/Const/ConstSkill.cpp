// ConstSkill: the skill table, energy costs, skill value interpolation and the skill bar's rules.
#include "Game/Const/ConstSkillInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>
#include <stddef.h>

static_assert(offsetof(ConstSkill, kind) == 12 && offsetof(ConstSkill, flags) == 16, "skill record layout");
static_assert(offsetof(ConstSkill, profession) == 40 && offsetof(ConstSkill, pvpSkill) == 44, "skill record layout");
static_assert(offsetof(ConstSkill, templateFlag) == 51 && offsetof(ConstSkill, energyIndex) == 53,
              "skill record layout");
static_assert(offsetof(ConstSkill, adrenaline) == 56 && offsetof(ConstSkill, time) == 60, "skill record layout");
static_assert(offsetof(ConstSkill, valueAt0) == 92 && offsetof(ConstSkill, effects) == 116, "skill record layout");
static_assert(offsetof(ConstSkill, iconFiles) == 140 && offsetof(ConstSkill, nameText) == 152,
              "skill record layout");
static_assert(offsetof(ConstSkill, descText) == 160, "skill record layout");

// The records are game data (generated source).
static const auto & s_skill = g_constSkills;

static const u32 s_energyTable[SKILL_ENERGY_COSTS] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 25, 40, 60, 90, 135, 200, 0xFFFFFFFF,
};

const ConstSkill * ConstSkillGet (unsigned index) {
    ASSERT(index < arrsize(s_skill));
    return &s_skill[index];
}

const u32 * ConstSkillGetEnergy (unsigned index) {
    ASSERT(index < arrsize(s_energyTable));
    return &s_energyTable[index];
}

u32 ConstSkillInterpolate (u32 level, i32 valueAt0, i32 valueAt15) {
    // The product wraps in 32 bits as the tables' values were tuned with,
    // and the quotient is rounded through single precision.
    i32   product  = (i32)(((u32)valueAt15 - (u32)valueAt0) * level);
    float quotient = (float)((double)(float)product / 15.0);
    i64   result   = (i64)valueAt0 + (i64)llroundf(quotient);
    if (result < 0)
        return 0;
    return (u32)result;
}

u8 ConstSkillGetBarConflicts (unsigned skill, unsigned slot, const u32 hotkeySkills[SKILL_BAR_SLOTS]) {
    ASSERT(skill < arrsize(s_skill));
    ASSERT(hotkeySkills);
    const ConstSkill & placed = s_skill[skill];
    unsigned           mask   = 0;
    unsigned           count  = 0;
    for (unsigned hotkey = SKILL_BAR_SLOTS; hotkey-- > 0;) {
        ASSERT(hotkeySkills[hotkey] < arrsize(s_skill));
        const ConstSkill & other = s_skill[hotkeySkills[hotkey]];
        if (hotkeySkills[hotkey] == skill && !(placed.flags & SKILL_FLAG_REPEATABLE)) {
            mask |= 1u << hotkey;
            continue;
        }
        if ((placed.flags & other.flags & SKILL_FLAG_ONE_PER_BAR) && hotkey != slot) {
            mask |= 1u << hotkey;
            continue;
        }
        if ((placed.flags & other.flags & SKILL_FLAG_THREE_PER_BAR) && hotkey != slot) {
            if (++count >= 3) {
                mask |= 1u << hotkey;
                continue;
            }
        }
        if ((placed.type == SKILL_TYPE_EXCLUSIVE_A && other.type == SKILL_TYPE_EXCLUSIVE_B) ||
            (placed.type == SKILL_TYPE_EXCLUSIVE_B && other.type == SKILL_TYPE_EXCLUSIVE_A))
            mask |= 1u << hotkey;
    }
    return (u8)mask;
}

unsigned ConstSkillKindTest (u32 kind) {
    return kind == 3 || kind == 15 || kind == 16 || kind == 20;
}

unsigned ConstMissionIsSkillPresetMap (u32 mapId) {
    return mapId == 796 || (mapId >= 823 && mapId <= 836);
}
