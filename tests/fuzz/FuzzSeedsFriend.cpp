// FuzzSeedsFriend: seeds of the friend list's notification target and of the character client's coded-text target.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string>

namespace {

// One record of FriendFuzz: {operation, name a, name b, guid, word 1, word 2}.
std::string FriendRecord (unsigned op, unsigned nameA, unsigned nameB, unsigned guid, unsigned word1, unsigned word2) {
    std::string bytes;
    bytes += (char)op;
    bytes += (char)nameA;
    bytes += (char)nameB;
    bytes += (char)guid;
    for (unsigned i = 0; i < 4; ++i)
        bytes += (char)(word1 >> (8 * i));
    for (unsigned i = 0; i < 4; ++i)
        bytes += (char)(word2 >> (8 * i));
    return bytes;
}

void FriendSeed (const char * name, const std::string & records) {
    WriteSeed("FriendFuzz", name, records.data(), records.size());
}

// One record of CharCliTextFuzz: {operation, unit count, units}.
std::string TextRecord (unsigned op, const std::u16string & units) {
    std::string bytes;
    bytes += (char)op;
    bytes += (char)units.size();
    for (char16_t unit : units) {
        bytes += (char)(unit & 0xFF);
        bytes += (char)(unit >> 8);
    }
    return bytes;
}

void TextSeed (const char * name, const std::string & records) {
    WriteSeed("CharCliTextFuzz", name, records.data(), records.size());
}

} // namespace

void FriendSeeds () {
    // Names 0..3 are accounts, 5 and 7 characters; codes 1 and 2 file a new name.
    FriendSeed("filed", FriendRecord(0, 0, 5, 1, 0, 1) + FriendRecord(0, 1, 7, 2, 0, 2) +
                            FriendRecord(3, 0, 5, 1, 2, 0) + FriendRecord(2, 1, 0, 0, 44, 0) +
                            FriendRecord(1, 2, 0, 1, 0, 0) + FriendRecord(0, 1, 0, 0, 0, 0));
    FriendSeed("local", FriendRecord(5, 0, 5, 0, 0, 0) + FriendRecord(5, 1, 4, 0, 0, 1) +
                            FriendRecord(6, 0, 0, 0, 2, 1) + FriendRecord(6, 1, 0, 0, 0, 0) +
                            FriendRecord(5, 2, 6, 0, 0, 0) + FriendRecord(7, 0, 0, 0, 0, 0));
    FriendSeed("refused", FriendRecord(0, 0, 5, 1, 0x124, 1) + FriendRecord(0, 0x81, 5, 1, 0, 1) +
                              FriendRecord(3, 0, 0x82, 1, 9, 0) + FriendRecord(4, 0, 5, 1, 50, 1) +
                              FriendRecord(0, 3, 5, 3, 0, 7));
}

void CharTextSeeds () {
    // Text 5 with a literal parameter, in two fragments.
    const std::u16string first  = { 0x105, 0x107, u'a', u'b' };
    const std::u16string second = { u'c', u'd', 1 };
    TextSeed("joined", TextRecord(0, first) + TextRecord(0, second) + TextRecord(0x12, {}) +
                           TextRecord(0, first) + TextRecord(0, second) + TextRecord(0x35, {}));
    TextSeed("ignored", TextRecord(0, first) + TextRecord(0x22, {}) + TextRecord(0, first) + TextRecord(0, second) +
                            TextRecord(4, u"Grim") + TextRecord(3, u"Guard"));
    TextSeed("dialog", TextRecord(1, first) + TextRecord(1, second) + TextRecord(6, {}) + TextRecord(1, u"ab") +
                           TextRecord(6, {}));
    TextSeed("capped", TextRecord(0, first) + TextRecord(7, std::u16string(121, u'x')) +
                           TextRecord(7, std::u16string(121, u'y')) + TextRecord(7, std::u16string(121, u'z')) +
                           TextRecord(0x80, u"open") + TextRecord(8, {}));
}
