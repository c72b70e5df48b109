// ItemNameInt: the item-name builder's own declarations, shared by its build steps and its modifier words.
#pragma once

#include "Game/Item/ItemName.h"

// Builder flags.
#define ITEM_NAME_BUILD_RARITY_SEEN     0x0001u     // a line took the item's rarity colour
#define ITEM_NAME_BUILD_DAMAGE_PREFIX   0x0002u     // the damage-type prefix was given
#define ITEM_NAME_BUILD_COLORIZE        0x0004u
#define ITEM_NAME_BUILD_QUANTITY        0x0008u     // always show the quantity
#define ITEM_NAME_BUILD_UPGRADE_CUSTOM  0x0010u     // an upgrade's customised name was seen
#define ITEM_NAME_BUILD_UPGRADE_PREFIX  0x0020u
#define ITEM_NAME_BUILD_UPGRADE_SUFFIX  0x0040u
#define ITEM_NAME_BUILD_NO_MODIFIERS    0x0080u
#define ITEM_NAME_BUILD_SECOND_VALUE    0x0100u
#define ITEM_NAME_BUILD_FLAG_200        0x0200u
#define ITEM_NAME_BUILD_REQUIREMENT     0x0400u     // the conditions of this line hold a requirement
#define ITEM_NAME_BUILD_USAGE           0x0800u
#define ITEM_NAME_BUILD_NO_UPGRADE_NAME 0x1000u
#define ITEM_NAME_BUILD_DYED            0x2000u     // the names take the dyed formats

// The description blocks.
#define ITEM_NAME_BLOCK_HEADER  0
#define ITEM_NAME_BLOCK_EFFECTS 1
#define ITEM_NAME_BLOCK_FOOTER  2

// Colour classes of a line (indexes of the colour texts).
#define ITEM_NAME_COLOR_PLAIN   0
#define ITEM_NAME_COLOR_BASIC   1
#define ITEM_NAME_COLOR_RARITY  2       // resolved to the item's rarity when the line is flushed
#define ITEM_NAME_COLOR_VALUE   8

// Look-back state of an upgrade-naming word, read by the word after it.
#define ITEM_NAME_LOOK_CUSTOM   0x1u
#define ITEM_NAME_LOOK_PREFIX   0x2u
#define ITEM_NAME_LOOK_SUFFIX   0x4u

// No damage type.
#define ITEM_NAME_DAMAGE_NONE   14

// The coded string of a text without parameters, in one of the builder's two
// buffers for such texts.
const wchar_t * ItemNameRef (ItemNameBuilder * builder, unsigned slot, u32 textId);
// The current line, to go to this block with this colour; texts appended to
// it join the line.
TextBuffer * ItemNameLine (ItemNameBuilder * builder, u32 block, u32 color);
// The conditions of the current line, ready for one more entry.
TextBuffer * ItemNameCondition (ItemNameBuilder * builder);
void ItemNameFlushLine (ItemNameBuilder * builder);
// The prefix and the suffix: the first writer wins.
void ItemNameOfferPrefix (ItemNameBuilder * builder, const wchar_t * coded);
void ItemNameOfferSuffix (ItemNameBuilder * builder, const wchar_t * coded);

// What a modifier word from the server can name beyond the tables it reads.
enum EItemNameBad {
    ITEM_NAME_BAD_ATTRIB,           // a character attribute
    ITEM_NAME_BAD_KIND,             // a character kind
    ITEM_NAME_BAD_COLOR,            // an item colour
    ITEM_NAME_BAD_DAMAGE,           // a damage type
    ITEM_NAME_BAD_CONDITION,        // a condition
    ITEM_NAME_BAD_SKILL,            // a skill
    ITEM_NAME_BAD_ITEM_ATTRIB,      // an item attribute text
    ITEM_NAME_BAD_DESCRIPTION,      // an item description text
    ITEM_NAME_BAD_TEXT_LIST,        // an entry of the usage and property texts
    ITEM_NAME_BAD_SUFFIX_ATTRIB,    // an attribute without a suffix of its own
    ITEM_NAME_BAD_BASE_NAME,        // a base name too deep for the name's formats
    ITEM_NAME_BADS
};
// The word adds nothing: logged at Error once per kind in the builder's life,
// so that a stream of bad items cannot flood the log.
void ItemNameReportBadWord (ItemNameBuilder * builder, u32 word, EItemNameBad bad);

// Applies the words [first, end) of a group; code and codeCount are the
// whole code, for the words that look ahead.
void ItemNameApplyModifiers (ItemNameBuilder * builder, const u32 * code, unsigned codeCount, unsigned first,
                             unsigned end);
