// ItemCli: the item client's table of item types.
#include "Game/Item/ItemCli.h"

ItemType ItemTypeTable[ITEM_TYPES];

//============================================================================
// Start-up
//============================================================================
void ItemTypeTableInitDefaults () {
    for (unsigned type = 0; type < ITEM_TYPES; ++type)
        ItemTypeTable[type] = { ITEM_SLOT_NONE, ITEM_TEXT_NONE, 0, 0 };
}

// {slot, name text id, flags, tested flags}; types 3, 14 and 23 keep the defaults.
void ItemTypeTableInitValues () {
    ItemTypeTable[0] = { 2, 37284, 0x2, 0 };
    ItemTypeTable[1] = { 0, 100298, 0, 0x400 };
    ItemTypeTable[2] = { 0, 37285, 0x2000000, 0x1e9 };
    ItemTypeTable[4] = { 5, 37287, 0x2, 0x182 };
    ItemTypeTable[5] = { 0, 37288, 0x2200000, 0x1e9 };
    ItemTypeTable[6] = { 0, 100298, 0x800, 0x400 };
    ItemTypeTable[7] = { 2, 37289, 0x2, 0x182 };
    ItemTypeTable[8] = { 9, 37290, 0x1000000, 0 };
    ItemTypeTable[9] = { 9, 37291, 0x1080000, 0 };
    ItemTypeTable[10] = { 9, 37292, 0x1080000, 0 };
    ItemTypeTable[11] = { 9, 37293, 0x80000, 0 };
    ItemTypeTable[12] = { 1, 37294, 0, 0x351 };
    ItemTypeTable[13] = { 6, 37295, 0x2, 0x182 };
    ItemTypeTable[15] = { 0, 37297, 0x2200000, 0x1e9 };
    ItemTypeTable[16] = { 4, 37308, 0x2, 0x182 };
    ItemTypeTable[17] = { 9, 37309, 0, 0 };
    ItemTypeTable[18] = { 9, 37310, 0x1080000, 0 };
    ItemTypeTable[19] = { 3, 37311, 0x2, 0x182 };
    ItemTypeTable[20] = { 9, 37312, 0x80000, 0 };
    ItemTypeTable[21] = { 9, 37313, 0, 0 };
    ItemTypeTable[22] = { 0, 37314, 0x2000000, 0x365 };
    ItemTypeTable[24] = { 1, 37316, 0, 0x351 };
    ItemTypeTable[25] = { 2, 100298, 0, 0x400 };
    ItemTypeTable[26] = { 0, 37317, 0x2200000, 0x1e5 };
    ItemTypeTable[27] = { 0, 37318, 0x2000000, 0x1e9 };
    ItemTypeTable[28] = { 0, 37319, 0, 0x400 };
    ItemTypeTable[29] = { 9, 37320, 0x1000000, 0 };
    ItemTypeTable[30] = { 9, 37322, 0x80000, 0 };
    ItemTypeTable[31] = { 9, 37379, 0x1080000, 0 };
    ItemTypeTable[32] = { 0, 37380, 0x2200000, 0x1e9 };
    ItemTypeTable[33] = { 9, 100298, 0x1000000, 0 };
    ItemTypeTable[34] = { 9, 37381, 0x1000000, 0 };
    ItemTypeTable[35] = { 0, 37382, 0x2200000, 0x1e9 };
    ItemTypeTable[36] = { 0, 37383, 0x2000000, 0x1e9 };
    ItemTypeTable[37] = { 9, 37395, 0, 0x400 };
    ItemTypeTable[38] = { 9, 37384, 0, 0x400 };
    ItemTypeTable[39] = { 9, 37403, 0, 0x400 };
    ItemTypeTable[40] = { 9, 37397, 0, 0x400 };
    ItemTypeTable[41] = { 9, 56061, 0, 0x400 };
    ItemTypeTable[42] = { 0, 57908, 0, 0x400 };
    ItemTypeTable[43] = { 9, 69414, 0x1000000, 0 };
    ItemTypeTable[44] = { 7, 89031, 0x2, 0x2 };
    ItemTypeTable[45] = { 8, 89032, 0x2, 0x2 };
}

//============================================================================
// Reading
//============================================================================
unsigned ItemTypeGetEquipSlot (unsigned type) {
    return type < ITEM_TYPES ? ItemTypeTable[type].slot : ITEM_SLOT_NONE;
}

u32 ItemTypeGetEquipSlotMask (unsigned type) {
    unsigned slot = ItemTypeGetEquipSlot(type);
    return slot < ITEM_SLOT_NONE ? (u32)1 << slot : 0;
}

unsigned ItemTypeGetNameText (unsigned type) {
    return type < ITEM_TYPES ? ItemTypeTable[type].nameTextId : ITEM_TEXT_NONE;
}

bool ItemTypeTestFlag (unsigned type, u32 flag) {
    return type < ITEM_TYPES && (ItemTypeTable[type].testFlags & flag) != 0;
}
