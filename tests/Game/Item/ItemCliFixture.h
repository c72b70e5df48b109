// ItemCliFixture: a property context of the item client's own over the engine agents, with the item client's broadcasts and sends recorded.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/Download/DnFake.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Item/ItemCliForTest.h"
#include "Game/Item/ItemCliInt.h"
#include "TestUtil.h"

#include <ostream>
#include <string>
#include <vector>

struct ItemSeen {
    u32              msgId;
    std::vector<u32> words;
    bool operator== (const ItemSeen & other) const { return msgId == other.msgId && words == other.words; }
};

inline std::ostream & operator<< (std::ostream & out, const ItemSeen & seen) {
    out << std::hex << "0x" << seen.msgId << std::dec << "{";
    for (u32 word : seen.words)
        out << " " << word;
    return out << " }";
}

inline std::vector<ItemSeen>              g_itemSeen;
inline std::vector<std::vector<uint8_t>>  g_itemSent;

inline void ItemRecordBroadcast (u32 msgId, const u32 * words, unsigned count) {
    g_itemSeen.push_back({ msgId, std::vector<u32>(words, words + count) });
}

inline void ItemRecordSend (unsigned bytes, const void * record) {
    const uint8_t * data = (const uint8_t *)record;
    g_itemSent.push_back(std::vector<uint8_t>(data, data + bytes));
}

// Text of a coded string, "(null)" for none, for comparisons.
inline std::wstring ItemText (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

// Counts the Error lines naming the operation.
inline int ItemErrors (CTestLogCapture & log, const wchar_t * op) {
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
    return errors;
}

class ItemCliFixture : public ::testing::Test {
protected:
    // Items whose files are named ask the download for them, as in the game,
    // where the download runs before any item arrives: every test has one.
    void SetUp () override {
        DnFakeReset();
        AgentRegister();
        ItemCliRegister();
        m_props = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_props);
        const float rect[4] = { 0, 0, 4096, 4096 };
        AgentSetWorldRect(rect);
        AvResetForTest();
        AvRecordCallsForTest(true);
        g_itemSeen.clear();
        g_itemSent.clear();
        ItemCliSetBroadcastForTest(ItemRecordBroadcast);
        ItemCliSetSendForTest(ItemRecordSend);
    }

    void TearDown () override {
        AgentGetWorld(WORLD_SYNC)->timerQueue.m_advancing = false;
        AgentClear(1);
        PropContextSet(nullptr);
        PropContextDestroy(m_props);
        ItemCliSetBroadcastForTest(nullptr);
        ItemCliSetSendForTest(nullptr);
        AvRecordCallsForTest(false);
        AvResetForTest();
        DnFakeRestore();
    }

    // The agents' synchronised clock moves on; due timers fire.
    static void Advance (u32 ms) { AgTimerAdvance(&AgentGetWorld(WORLD_SYNC)->timerQueue, ms); }

    // A defined item with details: its code is only the terminator, so its
    // name is its base name whatever the builder adds.
    static ItemClient::CItem * Item (ItemId id, u32 type = 0, u32 flags = 0) {
        EXPECT_TRUE(ItemCliItemDefine(id, 1000 + id, type, 0, 0, 0, 0, flags, 0, nullptr));
        const wchar_t name[] = { (wchar_t)(WORD_VALUE_BASE + 1234), 0 };
        EXPECT_TRUE(ItemCliItemSetDetails(id, 500 + id, 1, name, 0, nullptr));
        return ItemCliItemFind(id);
    }

    PropContext * m_props = nullptr;
};
