// FuzzSeedsItemMsg: seeds of the item message target: items defined and detailed, inventories and bags built, loot assigned, files asked for, market lists filled and items replaced, as they arrive on the game channel.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>
#include <utility>

// A message as the server writes it: the u16 id, then each field at its
// width in bytes, little-endian.
static std::string ItemMsg (unsigned id, std::initializer_list<std::pair<unsigned, unsigned>> fields) {
    std::string bytes;
    for (unsigned i = 0; i < 2; ++i)
        bytes += (char)(id >> (8 * i));
    for (const auto & field : fields) {
        for (unsigned i = 0; i < field.first; ++i)
            bytes += (char)(field.second >> (8 * i));
    }
    return bytes;
}

// Message 350: the item with a file word and type, no formula.
static std::string ItemDefine (unsigned item, unsigned fileWord, unsigned type, unsigned flags = 0) {
    return ItemMsg(350, { { 4, item }, { 4, fileWord }, { 1, type }, { 1, 0 }, { 2, 0 }, { 2, 0 }, { 1, 0 },
                          { 4, flags }, { 4, 0 } });
}

static void ItemMsgSeed (const char * name, unsigned char split, unsigned char ms64, unsigned char mode,
                         const std::string & stream) {
    std::string seed;
    seed += (char)split;
    seed += (char)ms64;
    seed += (char)mode;
    seed += stream;
    WriteSeed("ItemCliMsgFuzz", name, seed.data(), seed.size());
}

void ItemMsgSeeds () {
    const unsigned seconds2 = 0x40000000;   // 2.0f
    ItemMsgSeed("inventory", 0x80, 1, 0,
                ItemMsg(324, { { 2, 1 }, { 1, 0 } }) + ItemMsg(319, { { 2, 1 }, { 1, 1 }, { 1, 0 }, { 2, 300 },
                                                                      { 1, 4 }, { 4, 0 } }) +
                    ItemDefine(8, 0x1000, 0) + ItemMsg(318, { { 2, 1 }, { 4, 8 }, { 2, 300 }, { 1, 2 } }) +
                    ItemMsg(331, { { 2, 1 }, { 4, 8 }, { 2, 300 }, { 1, 3 } }) +
                    ItemMsg(320, { { 2, 1 }, { 4, 500 } }) + ItemMsg(349, { { 4, 0 }, { 4, 8 } }) +
                    ItemMsg(325, { { 2, 1 } }));
    ItemMsgSeed("loot", 0x40, 40, 0,
                ItemDefine(5, 0x2000, 0) +
                    ItemMsg(352, { { 4, 5 }, { 4, 1 }, { 4, 1 }, { 2, 0 }, { 1, 0 } }) +
                    ItemMsg(309, { { 4, 5 }, { 2, 7 }, { 4, seconds2 } }) +
                    ItemMsg(309, { { 4, 5 }, { 2, 8 }, { 4, seconds2 } }) + ItemMsg(345, { { 4, 5 }, { 2, 0 } }));
    ItemMsgSeed("files", 0x20, 0, 3,
                ItemDefine(6, 0x80003000, 0) + ItemMsg(315, { { 4, 6 }, { 4, 0x3001 } }) +
                    ItemMsg(315, { { 4, 7 }, { 4, 0x3001 } }) + ItemDefine(9, 0x80003002, 0, 0x4));
    ItemMsgSeed("market", 0x80, 0, 0,
                ItemDefine(11, 0x1000, 0) + ItemMsg(343, { { 4, 11 }, { 4, 1 }, { 4, 2 }, { 4, 60 } }) +
                    ItemMsg(344, { { 1, 2 }, { 1, 9 } }) + ItemMsg(343, { { 4, 12 }, { 4, 1 }, { 4, 2 }, { 4, 0 } }) +
                    ItemMsg(344, { { 1, 6 }, { 1, 9 } }) +
                    ItemMsg(351, { { 4, 11 }, { 4, 0x1001 }, { 1, 0 }, { 1, 0 }, { 2, 0 }, { 2, 0 }, { 1, 0 },
                                   { 4, 0 }, { 4, 0 } }));
    ItemMsgSeed("books", 0x80, 0, 0,
                ItemMsg(312, { { 4, 5 }, { 1, 2 }, { 2, 1 }, { 2, 'a' }, { 2, 0 }, { 2, 0 }, { 2, 0 } }) +
                    ItemMsg(312, { { 4, 40 }, { 1, 0 }, { 2, 0 }, { 2, 0 }, { 2, 0 }, { 2, 0 } }) +
                    ItemMsg(310, { { 4, 3 } }) + ItemMsg(316, { { 1, 3 }, { 4, 5 } }));
}
