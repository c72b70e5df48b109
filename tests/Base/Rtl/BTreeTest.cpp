// BTreeTest: tests of the B-tree's node shapes, iteration, and a random run against std::multiset.
#include "Base/Rtl/BTree.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace {

struct Item {
    u32 key;
    u32 serial;     // tells equal keys apart; not part of the order
};

int CompareItems (const void * a, const void * b, void *) {
    u32 ka = ((const Item *)a)->key, kb = ((const Item *)b)->key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// A search by bare key, with a comparison of its own.
int CompareKeyToItem (const void * key, const void * item, void * userData) {
    ++*(int *)userData;
    u32 k = *(const u32 *)key, ki = ((const Item *)item)->key;
    return k < ki ? -1 : k > ki ? 1 : 0;
}

class BTreeFixture : public ::testing::Test {
protected:
    BTree tree;
    void SetUp () override    { BTreeInit(&tree, CompareItems, sizeof(Item)); }
    void TearDown () override { BTreeDestroy(&tree); }

    void Insert (u32 key, u32 serial = 0) {
        Item item = { key, serial };
        BTreeInsert(&tree, &item);
    }
    bool Remove (u32 key) {
        Item item = { key, 0 };
        return BTreeRemove(&tree, &item);
    }
    std::vector<u32> Keys (const BTreeNode * node) {
        std::vector<u32> keys;
        for (unsigned i = 0; i < node->count; ++i)
            keys.push_back(((const Item *)node->items[i])->key);
        return keys;
    }
    // Every item, walked from the largest down.
    std::vector<Item> WalkBackward () {
        std::vector<Item> items;
        BTreeIter iter;
        BTreeIterInit(&iter);
        for (void * item = BTreeIterLast(&iter, &tree); item; item = BTreeIterPrev(&iter))
            items.push_back(*(const Item *)item);
        EXPECT_EQ(tree.m_iterators, 0u);   // the end of the walk releases the iterator
        return items;
    }
};

std::vector<u32> Range (u32 first, u32 last) {
    std::vector<u32> keys;
    for (u32 k = first; k <= last; ++k)
        keys.push_back(k);
    return keys;
}

} // namespace

TEST_F(BTreeFixture, SeventeenAscendingSplitIntoTwoLeavesOfEight) {
    for (u32 k = 1; k <= 16; ++k)
        Insert(k);
    ASSERT_TRUE(tree.root);
    EXPECT_EQ(tree.root->count, 16u);
    EXPECT_FALSE(tree.root->children[0]);

    Insert(17);
    const BTreeNode * root = tree.root;
    EXPECT_EQ(Keys(root), std::vector<u32>{ 9 });
    ASSERT_TRUE(root->children[0] && root->children[1]);
    EXPECT_EQ(Keys(root->children[0]), Range(1, 8));
    EXPECT_EQ(Keys(root->children[1]), Range(10, 17));
    EXPECT_EQ(BTreeValidate(&tree), 17);
}

TEST_F(BTreeFixture, SplitWithInsertIntoLeftHalf) {
    // The full leaf holds 2, 4, ..., 32; 1 lands in the left half, yet both halves end with 8.
    for (u32 k = 2; k <= 32; k += 2)
        Insert(k);
    Insert(1);
    EXPECT_EQ(Keys(tree.root), std::vector<u32>{ 16 });
    EXPECT_EQ(Keys(tree.root->children[0]), (std::vector<u32>{ 1, 2, 4, 6, 8, 10, 12, 14 }));
    EXPECT_EQ(Keys(tree.root->children[1]), (std::vector<u32>{ 18, 20, 22, 24, 26, 28, 30, 32 }));
}

TEST_F(BTreeFixture, RemovalMergesBackIntoOneRootOfSixteen) {
    // From a leaf, the root's own item (replaced by its successor), and the last item.
    for (u32 victim : { 3u, 9u, 17u }) {
        BTreeClear(&tree);
        for (u32 k = 1; k <= 17; ++k)
            Insert(k);
        ASSERT_TRUE(Remove(victim));
        ASSERT_TRUE(tree.root);
        std::vector<u32> expect = Range(1, 17);
        expect.erase(expect.begin() + (victim - 1));
        EXPECT_EQ(Keys(tree.root), expect) << "removing " << victim;
        EXPECT_FALSE(tree.root->children[0]);
    }
}

TEST_F(BTreeFixture, RemovalBorrowsFromARicherSibling) {
    // Leaves 1..8 and 10..18: taking from the left leaf borrows the separator, and 10 moves up.
    for (u32 k = 1; k <= 18; ++k)
        Insert(k);
    ASSERT_TRUE(Remove(1));
    EXPECT_EQ(Keys(tree.root), std::vector<u32>{ 10 });
    EXPECT_EQ(Keys(tree.root->children[0]), Range(2, 9));
    EXPECT_EQ(Keys(tree.root->children[1]), Range(11, 18));

    // Leaves 1..9 and 11..18: taking from the right leaf borrows the separator, and 9 moves up.
    BTreeClear(&tree);
    for (u32 k = 2; k <= 18; ++k)
        Insert(k);
    Insert(1);
    ASSERT_EQ(Keys(tree.root->children[0]), Range(1, 9));
    ASSERT_TRUE(Remove(18));
    EXPECT_EQ(Keys(tree.root), std::vector<u32>{ 9 });
    EXPECT_EQ(Keys(tree.root->children[0]), Range(1, 8));
    EXPECT_EQ(Keys(tree.root->children[1]), Range(10, 17));
}

