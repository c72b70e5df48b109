// BTree: ordered containers of fixed-size items in B-tree nodes of up to 16 items.
#pragma once

#include "Base/Rtl/Mem.h"

enum {
    BTREE_MAX_ITEMS = 16,
    BTREE_MIN_ITEMS = 8,     // every node but the root, once an operation completes
    BTREE_MAX_DEPTH = 16,    // fan-out of at least 9 below the root keeps 2^32 items far inside this
};

// Negative, zero or positive as a sorts before, with or after b.
typedef int (*BTreeCompareProc)(const void * a, const void * b, void * userData);

struct BTreeNode {
    unsigned    count;                              // items in use, 1..16
    BTreeNode * children[BTREE_MAX_ITEMS + 1];      // child i: the items between item i - 1 and item i; null in a leaf
    void *      items[BTREE_MAX_ITEMS];             // ascending; pool blocks of the tree's item size
};

struct BTree {
    BTreeNode *      root;           // null for an empty tree
    BTreeCompareProc compare;
    void *           userData;       // handed to compare by insertion and removal
    Pool             itemPool;       // item copies; chunks are named "BTreeSpare"
    unsigned         itemBytes;
    unsigned         m_iterators;    // open iterators; the tree may not change while any is open
};

void   BTreeInit (BTree * tree, BTreeCompareProc compare, unsigned itemBytes, void * userData = nullptr);
// Stores a copy of the item after any equal items; returns the stored copy.
void * BTreeInsert (BTree * tree, const void * item);
// The stored item equal to key under compare (called as (key, item, userData)), or null.
// A null compare uses the tree's own comparison and user data.
void * BTreeFind (const BTree * tree, const void * key, BTreeCompareProc compare = nullptr, void * userData = nullptr);
// Removes one stored item equal to key; false when there is none.
bool   BTreeRemove (BTree * tree, const void * key);
// Frees every node and item; the tree is empty and usable again.
void   BTreeClear (BTree * tree);
// BTreeClear for a tree that is going away.
void   BTreeDestroy (BTree * tree);

// Process-wide statistics: insertions and removals of every tree.
void   BTreeGetStats (u32 * inserts, u32 * removes);

// Checks the ordering and node fill of the whole tree; returns the item count,
// or -1 when an invariant is broken.
int    BTreeValidate (const BTree * tree);

//============================================================================
// Iterators: a path of (node, position) from the root to the current item.
// An open iterator pins its tree; release it before changing the tree.
//============================================================================
struct BTreeIter {
    struct Step {
        BTreeNode * node;
        int         pos;      // item index at the top of the path, child index below it
    };
    Step     path[BTREE_MAX_DEPTH];
    unsigned depth;
    BTree *  tree;            // null while idle
    bool     m_forward;
};

void   BTreeIterInit (BTreeIter * iter);
void   BTreeIterRelease (BTreeIter * iter);
// Positions on the largest item for a backward walk; null (and idle) for an empty tree.
void * BTreeIterLast (BTreeIter * iter, BTree * tree);
// The next smaller item; null at the end of the walk, which releases the iterator.
void * BTreeIterPrev (BTreeIter * iter);
