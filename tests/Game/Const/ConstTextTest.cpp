// ConstTextTest: the text system's tables: the language column of the embedded texts, string-file sets, security bits, fonts and text styles.
#include "Game/Const/ConstForTest.h"

#include "Base/Os/Win32/OsLocale.h"
#include "Base/Rtl/File.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

class ConstLocale : public ::testing::Test {
protected:
    void TearDown () override { ConstSetLocaleForTest(-1, -1); }
};

// A language shows only where the system's code page can display it: the
// pairs below, every other pair English.
static unsigned ExpectedColumn (int charset, int language) {
    struct Pair {
        int charset;
        int language;
    };
    static const Pair shown[] = {
        { OS_CHARSET_WESTERN, OS_LANGUAGE_FRENCH },           { OS_CHARSET_WESTERN, OS_LANGUAGE_GERMAN },
        { OS_CHARSET_WESTERN, OS_LANGUAGE_ITALIAN },          { OS_CHARSET_WESTERN, OS_LANGUAGE_SPANISH },
        { OS_CHARSET_KOREAN, OS_LANGUAGE_KOREAN },            { OS_CHARSET_CHINESE_TRAD, OS_LANGUAGE_CHINESE_TRAD },
        { OS_CHARSET_CHINESE_SIMP, OS_LANGUAGE_CHINESE_SIMP }, { OS_CHARSET_JAPANESE, OS_LANGUAGE_JAPANESE },
        { OS_CHARSET_CENTRAL_EUROPE, OS_LANGUAGE_POLISH },    { OS_CHARSET_CYRILLIC, OS_LANGUAGE_RUSSIAN },
    };
    for (const Pair & pair : shown) {
        if (pair.charset == charset && pair.language == language)
            return (unsigned)language;
    }
    return OS_LANGUAGE_ENGLISH;
}

// "Cancel" (text 34) differs in all eleven columns, so the column chosen is seen.
TEST_F(ConstLocale, TheCodePageAndTheLanguageChooseTheColumn) {
    const unsigned text = 34;
    std::set<std::string> distinct;
    for (unsigned language = 0; language <= OS_LANGUAGE_RUSSIAN; ++language)
        distinct.insert(ConstTxtEmbGetColumnForTest(text, language));
    ASSERT_EQ(distinct.size(), 11u);
    EXPECT_STREQ(ConstTxtEmbGetColumnForTest(text, OS_LANGUAGE_ENGLISH), "Cancel");

    for (int charset = OS_CHARSET_OTHER; charset <= OS_CHARSET_CYRILLIC; ++charset) {
        for (int language = OS_LANGUAGE_ENGLISH; language <= OS_LANGUAGE_RUSSIAN; ++language) {
            ConstSetLocaleForTest(charset, language);
            EXPECT_STREQ(ConstTxtEmbGet(text), ConstTxtEmbGetColumnForTest(text, ExpectedColumn(charset, language)))
                << "code page class " << charset << ", language " << language;
        }
    }
    // Code page 1252 cannot show Korean: English.
    ConstSetLocaleForTest(OS_CHARSET_WESTERN, OS_LANGUAGE_KOREAN);
    EXPECT_STREQ(ConstTxtEmbGet(text), "Cancel");
    EXPECT_STREQ(ConstTxtEmbGet(53), "Yes");
    // French in its own code page.
    ConstSetLocaleForTest(OS_CHARSET_WESTERN, OS_LANGUAGE_FRENCH);
    EXPECT_STREQ(ConstTxtEmbGet(53), "Oui");
}

static std::wstring PathOf (u32 fileId) {
    return { (wchar_t)((fileId - 1) % 65280 + 256), (wchar_t)((fileId - 1) / 65280 + 256) };
}

static bool IsNull (const ConstArchivePath & path) {
    return !path[0] && !path[1] && !path[2];
}

