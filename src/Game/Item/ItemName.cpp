// ItemName: the item-name builder's build: its reset, the header and footer lines, the line flush, the
// names for a count and the joined description; and the item type queries of upgrades.
#include "Game/Item/ItemNameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"
#include "Game/Item/ItemCli.h"

#include <new>

// Text ids of the builder's frame.
#define TEXT_LINE_BREAK     2           // between the lines of a block and between blocks
#define TEXT_CONDITIONS     2472        // {10: conditions}
#define TEXT_COND_WRAP      2366        // conditions when colourised
#define TEXT_COND_WRAP_REQ  2369        // conditions holding a requirement, with request flag 0x200
#define TEXT_CUSTOM_NAME    56261       // {10: customised name}
#define TEXT_SECOND_VALUE   71729       // follows the name with the second value line

// Indexed by a line's colour class; the rarity class is resolved before use.
static const u32 s_colorText[] = { 2366, 2363, TEXTSTRS, 2364, 2370, 2368, 2371, 65820, 71727 };

//============================================================================
// Builder
//============================================================================
void ItemNameBuilderInit (ItemNameBuilder * builder) {
    ASSERT(builder);
    new (builder) ItemNameBuilder();
    struct Capacity {
        TextBuffer * buffer;
        unsigned     words;
    };
    const Capacity capacities[] = {
        { &builder->conditions, 32 }, { &builder->prefix, 16 },    { &builder->suffix, 16 },
        { &builder->currLine, 16 },   { &builder->blocks[0], 32 }, { &builder->blocks[1], 32 },
        { &builder->blocks[2], 32 },
    };
    for (const Capacity & capacity : capacities) {
        capacity.buffer->SetChunk(128);
        capacity.buffer->Resize(capacity.words, 0);
    }
    builder->m_attribRestrict = CHAR_ATTRIBS;
    builder->m_colorCurr      = ITEM_NAME_COLOR_BASIC;
    builder->damageType       = ITEM_NAME_DAMAGE_NONE;
    builder->customName       = TEXTSTRS;
    builder->line             = ITEM_NAME_BLOCK_FOOTER;
}

// The buffers are freed, not destroyed, so that a builder that lives in an
// object of its own may still be destroyed with it.
void ItemNameBuilderDestroy (ItemNameBuilder * builder) {
    ASSERT(builder);
    TextBuffer * const buffers[] = {
        &builder->conditions, &builder->prefix,        &builder->currLine,       &builder->blocks[0],
        &builder->blocks[1],  &builder->blocks[2],     &builder->suffix,         &builder->outName,
        &builder->outSingleName, &builder->outDescription, &builder->nested[0], &builder->nested[1],
        &builder->scratch,
    };
    for (TextBuffer * buffer : buffers)
        buffer->Free();
}

//============================================================================
// Lines and conditions
//============================================================================
const wchar_t * ItemNameRef (ItemNameBuilder * builder, unsigned slot, u32 textId) {
    ASSERT(slot < arrsize(builder->nested));
    return TextBuildInto(&builder->nested[slot], textId);
}

TextBuffer * ItemNameLine (ItemNameBuilder * builder, u32 block, u32 color) {
    ASSERT(block < arrsize(builder->blocks));
    builder->line        = block;
    builder->m_colorCurr = color;
    return &builder->currLine;
}

TextBuffer * ItemNameCondition (ItemNameBuilder * builder) {
    if (builder->conditions.Count())
        TextAppend(&builder->conditions, 2475);
    return &builder->conditions;
}

static bool ItemNameNameSlotOpen (const ItemNameBuilder * builder, const TextBuffer & slot) {
    // A customised item that is not yet identified keeps its own name.
    return !slot.Count() && (builder->itemFlags & 0x10000010) != 0x10;
}

void ItemNameOfferPrefix (ItemNameBuilder * builder, const wchar_t * coded) {
    if (ItemNameNameSlotOpen(builder, builder->prefix))
        TextAppendCoded(&builder->prefix, coded);
}

void ItemNameOfferSuffix (ItemNameBuilder * builder, const wchar_t * coded) {
    if (ItemNameNameSlotOpen(builder, builder->suffix))
        TextAppendCoded(&builder->suffix, coded);
}

// The colour class of the item's rarity.
static u32 ItemNameRarityColor (u32 itemFlags) {
    if (itemFlags & 0x10)
        return 6 + ((itemFlags & 0x10000000) ? 1 : 0);
    if (itemFlags & 0x400000)
        return 4;
    if (itemFlags & 0x20000)
        return 5;
    return 3;
}

