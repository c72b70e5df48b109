// TrnStitch: leaf boxes refined as far as the boxes beside them require, forced splits sent across chunk sides, index arrays.
#include "Engine/Map/Terrain/TrnStitch.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnTables.h"

#include <string.h>

#define NODES_PER_BLOCK     32
#define WORK_ENTRIES        4096
#define BOX_LEVELS          5       // CHUNK_SIZE_LOG2

// The split node pool, shared by every terrain.
struct SplitBlock {
    SplitBlock * next;
    TrnSplitNode nodes[NODES_PER_BLOCK];
};

// A forced split inside the chunk being worked on: a box and its side.
struct SplitEntry {
    u32 box;
    u32 edge;
};

static SplitBlock *       s_poolBlocks;
static TrnSplitNode *     s_freeNodes;
// The four scratch slots below use the pool from the start.
static unsigned           s_poolUsers = DIRECTIONS;
static TrnSplitList       s_prevSplits[DIRECTIONS];
static TArray<SplitEntry> s_splitList;
static u32                s_path[BOX_LEVELS];
static u32                s_work[WORK_ENTRIES];
static u16                s_staging[TRN_MAX_CHUNK_INDICES];

static const u32 s_oppositeEdge[DIRECTIONS] = { EDGE_RIGHT, EDGE_LEFT, EDGE_BOTTOM, EDGE_TOP };

static inline unsigned BoxQuadrant (unsigned c) {
    return (c - 1) & 3;
}

static inline unsigned BoxParent (unsigned c) {
    return (c - 1) >> 2;
}

static inline u32 TriParent (u32 t) {
    return (t >> 1) - 1;
}

//============================================================================
// Split node pool
//============================================================================
static TrnSplitNode * NodeAlloc () {
    if (!s_freeNodes) {
        SplitBlock * block = (SplitBlock *)MEM_ALLOC(sizeof(SplitBlock));
        block->next        = s_poolBlocks;
        s_poolBlocks       = block;
        for (unsigned i = 0; i < NODES_PER_BLOCK; ++i) {
            block->nodes[i].next = s_freeNodes;
            s_freeNodes          = &block->nodes[i];
        }
    }
    TrnSplitNode * node = s_freeNodes;
    s_freeNodes         = node->next;
    return node;
}

static void PoolFree () {
    while (s_poolBlocks) {
        SplitBlock * next = s_poolBlocks->next;
        MemFree(s_poolBlocks);
        s_poolBlocks = next;
    }
    s_freeNodes = nullptr;
}

void TrnSplitListRelease (TrnSplitList * list) {
    while (list->head) {
        TrnSplitNode * next = list->head->next;
        list->head->next    = s_freeNodes;
        s_freeNodes         = list->head;
        list->head          = next;
    }
    list->count = 0;
}

void TrnSplitListPush (TrnSplitList * list, u32 box) {
    TrnSplitNode * node = NodeAlloc();
    node->box           = box;
    node->next          = list->head;
    list->head          = node;
    ++list->count;
}

void TrnSplitPoolAddUsers (unsigned users) {
    s_poolUsers += users;
}

void TrnSplitPoolRemoveUsers (unsigned users) {
    ASSERT(users <= s_poolUsers);
    s_poolUsers -= users;
    if (!s_poolUsers)
        PoolFree();
}

unsigned TrnSplitPoolFreeCount () {
    unsigned n = 0;
    for (TrnSplitNode * node = s_freeNodes; node; node = node->next)
        ++n;
    return n;
}

unsigned TrnSplitPoolUsers () {
    return s_poolUsers;
}

void TrnSplitNodesRelease () {
    for (unsigned d = 0; d < DIRECTIONS; ++d)
        TrnSplitListRelease(&s_prevSplits[d]);
    if (s_poolUsers == DIRECTIONS)
        PoolFree();
    s_splitList.Free();
}

//============================================================================
// Chunks beside one another
//============================================================================
static inline unsigned EdgeSide (u32 edge) {
    switch (edge) {
        case EDGE_LEFT:   return DIRECTION_LEFT;
        case EDGE_RIGHT:  return DIRECTION_RIGHT;
        case EDGE_TOP:    return DIRECTION_TOP;
        case EDGE_BOTTOM: return DIRECTION_BOTTOM;
    }
    FATAL("Unknown edge type.");
    return 0;
}

