// ItemCliItem: the item records: definition, details, names and descriptions, destruction, and the queries of items.
#include "Game/Item/ItemCliInt.h"
#include "Game/Item/ItemCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstItem.h"

#include <string.h>

using namespace ItemClient;

#define UI_MSG_ITEM_CHANGED 0x10000106u    // {item}

// Modifier ids with a meaning of their own.
#define MOD_SOUND_SET      587
#define MOD_COMPONENTS     590
#define MOD_ELEMENT        592
#define MOD_PVP_INDEX      630
#define MOD_598            598
#define MOD_UPGRADE_TYPE   603
#define MOD_UPGRADE_VALUE  606
#define MOD_UNLOCK_VALUE   614
#define MOD_BOOK_INDEX     647
#define MOD_BOOK_VALUE     648

// Coded texts of the description's additions.
#define TEXT_LINE_BREAK    2
#define TEXT_CUSTOM_NAME   2503
#define TEXT_DESC_NOTE     77462

// Modifier codes come from the server: words past this are refused.
#define ITEM_CODE_WORDS_MAX 64u

static unsigned s_nameBuilds;

unsigned ItemCliGetNameBuildsForTest () {
    return s_nameBuilds;
}

//============================================================================
// The table
//============================================================================
CItem * ItemCliItemFind (ItemId id) {
    ItemCliContext * context = ItemCliGetContext();
    return context && id && id < context->m_itemArray.Count() ? context->m_itemArray[id] : nullptr;
}

CItem * ItemCliItemGet (ItemId id, const char * text) {
    CItem * item = ItemCliItemFind(id);
    ASSERT_TEXT(item, text);
    return item;
}

static CItem * GetDetailed (ItemId id) {
    CItem * item = ItemCliItemGet(id);
    ASSERT_TEXT(item->IsDetailHigh(), "item->IsDetailHigh()");
    return item;
}

static void ItemInitRecord (CItem * item, ItemId id) {
    memset(item, 0, sizeof(*item));
    item->id              = id;
    item->data.formula    = ITEM_FORMULAS;
    item->data.profession = ITEM_PROFESSION_NONE;
}

CItem * ItemCliItemCreate (ItemId id) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    if (!id || id >= ITEM_ID_LIMIT) {
        LogPrint(LOG_ERROR, "ItemCliItemCreate (item %u): no item can have this id", id);
        return nullptr;
    }
    if (id >= context->m_itemArray.Count())
        context->m_itemArray.GrowZeroed(id + 1);
    ASSERT_TEXT(!context->m_itemArray[id], "!m_itemArray[itemId]");
    CItem * item = (CItem *)PoolAlloc(&context->itemPool, sizeof(CItem), __FILE__);
    ItemInitRecord(item, id);
    context->m_itemArray[id] = item;
    return item;
}

//============================================================================
// Modifier codes
//============================================================================
#define MOD_ID(word)    (((word) >> 20) & 0x3FF)
#define MOD_ARG(word)   (((word) >> 8) & 0x3FF)
#define MOD_VALUE(word) ((word) & 0x3FFFF)

static const u32 * FindMod (const CItem * item, u32 modId) {
    if (!item->code)
        return nullptr;
    for (unsigned i = 0; i < item->codeCount && item->code[i] != ITEM_CODE_TERMINATOR; ++i) {
        if (MOD_ID(item->code[i]) == modId)
            return &item->code[i];
    }
    return nullptr;
}

u32 ItemCliItemGetModArg (const CItem * item, u32 modId, u32 defaultValue) {
    const u32 * word = FindMod(item, modId);
    return word ? MOD_ARG(*word) : defaultValue;
}

u32 ItemCliItemGetModValue (const CItem * item, u32 modId, u32 defaultValue) {
    const u32 * word = FindMod(item, modId);
    return word ? MOD_VALUE(*word) : defaultValue;
}

