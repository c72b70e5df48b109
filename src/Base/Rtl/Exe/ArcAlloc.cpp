// ArcAlloc: the archive's free space: best-fit allocation, freeing, and the rebuild after a load.
// Allocation from two B-trees; freeing goes through the commit lists.
#include "Base/Rtl/Exe/ArcEngine.h"

#include <algorithm>

//============================================================================
// The two orders of the free ranges
//============================================================================
static int CompareBySize (const void * a, const void * b, void *) {
    const ArcFreeRange * x = (const ArcFreeRange *)a;
    const ArcFreeRange * y = (const ArcFreeRange *)b;
    if (x->size != y->size)
        return x->size < y->size ? -1 : 1;
    if (x->offset != y->offset)
        return x->offset < y->offset ? -1 : 1;
    return 0;
}

static int CompareByOffset (const void * a, const void * b, void *) {
    const ArcFreeRange * x = (const ArcFreeRange *)a;
    const ArcFreeRange * y = (const ArcFreeRange *)b;
    if (x->offset != y->offset)
        return x->offset < y->offset ? -1 : 1;
    if (x->size != y->size)
        return x->size < y->size ? -1 : 1;
    return 0;
}

// The smallest stored item not below key. The tree only finds equal items,
// so the search walks its nodes: the first item not below the key in a node
// is a candidate, and anything smaller that still qualifies lies in the child
// just before it.
static const ArcFreeRange * LowerBound (const BTree * tree, const ArcFreeRange & key) {
    const ArcFreeRange * best = nullptr;
    for (const BTreeNode * node = tree->root; node; ) {
        unsigned i = 0;
        while (i < node->count && tree->compare(node->items[i], &key, nullptr) < 0)
            ++i;
        if (i < node->count)
            best = (const ArcFreeRange *)node->items[i];
        node = node->children[i];
    }
    return best;
}

// The largest stored item below key.
static const ArcFreeRange * Below (const BTree * tree, const ArcFreeRange & key) {
    const ArcFreeRange * best = nullptr;
    for (const BTreeNode * node = tree->root; node; ) {
        unsigned i = 0;
        while (i < node->count && tree->compare(node->items[i], &key, nullptr) < 0)
            ++i;
        if (i > 0)
            best = (const ArcFreeRange *)node->items[i - 1];
        node = node->children[i];
    }
    return best;
}

static void IndexInsert (ExeArchive * archive, const ArcFreeRange & range) {
    BTreeInsert(&archive->m_freeBySize, &range);
    BTreeInsert(&archive->m_freeByOffset, &range);
}

static void IndexRemove (ExeArchive * archive, ArcFreeRange range) {
    // `range` is a copy: the stored item goes back to its pool on the first removal.
    bool bySize   = BTreeRemove(&archive->m_freeBySize, &range);
    bool byOffset = BTreeRemove(&archive->m_freeByOffset, &range);
    ASSERT(bySize && byOffset);
}

//============================================================================
// Allocation and freeing
//============================================================================
u64 ArcSpaceAlloc (ExeArchive * archive, u32 bytes) {
    ASSERT(bytes);
    u64          size = ArcRoundUp(bytes, archive->m_blockSize);
    ArcFreeRange key  = { 0, size };
    if (const ArcFreeRange * found = LowerBound(&archive->m_freeBySize, key)) {
        ArcFreeRange range = *found;
        IndexRemove(archive, range);
        if (range.size > size)
            IndexInsert(archive, { range.offset + size, range.size - size });
        return range.offset;
    }
    u64 offset = archive->m_logicalEnd;
    archive->m_logicalEnd += size;
    return offset;
}

void ArcSpaceFree (ExeArchive * archive, u64 offset, u32 bytes) {
    ASSERT(bytes);
    archive->m_pending.Push({ offset, ArcRoundUp(bytes, archive->m_blockSize) });
}

