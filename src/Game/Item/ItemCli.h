// ItemCli: the item client: the table of item types, the items the server announced and the inventories that hold them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Agent/Agent.h"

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

// Empties the context between game sessions: inventories, bags, items and
// their timers go; the book texts stay.
void ItemCliReset ();

//============================================================================
// Items
//============================================================================
// An index into the item table; 0 is no item.
typedef u32 ItemId;

#define ITEM_TYPE_BAG        3
#define ITEM_TYPE_COMPONENT  8
#define ITEM_TYPE_BOOK       43
#define ITEM_FORMULAS        1498       // formula: none
#define ITEM_ELEMENTS        41         // element: none
#define ITEM_BOOKS           33         // book index: none
#define ITEM_PROFESSION_NONE 11
#define ITEM_EQUIP_SLOTS     9
#define ITEM_EQUIP_SET_MASK  0xFu

// Server item flags the client reads.
#define ITEM_FLAG_COMPOSITE     0x00000004u
#define ITEM_FLAG_LOOT_DEF      0x00000040u
#define ITEM_FLAG_NOT_PLAIN     0x00000080u
#define ITEM_FLAG_TWO_HANDED    0x00200000u
#define ITEM_FLAG_PVP           0x10000000u
#define ITEM_FLAG_DESC_NOTE     0x40000000u

// Internal flags.
#define ITEM_FLAG_INTERNAL_ASSIGNED    0x1u
#define ITEM_FLAG_INTERNAL_DETAIL_HIGH 0x2u
#define ITEM_FLAG_INTERNAL_INVENTORY   0x4u

// What windows, the agent view and the composite read of an item.
struct ItemData {
    u32       fileId;           // model file, or composite id with ITEM_FLAG_COMPOSITE
    u8        type;             // 0..ITEM_TYPES - 1
    u8        attrByte;         // the composite's dye byte
    u16       attrWord;         // the composite's colour word
    u32       amount;           // shown as the count of type-20 items
    u32       flags;            // the server's
    u32       defId;            // a loot definition id with ITEM_FLAG_LOOT_DEF
    wchar_t * descText;         // cached texts of the name builder (coded)
    wchar_t * encName;          // the server's encoded name: the builder's input
    wchar_t * nameText;
    wchar_t * singleText;
    u32       internalFlags;
    u32       nameParam;        // survives redefinition
    u16       formula;          // ITEM_FORMULAS: none
    u8        formulaCount;
    u16       quantity;
    u8        setMask;          // bit s: in weapon set s
    u8        profession;       // ITEM_PROFESSION_NONE: none
    u8        slot;             // index in its container bag
};

// Queries of items. An id not in the table is a fatal assertion unless said
// otherwise; "detail-high" ones assert that the item's details arrived.
bool             ItemCliExists (ItemId id);          // no assertion
const ItemData * ItemCliGetData (ItemId id);
unsigned         ItemCliGetQuantity (ItemId id);
unsigned         ItemCliGetFormula (ItemId id);
unsigned         ItemCliGetFormulaCount (ItemId id);
unsigned         ItemCliGetProfession (ItemId id);   // detail-high
unsigned         ItemCliGetWeaponSetMask (ItemId id);
unsigned         ItemCliGetBagSlot (ItemId id);
bool             ItemCliIsInInventory (ItemId id);
bool             ItemCliIsCustomized (ItemId id);    // detail-high
bool             ItemCliIsPlain (ItemId id);
// 1 and *out = the definition id for a detail-high item (without, or for the
// loot form with, ITEM_FLAG_LOOT_DEF); else 0 and *out = 0; unknown ids give 0.
bool             ItemCliGetDefId (ItemId id, u32 * out);
bool             ItemCliGetLootDefId (ItemId id, u32 * out);
u32              ItemCliGetEquipSlotMask (ItemId id);            // detail-high
unsigned         ItemCliGetTypeEquipSlot (unsigned type);
bool             ItemCliIsHighDetailUsable (ItemId id);          // detail-high
unsigned         ItemCliGetUpgradeTargetType (ItemId id);        // detail-high
unsigned         ItemCliGetElement (ItemId id);                  // detail-high
// Temporary: the element's name (ConstItemGetElement asserts on an element past its table).
const wchar_t *  ItemCliGetElementText (unsigned element);
// The index of a PvP item's record (modifier 630), 0 for an item that is none.
unsigned         ItemCliGetPvpItemIndex (ItemId id);             // detail-high
unsigned         ItemCliGetMod587 (ItemId id);                   // detail-high
unsigned         ItemCliGetComponents (ItemId id, u32 * out);    // detail-high
unsigned         ItemCliGetMod598 (ItemId id);                   // detail-high
unsigned         ItemCliGetUpgradeValue (ItemId id);             // detail-high
unsigned         ItemCliGetUnlockValue (ItemId id);              // detail-high
unsigned         ItemCliGetBookIndex (ItemId id);                // detail-high
unsigned         ItemCliGetBookValue (ItemId id);                // detail-high
// The four coded texts of the item's book at the column: 1 when the book
// and the column have arrived; else out is zeroed and the result is 0. The
// texts live in the book table.
bool             ItemCliGetBookPage (ItemId id, unsigned column, const wchar_t * out[4]);   // detail-high
bool             ItemCliIsComponentCompatible (ItemId base, ItemId component);
// For a bag item in use: its bag slot and item count; else 21 and 0.
void             ItemCliGetBagInfo (ItemId id, unsigned * outSlot, unsigned * outCount);
unsigned         ItemCliGetBagKind (ItemId id);
// 0 when none or when the id is unknown (no assertion).
u32              ItemCliGetInventoryOfItem (ItemId id);
unsigned         ItemCliGetEquippedSlot (ItemId id);
ItemId           ItemCliAgentGetItemId (AgentId agent);
bool             ItemCliIsEquipSetIndex (u32 value);

