// FuzzSeedsItem: seeds of the inventory target: items defined, bags made and attached, items put, moved and swapped, gold, weapon sets and the held item.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>

namespace {

// The operations ItemInventoryFuzz reads (the record's first byte).
enum {
    OP_DEFINE = 0, OP_DESTROY = 1, OP_INVENTORY = 2, OP_BAG = 4, OP_PUT = 5, OP_MOVE = 6, OP_REMOVE = 7,
    OP_SWAP = 8, OP_GOLD = 9, OP_SET = 10, OP_SELECT = 11, OP_ATTACH = 13, OP_HELD = 17, OP_SPEC = 18, OP_RESET = 19,
};

class ItemScript {
public:
    ItemScript & Op (unsigned op, unsigned a, unsigned b, unsigned c, unsigned word) {
        const unsigned char head[4] = { (unsigned char)op, (unsigned char)a, (unsigned char)b, (unsigned char)c };
        m_bytes.append((const char *)head, 4);
        for (unsigned i = 0; i < 4; ++i)
            m_bytes += (char)(word >> (8 * i));
        static_assert(ITEM_INVENTORY_FUZZ_RECORD == 8);
        return *this;
    }
    // Bag id, class, bag slot, size and bag item as the bag operation packs them.
    ItemScript & Bag (unsigned inventory, unsigned bagClass, unsigned bagSlot, unsigned id, unsigned size,
                      unsigned bagItem = 0) {
        return Op(OP_BAG, inventory, bagSlot, bagClass, id | (size << 8) | (bagItem << 20));
    }
    const std::string & Bytes () const { return m_bytes; }

private:
    std::string m_bytes;
};

void Seed (const char * name, const ItemScript & script) {
    WriteSeed("ItemInventoryFuzz", name, script.Bytes().data(), script.Bytes().size());
}

} // namespace

void ItemSeeds () {
    // The player's inventory with two basic bags, storage and equipment; items moved between them.
    ItemScript moves;
    moves.Op(OP_INVENTORY, 1, 0, 0, 0)
        .Bag(1, 1, 0, 1, 10)
        .Bag(1, 1, 1, 2, 10)
        .Bag(1, 4, 8, 3, 10)
        .Bag(1, 2, 0, 4, 9);
    for (unsigned id = 1; id <= 6; ++id)
        moves.Op(OP_DEFINE, id, 0, 5, 1000 + id);
    moves.Op(OP_PUT, 1, 1, 0, 0).Op(OP_PUT, 2, 1, 1, 0).Op(OP_PUT, 3, 4, 0, 0).Op(OP_PUT, 4, 4, 1, 0)
        .Op(OP_SET, 1, 1, 0, 0).Op(OP_SET, 1, 2, 2, 0).Op(OP_MOVE, 1, 3, 2, 0).Op(OP_MOVE, 2, 2, 5, 0)
        .Op(OP_SWAP, 3, 2, 0, 0).Op(OP_REMOVE, 4, 0, 0, 0).Op(OP_SELECT, 1, 0, 3, 0).Op(OP_HELD, 1, 5, 0, 0)
        .Op(OP_GOLD, 1, 0, 0, 5).Op(OP_GOLD, 1, 0, 1, 7).Op(OP_DESTROY, 3, 0, 0, 0);
    Seed("moves", moves);

    // A bag item that becomes a bag, a foreign inventory, the equipment list and a reset.
    ItemScript bags;
    bags.Op(OP_INVENTORY, 1, 0, 0, 0)
        .Op(OP_INVENTORY, 2, 1, 0, 0)
        .Bag(1, 1, 0, 1, 5)
        .Op(OP_DEFINE, 9, 0, 3, 900)
        .Op(OP_PUT, 9, 1, 2, 0)
        .Op(OP_ATTACH, 1, 9, 3, 5 | (8 << 8))
        .Bag(2, 3, 0, 6, 4)
        .Op(OP_SET, 2, 9, 1, 0)
        .Op(OP_SPEC, 1, 1, 2, 2 | (3 << 8))
        .Op(OP_RESET, 0, 0, 0, 0)
        .Op(OP_DEFINE, 9, 0, 0x80, 0x12345);
    Seed("bags", bags);
}
