// MissionTestFixture: a property context of its own with the mission client, a clock the test moves, and what the client broadcast and sent.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/Mission/MissionCliForTest.h"
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliMsg.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string.h>
#include <vector>

// One broadcast: its id and the record's words as the client passed them.
struct MissionHeard {
    u32              msgId;
    std::vector<u32> words;
    bool operator== (const MissionHeard & other) const { return msgId == other.msgId && words == other.words; }
};

inline std::ostream & operator<< (std::ostream & out, const MissionHeard & heard) {
    out << std::hex << "0x" << heard.msgId << std::dec << " {";
    for (u32 word : heard.words)
        out << " " << word;
    return out << " }";
}

struct MissionSent {
    std::vector<u8> bytes;
    u32             Id () const { return bytes.size() >= 4 ? *(const u32 *)bytes.data() : 0; }
};

inline std::vector<MissionHeard> g_missionHeard;
inline std::vector<MissionSent>  g_missionSent;
// Run for each broadcast as it happens, while its record lives.
inline std::function<void(u32, const void *)> g_missionOnHeard;

inline void MissionTestHear (u32 msgId, const void * data) {
    MissionHeard heard = { msgId, {} };
    switch (msgId) {
        case UI_MSG_MISSION_FEAT_CURRENT:
            heard.words = { ((const MissionFeatNotify *)data)->feat, ((const MissionFeatNotify *)data)->sub };
            break;
        case UI_MSG_MISSION_PROGRESS_CREATED:
        case UI_MSG_MISSION_PROGRESS_REMOVED:
        case UI_MSG_MISSION_PROGRESS_CHANGED:
        case UI_MSG_MISSION_SCORE_REMOVED:
            heard.words = { *(const u32 *)data };
            break;
        case UI_MSG_MISSION_CLOCK_CHANGED:
            heard.words = { ((const MissionClockNotify *)data)->flag0, ((const MissionClockNotify *)data)->flag1 };
            break;
        case UI_MSG_MISSION_SCORE_SET:
            heard.words = { ((const MissionScoreNotify *)data)->index };
            break;
        case UI_MSG_MISSION_DISTRICT:
            heard.words = { (u32)(uintptr_t)data };
            break;
        default:
            break;
    }
    g_missionHeard.push_back(heard);
    if (g_missionOnHeard)
        g_missionOnHeard(msgId, data);
}

inline void MissionTestSend (unsigned bytes, const void * record) {
    g_missionSent.push_back({ std::vector<u8>((const u8 *)record, (const u8 *)record + bytes) });
}

// The clock starts near its wrap, so that every difference crosses it.
#define MISSION_TEST_START_MS 0xFFFFF000u

class MissionTest : public ::testing::Test {
protected:
    void SetUp () override {
        static bool s_registered = [] {
            MissionCliRegister();
            return true;
        }();
        (void)s_registered;
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        TimeContextSet(TIME_EPOCH_2001 + 1000 * TIME_FILETIME_PER_SECOND, MISSION_TEST_START_MS);
        g_missionHeard.clear();
        g_missionSent.clear();
        g_missionOnHeard = nullptr;
        MissionCliSetBroadcastForTest(MissionTestHear);
        MissionCliSetSendForTest(MissionTestSend);
    }

    void TearDown () override {
        MissionCliSetBroadcastForTest(nullptr);
        MissionCliSetSendForTest(nullptr);
        MissionCliSetHooks(nullptr);
        g_missionOnHeard = nullptr;
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    static void Advance (u32 ms) { TimeContextAdvance(ms); }

    static std::vector<u32> HeardIds () {
        std::vector<u32> ids;
        for (const MissionHeard & heard : g_missionHeard)
            ids.push_back(heard.msgId);
        return ids;
    }

    static std::vector<u32> SentIds () {
        std::vector<u32> ids;
        for (const MissionSent & sent : g_missionSent)
            ids.push_back(sent.Id());
        return ids;
    }

    PropContext * m_context = nullptr;
};
