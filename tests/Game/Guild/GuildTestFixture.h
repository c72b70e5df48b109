// GuildTestFixture: a property context of its own with the guild client, records of the server's guild messages, and what the client broadcast and sent.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Game/Guild/GuildCliForTest.h"
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"
#include "Game/Mission/MissionCli.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>
#include <functional>
#include <vector>

// One broadcast: its id and the first two words of its record (0 when none).
struct GuildHeard {
    u32 msgId;
    u32 a;
    u32 b;
    bool operator== (const GuildHeard & other) const { return msgId == other.msgId && a == other.a && b == other.b; }
};

inline std::vector<GuildHeard>      g_guildHeard;
inline std::vector<std::vector<u8>> g_guildSent;
// Run for each broadcast while its record lives.
inline std::function<void(u32, const void *)> g_guildOnHeard;

// Records whose first word is a value, not a pointer.
inline bool GuildTestValueRecord (u32 msgId) {
    switch (msgId) {
        case GUILD_MSG_ALLIANCE_REMOVED:
        case GUILD_MSG_RANK:
        case GUILD_MSG_VALUE_C:
        case GUILD_MSG_INVITATION_GONE:
        case GUILD_MSG_MEMBER_REMOVED:
        case GUILD_MSG_HALL_MAP:
        case GUILD_MSG_VALUE_A:
        case GUILD_MSG_VALUE_B:
            return true;
    }
    return false;
}

inline bool GuildTestPairRecord (u32 msgId) {
    return msgId == GUILD_MSG_ALLEGIANCE || msgId == GUILD_MSG_STATUS || msgId == GUILD_MSG_RESULT;
}

inline void GuildTestHear (u32 msgId, const void * record) {
    GuildHeard heard = { msgId, 0, 0 };
    if (GuildTestValueRecord(msgId))
        heard.a = ((const GuildValueRecord *)record)->value;
    else if (GuildTestPairRecord(msgId)) {
        heard.a = ((const GuildPairRecord *)record)->first;
        heard.b = ((const GuildPairRecord *)record)->second;
    }
    else if (msgId == GUILD_MSG_ALLIANCE_ADDED)
        heard.a = ((const GuildEntryRecord *)record)->entry->guildIndex, heard.b = ((const GuildEntryRecord *)record)->entry->kind;
    else if (msgId == GUILD_MSG_RECORD || msgId == GUILD_MSG_FULL_RECORD)
        heard.a = ((const GuildRecordRecord *)record)->guildIndex;
    g_guildHeard.push_back(heard);
    if (g_guildOnHeard)
        g_guildOnHeard(msgId, record);
}

inline void GuildTestSend (unsigned bytes, const void * record) {
    g_guildSent.push_back(std::vector<u8>((const u8 *)record, (const u8 *)record + bytes));
}

// A zero-filled record of the message.
template <class T>
T GuildTestRecord (u32 id) {
    T record{};
    record.id = id;
    return record;
}

// A key of sixteen bytes all `seed`.
inline GuildKey GuildTestKey (u8 seed) {
    GuildKey key;
    memset(key.bytes, seed, sizeof(key.bytes));
    return key;
}

// Message 288: a guild described with its key, name, tag and status.
inline GuildCliRecvMsg288 GuildTestMsg288 (u32 guild, u8 keySeed, const wchar_t * name, u32 status, u32 flags = 0) {
    GuildCliRecvMsg288 msg = {};
    msg.id = 288;
    msg.f1 = guild;
    memset(msg.f2, keySeed, sizeof(msg.f2));
    StrCopy(msg.f3, name, arrsize(msg.f3));
    StrCopy(msg.f4, L"TAG", arrsize(msg.f4));
    msg.f5  = status;
    msg.f6  = 1, msg.f7 = 2, msg.f8 = 3, msg.f9 = 4, msg.f10 = 5, msg.f11 = 600, msg.f12 = 7;
    msg.f13 = 2;
    msg.f14 = 10 * guild;
    msg.f15 = flags;
    return msg;
}

inline GuildCliRecvMsg295 GuildTestMsg295 (const wchar_t * keyName, const wchar_t * displayName, u32 rank) {
    GuildCliRecvMsg295 msg = {};
    msg.id = 295;
    StrCopy(msg.f1, keyName, arrsize(msg.f1));
    StrCopy(msg.f2, displayName, arrsize(msg.f2));
    msg.f9 = rank;
    return msg;
}

class GuildTest : public ::testing::Test {
protected:
    void SetUp () override {
        static bool s_registered = [] {
            MissionCliRegister();
            GuildCliRegister();
            return true;
        }();
        (void)s_registered;
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        TimeContextSet(TIME_EPOCH_2001 + 1000 * TIME_FILETIME_PER_SECOND, 5000);
        MissionCliSetPlayerName(L"Ann Lee");
        g_guildHeard.clear();
        g_guildSent.clear();
        g_guildOnHeard = nullptr;
        GuildCliSetBroadcastForTest(GuildTestHear);
        GuildCliSetSendForTest(GuildTestSend);
    }

    void TearDown () override {
        EXPECT_TRUE(GuildCliCheckForTest());
        GuildCliSetBroadcastForTest(nullptr);
        GuildCliSetSendForTest(nullptr);
        g_guildOnHeard = nullptr;
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    // Hands the record to its handler, which always keeps the connection.
    template <class T>
    void Handle (const T & msg) {
        EXPECT_TRUE(GuildCliMsgHandleForTest(&msg));
    }

    // Guild `guild` described, then made the own guild at the rank.
    void OwnGuild (u32 guild, u8 keySeed, u32 rank, u32 status = 50) {
        Handle(GuildTestMsg288(guild, keySeed, L"Own", status));
        GuildCliRecvMsg280 msg = { 280, guild, {}, rank };
        memset(msg.f2, keySeed, sizeof(msg.f2));
        Handle(msg);
    }

    GuildCliContext * Context () { return GuildCliGetContext(); }

    PropContext * m_context = nullptr;
};
