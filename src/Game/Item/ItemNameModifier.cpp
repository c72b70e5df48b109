// ItemNameModifier: the item-name builder's modifier words: requirements and conditions, upgrade naming
// and the effect lines. The words come from the server: each is checked against the tables it reads
// before it adds anything.
#include "Game/Item/ItemNameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Item/ItemCli.h"

// The sizes of the character text tables the words index (ConstChar).
#define ITEM_NAME_CHAR_KINDS      12
#define ITEM_NAME_CHAR_DAMAGES    14    // = ITEM_NAME_DAMAGE_NONE
#define ITEM_NAME_CHAR_CONDITIONS 9     // and 9 is no condition in the words
#define ITEM_NAME_CONDITION_NONE  9

// The usage and property texts that modifiers 606, 609, 611 and 615 index.
static const u32 s_textList[] = {
    TEXTSTRS, 2444, 2445, 2446, 2448, 2449, 2450, 2447, 74690, 74699, TEXTSTRS, 84431, 84432, 69416, 69417, 69418,
    69419, 69420,
};

// The rank a skill line or an attribute suffix names, 1..3.
static const u32 s_levelText[] = { TEXTSTRS, 2394, 2395, 2396 };

// The attributes whose damage lines and requirements stand for a group.
struct AttribGroup {
    u32 attrib;
    u32 members[6];             // zero-terminated after the first
    u32 count;
};
static const AttribGroup s_attribGroup[] = {
    { 45, { 16, 0, 6, 12, 36 }, 5 }, { 46, { 0, 1, 2, 3 }, 4 },      { 47, { 6, 4, 5, 7 }, 4 },
    { 48, { 12, 8, 9, 10, 11 }, 5 }, { 49, { 16, 13, 14, 15 }, 4 },  { 50, { 32, 33, 34, 36 }, 4 },
};

static const char * const s_badName[ITEM_NAME_BADS] = {
    "attribute", "character kind", "item colour", "damage type", "condition", "skill", "item attribute",
    "item description", "text list entry", "suffix attribute", "base name",
};

namespace {

struct Word {
    u32 word;
    u32 id;         // bits 20..29
    u32 a1;         // bits 8..17
    u32 a2;         // bits 0..7
    u32 a18;        // bits 0..17
};

}  // namespace

static Word ItemNameDecode (u32 word) {
    return { word, (word >> 20) & 0x3FF, (word >> 8) & 0x3FF, word & 0xFF, word & 0x3FFFF };
}

static i32 ItemNameSigned10 (u32 a1) {
    return (a1 & 0x200) ? (i32)a1 - 0x400 : (i32)a1;
}

static i32 ItemNameSigned18 (u32 a18) {
    return (a18 & 0x20000) ? (i32)a18 - 0x40000 : (i32)a18;
}

static u32 ItemNameSuffixAttribText (u32 attrib) {
    switch (attrib) {
        case 0:  return 79276;
        case 6:  return 79277;
        case 12: return 79279;
        case 16: return 79278;
        case 17: return 79280;
        case 23: return 79281;
        case 35: return 79282;
        case 36: return 79283;
        case 40: return 79284;
        case 44: return 79285;
        default: return TEXTSTRS;
    }
}

static const AttribGroup * ItemNameFindGroup (u32 attrib) {
    for (const AttribGroup & group : s_attribGroup) {
        if (group.attrib == attrib)
            return &group;
    }
    return nullptr;
}

// True when a word after position i of the whole code has the id.
static bool ItemNameLaterWordHas (const u32 * code, unsigned codeCount, unsigned i, u32 id) {
    for (unsigned j = i + 1; j < codeCount; ++j) {
        if ((code[j] >> 30) != 3 && ((code[j] >> 20) & 0x3FF) == id)
            return true;
    }
    return false;
}

void ItemNameReportBadWord (ItemNameBuilder * builder, u32 word, EItemNameBad bad) {
    ASSERT(bad < ITEM_NAME_BADS);
    if (builder->loggedKinds & (1u << bad))
        return;
    builder->loggedKinds |= 1u << bad;
    if (bad == ITEM_NAME_BAD_BASE_NAME) {
        LogPrint(LOG_ERROR, "ItemNameBuild: the base name leaves no room for the name's formats; string 0 stands for it");
        return;
    }
    LogPrint(LOG_ERROR, "ItemNameBuild: modifier %u (word 0x%08x) names an unknown %s; it adds nothing",
             (word >> 20) & 0x3FF, word, s_badName[bad]);
}