// Whether the chunk's side in direction d is the terrain's outer border.
static inline bool OnTerrainBorder (const TrnChunk * chunk, unsigned d, const Coord2u & counts) {
    switch (d) {
        case DIRECTION_LEFT:  return chunk->coord.x == 0;
        case DIRECTION_RIGHT: return chunk->coord.x + 1 == counts.x;
        case DIRECTION_TOP:   return chunk->coord.y == 0;
        default:              return chunk->coord.y + 1 == counts.y;
    }
}

static inline bool IsBuilt (const TrnChunk * chunk) {
    return (chunk->flags & CHUNK_FLAG_BUILT) != 0;
}

static inline void QueueTriangulation (TrnChunk * chunk, TArray<TrnChunkCoord> * queue) {
    chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
    *queue->PushSlot() = TrnChunkCoord{ chunk->coord.x, chunk->coord.y };
}

static inline void QueueSend (TrnChunk * chunk, unsigned d, TArray<TrnSendEntry> * queue) {
    chunk->m_splitsToBeSent |= (u8)(1u << d);
    *queue->PushSlot() = TrnSendEntry{ chunk->coord.x, chunk->coord.y, d };
}

//============================================================================
// Forced splits
//============================================================================
// Splitting t, a box triangle of box B, made the parent of t's base
// neighbour split: the new vertex at a corner of B lies in the middle of a
// side of B's parent, which the box across that side must share.
static void TrnChunkRecordSplit (TrnChunk * chunk, const Coord2u & counts, unsigned box, u32 t,
                                 TArray<TrnSendEntry> * sendQueue) {
    static const u32 s_sideOf[8] = {
        EDGE_LEFT, EDGE_TOP, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT, EDGE_BOTTOM,
    };
    const u32 edge = s_sideOf[2 * BoxQuadrant(box) + (t & 1)];
    unsigned  side;
    switch (edge) {
        case EDGE_LEFT:   side = DIRECTION_LEFT; break;
        case EDGE_RIGHT:  side = DIRECTION_RIGHT; break;
        case EDGE_TOP:    side = DIRECTION_TOP; break;
        case EDGE_BOTTOM: side = DIRECTION_BOTTOM; break;
        default:
            FATAL("No valid case for switch variable 'edge'");
            return;
    }
    const u32 nb       = s_boxNeighbour[side][box];
    const u32 opposite = s_oppositeEdge[side];
    if (!s_boxAtEdge[side][box]) {
        if (!IsBoxSplit(&chunk->boxNext, nb))
            *s_splitList.PushSlot() = SplitEntry{ nb, opposite };
        return;
    }
    if (OnTerrainBorder(chunk, side, counts))
        return;

    TrnSplitListPush(&chunk->splits[side], nb);

    TrnChunk * neighbour = chunk->neighbours[side];
    if (neighbour && IsBuilt(neighbour)) {
        neighbour->incomingSplits |= (u8)(1u << (side ^ 1));
        if (!(chunk->m_splitsToBeSent & (1u << side)))
            QueueSend(chunk, side, sendQueue);
    }
}

