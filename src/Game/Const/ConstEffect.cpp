// ConstEffect: glows, NPC reaction sounds, skill effects, auras, streak classes, music states and the feat board's entries.
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"

static const ConstGlow s_glow[CONST_GLOWS] = {
    { 0, 148, 94, 0, 0 },    { 1, 0, 148, 64, 0 },    { 2, 0, 0, 192, 0 },     { 3, 0, 128, 0, 0 },
    { 4, 128, 0, 128, 0 },   { 5, 192, 0, 0, 0 },     { 6, 167, 135, 233, 0 }, { 7, 0, 200, 200, 0 },
    { 8, 181, 142, 132, 0 }, { 9, 247, 247, 140, 0 }, { 10, 0, 96, 96, 0 },
};

static const ConstNpcBang s_npcBang[CONST_NPC_BANGS] = {
    { 0, 22568, 330414, 330418 },  { 1, 266103, 330415, 330419 }, { 2, 266104, 330416, 330420 },
    { 3, 275832, 330417, 330421 }, { 4, 275832, 330417, 330421 }, { 5, 22568, 330414, 330418 },
    { 6, 333482, 333484, 333486 }, { 7, 333483, 333485, 333487 },
};

// Game data of the archive's data set and of the music library (generated source).
static const auto & s_effect      = g_constEffects;
static const auto & s_aura        = g_constAuras;
static const auto & s_streakClass = g_constStreakClasses;
static const auto & s_musicId     = g_constMusicIds;

// The music library's modes: every state but the last is played in mode 4.
#define MUSIC_MODE_STATE 4
#define MUSIC_MODE_NONE  0

static const ConstFeat s_featData[CONST_FEATS] = {
    { 0, 3, TEXTSTRS, 10 },  { 1, 272, 32475, 50 },  { 2, 230, 32476, 50 },   { 3, 273, 32474, 50 },
    { 4, 234, 32477, 50 },   { 5, 274, 32473, 50 },  { 6, 545, 40966, 50 },   { 7, 554, 40968, 50 },
    { 8, 555, 40970, 50 },   { 9, 467, 58567, 100 }, { 10, 467, 58567, 100 }, { 11, 37, 62388, 50 },
    { 12, 868, 97484, 100 },
};

const ConstGlow * ConstGlowGet (unsigned index) {
    ASSERT(index < arrsize(s_glow));
    return &s_glow[index];
}

const ConstNpcBang * ConstNpcBangGet (unsigned index) {
    ASSERT(index < arrsize(s_npcBang));
    return &s_npcBang[index];
}

const ConstEffect * ConstEffectGet (unsigned index) {
    ASSERT(index < arrsize(s_effect));
    return &s_effect[index];
}

const ConstAura * ConstAuraGet (unsigned index) {
    ASSERT(index < arrsize(s_aura));
    return &s_aura[index];
}

const ConstStreakClass * ConstStreakGetClass (unsigned index) {
    ASSERT(index < arrsize(s_streakClass));
    return &s_streakClass[index];
}

void ConstMusicGetState (unsigned state, u32 * mode, u32 * identifier) {
    ASSERT(mode);
    ASSERT(identifier);
    // The states come from the agent view's own music logic; one past the
    // table must still not read outside it.
    if (state >= CONST_MUSIC_STATES) {
        *mode       = MUSIC_MODE_NONE;
        *identifier = 0;
        return;
    }
    *mode       = state == CONST_MUSIC_STATES - 1 ? MUSIC_MODE_NONE : MUSIC_MODE_STATE;
    *identifier = s_musicId[state];
}

const ConstFeat * ConstFeatGet (unsigned index) {
    ASSERT(index < arrsize(s_featData));
    return &s_featData[index];
}
