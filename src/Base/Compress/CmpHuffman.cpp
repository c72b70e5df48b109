// CmpHuffman: code lengths from symbol frequencies (at most 31 bits) and their run-length form.
#include "Base/Compress/CmpEncoder.h"
#include "Base/Rtl/Assert.h"

#include <algorithm>

namespace {

// A Huffman tree over at most CMP_MAX_SYMBOLS leaves with block frequencies
// is far shallower; the limit only bounds the depth counts below.
#define MAX_POSSIBLE_BITS 49

struct Leaf {
    u32 freq;
    u16 symbol;
};

} // namespace

unsigned CmpBuildLengths (const u32 * freqs, unsigned alphabet, u8 * lengths) {
    ASSERT(alphabet <= CMP_MAX_SYMBOLS);
    Leaf     leaves[CMP_MAX_SYMBOLS];
    unsigned used  = 0;
    unsigned count = 0;
    for (unsigned s = 0; s < alphabet; ++s) {
        lengths[s] = 0;
        if (freqs[s]) {
            leaves[used++] = { freqs[s], (u16)s };
            count = s + 1;
        }
    }
    // A single used symbol is the highest one, which the table's zero-bit rule covers.
    if (used < 2)
        return count;

    // Most frequent first; among equals the lower symbol first, so that the
    // result does not depend on the sort's stability.
    std::sort(leaves, leaves + used, [](const Leaf & a, const Leaf & b) {
        return a.freq != b.freq ? a.freq > b.freq : a.symbol < b.symbol;
    });

    // Two-queue construction over the leaves in increasing frequency: the
    // internal nodes are made in increasing weight, so the lightest two of
    // the leaf queue and the node queue are always at their fronts.
    u64      nodeWeight[CMP_MAX_SYMBOLS];
    u16      nodeParent[CMP_MAX_SYMBOLS];
    u16      leafParent[CMP_MAX_SYMBOLS];
    unsigned nextLeaf = 0, nextNode = 0;
    for (unsigned made = 0; made + 1 < used; ++made) {
        u64 pairWeight = 0;
        for (unsigned pick = 0; pick < 2; ++pick) {
            bool takeLeaf = nextLeaf < used &&
                            (nextNode == made || leaves[used - 1 - nextLeaf].freq <= nodeWeight[nextNode]);
            if (takeLeaf) {
                pairWeight += leaves[used - 1 - nextLeaf].freq;
                leafParent[nextLeaf++] = (u16)made;
            }
            else {
                pairWeight += nodeWeight[nextNode];
                nodeParent[nextNode++] = (u16)made;
            }
        }
        nodeWeight[made] = pairWeight;
    }

    // Depths: parents are made after their children, so walk down from the root.
    unsigned root = used - 2;
    u8       nodeDepth[CMP_MAX_SYMBOLS];
    nodeDepth[root] = 0;
    for (unsigned node = root; node--; )
        nodeDepth[node] = (u8)(nodeDepth[nodeParent[node]] + 1);
    unsigned groupCount[MAX_POSSIBLE_BITS] = {};
    for (unsigned leaf = 0; leaf < used; ++leaf) {
        unsigned bitCount = nodeDepth[leafParent[leaf]] + 1u;
        ASSERT(bitCount < MAX_POSSIBLE_BITS);
        ++groupCount[bitCount];
    }

    // Too-deep leaves come in pairs at the deepest level: move the pair up one
    // level and push a shallower leaf down beside the other.
    for (unsigned depth = MAX_POSSIBLE_BITS - 1; depth > CMP_MAX_CODE_BITS; --depth) {
        while (groupCount[depth]) {
            unsigned shallower = depth - 2;
            while (!groupCount[shallower])
                --shallower;
            groupCount[depth]         -= 2;
            groupCount[depth - 1]     += 1;
            groupCount[shallower]     -= 1;
            groupCount[shallower + 1] += 2;
        }
    }
    ASSERT(!groupCount[0]);

    // Shortest codes to the most frequent symbols.
    unsigned leaf = 0;
    for (unsigned bitCount = 1; bitCount < MAX_POSSIBLE_BITS; ++bitCount) {
        for (unsigned n = groupCount[bitCount]; n; --n) {
            ASSERT(bitCount <= 0x1f);
            lengths[leaves[leaf++].symbol] = (u8)bitCount;
        }
    }
    return count;
}

void CmpWriteTable (CCmpBitWriter * writer, const u8 * lengths, unsigned symbolCount) {
    writer->Put(symbolCount, 16);
    unsigned symbol = symbolCount;
    while (symbol) {
        // Runs of equal lengths, counting downward, up to 8 symbols per entry.
        u8       length = lengths[symbol - 1];
        unsigned run    = 1;
        while (run < 8 && run < symbol && lengths[symbol - 1 - run] == length)
            ++run;
        unsigned count = run - 1;
        ASSERT(count <= 7);
        unsigned value = (count << 5) | length;
        writer->Put(g_cmpEntryCode.code[value], g_cmpEntryCode.bits[value]);
        symbol -= run;
    }
}