//============================================================================
// Checks
//============================================================================
// What the word would read beyond its table, ITEM_NAME_BADS when nothing.
static EItemNameBad ItemNameCheckWord (const ItemNameBuilder * builder, const Word & w, u32 lookBack, u32 prevId) {
    const EItemNameBad ok = ITEM_NAME_BADS;
    switch (w.id) {
        case 1:
        case 14:
        case 542:
        case 543:
        case 577:
        case 644:
            return w.a1 < CHAR_ATTRIBS ? ok : ITEM_NAME_BAD_ATTRIB;
        case 545:
        case 569:
            return w.a2 < CHAR_ATTRIBS ? ok : ITEM_NAME_BAD_ATTRIB;
        case 8:
        case 532:
            return w.a1 < ITEM_NAME_CHAR_KINDS ? ok : ITEM_NAME_BAD_KIND;
        case 546:
        case 548:
            if ((lookBack & ITEM_NAME_LOOK_SUFFIX) && prevId == 8 && builder->pendingValue >= ITEM_NAME_CHAR_KINDS)
                return ITEM_NAME_BAD_KIND;
            return ok;
        case 529:
        case 587:
            return w.a1 < ITEM_NAME_CHAR_DAMAGES ? ok : ITEM_NAME_BAD_DAMAGE;
        case 629:
        case 646:
            return w.a2 < ITEM_NAME_CHAR_DAMAGES ? ok : ITEM_NAME_BAD_DAMAGE;
        case 589:
            return w.a1 < ITEM_COLORS ? ok : ITEM_NAME_BAD_COLOR;
        case 631:
            if (w.a1 == ITEM_NAME_CONDITION_NONE || w.a2 == ITEM_NAME_CONDITION_NONE)
                return ok;
            return w.a1 < ITEM_NAME_CHAR_CONDITIONS && w.a2 < ITEM_NAME_CHAR_CONDITIONS ? ok : ITEM_NAME_BAD_CONDITION;
        case 645:
            return w.a1 <= ITEM_NAME_CONDITION_NONE ? ok : ITEM_NAME_BAD_CONDITION;
        case 578:
            if (w.a18 >= SKILLS)
                return ITEM_NAME_BAD_SKILL;
            return builder->pendingAttrib < CHAR_ATTRIBS ? ok : ITEM_NAME_BAD_ATTRIB;
        case 582:
        case 583:
        case 600:
            return w.a18 < SKILLS ? ok : ITEM_NAME_BAD_SKILL;
        case 601:
            return builder->pendingValue < SKILLS ? ok : ITEM_NAME_BAD_SKILL;
        case 638:
            return (w.word & 0xFFFF) < SKILLS ? ok : ITEM_NAME_BAD_SKILL;
        case 7:
            if (builder->flags & ITEM_NAME_BUILD_NO_UPGRADE_NAME)
                return ok;
            [[fallthrough]];
        case 595:
            return ((w.word >> 1) & 0xFFFF) < ITEM_ATTRIBUTES ? ok : ITEM_NAME_BAD_ITEM_ATTRIB;
        case 632:
            return w.a18 < ITEM_DESCRIPTIONS ? ok : ITEM_NAME_BAD_DESCRIPTION;
        case 606:
            return w.a1 + 3 < arrsize(s_textList) ? ok : ITEM_NAME_BAD_TEXT_LIST;
        case 609:
            return w.a1 + 13 < arrsize(s_textList) ? ok : ITEM_NAME_BAD_TEXT_LIST;
        case 611:
            return w.a1 < arrsize(s_textList) ? ok : ITEM_NAME_BAD_TEXT_LIST;
        case 615:
            return w.a2 + 2 < arrsize(s_textList) ? ok : ITEM_NAME_BAD_TEXT_LIST;
        case 650:
            if (w.a1 >= CHAR_ATTRIBS)
                return ITEM_NAME_BAD_ATTRIB;
            if ((lookBack & ITEM_NAME_LOOK_SUFFIX) && ItemNameSuffixAttribText(w.a1) == TEXTSTRS)
                return ITEM_NAME_BAD_SUFFIX_ATTRIB;
            return ok;
        default:
            return ok;
    }
}

//============================================================================
// Lines
//============================================================================
// F {10: V, 1: N} on the current line, in the block and colour given.
static void ItemNameAddValue (ItemNameBuilder * builder, u32 block, u32 color, u32 format, u32 valueText, u32 number) {
    TextAppendParams(ItemNameLine(builder, block, color), format, TEXT_PARAM_CODED1,
                     ItemNameRef(builder, 0, valueText), TEXT_PARAM_NUM1, number, 0);
}

// The usual effect line: the effects block in the item's rarity colour.
static void ItemNameAddEffect (ItemNameBuilder * builder, u32 format, u32 valueText, u32 number) {
    ItemNameAddValue(builder, ITEM_NAME_BLOCK_EFFECTS, ITEM_NAME_COLOR_RARITY, format, valueText, number);
}

// A signed number: format for a value of 0 or more, negFormat with the magnitude for a negative one.
static void ItemNameAddSigned (ItemNameBuilder * builder, u32 block, u32 color, u32 format, u32 negFormat,
                               u32 valueText, i32 number) {
    if (number >= 0)
        ItemNameAddValue(builder, block, color, format, valueText, (u32)number);
    else
        ItemNameAddValue(builder, block, color, negFormat, valueText, 0u - (u32)number);
}

static void ItemNameAddCond (ItemNameBuilder * builder, u32 textId) {
    TextAppend(ItemNameCondition(builder), textId);
}

static void ItemNameAddCondNumber (ItemNameBuilder * builder, u32 textId, u32 number) {
    TextAppendParams(ItemNameCondition(builder), textId, TEXT_PARAM_NUM1, number, 0);
}

static void ItemNameAddCondText (ItemNameBuilder * builder, u32 textId, u32 valueText) {
    TextAppendParams(ItemNameCondition(builder), textId, TEXT_PARAM_CODED1, ItemNameRef(builder, 1, valueText), 0);
}

static void ItemNameAddCondValue (ItemNameBuilder * builder, u32 textId, u32 valueText, u32 number) {
    TextAppendParams(ItemNameCondition(builder), textId, TEXT_PARAM_CODED1, ItemNameRef(builder, 1, valueText),
                     TEXT_PARAM_NUM1, number, 0);
}

