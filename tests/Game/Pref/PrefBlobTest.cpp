// PrefBlobTest: tests of the account and character blobs.
// Exact bytes, round trips, the conversion of every older version, and damaged blobs.
#include "Game/Pref/PrefTestFixture.h"

#include "Base/Services/BitStream.h"
#include "Game/Const/Const.h"

#include <string.h>

namespace {

struct Section {
    u8              tag;
    std::vector<u8> payload;
};

// The test's own reading of a well-formed blob.
std::vector<Section> SplitSections (const std::vector<u8> & blob) {
    std::vector<Section> sections;
    size_t at = 2;
    while (at + 3 <= blob.size()) {
        unsigned length = blob[at + 1] | (blob[at + 2] << 8);
        Section  section;
        section.tag = blob[at];
        section.payload.assign(blob.begin() + at + 3, blob.begin() + at + 3 + length);
        sections.push_back(section);
        at += 3 + length;
    }
    EXPECT_EQ(at, blob.size());
    return sections;
}

std::vector<u8> Build (unsigned location) {
    TArray<u8> blob;
    PrefBlobBuild(location, &blob);
    return std::vector<u8>(blob.Data(), blob.Data() + blob.Count());
}

std::vector<u8> WithVersion (std::vector<u8> blob, unsigned version) {
    blob[0] = (u8)version;
    blob[1] = (u8)(version >> 8);
    return blob;
}

bool Bit (const u8 * bits, unsigned key) {
    return (bits[key / 8] >> (key % 8)) & 1;
}

PrefWindow Window (u32 flags, float left, float top, float right, float bottom) {
    return PrefWindow{ flags, left, top, right, bottom };
}

void ExpectWindow (unsigned pref, const PrefWindow & expected) {
    PrefWindow window;
    PrefGetWindow(pref, &window);
    EXPECT_EQ(window.flags, expected.flags) << "window " << pref;
    EXPECT_EQ(window.left, expected.left) << "window " << pref;
    EXPECT_EQ(window.top, expected.top) << "window " << pref;
    EXPECT_EQ(window.right, expected.right) << "window " << pref;
    EXPECT_EQ(window.bottom, expected.bottom) << "window " << pref;
}

} // namespace

class PrefBlobTest : public PrefTest {
protected:
    // Something changed in every section of the account blob.
    void ChangeAccount () {
        PrefSetFlag(PREF_FLAG_ACCT_0, 1);
        PrefSetFlag(PREF_FLAG_ACCT_18, 0);
        PrefSetFlag(PREF_FLAG_ACCT_92, 1);
        std::vector<u32> keys(PrefGetKeyMap(), PrefGetKeyMap() + PREF_KEYS);
        keys[0]   = 0xFFFF;
        keys[116] = 3;
        PrefSetKeys(PREF_KEYS, keys.data());
        PrefSetString(PREF_STRING_SLOT_ORDER, std::wstring(254, L'\x263A').c_str());
        PrefSetValue(PREF_VALUE_VOTE, 0x12345678);
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE, 300);
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE_2, 200);
        PrefSetValue(PREF_VALUE_CLOCK_MODE, 2);
        PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 3);
        PrefSetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT, 0);
        // Every way of storing a pair: near and length, far and length, the
        // plain sum, in bytes and in words, negative, marked.
        PrefSetWindow(PREF_WINDOW_0, Window(0x05, 10, 20, 30, 40));
        PrefSetWindow(PREF_WINDOW_1, Window(0x19, -50, 4000, -100, 5000));
        PrefSetWindow(PREF_WINDOW_2, Window(0x60, 7, 5, 9, -3));
        PrefSetWindow(PREF_WINDOW_54, Window(0x01, 10, 0, 300, 0));
        PrefSetWindow(PREF_WINDOW_104, Window(0x4D, -126, 126, 128, 380));
    }

    void ExpectAccountChanged () {
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 1u);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_18), 0u);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_92), 1u);
        EXPECT_EQ(PrefGetKeyMap()[0], 0xFFFFu);
        EXPECT_EQ(PrefGetKeyMap()[116], 3u);
        EXPECT_EQ(std::wstring(PrefGetString(PREF_STRING_SLOT_ORDER)), std::wstring(254, L'\x263A'));
        EXPECT_EQ(PrefGetValue(PREF_VALUE_VOTE), 0x12345678u);
        EXPECT_EQ(PrefGetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE), 300u);
        EXPECT_EQ(PrefGetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE_2), 200u);
        EXPECT_EQ(PrefGetValue(PREF_VALUE_CLOCK_MODE), 2u);
        EXPECT_EQ(PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), 3u);
        EXPECT_EQ(PrefGetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT), 0u);
        ExpectWindow(PREF_WINDOW_0, Window(0x05, 10, 20, 30, 40));
        ExpectWindow(PREF_WINDOW_1, Window(0x19, -50, 4000, -100, 5000));
        ExpectWindow(PREF_WINDOW_2, Window(0x60, 7, 5, 9, -3));
        ExpectWindow(PREF_WINDOW_54, Window(0x01, 10, 0, 300, 0));
        ExpectWindow(PREF_WINDOW_104, Window(0x4D, -126, 126, 128, 380));
    }

    // A fresh store, as after a restart.
    void Restart () {
        PrefReset();
        Start();
    }
};

