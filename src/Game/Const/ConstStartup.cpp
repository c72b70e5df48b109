// ConstStartup: the tables derived from the constant tables at start-up, and the sort that orders their indexes.
#include "Game/Const/ConstColorInt.h"
#include "Game/Const/ConstInt.h"
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Services/Token.h"

//============================================================================
// Index sort
//============================================================================
// Pending ranges; the smaller part is always continued first, so the stack
// never holds more than log2 of the count.
#define CONST_SORT_STACK 32

struct SortRange {
    unsigned begin;
    unsigned end;
};

static void Swap (const void ** items, unsigned a, unsigned b) {
    const void * t = items[a];
    items[a]       = items[b];
    items[b]       = t;
}

void ConstIndexSort (const void ** items, unsigned count, ConstIndexKeyFunc key) {
    if (count < 2)
        return;
    SortRange stack[CONST_SORT_STACK];
    unsigned  pending = 0;
    unsigned  begin   = 0;
    unsigned  end     = count;
    for (;;) {
        Swap(items, begin + (end - begin) / 2, begin);
        u32      pivot = key(items[begin]);
        unsigned i     = begin;
        unsigned r     = end;
        unsigned j;
        for (;;) {
            ++i;
            while (i != end && key(items[i]) <= pivot)
                ++i;
            j = r - 1;
            while (j != begin && key(items[j]) >= pivot)
                --j;
            if (j < i)
                break;
            Swap(items, i, j);
            r = j;
        }
        Swap(items, begin, j);

        unsigned leftCount  = j - begin;
        unsigned rightCount = end - i;
        SortRange next      = { 0, 0 };
        if (leftCount < rightCount) {
            if (rightCount >= 2) {
                ASSERT(pending < CONST_SORT_STACK);
                stack[pending++] = { i, end };
            }
            if (leftCount >= 2)
                next = { begin, j };
        }
        else {
            if (leftCount >= 2) {
                ASSERT(pending < CONST_SORT_STACK);
                stack[pending++] = { begin, j };
            }
            if (rightCount >= 2)
                next = { i, end };
        }
        if (next.end == 0) {
            if (!pending)
                return;
            next = stack[--pending];
        }
        begin = next.begin;
        end   = next.end;
    }
}

//============================================================================
// Walks over sorted tables
//============================================================================
unsigned ConstSortedEnum (unsigned count, ConstSortedKeyFunc keyAt, u32 key, unsigned * cursor) {
    ASSERT(cursor);
    if (!*cursor) {
        // The first record of the key or of a later one.
        unsigned low  = 0;
        unsigned high = count;
        while (low < high) {
            unsigned mid = low + (high - low) / 2;
            if (keyAt(mid) < key)
                low = mid + 1;
            else
                high = mid;
        }
        *cursor = low;
    }
    unsigned position = *cursor;
    if (position >= count || keyAt(position) != key)
        return count;
    *cursor = position + 1;
    return position;
}

//============================================================================
// Markup tokens
//============================================================================
static const Token s_markupTokens[] = {
    { L"{s}", 0 },
    { L"{sc}", 1 },
};
static TokenTable s_markupTable;
static bool       s_markupBuilt;

const TokenTable * ConstGetMarkupTokens () {
    ASSERT(s_markupBuilt);
    return &s_markupTable;
}

//============================================================================
// Start-up
//============================================================================
void ConstStartupInit () {
    ConstAttribBuildIndex();
    ConstStoreBuildIndex();
    ConstColorBuildScales();
    ConstCompositeBuildEmblemBlit();
    if (!s_markupBuilt) {
        TokenTableBuild(&s_markupTable, (unsigned)arrsize(s_markupTokens), s_markupTokens);
        s_markupBuilt = true;
    }
}
