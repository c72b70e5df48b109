// FuzzSeedsGuild: seeds of the guild message target: guilds described, the own guild set and left, the alliance, the directory, events, invitations, members and their staged updates, as decoded records.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>

// One step: the message's selector, then the record's words after its id.
static std::string GuildStep (unsigned id, std::initializer_list<unsigned> words) {
    std::string bytes(1, (char)(id - 278));
    for (unsigned word : words) {
        for (unsigned i = 0; i < 4; ++i)
            bytes += (char)(word >> (8 * i));
    }
    return bytes;
}

// Bytes of a key (sixteen times the seed) or of a text (its units, zero-padded to its capacity).
static std::string GuildKeyBytes (unsigned seed) {
    return std::string(16, (char)seed);
}

static std::string GuildTextBytes (const char * text, unsigned chars) {
    std::string bytes;
    for (unsigned i = 0; i < chars; ++i) {
        unsigned unit = i < std::char_traits<char>::length(text) ? (unsigned char)text[i] : 0;
        bytes += (char)unit;
        bytes += (char)(unit >> 8);
    }
    return bytes;
}

static std::string GuildWords (std::initializer_list<unsigned> words) {
    return GuildStep(278, words).substr(1);
}

// Message 288 for a guild with its key and status.
static std::string GuildDescribed (unsigned guild, unsigned key, unsigned status, unsigned flags) {
    return GuildStep(288, { guild }) + GuildKeyBytes(key) + GuildTextBytes("Guild", 32) + GuildTextBytes("TG", 6) +
           GuildWords({ status, 1, 2, 3, 4, 5, 600, 7, 2, 100, flags });
}

static void GuildSeed (const char * name, const std::string & steps) {
    WriteSeed("GuildCliMsgFuzz", name, steps.data(), steps.size());
}

void GuildMsgSeeds () {
    const std::string own = GuildDescribed(5, 5, 50, 2) + GuildStep(280, { 5 }) + GuildKeyBytes(5) + GuildWords({ 5 });
    GuildSeed("alliance", own + GuildDescribed(8, 8, 30, 0) + GuildStep(278, { 8 }) + GuildKeyBytes(8) +
                              GuildWords({ 3, 1 }) + GuildStep(278, { 5 }) + GuildKeyBytes(5) + GuildWords({ 2, 0 }) +
                              GuildStep(279, {}) + GuildKeyBytes(5) + GuildStep(281, {}));
    GuildSeed("members", own + GuildStep(295, {}) + GuildTextBytes("Bo", 20) + GuildTextBytes("", 20) +
                             GuildTextBytes("x", 20) + GuildTextBytes("t", 64) + GuildWords({ 0, 1, 2, 1, 3 }) +
                             GuildStep(297, {}) + GuildTextBytes("B2", 20) + GuildStep(301, { 4 }) +
                             GuildStep(300, { 9, 0 }) + GuildStep(298, {}) + GuildTextBytes("Bo", 20) +
                             GuildStep(296, {}) + GuildTextBytes("Bo", 20) + std::string(1, (char)0xF1));
    GuildSeed("invites", GuildStep(291, {}) + GuildKeyBytes(7) + GuildTextBytes("G", 32) + GuildTextBytes("T", 6) +
                             GuildTextBytes("Inv", 20) + GuildWords({ 1, 2, 0 }) + GuildStep(292, {}) +
                             GuildKeyBytes(7) + GuildWords({ 0 }) + own + GuildStep(305, {}));
    GuildSeed("directory", GuildStep(282, { 30, 1, 0, 2 }) + GuildTextBytes("Dir", 32) + GuildTextBytes("D", 6) +
                               GuildWords({ 1, 2, 3, 4, 5, 6, 7 }) + GuildStep(282, { 10, 1, 1, 2 }) +
                               GuildTextBytes("Dir", 32) + GuildTextBytes("D", 6) + GuildWords({ 1, 2, 3, 4, 5, 6, 7 }) +
                               GuildStep(283, { 9, 2 }) + GuildStep(287, { 1 }) + GuildTextBytes("event", 64) +
                               GuildStep(303, {}) + GuildTextBytes("Hello", 256) + GuildTextBytes("Bo", 20) +
                               std::string(1, (char)0xF0));
}
