// ItemCli: the item client: the table of item types and what it tells of each type.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Item types
//============================================================================
#define ITEM_TYPES 46

// The equipment slot of a type that is not equipped.
#define ITEM_SLOT_NONE 9
// The name text id of a type without a name.
#define ITEM_TEXT_NONE 100298

struct ItemType {
    u32 slot;           // equipment slot 0..8, ITEM_SLOT_NONE when not equipped
    u32 nameTextId;     // ITEM_TEXT_NONE for none
    u32 flags;
    u32 testFlags;      // the bits ItemTypeTestFlag reads
};

// Indexed by type; filled by the start-up table before main, first with
// defaults, later with the types' own values.
extern ItemType ItemTypeTable[ITEM_TYPES];

void ItemTypeTableInitDefaults ();
void ItemTypeTableInitValues ();

// Types come from server data, so a type of ITEM_TYPES or more is answered,
// not asserted on: no slot, no slot bit, no name, no flag.
unsigned ItemTypeGetEquipSlot (unsigned type);
// 1 << slot, 0 for ITEM_SLOT_NONE.
u32      ItemTypeGetEquipSlotMask (unsigned type);
unsigned ItemTypeGetNameText (unsigned type);
bool     ItemTypeTestFlag (unsigned type, u32 flag);

//============================================================================
// The context
//============================================================================
// Registers the create and destroy procedures of the item client's context
// (the property slot PROP_SLOT_ITEM); run once by the start-up table before main.
void ItemCliRegister ();
