// ChCliAttribFixture: a property context with the mission and character clients for the attribute and profession tests, with what they broadcast, send and log.
#pragma once

#include "TestUtil.h"

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Mission/MissionCliForTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace attribtest {

// One broadcast: its id and its record's words; an attribute entry's change
// is {agent, the entry's five words as they were when it was told}.
struct Told {
    u32              msgId;
    std::vector<u32> words;
    bool operator== (const Told & other) const { return msgId == other.msgId && words == other.words; }
};

inline std::ostream & operator<< (std::ostream & out, const Told & heard) {
    out << std::hex << "0x" << heard.msgId << std::dec << " {";
    for (u32 word : heard.words)
        out << " " << (i32)word;
    return out << " }";
}

inline std::vector<Told> &            g_heard () { static std::vector<Told> s; return s; }
inline std::vector<std::vector<u32>> & g_sent () { static std::vector<std::vector<u32>> s; return s; }

inline void Hear (u32 msgId, const void * data) {
    Told heard = { msgId, {} };
    const u32 * words = (const u32 *)data;
    switch (msgId) {
        case UI_MSG_ATTRIB_DROPPED:
        case UI_MSG_ATTRIB_POINTS:
        case UI_MSG_ATTRIB_COUNTER:
        case 0x1000004D:
            heard.words.assign(words, words + 2);
            break;
        case 0x1000004E:
            heard.words.assign(words, words + 3);
            break;
        case UI_MSG_ATTRIB_CHANGED: {
            const CharCliAttribChanged * changed = (const CharCliAttribChanged *)data;
            const u32 *                  entry   = (const u32 *)changed->entry;
            heard.words.push_back(changed->agent);
            heard.words.insert(heard.words.end(), entry, entry + sizeof(CharCliAttribEntry) / 4);
            break;
        }
        default:
            break;
    }
    g_heard().push_back(heard);
}

inline void Send (unsigned bytes, const void * record) {
    EXPECT_EQ(bytes % 4, 0u);
    g_sent().push_back(std::vector<u32>((const u32 *)record, (const u32 *)record + bytes / 4));
}

// An entry's words as the broadcast carries them.
inline std::vector<u32> EntryWords (AgentId agent, u32 attrib, i32 base, i32 value, i32 last, i32 next) {
    return { agent, attrib, (u32)base, (u32)value, (u32)last, (u32)next };
}

class AttribFixture : public ::testing::Test {
protected:
    void SetUp () override {
        // Idempotent: every fixture of the program that needs the clients registers them.
        MissionCliRegister();
        CharCliRegister();
        ConstStartupInit();
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        AvResetForTest();
        g_heard().clear();
        g_sent().clear();
        CharCliSetBroadcastForTest(Hear);
        CharCliSetSendForTest(Send);
    }

    void TearDown () override {
        CharCliSetBroadcastForTest(nullptr);
        CharCliSetSendForTest(nullptr);
        AvResetForTest();
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    static std::vector<Told> Heard () {
        std::vector<Told> heard = std::move(g_heard());
        g_heard().clear();
        return heard;
    }

    static std::vector<std::vector<u32>> Sent () {
        std::vector<std::vector<u32>> sent = std::move(g_sent());
        g_sent().clear();
        return sent;
    }

    static int Errors (CTestLogCapture & log, const wchar_t * op) {
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
        return errors;
    }

    PropContext * m_context = nullptr;
};

} // namespace attribtest
