// ConstColorInt: the colour and composite tables' own declarations: the game data their generated source holds.
#pragma once

#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstInt.h"

// The sheets with rectangle lists: skin (blit id 0) and armour (1). The
// emblem sheet (2) is painted whole, from the record ConstStartupInit
// completes.
#define CONST_COMPOSITE_BLIT_LISTS 2
#define CONST_COMPOSITE_BLIT_EMBLEM 2
#define CONST_COMPOSITE_BLITS      392     // the generated table's length

// Component c's rectangles are bounds[c] .. bounds[c + 1] - 1 of
// g_constCompositeBlits.
struct ConstCompositeBlitList {
    u32 bounds[COMPOSITE_COMPONENTS + 1];
};

// From the generated source (ConstColorData.cpp).
extern const ConstDyeRecord         g_constColorHair[CHAR_APPEARANCE_SEXES][CONST_COLOR_HAIR_COLORS];
extern const ConstColorFlagRecord   g_constColorHairFlags[CONST_COLOR_HAIR_COLORS];
extern const ConstDyeRecord         g_constColorSkin[CHAR_APPEARANCE_SEXES][CONST_COLOR_SKIN_COLORS];
extern const ConstColorFlagRecord   g_constColorSkinFlags[CONST_COLOR_SKIN_COLORS];
extern const ConstCompositeBlit     g_constCompositeBlits[CONST_COMPOSITE_BLITS];
extern const ConstCompositeBlitList g_constCompositeBlitLists[CHAR_PROFESSIONS][CHAR_APPEARANCE_SEXES]
                                                             [CONST_COMPOSITE_BLIT_LISTS];

// Start-up steps: the packed colour word's channel scales and the emblem
// sheet's whole-sheet record.
void ConstColorBuildScales ();
void ConstCompositeBuildEmblemBlit ();

// Null when the dye word names a colour ConstItemColorUnpack can make, else
// what is wrong with it.
const char * ConstItemColorFault (u32 packed);