// Texts (coded strings) of detail-high items; they live until the next name request.
const wchar_t *  ItemCliGetName (ItemId id, u32 flags, u32 count);
const wchar_t *  ItemCliBuildDescription (ItemId id, u32 flags, u32 extra);
void             ItemCliGetDescription (ItemId id, u32 flags, u32 count, u32 extra, const wchar_t ** outName,
                                        const wchar_t ** outDesc);
void             ItemCliGetDescriptionBasic (ItemId id, u32 flags, u32 count, const wchar_t ** outName,
                                             const wchar_t ** outDesc);
const wchar_t *  ItemCliFormatThousands (u32 amount, bool flag);

//============================================================================
// Inventories
//============================================================================
#define ITEM_BAG_SLOTS              21
#define ITEM_BAG_SLOT_BASIC_FIRST   0
#define ITEM_BAG_SLOT_BASIC_LAST    4
#define ITEM_BAG_SLOT_NONE          21
#define ITEM_PLAYER_EQUIP_SETS      4
#define ITEM_EQUIP_SPEC_ENTRIES     7
#define ITEM_EQUIP_SPEC_UNLOCKS     3

// The equipment list of an inventory (message 348).
struct ItemEquipSpec {
    u32 count;
    struct Entry {
        u32 slot;
        u32 pvpItemIndex;
        u32 unlockCount;
        u32 unlockIds[ITEM_EQUIP_SPEC_UNLOCKS];
        u32 extra;
    } entries[ITEM_EQUIP_SPEC_ENTRIES];
    u32 state;      // 1: arrived
};
static_assert(sizeof(ItemEquipSpec) == 204);

// The player's own inventory (each asserts that there is one, except the first).
bool     ItemCliHasInventory ();
u32      ItemCliGetInventoryId ();
u32      ItemCliGetGold ();
u32      ItemCliGetGoldStorage ();
unsigned ItemCliGetStorageBagCount ();
unsigned ItemCliGetActiveEquipSet ();
u32      ItemCliGetBagId (int bagSlot);             // -1 gives 0
unsigned ItemCliGetBagItemCount (int bagSlot);
ItemId   ItemCliGetBagItemId (int bagSlot);
unsigned ItemCliGetBagSize (int bagSlot);
// Sets *items to the bag's size and fills it with the ids per slot (0 for
// empty slots) when the slot holds a bag; else leaves it untouched.
void     ItemCliBagGetItems (int bagSlot, TArray<ItemId> * items);
void     ItemCliGetEquipSet (unsigned set, ItemId out[2]);
ItemId   ItemCliFindNextItem (u32 key, ItemId prevItem);

