// ConstFilterChatTest: the chat word filter over the built-in list, as a table of lines per level.
#include "Net/Const/ConstFilterChat.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::wstring Filtered (const wchar_t * text, unsigned level) {
    std::wstring line(text);
    line.push_back(0);
    ConstFilterChatText(line.data(), level);
    return std::wstring(line.c_str());
}

// The built-in list holds "blorf" (a word anywhere), "frumple" (from level 2
// on), "zib" (only a whole word), "quonk" (only at a word's start), "grawk"
// (even spread out), the kana word "numora", and a 16- and a 17-letter word.
TEST(ConstFilterChatText, TableOfLines) {
    struct Case {
        unsigned        level;
        const wchar_t * text;
        const wchar_t * result;
    };
    const Case cases[] = {
        // Levels 0 and 4 filter nothing.
        { 0, L"blorf frumple zib", L"blorf frumple zib" },
        { 4, L"blorf frumple zib", L"blorf frumple zib" },
        { 1, L"", L"" },
        { 1, L"nothing to see", L"nothing to see" },
        // Case, full-width letters and katakana do not hide a word.
        { 1, L"blorf", L"-----" },
        { 1, L"BLORF", L"-----" },
        { 1, L"\uFF42\uFF4C\uFF4F\uFF52\uFF46", L"-----" },
        { 1, L"\uFF22\uFF2C\uFF2F\uFF32\uFF26", L"-----" },
        { 1, L"\u306C\u3082\u3089", L"---" },
        { 1, L"\u30CC\u30E2\u30E9", L"---" },
        { 1, L"\uFF87\uFF93\uFF97", L"---" },
        // Punctuation around and inside a masked word stays.
        { 1, L"well, Blorf!", L"well, -----!" },
        { 2, L"g.r,a w!k", L"-.-,- -!-" },
        { 2, L"G R A W K", L"- - - - -" },
        // An ordinary word may not be spread out, but is masked inside others.
        { 1, L"b.l.o.r.f", L"b.l.o.r.f" },
        { 1, L"blo rf", L"blo rf" },
        { 1, L"xblorfy", L"x-----y" },
        { 1, L"blorfblorf", L"----------" },
        // Levels choose the actions.
        { 1, L"frumple", L"frumple" },
        { 2, L"frumple", L"-------" },
        { 3, L"Frumple", L"-------" },
        // A whole-word entry (action 4) against an ordinary one (action 1).
        { 1, L"zib", L"---" },
        { 1, L"a zib, b", L"a ---, b" },
        { 1, L"zibber", L"zibber" },
        { 1, L"azib", L"azib" },
        { 1, L"xzibx", L"xzibx" },
        // A word-start entry (action 3).
        { 1, L"quonks", L"-----s" },
        { 1, L"xquonk", L"xquonk" },
        // The ring of cursors holds a match of 16 characters, not of 17.
        { 1, L"wibblewobblewomp", L"----------------" },
        { 1, L"a WibbleWobbleWomp b", L"a ---------------- b" },
        { 1, L"snorklewhistlepox", L"snorklewhistlepox" },
        { 1, L"a snorklewhistlepox b", L"a snorklewhistlepox b" },
    };
    for (const Case & c : cases)
        EXPECT_EQ(Filtered(c.text, c.level), c.result) << "level " << c.level << " "
                                                        << testing::PrintToString(std::wstring(c.text));
}

TEST(ConstFilterChatText, AnyTextOnlyGainsDashes) {
    // Player text reaches the filter unchecked: whatever it holds, the filter
    // changes nothing but listed words' letters, and keeps the length.
    std::mt19937 rng(14);
    const wchar_t * pieces[] = { L"blorf", L"ZIB", L"g r a w k", L"\u30CC\u30E2\u30E9", L" ", L"!", L"\uFF01" };
    for (int round = 0; round < 500; ++round) {
        std::wstring text;
        unsigned     length = rng() % 80;
        while (text.size() < length) {
            if (rng() % 3 == 0)
                text += pieces[rng() % arrsize(pieces)];
            else
                text.push_back((wchar_t)(1 + rng() % 0xFFFE));
        }
        std::wstring line = text;
        line.push_back(0);
        ConstFilterChatText(line.data(), 1 + rng() % 3);
        ASSERT_EQ(line.size(), text.size() + 1);
        ASSERT_EQ(line.back(), 0);
        for (size_t k = 0; k < text.size(); ++k) {
            if (line[k] != text[k]) {
                ASSERT_EQ(line[k], L'-') << "round " << round << " at " << k;
            }
        }
    }
}

} // namespace