//============================================================================
// Layout
//============================================================================
TEST_F(PrefBlobTest, CharacterBlobBytes) {
    Start();
    PrefSetFlag(PREF_FLAG_CHAR_12, 0);      // key 58
    // Left 10, right 300 with bits 2 and 4 clear: e = 10, f = 310, which
    // needs 16 bits; top 5, bottom 7: g = 5, h = 12 in bytes.
    PrefSetWindow(PREF_WINDOW_96, Window(0x01, 10, 5, 300, 7));

    const std::vector<u8> expected = {
        0x05, 0x00,
        // Flags: 8 bytes per set; present keys 6, 7, 10..13, 36, 58; all set but 7 and 58.
        'f', 17, 0, 8,
        0xC0, 0x3C, 0x00, 0x00, 0x10, 0x00, 0x00, 0x04,
        0x40, 0x3C, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,
        // No strings and no values belong to the character.
        's', 0, 0,
        'v', 1, 0, 0,
        // Window 96 (key 94) only.
        'w', 20, 0, 12,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40,
        0x41, 10, 0, 0x36, 0x01, 5, 12,
    };
    EXPECT_EQ(Build(PREF_LOCATION_CHAR), expected);
}

TEST_F(PrefBlobTest, AccountBlobSectionsInOrder) {
    Start();
    ChangeAccount();
    std::vector<u8> blob = Build(PREF_LOCATION_ACCT);
    ASSERT_GE(blob.size(), 2u);
    EXPECT_EQ(blob[0], 8);
    EXPECT_EQ(blob[1], 0);
    std::vector<Section> sections = SplitSections(blob);
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].tag, 'f');
    EXPECT_EQ(sections[1].tag, 'K');
    EXPECT_EQ(sections[2].tag, 's');
    EXPECT_EQ(sections[3].tag, 'v');
    EXPECT_EQ(sections[4].tag, 'w');

    // Flags: present holds exactly the account's keys.
    const std::vector<u8> & flags = sections[0].payload;
    unsigned n = flags[0];
    EXPECT_EQ(n % 4, 0u);
    ASSERT_EQ(flags.size(), 1 + 2u * n);
    for (unsigned key = 0; key < n * 8; ++key) {
        int pref = PrefDefFindFlagByKey(key);
        bool account = pref >= 0 && PrefDefGetFlag(pref)->location == PREF_LOCATION_ACCT;
        EXPECT_EQ(Bit(&flags[1], key), account) << key;
        if (account) {
            EXPECT_EQ(Bit(&flags[1 + n], key), PrefGetFlag(pref) != 0) << key;
        }
    }

    // Keys: the words that differ from the defaults, in index order.
    EXPECT_EQ(sections[1].payload, (std::vector<u8>{ 2, 0, 0, 0, 0xFF, 0xFF, 116, 0, 3, 0 }));

    // Strings: the slot order with its terminator counted.
    const std::vector<u8> & strings = sections[2].payload;
    ASSERT_EQ(strings.size(), 1 + 255 * 2u);
    EXPECT_EQ(strings[0], 255);
    EXPECT_EQ(strings[1], 0x3A);
    EXPECT_EQ(strings[2], 0x26);
    EXPECT_EQ(strings[509], 0);
    EXPECT_EQ(strings[510], 0);

    // Values: each present key in increasing order, in its smallest width.
    const std::vector<u8> & values = sections[3].payload;
    n = values[0];
    BitReader reader;
    ByteReaderInitBytes(&reader, &values[1 + n], (unsigned)values.size() - 1 - n);
    std::vector<std::pair<unsigned, u32>> read;
    for (unsigned key = 0; key < n * 8; ++key) {
        int pref = PrefDefFindValueByKey(key);
        bool account = pref >= 0 && PrefDefGetValue(pref)->location == PREF_LOCATION_ACCT;
        EXPECT_EQ(Bit(&values[1], key), account) << key;
        if (!Bit(&values[1], key))
            continue;
        unsigned code  = BitReaderRead(&reader, 2);
        u32      value = BitReaderRead(&reader, 4u << code);
        read.push_back({ code, value });
        EXPECT_EQ(value, PrefIntGetStoredValue(pref)) << key;
    }
    EXPECT_FALSE(reader.m_error);
    EXPECT_EQ(ByteReaderGetOffset(&reader), values.size() - 1 - n) << "the stream is flushed to a whole byte";
    // Keys 24..33 and 40: rarity 2, sort method stored as 7, view mode 2,
    // party sort stored as 1, 300, 200, 18, 7, 0x12345678, 2.
    const std::vector<std::pair<unsigned, u32>> expected = {
        { 0, 2 }, { 0, 7 }, { 0, 2 }, { 0, 1 }, { 2, 300 }, { 1, 200 }, { 1, 18 }, { 0, 7 }, { 3, 0x12345678 },
        { 0, 2 },
    };
    EXPECT_EQ(read, expected);
}

