// ConstItem: the item, PvP item, costume, store, guild, account-page, licence and credits tables, each reached only through its accessors.
#pragma once

#include "Game/Const/Const.h"

//============================================================================
// Items
//============================================================================
#define ITEM_BOOKS          33      // as a book index: none
#define ITEM_MATERIALS      50
#define ITEM_COLORS         14
#define ITEM_ELEMENTS       41      // as an element: none
#define ITEM_FORMULAS       1498    // as a formula: none
#define ITEM_ATTRIBUTES     559
#define ITEM_DESCRIPTIONS   356
#define ITEM_STARTER_TYPES  6

// One page of a book.
struct ConstItemBookPage {
    i32 itemKey;                    // -1: none
    u32 column;                     // 0..3
    u32 flags;
    u32 fileId;                     // 0: none
};

struct ConstItemBook {
    u32                       book;         // = its index; ITEM_BOOKS in an empty row
    u32                       kind;         // 0..4
    u32                       flags;        // 0..3
    u32                       titleText;    // TEXTSTRS: none
    u32                       fileId;       // 0: none
    const ConstItemBookPage * pageFirst;
    const ConstItemBookPage * pageEnd;      // one past the last page
};
// Fatal at ITEM_BOOKS or above.
const ConstItemBook * ConstItemGetBook (unsigned book);

// The five-byte dye record of a colour on a material.
struct ConstDyeRecord {
    u8 b[5];
};
static_assert(sizeof(ConstDyeRecord) == 5, "dye records are packed material-major, five bytes each");
const ConstDyeRecord * ConstItemGetMaterialColor (unsigned color, unsigned material);

u32 ConstItemGetColorText (unsigned color);             // asserts "color < ITEM_COLORS"
u32 ConstItemGetAttributeText (unsigned attribute);     // asserts "attribute < ITEM_ATTRIBUTES"
u32 ConstItemGetDescriptionText (unsigned description); // asserts "description < ITEM_DESCRIPTIONS"

#define ITEM_ELEMENT_FLAG_HIDDEN 0x2u

struct ConstItemElement {
    u32 nameText;
    u32 flags;                      // ITEM_ELEMENT_FLAG_*
    u32 displayPosition;            // ITEM_ELEMENTS: not shown
};
const ConstItemElement * ConstItemGetElement (unsigned element);

#define ITEM_FORMULA_MATERIALS 4

struct ConstItemFormulaMaterial {
    u32 element;
    u32 amount;
    u32 reserved[2];
};

struct ConstItemFormula {
    u32                              result;
    u32                              gold;
    u32                              skillPoints;
    u32                              materialCount;     // at most ITEM_FORMULA_MATERIALS
    const ConstItemFormulaMaterial * materials;
};
const ConstItemFormula * ConstItemGetFormula (unsigned formula);

// The starter item of a chapter (1..MISSION_CHAPTER_COUNT), profession and
// starter type; 0 for none. *second (when not null) receives the item's
// second value.
u32 ConstItemGetStarterItem (unsigned chapter, unsigned profession, unsigned type, u32 * second);

//============================================================================
// PvP items and unlocks
//============================================================================
#define ITEM_PVP_ITEM_COUNT     340
#define ITEM_PVP_UNLOCK_COUNT   390
#define ITEM_PVP_PROFESSION_ANY 11

struct ConstItemPvpItem {
    u32         valid;              // 0: no item
    u32         nameText;
    u32         itemType;           // ITEM_TYPES (46) in entry 0
    u32         fileId;
    u32         profession;         // ITEM_PVP_PROFESSION_ANY: any
    u32         color;
    u32         itemFlags;
    u32         codeCount;
    const u32 * code;               // codeCount modifier words
};
// Fatal at ITEM_PVP_ITEM_COUNT or above.
const ConstItemPvpItem * ConstItemPvpGetItem (unsigned index);

struct ConstItemPvpUnlock {
    u32         valid;              // 0: the record that stands for no upgrade
    u32         nameText;
    u32         itemType;
    u32         fileId;
    u32         upgradeMask;
    u32         flags;              // bit 0: left out of the lists
    u32         profession;         // ITEM_PVP_PROFESSION_ANY: any
    u32         sortWord;
    u32         valueCount;         // default values of the unlock
    const u32 * values;
};
// Fatal at ITEM_PVP_UNLOCK_COUNT or above.
const ConstItemPvpUnlock * ConstItemPvpGetUnlock (unsigned unlockIndex);

