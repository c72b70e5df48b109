// ItemMoveBench: items moved back and forth between two basic bags of the player's inventory, against moving the same pointers between two plain arrays with the same checks.
#include "Bench.h"

#include "Base/Rtl/Prop.h"
#include "Game/Item/ItemCliInt.h"

#include <vector>

static const unsigned ITEMS    = 20;
static const unsigned BAG_SIZE = 40;
static const unsigned OPS      = 100000;

// The reference: what a move needs at least, on plain records.
struct RefItem {
    unsigned bag;
    unsigned slot;
    u32      flags;
};

struct RefBag {
    RefItem * slots[BAG_SIZE];
    unsigned  count;
};

static bool RefMove (RefBag * bags, RefItem * item, unsigned bag, unsigned slot) {
    RefBag & to = bags[bag];
    if (slot >= BAG_SIZE || to.slots[slot])
        return false;
    RefBag & from = bags[item->bag];
    if (item->slot >= BAG_SIZE || from.slots[item->slot] != item)
        return false;
    from.slots[item->slot] = nullptr;
    --from.count;
    item->flags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
    to.slots[slot] = item;
    ++to.count;
    item->bag   = bag;
    item->slot  = slot;
    item->flags |= ITEM_FLAG_INTERNAL_INVENTORY;
    return true;
}

int main () {
    AgentRegister();
    ItemCliRegister();
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);

    ItemInventory *    inventory = ItemInventoryCreate(1, false);
    ItemClient::CBag * bags[2]   = {
        ItemCliBagCreate(inventory, ITEM_BAG_CLASS_BASIC, 0, 100, BAG_SIZE, 0),
        ItemCliBagCreate(inventory, ITEM_BAG_CLASS_BASIC, 1, 101, BAG_SIZE, 0),
    };
    std::vector<ItemClient::CItem *> items;
    for (unsigned i = 0; i < ITEMS; ++i) {
        ItemCliItemDefine(i + 1, 1000 + i, 0, 0, 0, 0, 0, 0, 0, nullptr);
        items.push_back(ItemCliItemFind(i + 1));
        ItemInventoryPutItem(items[i], bags[0], i);
    }
    // Item i goes to the other bag, at slot i of its first half or of its second, turn by turn.
    unsigned moved = 0;
    double   itemSeconds = BenchTime([&] {
        for (unsigned op = 0; op < OPS; ++op) {
            ItemClient::CItem * item = items[op % ITEMS];
            ItemClient::CBag *  to   = item->container == bags[0] ? bags[1] : bags[0];
            unsigned            slot = (op / ITEMS) % 2 ? item->id - 1 : item->id - 1 + ITEMS;
            moved += ItemInventoryMoveItem(item, to, slot);
        }
    });

    std::vector<RefItem> refItems(ITEMS);
    RefBag               refBags[2] = {};
    for (unsigned i = 0; i < ITEMS; ++i) {
        refItems[i]         = { 0, i, ITEM_FLAG_INTERNAL_INVENTORY };
        refBags[0].slots[i] = &refItems[i];
        ++refBags[0].count;
    }
    unsigned refMoved   = 0;
    double   refSeconds = BenchTime([&] {
        for (unsigned op = 0; op < OPS; ++op) {
            unsigned  index = op % ITEMS;
            RefItem * item  = &refItems[index];
            unsigned  to    = item->bag ? 0 : 1;
            unsigned  slot  = (op / ITEMS) % 2 ? index : index + ITEMS;
            refMoved += RefMove(refBags, item, to, slot);
        }
    });
    BenchKeep(moved);
    BenchKeep(refMoved);
    if (moved != refMoved) {
        printf("ItemMoveBench: %u moves against %u\n", moved, refMoved);
        return 1;
    }
    BenchReport("ItemInventoryMoveItem", itemSeconds, "two arrays, same checks", refSeconds, OPS);

    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