// The requirement of the item's attribute; an item that names none asks for nothing.
static void ItemNameAddAttribRestrict (ItemNameBuilder * builder) {
    if (builder->m_attribRestrict >= CHAR_ATTRIBS)
        return;
    ItemNameAddCondValue(builder, 2473, ConstAttribGetNameText(builder->m_attribRestrict), builder->requireValue);
    builder->flags |= ITEM_NAME_BUILD_REQUIREMENT;
}

// The suffix text 8 {10: X}, X the name text, wrapped with its rank when the rank is 1..3.
static void ItemNameOfferRankedSuffix (ItemNameBuilder * builder, u32 nameText, u32 rank, bool withFrame) {
    const wchar_t * name = ItemNameRef(builder, 0, nameText);
    if (rank >= 1 && rank <= 3) {
        name = TextBuildIntoParams(&builder->scratch, 2443, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED1 + 1,
                                   ItemNameRef(builder, 1, s_levelText[rank]), 0);
    }
    if (withFrame) {
        TextBuffer * target = name == builder->scratch.Data() ? &builder->nested[1] : &builder->scratch;
        name = TextBuildIntoParams(target, 8, TEXT_PARAM_CODED1, name, 0);
    }
    ItemNameOfferSuffix(builder, name);
}

static void ItemNameAddSkillLine (ItemNameBuilder * builder, u32 skill, u32 level, u32 lookBack) {
    const ConstSkill * record = ConstSkillGet(skill);
    if (lookBack & ITEM_NAME_LOOK_SUFFIX)
        ItemNameOfferRankedSuffix(builder, record->nameText, level, false);
    if (record->flags & SKILL_FLAG_ITEM_COND_1)
        ItemNameAddCond(builder, 2481);
    if (record->flags & SKILL_FLAG_ITEM_COND_2)
        ItemNameAddCond(builder, 2482);
    u32 value = ConstSkillInterpolate((level ? 15 * level - 14 : 1) >> 1, record->valueAt0, record->valueAt15);
    TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_EFFECTS, ITEM_NAME_COLOR_RARITY), record->descText,
                     TEXT_PARAM_NUM1, value, 0);
}

// One finished line F {10: V, 1: N}, after its condition (TEXTSTRS: none).
static void ItemNameAddFinishedLine (ItemNameBuilder * builder, u32 format, u32 valueText, u32 number, u32 cond) {
    if (cond != TEXTSTRS)
        ItemNameAddCond(builder, cond);
    ItemNameAddEffect(builder, format, valueText, number);
    ItemNameFlushLine(builder);
}

// A value that grows with the item: one line for the types that show one
// stage, three lines for the others.
static void ItemNameAddTripleLine (ItemNameBuilder * builder, u32 format, u32 valueText, u32 n) {
    switch (builder->itemType) {
        case 4:
        case 13:
        case 16: ItemNameAddFinishedLine(builder, format, valueText, n, TEXTSTRS); break;
        case 7:  ItemNameAddFinishedLine(builder, format, valueText, 3 * n, TEXTSTRS); break;
        case 19: ItemNameAddFinishedLine(builder, format, valueText, 2 * n, TEXTSTRS); break;
        default:
            ItemNameAddFinishedLine(builder, format, valueText, 3 * n, 51815);
            ItemNameAddFinishedLine(builder, format, valueText, 2 * n, 51816);
            ItemNameAddFinishedLine(builder, format, valueText, n, 51817);
            break;
    }
}

// One line of 2436 {10: text 2372, 1: number} for each value of a
// zero-terminated list, each with the condition C {1: value} (C {10: V,
// 1: value} when V is a text).
static void ItemNameAddListLines (ItemNameBuilder * builder, u32 cond, u32 condText, const u32 * values, u32 number) {
    for (; *values; ++values) {
        if (condText == TEXTSTRS)
            ItemNameAddCondNumber(builder, cond, *values);
        else
            ItemNameAddCondValue(builder, cond, condText, *values);
        ItemNameAddEffect(builder, 2436, 2372, number);
        ItemNameFlushLine(builder);
    }
}

// The damage range in the header, of the item's damage type when it has one.
static void ItemNameAddDamageRange (ItemNameBuilder * builder, u32 low, u32 high) {
    if (builder->damageType == ITEM_NAME_DAMAGE_NONE) {
        TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_HEADER, ITEM_NAME_COLOR_BASIC), 2440, TEXT_PARAM_CODED1,
                         ItemNameRef(builder, 0, 2382), TEXT_PARAM_NUM1, low, TEXT_PARAM_NUM1 + 1, high, 0);
    }
    else {
        u32 color = (builder->flags & ITEM_NAME_BUILD_DAMAGE_PREFIX) ? ITEM_NAME_COLOR_RARITY : ITEM_NAME_COLOR_BASIC;
        TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_HEADER, color), 2441, TEXT_PARAM_CODED1,
                         ItemNameRef(builder, 0, 2382), TEXT_PARAM_CODED1 + 1,
                         ItemNameRef(builder, 1, ConstCharGetDamageText(builder->damageType)), TEXT_PARAM_NUM1, low,
                         TEXT_PARAM_NUM1 + 1, high, 0);
    }
}

static void ItemNameAddDamageLine (ItemNameBuilder * builder, u32 low, u32 high, u32 requirementAttrib) {
    ItemNameAddDamageRange(builder, low, high);
    if (requirementAttrib < CHAR_ATTRIBS) {
        ItemNameAddCondValue(builder, 2473, ConstAttribGetNameText(requirementAttrib), builder->requireValue);
        builder->flags |= ITEM_NAME_BUILD_REQUIREMENT;
    }
    ItemNameFlushLine(builder);
}