//============================================================================
// Costumes
//============================================================================
#define COSTUME_BODY_COUNT  23      // sets 1..23
#define COSTUME_HAT_COUNT   59      // sets 1..59
#define COSTUME_BODY_PARTS  4
#define COSTUME_AURA_NONE   44

// Sets are numbered from 1; fatal outside. Every accessor also takes a
// profession below CHAR_PROFESSIONS; profession 10 has no column of its own
// and reads as none (part 0, no set found).
u32      ConstCostumeBodyGetAura (unsigned set);
u32      ConstCostumeHatGetAura (unsigned set);
u32      ConstCostumeBodyGetPart (unsigned set, unsigned slot, unsigned profession);
u32      ConstCostumeHatGetPart (unsigned set, unsigned profession);
// The first set whose part (body: in slot 3) for the profession is key; 0 if none.
unsigned ConstCostumeBodyFind (u32 key, unsigned profession);
unsigned ConstCostumeGetForProfession (u32 key, unsigned profession);

//============================================================================
// Store
//============================================================================
#define CONST_STORE_ENTRIES 100
#define CONST_STORE_FILES   4

struct ConstStoreEntry {
    u32 index;                      // = its position
    u8  category;                   // 0 or 1
    u8  number;                     // 1, 4, 8, 26 or 250
    u8  pad[2];
    u32 languageVariant;            // 0: every language; else ConstStoreGetLanguageVariant's value
    u32 nameText;
    u32 nameText2;
    u32 small;                      // 0..3
    u32 descText;
    u32 files[CONST_STORE_FILES];   // 0: none
};
static_assert(sizeof(ConstStoreEntry) == 44, "a store record is eleven words");

// Fatal at CONST_STORE_ENTRIES or above.
const ConstStoreEntry * ConstStoreGet (unsigned index);

// One run of equal category of the ordered store index, both ends inclusive.
struct ConstStoreRun {
    const ConstStoreEntry * const * first;
    const ConstStoreEntry * const * last;
};
// Runs in ascending category; fatal at the number of runs or above. Needs the
// start-up tables (ConstStartupInit).
ConstStoreRun ConstStoreGetCategory (unsigned category);
// The variant of the entries a language sees; kind 2 splits by language.
u32 ConstStoreGetLanguageVariant (unsigned kind, unsigned language);

//============================================================================
// Guild
//============================================================================
#define GUILD_SERVICES 15

void ConstGuildGetServiceCost (unsigned service, u32 * gold, u32 * second);
unsigned ConstGuildGetEmblemCount ();
unsigned ConstGuildGetValidEmblemCount ();
// Out of range: the first entry.
u32 ConstGuildGetEmblemFileId (unsigned index);

struct ConstGuildPattern {
    u32 baseFileId;
    u32 shadingFileId;
};
unsigned ConstGuildGetPatternCount ();
const ConstGuildPattern * ConstGuildGetPatternFileIds (unsigned index);
unsigned ConstGuildGetOverlayCount ();
u32 ConstGuildGetPatternOverlayFileId (unsigned index);

//============================================================================
// Account pages: countries, states, licence texts, credits
//============================================================================
#define CONST_COUNTRIES 196
#define CONST_STATES    61

// Null at the count or above.
const char * ConstCountryGetCode (unsigned index);
const u32 *  ConstCountryGetName (unsigned index);
const char * ConstStateGetCode (unsigned index);
const u32 *  ConstStateGetName (unsigned index);

#define CONST_EULA_TERRITORIES 7
#define CONST_EULA_LANGUAGES   11

struct ConstEula {
    u32              territory;     // = its index
    u32              version;
    ConstArchivePath files[CONST_EULA_LANGUAGES];   // one per program language
};
const ConstEula * ConstEulaGet (unsigned index);

#define CONST_CREDITS 209

struct ConstCredits {
    u32 category;                   // 2, 3 or 4
    u32 headingText;                // TEXTSTRS: empty
    u32 titleText;
    u32 namesText;
    u32 columnNamesText;
};
// The next record of the category, null after its last; *cursor starts at 0.
const ConstCredits * ConstCreditsEnum (unsigned category, unsigned * cursor);
