// ConstGuild: the prices of guild services and the images of guild emblems, tabard patterns and their overlays.
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"

// Gold.
static const u32 s_serviceCost[GUILD_SERVICES] = {
    1000, 10000, 100000, 50000, 100000, 100000, 25000, 50000, 100000, 10000, 25000, 10000, 10000, 10000, 10000,
};

// Game data of the archive's data set (generated source).
static const auto & s_emblem = g_constGuildEmblems;

static const ConstGuildPattern s_pattern[] = {
    { 90043, 170907 }, { 90045, 170909 }, { 90047, 170911 }, { 90049, 170913 }, { 90051, 170915 },
    { 90053, 170917 }, { 91634, 170919 }, { 91636, 170921 }, { 91638, 170923 },
};

static const u32 s_overlay[] = {
    64405, 64407, 65794, 64411, 91468, 91469, 65835, 91470, 91471, 91472, 64425, 91473, 91474, 91475, 64433, 65839,
    91476, 91477, 64441, 91478, 91479, 64447, 91480, 91481, 64453, 64455, 91482, 91640, 91642, 91644, 91646, 91648,
};

void ConstGuildGetServiceCost (unsigned service, u32 * gold, u32 * second) {
    ASSERT(service < GUILD_SERVICES);
    ASSERT(gold);
    ASSERT(second);
    *gold   = s_serviceCost[service];
    *second = 0;
}

unsigned ConstGuildGetEmblemCount () {
    return GUILD_EMBLEMS;
}

unsigned ConstGuildGetValidEmblemCount () {
    return GUILD_VALID_EMBLEMS;
}

// Emblem, pattern and overlay indexes arrive in guild records from the
// server, so an index past the table shows the first image instead.
u32 ConstGuildGetEmblemFileId (unsigned index) {
    return s_emblem[index < arrsize(s_emblem) ? index : 0];
}

unsigned ConstGuildGetPatternCount () {
    return (unsigned)arrsize(s_pattern);
}

const ConstGuildPattern * ConstGuildGetPatternFileIds (unsigned index) {
    return &s_pattern[index < arrsize(s_pattern) ? index : 0];
}

unsigned ConstGuildGetOverlayCount () {
    return (unsigned)arrsize(s_overlay);
}

u32 ConstGuildGetPatternOverlayFileId (unsigned index) {
    return s_overlay[index < arrsize(s_overlay) ? index : 0];
}
