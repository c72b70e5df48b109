// MainLoginTest: tests of the log-in parameter block.
// Its byte layout, where each field comes from, the cut texts and the wiped password.
#include "Game/Main/MainLogin.h"
#include "Game/Pref/PrefTestFixture.h"

#include <string.h>
#include <string>

namespace {

u32 WordAt (const LoginParams & params, unsigned offset) {
    u32 word;
    memcpy(&word, (const u8 *)&params + offset, sizeof(word));
    return word;
}

std::wstring TextAt (const LoginParams & params, unsigned offset, unsigned chars) {
    std::wstring text;
    for (unsigned index = 0; index < chars; ++index) {
        u16 unit;
        memcpy(&unit, (const u8 *)&params + offset + index * 2, sizeof(unit));
        if (!unit)
            return text;
        text += (wchar_t)unit;
    }
    return L"<unterminated>";
}

class MainLoginTest : public PrefTest {
protected:
    LoginParams Build () {
        LoginParams params;
        memset(&params, 0xCD, sizeof(params));
        MainCliBuildLoginParams(&params);
        return params;
    }
};

} // namespace

TEST_F(MainLoginTest, EveryFieldAtItsOffset) {
    ParamParse(L"-email=e@x -password=pw -character=Hero");
    Start();
    // Distinct values wherever the preferences allow them.
    PrefSetFlag(PREF_FLAG_SOUND_EAX, 1);
    PrefSetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO, 1);
    PrefSetFlag(PREF_FLAG_POST_PROCESS, 1);
    PrefSetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS, 1);
    PrefSetFlag(PREF_FLAG_SOUND_HARDWARE_3D, 1);
    PrefSetFlag(PREF_FLAG_SOUND_SOFTWARE_3D, 1);
    PrefSetEnum(PREF_ENUM_REFLECTIONS, 3);
    PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, 4);
    PrefSetEnum(PREF_ENUM_TERRAIN_QUALITY, 2);
    PrefSetValue(PREF_VALUE_TEXTURE_LOD, 1);
    PrefSetFlag(PREF_FLAG_NO_LOD, 1);
    PrefSetValue(PREF_VALUE_VOL_MASTER, 91);
    PrefSetValue(PREF_VALUE_VOL_MUSIC, 92);
    PrefSetValue(PREF_VALUE_VOL_BACKGROUND, 93);
    PrefSetValue(PREF_VALUE_VOL_DIALOG, 94);
    PrefSetValue(PREF_VALUE_VOL_EFFECT, 95);
    PrefSetValue(PREF_VALUE_VOL_UI, 96);
    PrefSetValue(PREF_VALUE_SOUND_QUALITY, 4);

    LoginParams params = Build();
    static_assert(sizeof(LoginParams) == 1144);
    const struct {
        unsigned offset;
        u32      value;
    } words[] = {
        { 0, 0 }, { 4, 1 }, { 8, 1 }, { 524, 0 }, { 528, 1 }, { 532, 1 }, { 536, 1 }, { 540, 1 },
        { 1096, 3 }, { 1100, 4 }, { 1104, 2 }, { 1108, 1 }, { 1112, 1 },
        { 1116, 91 }, { 1120, 92 }, { 1124, 93 }, { 1128, 94 }, { 1132, 95 }, { 1136, 96 }, { 1140, 4 },
    };
    for (const auto & word : words)
        EXPECT_EQ(WordAt(params, word.offset), word.value) << "offset " << word.offset;
    EXPECT_EQ(TextAt(params, 12, 256), L"e@x");
    EXPECT_EQ(TextAt(params, 544, 256), L"pw");
    EXPECT_EQ(TextAt(params, 1056, 20), L"Hero");
}

TEST_F(MainLoginTest, TextsComeFromTheOptionOrThePreference) {
    struct Row {
        const wchar_t * cmdLine;
        const wchar_t * email;
        const wchar_t * password;
        const wchar_t * character;
    };
    const Row rows[] = {
        // Nothing given: the stored e-mail and character; never a stored password.
        { L"",                                      L"stored@x", L"",       L"Stored" },
        { L"-email=given@x -character=Given",       L"given@x",  L"",       L"Given" },
        // An empty option does not count.
        { L"-email=\"\" -character=\"\"",           L"stored@x", L"",       L"Stored" },
        { L"-password=secret",                      L"stored@x", L"secret", L"Stored" },
        // The character name is cut to 19 characters.
        { L"-character=ABCDEFGHIJKLMNOPQRSTUVWXYZ", L"stored@x", L"",       L"ABCDEFGHIJKLMNOPQRS" },
    };
    Start();
    PrefSetString(PREF_STRING_EMAIL, L"stored@x");
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"Stored");
    for (const Row & row : rows) {
        ParamParse(row.cmdLine);
        SCOPED_TRACE(testing::Message() << row.cmdLine);
        LoginParams params = Build();
        EXPECT_STREQ(params.email, row.email);
        EXPECT_STREQ(params.password, row.password);
        EXPECT_STREQ(params.characterName, row.character);
    }

    // The longest texts the options hold: 255 characters and a terminator.
    std::wstring longText(258, L'p');
    ParamParse((L"-password=" + longText + L" -email=" + longText).c_str());
    LoginParams params = Build();
    EXPECT_EQ(std::wstring(params.password), longText.substr(0, 255));
    EXPECT_EQ(std::wstring(params.email), longText.substr(0, 255));

    // A stored character name of 19 characters or more is cut as well.
    ParamParse(L"");
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"NameOfTwentyOneChars");
    EXPECT_STREQ(Build().characterName, L"NameOfTwentyOneChar");
}

TEST_F(MainLoginTest, SoftwareSoundIsOffWithTheFmodOption) {
    Start();
    const struct {
        const wchar_t * cmdLine;
        u32             pref;
        u32             expected;
    } rows[] = {
        { L"",      1, 1 },
        { L"",      0, 0 },
        { L"-fmod", 1, 0 },
        { L"-fmod", 0, 0 },
    };
    for (const auto & row : rows) {
        ParamParse(row.cmdLine);
        PrefSetFlag(PREF_FLAG_SOUND_SOFTWARE_3D, row.pref);
        EXPECT_EQ(Build().soundSoftware3d, row.expected) << row.pref;
    }
}

TEST_F(MainLoginTest, WipeClearsThePasswordOnly) {
    ParamParse(L"-password=hunter2 -email=e@x");
    Start();
    LoginParams params = Build();
    LoginParams before = params;
    MainCliWipeLoginParams(&params);
    for (wchar_t unit : params.password)
        EXPECT_EQ(unit, 0);
    memset(before.password, 0, sizeof(before.password));
    EXPECT_EQ(0, memcmp(&params, &before, sizeof(params)));
}