TEST_F(PrefBlobTest, WindowsAtTheirPlainVisibleDefaultAreLeftOut) {
    Start();
    // Flags 3 whatever the rectangle; the mark keeps a window in.
    PrefSetWindow(PREF_WINDOW_0, Window(0x03, 1, 2, 3, 4));
    PrefSetWindow(PREF_WINDOW_1, Window(0x43, 0, 0, 0, 0));
    std::vector<Section> sections = SplitSections(Build(PREF_LOCATION_ACCT));
    const std::vector<u8> & windows = sections[4].payload;
    const u8 * present = &windows[1];
    EXPECT_FALSE(Bit(present, 49)) << "window 0";
    EXPECT_TRUE(Bit(present, 50)) << "window 1";
    EXPECT_FALSE(Bit(present, 3)) << "window 4, visible by default";
    EXPECT_TRUE(Bit(present, 68)) << "window 54, hidden by default";
    EXPECT_FALSE(Bit(present, 66)) << "window 73 is local";
    EXPECT_FALSE(Bit(present, 94)) << "window 96 is the character's";

    std::vector<u8> blob = Build(PREF_LOCATION_ACCT);
    Restart();
    PrefWindow moved = Window(0x01, 9, 9, 9, 9);
    PrefSetWindow(PREF_WINDOW_0, moved);
    PrefSetKeyMap((unsigned)blob.size(), blob.data());
    ExpectWindow(PREF_WINDOW_0, moved);
    ExpectWindow(PREF_WINDOW_1, Window(0x41, 0, 0, 0, 0));
}

//============================================================================
// Round trips
//============================================================================
TEST_F(PrefBlobTest, AccountRoundTrip) {
    Start();
    ChangeAccount();
    AdvanceBy(30000);
    ASSERT_EQ(PrefWorld().accountBlobs.size(), 1u);
    std::vector<u8> blob = PrefWorld().accountBlobs[0];
    EXPECT_EQ(blob, Build(PREF_LOCATION_ACCT));

    Restart();
    PrefSetKeyMap((unsigned)blob.size(), blob.data());
    ExpectAccountChanged();
    u32 remap[PREF_KEYS];
    FrameGetKeyRemap(PREF_KEYS, remap);
    EXPECT_EQ(remap[116], 3u) << "the key map goes to the frame system";
    EXPECT_EQ(remap[0], 0u) << "an entry that names no key code routes the key as itself";
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u) << "reading marks nothing, so nothing is sent back";
    EXPECT_TRUE(PrefWorld().timerDueMs.empty());
    EXPECT_EQ(Build(PREF_LOCATION_ACCT), blob);
}

