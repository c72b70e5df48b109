// HashBench: the hash table, priority queue and B-tree against their standard-library counterparts.
#include "Bench.h"

#include "Base/Rtl/BTree.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/PriQ.h"

#include <queue>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

struct HashNode {
    THashLink m_link;
    u32       id;
    u32       GetValue () const { return id; }
};

struct QueueNode {
    CPriority m_priority;
    u32       payload;
};

struct TreeItem {
    u32 key;
    u32 value;
};

int CompareTreeItems (const void * a, const void * b, void *) {
    u32 ka = ((const TreeItem *)a)->key, kb = ((const TreeItem *)b)->key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

struct TreeItemLess {
    bool operator() (const TreeItem & a, const TreeItem & b) const { return a.key < b.key; }
};

std::vector<u32> RandomKeys (unsigned count, u32 seed) {
    std::mt19937 rng(seed);
    std::vector<u32> keys(count);
    for (u32 & key : keys)
        key = rng();
    return keys;
}

//============================================================================
// Hash table: ids hashed with HashDword, found with HashFindDword.
//============================================================================
void BenchHash (unsigned count, unsigned slots, const char * label) {
    std::vector<u32>      keys = RandomKeys(count, 1);
    std::vector<HashNode> nodes(count);
    for (unsigned i = 0; i < count; ++i)
        nodes[i].id = keys[i];

    char name[64], refName[64];
    const int rounds = 20;
    double ours = BenchTime([&] {
        for (int r = 0; r < rounds; ++r) {
            HASH_DECL(HashNode, m_link) table;
            table.HashSetSlotCount(slots);
            for (HashNode & node : nodes)
                table.HashAdd(&node, HashDword(node.id));
        }
    });
    double ref = BenchTime([&] {
        for (int r = 0; r < rounds; ++r) {
            std::unordered_map<u32, HashNode *> map;
            for (HashNode & node : nodes)
                map.emplace(node.id, &node);
            BenchKeep(map);
        }
    });
    snprintf(name, sizeof(name), "THash insert %s", label);
    snprintf(refName, sizeof(refName), "unordered_map insert");
    BenchReport(name, ours, refName, ref, (u64)count * rounds);

    HASH_DECL(HashNode, m_link) table;
    table.HashSetSlotCount(slots);
    std::unordered_map<u32, HashNode *> map;
    for (HashNode & node : nodes) {
        table.HashAdd(&node, HashDword(node.id));
        map.emplace(node.id, &node);
    }
    // Half the look-ups miss.
    std::vector<u32> probes = RandomKeys(count, 2);
    for (unsigned i = 0; i < count; i += 2)
        probes[i] = keys[(i * 7919) % count];
    ours = BenchTime([&] {
        for (int r = 0; r < rounds; ++r) {
            for (u32 key : probes)
                BenchKeep(table.HashFindDword(key));
        }
    });
    ref = BenchTime([&] {
        for (int r = 0; r < rounds; ++r) {
            for (u32 key : probes)
                BenchKeep(map.find(key));
        }
    });
    snprintf(name, sizeof(name), "THash find %s", label);
    snprintf(refName, sizeof(refName), "unordered_map find");
    BenchReport(name, ours, refName, ref, (u64)count * rounds);
    table.HashClear();
}

//============================================================================
// Priority queue: insert everything, then pop everything.
//============================================================================
void BenchPriQ (unsigned count) {
    std::vector<u32>       keys = RandomKeys(count, 3);
    std::vector<QueueNode> nodes(count);
    for (unsigned i = 0; i < count; ++i)
        nodes[i].payload = i;

    double ours = BenchTime([&] {
        TPriQ<QueueNode> queue(PriQMemberOffset(&QueueNode::m_priority));
        for (unsigned i = 0; i < count; ++i) {
            nodes[i].m_priority.SetPriority((i32)keys[i]);
            queue.PriQInsert(&nodes[i]);
        }
        while (QueueNode * node = queue.PriQDequeue())
            BenchKeep(node);
    });

    // The same signed-difference order, the earliest on top.
    struct Later {
        bool operator() (const std::pair<i32, QueueNode *> & a, const std::pair<i32, QueueNode *> & b) const {
            return PriQBefore(b.first, a.first);
        }
    };
    double ref = BenchTime([&] {
        std::priority_queue<std::pair<i32, QueueNode *>, std::vector<std::pair<i32, QueueNode *>>, Later> queue;
        for (unsigned i = 0; i < count; ++i)
            queue.emplace((i32)keys[i], &nodes[i]);
        while (!queue.empty()) {
            BenchKeep(queue.top().second);
            queue.pop();
        }
    });
    BenchReport("TPriQ insert+pop", ours, "priority_queue push+pop", ref, (u64)count * 2);
}

//============================================================================
// B-tree: insert, find, remove of random keys.
//============================================================================
void BenchBTree (unsigned count) {
    std::vector<u32> keys   = RandomKeys(count, 4);
    std::vector<u32> probes = RandomKeys(count, 5);
    for (unsigned i = 0; i < count; i += 2)
        probes[i] = keys[(i * 7919) % count];

    BTree tree;
    BTreeInit(&tree, CompareTreeItems, sizeof(TreeItem));
    std::multiset<TreeItem, TreeItemLess> set;

    double ours = BenchTime([&] {
        BTreeClear(&tree);
        for (unsigned i = 0; i < count; ++i) {
            TreeItem item = { keys[i], i };
            BTreeInsert(&tree, &item);
        }
    });
    double ref = BenchTime([&] {
        set.clear();
        for (unsigned i = 0; i < count; ++i)
            set.insert(TreeItem{ keys[i], i });
    });
    BenchReport("BTree insert", ours, "multiset insert", ref, count);

    ours = BenchTime([&] {
        for (u32 key : probes) {
            TreeItem item = { key, 0 };
            BenchKeep(BTreeFind(&tree, &item));
        }
    });
    ref = BenchTime([&] {
        for (u32 key : probes)
            BenchKeep(set.find(TreeItem{ key, 0 }));
    });
    BenchReport("BTree find", ours, "multiset find", ref, count);

    // Removal empties the structures, so each run refills them untimed.
    auto removeAll = [&](bool btree) {
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            if (btree) {
                BTreeClear(&tree);
                for (unsigned i = 0; i < count; ++i) {
                    TreeItem item = { keys[i], i };
                    BTreeInsert(&tree, &item);
                }
            }
            else {
                set.clear();
                for (unsigned i = 0; i < count; ++i)
                    set.insert(TreeItem{ keys[i], i });
            }
            double seconds = BenchTime([&] {
                for (u32 key : keys) {
                    TreeItem item = { key, 0 };
                    if (btree)
                        BTreeRemove(&tree, &item);
                    else
                        set.erase(set.find(item));
                }
            }, 1);
            if (seconds < best)
                best = seconds;
        }
        return best;
    };
    ours = removeAll(true);
    ref  = removeAll(false);
    BenchReport("BTree remove", ours, "multiset erase", ref, count);
    BTreeDestroy(&tree);
}

} // namespace

int main () {
    printf("Hash table, priority queue and B-tree against the standard library\n");
    BenchHash(1000, 8, "1k");
    BenchHash(10000, 2048, "10k/2048");
    BenchPriQ(100000);
    BenchBTree(100000);
    return 0;
}
