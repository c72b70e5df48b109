// GmNameTest: the name, e-mail and tidy-up rules, each as a table of cases.
#include "Net/GameLib/GmName.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using NameValidator = bool (*)(wchar_t *, const wchar_t *, unsigned, unsigned *, unsigned *, unsigned);

std::string Show (const std::wstring & text) {
    return testing::PrintToString(text);
}

// Ideographs of the class table: U+4E00 is allowed in every language's
// names, U+4E02 in none.
#define IDEO_ALL  L"\u4E00"
#define IDEO_NONE L"\u4E02"

struct NameCase {
    NameValidator   validate;
    unsigned        mode;
    const wchar_t * src;
    unsigned        failed;
    const wchar_t * dst;
    unsigned        vacant;
};

TEST(GmNameValidate, TableOfNames) {
    const NameCase cases[] = {
        // English: two capitalised words.
        { GmNameValidate, NAME_MODE_ENGLISH, L"Ann Lee", 0, L"Ann Lee", 12 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"ann Lee", NAME_FAIL_REFUSED, L"#nn Lee", 12 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"Ann", NAME_FAIL_ONE_WORD, L"Ann", 16 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"Ann  Lee", NAME_FAIL_REFUSED, L"Ann #Lee", 11 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"Ann Lee ", NAME_FAIL_REFUSED, L"Ann Lee#", 11 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"Ann Lee2", NAME_FAIL_DIGIT, L"Ann Lee#", 11 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"Ann-Lee", NAME_FAIL_REFUSED | NAME_FAIL_ONE_WORD, L"Ann#Lee", 12 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"AnnLee", NAME_FAIL_ONE_WORD | NAME_FAIL_REFUSED, L"Ann#ee", 13 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"", NAME_FAIL_ONE_WORD, L"", 19 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"Al B", 0, L"Al B", 15 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"A B", 0, L"A B", 16 },
        { GmNameValidate, NAME_MODE_ENGLISH, L"Abcdefghij Klmnopqrs", NAME_FAIL_TOO_LONG,
          L"Abcdefghij Klmnopqr#", 0 },
        { GmNameValidate2, NAME_MODE_ENGLISH, L"Abcdefghij Klmnopqrs", 0, L"Abcdefghij Klmnopqrs", 11 },
        // Short names: capitals anywhere, one word, no spaces.
        { GmNameValidate3, NAME_MODE_ENGLISH, L"KiM", 0, L"KiM", 1 },
        { GmNameValidate3, NAME_MODE_ENGLISH, L"Ki M", NAME_FAIL_SPACE, L"Ki#M", 0 },
        // Chinese: ideographs weigh two, or one under the short rules.
        { GmNameValidate, NAME_MODE_CHS, IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL, 0, IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL,
          8 },
        { GmNameValidate3, NAME_MODE_CHS, IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL, 0, IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL,
          0 },
        { GmNameValidate, NAME_MODE_CHS, IDEO_ALL IDEO_NONE IDEO_ALL, NAME_FAIL_REFUSED, IDEO_ALL L"#" IDEO_ALL, 11 },
        { GmNameValidate, NAME_MODE_CHT, IDEO_ALL L"A", NAME_FAIL_REFUSED, IDEO_ALL L"#", 13 },
        { GmNameValidate, NAME_MODE_CHS, L"Abcd", NAME_FAIL_NO_SCRIPT, L"Abcd", 12 },
        { GmNameValidate, NAME_MODE_CHS, IDEO_ALL L" " IDEO_ALL, NAME_FAIL_SPACE, IDEO_ALL L"#" IDEO_ALL, 11 },
        { GmNameValidate, NAME_MODE_CHS, L"", NAME_FAIL_NO_SCRIPT, L"", 16 },
        { GmNameValidate, NAME_MODE_CHS,
          IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL, NAME_FAIL_TOO_LONG,
          IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL IDEO_ALL L"#", 0 },
        // Japanese: kana and the marks that may only follow them.
        { GmNameValidate, NAME_MODE_JPN, L"\u3042\u3044\u3046", 0, L"\u3042\u3044\u3046", 10 },
        { GmNameValidate, NAME_MODE_JPN, L"\u30FC\u3042\u3044", NAME_FAIL_REFUSED, L"#\u3042\u3044", 10 },
        { GmNameValidate, NAME_MODE_JPN, L"\u30A2\u30FC\u30A2", 0, L"\u30A2\u30FC\u30A2", 10 },
        { GmNameValidate, NAME_MODE_JPN, L"\u3042\u3044\u30FB", NAME_FAIL_REFUSED, L"\u3042\u3044#", 10 },
        { GmNameValidate, NAME_MODE_JPN, L"Abcd", NAME_FAIL_NO_SCRIPT, L"Abcd", 12 },
        // Hangul: digits pass unless the rules refuse them.
        { GmNameValidate, NAME_MODE_HANGUL, L"\uAE40\uBBFC\uC218", 0, L"\uAE40\uBBFC\uC218", 16 },
        { GmNameValidate, NAME_MODE_HANGUL, L"\uAE40\uBBFC2", 0, L"\uAE40\uBBFC2", 16 },
        { GmNameValidate, NAME_MODE_HANGUL, L"Kim", NAME_FAIL_NO_SCRIPT, L"Kim", 16 },
        { GmNameValidate3, NAME_MODE_HANGUL, L"Kim2", NAME_FAIL_DIGIT, L"Kim#", 0 },
    };
    for (const NameCase & c : cases) {
        wchar_t  dst[64];
        unsigned failed = 0xDEAD, vacant = 0xDEAD;
        bool     valid  = c.validate(dst, c.src, arrsize(dst), &failed, &vacant, c.mode);
        EXPECT_EQ(failed, c.failed) << "mode " << c.mode << " " << Show(c.src);
        EXPECT_EQ(valid, c.failed == 0) << Show(c.src);
        EXPECT_EQ(std::wstring(dst), c.dst) << "mode " << c.mode << " " << Show(c.src);
        EXPECT_EQ(vacant, c.vacant) << "mode " << c.mode << " " << Show(c.src);
    }
}