TEST_F(PrefBlobTest, CharacterRoundTripIgnoresOtherLocations) {
    Start();
    PrefSetFlag(PREF_FLAG_CHAR_11, 0);
    PrefSetFlag(PREF_FLAG_CHAR_49, 1);
    PrefSetWindow(PREF_WINDOW_96, Window(0x15, 1, 2, 3, 4));
    std::vector<u8> blob = Build(PREF_LOCATION_CHAR);

    // Account data inside a character blob is not the character's to set.
    BlobBytes foreign;
    foreign.U16(5).Section('f', { 4, 0x01, 0, 0, 0, 0x01, 0, 0, 0 });   // key 0: no flag; harmless
    foreign.Section('f', { 2, 0x08, 0, 0x00, 0 });                    // key 3: an account flag
    foreign.Append(std::vector<u8>(blob.begin() + 2, blob.end()));

    Restart();
    PrefSetServerData(foreign.Size(), foreign.Data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CHAR_11), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CHAR_49), 1u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_23), 1u) << "key 3 stays at its default";
    ExpectWindow(PREF_WINDOW_96, Window(0x15, 1, 2, 3, 4));
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u);
}

TEST_F(PrefBlobTest, ServerDataHidesTheCharacterWindowFirst) {
    Start();
    PrefSetWindowDefault(PREF_WINDOW_96, true);
    TakeHeard();
    PrefSetServerData(0, nullptr);
    EXPECT_FALSE(PrefIsWindowVisible(PREF_WINDOW_96));
    std::vector<PrefHeard> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].msgId, (u32)PREF_MSG_WINDOW_CHANGED);
    EXPECT_EQ(heard[0].pref, 96u);
    PrefSetServerData(0, nullptr);
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(PrefBlobTest, LongestStringSurvivesTheBlob) {
    Start();
    PrefSetString(PREF_STRING_SLOT_ORDER, std::wstring(255, L'q').c_str());
    std::vector<u8> blob = Build(PREF_LOCATION_ACCT);
    Restart();
    PrefSetKeyMap((unsigned)blob.size(), blob.data());
    EXPECT_EQ(std::wstring(PrefGetString(PREF_STRING_SLOT_ORDER)), std::wstring(254, L'q'));
}

//============================================================================
// Versions
//============================================================================
TEST_F(PrefBlobTest, NewerVersionIsIgnoredWithoutLoss) {
    Start();
    ChangeAccount();
    std::vector<u8> newer = WithVersion(Build(PREF_LOCATION_ACCT), 9);
    Restart();
    ChangeAccount();
    PrefSetFlag(PREF_FLAG_ACCT_0, 0);
    PrefSetKeyMap((unsigned)newer.size(), newer.data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 0u);

    PrefSetFlag(PREF_FLAG_CHAR_11, 0);
    std::vector<u8> character = WithVersion(Build(PREF_LOCATION_CHAR), 6);
    PrefSetFlag(PREF_FLAG_CHAR_11, 1);
    PrefSetServerData((unsigned)character.size(), character.data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CHAR_11), 1u);

    // Too short to hold a version.
    PrefSetKeyMap(1, newer.data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 0u);
}

TEST_F(PrefBlobTest, CurrentLayoutVersionsResetTheWindowsTheyPredate) {
    const unsigned moved[] = { 7, 19, 58, 59, 76 };
    struct Row {
        unsigned                 version;
        std::vector<unsigned>    reset;
    };
    const Row rows[] = {
        { 4, { 19, 59 } },
        { 5, { 7 } },
        { 6, { 76 } },
        { 7, { 58 } },
        { 8, {} },
    };
    Start();
    for (unsigned pref : moved)
        PrefSetWindow(pref, Window(0x01, 1, 1, 2, 2));
    PrefSetFlag(PREF_FLAG_ACCT_0, 1);
    const std::vector<u8> current = Build(PREF_LOCATION_ACCT);

    for (const Row & row : rows) {
        SCOPED_TRACE(row.version);
        Restart();
        std::vector<u8> blob = WithVersion(current, row.version);
        PrefSetKeyMap((unsigned)blob.size(), blob.data());
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 1u) << "applied as the current version";
        for (unsigned pref : moved) {
            bool reset = std::find(row.reset.begin(), row.reset.end(), pref) != row.reset.end();
            EXPECT_EQ(PrefIsWindowDefault(pref), reset) << "window " << pref;
        }
    }
}

