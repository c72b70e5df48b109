// ChatEditTestFixture: the chat edit line emptied for each test, its broadcasts of the offered names caught, and the packed name sets the tests expect.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCli.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatEditForTest.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/GuildCli.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Party/PartyCli.h"
#include "Game/Trade/TradeCli.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// The property slots of the clients the chat module reads (mission,
// character, party, guild, trade), for every property context made after.
inline void ChatTestRegisterClients () {
    static bool s_registered = [] {
        MissionCliRegister();
        CharCliRegister();
        PartyCliRegister();
        GuildCliRegister();
        TradeCliRegister();
        return true;
    }();
    (void)s_registered;
}

// Each broadcast of the offered names: the packed set as it was then.
inline std::vector<std::wstring> g_chatEditHeard;

inline std::wstring ChatEditPacked (const TArray<wchar_t> & set) {
    return std::wstring(set.Data(), set.Data() + set.Count());
}

inline void ChatEditHear (u32 msgId, const void * record) {
    ASSERT_EQ(msgId, CHAT_EDIT_MSG_NAMES);
    g_chatEditHeard.push_back(ChatEditPacked(*(const TArray<wchar_t> *)record));
}

// The packed set of the names in that order, each built by the text system
// as a string of the name alone, with its terminator.
inline std::wstring ChatEditExpected (std::initializer_list<const wchar_t *> names) {
    std::wstring packed;
    for (const wchar_t * name : names) {
        const wchar_t * built = TextBuildParams(8, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
        packed.append(built, StrLen(built) + 1);
    }
    return packed;
}

inline std::wstring ChatEditCurrent () {
    TArray<wchar_t> set;
    ChatEditGetEncodedTexts(&set);
    return ChatEditPacked(set);
}

class ChatEditTest : public ::testing::Test {
protected:
    void SetUp () override {
        TextSetStringCount(TEXT_STRING_COUNT, nullptr);
        ChatEditDisable();
        ChatEditReset();
        ChatEditStoreMessageFragment(L"", false);
        ChatEditStoreWhisperFragment(L"", false);
        FriendReset();
        g_chatEditHeard.clear();
        ChatEditSetBroadcastForTest(ChatEditHear);
    }

    void TearDown () override {
        ChatEditDisable();
        ChatEditReset();
        FriendReset();
        ChatEditSetBroadcastForTest(nullptr);
        TextFrameCleanup();
    }
};
