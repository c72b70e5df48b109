// GuildPeerFixture: a game connection to the scripted game peer on a driven main context whose property context holds the mission and guild clients, shared by the guild client's peer tests.
#pragma once

#include "Game/Comm/CommCliForTest.h"
#include "Game/Guild/GuildCliForTest.h"
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Net/Cli/GcGamePeerFixture.h"

#include <string.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// The request tags of the scripts' marks: no test uses these for a request.
const u32 GUILD_PEER_MARK_TAG = 0xC0DE0000u;

// Every broadcast of the guild client while a test runs, with the first two
// words of the records that carry values, and the test's own procedure,
// which copies what it reads of the record (it lives only during the call).
struct GuildPeerHeard {
    u32 msgId;
    u32 a;
    u32 b;
    bool operator== (const GuildPeerHeard & other) const { return msgId == other.msgId && a == other.a && b == other.b; }
};
std::vector<GuildPeerHeard>              g_guildPeerHeard;
std::function<void(u32, const void *)>   g_guildPeerOnHeard;
u32                                      g_guildPeerMarkSeen;
// The chat lines posted: channel and text.
std::vector<std::pair<u32, std::wstring>> g_guildPeerChat;

void GuildPeerHear (u32 msgId, const void * record) {
    GuildPeerHeard heard = { msgId, 0, 0 };
    switch (msgId) {
        case GUILD_MSG_RESULT:
        case GUILD_MSG_ALLEGIANCE:
        case GUILD_MSG_STATUS:
            heard.a = ((const GuildPairRecord *)record)->first;
            heard.b = ((const GuildPairRecord *)record)->second;
            if (msgId == GUILD_MSG_RESULT && (heard.a & 0xFFFF0000u) == GUILD_PEER_MARK_TAG) {
                g_guildPeerMarkSeen = heard.a;
                return;
            }
            break;
        case GUILD_MSG_ALLIANCE_REMOVED:
        case GUILD_MSG_RANK:
        case GUILD_MSG_VALUE_A:
        case GUILD_MSG_VALUE_B:
        case GUILD_MSG_VALUE_C:
        case GUILD_MSG_INVITATION_GONE:
        case GUILD_MSG_MEMBER_REMOVED:
        case GUILD_MSG_HALL_MAP:
            heard.a = ((const GuildValueRecord *)record)->value;
            break;
        case GUILD_MSG_ALLIANCE_ADDED:
            heard.a = ((const GuildEntryRecord *)record)->entry->guildIndex;
            heard.b = ((const GuildEntryRecord *)record)->entry->kind;
            break;
        case GUILD_MSG_RECORD:
        case GUILD_MSG_FULL_RECORD:
            heard.a = ((const GuildRecordRecord *)record)->guildIndex;
            break;
    }
    g_guildPeerHeard.push_back(heard);
    if (g_guildPeerOnHeard)
        g_guildPeerOnHeard(msgId, record);
}

void GuildPeerChatHear (u32 msgId, const CommCliTextMsg * msg) {
    g_guildPeerChat.push_back({ msg->channel, msg->text ? msg->text : L"" });
}

// A guild key of sixteen bytes `seed` as the peer writes it.
std::string GuildPeerKey (u8 seed) {
    u8 key[16];
    memset(key, seed, sizeof(key));
    return PeerBytes(key, sizeof(key));
}

// Message 288 for a guild: its key, name, status and flag byte; tag "TG".
std::string GuildPeer288 (u32 guild, u8 keySeed, const wchar_t * name, u32 status, u32 flags = 0) {
    return "288 " + std::to_string(guild) + " " + GuildPeerKey(keySeed) + " " + PeerText(name) + " " + PeerText(L"TG") +
           " " + std::to_string(status) + " 1 2 3 4 5 600 7 2 " + std::to_string(10 * guild) + " " +
           std::to_string(flags);
}

class GuildPeerTest : public GamePeerClientTest {
protected:
    void SetUp () override {
        GamePeerClientTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_guildPeerHeard.clear();
        g_guildPeerChat.clear();
        g_guildPeerOnHeard  = nullptr;
        g_guildPeerMarkSeen = 0;
        static bool s_registered = [] {
            MissionCliRegister();
            GuildCliRegister();
            return true;
        }();
        (void)s_registered;
        GameEnsureReceives(278, GuildCliMsgRegister);
        GuildCliSetBroadcastForTest(GuildPeerHear);
        CommCliSetBroadcastForTest(GuildPeerChatHear);
        Connect();
        if (HasFatalFailure())
            return;
        InTurn([] { MissionCliSetPlayerName(L"Ann Lee"); });
    }

    void TearDown () override {
        GamePeerClientTest::TearDown();
        GuildCliSetBroadcastForTest(nullptr);
        CommCliSetBroadcastForTest(nullptr);
        g_guildPeerOnHeard = nullptr;
    }

    // The peer sends the lines ("id tokens...") in order, then a mark (message
    // 306 with a tag no request uses); returns once the client has handled
    // them all, with what they broadcast.
    std::vector<GuildPeerHeard> Script (const std::vector<std::string> & lines) {
        static u32 s_mark;
        const u32  mark = GUILD_PEER_MARK_TAG | (++s_mark & 0xFFFF);
        InTurn([] {
            g_guildPeerHeard.clear();
            g_guildPeerChat.clear();
        });
        for (const std::string & line : lines)
            EXPECT_EQ(PeerCommand(&peer, "SEND " + line), "OK") << line;
        EXPECT_EQ(PeerCommand(&peer, "SEND 306 " + std::to_string(mark) + " 0"), "OK");
        bool seen = GameTurnUntil(&drive, queue, [&] { return g_guildPeerMarkSeen == mark; });
        EXPECT_TRUE(seen) << "the mark never arrived";
        std::vector<GuildPeerHeard> result;
        InTurn([&] { result = g_guildPeerHeard; });
        return result;
    }

    // Runs the command in a turn, then request 187 with its own tag: the
    // peer's next message shows whether the command sent anything first.
    std::string SentBefore187 (std::function<void()> command) {
        InTurn([&] {
            command();
            GuildCliCommand187(0xE0F);
        });
        return NextSent();
    }

};

typedef std::vector<GuildPeerHeard> GuildPeerHeardList;

} // namespace
