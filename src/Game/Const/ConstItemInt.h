// ConstItemInt: the item and effect tables' own declarations: the game data their generated source holds.
#pragma once

#include "Game/Const/ConstEffect.h"
#include "Game/Const/ConstInt.h"
#include "Game/Const/ConstItem.h"

// The costume tables have a column for professions 0..9 only.
#define COSTUME_COLUMNS 10

struct ConstCostumeBody {
    u32 aura;                                       // COSTUME_AURA_NONE: none
    u32 parts[COSTUME_COLUMNS][COSTUME_BODY_PARTS]; // composite ids
};

struct ConstCostumeHat {
    u32 aura;
    u32 parts[COSTUME_COLUMNS];
};

#define GUILD_EMBLEMS       174
#define GUILD_VALID_EMBLEMS 172     // the emblems a guild may choose: the first ones

// From the generated source (ConstItemData.cpp).
extern const ConstItemBook      g_constItemBooks[ITEM_BOOKS];
extern const ConstDyeRecord     g_constItemMaterialColors[ITEM_MATERIALS][ITEM_COLORS];
extern const u32                g_constItemAttributeTexts[ITEM_ATTRIBUTES];
extern const u32                g_constItemDescriptionTexts[ITEM_DESCRIPTIONS];
extern const ConstItemElement   g_constItemElements[ITEM_ELEMENTS];
extern const ConstItemFormula   g_constItemFormulas[ITEM_FORMULAS];
extern const u32                g_constStarterItems[MISSION_CHAPTER_COUNT][ITEM_STARTER_TYPES][CHAR_PROFESSIONS];
extern const u32                g_constStarterSeconds[MISSION_CHAPTER_COUNT][ITEM_STARTER_TYPES][CHAR_PROFESSIONS];
extern const ConstItemPvpItem   g_constPvpItems[ITEM_PVP_ITEM_COUNT];
extern const ConstItemPvpUnlock g_constPvpUnlocks[ITEM_PVP_UNLOCK_COUNT];
extern const ConstCostumeBody   g_constCostumeBodies[COSTUME_BODY_COUNT];
extern const ConstCostumeHat    g_constCostumeHats[COSTUME_HAT_COUNT];
extern const ConstStoreEntry    g_constStore[CONST_STORE_ENTRIES];
extern const u32                g_constGuildEmblems[GUILD_EMBLEMS];
extern const ConstCredits       g_constCredits[CONST_CREDITS];
extern const ConstEffect        g_constEffects[CONST_EFFECTS];
extern const ConstAura          g_constAuras[CONST_AURAS];
extern const ConstStreakClass   g_constStreakClasses[CONST_STREAK_CLASSES];
extern const u32                g_constMusicIds[CONST_MUSIC_STATES];

// Start-up step of the store's ordered index.
void ConstStoreBuildIndex ();
