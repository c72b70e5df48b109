// BTree: insertion with node splits, removal with borrowing and merging, backward iteration.
#include "Base/Rtl/BTree.h"
#include "Base/Rtl/Assert.h"

#include <atomic>

static std::atomic<u32> s_insertCount;
static std::atomic<u32> s_removeCount;

//============================================================================
// Nodes
//============================================================================
static BTreeNode * NodeAlloc () {
    BTreeNode * node = (BTreeNode *)MemAlloc(sizeof(BTreeNode), 0, __FILE__, __LINE__);
    node->count = 0;
    for (BTreeNode *& child : node->children)
        child = nullptr;
    return node;
}

static inline bool NodeIsLeaf (const BTreeNode * node) {
    return !node->children[0];
}

// The position of x in a node: the number of items x does not sort below, so
// that x goes after every item equal to it. The scan runs from the top because
// insertions arrive mostly in ascending order. *equal reports whether the item
// just before the position compares equal to x.
static unsigned NodeDescend (const BTreeNode * node, const void * x, BTreeCompareProc compare,
                             void * userData, bool * equal) {
    *equal = false;
    if (compare(x, node->items[0], userData) < 0)
        return 0;
    unsigned pos = node->count;
    for (;;) {
        int cmp = compare(x, node->items[pos - 1], userData);
        if (cmp >= 0) {
            *equal = !cmp;
            return pos;
        }
        --pos;
    }
}

// Puts item (with the child to its right) at position pos of a node with room.
static void NodeInsertAt (BTreeNode * node, unsigned pos, void * item, BTreeNode * right) {
    for (unsigned i = node->count; i > pos; --i) {
        node->items[i]        = node->items[i - 1];
        node->children[i + 1] = node->children[i];
    }
    node->items[pos]        = item;
    node->children[pos + 1] = right;
    ++node->count;
}

// Takes item pos and the child to its right out of a node.
static void NodeRemoveAt (BTreeNode * node, unsigned pos) {
    for (unsigned i = pos; i + 1 < node->count; ++i) {
        node->items[i]        = node->items[i + 1];
        node->children[i + 1] = node->children[i + 2];
    }
    node->children[node->count] = nullptr;
    --node->count;
}

//============================================================================
// Insertion
//============================================================================
// Inserts into a full node by splitting it: both halves end with 8 items and
// the middle one of the 17 goes up with the new right half.
static void NodeSplitInsert (BTreeNode * node, unsigned pos, void * item, BTreeNode * right,
                             void ** upItem, BTreeNode ** upRight) {
    void *      items[BTREE_MAX_ITEMS + 1];
    BTreeNode * children[BTREE_MAX_ITEMS + 2];
    children[0] = node->children[0];
    for (unsigned src = 0, dst = 0; dst <= BTREE_MAX_ITEMS; ++dst) {
        if (dst == pos) {
            items[dst]        = item;
            children[dst + 1] = right;
        }
        else {
            items[dst]        = node->items[src];
            children[dst + 1] = node->children[src + 1];
            ++src;
        }
    }

    BTreeNode * newRight = NodeAlloc();
    node->count = BTREE_MIN_ITEMS;
    for (unsigned i = 0; i < BTREE_MIN_ITEMS; ++i) {
        node->items[i]        = items[i];
        node->children[i + 1] = children[i + 1];
    }
    for (unsigned i = BTREE_MIN_ITEMS + 1; i <= BTREE_MAX_ITEMS; ++i)
        node->children[i] = nullptr;

    newRight->count       = BTREE_MIN_ITEMS;
    newRight->children[0] = children[BTREE_MIN_ITEMS + 1];
    for (unsigned i = 0; i < BTREE_MIN_ITEMS; ++i) {
        newRight->items[i]        = items[BTREE_MIN_ITEMS + 1 + i];
        newRight->children[i + 1] = children[BTREE_MIN_ITEMS + 2 + i];
    }

    *upItem  = items[BTREE_MIN_ITEMS];
    *upRight = newRight;
}

// Returns true when the node split and *upItem, *upRight must go into its parent.
static bool InsertRec (BTree * tree, BTreeNode * node, void * item, void ** upItem, BTreeNode ** upRight) {
    bool equal;
    unsigned pos = NodeDescend(node, item, tree->compare, tree->userData, &equal);
    void *      newItem  = item;
    BTreeNode * newRight = nullptr;
    if (!NodeIsLeaf(node)) {
        if (!InsertRec(tree, node->children[pos], item, &newItem, &newRight))
            return false;
    }
    if (node->count < BTREE_MAX_ITEMS) {
        NodeInsertAt(node, pos, newItem, newRight);
        return false;
    }
    NodeSplitInsert(node, pos, newItem, newRight, upItem, upRight);
    return true;
}