//============================================================================
// Upgrade naming
//============================================================================
static u32 ItemNameApplyUpgradeName (ItemNameBuilder * builder, u32 word) {
    u32 text = ConstItemGetAttributeText((word >> 1) & 0xFFFF);
    if (word & 0x20000) {
        if (!(builder->flags & ITEM_NAME_BUILD_UPGRADE_CUSTOM)) {
            builder->customName = text;
            if (builder->itemType != 8 && text != TEXTSTRS) {
                TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_EFFECTS, ITEM_NAME_COLOR_RARITY), 56261,
                                 TEXT_PARAM_CODED1, ItemNameRef(builder, 0, text), 0);
            }
            builder->flags |= ITEM_NAME_BUILD_UPGRADE_CUSTOM;
        }
        return ITEM_NAME_LOOK_CUSTOM;
    }
    if (word & 0x1) {
        if (!(builder->flags & ITEM_NAME_BUILD_UPGRADE_SUFFIX)) {
            if (text != TEXTSTRS)
                ItemNameOfferSuffix(builder, ItemNameRef(builder, 0, text));
            builder->flags |= ITEM_NAME_BUILD_UPGRADE_SUFFIX;
        }
        return ITEM_NAME_LOOK_SUFFIX;
    }
    if (!(builder->flags & ITEM_NAME_BUILD_UPGRADE_PREFIX)) {
        if (text != TEXTSTRS)
            ItemNameOfferPrefix(builder, ItemNameRef(builder, 0, text));
        builder->flags |= ITEM_NAME_BUILD_UPGRADE_PREFIX;
    }
    return ITEM_NAME_LOOK_PREFIX;
}

//============================================================================
// Words
//============================================================================
// Requirement and condition words: they add to the conditions of the group's line.
static void ItemNameApplyCondition (ItemNameBuilder * builder, const Word & w, u32 wordClass) {
    switch (w.id) {
        case 1:
        case 14:
            ItemNameAddCondValue(builder, w.id == 1 ? 2473 : 2483, ConstAttribGetNameText(w.a1), w.a2);
            builder->flags |= ITEM_NAME_BUILD_REQUIREMENT;
            break;
        case 3:  ItemNameAddCond(builder, 2477); break;
        case 4:  ItemNameAddCond(builder, 2480); break;
        case 5:
            ItemNameAddCondText(builder, 2476, w.a1 < ITEM_NAME_CHAR_DAMAGES ? ConstCharGetDamageText(w.a1) : 3);
            break;
        case 6:
            if (wordClass == 2) {
                ItemNameAddCondValue(builder, 2473, 2390, w.a1);
                builder->flags |= ITEM_NAME_BUILD_REQUIREMENT;
            }
            else {
                ItemNameAddValue(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN, 2474, 2389, w.a1);
            }
            break;
        case 8:
            ItemNameAddCondText(builder, 2479, ConstCharGetKindText(w.a1));
            builder->pendingValue = w.a1;
            break;
        case 9:  ItemNameAddCond(builder, 2484); break;
        case 10: ItemNameAddCond(builder, 2496); break;
        case 11:
        case 20: {
            u32 typeText = ItemNameGetTypeText(w.a1);
            if (typeText == TEXTSTRS && w.id == 11)
                break;
            ItemNameAddCondText(builder, w.id == 11 ? 52124 : 52125, typeText);
            builder->flags |= ITEM_NAME_BUILD_REQUIREMENT;
            break;
        }
        case 12: ItemNameAddCond(builder, 2489); break;
        case 13: ItemNameAddCond(builder, 2495); break;
        case 15: ItemNameAddCondNumber(builder, 27726, w.a1); break;
        case 16: ItemNameAddCondNumber(builder, 31874, w.a1); break;
        case 17: ItemNameAddCond(builder, 2490); break;
        case 18: ItemNameAddCond(builder, 52062); break;
        case 19: ItemNameAddCond(builder, 52064); break;
        case 513:
            ItemNameAddCond(builder, 2484);
            ItemNameAddEffect(builder, 2430, 2372, w.a2);
            break;
    }
}

