// ConstTest: tests of the embedded text table, the texts quoted by id, and the key bindings.
#include "Game/Const/ConstForTest.h"

#include "Base/Os/Win32/OsLocale.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// The texts as an English system shows them, whatever the machine's locale.
class ConstEnglish : public ::testing::Test {
protected:
    void SetUp () override { ConstSetLocaleForTest(OS_CHARSET_WESTERN, OS_LANGUAGE_ENGLISH); }
    void TearDown () override { ConstSetLocaleForTest(-1, -1); }
};

TEST(Const, EveryTextHasEveryLanguage) {
    for (unsigned id = 0; id < TEXTEMBS; ++id) {
        for (unsigned language = 0; language <= OS_LANGUAGE_RUSSIAN; ++language) {
            const char * text = ConstTxtEmbGetColumnForTest(id, language);
            ASSERT_NE(nullptr, text) << id << " " << language;
            EXPECT_NE('\0', text[0]) << id << " " << language;
            // The diagnostic window's texts are English in every language.
            if (id >= 61) {
                EXPECT_STREQ(ConstTxtEmbGetColumnForTest(id, 0), text) << id << " " << language;
            }
        }
    }
    EXPECT_ASSERTION(ConstTxtEmbGet(TEXTEMBS), "textEmb < TEXTEMBS");
}

// Ids that other components reach by number: a shifted table would show
// wrong words everywhere.
TEST_F(ConstEnglish, TextsAtTheIdsTheirUsersNumber) {
    struct Case {
        unsigned     id;
        const char * text;
    };
    const Case cases[] = {
        { 0, "Valdren is currently installed at this location:" },
        { 7, "Repairing data archive..." },
        { 13, "OK" },
        { 14, "Connecting to Orvane" },
        { 17, "Downloading %u.%uMB (%uKB/sec)" },
        { 18, "Downloading %uKB (%uKB/sec)" },
        { 23, "%u files remaining" },
        { 25, "Please insert disc %u." },
        { 26, "Disable virus scanner if you experience installation issues." },
        { 27, "Valdren" },
        { 35, "C:\\Program Files" },
        { 41, "Uninstall Successful" },
        { 42, "&Send report to Orvane" },
        { 50, "Cancel send:%u" },
        { 51, "Sho&w details >>" },
        { 52, "Valdren" },
        { 53, "Yes" },
        { 54, "No" },
        { 55, "OK" },
        { 56, "Do you want to continue?" },
        { 61, "Gathering adapter settings" },
        { 68, "Complete" },
        { 69, "&Cancel" },
        { 71, "&View results" },
    };
    for (const Case & c : cases)
        EXPECT_STREQ(c.text, ConstTxtEmbGet(c.id)) << c.id;
    EXPECT_EQ(0, strncmp(ConstTxtEmbGet(11), "Already Running\n\n", 17));
    EXPECT_NE(nullptr, strstr(ConstTxtEmbGet(10), "%S"));
    EXPECT_NE(nullptr, strstr(ConstTxtEmbGet(40), "space.\n    Required:  %u MB\n    Available: %u MB\n\n"));
    // The system's apostrophe, as code page 1252 writes it.
    EXPECT_NE(nullptr, strstr(ConstTxtEmbGet(57), "System\x92s Video Card"));
}

TEST(Const, BuildNumberAndKeyBindings) {
    EXPECT_EQ(386873u, ConstGetBuildNumber());
    const u32 * bindings = ConstKeyGetDefaultBindings();
    for (unsigned key = 0; key < CONST_KEY_BINDINGS; ++key)
        EXPECT_EQ(key, bindings[key]);
}

// The file client refuses base ids that are not positive as signed numbers
// and the ids it keeps for itself; a manifest must hold neither.
TEST(Const, ManifestsHoldRequestableIdsAndOthersAreFatal) {
    for (unsigned manifest = 0; manifest < CONST_MANIFESTS; ++manifest) {
        unsigned    count = 0;
        const u32 * ids   = ConstManifestGet(manifest, &count);
        ASSERT_NE(nullptr, ids) << manifest;
        ASSERT_NE(0u, count) << manifest;
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_GT((int)ids[i], 0) << manifest << " " << i;
            EXPECT_GE(ids[i], 0x2000u) << manifest << " " << i;
        }
    }
    unsigned count = 0;
    EXPECT_ASSERTION(ConstManifestGet(CONST_MANIFESTS, &count), "No valid case for switch variable 'manifest'");
}

}  // namespace