void ItemNameFlushLine (ItemNameBuilder * builder) {
    if (!builder->currLine.Count())
        return;
    ASSERT(builder->line < arrsize(builder->blocks));
    TextBuffer * block = &builder->blocks[builder->line];
    if (block->Count())
        TextAppend(block, TEXT_LINE_BREAK);
    if (builder->m_colorCurr == ITEM_NAME_COLOR_RARITY) {
        builder->flags      |= ITEM_NAME_BUILD_RARITY_SEEN;
        builder->m_colorCurr = ItemNameRarityColor(builder->itemFlags);
    }
    if (builder->flags & ITEM_NAME_BUILD_COLORIZE) {
        ASSERT(builder->m_colorCurr < arrsize(s_colorText));
        ASSERT(s_colorText[builder->m_colorCurr] != TEXTSTRS);
        TextAppendParams(block, s_colorText[builder->m_colorCurr], TEXT_PARAM_CODED1, builder->currLine.Data(), 0);
    }
    else {
        TextAppendCoded(block, builder->currLine.Data());
    }
    if (builder->conditions.Count()) {
        if (builder->flags & ITEM_NAME_BUILD_COLORIZE) {
            TextBuildIntoParams(&builder->scratch, TEXT_CONDITIONS, TEXT_PARAM_CODED1, builder->conditions.Data(), 0);
            u32 wrap = ((builder->flags >> 9) & 3) == 3 ? TEXT_COND_WRAP_REQ : TEXT_COND_WRAP;
            TextAppendParams(block, wrap, TEXT_PARAM_CODED1, builder->scratch.Data(), 0);
        }
        else {
            TextAppendParams(block, TEXT_CONDITIONS, TEXT_PARAM_CODED1, builder->conditions.Data(), 0);
        }
        builder->flags &= ~ITEM_NAME_BUILD_REQUIREMENT;
        builder->conditions.Clear();
    }
    builder->currLine.Clear();
}

// One finished line of a text without parameters.
static void ItemNameAddPlainLine (ItemNameBuilder * builder, u32 block, u32 color, u32 textId) {
    TextAppend(ItemNameLine(builder, block, color), textId);
    ItemNameFlushLine(builder);
}

//============================================================================
// Amounts
//============================================================================
static const wchar_t * ItemNameFormatAmountInto (TextBuffer * buffer, u32 amount, bool flag) {
    u32 thousands = amount / 1000;
    u32 units     = amount % 1000;
    if (!thousands)
        return TextBuildIntoParams(buffer, 2498, TEXT_PARAM_NUM1, units, 0);
    if (!units)
        return TextBuildIntoParams(buffer, 2499, TEXT_PARAM_NUM1, thousands, 0);
    return TextBuildIntoParams(buffer, flag ? 2500 : 2501, TEXT_PARAM_NUM1, thousands, TEXT_PARAM_NUM1 + 1, units, 0);
}

const wchar_t * ItemNameFormatAmount (u32 amount, bool flag) {
    TextBuffer buffer;
    return TextConcatCoded(L"", ItemNameFormatAmountInto(&buffer, amount, flag));
}

u32 ItemNameGetTypeText (u32 itemType) {
    switch (itemType) {
        case 1:  return 34036;
        case 2:  return 931;
        case 3:  return 956;
        case 4:  return 948;
        case 5:  return 946;
        case 6:  return 950;
        case 7:  return 936;
        case 8:  return 940;
        case 9:  return 32224;
        case 10: return 960;
        case 11: return 32222;
        case 12: return 952;
        case 14: return 911;
        case 15: return 944;
        case 16: return 942;
        case 19: return 923;
        case 20: return 938;
        case 21: return 958;
        case 23: return 32219;
        case 24: return 32220;
        case 25: return 954;
        case 26: return 38863;
        case 27: return 36382;
        case 28: return 18450;
        case 29: return 51773;
        default: return TEXTSTRS;
    }
}

