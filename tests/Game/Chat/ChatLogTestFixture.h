// ChatLogTestFixture: the chat log started in a driven main event context, with a scratch archive of its own (string files and the whisper sound), a user data folder of its own, the sound engine on the recording device, and the chat lines, tips and preference reads the log makes caught.
#pragma once

#include "ChatEditTestFixture.h"
#include "Engine/Event/EventTestDrive.h"
#include "Engine/Sound/SndRecordDevice.h"
#include "Engine/Text/TextTestWorld.h"
#include "TestUtil.h"

#include "Base/Os/Win32/Install/InstallForTest.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/Chat.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatForTest.h"
#include "Game/Chat/CtFilterForTest.h"
#include "Game/Comm/CommCliForTest.h"
#include "Game/Friend/Friend.h"
#include "Game/Net/Cli/GcApiForTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

//============================================================================
// What the log told the chat window and the other windows
//============================================================================
struct ChatLogLine {
    u32          channel;
    std::wstring text;     // the coded text
    bool operator== (const ChatLogLine & other) const { return channel == other.channel && text == other.text; }
};

inline std::ostream & operator<< (std::ostream & out, const ChatLogLine & line) {
    out << "channel " << line.channel << ":";
    for (wchar_t c : line.text)
        out << ' ' << std::hex << (unsigned)c << std::dec;
    return out;
}

inline std::vector<ChatLogLine> g_chatLogLines;
inline std::vector<std::vector<u32>> g_chatLogTips;

inline void ChatLogHearLine (u32, const CommCliTextMsg * msg) {
    g_chatLogLines.push_back({ msg->channel, msg->text });
}

inline void ChatLogHearBroadcast (u32 msgId, const void * record) {
    ASSERT_EQ(msgId, CHAT_MSG_TIP);
    const ChatMsgTip * tip = (const ChatMsgTip *)record;
    g_chatLogTips.push_back({ tip->value, tip->remaining, tip->kind });
}

//============================================================================
// The preferences the log reads, as the test sets them
//============================================================================
inline std::set<unsigned> g_chatLogPrefsSet;
inline unsigned           g_chatLogRegionMode;

inline u32 ChatLogTestPrefGetFlag (unsigned pref) {
    return g_chatLogPrefsSet.count(pref) ? 1 : 0;
}
inline unsigned ChatLogTestRegionMode () {
    return g_chatLogRegionMode;
}
inline const ChatHooks kChatLogTestHooks = { ChatLogTestPrefGetFlag, ChatLogTestRegionMode };

//============================================================================
// The archive's files
//============================================================================
// The string files of language 0 begin with this archive file; the test
// strings are the first four ids, all in the first file.
#define CHAT_LOG_TEST_STRINGS   7431
// String 2 ends a line; string 3 shows its first text parameter alone.
#define CHAT_LOG_TEST_LINE_END  2
#define CHAT_LOG_TEST_PLAIN     3
// The whisper sound's archive file, and the tag its samples start with.
#define CHAT_LOG_TEST_SOUND     152357
#define CHAT_LOG_TEST_SOUND_TAG "whisper-sound"

inline void ChatLogTestNoDownload (u32) {}

// The coded text that shows the text alone.
inline std::wstring ChatLogPlain (const wchar_t * text) {
    return TextBuildParams(CHAT_LOG_TEST_PLAIN, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
}

// The text as UTF-16LE bytes, nothing added.
inline std::string ChatLogUtf16 (const std::wstring & text) {
    std::string bytes;
    for (wchar_t ch : text) {
        bytes += (char)(ch & 0xFF);
        bytes += (char)(ch >> 8);
    }
    return bytes;
}

class ChatLogTest : public EventDriveTest {
protected:
    void SetUp () override {
        ChatTestRegisterClients();
        g_chatLogLines.clear();
        g_chatLogTips.clear();
        g_chatLogPrefsSet.clear();
        g_chatLogRegionMode = 0;

        m_archive = std::make_unique<CTextArchive>(L"ChatLogArchive");
        m_archive->Put(CHAT_LOG_TEST_STRINGS, TextFileOf({ TextRecordPlain(L"zero"), TextRecordPlain(L"one"),
                                                            TextRecordPlain(L"\n"), TextRecordPlain(L"%str1%") }));
        std::string sound = CHAT_LOG_TEST_SOUND_TAG;
        sound.resize(4410, '\0');
        m_archive->Put(CHAT_LOG_TEST_SOUND, TextBytes(sound.begin(), sound.end()));
        m_sound.Start(L"ChatLogSound");

        m_userFolder = TestScratchFolder(L"ChatLogUser");
        InSetUserDataPathForTest(m_userFolder.c_str());
        ChatFilterResetForTest();
        GcAccountResetForTest();
        CommCliSetBroadcastForTest(ChatLogHearLine);
        ChatSetBroadcastForTest(ChatLogHearBroadcast);
        ChatSetHooks(&kChatLogTestHooks);

        drive.Start();
        InTurn([] {
            TextSetStringCount(TEXT_STRING_COUNT, nullptr);
            TextSetDownloadFunc(ChatLogTestNoDownload, TEXT_TEST_PER_FILE);
            TextUseStringFiles(0, CHAT_LOG_TEST_STRINGS, 1);
            ChatInitialize();
            // Whisper partners are kept while the game view's dialog is shown.
            ChatEditEnable();
        });
    }

    void TearDown () override {
        if (drive.Alive())
            InTurn([] {
                ChatShutdown();
                ChatEditDisable();
            });
        EventDriveTest::TearDown();
        FriendReset();
        ChatSetHooks(nullptr);
        ChatSetBroadcastForTest(nullptr);
        CommCliSetBroadcastForTest(nullptr);
        ChatFilterResetForTest();
        GcAccountResetForTest();
        InSetUserDataPathForTest(nullptr);
        TestRemoveTree(m_userFolder);
        m_sound.Stop();
        m_archive.reset();
    }

    // Runs the function in the next turn of the main context; the clock
    // moves on by advanceMs first.
    void InTurn (std::function<void()> fn, u32 advanceMs = 1) { drive.InTurn(std::move(fn), advanceMs); }

    // Posts the record as the game-client API does and runs the turn that delivers it.
    void Post (u32 code, const void * record, unsigned bytes, u32 advanceMs = 1) {
        ASSERT_TRUE(EventPost(drive.context, 0, code, record, bytes));
        drive.Turn(advanceMs);
    }

    // The whispers the sound engine played.
    size_t Sounds () const { return m_sound.device.Played(CHAT_LOG_TEST_SOUND_TAG).size(); }

    // The coded text of the string with its parameters, built in the context.
    std::wstring Built (std::function<const wchar_t *()> build) {
        std::wstring text;
        InTurn([&] { text = build(); }, 0);
        return text;
    }

    std::unique_ptr<CTextArchive> m_archive;
    SndRecord::Engine             m_sound;
    std::wstring                  m_userFolder;
};
