// CharAreaTest: the fixture of the character client's small keyed tables (morale, observer, pets, player groups): a driven game context with the engine agents, the mission and character clients, and their broadcasts heard as words.
#pragma once

#include "CharDriveTest.h"
#include "CharViewCalls.h"
#include "TestUtil.h"

#include "Engine/Agent/AgentInt.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMorale.h"
#include "Game/Mission/MissionCliForTest.h"

#include <string>
#include <vector>

// One broadcast of the character client: its id and its record's words (the
// data word itself for the messages that carry no record).
struct CharAreaHeard {
    u32              msgId;
    std::vector<u32> words;
    bool operator== (const CharAreaHeard & other) const { return msgId == other.msgId && words == other.words; }
};

inline std::ostream & operator<< (std::ostream & out, const CharAreaHeard & heard) {
    out << std::hex << "0x" << heard.msgId << std::dec << "{";
    for (u32 word : heard.words)
        out << " " << word;
    return out << " }";
}

inline std::vector<CharAreaHeard> g_charAreaHeard;

inline void CharAreaHear (u32 msgId, const void * data) {
    const u32 *      words = (const u32 *)data;
    std::vector<u32> seen;
    switch (msgId) {
        case UI_MSG_CHAR_MORALE:
        case UI_MSG_CHAR_PET_ADDED:
        case UI_MSG_CHAR_PET_AI_MODE:
        case UI_MSG_CHAR_PET_TARGET:
            seen.assign(words, words + 2);
            break;
        case UI_MSG_CHAR_OBSERVER_RANKING:
            seen.assign(words, words + 1 + words[0]);
            break;
        case UI_MSG_CHAR_PET_REMOVED:
        case UI_MSG_CHAR_PET_RENAMED:
        case UI_MSG_CHAR_PLAYER_GROUP:
            seen.push_back((u32)(uintptr_t)data);
            break;
        default:
            // Not one of these tables': only its id is kept.
            break;
    }
    g_charAreaHeard.push_back({ msgId, seen });
}

class CharAreaTest : public CharDriveTest {
protected:
    void SetUp () override {
        AgentRegister();
        MissionCliRegister();
        CharCliRegister();
        AvResetForTest();
        AvRecordCallsForTest(true);
        g_charAreaHeard.clear();
        CharCliSetBroadcastForTest(CharAreaHear);
        drive.Start();
        Turn([] {
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
        });
    }

    void TearDown () override {
        if (drive.Alive())
            Turn([] { AgentClear(1); });
        EventDriveTest::TearDown();
        CharCliSetBroadcastForTest(nullptr);
        CharCliSetHooks(nullptr);
        AvRecordCallsForTest(false);
        AvResetForTest();
    }

    // The broadcasts heard since the last look.
    static std::vector<CharAreaHeard> Heard () {
        std::vector<CharAreaHeard> heard = std::move(g_charAreaHeard);
        g_charAreaHeard.clear();
        return heard;
    }

    // The agent view's calls since the last look; what the agent view
    // broadcasts of them is its own.
    static std::vector<CharViewCall> ViewCalls () {
        std::vector<CharViewCall> seen;
        for (const CharViewCall & call : CharViewCallsRecorded()) {
            if (call.name != "FrameBroadcast")
                seen.push_back(call);
        }
        AvClearCallsForTest();
        return seen;
    }

    // The Error lines naming the operation.
    static int Errors (CTestLogCapture & log, const wchar_t * op) {
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
        return errors;
    }

    // A player of the current game with its character in the world at
    // (100 + agent, y), of the team.
    static void CreatePlayer (PlayerId playerId, AgentId agent, u32 team, float y) {
        const u32 words[CHAR_CLASS_WORDS] = {};
        CharCliOnPlayerData(playerId, agent, words, L"", 1);
        CreateChar(agent, CHAR_CLASS_PLAYER_BASE + playerId, team, y);
    }

    // A monster of the class the server described, of the team.
    static void CreateMonster (AgentId agent, u32 classIndex, u32 classFlags, u32 team, float y) {
        u32 words[CHAR_CLASS_WORDS]  = {};
        words[CHAR_CLASS_WORD_FLAGS] = classFlags;
        CharCliOnMonsterClass(classIndex, words, L"", 1);
        CreateChar(agent, CHAR_CLASS_MONSTER_BASE + classIndex, team, y);
    }

    // The agents' synchronised clock moves on; due timers fire.
    static void Advance (u32 ms) { AgTimerAdvance(&AgentGetWorld(WORLD_SYNC)->timerQueue, ms); }
};
