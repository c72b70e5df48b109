// GmChatTextTest: the chat scripts per region and the region groups, each as a table of cases.
#include "Net/GameLib/GmChatText.h"
#include "Net/GameLib/GmRegion.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GmChatTextSanitize, TableOfLines) {
    struct Case {
        unsigned        region;
        bool            unrestricted;
        const wchar_t * src;
        unsigned        failed;
        const wchar_t * dst;
    };
    const Case cases[] = {
        { 0, false, L"Hello there, all 10 of you!", 0, L"Hello there, all 10 of you!" },
        { 0, false, L"hi \u3042!", CHAT_TEXT_FAIL_SCRIPT, L"hi #!" },
        { 0, false, L"a\tb", CHAT_TEXT_FAIL_CONTROL, L"a#b" },
        { 0, false, L"no\u00A0break", CHAT_TEXT_FAIL_CONTROL, L"no#break" },
        { 0, false, L"\u00E9t\u00E9 \u0416 \u20AC", 0, L"\u00E9t\u00E9 \u0416 \u20AC" },
        { 9, false, L"\u3042\u3042", CHAT_TEXT_FAIL_SCRIPT, L"##" },
        { 0, true, L"\u3042\u4E02", 0, L"\u3042\u4E02" },
        { 0, true, L"\u3042\x1B", CHAT_TEXT_FAIL_CONTROL, L"\u3042#" },
        { 4, false, L"\u3042\u30A2\uFF71\u4E00", 0, L"\u3042\u30A2\uFF71\u4E00" },
        { 4, false, L"\uAC00", CHAT_TEXT_FAIL_SCRIPT, L"#" },
        { 1, false, L"\uAC00\u3131", 0, L"\uAC00\u3131" },
        { 3, false, L"\u4E00\u4E02\u3105", CHAT_TEXT_FAIL_SCRIPT, L"\u4E00#\u3105" },
        { 5, false, L"\u4E00\u4E02\u3042", CHAT_TEXT_FAIL_SCRIPT, L"\u4E00\u4E02#" },
        { 7, false, L"\u3042\uAC00\x01", CHAT_TEXT_FAIL_CONTROL, L"\u3042\uAC00#" },
        { 0, false, L"", 0, L"" },
    };
    for (const Case & c : cases) {
        wchar_t  dst[64];
        unsigned failed = 0xDEAD;
        unsigned result = GmChatTextSanitize(dst, c.src, arrsize(dst), c.region, c.unrestricted, &failed);
        EXPECT_EQ(failed, c.failed) << "region " << c.region << " " << testing::PrintToString(std::wstring(c.src));
        EXPECT_EQ(result, c.failed ? (unsigned)GM_CHAT_TEXT_REFUSED : 0u);
        EXPECT_EQ(std::wstring(dst), c.dst) << "region " << c.region;
    }
}

TEST(GmChatTextSanitize, RunsOfOneCharacterAreClassedAlike) {
    // The one-entry cache of the last character's range must never carry
    // one character's range over to another.
    wchar_t  dst[16];
    unsigned failed;
    GmChatTextSanitize(dst, L"\u3042\u3042a\u3042\t\t", arrsize(dst), 0, false, &failed);
    EXPECT_EQ(std::wstring(dst), L"##a###");
    EXPECT_EQ(failed, (unsigned)(CHAT_TEXT_FAIL_SCRIPT | CHAT_TEXT_FAIL_CONTROL));
    GmChatTextSanitize(dst, L"\t\u3042", arrsize(dst), 4, false, &failed);
    EXPECT_EQ(std::wstring(dst), L"#\u3042");
}

TEST(GmChatTextSanitize, LongLineIsCutToTheDestination) {
    wchar_t  dst[4];
    unsigned failed;
    EXPECT_EQ(GmChatTextSanitize(dst, L"abcdef", arrsize(dst), 0, false, &failed), (unsigned)GM_CHAT_TEXT_REFUSED);
    EXPECT_EQ(failed, (unsigned)CHAT_TEXT_FAIL_TOO_LONG);
    EXPECT_EQ(std::wstring(dst), L"abc");
    EXPECT_ASSERTION(GmChatTextSanitize(dst, L"a", 0, 0, false, &failed), "maxDstChars");
}

TEST(GmRegion, GroupsAndDistrictLanguages) {
    struct Case {
        int  region, other;
        bool compatible;
    };
    const Case cases[] = {
        { 5, 6, false }, { 0, 4, true },  { 3, -2, true }, { 5, -2, false }, { 7, 0, false },
        { 5, 5, true },  { 6, 6, true },  { 0, 7, false }, { -1, 0, false }, { 4, -1, false },
    };
    for (const Case & c : cases)
        EXPECT_EQ(GmRegionIsCompatible(c.region, c.other), c.compatible) << c.region << ", " << c.other;

    EXPECT_EQ(GmRegionGetLanguage(2, 9), 9u);
    EXPECT_EQ(GmRegionGetLanguage(2, 1), 0u);
    EXPECT_EQ(GmRegionGetLanguage(0, 9), 0u);

    unsigned         count = 0;
    const unsigned * langs = GmRegionGetDistrictKind(2, &count);
    EXPECT_EQ(std::vector<unsigned>(langs, langs + count), (std::vector<unsigned>{ 0, 2, 3, 4, 5, 9, 10 }));
    langs = GmRegionGetDistrictKind(4, &count);
    EXPECT_EQ(std::vector<unsigned>(langs, langs + count), std::vector<unsigned>{ 0 });
}

} // namespace