//============================================================================
// Header and footer
//============================================================================
static void ItemNameAddHeader (ItemNameBuilder * builder, u32 requestFlags, u32 param, unsigned codeCount,
                               const u32 * code) {
    if ((requestFlags & ITEM_NAME_SECOND_VALUE) && param)
        builder->flags |= ITEM_NAME_BUILD_SECOND_VALUE;
    if (requestFlags & ITEM_NAME_USAGE)
        builder->flags |= ITEM_NAME_BUILD_USAGE;
    u32 itemFlags = builder->itemFlags;
    u32 itemType  = builder->itemType;
    if (itemFlags & 0x800000)
        ItemNameAddPlainLine(builder, ITEM_NAME_BLOCK_EFFECTS, ITEM_NAME_COLOR_RARITY, 2453);
    if (((itemFlags >> 26) & 3) == 2)
        ItemNameAddPlainLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_RARITY, 55327);
    if ((itemFlags & 0x2) && itemType && (itemFlags & 0x4000))
        ItemNameAddPlainLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_BASIC, 70534);
    if (requestFlags & ITEM_NAME_TYPE_LINES) {
        u32 typeLine = TEXTSTRS;
        switch (itemType) {
            case 0:
            case 17: typeLine = 2461; break;
            case 8:  typeLine = 2454; break;
            case 21: typeLine = 2460; break;
            case 11:
                if (!(itemFlags & (0x20000 | 0x100)))
                    typeLine = (itemFlags & 0x20) ? 2458 : 2457;
                break;
        }
        if (typeLine != TEXTSTRS)
            TextAppend(ItemNameLine(builder, ITEM_NAME_BLOCK_HEADER, ITEM_NAME_COLOR_BASIC), typeLine);
    }
    if (itemType == 17)
        builder->flags |= ITEM_NAME_BUILD_NO_MODIFIERS;
    ItemNameFlushLine(builder);
    if ((itemFlags & 0x200000) && itemType != 5)
        ItemNameAddPlainLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN, itemType == 32 ? 2451 : 2452);

    // The requirement is read before any word shows it.
    for (unsigned i = 0; i < codeCount; ++i) {
        u32 word = code[i];
        if ((word >> 30) == 3 || (word & 0x40000) || ((word >> 20) & 0x3FF) != 633)
            continue;
        u32 attrib = (word >> 8) & 0x3FF;
        if (attrib > CHAR_ATTRIBS) {
            ItemNameReportBadWord(builder, word, ITEM_NAME_BAD_ATTRIB);
            continue;
        }
        builder->requireValue     = word & 0xFF;
        builder->m_attribRestrict = attrib;
    }
}

static void ItemNameAddFooter (ItemNameBuilder * builder, u32 requestFlags, u32 quantity, u32 param) {
    u32 itemType = builder->itemType;
    if ((requestFlags & ITEM_NAME_VALUE_LINE) && builder->amount && itemType != 20 && itemType != 3 &&
        (builder->itemFlags & 0x1)) {
        const wchar_t * amount = ItemNameFormatAmountInto(&builder->nested[1], quantity * builder->amount, true);
        TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN), 2442,
                         TEXT_PARAM_CODED1, ItemNameRef(builder, 0, 2393), TEXT_PARAM_CODED1 + 1, amount, 0);
        ItemNameFlushLine(builder);
    }
    if (builder->flags & ITEM_NAME_BUILD_SECOND_VALUE) {
        const wchar_t * amount = ItemNameFormatAmountInto(&builder->nested[1], param, true);
        TextAppendParams(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_VALUE), 2442,
                         TEXT_PARAM_CODED1, ItemNameRef(builder, 0, 71728), TEXT_PARAM_CODED1 + 1, amount, 0);
        ItemNameFlushLine(builder);
    }
    if (builder->flags & ITEM_NAME_BUILD_USAGE) {
        u32 usage = TEXTSTRS;
        switch (itemType) {
            case 0:
            case 17: usage = 2462; break;
            case 8:  usage = 2455; break;
            case 10: usage = 2456; break;
            case 14: usage = 2459; break;
            case 31: usage = 2463; break;
            case 33: usage = 771; break;
            case 34: usage = 770; break;
        }
        if (usage != TEXTSTRS)
            TextAppend(ItemNameLine(builder, ITEM_NAME_BLOCK_FOOTER, ITEM_NAME_COLOR_PLAIN), usage);
    }
    ItemNameFlushLine(builder);
}

//============================================================================
// Names
//============================================================================
// The wrapper of a colourised name, by the item's rarity.
static u32 ItemNameNameColorText (const ItemNameBuilder * builder) {
    u32 itemFlags = builder->itemFlags;
    if (itemFlags & 0x10)
        return (itemFlags & 0x10000000) ? 65820 : 2371;
    if (itemFlags & 0x20000)
        return 2368;
    if (itemFlags & 0x400000)
        return 2370;
    if (builder->flags & ITEM_NAME_BUILD_RARITY_SEEN)
        return 2367;
    return 2365;
}

