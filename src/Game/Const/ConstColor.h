// ConstColor: the colours that tint character and item textures (hair, skin, guild, packed and dye colours) and the blit tables of the composite textures.
#pragma once

#include "Game/Const/ConstItem.h"

// The colour record that leaves a texture as it is.
#define CONST_COLOR_RECORD_IDENTITY ConstColorRecord{ 0.0f, 1.0f, 0.0f, 1.0f, 1.0f }

//============================================================================
// Hair and skin colours
//============================================================================
#define CONST_COLOR_RACES       4
#define CHAR_APPEARANCE_SEXES   2
#define CONST_COLOR_HAIR_COLORS 243     // in each sex's list
#define CONST_COLOR_SKIN_COLORS 161

// One per colour of a list, the same for both sexes.
struct ConstColorFlagRecord {
    u32 flags;
};
static_assert(sizeof(ConstColorFlagRecord) == 4, "one flag word per colour");

// The first dye record of the race's and profession's colours in the list of
// the sex (0, else the other list), their count in *count (0 for profession 0 and the
// professions a race does not have). Race < CONST_COLOR_RACES and profession
// < CHAR_PROFESSIONS, else fatal.
const ConstDyeRecord * ConstColorHairGetInfo (unsigned race, unsigned sex, unsigned profession, unsigned * count);
const ConstDyeRecord * ConstColorSkinGetInfo (unsigned race, unsigned sex, unsigned profession, unsigned * count);
// For a race and profession read from an appearance word: out of range logs
// one Error line and answers null with *count 0.
const ConstDyeRecord * ConstColorHairGetInfoChecked (unsigned race, unsigned sex, unsigned profession,
                                                     unsigned * count);
const ConstDyeRecord * ConstColorSkinGetInfoChecked (unsigned race, unsigned sex, unsigned profession,
                                                     unsigned * count);
// Index into the whole list (first record's position + choice); fatal past it.
const ConstColorFlagRecord * ConstColorHairGetFlags (unsigned index);
const ConstColorFlagRecord * ConstColorSkinGetFlags (unsigned index);

//============================================================================
// Dye records and words, packed colour words
//============================================================================
// The item flag that makes an item's colour word a dye word.
#define CONST_COLOR_ITEM_FLAG_DYE   0x20000000u
// The dye word and the packed colour word that mean no colour.
#define ITEM_COLOR_IDENTITY         0u
#define CONST_COLOR_PACKED_IDENTITY 57400u
// A dye word mixes at most this many dye colours (one per 4-bit group).
#define ITEM_DYE_MIX_MAX            4

// As a colour record: c0 = (b0 - 128) / 255, c1 = b1 / 64, c2 = b2 * 2 pi /
// 256, c3 = b3 / 64, c4 = b4 / 128.
void ConstColorFromRecord (const ConstDyeRecord & dye, ConstColorRecord * out);
// As the colour the dye windows show: bytes blue, green, red.
void ConstColorDyeToRgb (const ConstDyeRecord & dye, u8 out[3]);

// Whether the word means no colour (callers then leave the texture alone).
bool ConstColorIsDefault (u32 word, u32 itemFlags);
// With CONST_COLOR_ITEM_FLAG_DYE the word is a dye word on the material
// (ConstItemColorUnpack), else a packed colour word. Program-side: a dye
// word that is no colour is fatal.
void ConstColorUnpack (u32 word, u32 itemFlags, unsigned material, ConstColorRecord * out);
// A dye word: up to 15 one colour of the material (material > 49 counts as
// 1), above it a mix of the dye colours of its 4-bit groups. Fatal for
// ITEM_COLOR_IDENTITY, a null out, a colour beyond the material colours or
// more than ITEM_DYE_MIX_MAX dyes.
void ConstItemColorUnpack (u32 packed, unsigned material, ConstColorRecord * out);
// For a colour word and dye byte from the server: a word that is no valid
// colour logs one Error line and answers false with the identity record.
bool ConstColorUnpackChecked (u32 word, u32 itemFlags, unsigned material, ConstColorRecord * out);

// The colour ids of character creation's item colour choices 0..7; 0 beyond.
unsigned ConstColorGetChoice (unsigned index);

// An effect placement's byte triple: an angle in hundredths of a turn (in
// radians) and two scale factors 1 + signed percent.
void ConstUnpackAngleScales (u8 v, u8 a, u8 b, float out[3]);

//============================================================================
// Guild colours
//============================================================================
#define COLOR_COUNT_GUILD            16
#define COLOR_COUNT_GUILD_BRIGHTNESS 16

struct ConstColorGuild {
    unsigned colorId;       // < COLOR_COUNT_GUILD
    unsigned brightness;    // < COLOR_COUNT_GUILD_BRIGHTNESS
};
// Fatal out of range.
void            ConstColorGuildToRgb (const ConstColorGuild & color, ConstColorRecord * result);
void            ConstColorPackedGuildToRgb (unsigned packed, ConstColorRecord * result);
unsigned        ConstColorPackGuild (const ConstColorGuild & colorGuild);
ConstColorGuild ConstColorUnpackGuild (unsigned packed);
// For a packed colour of a tabard record: 256 or above logs one Error line
// and answers false with the identity record.
bool            ConstColorPackedGuildToRgbChecked (u32 packed, ConstColorRecord * result);

//============================================================================
// Composite tables
//============================================================================
// The model's blit texture slots (Engine/Model/Model.h, which the constant
// tables do not reach) and the components of a player composite.
#define MODEL_NUM_TEX_BLITIDS 6
#define COMPOSITE_COMPONENTS  8
#define COMPOSITE_KINDS       20
// ConstCompositeGetComponent's answer for the kinds that are no component.
#define COMPOSITE_COMPONENT_NONE 8

// A rectangle of a composite sheet in full-size coordinates, x1 and y1 past
// the last pixel.
struct ConstCompositeBlit {
    u32 x0, y0, x1, y1;
};
static_assert(sizeof(ConstCompositeBlit) == 16, "blit records are four words");

struct ConstCompositeDims {
    u32 width, height;
};

// The component's rectangles on the sheet of the blit id for a profession
// and sex, their count in *count (0 for a blit id no composite paints). Fatal
// out of range.
const ConstCompositeBlit * ConstCompositeGetBlitRects (unsigned profession, unsigned sex, unsigned blitId,
                                                       unsigned component, unsigned * count);
// For a profession and sex read from an appearance word: out of range logs
// one Error line and answers null with *count 0.
const ConstCompositeBlit * ConstCompositeGetBlitRectsChecked (unsigned profession, unsigned sex, unsigned blitId,
                                                              unsigned component, unsigned * count);
// The component of a composite kind, COMPOSITE_COMPONENT_NONE for none;
// fatal at COMPOSITE_KINDS or above.
unsigned                   ConstCompositeGetComponent (unsigned type);
// The full size of a blit id's sheet ({0, 0} for the unused ids) and its
// pixel format (the image library's number: 15 DXT1, 19 DXT5, 27 none).
ConstCompositeDims         ConstCompositeGetBlitDims (unsigned blitId);
unsigned                   ConstCompositeGetBlitFormat (unsigned blitId);
