// AccountCliFixture: what the account client's tests share: its broadcasts as plain values, the registrations, and a property context of its own on a clock the test moves.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/Account/AccountCli.h"
#include "Game/Account/AccountCliData.h"
#include "Game/Account/AccountCliForTest.h"
#include "Game/Account/AccountCliMsg.h"
#include "Game/Item/ItemCli.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// One broadcast: its id, the number words of its record and its texts
// ("name|description" of an unlock, the notice's text).
struct AccountHeard {
    u32              msgId;
    std::vector<u32> words;
    std::wstring     text;
    bool operator== (const AccountHeard & other) const {
        return msgId == other.msgId && words == other.words && text == other.text;
    }
};
typedef std::vector<AccountHeard> AccountHeardList;

inline std::ostream & operator<< (std::ostream & out, const AccountHeard & heard) {
    out << std::hex << "0x" << heard.msgId << std::dec << "{";
    for (u32 word : heard.words)
        out << " " << word;
    out << " }";
    if (!heard.text.empty())
        out << " text of " << heard.text.size() << " characters";
    return out;
}

inline std::wstring AccountText (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

// The broadcast as the test compares it; the record lives only during the call.
inline AccountHeard AccountHeardOf (u32 msgId, const void * record) {
    AccountHeard heard = { msgId, {}, {} };
    const u32 * words  = (const u32 *)record;
    switch (msgId) {
    case ACCOUNT_MSG_ID_CLEARED:
    case ACCOUNT_MSG_UNLOCK_REMOVED:
    case ACCOUNT_MSG_SKILL_REMOVED:
    case ACCOUNT_MSG_PROMOTION_REMOVED:
        heard.words.assign(words, words + 1);
        break;
    case ACCOUNT_MSG_SKILL_ADDED:
        heard.words.assign(words, words + 2);
        break;
    case ACCOUNT_MSG_FEATURE:
    case ACCOUNT_MSG_PROMOTION_WARNING:
        heard.words.assign(words, words + 3);
        break;
    case ACCOUNT_MSG_ID_SET:
    case ACCOUNT_MSG_PROMOTION:
        heard.words.assign(words, words + 4);
        break;
    case ACCOUNT_MSG_UNLOCK_ADDED: {
        const AccountUnlockRecord * unlock = (const AccountUnlockRecord *)record;
        heard.words                        = { unlock->unlock, unlock->tableWord };
        heard.text                         = AccountText(unlock->name) + L"|" + AccountText(unlock->desc);
        break;
    }
    case ACCOUNT_MSG_NOTICE:
        heard.text = AccountText(((const AccountNoticeRecord *)record)->text);
        break;
    default:
        EXPECT_EQ(nullptr, record) << std::hex << msgId;
        break;
    }
    return heard;
}

// The item client describes the unlocks; both register once per program.
inline void AccountTestRegister () {
    static bool s_registered = [] {
        ItemCliRegister();
        AccountCliRegister();
        return true;
    }();
    (void)s_registered;
}

// The text the item client makes of an unlock with these values: what the
// account client must hand on.
inline std::wstring AccountUnlockText (unsigned unlock, u32 flags, std::vector<u32> values) {
    const wchar_t * name = nullptr;
    const wchar_t * desc = nullptr;
    ItemCliPvpUnlockGetText(unlock, flags, (unsigned)values.size(), values.empty() ? nullptr : values.data(), &name, &desc);
    return AccountText(name) + L"|" + AccountText(desc);
}

inline AccountHeardList g_accountHeard;

inline void AccountTestHear (u32 msgId, const void * record) {
    g_accountHeard.push_back(AccountHeardOf(msgId, record));
}

// Seconds since 2001-01-01 at which each test starts.
#define ACCOUNT_TEST_T0 1000000u

class AccountCliTest : public ::testing::Test {
protected:
    void SetUp () override {
        AccountTestRegister();
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        TimeContextSet(TIME_EPOCH_2001 + ACCOUNT_TEST_T0 * TIME_FILETIME_PER_SECOND, 5000);
        g_accountHeard.clear();
        AccountCliSetBroadcastForTest(AccountTestHear);
    }

    void TearDown () override {
        EXPECT_TRUE(AccountCliCheckForTest());
        AccountCliSetBroadcastForTest(nullptr);
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    // The clock moves on by whole seconds.
    static void Advance (u32 seconds) { TimeContextAdvance(seconds * 1000); }
    static u32  Now () { return TimeGetRealTimeLocal(); }

    // What was broadcast since the last look.
    static AccountHeardList Heard () {
        AccountHeardList heard = std::move(g_accountHeard);
        g_accountHeard.clear();
        return heard;
    }

    template <class T>
    static void Handle (const T & msg) {
        EXPECT_TRUE(AccountCliMsgHandleForTest(&msg));
    }

    static void Feature (u32 feature, u32 total, u32 used) { Handle(AccountCliRecvMsg15{ 15, feature, total, used }); }
    static void PromotionRemoved (u32 p) { Handle(AccountCliRecvMsg19{ 19, p }); }
    static void PromotionSet (u32 p, u32 a, u32 b) { Handle(AccountCliRecvMsg20{ 20, p, a, b }); }
    static void PromotionUpdate (u32 p, u32 a) { Handle(AccountCliRecvMsg21{ 21, p, a }); }

    static void UnlockAdded (u32 unlock, u32 quiet, std::vector<u32> values) {
        AccountCliRecvMsg25 msg = {};
        msg.id = 25, msg.f1 = unlock, msg.f2 = quiet, msg.f3 = (u32)values.size();
        for (unsigned i = 0; i < values.size() && i < arrsize(msg.items); ++i)
            msg.items[i].f4 = values[i];
        Handle(msg);
    }
    static void UnlockStaged (u32 unlock, std::vector<u32> values) {
        AccountCliRecvMsg26 msg = {};
        msg.id = 26, msg.f1 = unlock, msg.f2 = (u32)values.size();
        for (unsigned i = 0; i < values.size() && i < arrsize(msg.items); ++i)
            msg.items[i].f3 = values[i];
        Handle(msg);
    }
    static void Skills (std::vector<u32> words) {
        AccountCliRecvMsg29 msg = {};
        msg.id = 29, msg.f1 = (u32)words.size();
        for (unsigned i = 0; i < words.size() && i < arrsize(msg.f2); ++i)
            msg.f2[i] = words[i];
        Handle(msg);
    }

    static AccountCliContext * Context () { return AccountCliContextGet(); }

    // An unlock set as {unlock, offset, count} triples and its pool.
    static std::vector<u32> Entries (const AccountUnlockSet & set) {
        std::vector<u32> words;
        for (const AccountUnlockEntry & entry : set.entries)
            words.insert(words.end(), { entry.unlock, entry.offset, entry.count });
        return words;
    }
    static std::vector<u32> Words (const TArray<u32> & array) {
        return std::vector<u32>(array.begin(), array.end());
    }

    PropContext * m_context = nullptr;
};
