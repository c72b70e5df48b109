// ItemName: the item-name builder: an item's name, its name for one piece and its description,
// composed as coded strings from its base name, type, quantity and modifier code; and the
// queries over the item type table that equipment and upgrades ask.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Text/Text.h"

// A code word of class 3 ends a modifier code.
#define ITEM_CODE_TERMINATOR 0xC0000000u

// Request flags of ItemNameBuild.
#define ITEM_NAME_COLORIZE          0x001u
#define ITEM_NAME_SECOND_VALUE      0x008u
#define ITEM_NAME_USAGE             0x020u
#define ITEM_NAME_TYPE_LINES        0x040u
#define ITEM_NAME_VALUE_LINE        0x080u
#define ITEM_NAME_NO_UPGRADE_NAMING 0x100u
#define ITEM_NAME_FLAG_200          0x200u
#define ITEM_NAME_ALWAYS_QUANTITY   0x400u
#define ITEM_NAME_ALL               0x0FFu      // what the item client's refresh asks for

// One per item client context, built once and reused by every request; the
// results live in the builder until its next build.
struct ItemNameBuilder {
    u32             requireValue;       // shown with the attribute requirement (low byte of modifier 633)
    u32             m_attribRestrict;   // attribute of the requirement; CHAR_ATTRIBS for none
    const wchar_t * m_baseName;         // the item's base name for this build
    u32             m_colorCurr;        // colour class of the line being built (index into the colour texts)
    u32             damageType;         // 14: none
    u32             flags;              // builder flags
    u32             customName;         // text id of a customised name; TEXTSTRS for none
    u32             itemFlags;          // the item's server flags
    u32             itemType;
    u32             value;              // the build's value argument
    u32             amount;             // the item's amount (the count shown for type 20)
    u32             pendingValue;
    u32             pendingAttrib;
    u32             line;               // description block (0..2) the current line goes to
    TextBuffer      conditions;
    TextBuffer      prefix;
    TextBuffer      currLine;
    TextBuffer      blocks[3];
    TextBuffer      suffix;
    TextBuffer      outName;            // the results of the last build
    TextBuffer      outSingleName;
    TextBuffer      outDescription;
    TextBuffer      nested[2];          // bare texts handed as parameters
    TextBuffer      scratch;            // a text on its way into another
    u32             loggedKinds;        // the kinds of bad modifier already logged, one bit each
};

// Init takes fresh (or zeroed) memory or a destroyed builder; Destroy frees
// the buffers and leaves a builder that its owner may still destruct.
void ItemNameBuilderInit (ItemNameBuilder * builder);
void ItemNameBuilderDestroy (ItemNameBuilder * builder);

// Builds the texts asked for: *outName the name for the quantity (for type 20
// the amount), *outSingleName the name for one piece, *outDescription the
// three blocks joined (null when all are empty). Each out pointer may be null
// and its text is then not built. The results stay valid until the builder's
// next build. Returns the last text built.
const wchar_t * ItemNameBuild (ItemNameBuilder * builder, const wchar_t * baseName, u32 quantity,
                               u32 itemType, u32 value, u32 requestFlags, u32 itemFlags, u32 amount,
                               u32 param, u32 codeCount, const u32 * code,
                               const wchar_t ** outName, const wchar_t ** outSingleName,
                               const wchar_t ** outDescription);

// Temporary: the amount as thousands and units (texts 2498..2501).
const wchar_t * ItemNameFormatAmount (u32 amount, bool flag);
// The kind name of an item type; TEXTSTRS for a type without one.
u32 ItemNameGetTypeText (u32 itemType);

// Item type queries, read from the item type table (ItemCli.h).
bool ItemTypeAcceptsComponent (u32 componentType, u32 baseType);
bool ItemTypeAcceptsUpgrade (u32 componentFlags, u32 baseType, u32 baseFlags, bool strict);
