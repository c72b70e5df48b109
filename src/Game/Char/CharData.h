// CharData: the small fixed tables of characters: the appearance word's packing, attribute step costs, experience bands and purchase costs.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Appearance word
//============================================================================
// The eight bit fields of the 32-bit appearance word, which together cover
// every bit once. Values wider than their field are cut to it.
enum {
    CHAR_APPEARANCE_FACE        = 0,    // bits 15-19
    CHAR_APPEARANCE_HAIR_COLOR  = 1,    // bits 10-14
    CHAR_APPEARANCE_HAIR_STYLE  = 2,    // bits 24-29
    CHAR_APPEARANCE_PROFESSION  = 3,    // bits 20-23
    CHAR_APPEARANCE_RACE        = 4,    // bits 30-31
    CHAR_APPEARANCE_HEIGHT      = 5,    // bits 1-4
    CHAR_APPEARANCE_SEX         = 6,    // bit 0
    CHAR_APPEARANCE_SKIN_COLOR  = 7,    // bits 5-9
    CHAR_APPEARANCES            = 8,
};

// The slot's field holding value; the caller ORs the slots together. A slot
// of CHAR_APPEARANCES or above is fatal.
u32 CharDataAppearanceMake (unsigned slot, u32 value);
// The slot's field of the appearance word.
u32 CharDataAppearanceGet (unsigned slot, u32 appearance);

//============================================================================
// Attribute ranks
//============================================================================
// Ranks run 0..CHAR_ATTRIB_RANK_MAX; a higher rank is fatal.
#define CHAR_ATTRIB_RANK_MAX 12

// The points refunded when an attribute drops from rank to rank - 1 (0 at rank 0).
int CharDataAttribGetLastCost (unsigned rank);
// The points that raise an attribute from rank to rank + 1; -1 at the top rank.
int CharDataAttribGetNextCost (unsigned rank);

//============================================================================
// Experience
//============================================================================
// The experience at which band n starts: (300 n + 1700) n below 22, then
// 15000 n - 147400. Bands whose start passes 32 bits start at 0xFFFFFFFF.
u32  CharDataExperienceGetSkillRequirement (u32 n);
// The band [start, end) that holds experience.
void CharDataExperienceGetRange (u32 experience, u32 * start, u32 * end);

//============================================================================
// Purchase costs
//============================================================================
// Entry index of the purchase cost table; every index past its last entry
// costs as much as the last.
u32 CharDataGetPurchaseCost (unsigned index);