TEST_F(PrefBlobTest, AccountVersionOneTwoAndThree) {
    Start();
    // Version 1: one flag word; bit 6 was kept inverted.
    BlobBytes v1;
    v1.U16(1).U8('f').U16(0x0020).U8('k').U8(2).Raw({ 5, 77, 116, 9 });
    PrefSetKeyMap(v1.Size(), v1.Data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_23), 0u);      // key 3
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_47), 0u);      // key 4
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_22), 1u);      // key 5
    EXPECT_EQ(PrefGetKeyMap()[5], 77u);
    EXPECT_EQ(PrefGetKeyMap()[116], 9u);

    TArray<u8> out;
    ASSERT_TRUE(PrefBlobUpgrade(PREF_LOCATION_ACCT, v1.Size(), v1.Data(), &out));
    const std::vector<u8> expected = {
        8, 0,
        'f', 5, 0, 2, 0x78, 0x00, 0x60, 0x00,
        'k', 5, 0, 2, 5, 77, 116, 9,
    };
    EXPECT_EQ(std::vector<u8>(out.Data(), out.Data() + out.Count()), expected);

    // Version 2: present and value words, no key section.
    Restart();
    BlobBytes v2;
    v2.U16(2).U8('f').U16(0x0018).U16(0x0010);
    PrefSetKeyMap(v2.Size(), v2.Data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_23), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_47), 1u);

    // Version 3: sections without lengths; the visible bit of window keys
    // 44..72 is cleared on the way.
    Restart();
    BlobBytes v3;
    v3.U16(3);
    v3.U8('f').U8(1).U8(0x08).U8(0x00);                         // key 3 present and clear
    v3.U8('k').U8(1).Raw({ 1, 42 });
    v3.U8('s').U8(3).U16('h').U16('i').U16(0);
    v3.U8('w').U8(7);                                          // keys 0..55
    v3.Raw({ 0x08, 0, 0, 0, 0, 0, 0x04 });                      // keys 3 and 50
    v3.Raw({ 0x61, 5, 6, 7, 8 });                               // key 3: window 4, visible
    v3.Raw({ 0x01, 0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0 });      // key 50: window 1, loses visible
    PrefSetKeyMap(v3.Size(), v3.Data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_23), 0u);
    EXPECT_EQ(PrefGetKeyMap()[1], 42u);
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"hi");
    ExpectWindow(PREF_WINDOW_4, Window(0x01, 5, 7, 6 - 5, 8 - 7));
    ExpectWindow(PREF_WINDOW_1, Window(0x00, 0x10, 0x30, 0x20 - 0x10, 0x40 - 0x30));
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u);
}