//============================================================================
// Names
//============================================================================
static const wchar_t * Build (CItem * item, u32 quantity, u32 extra, u32 flags, const wchar_t ** outName,
                              const wchar_t ** outSingle, const wchar_t ** outDesc) {
    ++s_nameBuilds;
    return ItemNameBuild(&ItemCliGetContext()->nameBuilder, item->data.encName, quantity, item->data.type, extra,
                         flags, item->data.flags, item->data.amount, item->data.nameParam, item->codeCount,
                         item->code, outName, outSingle, outDesc);
}

static wchar_t * Replace (wchar_t * old, const wchar_t * text) {
    MemFree(old);
    return text ? StrDup(text) : nullptr;
}

void ItemCliItemRefreshNames (CItem * item) {
    const wchar_t * name   = nullptr;
    const wchar_t * single = nullptr;
    const wchar_t * desc   = nullptr;
    Build(item, item->data.quantity, 0, ITEM_NAME_ALL, &name, &single, &desc);
    item->data.nameText   = Replace(item->data.nameText, name);
    item->data.singleText = Replace(item->data.singleText, single);
    item->data.descText   = Replace(item->data.descText, desc);
}

void ItemCliItemRefreshQuantityNames (CItem * item) {
    const wchar_t * name = nullptr;
    const wchar_t * desc = nullptr;
    Build(item, item->data.quantity, 0, ITEM_NAME_ALL, &name, nullptr, &desc);
    item->data.nameText = Replace(item->data.nameText, name);
    item->data.descText = Replace(item->data.descText, desc);
}

const wchar_t * ItemCliGetName (ItemId id, u32 flags, u32 count) {
    CItem * item = GetDetailed(id);
    if ((flags & 3) == 3 && !count)
        return item->data.nameText;
    const wchar_t * name   = nullptr;
    const wchar_t * single = nullptr;
    Build(item, count ? count : item->data.quantity, 0, flags, &name, &single, nullptr);
    return (flags & 2) ? name : single;
}

// The custom name and the note of flag ITEM_FLAG_DESC_NOTE, as the request's flags ask.
static const wchar_t * ExtendDescription (CItem * item, u32 flags, const wchar_t * text) {
    if ((flags & 4) && item->customName) {
        text = text && text[0] ? TextConcat(text, TEXT_LINE_BREAK) : nullptr;
        text = text ? TextConcatParams(text, TEXT_CUSTOM_NAME, TEXT_PARAM_STR1, item->customName, TEXT_PARAM_END)
                    : TextBuildParams(TEXT_CUSTOM_NAME, TEXT_PARAM_STR1, item->customName, TEXT_PARAM_END);
    }
    if ((flags & 0x10) && (item->data.flags & ITEM_FLAG_DESC_NOTE)) {
        text = text && text[0] ? TextConcat(text, TEXT_LINE_BREAK) : nullptr;
        text = text ? TextConcat(text, TEXT_DESC_NOTE) : TextBuild(TEXT_DESC_NOTE);
    }
    return text;
}

const wchar_t * ItemCliBuildDescription (ItemId id, u32 flags, u32 extra) {
    CItem *         item = GetDetailed(id);
    const wchar_t * desc = nullptr;
    if (!extra && (flags & 0xE5) == 0xE5)
        desc = item->data.descText;
    else
        Build(item, item->data.quantity, extra, flags, nullptr, nullptr, &desc);
    return ExtendDescription(item, flags, desc);
}

void ItemCliGetDescription (ItemId id, u32 flags, u32 count, u32 extra, const wchar_t ** outName,
                            const wchar_t ** outDesc) {
    CItem *         item   = GetDetailed(id);
    const wchar_t * name   = nullptr;
    const wchar_t * single = nullptr;
    const wchar_t * desc   = nullptr;
    if (!count && (flags & 0xFD) == 0xFD) {
        name   = item->data.nameText;
        single = item->data.singleText;
        desc   = item->data.descText;
    }
    else {
        Build(item, count ? count : item->data.quantity, extra, flags, &name, &single, &desc);
    }
    if (outName)
        *outName = (flags & 2) ? name : single;
    if (outDesc)
        *outDesc = ExtendDescription(item, flags, desc);
}