TEST(GmNameValidate, SourceLongerThanTheDestinationIsCut) {
    wchar_t  dst[6];
    unsigned failed, vacant;
    EXPECT_FALSE(GmNameValidate(dst, L"Ann Leeson", arrsize(dst), &failed, &vacant, NAME_MODE_ENGLISH));
    EXPECT_TRUE(failed & NAME_FAIL_TOO_LONG);
    EXPECT_EQ(std::wstring(dst), L"Ann L");
}

TEST(GmNameValidate, ProgrammingErrorsAreFatal) {
    wchar_t  dst[8];
    unsigned failed, vacant;
    EXPECT_ASSERTION(GmNameValidate(dst, L"Ann", arrsize(dst), &failed, &vacant, NAME_MODES),
                     "(unsigned)nameMode < NAME_MODES");
    EXPECT_ASSERTION(GmNameValidate(nullptr, L"Ann", arrsize(dst), &failed, &vacant, 0), "dst");
    EXPECT_ASSERTION(GmNameValidate(dst, L"Ann", 1, &failed, &vacant, NAME_MODE_ENGLISH), "1 < maxDstChars");
    EXPECT_ASSERTION(GmNameValidate(dst, L"Ann", 1, &failed, &vacant, NAME_MODE_JPN), "maxDstChars > 1");
}

TEST(GmNameTables, ModesAndLimits) {
    struct Case {
        unsigned mode, rules, min, max, max2, min3, max3;
    };
    const Case cases[] = {
        { 0, 0x77, 4, 16, 16, 2, 4 }, { 1, 0x77, 3, 16, 16, 2, 4 }, { 2, 0x3B, 3, 19, 31, 2, 4 },
        { 3, 0x77, 4, 16, 16, 2, 4 }, { 4, 0x17, 3, 19, 31, 2, 4 }, { 5, 0, 0, 0, 0, 0, 0 },
    };
    for (const Case & c : cases) {
        unsigned min, max;
        EXPECT_EQ(GmNameGetRules(c.mode), c.rules) << c.mode;
        GmNameGetLengthLimits(c.mode, &min, &max);
        EXPECT_EQ(min, c.min) << c.mode;
        EXPECT_EQ(max, c.max) << c.mode;
        GmNameGetLengthLimits2(c.mode, &min, &max);
        EXPECT_EQ(max, c.max2) << c.mode;
        GmNameGetLengthLimits3(c.mode, &min, &max);
        EXPECT_EQ(min, c.min3) << c.mode;
        EXPECT_EQ(max, c.max3) << c.mode;
        EXPECT_EQ(GmNameGetRulesAlt(c.mode), 0x73u);
    }

    struct ListCase {
        unsigned              region;
        std::vector<unsigned> modes;
    };
    const ListCase lists[] = {
        { 0, { 2 } },    { 1, { 4, 2 } }, { 2, { 2 } }, { 3, { 1, 2 } },
        { 4, { 3, 2 } }, { 5, { 0, 2 } }, { 6, { 0, 2 } }, { 7, { 2 } },
    };
    for (const ListCase & l : lists) {
        unsigned         count = 0;
        const unsigned * modes = GmNameGetModeList(l.region, &count);
        EXPECT_EQ(std::vector<unsigned>(modes, modes + count), l.modes) << l.region;
        modes = GmNameGetModeList2(l.region, &count);
        EXPECT_EQ(std::vector<unsigned>(modes, modes + count), std::vector<unsigned>{ l.modes[0] }) << l.region;
    }
}