// An effect word; returns nothing a later word reads but the pending values.
static void ItemNameApplyEffect (ItemNameBuilder * builder, const Word & w, u32 lookBack, u32 prevId,
                                 const u32 * code, unsigned codeCount, unsigned at) {
    const u32 header = ITEM_NAME_BLOCK_HEADER;
    const u32 basic  = ITEM_NAME_COLOR_BASIC;
    const u32 rarity = ITEM_NAME_COLOR_RARITY;
    const u32 effect = ITEM_NAME_BLOCK_EFFECTS;
    i32       s1     = ItemNameSigned10(w.a1);
    switch (w.id) {
        case 514: ItemNameAddCond(builder, 2485); ItemNameAddEffect(builder, 2430, 2372, w.a2); break;
        case 515: ItemNameAddEffect(builder, 2431, 2374, 100 - w.a1); break;
        case 516: ItemNameAddEffect(builder, 2431, 2375, 100 - w.a1); break;
        case 517: ItemNameAddEffect(builder, 2431, 2379, w.a2); break;
        case 518: ItemNameAddEffect(builder, 2431, 2380, w.a2); break;
        case 519: ItemNameAddCondValue(builder, 2439, 2376, w.a1); ItemNameAddEffect(builder, 2430, 56143, w.a2); break;
        case 520: ItemNameAddCond(builder, 2487); ItemNameAddEffect(builder, 2430, 56143, w.a2); break;
        case 521: ItemNameAddCond(builder, 2488); ItemNameAddEffect(builder, 2430, 56143, w.a2); break;
        case 522: ItemNameAddCond(builder, 2490); ItemNameAddEffect(builder, 2430, 56143, w.a2); break;
        case 523: ItemNameAddEffect(builder, 2430, 2383, w.a2); break;
        case 524: ItemNameAddEffect(builder, 2430, 2385, w.a2); break;
        case 525: ItemNameAddEffect(builder, 2430, 2386, w.a2); break;
        case 526: ItemNameAddEffect(builder, 2430, 2387, w.a2); break;
        case 527: ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2372, s1); break;
        case 528: ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 529:
            ItemNameAddCondText(builder, 2476, ConstCharGetDamageText(w.a1));
            ItemNameAddEffect(builder, 2436, 2372, w.a2);
            break;
        case 530:
        case 531: ItemNameAddCond(builder, 2477); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 532:
            ItemNameAddCondText(builder, 2479, ConstCharGetKindText(w.a1));
            ItemNameAddEffect(builder, 2436, 2372, w.a2);
            break;
        case 533:
        case 534: ItemNameAddCond(builder, 2480); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 535: ItemNameAddCond(builder, 2484); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 536: ItemNameAddCond(builder, 2485); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 537: ItemNameAddCond(builder, 2487); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 540: ItemNameAddCond(builder, 2488); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 538: ItemNameAddCondValue(builder, 2492, 2386, w.a1); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 539: ItemNameAddCondValue(builder, 2491, 2386, w.a1); ItemNameAddEffect(builder, 2436, 2372, w.a2); break;
        case 541: ItemNameAddEffect(builder, 2437, 2374, w.a1); break;
        case 542:
        case 543: {
            u32 name = ConstAttribGetNameText(w.a1);
            if (lookBack & ITEM_NAME_LOOK_SUFFIX)
                ItemNameOfferRankedSuffix(builder, name, w.a2, true);
            ItemNameAddCond(builder, w.id == 542 ? 2482 : 2481);
            ItemNameAddEffect(builder, 2436, name, w.a2);
            break;
        }
        case 544: {
            ItemNameAddCondValue(builder, 2439, 2376, w.a1);
            TextAppendParams(ItemNameLine(builder, effect, rarity), 2432, TEXT_PARAM_CODED1,
                             ItemNameRef(builder, 0, 2375), 0);
            break;
        }
        case 545:
        case 569:
            ItemNameAddCondValue(builder, 2439, 2376, w.a1);
            TextAppendParams(ItemNameLine(builder, effect, rarity), 2433, TEXT_PARAM_CODED1,
                             ItemNameRef(builder, 0, w.id == 545 ? 2375 : 2392), TEXT_PARAM_CODED1 + 1,
                             ItemNameRef(builder, 1, ConstAttribGetNameText(w.a2)), 0);
            break;
        case 546:
        case 548:
            if ((lookBack & ITEM_NAME_LOOK_SUFFIX) && prevId == 8)
                ItemNameOfferSuffix(builder, ItemNameRef(builder, 0, ConstCharGetKindSlayingText(builder->pendingValue)));
            if (w.id == 546)
                ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2382, s1);
            else
                ItemNameAddSigned(builder, effect, rarity, 2437, 2431, 2382, s1);
            break;
        case 547: ItemNameAddEffect(builder, 2437, 2380, w.a2); break;
        case 549: ItemNameAddCond(builder, 2478); ItemNameAddEffect(builder, 2437, 2380, w.a2); break;
        case 550: ItemNameAddCond(builder, 2487); ItemNameAddEffect(builder, 2437, 2380, w.a2); break;
        case 553: ItemNameAddCond(builder, 2488); ItemNameAddEffect(builder, 2437, 2380, w.a2); break;
        case 554: ItemNameAddCond(builder, 2490); ItemNameAddEffect(builder, 2437, 2380, w.a2); break;
        case 551: ItemNameAddCondValue(builder, 2492, 2386, w.a1); ItemNameAddEffect(builder, 2437, 2380, w.a2); break;
        case 552: ItemNameAddCondValue(builder, 2491, 2386, w.a1); ItemNameAddEffect(builder, 2437, 2380, w.a2); break;
        case 555:
            TextAppendParams(ItemNameLine(builder, effect, rarity), 2466, TEXT_PARAM_NUM1, w.a2, 0);
            break;
        case 556:
            if (!ItemNameLaterWordHas(code, codeCount, at, 556))
                ItemNameAddSigned(builder, header, basic, 2436, 2430, 2071, s1);
            break;
        case 557: ItemNameAddEffect(builder, 2436, 2383, w.a2); break;
        case 558: ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2072, s1); break;
        case 559: ItemNameAddCond(builder, 2487); ItemNameAddEffect(builder, 2436, 2383, w.a2); break;
        case 562: ItemNameAddCond(builder, 2488); ItemNameAddEffect(builder, 2436, 2383, w.a2); break;
        case 560: ItemNameAddCondValue(builder, 2492, 2386, w.a1); ItemNameAddEffect(builder, 2436, 2383, w.a2); break;
        case 561: ItemNameAddCondValue(builder, 2491, 2386, w.a1); ItemNameAddEffect(builder, 2436, 2383, w.a2); break;
        case 563: ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2069, s1); break;
        case 565: ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2070, s1); break;
        case 564: ItemNameAddEffect(builder, 2436, 2386, w.a1); break;
        case 566: ItemNameAddCond(builder, 2487); ItemNameAddEffect(builder, 2436, 2386, w.a1); break;
        case 567: ItemNameAddCond(builder, 2488); ItemNameAddEffect(builder, 2436, 2386, w.a1); break;
        case 568: ItemNameAddCond(builder, 2490); ItemNameAddEffect(builder, 2436, 2386, w.a1); break;
        case 570: {
            ItemNameAddCondValue(builder, 2439, 2376, w.a1);
            TextBuffer * line = w.a2 == 1 ? ItemNameLine(builder, header, basic) : ItemNameLine(builder, effect, rarity);
            TextAppendParams(line, 2432, TEXT_PARAM_CODED1, ItemNameRef(builder, 0, 2392), 0);
            break;
        }
        case 571:
            ItemNameAddCondValue(builder, 2439, 2376, w.a2);
            TextAppend(ItemNameLine(builder, effect, rarity), 2465);
            break;
        case 572:
            if (!ItemNameLaterWordHas(code, codeCount, at, 572))
                ItemNameAddValue(builder, header, basic, 2438, 2372, w.a1);
            break;
        case 573:
            if (builder->value)
                ItemNameAddValue(builder, header, basic, 2438, 2372, w.a2 + (w.a1 - w.a2) * builder->value / 20);
            else
                TextAppendParams(ItemNameLine(builder, header, basic), 2440, TEXT_PARAM_CODED1,
                                 ItemNameRef(builder, 0, 2372), TEXT_PARAM_NUM1, w.a2, TEXT_PARAM_NUM1 + 1, w.a1, 0);
            ItemNameAddCond(builder, 51163);
            break;
        case 574: ItemNameAddEffect(builder, 2437, 2373, w.a2); break;
        case 575: ItemNameAddCondValue(builder, 2439, 2376, w.a1); ItemNameAddEffect(builder, 2437, 2373, w.a2); break;
        case 577: {
            u32 name = ConstAttribGetNameText(w.a1);
            if (lookBack & ITEM_NAME_LOOK_SUFFIX)
                ItemNameOfferSuffix(builder, ItemNameRef(builder, 0, name));
            ItemNameAddCondNumber(builder, 2497, w.a2);
            ItemNameAddEffect(builder, 2436, name, 1);
            break;
        }
        case 578: {
            u32 skillName = ConstSkillGet(w.a18)->nameText;
            if (lookBack & ITEM_NAME_LOOK_SUFFIX)
                ItemNameOfferRankedSuffix(builder, skillName, 0, true);
            ItemNameAddCondText(builder, 2494, skillName);
            ItemNameAddEffect(builder, 2436, ConstAttribGetNameText(builder->pendingAttrib), builder->pendingValue);
            break;
        }
        case 579:
            builder->pendingValue  = w.a2;
            builder->pendingAttrib = w.a1;
            break;
        case 580:
            TextAppendParams(ItemNameLine(builder, header, basic), 2464, TEXT_PARAM_NUM1, w.a1, 0);
            break;
        case 581: ItemNameAddValue(builder, effect, ITEM_NAME_COLOR_PLAIN, 2438, 2377, w.a18); break;
        case 582:
        case 583:
            ItemNameAddCond(builder, 2481);
            TextAppendParams(ItemNameLine(builder, effect, rarity), w.id == 582 ? 2468 : 2471, TEXT_PARAM_CODED1,
                             ItemNameRef(builder, 0, ConstSkillGet(w.a18)->nameText), 0);
            break;
        case 584:
            if (ItemNameLaterWordHas(code, codeCount, at, 584))
                break;
            // Only the last damage range of a code shows.
            ItemNameAddDamageRange(builder, w.a2, w.a1);
            builder->flags &= ~ITEM_NAME_BUILD_DAMAGE_PREFIX;
            break;
        case 585:
            if (w.a1 > 100)
                ItemNameAddValue(builder, effect, basic, 2437, 2380, w.a1 - 100);
            break;
        case 587:
            builder->damageType = w.a1;
            if (lookBack & ITEM_NAME_LOOK_PREFIX) {
                ItemNameOfferPrefix(builder, ItemNameRef(builder, 0, ConstCharGetDamagePrefixText(w.a1)));
                builder->flags |= ITEM_NAME_BUILD_DAMAGE_PREFIX;
            }
            if (builder->itemType == 8)
                TextAppendParams(ItemNameLine(builder, effect, rarity), 2443, TEXT_PARAM_CODED1,
                                 ItemNameRef(builder, 0, 2380), TEXT_PARAM_CODED1 + 1,
                                 ItemNameRef(builder, 1, ConstCharGetDamageText(w.a1)), 0);
            break;
        case 589: {
            if (!w.a1)
                break;
            u32 colorName = ConstItemGetColorText(w.a1);
            if (w.a1 == 1)
                TextAppendParams(ItemNameLine(builder, header, basic), 2442, TEXT_PARAM_CODED1,
                                 ItemNameRef(builder, 0, 2378), TEXT_PARAM_CODED1 + 1,
                                 ItemNameRef(builder, 1, colorName), 0);
            ItemNameOfferSuffix(builder, TextBuildIntoParams(&builder->scratch, 8, TEXT_PARAM_CODED1,
                                                             ItemNameRef(builder, 0, colorName), 0));
            builder->flags |= ITEM_NAME_BUILD_DYED;
            break;
        }
        case 593: ItemNameAddValue(builder, effect, rarity, 2438, 2384, w.a2); break;
        case 594: ItemNameAddValue(builder, effect, rarity, 2438, 2388, w.a1); break;
        case 596: ItemNameAddValue(builder, effect, rarity, 2439, 2391, w.a2); break;
        case 600:
            if (ItemNameLaterWordHas(code, codeCount, at, 601))
                builder->pendingValue = w.a18;
            else
                ItemNameAddSkillLine(builder, w.a18, 1, lookBack);
            break;
        case 601: ItemNameAddSkillLine(builder, builder->pendingValue, w.a18 + 1, lookBack); break;
        case 602:
            ItemNameAddCondValue(builder, 2439, 2376, w.a2);
            TextAppend(ItemNameLine(builder, effect, rarity), 2467);
            break;
        case 603: {
            const wchar_t * name = ItemNameRef(builder, 0, ItemTypeGetNameText(w.a1));
            if (builder->itemType == 8 && (builder->itemFlags & (1u << 26)))
                name = TextBuildIntoParams(&builder->nested[1], 56363, TEXT_PARAM_CODED1, name, 0);
            TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN), 37404,
                             TEXT_PARAM_CODED1, name, 0);
            break;
        }
        case 606:
            if ((builder->flags & ITEM_NAME_BUILD_USAGE) && s_textList[w.a1 + 3] != TEXTSTRS)
                TextAppend(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN), s_textList[w.a1 + 3]);
            break;
        case 607: TextAppend(ItemNameLine(builder, effect, rarity), 2470); break;
        case 608: TextAppend(ItemNameLine(builder, effect, rarity), 2469); break;
        case 609:
            if (builder->itemType == 5)
                TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN), 69415,
                                 TEXT_PARAM_CODED1, ItemNameRef(builder, 0, s_textList[w.a1 + 13]), 0);
            break;
        case 610: TextAppend(ItemNameLine(builder, effect, basic), 2505); break;
        case 611:
            if (s_textList[w.a1] != TEXTSTRS)
                TextAppend(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN), s_textList[w.a1]);
            break;
        case 613: ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2071, s1); break;
        case 615:
            if (s_textList[w.a2 + 2] != TEXTSTRS)
                TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, basic), s_textList[w.a2 + 2],
                                 TEXT_PARAM_NUM1, w.a1, 0);
            break;
        case 619: ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 56143, s1); break;
        case 620: ItemNameAddTripleLine(builder, 2436, 2383, w.a2); break;
        case 621: ItemNameAddTripleLine(builder, 2436, 2386, w.a1); break;
        case 622:
        case 623:
        case 626: {
            static const u32 s_odd[]   = { 1, 3, 5, 0 };
            static const u32 s_first[] = { 1, 2, 3, 0 };
            u32              cond      = w.id == 622 ? 27726 : w.id == 623 ? 31874 : 52063;
            ItemNameAddListLines(builder, cond, TEXTSTRS, w.id == 623 ? s_first : s_odd, w.a1);
            break;
        }
        case 624:
            for (u32 attrib = 8; attrib <= 11; ++attrib) {
                ItemNameAddCondValue(builder, 2473, ConstAttribGetNameText(attrib), w.a2);
                ItemNameAddEffect(builder, 2436, 2372, w.a1);
                ItemNameFlushLine(builder);
            }
            break;
        case 625: {
            static const u32 s_ranks[] = { 1, 2, 3, 4, 0 };
            ItemNameAddListLines(builder, 52126, ItemNameGetTypeText(w.a2), s_ranks, w.a1);
            break;
        }
        case 627: {
            static const u32 s_health[] = { 80, 60, 40, 20, 0 };
            ItemNameAddListLines(builder, 2491, 2386, s_health, w.a1);
            break;
        }
        case 628: ItemNameAddCond(builder, 53730); ItemNameAddEffect(builder, 2436, 2372, w.a1); break;
        case 629:
        case 646: ItemNameAddTripleLine(builder, 53729, ConstCharGetDamageText(w.a2), w.a1); break;
        case 631:
            if (w.a1 == ITEM_NAME_CONDITION_NONE || w.a2 == ITEM_NAME_CONDITION_NONE)
                break;
            ItemNameAddCond(builder, 2482);
            TextAppendParams(ItemNameLine(builder, effect, rarity), 2471, TEXT_PARAM_CODED1,
                             ItemNameRef(builder, 0, ConstCharGetConditionText(w.a2)), 0);
            ItemNameFlushLine(builder);
            ItemNameAddCond(builder, 2482);
            TextAppendParams(ItemNameLine(builder, effect, rarity), 2471, TEXT_PARAM_CODED1,
                             ItemNameRef(builder, 0, ConstCharGetConditionText(w.a1)), 0);
            break;
        case 632:
            TextAppend(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN),
                       ConstItemGetDescriptionText(w.a18));
            break;
        case 634: {
            const AttribGroup * group = ItemNameFindGroup(builder->m_attribRestrict);
            if (!group) {
                ItemNameAddDamageLine(builder, w.a2, w.a1, builder->m_attribRestrict);
            }
            else {
                for (u32 i = 0; i < group->count; ++i)
                    ItemNameAddDamageLine(builder, w.a2, w.a1, group->members[i]);
            }
            builder->flags &= ~ITEM_NAME_BUILD_DAMAGE_PREFIX;
            break;
        }
        case 635:
            ItemNameAddValue(builder, header, basic, 2438, 2372, w.a1);
            ItemNameAddAttribRestrict(builder);
            break;
        case 636: {
            const AttribGroup * group = builder->m_attribRestrict == 45 ? ItemNameFindGroup(45) : nullptr;
            if (!group) {
                ItemNameAddSigned(builder, header, basic, 2436, 2430, 2071, s1);
                ItemNameAddAttribRestrict(builder);
                break;
            }
            for (u32 i = 0; i < group->count; ++i) {
                ItemNameAddSigned(builder, header, basic, 2436, 2430, 2071, s1);
                ItemNameAddCondValue(builder, 2473, ConstAttribGetNameText(group->members[i]), builder->requireValue);
                builder->flags |= ITEM_NAME_BUILD_REQUIREMENT;
                ItemNameFlushLine(builder);
            }
            break;
        }
        case 637:
            ItemNameAddSigned(builder, header, basic, 2436, 2430, 2069, s1);
            ItemNameAddAttribRestrict(builder);
            break;
        case 638: ItemNameAddSkillLine(builder, w.word & 0xFFFF, ((w.word >> 16) & 3) + 1, lookBack); break;
        case 639: ItemNameAddEffect(builder, 2430, 56143, w.a1); break;
        case 640:
        case 642: {
            u32 what = w.id == 640 ? 2375 : 2392;
            ItemNameAddCondValue(builder, 2439, 2376, w.a1);
            if (builder->m_attribRestrict >= CHAR_ATTRIBS)
                TextAppendParams(ItemNameLine(builder, effect, rarity), 56260, TEXT_PARAM_CODED1,
                                 ItemNameRef(builder, 0, what), 0);
            else
                TextAppendParams(ItemNameLine(builder, effect, rarity), 2433, TEXT_PARAM_CODED1,
                                 ItemNameRef(builder, 0, what), TEXT_PARAM_CODED1 + 1,
                                 ItemNameRef(builder, 1, ConstAttribGetNameText(builder->m_attribRestrict)), 0);
            break;
        }
        case 641:
            ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2372, s1);
            ItemNameAddAttribRestrict(builder);
            break;
        case 643: {
            u32 name = builder->m_attribRestrict >= CHAR_ATTRIBS ? 56454 : ConstAttribGetNameText(builder->m_attribRestrict);
            ItemNameAddCondValue(builder, 2439, 2376, w.a1);
            ItemNameAddEffect(builder, 2436, name, 1);
            break;
        }
        case 644:
            if (ItemNameLaterWordHas(code, codeCount, at, 542))
                break;
            ItemNameAddCond(builder, 2481);
            ItemNameAddEffect(builder, 2436, ConstAttribGetNameText(w.a1), w.a2);
            break;
        case 645:
            if (w.a1 == ITEM_NAME_CONDITION_NONE)
                break;
            ItemNameAddCond(builder, 2481);
            TextAppendParams(ItemNameLine(builder, effect, rarity), 2471, TEXT_PARAM_CODED1,
                             ItemNameRef(builder, 0, ConstCharGetConditionText(w.a1)), 0);
            break;
        case 649: ItemNameAddSigned(builder, effect, rarity, 2436, 2430, 2069, ItemNameSigned18(w.a18)); break;
        case 650:
            if (lookBack & ITEM_NAME_LOOK_SUFFIX)
                ItemNameOfferSuffix(builder, ItemNameRef(builder, 0, ItemNameSuffixAttribText(w.a1)));
            ItemNameAddCond(builder, 79272);
            ItemNameAddValue(builder, effect, rarity, 2438, ConstAttribGetNameText(w.a1), w.a2);
            break;
    }
}