//============================================================================
// Removal
//============================================================================
// Restores at least 8 items in child c of node: borrow from a sibling with
// items to spare, else merge with a sibling and the separator between them.
static void FixChild (BTreeNode * node, unsigned c) {
    BTreeNode * child = node->children[c];
    if (child->count >= BTREE_MIN_ITEMS)
        return;

    if (c > 0 && node->children[c - 1]->count > BTREE_MIN_ITEMS) {
        BTreeNode * left = node->children[c - 1];
        for (unsigned i = child->count; i > 0; --i) {
            child->items[i]        = child->items[i - 1];
            child->children[i + 1] = child->children[i];
        }
        child->children[1] = child->children[0];
        child->items[0]    = node->items[c - 1];
        child->children[0] = left->children[left->count];
        ++child->count;
        node->items[c - 1] = left->items[left->count - 1];
        left->children[left->count] = nullptr;
        --left->count;
        return;
    }

    if (c < node->count && node->children[c + 1]->count > BTREE_MIN_ITEMS) {
        BTreeNode * right = node->children[c + 1];
        child->items[child->count]        = node->items[c];
        child->children[child->count + 1] = right->children[0];
        ++child->count;
        node->items[c]     = right->items[0];
        right->children[0] = right->children[1];
        NodeRemoveAt(right, 0);
        return;
    }

    // Neither sibling can spare an item: 8 + separator + 7 fit in one node.
    unsigned sep = c > 0 ? c - 1 : c;
    BTreeNode * left  = node->children[sep];
    BTreeNode * right = node->children[sep + 1];
    ASSERT(left->count + 1 + right->count <= BTREE_MAX_ITEMS);
    left->items[left->count]        = node->items[sep];
    left->children[left->count + 1] = right->children[0];
    ++left->count;
    for (unsigned i = 0; i < right->count; ++i) {
        left->items[left->count]        = right->items[i];
        left->children[left->count + 1] = right->children[i + 1];
        ++left->count;
    }
    NodeRemoveAt(node, sep);
    MemFree(right);
}

// Takes the smallest item out of a subtree.
static void * RemoveFirst (BTreeNode * node) {
    if (NodeIsLeaf(node)) {
        void * item = node->items[0];
        NodeRemoveAt(node, 0);
        return item;
    }
    void * item = RemoveFirst(node->children[0]);
    FixChild(node, 0);
    return item;
}

// Returns the removed item's block, or null when no item equals the key.
static void * RemoveRec (BTree * tree, BTreeNode * node, const void * key) {
    bool equal;
    unsigned pos = NodeDescend(node, key, tree->compare, tree->userData, &equal);
    if (equal) {
        void * removed = node->items[pos - 1];
        if (NodeIsLeaf(node)) {
            NodeRemoveAt(node, pos - 1);
        }
        else {
            // The successor takes the removed item's place; it comes from a leaf.
            node->items[pos - 1] = RemoveFirst(node->children[pos]);
            FixChild(node, pos);
        }
        return removed;
    }
    if (NodeIsLeaf(node))
        return nullptr;
    void * removed = RemoveRec(tree, node->children[pos], key);
    if (removed)
        FixChild(node, pos);
    return removed;
}

//============================================================================
// Tree
//============================================================================
void BTreeInit (BTree * tree, BTreeCompareProc compare, unsigned itemBytes, void * userData) {
    tree->root        = nullptr;
    tree->compare     = compare;
    tree->userData    = userData;
    PoolInit(&tree->itemPool);
    tree->itemBytes   = itemBytes;
    tree->m_iterators = 0;
}

void * BTreeInsert (BTree * tree, const void * item) {
    ASSERT_TEXT(!tree->m_iterators, "!m_iterators");
    ++s_insertCount;
    void * copy = PoolAlloc(&tree->itemPool, tree->itemBytes, "BTreeSpare");
    MemCopy(copy, item, tree->itemBytes);

    if (!tree->root) {
        tree->root = NodeAlloc();
        NodeInsertAt(tree->root, 0, copy, nullptr);
        return copy;
    }
    void *      upItem;
    BTreeNode * upRight;
    if (InsertRec(tree, tree->root, copy, &upItem, &upRight)) {
        BTreeNode * root = NodeAlloc();
        root->children[0] = tree->root;
        NodeInsertAt(root, 0, upItem, upRight);
        tree->root = root;
    }
    return copy;
}

void * BTreeFind (const BTree * tree, const void * key, BTreeCompareProc compare, void * userData) {
    if (!compare) {
        compare  = tree->compare;
        userData = tree->userData;
    }
    for (const BTreeNode * node = tree->root; node; ) {
        bool equal;
        unsigned pos = NodeDescend(node, key, compare, userData, &equal);
        if (equal)
            return node->items[pos - 1];
        node = node->children[pos];
    }
    return nullptr;
}

bool BTreeRemove (BTree * tree, const void * key) {
    ASSERT_TEXT(!tree->m_iterators, "!m_iterators");
    ++s_removeCount;
    if (!tree->root)
        return false;
    void * removed = RemoveRec(tree, tree->root, key);
    if (!removed)
        return false;
    if (!tree->root->count) {
        BTreeNode * oldRoot = tree->root;
        tree->root = oldRoot->children[0];
        MemFree(oldRoot);
    }
    PoolFree(&tree->itemPool, removed);
    return true;
}

