// ChatDumpTest: chat dumps: the file's number from the dumps already in the folder, its UTF-16LE layout, the hidden channels left out, and the notices on the chat.
#include "ChatLogTestFixture.h"

#include <windows.h>

namespace {

#define CHAT_DUMP_TEST_WRITTEN  37650
#define CHAT_DUMP_TEST_FULL     37651
#define CHAT_DUMP_TEST_CHANNEL  10u

std::wstring ChatDumpName (unsigned number) {
    std::wstring digits = std::to_wstring(number);
    return L"vd" + std::wstring(3 - digits.size(), L'0') + digits + L".txt";
}

class ChatDumpTest : public ChatLogTest {
protected:
    std::wstring Folder () const { return m_userFolder + L"\\ChatDumps"; }
    std::wstring File (unsigned number) const { return Folder() + L"\\" + ChatDumpName(number); }

    // Dumps already there: files of those numbers, with something in them.
    void Existing (const std::vector<unsigned> & numbers) const {
        CreateDirectoryW(Folder().c_str(), nullptr);
        for (unsigned number : numbers) {
            HANDLE file = CreateFileW(File(number).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE) << number;
            DWORD written = 0;
            WriteFile(file, "old", 3, &written, nullptr);
            CloseHandle(file);
        }
    }

    // The lines {type, text} in the log, then the dump; a second turn lets
    // the text cache hand over strings it read in the first.
    void Dump (const std::vector<std::pair<u32, const wchar_t *>> & lines) {
        InTurn([&] {
            for (const auto & line : lines)
                ChatLogAddText(ChatLogPlain(line.second).c_str(), line.first);
            ChatLogDumpVisible();
        });
        InTurn([] { TextCacheAge(32); });
    }

    // The files in the folder, by name.
    std::set<std::wstring> Files () const {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW       data;
        HANDLE                 find = FindFirstFileW((Folder() + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.insert(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    ChatLogLine Notice (u32 textId, const std::wstring & path) {
        return { CHAT_DUMP_TEST_CHANNEL,
                 Built([&] { return TextBuildParams(textId, TEXT_PARAM_STR1, path.c_str(), TEXT_PARAM_END); }) };
    }
};

} // namespace

TEST_F(ChatDumpTest, TheFileHoldsTheShownLinesAsUtf16WithCrLfAndOneFinalZeroAndNoByteOrderMark) {
    Dump({ { 0, L"Hello there" }, { 14, L"Second line" } });
    EXPECT_EQ(TestReadFile(File(1)),
              ChatLogUtf16(L"Hello there\r\n\r\nSecond line\r\n\r\n") + std::string("\0\0", 2));
    EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ Notice(CHAT_DUMP_TEST_WRITTEN, File(1)) }));
}

TEST_F(ChatDumpTest, TheNumberFollowsTheLargestDumpOrTakesTheSmallestFreeOne) {
    std::vector<unsigned> all;
    for (unsigned n = 0; n < 1000; ++n)
        all.push_back(n);
    std::vector<unsigned> allBut417 = all;
    allBut417.erase(allBut417.begin() + 417);
    struct Case {
        const char *          name;
        std::vector<unsigned> existing;
        unsigned              expected;
    };
    const Case cases[] = {
        { "none", {}, 1 },
        { "1 and 7", { 1, 7 }, 8 },
        { "999, 0 absent", { 999 }, 0 },
        { "999, 0 and 1", { 999, 0, 1 }, 2 },
        { "all but 417", allBut417, 417 },
        { "0 alone", { 0 }, 1 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        InTurn([] {
            ChatShutdown();
            ChatInitialize();
        });
        TestRemoveTree(Folder());
        Existing(c.existing);
        g_chatLogLines.clear();
        Dump({ { 0, L"line" } });
        std::set<std::wstring> expected;
        for (unsigned n : c.existing)
            expected.insert(ChatDumpName(n));
        expected.insert(ChatDumpName(c.expected));
        EXPECT_EQ(Files(), expected);
        EXPECT_EQ(TestReadFile(File(c.expected)), ChatLogUtf16(L"line\r\n\r\n") + std::string("\0\0", 2));
        EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ Notice(CHAT_DUMP_TEST_WRITTEN, File(c.expected)) }));
    }
}

TEST_F(ChatDumpTest, WithEveryNumberUsedNothingIsWrittenAndTheFolderIsNamed) {
    std::vector<unsigned> all;
    for (unsigned n = 0; n < 1000; ++n)
        all.push_back(n);
    Existing(all);
    Dump({ { 0, L"line" } });
    EXPECT_EQ(Files().size(), 1000u);
    EXPECT_EQ(TestReadFile(File(0)), "old");
    EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ Notice(CHAT_DUMP_TEST_FULL, Folder()) }));
}

TEST_F(ChatDumpTest, HiddenChannelsAreLeftOutAndEveryChannelHiddenWritesNothing) {
    // Types 0 (preference 4) and 3 (preference 8) hidden; 2 has no preference.
    g_chatLogPrefsSet = { 4, 8 };
    Dump({ { 0, L"guild" }, { 2, L"always" }, { 3, L"team" }, { 1, L"all" } });
    EXPECT_EQ(TestReadFile(File(1)), ChatLogUtf16(L"always\r\n\r\nall\r\n\r\n") + std::string("\0\0", 2));

    // A new log holding only lines of hidden channels.
    InTurn([] {
        ChatShutdown();
        ChatInitialize();
    });
    TestRemoveTree(Folder());
    g_chatLogLines.clear();
    g_chatLogPrefsSet = { 4, 6, 7, 8, 9, 10 };
    Dump({ { 0, L"a" }, { 1, L"b" }, { 3, L"c" }, { 6, L"d" }, { 9, L"e" }, { 11, L"f" }, { 12, L"g" } });
    EXPECT_EQ(GetFileAttributesW(Folder().c_str()), INVALID_FILE_ATTRIBUTES) << "not even the folder is made";
    EXPECT_TRUE(g_chatLogLines.empty());
}
