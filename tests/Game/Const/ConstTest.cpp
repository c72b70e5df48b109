// ConstTest: tests of the embedded text table, the texts quoted by id, and the key bindings.
#include "Game/Const/Const.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(Const, TheTableHoldsEveryTextAndEndsWithNull) {
    const char * const * table = ConstTxtEmbGetTable();
    for (unsigned id = 0; id < CONST_TXT_EMB_COUNT; ++id) {
        ASSERT_NE(nullptr, table[id]) << id;
        EXPECT_EQ(table[id], ConstTxtEmbGet(id));
        EXPECT_NE('\0', table[id][0]) << id;
    }
    EXPECT_EQ(nullptr, table[CONST_TXT_EMB_COUNT]);
    EXPECT_ASSERTION(ConstTxtEmbGet(CONST_TXT_EMB_COUNT), "textId < CONST_TXT_EMB_COUNT");
}

// Ids that other components reach by number: a shifted table would show
// wrong words everywhere.
TEST(Const, TextsAtTheIdsTheirUsersNumber) {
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
    };
    for (const Case & c : cases)
        EXPECT_STREQ(c.text, ConstTxtEmbGet(c.id)) << c.id;
    EXPECT_EQ(0, strncmp(ConstTxtEmbGet(11), "Already Running\n\n", 17));
    EXPECT_NE(nullptr, strstr(ConstTxtEmbGet(10), "%S"));
    EXPECT_NE(nullptr, strstr(ConstTxtEmbGet(40), "Required:  %u MB\nAvailable: %u MB"));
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
