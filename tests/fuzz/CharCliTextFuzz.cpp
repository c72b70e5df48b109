// CharCliTextFuzz: coded-text fragments of any units, joined, delivered as the four kinds of line and with an interaction, checked and filtered by the character client.
#include "FuzzUtil.h"
#include "seam/FriendSeam.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCliTextForTest.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Net/Cli/GcAuthTrans.h"

#include <vector>

// Appended at once by one operation, so that a short input reaches the cap.
#define CHAR_TEXT_FUZZ_REPEAT 1024

static void Player (PlayerId playerId, const wchar_t * name) {
    const u32 words[CHAR_CLASS_WORDS] = { 0, 0, 0, playerId & 1 };
    CharCliOnPlayerData(playerId, 0, words, name, 20);
}

// The input: records {operation, unit count n, n units}. The operation's low
// nibble chooses: 0 a fragment of the first text, 1 of the second, 2 to 5
// messages 94 to 97 (the player, 0..7, from bits 4..6; the units the name
// of 95 and 96), 6 the interaction, 7 the units appended as the first text's
// fragment many times, 8 a reset. With bit 7 set the units go without their
// end.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        MissionCliRegister();
        CharCliRegister();
        return true;
    }();
    (void)s_registered;
    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    FriendInitialize();
    Player(1, L"Ann");
    Player(2, L"Grim");
    Player(3, L"Cid");
    GcFriendResult ignored = {};
    ignored.listKind       = FRIEND_CATEGORY_IGNORED;
    memcpy(ignored.charName, L"Grim", 5 * sizeof(wchar_t));
    memcpy(ignored.friendName, L"Grim", 5 * sizeof(wchar_t));
    FuzzEventPost(GC_KIND_FRIEND, &ignored, sizeof(ignored));
    FUZZ_CHECK(FriendIsIgnored(L"Grim"));

    const unsigned cap = CHAR_TEXT_PENDING_MAX_BYTES / sizeof(wchar_t);
    FuzzBlock      block(data, (unsigned)size);
    for (unsigned at = 0; at + CHAR_TEXT_FUZZ_HEADER <= block.bytes;) {
        const uint8_t op    = block.data[at];
        unsigned      count = block.data[at + 1];
        at += CHAR_TEXT_FUZZ_HEADER;
        if (count * 2 > block.bytes - at)
            count = (block.bytes - at) / 2;
        // The units in a block of their exact size, the end added unless left out.
        const bool            open  = op & 0x80;
        std::vector<wchar_t>  units(count + (open ? 0 : 1));
        for (unsigned i = 0; i < count; ++i)
            units[i] = (wchar_t)(block.data[at + 2 * i] | (block.data[at + 2 * i + 1] << 8));
        at += 2 * count;
        const wchar_t * text   = units.empty() ? L"" : units.data();
        const unsigned  chars  = units.empty() ? 1 : (unsigned)units.size();
        const PlayerId  player = (op >> 4) & 7;
        switch (op & 0x0F) {
            case 0: CharCliOnCodedTextFragment(text, chars); break;
            case 1: CharCliOnCodedText2Fragment(text, chars); break;
            case 2: CharCliOnChatMessage(player, 1); break;
            case 3: CharCliOnAgentMessage(player, text, chars, 0); break;
            case 4: CharCliOnNamedMessage(0, text, chars, L"", 1); break;
            case 5: CharCliOnPlayerMessage(player, 0); break;
            case 6: CharCliOnInteract(player); break;
            case 7:
                for (unsigned i = 0; i < CHAR_TEXT_FUZZ_REPEAT; ++i)
                    CharCliOnCodedTextFragment(text, chars);
                break;
            case 8: CharCliContextReset(); break;
            default: break;
        }
        // The lines' temporary texts live until the frame's clean-up.
        TextFrameCleanup();
        FUZZ_CHECK(CharCliTextGetPendingForTest(1) <= cap && CharCliTextGetPendingForTest(2) <= cap);
        if ((op & 0x0F) >= 2 && (op & 0x0F) <= 5)
            FUZZ_CHECK(!CharCliTextGetPendingForTest(1));
        if ((op & 0x0F) == 6)
            FUZZ_CHECK(!CharCliTextGetPendingForTest(2));
    }
    FriendShutdown();
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
