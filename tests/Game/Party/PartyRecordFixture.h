// PartyRecordFixture: the party client's broadcasts decoded into words and texts, its chat posts, and the agent view's calls, for the tests of the party records and the server's messages.
#pragma once

#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCli.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Comm/CommCliForTest.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Party/PartyCliMsg.h"
#include "PartyTestFixture.h"

#include <cwchar>
#include <ostream>
#include <string>

// One broadcast: its id, its words (an entry a record points at shows as
// its first word, a member also with its flags) and its text.
struct PartySeen {
    u32              msgId;
    std::vector<u32> words;
    std::wstring     text;
    bool operator== (const PartySeen & other) const {
        return msgId == other.msgId && words == other.words && text == other.text;
    }
};

inline std::ostream & operator<< (std::ostream & out, const PartySeen & seen) {
    out << std::hex << "0x" << seen.msgId << std::dec << " {";
    for (u32 word : seen.words)
        out << " " << word;
    out << " }";
    if (!seen.text.empty())
        out << " text of " << seen.text.size() << " units";
    return out;
}

inline std::vector<PartySeen> g_partySeen;
// Lines posted to the chat window: channel and text.
inline std::vector<std::pair<u32, std::wstring>> g_partyPosted;

inline PartySeen PartyDecode (u32 msgId, const void * record) {
    PartySeen seen = { msgId, {}, {} };
    auto      word = [&](unsigned i) { return ((const u32 *)record)[i]; };
    switch (msgId) {
    case PARTY_MSG_MODE:
    case PARTY_MSG_OPTION:
    case PARTY_MSG_HENCHMEN_CLEARED:
    case PARTY_MSG_INVITED_BY:
    case PARTY_MSG_INVITED:
    case PARTY_MSG_LOCKED:
    case PARTY_MSG_STATE:
        seen.words = { word(0) };
        break;
    case PARTY_MSG_OWN_PARTY:
    case PARTY_MSG_INVITE_ENDED:
    case PARTY_MSG_EXTRA_COUNT:
    case PARTY_MSG_HENCHMAN_REMOVED:
    case PARTY_MSG_MEMBER_REMOVED:
    case PARTY_MSG_MINION_REMOVED:
        seen.words = { word(0), word(1) };
        break;
    case PARTY_MSG_MEMBER_VALUE:
        seen.words = { word(0), word(1), word(2) };
        break;
    case PARTY_MSG_HERO_REMOVED:
        seen.words = { word(0), word(1), word(2), word(3) };
        break;
    case PARTY_MSG_MODE_REFUSED:
    case PARTY_MSG_REFUSED:
    case PARTY_MSG_CANCEL_REFUSED: {
        const PartyReasonRecord * r = (const PartyReasonRecord *)record;
        seen.words = { r->reason };
        seen.text  = r->text;
        break;
    }
    case PARTY_MSG_NOTICE: {
        const PartyNoticeRecord * r = (const PartyNoticeRecord *)record;
        seen.words = { r->flag, r->value };
        seen.text  = r->text;
        break;
    }
    case PARTY_MSG_SELECT_ANSWER: {
        const PartySelectRecord * r = (const PartySelectRecord *)record;
        seen.words = { r->reason, r->subIndex };
        seen.text  = r->text;
        break;
    }
    case PARTY_MSG_SELECT_NOTICE: {
        const PartyIndexTextRecord * r = (const PartyIndexTextRecord *)record;
        seen.words = { r->index };
        seen.text  = r->text;
        break;
    }
    case PARTY_MSG_HENCHMAN_ADDED: {
        const PartyHenchmanRecord * r = (const PartyHenchmanRecord *)record;
        seen.words = { r->party, r->entry->agentId };
        seen.text  = r->entry->name;
        break;
    }
    case PARTY_MSG_HERO_ADDED: {
        const PartyHeroRecord * r = (const PartyHeroRecord *)record;
        seen.words = { r->party, r->entry->heroAgentId };
        break;
    }
    case PARTY_MSG_MINION_ADDED: {
        const PartyMinionRecord * r = (const PartyMinionRecord *)record;
        seen.words = { r->party, *r->entry };
        break;
    }
    case PARTY_MSG_MEMBER_ADDED:
    case PARTY_MSG_MEMBER_FLAG1_SET:
    case PARTY_MSG_MEMBER_FLAG1_CLEARED:
    case PARTY_MSG_MEMBER_FLAG4_SET:
    case PARTY_MSG_MEMBER_FLAG4_CLEARED:
    case PARTY_MSG_MEMBER_READY: {
        const PartyMemberRecord * r = (const PartyMemberRecord *)record;
        seen.words = { r->party, r->entry->playerId, r->entry->flags };
        break;
    }
    case PARTY_MSG_CHOICES: {
        const PartyChoiceLists * r = ((const PartyChoiceListsRecord *)record)->lists;
        seen.words = { r->m_choiceIds.Count(), r->m_choiceEntries.Count() };
        break;
    }
    default:
        break;
    }
    return seen;
}

