// CharQuestFixture: a property context with the mission and character clients for the challenge and explored-map tests, with what the character client broadcasts and sends flattened into words as it happens.
#pragma once

#include "TestUtil.h"
#include "CharContextTest.h"

#include "Base/Rtl/Prop.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Mission/MissionCliForTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string.h>
#include <string>
#include <vector>

// One broadcast: its id, its record as words (a text pointer becomes the
// word 0x7E7E7E7E and its text goes to `text`; an entries pointer becomes 1
// when it points at the record's own entry, 0 when null, else 0xBAD), or the
// data word itself for the messages that carry no record.
struct CqHeard {
    u32              msgId;
    std::vector<u32> words;
    std::wstring     text;
    bool operator== (const CqHeard & other) const {
        return msgId == other.msgId && words == other.words && text == other.text;
    }
};

inline std::ostream & operator<< (std::ostream & out, const CqHeard & heard) {
    out << std::hex << "0x" << heard.msgId << " {";
    for (u32 word : heard.words)
        out << " 0x" << word;
    out << " }" << std::dec;
    if (!heard.text.empty())
        out << " \"" << std::string(heard.text.begin(), heard.text.end()) << "\"";
    return out;
}

inline std::vector<CqHeard>          g_cqHeard;
inline std::vector<std::vector<u32>> g_cqSent;

#define CQ_TEXT_WORD 0x7E7E7E7Eu

inline u32 CqFloat (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline std::vector<u32> CqWords (const void * data, unsigned words) {
    return std::vector<u32>((const u32 *)data, (const u32 *)data + words);
}

inline u32 CqEntries (const CharCliRewardEntry * entries, const CharCliRewardEntry * own) {
    return entries == own ? 1u : entries ? 0xBADu : 0u;
}

inline void CqHear (u32 msgId, const void * data) {
    CqHeard heard = { msgId, {}, {} };
    switch (msgId) {
        // The data word itself.
        case 0x10000091:
            heard.words.push_back((u32)(uintptr_t)data);
            break;
        // Challenge views and map positions.
        case 0x1000014E: case 0x1000014F: case 0x10000151: case 0x10000153: case 0x10000154:
            heard.words = CqWords(data, 7);
            break;
        case 0x100000A1:
            heard.words = CqWords(data, 4);
            break;
        case 0x10000152: case 0x1000015B: case 0x1000015C:
            heard.words = CqWords(data, 1);
            break;
        case 0x100000C2:
            heard.words = CqWords(data, 2);
            break;
        case 0x1000014B:
            heard.words = CqWords(data, 3);
            break;
        case 0x1000014C: {
            const CharCliNoteAdded * note = (const CharCliNoteAdded *)data;
            heard.words = { CQ_TEXT_WORD, note->value };
            heard.text  = note->text;
            break;
        }
        case 0x1000015A: {
            const CharCliObjectiveAdded * added = (const CharCliObjectiveAdded *)data;
            heard.words = { added->id, added->flags, CQ_TEXT_WORD };
            heard.text  = added->text;
            break;
        }
        case 0x10000155: case 0x10000156: case 0x10000159: {
            const CharCliRewardNotice * notice = (const CharCliRewardNotice *)data;
            heard.words = { notice->zero, notice->count, CqEntries(notice->entries, &notice->entry), notice->entry.kind,
                            notice->entry.value[0], notice->entry.value[1], notice->entry.value[2] };
            break;
        }
        case 0x10000158: {
            const CharCliQuestOffer * offer = (const CharCliQuestOffer *)data;
            heard.words = { offer->zero, offer->count, CqEntries(offer->entries, &offer->entry), offer->level2,
                            offer->level1, offer->entry.kind, offer->entry.value[0], offer->entry.value[1],
                            offer->entry.value[2] };
            break;
        }
        default:
            // Broadcasts without a record must carry none.
            EXPECT_EQ(data, nullptr) << std::hex << msgId;
            break;
    }
    g_cqHeard.push_back(heard);
}

inline void CqSend (unsigned bytes, const void * record) {
    EXPECT_EQ(bytes % 4, 0u);
    g_cqSent.push_back(CqWords(record, bytes / 4));
}

class CharQuestFixture : public CharContextTest {
protected:
    void SetUp () override {
        CharContextTest::SetUp();
        g_cqHeard.clear();
        g_cqSent.clear();
        CharCliSetBroadcastForTest(CqHear);
        CharCliSetSendForTest(CqSend);
    }

    void TearDown () override {
        CharContextTest::TearDown();
    }

    static std::vector<CqHeard> Heard () {
        std::vector<CqHeard> heard = std::move(g_cqHeard);
        g_cqHeard.clear();
        return heard;
    }

    static std::vector<std::vector<u32>> Sent () {
        std::vector<std::vector<u32>> sent = std::move(g_cqSent);
        g_cqSent.clear();
        return sent;
    }

    // The one Error line logged, which must name the text.
    static void ExpectOneError (CTestLogCapture & log, const wchar_t * text) {
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_NE(lines[0].second.find(text), std::wstring::npos) << lines[0].second.c_str();
    }

};