// Any inventory by id.
ItemId   ItemCliGetEquipped (u32 inventoryId, unsigned slot, bool * outActive);
void     ItemCliListInventoryItems (u32 inventoryId, unsigned max, ItemId * outIds, unsigned * outCount);
void     ItemCliRequestInventoryList (u32 inventoryId);
bool     ItemCliIsInventoryListReady (u32 inventoryId);
bool     ItemCliGetInventoryList (u32 inventoryId, ItemEquipSpec * dest);

//============================================================================
// Archive files of items
//============================================================================
// Requests the files the table does not know yet; with notification on, the
// item is told (0x10000107 {item}) when they have arrived.
void ItemCliFileTableAdd (ItemId item, unsigned count, const u32 * fileIds);
void ItemCliRequestCompositeFiles (u32 compositeId);
// The mission client turns notification on once its map has loaded.
void ItemCliEnableFileNotify ();

//============================================================================
// Loot assignment
//============================================================================
// The loot item belongs to the player for the seconds given; false, after
// one Error line, when the item or the time is refused.
bool ItemCliAssign (ItemId item, u32 assignee, float seconds);
void ItemCliEndAssignment (ItemId item);

//============================================================================
// PvP items and unlocks
//============================================================================
// Name and description (coded, temporary) of a PvP item or unlock.
void ItemCliPvpItemGetText (unsigned index, u32 flags, const wchar_t ** outName, const wchar_t ** outDesc);
void ItemCliPvpUnlockGetText (unsigned index, u32 flags, unsigned codeCount, const u32 * code,
                              const wchar_t ** outName, const wchar_t ** outDesc);
// The attribute (CHAR_ATTRIBS: none) and value a PvP item requires; 1 when
// the item names its requirement outright.
bool ItemCliPvpItemGetRequirement (unsigned index, u32 * outAttribute, u32 * outValue);

//============================================================================
// Item commands
//
// Each checks what the client knows (a failed check is a fatal assertion:
// the windows offer only what is possible) and sends one message; nothing
// changes until the server answers. A bag slot of -1 means any.
//============================================================================
void ItemCliSendItemCommand101 (ItemId item);
void ItemCliSendItemCommand102 (ItemId source, ItemId target, u32 page);
// Bag slot -1 or ITEM_BAG_SLOT_NONE sends bag 0; an empty bag slot sends nothing.
void ItemCliMoveItem (ItemId item, u32 page, int bagSlot, u32 slot);
void ItemCliDestroyItem (ItemId item);
void ItemCliDyeItem (ItemId target, unsigned count, const ItemId * dyes);
void ItemCliEquipBag (ItemId item, int bagSlot);
void ItemCliApplyItemTo (ItemId source, ItemId target);
void ItemCliUseSkillTome (ItemId item, u32 skill);
void ItemCliUseItem (ItemId item);
// Splitting a stack: false, sending nothing, when no bag has room, the bag
// slot is empty, the item would stay where it is or the stack is too small.
bool ItemCliSendItemCommand117 (ItemId item, u32 quantity, int bagSlot, u32 slot);
// Moving a whole stack, with the same refusals but the size.
bool ItemCliSendItemCommand114 (ItemId item, int bagSlot, u32 slot);
bool ItemCliSendItemCommand115 (u32 kind);
void ItemCliSendItemCommand116 (int bagSlot, int value);
void ItemCliMoveToInventory (u32 inventory, ItemId source, ItemId target);
void ItemCliSendCommand120 ();
void ItemCliSendCommand121 ();
void ItemCliSendCommand122 ();
void ItemCliSendItemCommand123 (u32 value);
// The requested new amounts carried and in storage.
void ItemCliTransferGold (u32 gold, u32 storageGold);
void ItemCliMoveBag (ItemId item, int bagSlot, u32 value);
void ItemCliSendItemCommand126 (ItemId item);
void ItemCliApplyUpgrade (u32 choice, ItemId upgradeItem);
void ItemCliSendToInventory (u32 inventory, ItemId item);
void ItemCliSendCommand129 ();
void ItemCliSendCommand130 ();
void ItemCliSetEquipColor (u32 equipSlot, u32 color);
// Equipment slot ITEM_EQUIP_SLOTS puts the piece into the inventory.
void ItemCliCreatePvpItem (u32 inventory, u32 pvpItemIndex, unsigned unlockCount, const u32 * unlockIds, u32 extra,
                           u32 equipSlot, u32 value);