inline void PartyRecordHeard (u32 msgId, const void * record) {
    g_partySeen.push_back(PartyDecode(msgId, record));
}

inline void PartyRecordPosted (u32, const CommCliTextMsg * msg) {
    g_partyPosted.push_back({ msg->channel, msg->text });
}

// The party test's context with the character client beside the party
// client, every broadcast decoded, chat posts and agent-view calls kept.
class PartyRecordTest : public PartyTest {
protected:
    void SetUp () override {
        static bool s_registered = [] {
            CharCliRegister();
            MissionCliRegister();
            return true;
        }();
        (void)s_registered;
        PartyTest::SetUp();
        g_partySeen.clear();
        g_partyPosted.clear();
        g_partyOnHeard = PartyRecordHeard;
        CommCliSetBroadcastForTest(PartyRecordPosted);
        AvResetForTest();
        AvRecordCallsForTest(true);
    }

    void TearDown () override {
        AvRecordCallsForTest(false);
        CommCliSetBroadcastForTest(nullptr);
        PartyTest::TearDown();
    }

    // The agent view's calls since the last look, as "name arg...".
    static std::vector<std::string> AvCalls () {
        unsigned                 count;
        const AvCall *           calls = AvGetCallsForTest(&count);
        std::vector<std::string> out;
        for (unsigned i = 0; i < count; ++i) {
            std::string line = calls[i].name;
            for (unsigned a = 0; a < calls[i].argCount; ++a)
                line += " " + std::to_string(calls[i].args[a]);
            out.push_back(line);
        }
        AvClearCallsForTest();
        return out;
    }

    static std::vector<PartySeen> Seen () {
        std::vector<PartySeen> seen;
        seen.swap(g_partySeen);
        return seen;
    }

    // A server record handed to its handler; the record's words after the id.
    template <class T>
    static void Recv (T msg) {
        ASSERT_TRUE(PartyCliMsgHandleForTest(&msg));
    }

    static void Recv (u32 id, std::initializer_list<u32> words) {
        u32 record[8] = { id };
        unsigned i    = 1;
        for (u32 w : words)
            record[i++] = w;
        ASSERT_TRUE(PartyCliMsgHandleForTest(record));
    }

    static void RecvHenchman (u32 party, PartyAgentId agent, const wchar_t * name, u32 value1 = 0, u32 value2 = 0) {
        PartyCliRecvMsg447 msg = {};
        msg.id = 447;
        msg.f1 = party;
        msg.f2 = agent;
        wcsncpy(msg.f3, name, arrsize(msg.f3) - 1);
        msg.f4 = value1;
        msg.f5 = value2;
        Recv(msg);
    }

    // Messages whose one field is a text: 443, 473 (with two words before it) and 484.
    template <class T>
    static void RecvText (u32 id, std::initializer_list<u32> words, const wchar_t * text) {
        T    msg   = {};
        u32 * word = &msg.id;
        *word++    = id;
        for (u32 w : words)
            *word++ = w;
        wcsncpy((wchar_t *)word, text, (sizeof(T) - ((u8 *)word - (u8 *)&msg)) / sizeof(wchar_t) - 1);
        Recv(msg);
    }

    static void AgentForPlayer (PlayerId playerId, AgentId agent) {
        CharCliContext * chars = CharCliGetContext();
        chars->players.GrowZeroed(playerId + 1);
        chars->players[playerId].agent = agent;
    }

    static int Errors (CTestLogCapture & log, const wchar_t * op) {
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
        return errors;
    }

    static std::wstring Text (u32 stringId) { return TextBuild(stringId); }
};