TEST_F(PrefBlobTest, CharacterVersions) {
    struct Row {
        std::vector<u8> input;
        std::vector<u8> converted;      // empty: refused
    };
    const Row rows[] = {
        // Version 1 cannot be converted.
        { { 1, 0, 'f', 0, 0 }, {} },
        // Version 2: three old flags become bits 3..5; the byte pairs are dropped later.
        { { 2, 0, 0x05, 1, 2, 3, 4 }, { 5, 0, 'f', 5, 0, 2, 0x28, 0x00, 0x28, 0x00 } },
        { { 2, 0, 0x07 }, { 5, 0, 'f', 5, 0, 2, 0x38, 0x00, 0x38, 0x00 } },
        { { 2, 0, 0x07, 1 }, {} },                              // half a pair
        // Version 3: one word, present and value alike.
        { { 3, 0, 'f', 0x34, 0x12 }, { 5, 0, 'f', 5, 0, 2, 0x34, 0x12, 0x34, 0x12 } },
        { { 3, 0, 'f', 0x34, 0x12, 'k', 1, 7, 8 }, { 5, 0, 'f', 5, 0, 2, 0x34, 0x12, 0x34, 0x12 } },
        { { 3, 0, 'f', 0x34 }, {} },
        { { 3, 0, 'f', 0x34, 0x12, 'k', 2, 7, 8 }, {} },
        // Version 4: keys and windows dropped.
        { { 4, 0, 'f', 0x00, 0x0C, 0x00, 0x08, 'k', 0, 'w', 1, 94 },
          { 5, 0, 'f', 5, 0, 2, 0x00, 0x0C, 0x00, 0x08 } },
        { { 4, 0, 'x' }, {} },
    };
    Start();
    for (const Row & row : rows) {
        SCOPED_TRACE(testing::Message() << "version " << (unsigned)row.input[0] << ", " << row.input.size() << " bytes");
        TArray<u8> out;
        bool ok = PrefBlobUpgrade(PREF_LOCATION_CHAR, (unsigned)row.input.size(), row.input.data(), &out);
        EXPECT_EQ(ok, !row.converted.empty());
        if (ok) {
            EXPECT_EQ(std::vector<u8>(out.Data(), out.Data() + out.Count()), row.converted);
        }
    }

    // Version 4 applied: keys 10 and 11 present, key 11 set: flag 13 (key 10) clears.
    const Row & v4 = rows[8];
    PrefSetServerData((unsigned)v4.input.size(), v4.input.data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CHAR_13), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CHAR_14), 1u);
}

TEST_F(PrefBlobTest, BrokenOldBlobsChangeNothing) {
    const std::vector<std::vector<u8>> blobs = {
        { 0, 0, 'f', 1, 0 },                                   // version 0 never existed
        { 1, 0, 'f', 1 },                                      // version 1, word cut
        { 1, 0, 'f', 1, 0, 'k', 3, 1, 2 },                      // pairs cut
        { 1, 0, 'f', 1, 0, 'x' },                               // unknown trailer
        { 2, 0, 'f', 1, 0, 1 },
        { 3, 0, 'f', 1, 0xFF, 0xFF, 'w', 1, 0x01, 0x61, 1 },    // window record cut
        { 3, 0, 'q', 0 },
    };
    Start();
    ChangeAccount();
    for (const std::vector<u8> & blob : blobs) {
        SCOPED_TRACE(blob.size());
        PrefSetKeyMap((unsigned)blob.size(), blob.data());
        ExpectAccountChanged();
    }
}