// Makes the vertex in the middle of side edge of box's parent exist in the
// chunk's mesh: it is a corner of box.
static void TrnChunkForceSplitSide (TrnChunk * chunk, const Coord2u & counts, unsigned box, u32 edge,
                                    TArray<TrnSendEntry> * sendQueue) {
    TrnChunkBox *  next = &chunk->boxNext;
    const unsigned leaf = TrnBoxFindExisting(next, box);
    if ((leaf < TRN_TABLE_PARENT_BOXES && IsBoxSplit(next, leaf)) || leaf == box)
        return;
    ASSERT_TEXT(leaf < box, "leafBoxIndex < boxIndex");
    TrnTriMap triMap = TrnTriMapOf(next, leaf);

    // The parent's two box triangles in the leaf's local numbering.
    const unsigned parent = BoxParent(box);
    u32            pair[2];
    if (parent == leaf) {
        pair[0] = 0;
        pair[1] = 1;
    }
    else {
        unsigned depth = 0;
        for (unsigned at = parent; at != leaf; at = BoxParent(at)) {
            ASSERT_TEXT(depth < BOX_LEVELS, "pathPtr - s_path < CHUNK_SIZE_LOG2");
            s_path[depth++] = BoxQuadrant(at);
        }
        unsigned rel = 0;
        while (depth)
            rel = 4 * rel + 1 + s_path[--depth];
        pair[0] = s_boxTris[rel][0];
        pair[1] = s_boxTris[rel][1];
    }

    // Quadrants 1 and 2 (and the leaf itself, like the chunk) are cut from
    // bottom-left to top-right, quadrants 0 and 3 the other way.
    const bool     rising   = parent == leaf || BoxQuadrant(parent) == 1 || BoxQuadrant(parent) == 2;
    const bool     vertical = (edge & EDGE_VERTICAL) != 0;
    const bool     firstOne = rising ? (edge == EDGE_LEFT || edge == EDGE_TOP) : (edge == EDGE_LEFT || edge == EDGE_BOTTOM);
    const u32      t        = firstOne ? pair[0] : pair[1];

    if (t > 5 && !triMap.IsTriSplit(TriParent(TriParent(t)))) {
        TrnChunkForceSplitSide(chunk, counts, parent, edge, sendQueue);
        triMap = TrnTriMapOf(next, leaf);
    }

    u32 c0;
    if (triMap.IsTriSplit(t))
        c0 = 2 * t + 2;
    else {
        TrnTriMapSplit(&triMap, t, &c0, nullptr, nullptr);
        const u32 bn = s_triBase[t];
        if (!triMap.IsTriSplit(bn)) {
            u32 created;
            TrnTriMapSplit(&triMap, bn, nullptr, nullptr, &created);
            if (created)
                TrnChunkRecordSplit(chunk, counts, parent, t, sendQueue);
        }
    }
    const u32 c = rising ? (vertical ? c0 : c0 + 1) : (vertical ? c0 + 1 : c0);
    if (!triMap.IsTriSplit(c))
        TrnTriMapSplit(&triMap, c, nullptr, nullptr, nullptr);
}

//============================================================================
// Leaf box triangulation
//============================================================================
// Queue items: node t of the leaf's tree with a leg along side edge of box.
static inline u32 PackItem (u32 t, u32 box, u32 edge) {
    return t | (box << 12) | (edge << 23);
}