void ItemCliGetDescriptionBasic (ItemId id, u32 flags, u32 count, const wchar_t ** outName,
                                 const wchar_t ** outDesc) {
    ItemCliGetDescription(id, flags, count, 0, outName, outDesc);
}

const wchar_t * ItemCliFormatThousands (u32 amount, bool flag) {
    return ItemNameFormatAmount(amount, flag);
}

//============================================================================
// Definition and details
//============================================================================
void ItemCliItemReleaseDetails (CItem * item) {
    MemFree(item->code);
    item->code      = nullptr;
    item->codeCount = 0;
    MemFree(item->customName);
    item->customName = nullptr;
    MemFree(item->data.nameText);
    MemFree(item->data.singleText);
    MemFree(item->data.descText);
    MemFree(item->data.encName);
    item->data.nameText   = nullptr;
    item->data.singleText = nullptr;
    item->data.descText   = nullptr;
    item->data.encName    = nullptr;
    item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_DETAIL_HIGH;
    item->data.nameParam = 0;
}

bool ItemCliItemDefine (ItemId id, u32 fileIdWord, u32 type, u32 attrByte, u32 attrWord, u32 formulaWord,
                        u32 formulaCount, u32 flags, u32 amount, bool * existed) {
    if (existed)
        *existed = false;
    if (type >= ITEM_TYPES) {
        LogPrint(LOG_ERROR, "ItemCliItemDefine (item %u): type %u is beyond the item types", id, type);
        return false;
    }
    if (formulaWord > ITEM_FORMULAS) {
        LogPrint(LOG_ERROR, "ItemCliItemDefine (item %u): formula word %u is beyond the formulas", id, formulaWord);
        return false;
    }
    CItem * item          = ItemCliItemFind(id);
    u32     nameParam     = 0;
    u32     inventoryBit  = 0;
    if (item) {
        ItemCliItemEndAssignment(item);
        nameParam    = item->data.nameParam;
        inventoryBit = item->data.internalFlags & ITEM_FLAG_INTERNAL_INVENTORY;
        ItemCliItemReleaseDetails(item);
        if (existed)
            *existed = true;
    }
    else if (!(item = ItemCliItemCreate(id))) {
        return false;
    }
    u32 fileId = fileIdWord & 0x7FFFFFFF;
    // The item is still defined: it has no model to show.
    if (!fileId)
        LogPrintW(LOG_ERROR, L"ItemCliItemDefine (item %u): FileId=0, type=%d", id, (int)type);
    ItemData & data    = item->data;
    data.fileId        = fileId;
    data.type          = (u8)type;
    data.attrByte      = (u8)attrByte;
    data.attrWord      = (u16)attrWord;
    data.amount        = amount;
    data.flags         = flags;
    data.quantity      = 1;
    data.nameParam     = nameParam;
    data.formula       = ITEM_FORMULAS;
    data.formulaCount  = 0;
    if (formulaWord) {
        data.formula      = (u16)(formulaWord - 1);
        data.formulaCount = (u8)formulaCount;
    }
    data.profession    = ITEM_PROFESSION_NONE;
    data.internalFlags = inventoryBit;
    if (!inventoryBit) {
        // An item still lying in a bag detached from its inventory keeps its
        // place: the bag would otherwise name an item that names no bag.
        if (!item->container)
            data.slot = 0;
        data.setMask = 0;
    }
    if ((fileIdWord & 0x80000000u) && fileId && !(flags & ITEM_FLAG_COMPOSITE))
        ItemCliFileTableAdd(id, 1, &fileId);
    return true;
}