//============================================================================
// Damaged blobs
//============================================================================
TEST_F(PrefBlobTest, DamagedSectionsEndTheWalkKeepingWhatCameBefore) {
    Start();
    ChangeAccount();
    const std::vector<u8> good     = Build(PREF_LOCATION_ACCT);
    std::vector<Section>  sections = SplitSections(good);

    auto assemble = [&] (const std::vector<Section> & parts) {
        BlobBytes blob;
        blob.U16(8);
        for (const Section & part : parts)
            blob.Section((char)part.tag, part.payload);
        return blob.bytes;
    };
    auto apply = [&] (const std::vector<u8> & blob) {
        Restart();
        CTestLogCapture log;
        PrefSetKeyMap((unsigned)blob.size(), blob.data());
        return log.Lines();
    };

    // A key index of 117 ends the walk: the flags before it stay, the key
    // map and everything after it do not.
    {
        std::vector<Section> parts = sections;
        parts[1].payload = { 2, 0, 3, 0, 9, 0, 117, 0, 1, 0 };
        std::vector<TestLogLine> lines = apply(assemble(parts));
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 1u);
        EXPECT_EQ(PrefGetKeyMap()[3], ConstKeyGetDefaultBindings()[3]);
        EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"");
        EXPECT_EQ(PrefGetValue(PREF_VALUE_VOTE), 0u);
        EXPECT_TRUE(PrefIsWindowDefault(PREF_WINDOW_0));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].first, LOG_ERROR);
    }
    // An unknown section is stepped over.
    {
        std::vector<Section> parts = sections;
        parts.insert(parts.begin() + 2, Section{ 'z', { 1, 2, 3 } });
        apply(assemble(parts));
        ExpectAccountChanged();
    }
    // A section longer than what is left ends the walk.
    {
        std::vector<u8> blob = assemble(sections);
        size_t stringsAt = 2 + 3 + sections[0].payload.size() + 3 + sections[1].payload.size();
        ASSERT_EQ(blob[stringsAt], 's');
        blob[stringsAt + 1] = 0xFF;
        blob[stringsAt + 2] = 0xFF;
        apply(blob);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 1u);
        EXPECT_EQ(PrefGetKeyMap()[116], 3u);
        EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"");
    }
    // Payloads that do not hold together, each after good flags.
    const std::vector<Section> broken[] = {
        { { 'f', { 16, 0xFF } } },                                    // bit sets cut
        { { 'K', { 2, 0, 1, 0, 1 } } },                               // entry cut
        { { 'k', { 2, 1, 1 } } },
        { { 's', { 10, 'a', 0 } } },                                  // text cut
        { { 'v', { 6, 0, 0, 0, 0x0F, 0, 0 } } },                       // keys 24..27 but no stream
        { { 'v', { 6, 0, 0, 0, 0x01, 0, 0, 0x03 } } },                 // 32 bits announced, 6 there
        { { 'w', { 14, 0, 0, 0, 0, 0, 0, 0x02 } } },                   // bit sets cut
        { { 'w', { 7, 0, 0, 0, 0, 0, 0, 0x02, 0x20, 1 } } },           // record cut
    };
    for (const std::vector<Section> & tail : broken) {
        SCOPED_TRACE(testing::Message() << "section " << (char)tail[0].tag);
        std::vector<Section> parts = { sections[0] };
        parts.insert(parts.end(), tail.begin(), tail.end());
        parts.push_back(sections[3]);
        apply(assemble(parts));
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 1u);
        EXPECT_EQ(PrefGetValue(PREF_VALUE_VOTE), 0u) << "nothing after the damage";
    }
    // A string count of 0 leaves the string as it is.
    {
        Restart();
        PrefSetString(PREF_STRING_SLOT_ORDER, L"kept");
        std::vector<u8> blob = assemble({ Section{ 's', { 0 } } });
        PrefSetKeyMap((unsigned)blob.size(), blob.data());
        EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"kept");
    }
}

TEST_F(PrefBlobTest, EveryCutAndScrambledBlobIsSafe) {
    Start();
    ChangeAccount();
    const std::vector<u8> good = Build(PREF_LOCATION_ACCT);
    PrefSetFlag(PREF_FLAG_CHAR_11, 0);
    PrefSetWindow(PREF_WINDOW_96, Window(0x01, 1, 2, 3, 4));
    const std::vector<u8> character = Build(PREF_LOCATION_CHAR);

    for (size_t cut = 0; cut <= good.size(); ++cut) {
        Restart();
        PrefSetKeyMap((unsigned)cut, cut ? good.data() : nullptr);
        // A prefix applies whole sections only: the flags once they are complete.
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), cut >= 2 + 3 + 1 + 2 * 16u ? 1u : 0u) << cut;
        EXPECT_EQ(PrefIntGetDirtyFlags(), 0u);
    }

    // Random damage, from a fixed seed, in both kinds of blob and in every version.
    u32 seed = 12345;
    auto next = [&seed] () {
        seed = seed * 1103515245 + 12345;
        return seed >> 16;
    };
    for (unsigned round = 0; round < 400; ++round) {
        std::vector<u8> blob = (round & 1) ? character : good;
        unsigned flips = 1 + next() % 8;
        for (unsigned flip = 0; flip < flips; ++flip)
            blob[2 + next() % (blob.size() - 2)] ^= (u8)(1 + next() % 255);
        blob[0] = (u8)(next() % 10);
        Restart();
        if (round & 1)
            PrefSetServerData((unsigned)blob.size(), blob.data());
        else
            PrefSetKeyMap((unsigned)blob.size(), blob.data());
        EXPECT_EQ(PrefIntGetDirtyFlags(), 0u);
    }
}
