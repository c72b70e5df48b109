// ConstSkill: the skill table, the energy costs, the interpolation of skill values over an attribute
// level, the rules of the eight-slot skill bar, and the maps whose skill bars are preset.
#pragma once

#include "Base/Rtl/Types.h"

// Skill ids are indexes; 0 is the empty skill and SKILLS is used for no skill.
#define SKILLS              3436
#define SKILL_ENERGY_COSTS  19
#define SKILL_BAR_SLOTS     8

// Skill flags.
#define SKILL_FLAG_ONE_PER_BAR      0x000004u   // at most one such skill on a bar
#define SKILL_FLAG_REPEATABLE       0x000010u   // the same skill may sit in several slots
#define SKILL_FLAG_ITEM_COND_1      0x010000u   // the item-name builder adds its condition 2481
#define SKILL_FLAG_ITEM_COND_2      0x020000u   // the item-name builder adds its condition 2482
#define SKILL_FLAG_THREE_PER_BAR    0x080000u   // at most three such skills on a bar
#define SKILL_FLAG_NO_PVP_VARIANT   0x400000u   // not replaced by its PvP variant
#define SKILL_FLAG_NO_STOP          0x800000u   // used from the bar without stopping the character

// The skill types that exclude each other on a bar.
#define SKILL_TYPE_EXCLUSIVE_A  5
#define SKILL_TYPE_EXCLUSIVE_B  6

#define SKILL_EFFECT_NONE   2077

// One record of 164 bytes. The fields named content* are game content data
// read by windows of their own; they keep their positions and pass through.
struct ConstSkill {
    u32   skillId;              // = its index
    u32   content4;
    u8    campaign;             // 0..5
    u8    content9[3];
    u32   kind;                 // 0 and 17 cannot be used from the bar; see ConstSkillKindTest
    u32   flags;                // SKILL_FLAG_*
    u8    content20[20];
    u8    profession;           // 0..10
    u8    attribute;            // 0..50; CHAR_ATTRIBS for none
    u8    type;                 // 48 for most skills
    u8    content43;
    u32   pvpSkill;             // the skill's PvP variant; SKILLS for none
    u8    content48;
    u8    mapRestricted;        // non-zero: restricted by map rules
    u8    content50;
    u8    templateFlag;         // 0..3; only 1 may appear in a template code or a skill search
    u8    content52;
    u8    energyIndex;          // into the energy costs
    u8    content54[2];
    u16   adrenaline;           // 0 for none
    u16   content58;
    float time;                 // seconds
    u8    content64[28];
    i32   valueAt0;             // the skill value at attribute level 0
    i32   valueAt15;            // and at level 15
    u8    content100[16];
    u32   effects[6];           // SKILL_EFFECT_NONE for none; 0 and 1 play when the skill is activated
    u32   iconFiles[3];         // archive file ids of the icon variants
    u32   nameText;
    u32   content156;
    u32   descText;             // takes the interpolated value as number parameter 1
};
static_assert(sizeof(ConstSkill) == 164, "skill records are 164 bytes");

// Fatal at SKILLS or above: callers holding ids from the server check them first.
const ConstSkill * ConstSkillGet (unsigned skill);
// Fatal at SKILL_ENERGY_COSTS or above.
const u32 *        ConstSkillGetEnergy (unsigned index);

// The value at an attribute level between the values at levels 0 and 15,
// rounded to nearest with halves away from zero; levels above 15
// extrapolate; never negative.
u32 ConstSkillInterpolate (u32 level, i32 valueAt0, i32 valueAt15);

// Bit k set for each hot key k of the bar that conflicts with placing skill
// in slot. Fatal for a skill id of SKILLS or above anywhere.
u8 ConstSkillGetBarConflicts (unsigned skill, unsigned slot, const u32 hotkeySkills[SKILL_BAR_SLOTS]);

// 1 for the skill kinds used from the bar without stopping the character.
unsigned ConstSkillKindTest (u32 kind);

// 1 for the maps whose skill bars take preset skills from the preferences.
unsigned ConstMissionIsSkillPresetMap (u32 mapId);