// A book item needs its pages and its cover from the archive.
static void AddBookFiles (CItem * item) {
    const u32 * word = FindMod(item, MOD_BOOK_INDEX);
    if (!word)
        return;
    // The value is signed: 18 bits sign-extended.
    i32 book = (i32)(MOD_VALUE(*word) << 14) >> 14;
    if (book == ITEM_BOOKS)
        return;
    if (book < 0 || book > ITEM_BOOKS) {
        LogPrint(LOG_ERROR, "ItemCliItemSetDetails (item %u): book %d is not a book", item->id, (int)book);
        return;
    }
    const ConstItemBook * record = ConstItemGetBook((unsigned)book);
    TArray<u32>           files;
    for (const ConstItemBookPage * page = record->pageFirst; page < record->pageEnd; ++page) {
        if (page->fileId)
            files.Add(page->fileId);
    }
    if (record->fileId)
        files.Add(record->fileId);
    ItemCliFileTableAdd(item->id, files.Count(), files.Data());
}

bool ItemCliItemSetDetails (ItemId id, u32 defId, u32 quantity, const wchar_t * encName, u32 codeCount,
                            const u32 * codeWords) {
    CItem * item = ItemCliItemFind(id);
    if (!item) {
        LogPrint(LOG_ERROR, "ItemCliItemSetDetails (item %u): the item is not known", id);
        return false;
    }
    if (codeCount > ITEM_CODE_WORDS_MAX || (codeCount && !codeWords)) {
        LogPrint(LOG_ERROR, "ItemCliItemSetDetails (item %u): %u code words", id, codeCount);
        return false;
    }
    if (codeCount && codeWords[codeCount - 1] == ITEM_CODE_TERMINATOR) {
        LogPrint(LOG_ERROR, "ItemCliItemSetDetails (item %u): the code carries its own terminator", id);
        return false;
    }
    if (!encName || !TextValidateCoded(encName)) {
        LogPrint(LOG_ERROR, "ItemCliItemSetDetails (item %u): the name is no coded text", id);
        return false;
    }
    item->data.defId    = defId;
    item->data.quantity = (u16)quantity;
    MemFree(item->code);
    item->code = (u32 *)MEM_ALLOC((codeCount + 1) * sizeof(u32));
    if (codeCount)
        memcpy(item->code, codeWords, codeCount * sizeof(u32));
    item->code[codeCount] = ITEM_CODE_TERMINATOR;
    item->codeCount       = codeCount + 1;
    MemFree(item->data.encName);
    item->data.encName = StrDup(encName);
    ItemCliItemRefreshNames(item);
    item->data.internalFlags |= ITEM_FLAG_INTERNAL_DETAIL_HIGH;
    if (item->data.type == ITEM_TYPE_BOOK)
        AddBookFiles(item);
    return true;
}

void ItemCliItemNotifyChanged (CItem * item) {
    if (item->agent)
        AvItemRefresh(item->agent);
    u32 record[] = { item->id };
    ItemCliBroadcast(UI_MSG_ITEM_CHANGED, record, arrsize(record));
    // LEAST STAND-IN: the composite refreshes its equipped pieces of this item once it is built.
}

void ItemCliItemDestroy (ItemId id) {
    ItemCliContext * context = ItemCliGetContext();
    CItem *          item    = ItemCliItemGet(id);
    ItemCliItemEndAssignment(item);
    // Nothing may keep pointing at the record once it is back in the pool.
    ItemInventoryForgetItem(item);
    ItemCliItemReleaseDetails(item);
    ASSERT_TEXT(context->m_itemArray[id] == item, "m_itemArray[itemId] == item");
    context->m_itemArray[id] = nullptr;
    PoolFree(&context->itemPool, item);
}

//============================================================================
// Queries
//============================================================================
bool ItemCliExists (ItemId id) {
    return ItemCliItemFind(id) != nullptr;
}

const ItemData * ItemCliGetData (ItemId id) {
    return &ItemCliItemGet(id, "ptr")->data;
}