static const wchar_t * ItemNameGetName (ItemNameBuilder * builder, u32 count, TextBuffer * out) {
    ASSERT(builder->m_baseName);
    if (builder->itemType == 8 && builder->customName != TEXTSTRS) {
        TextBuildIntoParams(out, TEXT_CUSTOM_NAME, TEXT_PARAM_CODED1, ItemNameRef(builder, 0, builder->customName), 0);
        if (builder->flags & ITEM_NAME_BUILD_SECOND_VALUE)
            TextAppend(out, TEXT_SECOND_VALUE);
        return out->Data();
    }
    const wchar_t * base   = builder->m_baseName;
    const wchar_t * prefix = builder->prefix.Count() ? builder->prefix.Data() : nullptr;
    const wchar_t * suffix = builder->suffix.Count() ? builder->suffix.Data() : nullptr;
    bool            dyed   = (builder->flags & ITEM_NAME_BUILD_DYED) != 0;
    TextBuffer *    name   = (builder->flags & ITEM_NAME_BUILD_COLORIZE) ? &builder->scratch : out;
    const int       n      = TEXT_PARAM_NUM1;
    const int       b      = TEXT_PARAM_CODED1;
    const int       p      = TEXT_PARAM_CODED1 + 1;
    const int       s      = TEXT_PARAM_CODED1 + 2;
    if (count > 1 || (builder->flags & ITEM_NAME_BUILD_QUANTITY)) {
        if (prefix && suffix)
            TextBuildIntoParams(name, dyed ? 2360 : 2359, n, count, b, base, p, prefix, s, suffix, 0);
        else if (prefix)
            TextBuildIntoParams(name, 2358, n, count, b, base, p, prefix, 0);
        else if (suffix)
            TextBuildIntoParams(name, dyed ? 2362 : 2361, n, count, b, base, p, suffix, 0);
        else
            TextBuildIntoParams(name, 2357, n, count, b, base, 0);
    }
    else {
        if (prefix && suffix) {
            TextBuildIntoParams(name, dyed ? 2354 : 2353, b, base, p, prefix, s, suffix, 0);
        }
        else if (prefix) {
            TextBuildIntoParams(name, 2352, b, base, p, prefix, 0);
        }
        else if (suffix) {
            TextBuildIntoParams(name, dyed ? 2356 : 2355, b, base, p, suffix, 0);
        }
        else {
            name->Clear();
            TextAppendCoded(name, base);
        }
    }
    if (name != out)
        TextBuildIntoParams(out, ItemNameNameColorText(builder), b, name->Data(), 0);
    if (builder->flags & ITEM_NAME_BUILD_SECOND_VALUE)
        TextAppend(out, TEXT_SECOND_VALUE);
    return out->Data();
}

static const wchar_t * ItemNameJoinDescription (ItemNameBuilder * builder) {
    TextBuffer * out = &builder->outDescription;
    out->Clear();
    for (const TextBuffer & block : builder->blocks) {
        if (!block.Count())
            continue;
        if (out->Count())
            TextAppend(out, TEXT_LINE_BREAK);
        TextAppendCoded(out, block.Data());
    }
    return out->Count() ? out->Data() : nullptr;
}

//============================================================================
// Build
//============================================================================
// A reference to string 0: the name of an item whose base name cannot be shown.
static const wchar_t s_noName[] = { WORD_VALUE_BASE, TERM_FINAL };

// The name puts the base name two levels deep (a colour around a format),
// and the encoder holds every text it writes to be valid: a base name from
// the server that leaves no room for them is refused here instead. The probe
// is those two levels written as the encoder writes a nested text.
static const wchar_t * ItemNameCheckBase (ItemNameBuilder * builder, const wchar_t * baseName) {
    static const wchar_t s_head[] = {
        (unsigned)WORD_VALUE_BASE + 2365, (unsigned)WORD_VALUE_BASE + TEXT_PARAM_CODED1,
        (unsigned)WORD_VALUE_BASE + 2359, (unsigned)WORD_VALUE_BASE + TEXT_PARAM_CODED1,
    };
    static const wchar_t s_tail[] = { TERM_INTERMEDIATE, TERM_INTERMEDIATE, TERM_FINAL };
    TextBuffer * probe = &builder->scratch;
    probe->Clear();
    probe->Append(s_head, (unsigned)arrsize(s_head));
    probe->Append(baseName, StrLen(baseName));
    probe->Append(s_tail, (unsigned)arrsize(s_tail));
    if (baseName[0] && TextValidateCoded(probe->Data()))
        return baseName;
    ItemNameReportBadWord(builder, 0, ITEM_NAME_BAD_BASE_NAME);
    return s_noName;
}

