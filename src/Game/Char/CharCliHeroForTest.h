// CharCliHeroForTest: the hero module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY -- a hero's custom look reads the costume visibility bits
// from the character client's stat-visibility word and the controlled
// character's primary profession from the profession module. With a record
// set, its words are read in their place; null puts the product's back.
struct CharCliHeroCostumeForTest {
    u32 visibility;
    u32 primary;
};
void CharCliHeroSetCostumeForTest (const CharCliHeroCostumeForTest * inputs);