TEST_F(BTreeFixture, EmptyTree) {
    Item key = { 5, 0 };
    EXPECT_EQ(BTreeFind(&tree, &key), nullptr);
    EXPECT_FALSE(BTreeRemove(&tree, &key));

    BTreeIter iter;
    BTreeIterInit(&iter);
    EXPECT_EQ(BTreeIterLast(&iter, &tree), nullptr);
    EXPECT_EQ(tree.m_iterators, 0u);
    EXPECT_EQ(iter.tree, nullptr);
    BTreeIterRelease(&iter);
    EXPECT_EQ(tree.m_iterators, 0u);
}

TEST_F(BTreeFixture, OpenIteratorBlocksChanges) {
    Insert(1);
    BTreeIter iter;
    BTreeIterInit(&iter);
    ASSERT_TRUE(BTreeIterLast(&iter, &tree));
    EXPECT_EQ(tree.m_iterators, 1u);
    EXPECT_ASSERTION(Insert(2), "!m_iterators");
    EXPECT_ASSERTION(Remove(1), "!m_iterators");

    BTreeIterRelease(&iter);
    EXPECT_EQ(tree.m_iterators, 0u);
    Insert(2);
    EXPECT_EQ(BTreeValidate(&tree), 2);
}

TEST_F(BTreeFixture, EqualItemsKeepInsertionOrder) {
    // Each new item goes after the equal ones, through splits at every level.
    const u32 count = 600;
    for (u32 i = 0; i < count; ++i)
        Insert(i % 3, i);
    EXPECT_EQ(BTreeValidate(&tree), (int)count);
    std::vector<Item> items = WalkBackward();
    ASSERT_EQ(items.size(), count);
    for (size_t i = 1; i < items.size(); ++i) {
        ASSERT_GE(items[i - 1].key, items[i].key);
        if (items[i - 1].key == items[i].key) {
            ASSERT_GT(items[i - 1].serial, items[i].serial) << i;
        }
    }
}

TEST_F(BTreeFixture, FindWithOwnComparison) {
    for (u32 k = 0; k < 1000; k += 2)
        Insert(k, k + 1);
    int calls = 0;
    u32 key = 500;
    const Item * found = (const Item *)BTreeFind(&tree, &key, CompareKeyToItem, &calls);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->serial, 501u);
    EXPECT_GT(calls, 0);
    key = 501;
    EXPECT_EQ(BTreeFind(&tree, &key, CompareKeyToItem, &calls), nullptr);
}

TEST_F(BTreeFixture, ClearLeavesAUsableTree) {
    for (u32 k = 0; k < 300; ++k)
        Insert(k);
    BTreeClear(&tree);
    EXPECT_EQ(tree.root, nullptr);
    EXPECT_EQ(tree.itemPool.chunkList, nullptr);
    Insert(7);
    EXPECT_EQ(BTreeValidate(&tree), 1);
}

TEST_F(BTreeFixture, StatisticsCountInsertsAndRemoves) {
    u32 inserts0, removes0, inserts1, removes1;
    BTreeGetStats(&inserts0, &removes0);
    Insert(1);
    Insert(2);
    Remove(1);
    BTreeGetStats(&inserts1, &removes1);
    EXPECT_EQ(inserts1 - inserts0, 2u);
    EXPECT_EQ(removes1 - removes0, 1u);
}

TEST_F(BTreeFixture, RandomAgainstMultiset) {
    std::mt19937 rng(12345);
    std::multiset<u32> model;
    // A small key range gives many equal items; the bias shifts so the tree grows, then drains.
    for (int round = 0; round < 3; ++round) {
        for (int op = 0; op < 6000; ++op) {
            u32 key = rng() % 400;
            int insertPercent = op < 4000 ? 65 : 20;
            if ((int)(rng() % 100) < insertPercent) {
                Insert(key, (u32)op);
                model.insert(key);
            }
            else {
                bool had = model.count(key) != 0;
                ASSERT_EQ(Remove(key), had) << "key " << key;
                if (had)
                    model.erase(model.find(key));
            }
            if (op % 97 == 0) {
                ASSERT_EQ(BTreeValidate(&tree), (int)model.size()) << "round " << round << " op " << op;
                u32 probe = rng() % 400;
                Item item = { probe, 0 };
                const Item * found = (const Item *)BTreeFind(&tree, &item);
                ASSERT_EQ(found != nullptr, model.count(probe) != 0);
                if (found) {
                    ASSERT_EQ(found->key, probe);
                }
            }
        }
        ASSERT_EQ(BTreeValidate(&tree), (int)model.size());
        std::vector<Item> items = WalkBackward();
        ASSERT_EQ(items.size(), model.size());
        auto it = model.rbegin();
        for (const Item & item : items)
            ASSERT_EQ(item.key, *it++);
    }
    // Drain completely: the tree ends empty with no nodes.
    while (!model.empty()) {
        u32 key = *model.begin();
        ASSERT_TRUE(Remove(key));
        model.erase(model.begin());
    }
    EXPECT_EQ(tree.root, nullptr);
}