static void TrnBoxTriangulate (TrnChunk * chunk, unsigned b, const Coord2u & counts, TArray<TrnSendEntry> * sendQueue) {
    TrnChunkBox * next   = &chunk->boxNext;
    TrnTriMap     triMap = TrnTriMapOf(next, b);

    // The leaf's bits start again from its two roots. Unit boxes own four
    // bits, two boxes to a byte; larger ones whole bytes.
    if (triMap.m_bitOffset % 8) {
        ASSERT_TEXT(triMap.m_bitOffset % 8 == 4, "m_bitOffset % 8 == 4");
        ASSERT_TEXT(triMap.nodeCount == 2, "nodeCount == 2");
    }
    if (triMap.nodeCount == 2)
        triMap.data[triMap.m_bitOffset >> 3] &= (u8)~(3u << (triMap.m_bitOffset & 7));
    else
        memset(triMap.data + (triMap.m_bitOffset >> 3), 0, (triMap.nodeCount + 2) >> 3);
    triMap.data[triMap.m_bitOffset >> 3] |= (u8)(3u << (triMap.m_bitOffset & 7));
    if (s_boxSize[b] == 1)
        return;

    unsigned head = 0, tail = 0;
    s_work[tail++] = PackItem(0, b, EDGE_LEFT);
    s_work[tail++] = PackItem(0, b, EDGE_TOP);
    s_work[tail++] = PackItem(1, b, EDGE_RIGHT);
    s_work[tail++] = PackItem(1, b, EDGE_BOTTOM);
    while (head < tail) {
        const u32      item = s_work[head++];
        const u32      t    = item & 0xFFF;
        const unsigned box  = (item >> 12) & 0x7FF;
        const u32      edge = item >> 23;

        // The box across the side, in this chunk or the one beside it.
        const unsigned side  = EdgeSide(edge);
        TrnChunk *     other = chunk;
        if (s_boxAtEdge[side][box]) {
            if (OnTerrainBorder(chunk, side, counts))
                continue;
            other = chunk->neighbours[side];
            if (!other)
                continue;
        }
        if (!IsBoxSplit(&other->boxNext, s_boxNeighbour[side][box]))
            continue;

        u32      first, flagged = 0;
        unsigned n;
        if (triMap.IsTriSplit(t)) {
            first = 2 * t + 2;
            n     = 0;
            for (u32 child = first; child <= first + 1; ++child) {
                if (s_triOnBorder[child]) {
                    ++n;
                    flagged = child;
                }
            }
        }
        else {
            n        = TrnTriMapSplit(&triMap, t, &first, &flagged, nullptr);
            const u32 bn = s_triBase[t];
            if (!triMap.IsTriSplit(bn)) {
                u32 created;
                TrnTriMapSplit(&triMap, bn, nullptr, nullptr, &created);
                if (created)
                    TrnChunkRecordSplit(chunk, counts, box, t, sendQueue);
            }
        }
        if (n == 2)
            flagged = (edge & EDGE_VERTICAL) ? first : first + 1;

        // Its two children have legs along the two halves of the side.
        const u32 g = 2 * flagged + 2;
        if (!triMap.IsTriSplit(flagged))
            TrnTriMapSplit(&triMap, flagged, nullptr, nullptr, nullptr);
        if (s_boxSize[box] == 2)
            continue;

        u32 boxG, boxG1;
        if (edge & EDGE_VERTICAL) {
            if (edge == EDGE_LEFT) {
                boxG  = 4 * box + 3;
                boxG1 = 4 * box + 1;
            }
            else {
                ASSERT_TEXT(edge == EDGE_RIGHT, "edge == EDGE_RIGHT");
                boxG  = 4 * box + 2;
                boxG1 = 4 * box + 4;
            }
        }
        else {
            ASSERT_TEXT(edge & EDGE_HORIZONTAL, "edge & EDGE_HORIZONTAL");
            if (edge == EDGE_TOP) {
                boxG  = 4 * box + 1;
                boxG1 = 4 * box + 2;
            }
            else {
                ASSERT_TEXT(edge == EDGE_BOTTOM, "edge == EDGE_BOTTOM");
                boxG  = 4 * box + 4;
                boxG1 = 4 * box + 3;
            }
        }
        ASSERT(tail + 2 <= WORK_ENTRIES);
        s_work[tail++] = PackItem(g, boxG, edge);
        s_work[tail++] = PackItem(g + 1, boxG1, edge);
    }
}

//============================================================================
// The phases
//============================================================================
void TrnChunkTriangulate (TrnChunk * chunk, const Coord2u & counts, TArray<TrnChunkCoord> * triQueue,
                          TArray<TrnSendEntry> * sendQueue) {
    ASSERT_TEXT(chunk->flags & CHUNK_FLAG_AWAITING_TRIANGULATION, "FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)");
    TrnChunkBox * next = &chunk->boxNext;
    TrnChunkBoxBuildLeafList(next);

    // The lists sent last time are kept to see whether they shrank.
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        ASSERT_TEXT(!s_prevSplits[d].count, "!m_count");
        s_prevSplits[d]   = chunk->splits[d];
        chunk->splits[d]  = TrnSplitList{};
        if (TrnChunk * neighbour = chunk->neighbours[d])
            neighbour->incomingSplits &= (u8)~(1u << (d ^ 1));
    }

    if (!(chunk->flags & CHUNK_FLAG_FULL_SPLIT)) {
        s_splitList.Clear();
        unsigned run = 0;
        for (const u16 * leaves = TrnChainFirst(&next->m_leaves, &run); leaves;
             leaves             = TrnChainNext(&next->m_leaves, &run)) {
            for (unsigned i = 0; i < run; ++i)
                TrnBoxTriangulate(chunk, leaves[i], counts, sendQueue);
        }
        for (unsigned i = 0; i < s_splitList.Count(); ++i) {
            const SplitEntry entry = s_splitList[i];
            TrnChunkForceSplitSide(chunk, counts, entry.box, entry.edge, sendQueue);
        }
    }

    // A neighbour that lost a split it had received is triangulated again;
    // one that only receives more is merely sent them.
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        TrnChunk * neighbour = chunk->neighbours[d];
        if (neighbour && IsBuilt(neighbour) && !(neighbour->flags & CHUNK_FLAG_AWAITING_TRIANGULATION)) {
            bool lost = chunk->splits[d].count < s_prevSplits[d].count;
            for (TrnSplitNode * old = s_prevSplits[d].head; old && !lost; old = old->next) {
                lost = true;
                for (TrnSplitNode * now = chunk->splits[d].head; now; now = now->next) {
                    if (now->box == old->box) {
                        lost = false;
                        break;
                    }
                }
            }
            if (lost)
                QueueTriangulation(neighbour, triQueue);
        }
        TrnSplitListRelease(&s_prevSplits[d]);
    }

    chunk->flags &= ~(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_ALL_EDGES);
    chunk->meshBox = next;
    TrnChainRelease(&chunk->boxPrev.m_leaves);
}

