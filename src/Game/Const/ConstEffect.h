// ConstEffect: the glow, NPC reaction, effect, aura, streak class, music state and feat tables, each reached only through its accessors.
#pragma once

#include "Game/Const/Const.h"

#define CONST_GLOWS         11
#define CONST_NPC_BANGS     8
#define CONST_EFFECTS       2077    // as an effect id: none
#define CONST_AURAS         44      // as an aura index: none
#define CONST_STREAK_CLASSES 22
#define CONST_MUSIC_STATES  23
#define CONST_FEATS         13

struct ConstGlow {
    u32 glow;                       // = its index
    u8  red;                        // the agent view divides each by 255
    u8  green;
    u8  blue;
    u8  zero;
};
static_assert(sizeof(ConstGlow) == 8, "a glow record is eight bytes");
const ConstGlow * ConstGlowGet (unsigned index);

// The sound of an NPC's reaction, by its class flags.
struct ConstNpcBang {
    u32 index;                      // = its index
    u32 soundFileId;                // otherwise
    u32 soundFileId40;              // class flag 0x40
    u32 soundFileId80;              // class flag 0x80
};
const ConstNpcBang * ConstNpcBangGet (unsigned index);

struct ConstEffect {
    u32 effect;                     // = its index
    u32 modelFileId;
    u32 value;
    u32 word;
};
const ConstEffect * ConstEffectGet (unsigned index);

struct ConstAura {
    u32 aura;                       // = its index
    u32 modelFileId;
    u32 word;
};
const ConstAura * ConstAuraGet (unsigned index);

#define CONST_STREAK_FLAG_80 0x80u

struct ConstStreakClass {
    u32   flags;                    // CONST_STREAK_FLAG_*; class 0 is all zero
    float width;
    u32   value;
    u32   color;                    // a colour or packed word
};
static_assert(sizeof(ConstStreakClass) == 16, "a streak class is sixteen bytes");
const ConstStreakClass * ConstStreakGetClass (unsigned index);

// The music library's mode and identifier of a music state. The agent view
// only asks for states below CONST_MUSIC_STATES; other states read as mode
// 0 and identifier 0.
void ConstMusicGetState (unsigned state, u32 * mode, u32 * identifier);

struct ConstFeat {
    u32 feat;                       // = its index
    u32 value;
    u32 nameText;                   // TEXTSTRS: none
    u32 points;
};
static_assert(sizeof(ConstFeat) == 16, "a feat record is sixteen bytes");
const ConstFeat * ConstFeatGet (unsigned index);