static void FreeNodes (BTreeNode * node) {
    if (!NodeIsLeaf(node)) {
        for (unsigned i = 0; i <= node->count; ++i)
            FreeNodes(node->children[i]);
    }
    MemFree(node);
}

void BTreeClear (BTree * tree) {
    ASSERT_TEXT(!tree->m_iterators, "!m_iterators");
    if (tree->root)
        FreeNodes(tree->root);
    tree->root = nullptr;
    // The items need not go back one by one: the chunks holding them go at once.
    PoolFreeAll(&tree->itemPool);
}

void BTreeDestroy (BTree * tree) {
    BTreeClear(tree);
}

void BTreeGetStats (u32 * inserts, u32 * removes) {
    *inserts = s_insertCount.load(std::memory_order_relaxed);
    *removes = s_removeCount.load(std::memory_order_relaxed);
}

//============================================================================
// Validation
//============================================================================
// Returns the subtree's item count, or -1. lo and hi bound the subtree's items
// (null = unbounded); leafDepth is set by the first leaf reached.
static int ValidateNode (const BTree * tree, const BTreeNode * node, bool isRoot, unsigned depth,
                         int * leafDepth, const void * lo, const void * hi) {
    if (depth >= BTREE_MAX_DEPTH || !node->count || node->count > BTREE_MAX_ITEMS)
        return -1;
    if (!isRoot && node->count < BTREE_MIN_ITEMS)
        return -1;
    for (unsigned i = 0; i < node->count; ++i) {
        if (i && tree->compare(node->items[i - 1], node->items[i], tree->userData) > 0)
            return -1;
        if (lo && tree->compare(lo, node->items[i], tree->userData) > 0)
            return -1;
        if (hi && tree->compare(node->items[i], hi, tree->userData) > 0)
            return -1;
    }
    for (unsigned i = node->count + 1; i <= BTREE_MAX_ITEMS; ++i) {
        if (node->children[i])
            return -1;
    }
    if (NodeIsLeaf(node)) {
        for (unsigned i = 1; i <= node->count; ++i) {
            if (node->children[i])
                return -1;
        }
        if (*leafDepth < 0)
            *leafDepth = (int)depth;
        return *leafDepth == (int)depth ? (int)node->count : -1;
    }
    int total = (int)node->count;
    for (unsigned i = 0; i <= node->count; ++i) {
        if (!node->children[i])
            return -1;
        int sub = ValidateNode(tree, node->children[i], false, depth + 1, leafDepth,
                               i ? node->items[i - 1] : lo, i < node->count ? node->items[i] : hi);
        if (sub < 0)
            return -1;
        total += sub;
    }
    return total;
}

int BTreeValidate (const BTree * tree) {
    if (!tree->root)
        return 0;
    int leafDepth = -1;
    return ValidateNode(tree, tree->root, true, 0, &leafDepth, nullptr, nullptr);
}

//============================================================================
// Iterators
//============================================================================
void BTreeIterInit (BTreeIter * iter) {
    iter->depth     = 0;
    iter->tree      = nullptr;
    iter->m_forward = false;
}

void BTreeIterRelease (BTreeIter * iter) {
    if (!iter->tree)
        return;
    ASSERT(iter->tree->m_iterators);
    --iter->tree->m_iterators;
    iter->tree  = nullptr;
    iter->depth = 0;
}

// Walks down the right edge of a subtree; the path ends on its largest item.
static void * IterPushLast (BTreeIter * iter, BTreeNode * node) {
    for (;;) {
        ASSERT(iter->depth < BTREE_MAX_DEPTH);
        BTreeIter::Step & step = iter->path[iter->depth++];
        step.node = node;
        if (NodeIsLeaf(node)) {
            step.pos = (int)node->count - 1;
            return node->items[step.pos];
        }
        step.pos = (int)node->count;
        node = node->children[node->count];
    }
}

void * BTreeIterLast (BTreeIter * iter, BTree * tree) {
    ASSERT_TEXT(!iter->m_forward, "!m_forward");
    BTreeIterRelease(iter);
    iter->tree = tree;
    ++tree->m_iterators;
    if (!tree->root) {
        BTreeIterRelease(iter);
        return nullptr;
    }
    return IterPushLast(iter, tree->root);
}

void * BTreeIterPrev (BTreeIter * iter) {
    if (!iter->tree)
        return nullptr;
    ASSERT_TEXT(!iter->m_forward, "!m_forward");
    BTreeIter::Step & top = iter->path[iter->depth - 1];
    if (!NodeIsLeaf(top.node)) {
        // The items just below the current one are the right edge of the child before it.
        return IterPushLast(iter, top.node->children[top.pos]);
    }
    if (top.pos > 0)
        return top.node->items[--top.pos];
    // Climb until a node has an item before the child we came up from.
    while (--iter->depth) {
        BTreeIter::Step & up = iter->path[iter->depth - 1];
        if (up.pos > 0)
            return up.node->items[--up.pos];
    }
    BTreeIterRelease(iter);
    return nullptr;
}