void TrnChunkRequestSplits (TrnChunk * chunk, TArray<TrnSendEntry> * sendQueue) {
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        if (!(chunk->incomingSplits & (1u << d)))
            continue;
        TrnChunk * neighbour = chunk->neighbours[d];
        if (neighbour && IsBuilt(neighbour) && !(neighbour->m_splitsToBeSent & (1u << (d ^ 1))))
            QueueSend(neighbour, d ^ 1, sendQueue);
    }
}

void TrnChunkApplySplits (TrnChunk * source, const Coord2u & counts, TrnChunk * target, unsigned direction,
                          TArray<TrnSendEntry> * sendQueue) {
    ASSERT_TEXT(direction < DIRECTIONS, "direction < DIRECTIONS");
    source->m_splitsToBeSent &= (u8)~(1u << direction);
    s_splitList.Clear();
    for (TrnSplitNode * node = source->splits[direction].head; node && node->box != 0xFFFFFFFFu; node = node->next)
        TrnChunkForceSplitSide(target, counts, node->box, s_oppositeEdge[direction], sendQueue);
    for (unsigned i = 0; i < s_splitList.Count(); ++i) {
        const SplitEntry entry = s_splitList[i];
        TrnChunkForceSplitSide(target, counts, entry.box, entry.edge, sendQueue);
    }
}

void TrnChunkBuildIndices (TrnChunk * chunk) {
    ASSERT_TEXT(chunk->flags & CHUNK_FLAG_AWAITING_MODELING, "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
    ASSERT_TEXT(!chunk->m_indexBuffer.indices, "!m_indexBuffer.indices");
    chunk->flags &= ~CHUNK_FLAG_AWAITING_MODELING;
    if (chunk->flags & CHUNK_FLAG_HIGH_DETAIL) {
        // The high-detail mesh brings its own indices.
        chunk->m_indexBuffer.count = TRN_HIGH_DETAIL_INDICES;
        return;
    }

    TrnChunkBox * next  = &chunk->boxNext;
    unsigned      count = 0, run = 0;
    for (const u16 * leaves = TrnChainFirst(&next->m_leaves, &run); leaves; leaves = TrnChainNext(&next->m_leaves, &run)) {
        for (unsigned i = 0; i < run; ++i) {
            // A leaf of size s emits at most 2 s^2 triangles and the leaves
            // partition the chunk: never more than the staging array.
            const unsigned size = s_boxSize[leaves[i]];
            ASSERT(count + 6 * size * size <= TRN_MAX_CHUNK_INDICES);
            count += TrnBoxEmitTriangles(next, leaves[i], s_staging + count);
        }
    }
    u32 largest = 0;
    for (unsigned i = 0; i < count; ++i)
        largest = s_staging[i] > largest ? s_staging[i] : largest;
    chunk->m_indexBuffer.count  = count;
    chunk->m_indexBuffer.vertsUsed = count ? largest + 1 : 1;
    chunk->m_indexBuffer.indices     = (u16 *)MEM_ALLOC((count ? count : 1) * sizeof(u16));
    memcpy(chunk->m_indexBuffer.indices, s_staging, count * sizeof(u16));
}
