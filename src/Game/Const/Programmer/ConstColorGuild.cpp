// ConstColorGuild: the guild colours of tabards: sixteen colours in sixteen brightness steps, packed in a byte.
#include "Game/Const/ConstColor.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#define GUILD_PACKED_COLORS (COLOR_COUNT_GUILD * COLOR_COUNT_GUILD_BRIGHTNESS)

// A colour's c1..c4 and the brightness (c0) of its first and last step.
struct GuildColor {
    float c1, c2, c3, c4;
    float min, max;
};
static const GuildColor s_guildColors[COLOR_COUNT_GUILD] = {
    { 1, 0, 1, 1, -0.4f, 0.4f },
    { 1, 0.6f, 1, 1, -0.1f, 0.3f },
    { 1, 0.73f, 0.8f, 0.7f, -0.15f, 0.3f },
    { 1, 0.96f, 1, 0.5f, -0.1f, 0.7f },
    { 1, 1.41f, 1, 0.2f, -1.0f, 0.1f },
    { 1, 1.8f, 0.6f, 1, -0.1f, 0.3f },
    { 1, 0.9f, 1, 1, 0.1f, 0.5f },
    { 1, 2.78f, 0.8f, 0.8f, -0.1f, 0.35f },
    { 1, 4.16f, 1, 1, -0.3f, 0.3f },
    { 1, 3.84f, 0.9f, 0.8f, -0.5f, 0 },
    { 1, 3.42f, 1, 1, -0.1f, 0.6f },
    { 1, 5.32f, 0.8f, 0.4f, -0.3f, 0.3f },
    { 1, 4.83f, 0.8f, 0.69f, -0.1f, 0.5f },
    { 1, 5.55f, 1, 0.15f, -0.4f, 0.7f },
    { 1, 5.9f, 0.8f, 0.6f, -0.05f, 0.5f },
    { 1, 0, 0, 1, -0.2f, 0.6f },
};

void ConstColorGuildToRgb (const ConstColorGuild & color, ConstColorRecord * result) {
    ASSERT(color.brightness < COLOR_COUNT_GUILD_BRIGHTNESS);
    ASSERT(color.colorId < COLOR_COUNT_GUILD);
    ASSERT(result);
    const GuildColor & guild = s_guildColors[color.colorId];
    float              step  = (float)color.brightness / (float)(COLOR_COUNT_GUILD_BRIGHTNESS - 1);
    *result                  = { guild.min + step * (guild.max - guild.min), guild.c1, guild.c2, guild.c3, guild.c4 };
}

void ConstColorPackedGuildToRgb (unsigned packed, ConstColorRecord * result) {
    ConstColorGuildToRgb(ConstColorUnpackGuild(packed), result);
}

bool ConstColorPackedGuildToRgbChecked (u32 packed, ConstColorRecord * result) {
    ASSERT(result);
    if (packed >= GUILD_PACKED_COLORS) {
        LogPrint(LOG_ERROR, "ConstColorPackedGuildToRgb (packed %u): no such guild colour", packed);
        *result = CONST_COLOR_RECORD_IDENTITY;
        return false;
    }
    ConstColorPackedGuildToRgb(packed, result);
    return true;
}

unsigned ConstColorPackGuild (const ConstColorGuild & colorGuild) {
    ASSERT(colorGuild.colorId < COLOR_COUNT_GUILD);
    ASSERT(colorGuild.brightness < COLOR_COUNT_GUILD_BRIGHTNESS);
    return colorGuild.colorId << 4 | colorGuild.brightness;
}

ConstColorGuild ConstColorUnpackGuild (unsigned packed) {
    ASSERT(packed < 256);
    return { packed >> 4, packed & 15 };
}