static void ItemNameReset (ItemNameBuilder * builder, const wchar_t * baseName, u32 itemType, u32 value,
                           u32 requestFlags, u32 itemFlags, u32 amount) {
    builder->requireValue     = 0;
    builder->m_attribRestrict = CHAR_ATTRIBS;
    builder->m_baseName       = baseName;
    builder->itemFlags        = itemFlags;
    builder->flags            = 0;
    builder->itemType         = itemType;
    builder->pendingValue     = 0;
    builder->pendingAttrib    = 0;
    builder->m_colorCurr      = ITEM_NAME_COLOR_BASIC;
    builder->damageType       = ITEM_NAME_DAMAGE_NONE;
    builder->customName       = TEXTSTRS;
    builder->value            = value;
    builder->amount           = amount;
    builder->line             = ITEM_NAME_BLOCK_FOOTER;
    builder->conditions.Clear();
    builder->prefix.Clear();
    builder->currLine.Clear();
    for (TextBuffer & block : builder->blocks)
        block.Clear();
    builder->suffix.Clear();
    if (requestFlags & ITEM_NAME_COLORIZE)
        builder->flags |= ITEM_NAME_BUILD_COLORIZE;
    if (requestFlags & ITEM_NAME_FLAG_200)
        builder->flags |= ITEM_NAME_BUILD_FLAG_200;
    if (requestFlags & ITEM_NAME_ALWAYS_QUANTITY)
        builder->flags |= ITEM_NAME_BUILD_QUANTITY;
    if (requestFlags & ITEM_NAME_NO_UPGRADE_NAMING)
        builder->flags |= ITEM_NAME_BUILD_NO_UPGRADE_NAME;
}

const wchar_t * ItemNameBuild (ItemNameBuilder * builder, const wchar_t * baseName, u32 quantity, u32 itemType,
                               u32 value, u32 requestFlags, u32 itemFlags, u32 amount, u32 param, u32 codeCount,
                               const u32 * code, const wchar_t ** outName, const wchar_t ** outSingleName,
                               const wchar_t ** outDescription) {
    ASSERT(builder);
    ASSERT(baseName);
    ASSERT(!codeCount || code);
    ItemNameReset(builder, ItemNameCheckBase(builder, baseName), itemType, value, requestFlags, itemFlags, amount);
    ItemNameAddHeader(builder, requestFlags, param, codeCount, code);
    if (!(builder->flags & ITEM_NAME_BUILD_NO_MODIFIERS)) {
        unsigned first = 0;
        for (unsigned i = 0; i < codeCount; ++i) {
            if (code[i] & 0x80000) {
                ItemNameApplyModifiers(builder, code, codeCount, first, i + 1);
                first = i + 1;
            }
        }
        if (first < codeCount)
            ItemNameApplyModifiers(builder, code, codeCount, first, codeCount);
    }
    ItemNameAddFooter(builder, requestFlags, quantity, param);

    const wchar_t * last = nullptr;
    if (outName)
        last = *outName = ItemNameGetName(builder, itemType == 20 ? amount : quantity, &builder->outName);
    if (outSingleName)
        last = *outSingleName = ItemNameGetName(builder, 1, &builder->outSingleName);
    if (outDescription)
        last = *outDescription = ItemNameJoinDescription(builder);
    return last;
}

//============================================================================
// Item type queries
//============================================================================
bool ItemTypeAcceptsComponent (u32 componentType, u32 baseType) {
    if (componentType == baseType)
        return true;
    if (baseType >= ITEM_TYPES)
        return false;
    u32 upgradeFlags = ItemTypeTable[baseType].testFlags;
    switch (componentType) {
        case 0:  return (upgradeFlags >> 1) & 1;
        case 37: return (upgradeFlags >> 5) & 1;
        case 38: return (upgradeFlags >> 3) & 1;
        case 39: return (upgradeFlags >> 4) & 1;
        case 40: return (upgradeFlags >> 0) & 1;
        case 41: return (upgradeFlags >> 2) & 1;
        default: return false;
    }
}

bool ItemTypeAcceptsUpgrade (u32 componentFlags, u32 baseType, u32 baseFlags, bool strict) {
    u32 kinds = componentFlags & (0x10000 | 0x100000 | 0x4000000);
    if (!kinds || (kinds & (kinds - 1)) || baseType >= ITEM_TYPES)
        return false;
    u32 upgradeFlags = ItemTypeTable[baseType].testFlags;
    if (kinds == 0x4000000)
        return (baseFlags & 0x8000000) && ((upgradeFlags >> 6) & 1);
    if (kinds == 0x10000) {
        if ((strict && (baseFlags & 0x442) == 0x42) || (baseFlags & 0x4000))
            return false;
        return (upgradeFlags >> 7) & 1;
    }
    if ((strict && (upgradeFlags & 0x200) && !(baseFlags & 0x400)) || (baseFlags & 0x8000))
        return false;
    return (upgradeFlags >> 8) & 1;
}