TEST(ConstText, StringFileSets) {
    struct Case {
        unsigned set;
        u32      first;     // 0: an empty set
    };
    const Case cases[] = {
        { 0, 13230 },  { 1, 13231 },  { 2, 92072 },  { 3, 92073 },   { 4, 92074 }, { 5, 92075 },
        { 6, 155909 }, { 7, 155910 }, { 8, 155911 }, { 9, 276723 },  { 10, 286239 }, { 11, 0 },
        { 12, 0 },     { 13, 0 },     { 14, 0 },     { 15, 0 },      { 16, 0 },    { 17, 13232 },
    };
    for (const Case & c : cases) {
        const ConstArchivePath * files = ConstTextGetFileIdTable(c.set);
        if (!c.first) {
            for (unsigned i = 0; i < CONST_TEXT_FILES_PER_SET; ++i)
                EXPECT_TRUE(IsNull(files[i])) << "set " << c.set << " file " << i;
            continue;
        }
        EXPECT_EQ(std::wstring(files[0]), PathOf(c.first)) << "set " << c.set;
        EXPECT_EQ(files[0][2], 0) << "set " << c.set;
        FileId previous = 0;
        for (unsigned i = 1; i < CONST_TEXT_FILES_PER_SET; ++i) {
            ASSERT_FALSE(IsNull(files[i])) << "set " << c.set << " file " << i;
            EXPECT_EQ(files[i][2], 0);
            FileId id = ExtractArchiveFileId(files[i]);
            EXPECT_GT(id, previous) << "set " << c.set << " file " << i;
            previous = id;
        }
    }
    EXPECT_ASSERTION_DEATH(ConstTextGetFileIdTable(18), "index < arrsize(s_fileId)");
}

TEST(ConstText, SecurityBits) {
    const u32 * bits  = ConstTextGetSecurityBits();
    auto        isSet = [bits](unsigned id) { return (bits[id / 32] >> (id % 32) & 1) != 0; };
    for (unsigned id : { 115u, 371u, 372u })
        EXPECT_TRUE(isSet(id)) << id;
    for (unsigned id = 398; id <= 407; ++id)
        EXPECT_TRUE(isSet(id)) << id;
    unsigned count = 0;
    for (unsigned id = 0; id < TEXTSTRS; ++id)
        count += isSet(id);
    EXPECT_EQ(count, 72286u);
    // Nothing beyond the last string id.
    EXPECT_EQ(bits[TEXTSTRS / 32] >> (TEXTSTRS % 32), 0u);
}

TEST(ConstText, FontsAndTheirCharacterRanges) {
    const ConstCharRange * ranges = ConstFontGetCharRanges();
    EXPECT_EQ(ranges[0].first, 0x21u);
    EXPECT_EQ(ranges[0].end, 0x7Fu);
    EXPECT_EQ(ranges[9].first, 0xAC00u);
    EXPECT_EQ(ranges[9].end, 0xD7A4u);
    EXPECT_EQ(ranges[12].first, 0xFF01u);
    EXPECT_EQ(ranges[12].end, 0xFFE7u);

    std::set<std::tuple<u32, u32, u32, u32>> keys;
    for (unsigned index = 0; index < CONST_FONTS; ++index) {
        const ConstFont * font = ConstFontGet(index);
        EXPECT_TRUE(font->fontSet == 0 || font->fontSet == 1 || (font->fontSet >= 6 && font->fontSet <= 8)) << index;
        EXPECT_LE(font->sizeLevel, 4u) << index;
        EXPECT_LE(font->fontIndex, 7u) << index;
        EXPECT_LE(font->flags, 1u) << index;
        EXPECT_TRUE(font->offset == 0 || font->offset == -1) << index;
        EXPECT_NE(font->extentY, 0u) << index;
        EXPECT_TRUE(keys.insert({ font->fontSet, font->sizeLevel, font->fontIndex, font->flags }).second) << index;
        // Every font draws the basic Latin range.
        EXPECT_FALSE(IsNull(font->files[0])) << index;
    }
    EXPECT_ASSERTION(ConstFontGet(CONST_FONTS), "index < arrsize(s_font)");
}

TEST(ConstText, TextStyles) {
    struct Case {
        unsigned        index;
        u32             font, flags, red, green, blue;
        const wchar_t * name;
    };
    const Case cases[] = {
        { 0, 0, 0, 240, 240, 240, L"Body" },    { 1, 1, 0, 255, 255, 255, L"Emphasis" },
        { 3, 0, 66, 255, 234, 184, L"" },       { 7, 3, 64, 255, 245, 223, L"Header1" },
        { 9, 6, 16, 235, 215, 160, L"BannerSub" }, { 10, 7, 16, 255, 235, 180, L"" },
        { 14, 4, 0, 0, 21, 71, L"" },
    };
    for (const Case & c : cases) {
        const ConstTextStyle * style = ConstTxtStyleGet(c.index);
        EXPECT_EQ(style->style, c.index);
        EXPECT_EQ(style->font, c.font) << c.index;
        EXPECT_EQ(style->flags, c.flags) << c.index;
        EXPECT_EQ(style->red, c.red) << c.index;
        EXPECT_EQ(style->green, c.green) << c.index;
        EXPECT_EQ(style->blue, c.blue) << c.index;
        EXPECT_STREQ(style->name, c.name) << c.index;
    }
    EXPECT_ASSERTION_DEATH(ConstTxtStyleGet(15), "index < arrsize(s_textStyle)");
}

}  // namespace
