// ChCliHeroFixture: a property context of the mission, item and character clients with a clock the tests move, the character client's broadcasts recorded as words, for the buff and hero tests.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Item/ItemCliInt.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Mission/MissionCliForTest.h"
#include "TestUtil.h"

#include <ostream>
#include <string.h>
#include <vector>

// One broadcast: its id and the words of its record as they were during the
// call. A record holding an entry's address is heard as the agent and the
// entry's words; message 0x10000057's data word is heard itself.
struct BhHeard {
    u32              msgId;
    std::vector<u32> words;
    bool operator== (const BhHeard & other) const { return msgId == other.msgId && words == other.words; }
};

inline std::ostream & operator<< (std::ostream & out, const BhHeard & heard) {
    out << std::hex << "0x" << heard.msgId << " {";
    for (u32 word : heard.words)
        out << " 0x" << word;
    return out << " }" << std::dec;
}

inline std::vector<BhHeard> g_bhHeard;

// The windows' form of the broadcasts that carry an entry's address.
struct BhAddressRecord {
    AgentId      agent;
    const void * entry;
};

template <class T>
std::vector<u32> BhWords (const T & record) {
    static_assert(sizeof(T) % 4 == 0);
    std::vector<u32> words(sizeof(T) / 4);
    memcpy(words.data(), &record, sizeof(T));
    return words;
}

inline void BhHear (u32 msgId, const void * data) {
    BhHeard heard = { msgId, {} };
    auto address = [&](unsigned entryWords) {
        const BhAddressRecord * record = (const BhAddressRecord *)data;
        heard.words.push_back(record->agent);
        heard.words.insert(heard.words.end(), (const u32 *)record->entry, (const u32 *)record->entry + entryWords);
    };
    auto plain = [&](unsigned words) { heard.words.assign((const u32 *)data, (const u32 *)data + words); };
    switch (msgId) {
        case 0x10000062: address(sizeof(CharCliBuffSource) / 4); break;
        case 0x10000055: address(sizeof(CharCliBuffTarget) / 4); break;
        case 0x10000063: plain(2); break;
        case 0x10000056: plain(3); break;
        case 0x10000057: heard.words.push_back((u32)(uintptr_t)data); break;
        case 0x10000038:
        case 0x1000003A:
        case 0x1000003B:
        case 0x1000003F: plain(sizeof(CharCliHeroActive) / 4); break;
        case 0x10000039:
        case 0x1000003C:
        case 0x1000003D:
        case 0x1000003E: plain(sizeof(CharCliHeroData) / 4); break;
        case 0x100000A0: plain(1 + sizeof(CharCliPoint) / 4); break;
        default: break;
    }
    g_bhHeard.push_back(heard);
}

// The Error lines logged since the last call that contain the text.
inline int BhErrors (const std::vector<TestLogLine> & lines, const wchar_t * text) {
    int errors = 0;
    for (const TestLogLine & line : lines)
        errors += line.first == LOG_ERROR && line.second.find(text) != std::wstring::npos;
    return errors;
}

class ChCliHeroFixture : public ::testing::Test {
protected:
    static constexpr u32 kStart = 50000;    // the clock at each test's start

    void SetUp () override {
        static bool s_registered = [] {
            AgentRegister();
            MissionCliRegister();
            ItemCliRegister();
            CharCliRegister();
            return true;
        }();
        (void)s_registered;
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        TimeContextSet(TIME_EPOCH_2001, kStart);
        AvResetForTest();
        g_bhHeard.clear();
        CharCliSetBroadcastForTest(BhHear);
    }

    void TearDown () override {
        CharCliSetBroadcastForTest(nullptr);
        AvResetForTest();
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    // What was broadcast since the last call.
    static std::vector<BhHeard> Heard () {
        std::vector<BhHeard> heard = std::move(g_bhHeard);
        g_bhHeard.clear();
        return heard;
    }

    PropContext *   m_context = nullptr;
    CTestLogCapture m_log;
};
