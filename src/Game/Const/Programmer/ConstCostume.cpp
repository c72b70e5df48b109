// ConstCostume: the body and headgear costume sets: their auras and the composite parts each profession wears.
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"

// Game data of the archive's data set (generated source).
static const auto & s_costumeBody = g_constCostumeBodies;
static const auto & s_costumeHat  = g_constCostumeHats;

// Profession 10 has no column: it wears no costume part and finds no set,
// so its characters show their own equipment.
static bool HasColumn (unsigned profession) {
    return profession < COSTUME_COLUMNS;
}

u32 ConstCostumeBodyGetAura (unsigned set) {
    ASSERT(set - 1 < COSTUME_BODY_COUNT);
    return s_costumeBody[set - 1].aura;
}

u32 ConstCostumeHatGetAura (unsigned set) {
    ASSERT(set - 1 < COSTUME_HAT_COUNT);
    return s_costumeHat[set - 1].aura;
}

u32 ConstCostumeBodyGetPart (unsigned set, unsigned slot, unsigned profession) {
    ASSERT(set - 1 < COSTUME_BODY_COUNT);
    ASSERT(slot < 4);
    ASSERT(profession < CHAR_PROFESSIONS);
    if (!HasColumn(profession))
        return 0;
    return s_costumeBody[set - 1].parts[profession][slot];
}

u32 ConstCostumeHatGetPart (unsigned set, unsigned profession) {
    ASSERT(set - 1 < COSTUME_HAT_COUNT);
    ASSERT(profession < CHAR_PROFESSIONS);
    if (!HasColumn(profession))
        return 0;
    return s_costumeHat[set - 1].parts[profession];
}

unsigned ConstCostumeBodyFind (u32 key, unsigned profession) {
    ASSERT(profession < CHAR_PROFESSIONS);
    if (!HasColumn(profession))
        return 0;
    for (unsigned i = 0; i < COSTUME_BODY_COUNT; ++i) {
        if (s_costumeBody[i].parts[profession][3] == key)
            return i + 1;
    }
    return 0;
}

unsigned ConstCostumeGetForProfession (u32 key, unsigned profession) {
    ASSERT(profession < CHAR_PROFESSIONS);
    if (!HasColumn(profession))
        return 0;
    for (unsigned i = 0; i < COSTUME_HAT_COUNT; ++i) {
        if (s_costumeHat[i].parts[profession] == key)
            return i + 1;
    }
    return 0;
}
