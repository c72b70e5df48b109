// ChatFilterBench: the chat filter with 1,000 censor words in the player's word file on 137-character lines, against a loop of StrStrI over the same words.
#include "Bench.h"

#include "Base/Os/Win32/Install/InstallForTest.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"
#include "Game/Chat/CtFilter.h"
#include "Game/Chat/CtFilterForTest.h"

#include <random>
#include <string.h>
#include <string>
#include <vector>

static const unsigned WORDS      = 1000;
static const unsigned LINES      = 1000;
static const unsigned LINE_CHARS = 137;
static const unsigned LINE_SIZE  = LINE_CHARS + 1;

// Censor words of five to eight letters; every tenth a whole-word entry.
static std::vector<std::wstring> MakeWords (std::mt19937 & rng) {
    std::vector<std::wstring> words(WORDS);
    for (std::wstring & word : words) {
        unsigned letters = 5 + rng() % 4;
        for (unsigned i = 0; i < letters; ++i)
            word += (wchar_t)(L'a' + rng() % 26);
    }
    return words;
}

// Lines of ordinary chat words with a censor word now and then, in any case.
static std::vector<wchar_t> MakeLines (std::mt19937 & rng, const std::vector<std::wstring> & words) {
    static const wchar_t * plain[] = { L"hello", L"there", L"Party", L"anyone", L"for", L"the", L"quest", L"LFG",
                                       L"ok!", L"trade?", L"wts", L"gg,", L"brb...", L"Ascalon", L"need", L"healer" };
    std::vector<wchar_t> lines(LINES * LINE_SIZE);
    for (unsigned l = 0; l < LINES; ++l) {
        wchar_t * line = &lines[l * LINE_SIZE];
        unsigned  at   = 0;
        while (at < LINE_CHARS) {
            std::wstring word = rng() % 20 ? plain[rng() % (sizeof(plain) / sizeof(plain[0]))] : words[rng() % WORDS];
            if (rng() % 2 && word[0] >= L'a' && word[0] <= L'z')
                word[0] = (wchar_t)(word[0] - L'a' + L'A');
            for (unsigned k = 0; k < word.size() && at < LINE_CHARS; ++k)
                line[at++] = word[k];
            if (at < LINE_CHARS)
                line[at++] = L' ';
        }
        line[LINE_CHARS] = 0;
    }
    return lines;
}

int main () {
    std::mt19937                    rng(137);
    const std::vector<std::wstring> words = MakeWords(rng);
    const std::vector<wchar_t>      lines = MakeLines(rng, words);
    std::vector<wchar_t>            work(lines.size());

    // The player's word file in a folder of the benchmark's own.
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    StrCat(folder, L"\\ChatFilterBench", MAX_PATH);
    CreateDirectoryW(folder, nullptr);
    wchar_t path[MAX_PATH];
    StrPrintf(path, MAX_PATH, L"%s\\%s", folder, CT_FILTER_USER_FILE);
    HProfile profile = ProfileCreate();
    for (unsigned i = 0; i < WORDS; ++i) {
        ProfileSetString(profile, L"ChatFilter", words[i].c_str(), L"Censor", 0);
        if (i % 10 == 0)
            ProfileSetString(profile, L"ChatFilter", words[i].c_str(), L"Word", 1);
    }
    ProfileSave(profile, path);
    HandleClose(profile);
    InSetUserDataPathForTest(folder);
    ChatFilterResetForTest();

    // Both sides copy each line first, as the chat window does before it shows a received line.
    unsigned censored = 0;
    double filter = BenchTime([&] {
        for (unsigned l = 0; l < LINES; ++l) {
            wchar_t * line = &work[l * LINE_SIZE];
            memcpy(line, &lines[l * LINE_SIZE], LINE_SIZE * sizeof(wchar_t));
            ChatFilterApply(line, 0);
            censored += line[0] == L'-';
        }
        BenchKeep(work);
    });

    uintptr_t sink = 0;
    double reference = BenchTime([&] {
        for (unsigned l = 0; l < LINES; ++l) {
            wchar_t * line = &work[l * LINE_SIZE];
            memcpy(line, &lines[l * LINE_SIZE], LINE_SIZE * sizeof(wchar_t));
            for (const std::wstring & word : words)
                sink += (uintptr_t)StrStrI(line, word.c_str());
        }
        BenchKeep(work);
    });

    BenchReport("ChatFilterApply, 1,000 words", filter, "StrStrI loop, same words", reference, LINES);
    printf("goal: ratio within 2\n");
    BenchKeep(sink);
    BenchKeep(censored);

    InSetUserDataPathForTest(nullptr);
    ChatFilterResetForTest();
    DeleteFileW(path);
    RemoveDirectoryW(folder);
    return 0;
}
