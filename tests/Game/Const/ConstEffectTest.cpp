// ConstEffectTest: the glow, NPC reaction, effect, aura, streak class, music state and feat tables.
#include "Game/Const/ConstEffect.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ConstEffect, GlowColours) {
    const u8 colours[CONST_GLOWS][3] = {
        { 148, 94, 0 },    { 0, 148, 64 },  { 0, 0, 192 },     { 0, 128, 0 },     { 128, 0, 128 }, { 192, 0, 0 },
        { 167, 135, 233 }, { 0, 200, 200 }, { 181, 142, 132 }, { 247, 247, 140 }, { 0, 96, 96 },
    };
    for (unsigned glow = 0; glow < CONST_GLOWS; ++glow) {
        const ConstGlow * record = ConstGlowGet(glow);
        EXPECT_EQ(record->glow, glow);
        EXPECT_EQ(record->red, colours[glow][0]) << glow;
        EXPECT_EQ(record->green, colours[glow][1]) << glow;
        EXPECT_EQ(record->blue, colours[glow][2]) << glow;
        EXPECT_EQ(record->zero, 0) << glow;
    }
    EXPECT_ASSERTION(ConstGlowGet(CONST_GLOWS), "index < arrsize(s_glow)");
}

TEST(ConstEffect, NpcReactionSounds) {
    const u32 sounds[CONST_NPC_BANGS][3] = {
        { 22568, 330414, 330418 },  { 266103, 330415, 330419 }, { 266104, 330416, 330420 }, { 275832, 330417, 330421 },
        { 275832, 330417, 330421 }, { 22568, 330414, 330418 },  { 333482, 333484, 333486 }, { 333483, 333485, 333487 },
    };
    for (unsigned index = 0; index < CONST_NPC_BANGS; ++index) {
        const ConstNpcBang * record = ConstNpcBangGet(index);
        EXPECT_EQ(record->index, index);
        EXPECT_EQ(record->soundFileId, sounds[index][0]) << index;
        EXPECT_EQ(record->soundFileId40, sounds[index][1]) << index;
        EXPECT_EQ(record->soundFileId80, sounds[index][2]) << index;
    }
    EXPECT_ASSERTION(ConstNpcBangGet(CONST_NPC_BANGS), "index < arrsize(s_npcBang)");
}

// Skills and auras name their records by id: a record off its index shows
// another skill's model.
TEST(ConstEffect, EffectsAndAurasSitAtTheirIds) {
    const ConstEffect * first = ConstEffectGet(0);
    EXPECT_EQ(first->modelFileId, 78727u);
    EXPECT_EQ(first->value, 0u);
    EXPECT_EQ(first->word, 0x64000000u);
    for (unsigned effect = 0; effect < CONST_EFFECTS; ++effect)
        ASSERT_EQ(ConstEffectGet(effect)->effect, effect);
    for (unsigned aura = 0; aura < CONST_AURAS; ++aura) {
        ASSERT_EQ(ConstAuraGet(aura)->aura, aura);
        EXPECT_EQ(ConstAuraGet(aura)->word, 0x64000000u) << aura;
    }
    EXPECT_ASSERTION(ConstEffectGet(CONST_EFFECTS), "index < arrsize(s_effect)");
    EXPECT_ASSERTION(ConstAuraGet(CONST_AURAS), "index < arrsize(s_aura)");
}

TEST(ConstEffect, StreakClasses) {
    const ConstStreakClass * none = ConstStreakGetClass(0);
    EXPECT_EQ(none->flags, 0u);
    EXPECT_EQ(none->width, 0.0f);
    EXPECT_EQ(none->value, 0u);
    EXPECT_EQ(none->color, 0u);
    const float widths[] = { 0.1f, 0.1f, 0.3f, 0.3f, 0.2f, 0.2f, 0.2f, 0.2f, 1.5f, 0.5f };
    for (unsigned index = 1; index < CONST_STREAK_CLASSES; ++index) {
        const ConstStreakClass * record = ConstStreakGetClass(index);
        EXPECT_EQ(record->flags, CONST_STREAK_FLAG_80) << index;
        EXPECT_EQ(record->width, index <= arrsize(widths) ? widths[index - 1] : 1.0f) << index;
    }
    EXPECT_ASSERTION(ConstStreakGetClass(CONST_STREAK_CLASSES), "index < arrsize(s_streakClass)");
}

TEST(ConstEffect, MusicStates) {
    for (unsigned state = 0; state < CONST_MUSIC_STATES; ++state) {
        u32 mode = 99, identifier = 0;
        ConstMusicGetState(state, &mode, &identifier);
        EXPECT_EQ(mode, state < 22 ? 4u : 0u) << state;
        EXPECT_NE(identifier, 0u) << state;
    }
    // Past the table: no state rather than a read beyond it.
    for (unsigned state : { (unsigned)CONST_MUSIC_STATES, 1000u, 0xFFFFFFFFu }) {
        u32 mode = 99, identifier = 99;
        ConstMusicGetState(state, &mode, &identifier);
        EXPECT_EQ(mode, 0u) << state;
        EXPECT_EQ(identifier, 0u) << state;
    }
}

TEST(ConstEffect, Feats) {
    const u32 feats[CONST_FEATS][3] = {
        { 3, TEXTSTRS, 10 }, { 272, 32475, 50 }, { 230, 32476, 50 },  { 273, 32474, 50 }, { 234, 32477, 50 },
        { 274, 32473, 50 },  { 545, 40966, 50 }, { 554, 40968, 50 },  { 555, 40970, 50 }, { 467, 58567, 100 },
        { 467, 58567, 100 }, { 37, 62388, 50 },  { 868, 97484, 100 },
    };
    for (unsigned feat = 0; feat < CONST_FEATS; ++feat) {
        const ConstFeat * record = ConstFeatGet(feat);
        EXPECT_EQ(record->feat, feat);
        EXPECT_EQ(record->value, feats[feat][0]) << feat;
        EXPECT_EQ(record->nameText, feats[feat][1]) << feat;
        EXPECT_EQ(record->points, feats[feat][2]) << feat;
    }
    EXPECT_ASSERTION(ConstFeatGet(CONST_FEATS), "index < arrsize(s_featData)");
}

} // namespace
