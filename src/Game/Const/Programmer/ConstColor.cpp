// ConstColor: the team colours of a game's parties: their marks, texts, names and texture tints.
#include "Game/Const/Const.h"

#include "Base/Rtl/Assert.h"

// By colour id; entry 0 is never asked for.
static const u32 s_teamColor[CONST_TEAM_COLOR_LAST + 1] = {
    0,          0xFF0000FF, 0xFFFF0000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF00FF00, 0xFF606060,
};
static const u32 s_teamColor2[CONST_TEAM_COLOR_LAST + 1] = {
    0xFF606060, 0xFF99CCFF, 0xFFFF9999, 0xFFFFFF99, 0xFF99FFFF, 0xFFFF99FF, 0xFF99FF99, 0xFFCCCCCC,
};
static const u32 s_teamNameText[CONST_TEAM_COLOR_LAST + 1] = {
    2173, 2174, 2175, 2176, 2177, 2178, 2179, 2180,
};
// By colour id - 1.
static const ConstColorRecord s_teamInfo[CONST_TEAM_COLOR_LAST] = {
    { 0, 1, 3.89f, 0.59f, 1 },
    { 0, 1, 0, 1.01f, 1 },
    { 0, 1, 1.05f, 1.18f, 1.08f },
    { 0, 1, 3.0f, 0.73f, 1 },
    { 0, 1, 4.68f, 0.66f, 1.09f },
    { 0, 1, 1.89f, 0.73f, 1 },
    { 0, 1, 0, 0, 1 },
};

// The table index of a colour id: none is a caller's fault, a larger id
// (the server's byte) the last colour.
static unsigned TeamColorIndex (unsigned colorId) {
    ASSERT(colorId);
    return colorId > CONST_TEAM_COLOR_LAST ? CONST_TEAM_COLOR_LAST : colorId;
}

void ConstColorGetTeamColor (u32 * out, unsigned colorId) {
    ASSERT(out);
    *out = s_teamColor[TeamColorIndex(colorId)];
}

void ConstColorGetTeamColor2 (u32 * out, unsigned colorId) {
    ASSERT(out);
    *out = s_teamColor2[TeamColorIndex(colorId)];
}

ConstColorRecord ConstColorGetTeamInfo (unsigned colorId) {
    return s_teamInfo[TeamColorIndex(colorId) - 1];
}

u32 ConstColorGetTeamNameText (unsigned colorId) {
    return s_teamNameText[TeamColorIndex(colorId)];
}
