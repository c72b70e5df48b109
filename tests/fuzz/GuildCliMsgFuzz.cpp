// GuildCliMsgFuzz: the game server's guild messages as decoded records, with any field values, handed to the guild client's handlers between resets, and the guild client's tables checked against each other after each.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Guild/GuildCliForTest.h"
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"
#include "Game/Mission/MissionCli.h"

#include <string.h>

// The record size of each server message of the guild client; 0 for an id it does not receive.
static unsigned RecordBytes (u32 id) {
    switch (id) {
#define GUILD_RECORD(n) \
    case n:             \
        return sizeof(GuildCliRecvMsg##n);
        GUILD_RECORD(278) GUILD_RECORD(279) GUILD_RECORD(280) GUILD_RECORD(281) GUILD_RECORD(282) GUILD_RECORD(283)
        GUILD_RECORD(284) GUILD_RECORD(285) GUILD_RECORD(286) GUILD_RECORD(287) GUILD_RECORD(288) GUILD_RECORD(289)
        GUILD_RECORD(290) GUILD_RECORD(291) GUILD_RECORD(292) GUILD_RECORD(293) GUILD_RECORD(294) GUILD_RECORD(295)
        GUILD_RECORD(296) GUILD_RECORD(297) GUILD_RECORD(298) GUILD_RECORD(299) GUILD_RECORD(300) GUILD_RECORD(301)
        GUILD_RECORD(302) GUILD_RECORD(303) GUILD_RECORD(304) GUILD_RECORD(305) GUILD_RECORD(306) GUILD_RECORD(307)
        GUILD_RECORD(308)
#undef GUILD_RECORD
    default:
        return 0;
    }
}

// The largest record above (303).
#define GUILD_FUZZ_RECORD_BYTES 556

// Guild indexes and ranks arrive as 16 and 8 bits: the fuzzer's words are
// cut to their wire width, as the message layer would have.
static void WireWidths (u8 * record, u32 id) {
    u32 words[GUILD_FUZZ_RECORD_BYTES / 4];
    memcpy(words, record, sizeof(words));
    switch (id) {
    case 278: case 280: case 286: case 288: case 289: case 290: case 293: case 294: case 302: case 304:
        words[1] &= 0xFFFF;
        break;
    }
    memcpy(record, words, sizeof(words));
}

// The input is a run of steps, each a selector byte and what follows. A
// selector below 0xF0 picks the message 278 + selector % 31, whose record
// after its id is taken from the next bytes (zeros past the end); 0xF0 runs
// the whole reset, 0xF1 the game connection's end, 0xF2 a new connection.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        MissionCliRegister();
        GuildCliRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    size_t at = 0;
    while (at < size) {
        u8 selector = data[at++];
        if (selector >= 0xF0) {
            switch (selector) {
            case 0xF0: GuildCliReset(); break;
            case 0xF1: GuildCliResetState(); break;
            case 0xF2: GuildCliOnConnect(); break;
            default: break;
            }
        }
        else {
            u32      id    = 278 + selector % 31;
            unsigned bytes = RecordBytes(id);
            FUZZ_CHECK(bytes && bytes <= GUILD_FUZZ_RECORD_BYTES);
            alignas(8) u8 record[GUILD_FUZZ_RECORD_BYTES] = {};
            memcpy(record, &id, sizeof(id));
            size_t take = size - at < bytes - 4 ? size - at : bytes - 4;
            memcpy(record + 4, data + at, take);
            at += take;
            WireWidths(record, id);
            FUZZ_CHECK(GuildCliMsgHandleForTest(record));
        }
        FUZZ_CHECK(GuildCliCheckForTest());
        TextFrameCleanup();
    }

    GuildCliReset();
    GuildCliContext * context = GuildCliGetContext();
    FUZZ_CHECK(!context->m_guilds.byIndex.Count() && !context->m_members.count && !context->m_events.Count());
    FUZZ_CHECK(!context->m_ownAllianceEntry && !context->m_alliance.Head() && !context->memberUpdate);
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
