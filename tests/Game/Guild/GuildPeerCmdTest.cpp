// GuildPeerCmdTest: the player's guild requests as the scripted game peer reads them, and the local refusals, over a real game connection. The peer runs beside the tests (CTest entry GuildPeerTests); without it they skip.
#include "GuildPeerFixture.h"

namespace {

class GuildPeerCmd : public GuildPeerTest {
protected:
    // Guild 5 (key 5) described and made the own guild at the rank.
    void OwnGuild (u32 rank) {
        Script({ GuildPeer288(5, 5, L"Own", 50), "280 5 " + GuildPeerKey(5) + " " + std::to_string(rank) });
    }

    // What the command broadcast (the refusals) in its turn.
    GuildPeerHeardList Heard (std::function<void()> command) {
        GuildPeerHeardList heard;
        InTurn([&] {
            g_guildPeerHeard.clear();
            command();
            heard = g_guildPeerHeard;
        });
        return heard;
    }
};

const std::string kSent187 = "MSG 187 3599";
const GuildPeerHeard kRefusedRank = { GUILD_MSG_RESULT, 41, GUILD_RESULT_RANK };

// Every request by rank: the bytes the peer reads when the rank allows it,
// the refusal when it does not.
TEST_F(GuildPeerCmd, EachRequestGoesOutAtItsRankAndIsRefusedBelow) {
    const std::wstring longText(300, L'w');
    const struct {
        u32                                 rank;       // the lowest rank that may send it
        std::function<void(u32 tag)>        command;
        std::string                         sent;
    } rows[] = {
        { 5, [](u32 tag) { GuildCliInviteByName(L"Carla Mendez Long Name", tag); }, "MSG 179 41 sCarla%20Mendez%20Long%20N" },
        { 5, [](u32 tag) { GuildCliLeaderCommand180(L"rename", tag); }, "MSG 180 41 srename" },
        { 4, [](u32 tag) { GuildCliMemberCommandSet(L"Bo", tag); }, "MSG 181 41 sBo 1" },
        { 5, [](u32 tag) { GuildCliMemberCommandClear(L"Bo", tag); }, "MSG 181 41 sBo 0" },
        { 4, [](u32 tag) { GuildCliMemberCommandMode2(L"Bo", tag); }, "MSG 181 41 sBo 2" },
        { 4, [](u32 tag) { GuildCliCommand184(L"t184", tag); }, "MSG 184 41 st184" },
        { 5, [](u32 tag) { GuildCliCommand185(0x12345, tag); }, "MSG 185 41 9029" },
        { 4, [](u32 tag) { GuildCliCommand186(L"t186", tag); }, "MSG 186 41 st186" },
        { 4, [](u32 tag) { GuildCliCommand189(L"t189", tag); }, "MSG 189 41 st189" },
        { 4, [&](u32 tag) { GuildCliSetAnnouncement(longText.c_str(), tag); },
          "MSG 190 41 s" + std::string(255, 'w') },
        { 4, [](u32 tag) { GuildCliCommand191Mode2(std::wstring(40, L'x').c_str(), tag); },
          "MSG 191 41 2 s" + std::string(31, 'x') },
        { 4, [](u32 tag) { GuildCliCommand191Mode0(L"zero", tag); }, "MSG 191 41 0 szero" },
    };
    for (u32 rank : { 3u, 4u, 5u }) {
        InTurn([] { GuildCliReset(); });
        OwnGuild(rank);
        for (const auto & row : rows) {
            if (rank >= row.rank) {
                EXPECT_TRUE(Heard([&] { row.command(41); }).empty()) << row.sent;
                EXPECT_EQ(NextSent(), row.sent) << rank;
            }
            else {
                EXPECT_EQ(Heard([&] { row.command(41); }), (GuildPeerHeardList{ kRefusedRank })) << row.sent;
                EXPECT_EQ(SentBefore187([] {}), kSent187) << row.sent;
            }
        }
    }
}

TEST_F(GuildPeerCmd, RankFourMayMarkAMemberButNotInvite) {
    OwnGuild(4);
    EXPECT_EQ(Heard([] { GuildCliInviteByName(L"Cy", 41); }), (GuildPeerHeardList{ kRefusedRank }));
    InTurn([] { GuildCliMemberCommandSet(L"Cy", 42); });
    EXPECT_EQ(NextSent(), "MSG 181 42 sCy 1");
}

// An invitation's key and kind go out; an index naming none is refused with 17.
TEST_F(GuildPeerCmd, InvitationAnswersNeedTheInvitation) {
    Script({ "291 " + GuildPeerKey(9) + " sG sT sInv 1 2 2" });
    EXPECT_EQ(Heard([] { GuildCliInvitationCommand182(0, 43); }),
              (GuildPeerHeardList{ { GUILD_MSG_RESULT, 43, GUILD_RESULT_NO_INVITATION } }));
    EXPECT_EQ(Heard([] { GuildCliInvitationCommand183(2, 44); }),
              (GuildPeerHeardList{ { GUILD_MSG_RESULT, 44, GUILD_RESULT_NO_INVITATION } }));
    EXPECT_EQ(SentBefore187([] {}), kSent187);
    InTurn([] { GuildCliInvitationCommand182(1, 45); });
    EXPECT_EQ(NextSent(), "MSG 182 45 " + GuildPeerKey(9) + " 2");
    InTurn([] { GuildCliInvitationCommand183(1, 46); });
    EXPECT_EQ(NextSent(), "MSG 183 46 " + GuildPeerKey(9) + " 2");
}

TEST_F(GuildPeerCmd, Request188IsSilentWhileTheOwnGuildHeadsTheAlliance) {
    OwnGuild(5);
    EXPECT_TRUE(Heard([] { GuildCliCommand188(47); }).empty());
    EXPECT_EQ(SentBefore187([] {}), kSent187);
    Script({ GuildPeer288(8, 8, L"Head", 50), "278 8 " + GuildPeerKey(8) + " 3 1" });
    InTurn([] { GuildCliCommand188(48); });
    EXPECT_EQ(NextSent(), "MSG 188 48");
}

TEST_F(GuildPeerCmd, Request187GoesOutWithoutAGuild) {
    InTurn([] { EXPECT_EQ(0u, GuildCliGetOwnGuildIndex()); });
    InTurn([] { GuildCliCommand187(49); });
    EXPECT_EQ(NextSent(), "MSG 187 49");
}

} // namespace