unsigned ItemCliGetQuantity (ItemId id) {
    return ItemCliItemGet(id, "ptr")->data.quantity;
}

unsigned ItemCliGetFormula (ItemId id) {
    return ItemCliItemGet(id, "ptr")->data.formula;
}

unsigned ItemCliGetFormulaCount (ItemId id) {
    const ItemData & data = ItemCliItemGet(id, "ptr")->data;
    return data.formula == ITEM_FORMULAS ? 0 : data.formulaCount;
}

unsigned ItemCliGetProfession (ItemId id) {
    return GetDetailed(id)->data.profession;
}

unsigned ItemCliGetWeaponSetMask (ItemId id) {
    return ItemCliItemGet(id, "ptr")->data.setMask;
}

unsigned ItemCliGetBagSlot (ItemId id) {
    return ItemCliItemGet(id, "ptr")->data.slot;
}

bool ItemCliIsInInventory (ItemId id) {
    return ItemCliItemGet(id, "ptr")->IsInInventory();
}

bool ItemCliIsCustomized (ItemId id) {
    return GetDetailed(id)->customName != nullptr;
}

bool ItemCliIsPlain (ItemId id) {
    const CItem * item = ItemCliItemGet(id, "ptr");
    return item->data.quantity <= 1 && !item->customName && !(item->data.flags & ITEM_FLAG_NOT_PLAIN);
}

static bool GetDefIdIf (ItemId id, u32 * out, bool loot) {
    ASSERT(out);
    *out               = 0;
    const CItem * item = ItemCliItemFind(id);
    if (!item || !item->IsDetailHigh() || ((item->data.flags & ITEM_FLAG_LOOT_DEF) != 0) != loot)
        return false;
    *out = item->data.defId;
    return true;
}

bool ItemCliGetDefId (ItemId id, u32 * out) {
    return GetDefIdIf(id, out, false);
}

bool ItemCliGetLootDefId (ItemId id, u32 * out) {
    return GetDefIdIf(id, out, true);
}

u32 ItemCliGetEquipSlotMask (ItemId id) {
    return ItemTypeGetEquipSlotMask(GetDetailed(id)->data.type);
}

unsigned ItemCliGetTypeEquipSlot (unsigned type) {
    return ItemTypeGetEquipSlot(type);
}

bool ItemCliIsHighDetailUsable (ItemId id) {
    const CItem * item = GetDetailed(id);
    if (item->container && item->container->bagSlot == 6)
        return false;
    if (ItemTypeGetEquipSlot(item->data.type) == ITEM_SLOT_NONE)
        return false;
    return item->data.type != 0;
}

unsigned ItemCliGetUpgradeTargetType (ItemId id) {
    const CItem * item = GetDetailed(id);
    if (item->data.type != ITEM_TYPE_COMPONENT)
        return ITEM_TYPES;
    return ItemCliItemGetModArg(item, MOD_UPGRADE_TYPE, ITEM_TYPES);
}

unsigned ItemCliGetElement (ItemId id) {
    return ItemCliItemGetModArg(GetDetailed(id), MOD_ELEMENT, ITEM_ELEMENTS);
}

const wchar_t * ItemCliGetElementText (unsigned element) {
    return TextBuild(ConstItemGetElement(element)->nameText);
}

unsigned ItemCliGetPvpItemIndex (ItemId id) {
    const CItem * item = GetDetailed(id);
    if (!(item->data.flags & ITEM_FLAG_PVP))
        return 0;
    // The modifier's value comes from the server: an index past the table is no PvP item.
    u32 index = ItemCliItemGetModValue(item, MOD_PVP_INDEX, 0);
    if (index >= ITEM_PVP_ITEM_COUNT || !ConstItemPvpGetItem(index)->valid)
        return 0;
    return index;
}

unsigned ItemCliGetMod587 (ItemId id) {
    return ItemCliItemGetModArg(GetDetailed(id), MOD_SOUND_SET, 14);
}