void ItemNameApplyModifiers (ItemNameBuilder * builder, const u32 * code, unsigned codeCount, unsigned first,
                             unsigned end) {
    ASSERT(first <= end && end <= codeCount);
    u32  lookBack = 0;
    bool skipNext = false;
    for (unsigned i = first; i < end; ++i) {
        u32 word = code[i];
        if ((word >> 30) == 3 || (word & 0x40000))
            continue;
        u32 state = lookBack;
        lookBack  = 0;
        if (skipNext) {
            skipNext = false;
            continue;
        }
        Word w      = ItemNameDecode(word);
        u32  prevId = i > first ? (code[i - 1] >> 20) & 0x3FF : 0x400;
        EItemNameBad bad = ItemNameCheckWord(builder, w, state, prevId);
        if (bad != ITEM_NAME_BADS) {
            ItemNameReportBadWord(builder, word, bad);
            continue;
        }
        if (w.id == 0 || (w.id > 20 && w.id < 513) || w.id > 650)
            continue;
        if (w.id == 7 || w.id == 595) {
            if (w.id == 7 && (builder->flags & ITEM_NAME_BUILD_NO_UPGRADE_NAME))
                skipNext = true;
            else
                lookBack = ItemNameApplyUpgradeName(builder, word);
        }
        else if (w.id <= 20 || w.id == 513) {
            ItemNameApplyCondition(builder, w, word >> 30);
        }
        else {
            ItemNameApplyEffect(builder, w, state, prevId, code, codeCount, i);
        }
    }
    ItemNameFlushLine(builder);
}