TEST(GmNameNormalize, TidiesSpacesAndCapitals) {
    struct Case {
        const wchar_t * src;
        const wchar_t * result;
        unsigned        code;
    };
    const Case cases[] = {
        { L"   eMBER    vale  ", L"Ember Vale", GM_NAME_OK },
        { L"\teMBER\r\n\v\fvale", L"Ember Vale", GM_NAME_OK },
        { L"  x  ", L"X", GM_NAME_INCOMPLETE },
        { L"", L"", GM_NAME_INCOMPLETE },
        { L"a b", L"A B", GM_NAME_OK },
        { L"\u00E9MILE", L"\u00E9mile", GM_NAME_OK },
    };
    for (const Case & c : cases) {
        std::wstring name(c.src);
        name.push_back(0);
        EXPECT_EQ(GmNameNormalize(name.data()), c.code) << Show(c.src);
        EXPECT_EQ(std::wstring(name.c_str()), c.result) << Show(c.src);
    }
}

TEST(GmNameValidateEmail, TableOfAddresses) {
    struct Case {
        const wchar_t * src;
        unsigned        flags;
        unsigned        code;
        const wchar_t * dst;
    };
    const Case cases[] = {
        { L"Ann.Lee@Example.com", 0, GM_NAME_OK, L"ann.lee@example.com" },
        { L"ann@examplecom", 0, GM_NAME_INCOMPLETE, L"ann@examplecom" },
        { L"@example.com", 0, GM_NAME_INCOMPLETE, L"@example.com" },
        { L"", 0, GM_NAME_INCOMPLETE, L"" },
        { L"ann@@example.com", 0, GM_NAME_REFUSED, L"ann@#example.com" },
        { L"ann@example..com", 0, GM_NAME_REFUSED, L"ann@example.#com" },
        { L"ann+news@example.com", 0, GM_NAME_OK, L"ann+news@example.com" },
        { L"ann@exa+mple.com", 0, GM_NAME_REFUSED, L"ann@exa#mple.com" },
        { L"ann@example.com.", 0, GM_NAME_REFUSED, L"ann@example.com#" },
        { L"ann@example.co-", 0, GM_NAME_REFUSED, L"ann@example.co#" },
        { L"ann lee@example.com", 0, GM_NAME_REFUSED, L"ann#lee@example.com" },
        { L"ann@host", GM_EMAIL_FLAG_NO_DOMAIN_DOT, GM_NAME_OK, L"ann@host" },
        { L"Corp\\Ann", GM_EMAIL_FLAG_NO_DOMAIN_DOT | GM_EMAIL_FLAG_DOMAIN_LOGIN, GM_NAME_OK, L"corp\\ann" },
        { L"corp\\ann", GM_EMAIL_FLAG_NO_DOMAIN_DOT, GM_NAME_INCOMPLETE, L"corp#ann" },
    };
    for (const Case & c : cases) {
        wchar_t dst[64];
        EXPECT_EQ(GmNameValidateEmail(dst, c.src, arrsize(dst), c.flags), c.code) << Show(c.src);
        EXPECT_EQ(std::wstring(dst), c.dst) << Show(c.src);
    }

    wchar_t cut[8];
    EXPECT_EQ(GmNameValidateEmail(cut, L"ann@example.com", arrsize(cut), 0), (unsigned)GM_NAME_TOO_LONG);
    EXPECT_EQ(std::wstring(cut), L"ann@exa");
    EXPECT_ASSERTION(GmNameValidateEmail(cut, L"a@b.c", 0, 0), "cchMaxDst");
}

} // namespace
