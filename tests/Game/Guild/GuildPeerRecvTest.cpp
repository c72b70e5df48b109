// GuildPeerRecvTest: the server's guild messages sent by the scripted game peer over a real game connection, and what the guild client makes of them. The peer runs beside the tests (CTest entry GuildPeerTests); without it they skip.
#include "GuildPeerFixture.h"

namespace {

class GuildPeerRecv : public GuildPeerTest {
protected:
    // Guild 5 (key 5) described and made the own guild at the rank.
    void OwnGuild (u32 rank = 5) {
        Script({ GuildPeer288(5, 5, L"Own", 50), "280 5 " + GuildPeerKey(5) + " " + std::to_string(rank) });
    }
};

const u32 C8 = GUILD_MSG_ALLIANCE_ADDED, C9 = GUILD_MSG_ALLIANCE_REMOVED, CA = GUILD_MSG_ALLIANCE_CLEARED;

TEST_F(GuildPeerRecv, AHeadEntryReplacesTheStandaloneOwnEntry) {
    OwnGuild();
    Script({ GuildPeer288(8, 8, L"Head", 50) });
    EXPECT_EQ(Script({ "278 8 " + GuildPeerKey(8) + " 3 1" }), (GuildPeerHeardList{ { C9, 5, 0 }, { C8, 8, 3 } }));
    InTurn([] {
        const GuildAllianceEntry * first = GuildCliEnumList(nullptr);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(8u, first->guildIndex);
        EXPECT_EQ(nullptr, GuildCliEnumList(first));
        EXPECT_EQ(1u, GuildCliGuildHasFlag1(8));
        EXPECT_EQ(8u, GuildCliGetListedGuild());
    });
}

TEST_F(GuildPeerRecv, LeavingWithTheOwnKeyEmptiesTheListAndReannouncesTheOwnEntry) {
    OwnGuild();
    Script({ GuildPeer288(8, 8, L"Head", 50), "278 8 " + GuildPeerKey(8) + " 3 1", "278 5 " + GuildPeerKey(5) + " 2 0" });
    EXPECT_EQ(Script({ "279 " + GuildPeerKey(5) }), (GuildPeerHeardList{ { CA, 0, 0 }, { C8, 5, 3 } }));
    InTurn([] {
        const GuildAllianceEntry * first = GuildCliEnumList(nullptr);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(5u, first->guildIndex);
        EXPECT_EQ(nullptr, GuildCliEnumList(first));
        EXPECT_EQ(0u, GuildCliGuildHasFlag1(5));
    });
}

// 278 of kind 2 drops the invitations of kind 0, one broadcast each; 280 drops those of kind 2 silently.
TEST_F(GuildPeerRecv, InvitationsDroppedByTheAllianceAndTheOwnGuild) {
    auto invite = [](u8 key, u32 kind) {
        return "291 " + GuildPeerKey(key) + " sG sT sInv 1 2 " + std::to_string(kind);
    };
    Script({ invite(1, 0), invite(2, 2), invite(3, 0), invite(4, 2), GuildPeer288(5, 5, L"Own", 50) });
    EXPECT_EQ(Script({ "278 5 " + GuildPeerKey(5) + " 2 0" }),
              (GuildPeerHeardList{ { GUILD_MSG_INVITATION_GONE, 1, 0 }, { GUILD_MSG_INVITATION_GONE, 3, 0 }, { C8, 5, 2 } }));
    InTurn([] {
        EXPECT_EQ(0u, GuildCliGetInvitationCount(0));
        EXPECT_EQ(2u, GuildCliGetInvitationCount(2));
    });
    EXPECT_EQ(Script({ "280 5 " + GuildPeerKey(5) + " 5" }), (GuildPeerHeardList{ { GUILD_MSG_OWN_GUILD, 0, 0 } }));
    InTurn([] {
        EXPECT_EQ(0u, GuildCliGetInvitationCount(2));
        u32 index = 0;
        EXPECT_EQ(nullptr, GuildCliEnumInvitations(&index));
    });
}

TEST_F(GuildPeerRecv, AnEmptyAnnouncementPostsNothing) {
    std::wstring text = L"-", author = L"-";
    g_guildPeerOnHeard = [&](u32 msgId, const void * record) {
        if (msgId == GUILD_MSG_ANNOUNCEMENT) {
            text   = ((const GuildAnnouncementRecord *)record)->text;
            author = ((const GuildAnnouncementRecord *)record)->author;
        }
    };
    EXPECT_EQ(Script({ "303 s sBo" }), (GuildPeerHeardList{ { GUILD_MSG_ANNOUNCEMENT, 0, 0 } }));
    EXPECT_EQ(L"", text);
    EXPECT_EQ(L"", author);
    InTurn([] { EXPECT_TRUE(g_guildPeerChat.empty()); });
    Script({ "303 sMeet%20at%20noon sBo" });
    EXPECT_EQ(L"Meet at noon", text);
    EXPECT_EQ(L"Bo", author);
    InTurn([] {
        ASSERT_EQ(1u, g_guildPeerChat.size());
        EXPECT_EQ(10u, g_guildPeerChat[0].first);
        EXPECT_NE(std::wstring::npos, g_guildPeerChat[0].second.find(L"Meet at noon"));
        EXPECT_NE(std::wstring::npos, g_guildPeerChat[0].second.find(L"Bo"));
    });
}

TEST_F(GuildPeerRecv, TheJoinValueOnlyRisesUntilZeroResetsIt) {
    const struct {
        u32 value;
        u32 kept;
    } rows[] = { { 9, 9 }, { 5, 9 }, { 12, 12 }, { 0, 0 }, { 5, 5 } };
    for (const auto & row : rows) {
        EXPECT_TRUE(Script({ "307 " + std::to_string(row.value) }).empty());
        InTurn([&] { EXPECT_EQ(row.kept, GuildCliGetJoinValue()) << row.value; });
    }
}

TEST_F(GuildPeerRecv, AMemberWithoutADisplayNameShowsItsKeyName) {
    Script({ "295 sBo s sThird sText 0 1 2 1 3", "295 sCy sCyrus s s 0 0 0 0 0" });
    InTurn([] {
        const GuildCliContext * context = GuildCliGetContext();
        EXPECT_EQ(std::wstring(L"Bo"), context->m_members.slots[1]->displayName);
        EXPECT_EQ(std::wstring(L"Cyrus"), context->m_members.slots[2]->displayName);
        EXPECT_EQ(std::wstring(L"Third"), context->m_members.slots[1]->thirdName);
        EXPECT_EQ(1u, context->m_members.slots[1]->online);
        EXPECT_EQ(3u, context->m_members.slots[1]->rank);
    });
}

// Every message the server sends the guild client, from the own guild 5
// (rank 5) on: what it broadcasts and what it leaves in the context.
TEST_F(GuildPeerRecv, EveryMessageReachesItsOperation) {
    const std::string key5 = GuildPeerKey(5);
    const std::string bo   = "295 sBo s sThird sText 0 1 2 1 3";
    const struct {
        std::vector<std::string>    lines;
        GuildPeerHeardList          heard;
        std::function<void()>       check;
    } rows[] = {
        { { "278 5 " + key5 + " 1 9" }, { { C8, 5, 1 } }, [] { EXPECT_EQ(1u, GuildCliGetEntryWord2(5)); } },
        { { "279 " + key5 }, { { CA, 0, 0 }, { C8, 5, 3 } }, [] {} },
        { { "280 5 " + key5 + " 4" }, { { GUILD_MSG_OWN_GUILD, 0, 0 } }, [] {
             EXPECT_EQ(4u, GuildCliGetOwnRank());
             EXPECT_EQ(std::wstring(L"Ann Lee"), GuildCliGetPlayerName());
         } },
        { { "281" }, { { CA, 0, 0 }, { GUILD_MSG_CLEARED, 0, 0 } }, [] { EXPECT_EQ(0u, GuildCliGetOwnGuildIndex()); } },
        { { "282 40 1 1 2 sDir sDT 1 2 3 4 5 6 7" }, {}, [] {
             const GuildCliContext * context = GuildCliGetContext();
             ASSERT_EQ(1u, context->m_directory.entries.Count());
             const GuildDirectoryEntry & entry = context->m_directory.entries[0];
             EXPECT_EQ(40u, entry.guildId);
             EXPECT_EQ(1u, entry.kind);
             EXPECT_EQ(2u, entry.value2);
             EXPECT_EQ(std::wstring(L"Dir"), entry.name);
             EXPECT_EQ(6u, entry.cape.words[5]);
             EXPECT_EQ(1u, context->m_directory.kindCounts[1]);
         } },
        { { "283 70000 4" }, { { GUILD_MSG_DIRECTORY, 0, 0 } }, [] { EXPECT_EQ(4u, GuildCliGetTableCount()); } },
        { { "284" }, { { GUILD_MSG_INFO, 0, 0 } }, [] { EXPECT_EQ(1u, GuildCliGetStateFlag()); } },
        { { "285 3" }, { { GUILD_MSG_RANK, 3, 0 } }, [] { EXPECT_EQ(3u, GuildCliGetOwnRank()); } },
        { { "286 5 77" }, { { GUILD_MSG_VALUE_C, 77, 0 } }, [] { EXPECT_EQ(77u, GuildCliGetGuildValue3(0)); } },
        { { "287 9 sHello" }, { { GUILD_MSG_EVENT, 0, 0 } }, [] {
             ASSERT_NE(nullptr, GuildCliGetEvent(0));
             EXPECT_EQ(std::wstring(L"Hello"), GuildCliGetEvent(0)->text);
             EXPECT_EQ(9u, GuildCliGetEvent(0)->value);
         } },
        { { GuildPeer288(6, 6, L"Six", 20, 2) }, { { GUILD_MSG_RECORD, 6, 0 } }, [] {
             EXPECT_EQ(std::wstring(L"Six"), GuildCliGetName(6));
             EXPECT_EQ(600u, GuildCliGetCape(6)->words[5]);
             EXPECT_EQ(6u, GuildCliGetActiveGuild());
             u32 allegiance, points;
             GuildCliGetAllegiance(6, &allegiance, &points);
             EXPECT_EQ(2u, allegiance);
             EXPECT_EQ(60u, points);
         } },
        { { "289 6 " + GuildPeerKey(6) + " sFull sFT 45 9 1 2 3 4 5 6 7 1 100 11 22 33 1" },
          { { GUILD_MSG_FULL_RECORD, 6, 0 } }, [] {
             EXPECT_EQ(9u, GuildCliGetInfoTextId(6));
             EXPECT_EQ(33u, GuildCliGetInfoNumberA(6));
             EXPECT_EQ(22u, GuildCliGetInfoNumberB(6));
             EXPECT_EQ(11u, GuildCliGetGuildValue3(6));
             EXPECT_EQ(45u, GuildCliGetStatus(6));
             EXPECT_EQ(1u, GuildCliIsFlag2(6));
             EXPECT_EQ(std::wstring(L"FT"), GuildCliGetTag(6));
         } },
        { { "290 5 3 40" }, { { GUILD_MSG_ALLEGIANCE, 3, 40 } }, [] {
             u32 allegiance, points;
             GuildCliGetListedAllegiance(&allegiance, &points);
             EXPECT_EQ(3u, allegiance);
             EXPECT_EQ(40u, points);
         } },
        { { "291 " + GuildPeerKey(7) + " sG sT sInv 1 2 1" }, { { GUILD_MSG_INVITATION, 0, 0 } }, [] {
             const GuildInvitation * invitation = GuildCliGetInvitation(1);
             ASSERT_NE(nullptr, invitation);
             EXPECT_EQ(std::wstring(L"Inv"), invitation->inviter);
             EXPECT_EQ(2u, invitation->value2);
             EXPECT_EQ(1u, GuildCliGetInvitationCount(1));
         } },
        { { "291 " + GuildPeerKey(7) + " sG sT sInv 1 2 1", "292 " + GuildPeerKey(7) + " 1" },
          { { GUILD_MSG_INVITATION, 0, 0 }, { GUILD_MSG_INVITATION_GONE, 1, 0 } },
          [] { EXPECT_EQ(0u, GuildCliGetInvitationCount(1)); } },
        { { "293 5 44" }, { { GUILD_MSG_VALUE_A, 44, 0 } }, [] { EXPECT_EQ(44u, GuildCliGetInfoNumberA(5)); } },
        { { "294 5 21" }, { { GUILD_MSG_STATUS, 5, 21 } }, [] { EXPECT_EQ(21u, GuildCliGetStatus(0)); } },
        { { bo }, { { GUILD_MSG_MEMBER_ADDED, 0, 0 } }, [] { EXPECT_EQ(std::wstring(L"Bo"), GuildCliGetMember(1)); } },
        { { bo, "296 sBo" }, { { GUILD_MSG_MEMBER_ADDED, 0, 0 }, { GUILD_MSG_MEMBER_REMOVED, 1, 0 } },
          [] { EXPECT_EQ(nullptr, GuildCliGetMember(1)); } },
        { { bo, "297 sB2", "299 0 sT2", "300 9 0", "301 4", "298 sBo" },
          { { GUILD_MSG_MEMBER_ADDED, 0, 0 }, { GUILD_MSG_MEMBER_UPDATED, 0, 0 } }, [] {
             const GuildMember * member = GuildCliGetContext()->m_members.slots[1];
             EXPECT_EQ(std::wstring(L"B2"), member->displayName);
             EXPECT_EQ(std::wstring(L"T2"), member->text);
             EXPECT_EQ(9u, member->valueA);
             EXPECT_EQ(0u, member->online);
             EXPECT_EQ(4u, member->rank);
             EXPECT_EQ(1u, GuildCliCountSeniorMembers());
         } },
        { { "302 123" }, { { GUILD_MSG_HALL_MAP, 123, 0 } }, [] { EXPECT_EQ(123u, GuildCliGetHallMap()); } },
        { { "303 sHi sBo" }, { { GUILD_MSG_ANNOUNCEMENT, 0, 0 } }, [] {
             EXPECT_EQ(std::wstring(L"Hi"), GuildCliGetAnnouncementText());
             EXPECT_EQ(std::wstring(L"Bo"), GuildCliGetAnnouncementAuthor());
         } },
        { { "304 5 55" }, { { GUILD_MSG_VALUE_B, 55, 0 } }, [] { EXPECT_EQ(55u, GuildCliGetInfoNumberB(0)); } },
        { { "291 " + GuildPeerKey(7) + " sG sT sInv 1 2 0", "307 4", "305" },
          { { GUILD_MSG_INVITATION, 0, 0 }, { CA, 0, 0 }, { GUILD_MSG_CLEARED, 0, 0 } }, [] {
             EXPECT_EQ(nullptr, GuildCliGetInvitation(1));
             EXPECT_EQ(0u, GuildCliGetJoinValue());
             EXPECT_EQ(0u, GuildCliGetOwnGuildIndex());
         } },
        { { "306 7 3" }, { { GUILD_MSG_RESULT, 7, 3 } }, [] {} },
        { { "307 5" }, {}, [] { EXPECT_EQ(5u, GuildCliGetJoinValue()); } },
        { { "308" }, { { GUILD_MSG_308, 0, 0 } }, [] {} },
    };
    for (const auto & row : rows) {
        InTurn([] { GuildCliReset(); });
        OwnGuild();
        EXPECT_EQ(Script(row.lines), row.heard) << row.lines.back();
        InTurn([&] {
            row.check();
            EXPECT_TRUE(GuildCliCheckForTest());
        });
        ASSERT_NE(GcGetGameConn(), nullptr) << row.lines.back();
    }
}

} // namespace