unsigned ItemCliGetComponents (ItemId id, u32 * out) {
    ASSERT_TEXT(out, "components");
    const CItem * item = GetDetailed(id);
    *out               = ItemCliItemGetModValue(item, MOD_COMPONENTS, 0);
    return ItemCliItemGetModValue(item, MOD_COMPONENTS, 14);
}

unsigned ItemCliGetMod598 (ItemId id) {
    return ItemCliItemGetModValue(GetDetailed(id), MOD_598, 0);
}

unsigned ItemCliGetUpgradeValue (ItemId id) {
    return ItemCliItemGetModArg(GetDetailed(id), MOD_UPGRADE_VALUE, 10);
}

unsigned ItemCliGetUnlockValue (ItemId id) {
    return ItemCliItemGetModValue(GetDetailed(id), MOD_UNLOCK_VALUE, 0);
}

unsigned ItemCliGetBookIndex (ItemId id) {
    return ItemCliItemGetModValue(GetDetailed(id), MOD_BOOK_INDEX, ITEM_BOOKS);
}

unsigned ItemCliGetBookValue (ItemId id) {
    return ItemCliItemGetModValue(GetDetailed(id), MOD_BOOK_VALUE, 0);
}

bool ItemCliIsComponentCompatible (ItemId base, ItemId component) {
    const CItem * baseItem = ItemCliItemFind(base);
    ASSERT_TEXT(baseItem, "baseItem");
    ASSERT_TEXT(baseItem->IsDetailHigh(), "baseItem->IsDetailHigh()");
    const CItem * componentItem = ItemCliItemFind(component);
    ASSERT_TEXT(componentItem, "componentItem");
    ASSERT_TEXT(componentItem->IsDetailHigh(), "componentItem->IsDetailHigh()");
    if (componentItem->data.type != ITEM_TYPE_COMPONENT)
        return false;
    if (componentItem->data.profession != ITEM_PROFESSION_NONE &&
        componentItem->data.profession != baseItem->data.profession)
        return false;
    if (!ItemTypeAcceptsUpgrade(componentItem->data.flags, baseItem->data.type, baseItem->data.flags, true))
        return false;
    for (unsigned i = 0; i < componentItem->codeCount; ++i) {
        u32 word = componentItem->code[i];
        if (word == ITEM_CODE_TERMINATOR)
            break;
        if (MOD_ID(word) == MOD_UPGRADE_TYPE && ItemTypeAcceptsComponent(MOD_ARG(word), baseItem->data.type))
            return true;
    }
    return false;
}

void ItemCliGetBagInfo (ItemId id, unsigned * outSlot, unsigned * outCount) {
    const CItem * item = ItemCliItemGet(id, "ptr");
    unsigned slot = ITEM_BAG_SLOT_NONE, count = 0;
    if (item->data.type == ITEM_TYPE_BAG && item->bag) {
        slot  = item->bag->bagSlot;
        count = item->bag->itemCount;
    }
    if (outSlot)
        *outSlot = slot;
    if (outCount)
        *outCount = count;
}

unsigned ItemCliGetBagKind (ItemId id) {
    const CItem * item = ItemCliItemGet(id, "ptr");
    return item->container ? item->container->bagSlot : ITEM_BAG_SLOT_NONE;
}

u32 ItemCliGetInventoryOfItem (ItemId id) {
    const CItem * item = ItemCliItemFind(id);
    if (!item)
        return 0;
    const CBag * bag = item->container ? item->container : item->bag;
    return bag && bag->inventory ? bag->inventory->id : 0;
}

unsigned ItemCliGetEquippedSlot (ItemId id) {
    const CItem * item = ItemCliItemGet(id, "ptr");
    return item->container && item->container->bagClass == ITEM_BAG_CLASS_EQUIP ? item->data.slot : ITEM_SLOT_NONE;
}

bool ItemCliIsEquipSetIndex (u32 value) {
    return value < 5;
}
