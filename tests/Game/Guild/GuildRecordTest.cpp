// GuildRecordTest: the guild client's records, tables and life cycle, fed the server's decoded records directly.
#include "GuildTestFixture.h"

#include <string>

namespace {

class GuildRecordTest : public GuildTest {};

// The name of guild 0 is the own guild's; with none, that of a record the server put at index 0.
TEST_F(GuildRecordTest, NameOfGuildZeroWithoutAnOwnGuild) {
    EXPECT_EQ(nullptr, GuildCliGetName(0));
    Handle(GuildTestMsg288(0, 1, L"Zero", 10));
    ASSERT_NE(nullptr, GuildCliGetName(0));
    EXPECT_EQ(std::wstring(L"Zero"), GuildCliGetName(0));
    OwnGuild(7, 2, 3);
    EXPECT_EQ(std::wstring(L"Own"), GuildCliGetName(0));
}

TEST_F(GuildRecordTest, CapeShowsFromStatus20) {
    const struct {
        u32  status;
        bool cape;
    } rows[] = { { 0, false }, { 19, false }, { 20, true }, { 200, true } };
    for (const auto & row : rows) {
        Handle(GuildTestMsg288(4, 4, L"Four", row.status));
        const GuildCape * cape = GuildCliGetCape(4);
        EXPECT_EQ(row.cape, cape != nullptr) << row.status;
        if (cape) {
            EXPECT_EQ(600u, cape->words[5]);
        }
    }
}

TEST_F(GuildRecordTest, HallMapNeedsOwnGuildStatus40) {
    const GuildCliRecvMsg302 hall = { 302, 5000 };
    EXPECT_EQ(0u, Context()->m_hallMap);
    Handle(hall);
    EXPECT_EQ(GUILD_NO_HALL_MAP, GuildCliGetHallMap());
    OwnGuild(3, 3, 5, 39);
    Handle(hall);
    EXPECT_EQ(GUILD_NO_HALL_MAP, GuildCliGetHallMap());
    Handle(GuildTestMsg288(3, 3, L"Own", 40));
    EXPECT_EQ(5000u, GuildCliGetHallMap());
}

TEST_F(GuildRecordTest, EnumListOnAnEmptyListGivesTheStandaloneEntryOnce) {
    EXPECT_EQ(nullptr, GuildCliEnumList(nullptr));
    OwnGuild(9, 9, 5);
    const GuildAllianceEntry * entry = GuildCliEnumList(nullptr);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(9u, entry->guildIndex);
    EXPECT_EQ(3u, entry->kind);
    EXPECT_EQ(nullptr, GuildCliEnumList(entry));
    EXPECT_EQ(9u, GuildCliGetListedGuild());
    EXPECT_EQ(1u, GuildCliIsOwnGuildListed());
}

// Freed indexes come back most recently freed first; the counts follow.
TEST_F(GuildRecordTest, FreedMemberIndexesAreReusedMostRecentFirst) {
    Handle(GuildTestMsg295(L"A", L"", 1));
    Handle(GuildTestMsg295(L"B", L"", 3));
    Handle(GuildTestMsg295(L"C", L"", 5));
    EXPECT_EQ(2u, GuildCliCountSeniorMembers());
    GuildCliRecvMsg296 gone = GuildTestRecord<GuildCliRecvMsg296>(296);
    StrCopy(gone.f1, L"A", 20);
    Handle(gone);
    StrCopy(gone.f1, L"B", 20);
    Handle(gone);
    EXPECT_EQ(1u, GuildCliCountSeniorMembers());
    Handle(GuildTestMsg295(L"D", L"", 0));
    Handle(GuildTestMsg295(L"E", L"", 0));
    EXPECT_EQ(std::wstring(L"D"), GuildCliGetMember(2));
    EXPECT_EQ(std::wstring(L"E"), GuildCliGetMember(1));
    Handle(GuildTestMsg295(L"F", L"", 0));
    EXPECT_EQ(std::wstring(L"F"), GuildCliGetMember(4));
    EXPECT_EQ(4u, Context()->m_members.count);
    EXPECT_EQ(3u, Context()->m_members.rankCounts[0]);
}

// The same key name again replaces the member, telling the windows of both.
TEST_F(GuildRecordTest, AMemberNamedAgainIsReplaced) {
    Handle(GuildTestMsg295(L"A", L"Ay", 1));
    g_guildHeard.clear();
    Handle(GuildTestMsg295(L"A", L"", 4));
    ASSERT_EQ(2u, g_guildHeard.size());
    EXPECT_EQ((GuildHeard{ GUILD_MSG_MEMBER_REMOVED, 1, 0 }), g_guildHeard[0]);
    EXPECT_EQ(GUILD_MSG_MEMBER_ADDED, g_guildHeard[1].msgId);
    EXPECT_EQ(1u, Context()->m_members.count);
    EXPECT_EQ(1u, Context()->m_members.rankCounts[4]);
    EXPECT_EQ(0u, Context()->m_members.rankCounts[1]);
}

TEST_F(GuildRecordTest, AnEntryAfterTheDirectoryIsCompleteStartsANewOne) {
    GuildCliRecvMsg282 entry = GuildTestRecord<GuildCliRecvMsg282>(282);
    for (u32 id : { 30u, 10u, 20u }) {
        entry.f1 = id;
        entry.f3 = id == 10 ? 1 : 0;
        Handle(entry);
    }
    const GuildCliRecvMsg283 done = { 283, 77, 3 };
    Handle(done);
    EXPECT_EQ(3u, GuildCliGetTableCount());
    for (u32 id : { 10u, 20u, 30u }) {
        ASSERT_NE(nullptr, GuildCliFindById(id)) << id;
        EXPECT_EQ(id, GuildCliFindById(id)->guildId);
    }
    EXPECT_EQ(nullptr, GuildCliFindById(15));
    entry.f1 = 40;
    entry.f3 = 1;
    Handle(entry);
    EXPECT_EQ(1u, Context()->m_directory.entries.Count());
    EXPECT_EQ(0u, Context()->m_directory.kindCounts[0]);
    EXPECT_EQ(1u, Context()->m_directory.kindCounts[1]);
    EXPECT_EQ(0u, Context()->m_directory.completed);
}

// Beyond the cap the oldest event gives way and the others move down.
TEST_F(GuildRecordTest, EventsBeyondTheCapDropTheOldest) {
    GuildCliRecvMsg287 msg = GuildTestRecord<GuildCliRecvMsg287>(287);
    for (u32 i = 0; i <= GUILD_EVENTS_MAX; ++i) {
        msg.f1 = i;
        Handle(msg);
    }
    EXPECT_EQ(GUILD_EVENTS_MAX, Context()->m_events.Count());
    ASSERT_NE(nullptr, GuildCliGetEvent(0));
    EXPECT_EQ(1u, GuildCliGetEvent(0)->value);
    EXPECT_EQ(GUILD_EVENTS_MAX, GuildCliGetEvent(GUILD_EVENTS_MAX - 1)->value);
    EXPECT_EQ(GUILD_EVENTS_MAX - 1, GuildCliGetEvent(GUILD_EVENTS_MAX - 1)->eventIndex);
    EXPECT_EQ(nullptr, GuildCliGetEvent(GUILD_EVENTS_MAX));
}

// Texts that fill their field without a terminator are taken up to the
// field's end or the record's capacity, never beyond.
TEST_F(GuildRecordTest, UnterminatedTextsStopAtTheirField) {
    GuildCliRecvMsg288 guild = GuildTestMsg288(2, 2, L"", 20);
    for (wchar_t & c : guild.f3)
        c = L'n';
    for (wchar_t & c : guild.f4)
        c = L't';
    Handle(guild);
    EXPECT_EQ(std::wstring(31, L'n'), GuildCliGetName(2));
    EXPECT_EQ(std::wstring(5, L't'), GuildCliGetTag(2));

    GuildCliRecvMsg291 invite = GuildTestRecord<GuildCliRecvMsg291>(291);
    for (wchar_t & c : invite.f4)
        c = L'i';
    invite.f5 = 0x00410041;     // "AA" if the inviter were read on into the next field
    Handle(invite);
    ASSERT_NE(nullptr, GuildCliGetInvitation(1));
    EXPECT_EQ(std::wstring(20, L'i'), GuildCliGetInvitation(1)->inviter);
}

// The staged parts apply to the named member only; an unknown member keeps them.
TEST_F(GuildRecordTest, AStagedUpdateWaitsForAKnownMember) {
    Handle(GuildTestMsg295(L"A", L"", 1));
    const GuildCliRecvMsg301 rank = { 301, 4 };
    Handle(rank);
    GuildCliRecvMsg297 display = GuildTestRecord<GuildCliRecvMsg297>(297);
    StrCopy(display.f1, L"Ace", 20);
    Handle(display);
    GuildCliRecvMsg298 apply = GuildTestRecord<GuildCliRecvMsg298>(298);
    StrCopy(apply.f1, L"Nobody", 20);
    Handle(apply);
    ASSERT_NE(nullptr, Context()->memberUpdate);
    StrCopy(apply.f1, L"A", 20);
    g_guildHeard.clear();
    Handle(apply);
    EXPECT_EQ(nullptr, Context()->memberUpdate);
    const GuildMember * member = Context()->m_members.slots[1];
    EXPECT_EQ(std::wstring(L"Ace"), member->displayName);
    EXPECT_EQ(4u, member->rank);
    EXPECT_EQ(1u, Context()->m_members.rankCounts[4]);
    EXPECT_EQ(0u, Context()->m_members.rankCounts[1]);
    ASSERT_EQ(1u, g_guildHeard.size());
    EXPECT_EQ(GUILD_MSG_MEMBER_UPDATED, g_guildHeard[0].msgId);
}

//============================================================================
// Bad input: one Error line, the message dropped, the context whole
//============================================================================
TEST_F(GuildRecordTest, ValuesBeyondTheTablesAreRefused) {
    OwnGuild(5, 5, 3);
    Handle(GuildTestMsg295(L"A", L"", 1));
    GuildCliRecvMsg282 directory = GuildTestRecord<GuildCliRecvMsg282>(282);
    directory.f1 = 1, directory.f3 = 2;
    GuildCliRecvMsg291 invite    = GuildTestRecord<GuildCliRecvMsg291>(291);
    invite.f7 = 3;
    const GuildCliRecvMsg295 member  = GuildTestMsg295(L"B", L"", 6);
    const GuildCliRecvMsg301 staged  = { 301, 6 };
    const GuildCliRecvMsg285 ownRank = { 285, 6 };
    GuildCliRecvMsg280 own = { 280, 5, {}, 6 };
    GuildCliRecvMsg280 ownUnknown = { 280, 8, {}, 1 };
    const GuildCliRecvMsg286 value3   = { 286, 8, 1 };
    const GuildCliRecvMsg290 alleg    = { 290, 8, 1, 1 };
    const GuildCliRecvMsg293 valueA   = { 293, 8, 1 };
    const GuildCliRecvMsg294 status   = { 294, 8, 1 };
    const GuildCliRecvMsg304 valueB   = { 304, 8, 1 };
    GuildCliRecvMsg298 noStaged = GuildTestRecord<GuildCliRecvMsg298>(298);
    StrCopy(noStaged.f1, L"A", 20);
    const GuildCliRecvMsg278 alliance = { 278, 8, {}, 3, 1 };
    const struct {
        const void *    record;
        const wchar_t * logged;
    } rows[] = {
        { &directory, L"GuildCliOnDirectoryEntry" },
        { &invite, L"GuildCliOnInvitation" },
        { &member, L"GuildCliOnMember" },
        { &staged, L"GuildCliStageRank" },
        { &ownRank, L"GuildCliOnRank" },
        { &own, L"GuildCliOnOwnGuild" },
        { &ownUnknown, L"GuildCliOnOwnGuild" },
        { &value3, L"GuildCliOnValueC" },
        { &alleg, L"GuildCliOnAllegiance" },
        { &valueA, L"GuildCliOnValueA" },
        { &status, L"GuildCliOnStatus" },
        { &valueB, L"GuildCliOnValueB" },
        { &noStaged, L"GuildCliOnMemberUpdate" },
        { &alliance, L"Guild: 8 Rank: 3" },
    };
    for (const auto & row : rows) {
        CTestLogCapture log;
        g_guildHeard.clear();
        EXPECT_TRUE(GuildCliMsgHandleForTest(row.record));
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(1u, lines.size()) << *(const u32 *)row.record;
        EXPECT_EQ(LOG_ERROR, lines[0].first);
        EXPECT_NE(std::wstring::npos, lines[0].second.find(row.logged)) << lines[0].second;
        EXPECT_TRUE(g_guildHeard.empty()) << *(const u32 *)row.record;
        EXPECT_TRUE(GuildCliCheckForTest());
    }
    EXPECT_EQ(5u, GuildCliGetOwnGuildIndex());
    EXPECT_EQ(3u, GuildCliGetOwnRank());
    EXPECT_EQ(1u, Context()->m_members.count);
    EXPECT_EQ(0u, Context()->m_directory.entries.Count());
    EXPECT_EQ(nullptr, GuildCliGetInvitation(1));
}

//============================================================================
// Life cycle
//============================================================================
TEST_F(GuildRecordTest, ResetStateForgetsTheRecordsButKeepsTheAlliance) {
    OwnGuild(6, 6, 5);
    Handle(GuildTestMsg288(7, 7, L"Ally", 30));
    GuildCliRecvMsg278 ally = { 278, 7, {}, 2, 1 };
    memset(ally.f2, 7, 16);
    Handle(ally);
    GuildCliResetState();
    g_guildHeard.clear();
    EXPECT_EQ(0u, GuildCliGetOwnGuildIndex());
    EXPECT_EQ(0u, GuildCliGetOwnRank());
    EXPECT_EQ(nullptr, GuildCliGetName(7));
    ASSERT_NE(nullptr, GuildCliEnumList(nullptr));
    EXPECT_EQ(0u, GuildCliEnumList(nullptr)->guildIndex);
    // The next description of the ally finds its entry again.
    Handle(GuildTestMsg288(12, 7, L"Ally", 30));
    EXPECT_EQ(12u, GuildCliEnumList(nullptr)->guildIndex);
    EXPECT_EQ(1u, GuildCliGuildHasFlag1(12));
    EXPECT_TRUE(g_guildHeard.size() == 1);
}

TEST_F(GuildRecordTest, ResetEmptiesEverythingAndTellsTheWindows) {
    OwnGuild(6, 6, 5);
    Handle(GuildTestMsg295(L"A", L"", 1));
    GuildCliRecvMsg291 invite = GuildTestRecord<GuildCliRecvMsg291>(291);
    Handle(invite);
    const GuildCliRecvMsg307 join = { 307, 4 };
    Handle(join);
    const GuildCliRecvMsg297 staged = GuildTestRecord<GuildCliRecvMsg297>(297);
    Handle(staged);
    g_guildHeard.clear();
    GuildCliReset();
    EXPECT_EQ((std::vector<GuildHeard>{ { GUILD_MSG_ALLIANCE_CLEARED, 0, 0 }, { GUILD_MSG_CLEARED, 0, 0 } }), g_guildHeard);
    EXPECT_EQ(nullptr, GuildCliGetPlayerName());
    EXPECT_EQ(GUILD_NO_HALL_MAP, Context()->m_hallMap);
    EXPECT_EQ(0u, GuildCliGetJoinValue());
    EXPECT_EQ(nullptr, GuildCliGetName(6));
    EXPECT_EQ(nullptr, GuildCliGetMember(1));
    EXPECT_EQ(nullptr, GuildCliGetInvitation(1));
    EXPECT_EQ(nullptr, Context()->memberUpdate);
    EXPECT_EQ(nullptr, GuildCliEnumList(nullptr));
}

TEST_F(GuildRecordTest, ConnectForgetsOnlyTheOwnGuildAndRank) {
    OwnGuild(6, 6, 5);
    GuildCliOnConnect();
    EXPECT_EQ(0u, GuildCliGetOwnGuildIndex());
    EXPECT_EQ(0u, GuildCliGetOwnRank());
    EXPECT_EQ(std::wstring(L"Own"), GuildCliGetName(6));
    EXPECT_EQ(std::wstring(L"Ann Lee"), GuildCliGetPlayerName());
}

// The partial description keeps what the full one set, unless the key changed.
TEST_F(GuildRecordTest, ANewKeyAtAnIndexStartsTheRecordAfresh) {
    GuildCliRecvMsg289 full = GuildTestRecord<GuildCliRecvMsg289>(289);
    full.f1 = 3;
    memset(full.f2, 3, 16);
    full.f6  = 11;     // value D
    full.f17 = 22;     // value B
    full.f19 = 1;
    Handle(full);
    EXPECT_EQ(11u, GuildCliGetInfoTextId(3));
    EXPECT_EQ(1u, GuildCliIsFlag2(3));
    Handle(GuildTestMsg288(3, 3, L"Same", 10));
    EXPECT_EQ(11u, GuildCliGetInfoTextId(3));
    EXPECT_EQ(22u, GuildCliGetInfoNumberB(3));
    EXPECT_EQ(0u, GuildCliIsFlag2(3));
    Handle(GuildTestMsg288(3, 4, L"Other", 10, 2));
    EXPECT_EQ(7u, GuildCliGetInfoTextId(3));
    EXPECT_EQ(0u, GuildCliGetInfoNumberB(3));
    EXPECT_EQ(3u, GuildCliGetActiveGuild());
    const GuildKey old = GuildTestKey(3);
    EXPECT_EQ(nullptr, GuildCliFindGuildByKey(&old));
}

} // namespace
