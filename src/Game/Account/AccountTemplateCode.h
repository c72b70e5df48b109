// AccountTemplateCode: skill and equipment templates and their text codes, the short texts players paste into chat and keep in files.
#pragma once

#include "Base/Rtl/Types.h"

// The two kinds of template.
#define ACCOUNT_TEMPLATE_TYPE_SKILL 0
#define ACCOUNT_TEMPLATE_TYPE_EQUIP 1
#define ACCOUNT_TEMPLATE_TYPES      2

#define ACCOUNT_TEMPLATE_ATTRIBS        12
#define ACCOUNT_TEMPLATE_SKILLS         8
#define ACCOUNT_TEMPLATE_EQUIP_ITEMS    7
#define ACCOUNT_TEMPLATE_EQUIP_UPGRADES 3

// Characters a code buffer holds: the longest code the encoders write (an
// equipment template of seven items with three upgrades each, 56 characters)
// and its terminator.
#define ACCOUNT_TEMPLATE_CODE_CHARS 64

// The error word of the decoders (shared with the template files).
#define ACCOUNT_TEMPLATE_ERROR_INVALID_DATA 0
#define ACCOUNT_TEMPLATE_ERROR_NONE         3

// A skill build: two professions, attribute points and the eight skills of a bar.
struct AccountTemplateSkillData {
    u32 profPrimary;                           // 1..10; 0 none
    u32 profSecondary;                         // 0..10
    u32 attribCount;                           // 0..11
    u32 attrib[ACCOUNT_TEMPLATE_ATTRIBS];      // attribute ids, below CHAR_ATTRIBS
    u32 attribValue[ACCOUNT_TEMPLATE_ATTRIBS]; // points, 0..12
    u32 skill[ACCOUNT_TEMPLATE_SKILLS];        // skill of each hot key, 0 empty
};
static_assert(sizeof(AccountTemplateSkillData) == 35 * 4, "a skill template is 35 words");

struct AccountTemplateEquipItem {
    u32 equipSlot;                               // 0..7
    u32 pvpItem;                                 // below ITEM_PVP_ITEM_COUNT
    u32 upgradeCount;                            // 0..3
    u32 unlock[ACCOUNT_TEMPLATE_EQUIP_UPGRADES]; // below ITEM_PVP_UNLOCK_COUNT; the first upgradeCount count
    u32 color;                                   // 0 or 2..13
};
static_assert(sizeof(AccountTemplateEquipItem) == 7 * 4, "an equipment template item is 7 words");

// A set of PvP equipment.
struct AccountTemplateEquipData {
    u32                      itemCount; // 0..7
    AccountTemplateEquipItem item[ACCOUNT_TEMPLATE_EQUIP_ITEMS];
};
static_assert(sizeof(AccountTemplateEquipData) == 50 * 4, "an equipment template is 50 words");

// The code of the data, terminated, into code (chars >= ACCOUNT_TEMPLATE_CODE_CHARS).
// Data out of its bounds is fatal.
void AccountCliTemplateEncodeSkills (const AccountTemplateSkillData * skillData, wchar_t * code, unsigned chars);
void AccountCliTemplateEncodeEquipment (const AccountTemplateEquipData * equipData, wchar_t * code, unsigned chars);

// 1 and the data when code holds a valid code of the kind, *error left at
// ACCOUNT_TEMPLATE_ERROR_NONE; otherwise 0, the data zeroed and *error
// ACCOUNT_TEMPLATE_ERROR_INVALID_DATA. The code ends at the first character
// outside its alphabet, so a blank or a bracket after it does no harm.
unsigned AccountCliTemplateDecodeSkills (const wchar_t * code, AccountTemplateSkillData * skillData, unsigned * error);
unsigned AccountCliTemplateDecodeEquipment (const wchar_t * code, AccountTemplateEquipData * equipData,
                                            unsigned * error);

// 1 when the build has a secondary profession that one of its attributes or skills belongs to.
unsigned AccountCliTemplateUsesSecondary (const AccountTemplateSkillData * data);
// Drops a secondary profession that nothing of the build uses.
void AccountCliTemplateClearUnusedSecondary (AccountTemplateSkillData * data);
