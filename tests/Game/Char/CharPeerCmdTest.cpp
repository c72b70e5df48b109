// CharPeerCmdTest: the character commands as the scripted game peer reads them off a real game connection, field by field.
#include "CharCmdWorld.h"
#include "CharPeerFixture.h"

#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliCmd.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Mission/MissionCliForTest.h"

#include <string.h>
#include <functional>
#include <string>

namespace {

// The bits of an f32 as the peer shows them.
std::string CmdPeerBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return std::to_string(bits);
}

const AgentId CMD_PEER_AGENT  = 77;
const u32     CMD_PEER_PLAYER = 7;

// On a game map of 0..960 by 0..480, with the controlled character standing
// at (130, 100).
class CharPeerCmd : public CharPeerTest {
protected:
    void SetUp () override {
        // The client's property context holds the engine agents from its start.
        AgentRegister();
        CharPeerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InTurn([] { CharCmdWorldCreate(CMD_PEER_PLAYER, CMD_PEER_AGENT, 0, 130.0f, 100.0f); });
    }

    void TearDown () override {
        if (started)
            InTurn([] { CharCmdWorldDestroy(); });
        CharPeerTest::TearDown();
    }
};

TEST_F(CharPeerCmd, EveryCommandCarriesItsFields) {
    struct Case {
        std::function<void()> command;
        std::string           seen;
    };
    const CharCliKnot knots[2]   = { { -1, 2 }, { 3, 4 } };
    const u32         give[2]    = { 10, 11 };
    const u32         receive[1] = { 12 };
    const u32         counts[1]  = { 4 };
    const u32         item[1]    = { 8 };
    const u32         design[CHAR_TABARD_DESIGN_WORDS] = { 1, 2, 3, 4, 5, 0x1234, 7 };
    const u8          blob[3]    = { 1, 2, 3 };
    const u32         attribs[2] = { 3, 9 };
    const u32         values[2]  = { 10, 12 };
    const CharCliPoint point     = { 1.5f, 2.0f, 3, 0 };
    const std::string pointSeen  = "a" + CmdPeerBits(1.5f) + "," + CmdPeerBits(2.0f) + " 3";
    // Where the character stands, and a walk along y scaled by 4.
    const std::string standsSeen = "a" + CmdPeerBits(130.0f) + "," + CmdPeerBits(100.0f) + " 0";
    const float       ahead[2]   = { 0, 1 };
    const std::string aheadSeen  = "a" + CmdPeerBits(0.0f) + "," + CmdPeerBits(4.0f);
    const Case cases[] = {
        { [&] {
              CharCliOnAttribCreate(CMD_PEER_AGENT, 0, 0);
              CharCliAttribApply(CMD_PEER_AGENT, 2, attribs, values);
          },
          "MSG 16 77 x0300000009000000 x0a0000000c000000" },
        { [] { CharCliQuestClearActive(); }, "MSG 19" },
        // Before any walk: where the character was created.
        { [] { CharCliCancelAction(); }, "MSG 71 " + standsSeen },
        { [] { CharCliHeroSetAiMode(5, 2); }, "MSG 21 5 2" },
        { [] { CharCliHeroSetTarget(5, 6); }, "MSG 22 5 6" },
        { [] { CharCliHeroSendCommand23(5); }, "MSG 23 5" },
        { [] { CharCliSkillSendHotKeyAlt(5, 7); }, "MSG 25 5 7" },
        { [&] { CharCliCompassSendStroke(9, point); }, "MSG 26 9 " + pointSeen },
        { [&] { CharCliCompassSendPoint(point); }, "MSG 27 " + pointSeen },
        { [] { CharCliSendViewOption(1); }, "MSG 32 1" },
        { [] { CharCliSendCommand33(5, 70000); }, "MSG 33 5 70000" },
        { [] { CharCliSendCommand34(5, 6); }, "MSG 34 5 6" },
        { [] { CharCliSendCoreAction(4, 9); }, "MSG 35 4 9" },
        { [] { CharCliSendCommand36(5, 6); }, "MSG 36 5 6" },
        { [] { CharCliSendEquipSet(5, 6, 7); }, "MSG 37 5 6 7" },
        { [] { CharCliWorldAction0(9, 1); }, "MSG 38 9 1" },
        { [] { CharCliSendCommand40(); }, "MSG 40" },
        { [] { CharCliSendCommand41(6); }, "MSG 41 6" },
        { [] { CharCliSendCommand43(7, 0, nullptr); }, "MSG 43 7 x" },
        { [&] { CharCliSendCommand43(7, 2, knots); }, "MSG 43 7 xffff020003000400" },
        { [] { CharCliDropItem(5); }, "MSG 44 5 1" },
        { [] { CharCliDropItemCount(5, 3); }, "MSG 44 5 3" },
        { [] { CharCliSendCommand47(6); }, "MSG 47 6" },
        { [] { CharCliUseItemOnSelf(6); }, "MSG 48 6" },
        { [] { CharCliUseItemOnHero(5, 6); }, "MSG 49 5 6" },
        { [] { CharCliSwitchEquipSet(2); }, "MSG 50 2" },
        { [] { CharCliWorldAction1(9); }, "MSG 51 9" },
        { [&] { CharCliBuyGuildService(2, 100, 1, item); }, "MSG 52 100 2 x08000000" },
        { [] { CharCliSendGuildFactionAdjust(1, 2, 3); }, "MSG 53 1 2 3" },
        { [] { CharCliRegisterGuild(9, L"Wolves", L"ABCDEFGH"); }, "MSG 54 9 sWolves sABCDE" },
        { [&] { CharCliSetGuildTabard(1, design); }, "MSG 56 1 1 2 3 4 5 4660 7" },
        { [] { CharCliWorldAction2(9, 1); }, "MSG 57 9 1" },
        { [] { CharCliSendIfAllowed(6); }, "MSG 59 6" },
        { [] { CharCliSendSkillPlace(0xFFFFFFFFu); }, "MSG 60 4294967295" },
        { [&] { CharCliMoveToPoint(ahead, 4, -1, 1, true); }, "MSG 61 " + standsSeen + " " + aheadSeen + " 6" },
        { [&] { CharCliMoveToPosition(point); }, "MSG 62 " + pointSeen },
        { [] { CharCliWorldAction3(9, 1); }, "MSG 63 9 1" },
        { [] { CharCliSetSecondaryProfession(5, 6); }, "MSG 65 5 6" },
        { [] { CharCliSendCommand66(5); }, "MSG 66 5" },
        { [] { CharCliSendCommand67(6); }, "MSG 67 6" },
        { [] { CharCliSendCommand68(6); }, "MSG 68 6" },
        { [&] { CharCliSavePrefData(sizeof(blob), blob); }, "MSG 69 x010203" },
        { [&] { CharCliMapPointSend(point); }, "MSG 72 " + pointSeen },
        { [] { CharCliRequestTrade(9); }, "MSG 73 9" },
        { [&] { CharCliTransact(1, 2, 2, give, nullptr, 3, 1, receive, nullptr); },
          "MSG 74 1 2 x0a0000000b000000 3 x0c000000" },
        { [&] { CharCliTransact(1, 2, 2, give, nullptr, 3, 1, receive, counts); },
          "MSG 77 1 2 x0a0000000b000000 x0101 3 x0c000000 x04" },
        { [] { CharCliSendCommand75(6); }, "MSG 75 6" },
        { [&] { CharCliRequestQuote(1, 5, 2, 1, give, 3, 0, nullptr); }, "MSG 76 1 1 2 x0a000000 3 x" },
        { [] { CharCliSendNameChange(1, L"Bo"); }, "MSG 78 1 sBo" },
        { [] { CharCliEquipItem(3, 0x102, 1); }, "MSG 79 3 258 1" },
        { [] { CharCliHeroEquipItem(5, 3, 0x102, 1); }, "MSG 80 5 3 258 1" },
        { [] { CharCliWorldAction5(9, 1); }, "MSG 81 9 1" },
        { [] { CharCliSendCommand82(9, 6); }, "MSG 82 9 6" },
        { [] { CharCliSendCommand83(6); }, "MSG 83 6" },
        { [] { CharCliSendAppearanceChange(0x01020304); }, "MSG 85 16909060" },
        { [] { CharCliMercenaryAssign(3, 4); }, "MSG 86 3 5" },
        { [] { CharCliSendCommand87(5, 6); }, "MSG 87 5 6" },
        { [] { CharCliSetDisplayedTitle(6); }, "MSG 88 6" },
        { [] { CharCliClearDisplayedTitle(); }, "MSG 89" },
        { [] { CharCliSkillCaptureCancel(); }, "MSG 90" },
        { [] { CharCliSkillCapture(6); }, "MSG 91 6" },
        { [] { CharCliSendCreateCommand96(5, 6); }, "MSG 96 5 6" },
        { [] { CharCliSendVote(L"Ann", 5); }, "MSG 192 sAnn 5" },
        { [] { CharCliSendTarget(5, 6); }, "MSG 193 5 6" },
    };
    for (const Case & c : cases) {
        InTurn(c.command);
        EXPECT_EQ(NextSent(), c.seen);
    }
}

} // namespace