void ArcSpaceRelease (ExeArchive * archive, u64 offset, u64 size) {
    ASSERT(size && offset + size <= archive->m_logicalEnd);
    if (offset + size < archive->m_logicalEnd) {
        ArcFreeRange merged = { offset, size };
        const ArcFreeRange * before = Below(&archive->m_freeByOffset, { offset, 0 });
        if (before && before->offset + before->size == offset) {
            ArcFreeRange range = *before;
            IndexRemove(archive, range);
            merged.offset = range.offset;
            merged.size  += range.size;
        }
        const ArcFreeRange * after = LowerBound(&archive->m_freeByOffset, { offset + size, 0 });
        if (after && after->offset == offset + size) {
            ArcFreeRange range = *after;
            IndexRemove(archive, range);
            merged.size += range.size;
        }
        IndexInsert(archive, merged);
        return;
    }

    // The range reaches the logical end: the end comes down to it, and down
    // again past a free range that then touches the end.
    archive->m_logicalEnd = offset;
    BTreeIter iter;
    BTreeIterInit(&iter);
    const ArcFreeRange * last = (const ArcFreeRange *)BTreeIterLast(&iter, &archive->m_freeByOffset);
    ArcFreeRange         range = last ? *last : ArcFreeRange{ 0, 0 };
    BTreeIterRelease(&iter);
    if (last && range.offset + range.size == archive->m_logicalEnd) {
        archive->m_logicalEnd = range.offset;
        IndexRemove(archive, range);
    }
}

void ArcSpaceReleaseCommitting (ExeArchive * archive) {
    ArcVec<ArcFreeRange> & list = archive->m_committing;
    for (u32 i = 0; i < list.count; ++i)
        ArcSpaceRelease(archive, list.data[i].offset, list.data[i].size);
    list.Clear();
}

void ArcSpaceRestoreCommitting (ExeArchive * archive) {
    // Committing ranges were freed first, so they go back in front.
    ArcVec<ArcFreeRange> & committing = archive->m_committing;
    ArcVec<ArcFreeRange> & pending    = archive->m_pending;
    if (!committing.count)
        return;
    committing.Reserve((u64)committing.count + pending.count);
    for (u32 i = 0; i < pending.count; ++i)
        committing.data[committing.count++] = pending.data[i];
    pending.Clear();
    std::swap(committing, pending);
}

void ArcSpaceClear (ExeArchive * archive) {
    BTreeClear(&archive->m_freeBySize);
    BTreeClear(&archive->m_freeByOffset);
    archive->m_pending.Clear();
    archive->m_committing.Clear();
    archive->m_logicalEnd = 0;
}

bool ArcSpaceRebuild (ExeArchive * archive) {
    ArcSpaceClear(archive);
    const ArcVec<ArcEntry> & entries = archive->m_entryArray;
    ArcVec<u32> order;
    if (!order.TryReserve(entries.count))
        return false;
    for (u32 i = 0; i < entries.count; ++i)
        if (entries.data[i].size)
            order.data[order.count++] = i;
    std::sort(order.data, order.data + order.count,
              [&entries](u32 a, u32 b) { return entries.data[a].offset < entries.data[b].offset; });

    // The end first, so that every gap is released as lying below it.
    u64  end = 0;
    bool ok  = true;
    for (u32 k = 0; k < order.count && ok; ++k) {
        const ArcEntry & e = entries.data[order.data[k]];
        if (e.offset < end)
            ok = false;
        end = ArcRoundUp(e.offset + e.size, archive->m_blockSize);
    }
    if (ok) {
        archive->m_logicalEnd = end;
        u64 previous          = 0;
        for (u32 k = 0; k < order.count; ++k) {
            const ArcEntry & e = entries.data[order.data[k]];
            if (e.offset > previous)
                ArcSpaceRelease(archive, previous, e.offset - previous);
            previous = ArcRoundUp(e.offset + e.size, archive->m_blockSize);
        }
    }
    order.Free();
    return ok;
}

//============================================================================
// Set-up of the trees (called by the object's creation)
//============================================================================
void ArcSpaceInit (ExeArchive * archive) {
    BTreeInit(&archive->m_freeBySize, CompareBySize, sizeof(ArcFreeRange));
    BTreeInit(&archive->m_freeByOffset, CompareByOffset, sizeof(ArcFreeRange));
}
