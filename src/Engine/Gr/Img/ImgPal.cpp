// ImgPal: inverse palettes (the nearest opaque entry of every RGB 565 colour) and palette queries.
#include "Engine/Gr/Img/ImgPal.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// Each channel is cut into 15 cells of 32 values that overlap their
// neighbours by 16, so a colour can always look in the cell where it lies
// in the middle half: any entry within 8 of it in every channel is then on
// that cell's list.
enum {
    PAL_CELLS_PER_CHANNEL = 15,
    PAL_CELLS             = PAL_CELLS_PER_CHANNEL * PAL_CELLS_PER_CHANNEL * PAL_CELLS_PER_CHANNEL,
    PAL_NODES             = IMG_PAL_ENTRIES * 8 + PAL_CELLS,
    PAL_OPAQUE_ALPHA      = 128,
    PAL_NO_NODE           = 0xFFFF,
};

struct PalNode {
    u16 next;
    u8  entry;
};

// The work data of one build, in one allocation.
struct PalWork {
    u32     sq[256][256];                   // (a - b) squared
    u16     head[PAL_CELLS];
    PalNode nodes[PAL_NODES];
    // The lists flattened in list order, so that the 65,536 searches walk
    // memory in sequence: each candidate is its index and its B, G, R bytes.
    u32     first[PAL_CELLS + 1];
    u32     cand[PAL_NODES];
};

static inline u32 PalAlpha (u32 c) { return c >> 24; }
static inline u32 PalRed (u32 c)   { return (c >> 16) & 0xFF; }
static inline u32 PalGreen (u32 c) { return (c >> 8) & 0xFF; }
static inline u32 PalBlue (u32 c)  { return c & 0xFF; }

// The one or two cells a channel value belongs to; returns how many.
static u32 PalValueCells (u32 v, u32 (&cells)[2]) {
    u32 count = 0;
    u32 upper = v >> 4;
    if (upper >= 1)
        cells[count++] = upper - 1;
    if (upper < PAL_CELLS_PER_CHANNEL)
        cells[count++] = upper;
    return count;
}

// The cell whose middle half holds v.
static inline u32 PalSearchCell (u32 v) {
    u32 k = (v + 8) >> 4;
    if (k == 0)
        return 0;
    return k - 1 < PAL_CELLS_PER_CHANNEL ? k - 1 : PAL_CELLS_PER_CHANNEL - 1;
}

static u8 PalLeastAlpha (const u32 * palette) {
    u32 best = 0;
    for (u32 i = 1; i < IMG_PAL_ENTRIES; ++i) {
        if (PalAlpha(palette[i]) < PalAlpha(palette[best]))
            best = i;
    }
    return (u8)best;
}

static void PalBucket (PalWork * work, const u32 * palette) {
    u32 used = 0;
    for (u32 i = 0; i < PAL_CELLS; ++i)
        work->head[i] = PAL_NO_NODE;
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
        u32 c = palette[e];
        if (PalAlpha(c) < PAL_OPAQUE_ALPHA)
            continue;
        u32 rc[2], gc[2], bc[2];
        u32 rn = PalValueCells(PalRed(c), rc);
        u32 gn = PalValueCells(PalGreen(c), gc);
        u32 bn = PalValueCells(PalBlue(c), bc);
        for (u32 r = 0; r < rn; ++r) {
            for (u32 g = 0; g < gn; ++g) {
                for (u32 b = 0; b < bn; ++b) {
                    u32 cell = (rc[r] * PAL_CELLS_PER_CHANNEL + gc[g]) * PAL_CELLS_PER_CHANNEL + bc[b];
                    PalNode & node = work->nodes[used];
                    node.entry        = (u8)e;
                    node.next         = work->head[cell];
                    work->head[cell]  = (u16)used++;
                }
            }
        }
    }

    // An empty cell gets the one entry nearest its centre, so that every
    // colour still finds a candidate.
    for (u32 cell = 0; cell < PAL_CELLS; ++cell) {
        if (work->head[cell] != PAL_NO_NODE)
            continue;
        u32 kb = cell % PAL_CELLS_PER_CHANNEL;
        u32 kg = (cell / PAL_CELLS_PER_CHANNEL) % PAL_CELLS_PER_CHANNEL;
        u32 kr = cell / (PAL_CELLS_PER_CHANNEL * PAL_CELLS_PER_CHANNEL);
        const u32 * sqR = work->sq[16 * kr + 16];
        const u32 * sqG = work->sq[16 * kg + 16];
        const u32 * sqB = work->sq[16 * kb + 16];
        u32 bestEntry = 0;
        u32 bestDist  = 0xFFFFFFFF;
        for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
            u32 c = palette[e];
            if (PalAlpha(c) < PAL_OPAQUE_ALPHA)
                continue;
            u32 dist = sqR[PalRed(c)] + sqG[PalGreen(c)] + sqB[PalBlue(c)];
            if (dist <= bestDist) {
                bestDist  = dist;
                bestEntry = e;
            }
        }
        PalNode & node = work->nodes[used];
        node.entry       = (u8)bestEntry;
        node.next        = PAL_NO_NODE;
        work->head[cell] = (u16)used++;
    }

    u32 count = 0;
    for (u32 cell = 0; cell < PAL_CELLS; ++cell) {
        work->first[cell] = count;
        for (u32 n = work->head[cell]; n != PAL_NO_NODE; n = work->nodes[n].next) {
            u32 e = work->nodes[n].entry;
            work->cand[count++] = (e << 24) | (palette[e] & 0xFFFFFF);
        }
    }
    work->first[PAL_CELLS] = count;
}

u8 * ImgPalBuildInverse (const u32 * palette) {
    u8 * inverse = (u8 *)MEM_ALLOC(IMG_PAL_INVERSE_BYTES);
    u8   least   = PalLeastAlpha(palette);
    inverse[IMG_PAL_TRANSPARENT] = least;

    bool anyOpaque = false;
    for (u32 e = 0; e < IMG_PAL_ENTRIES && !anyOpaque; ++e)
        anyOpaque = PalAlpha(palette[e]) >= PAL_OPAQUE_ALPHA;
    if (!anyOpaque) {
        // Nothing can be chosen for a colour: the most transparent entry is
        // the one whose choice a reader of the image can tell apart.
        MemSet(inverse, least, IMG_PAL_TRANSPARENT);
        return inverse;
    }

    PalWork * work = (PalWork *)MEM_ALLOC(sizeof(PalWork));
    for (u32 a = 0; a < 256; ++a) {
        for (u32 b = 0; b < 256; ++b)
            work->sq[a][b] = (a - b) * (a - b);
    }
    PalBucket(work, palette);

    for (u32 r5 = 0; r5 < 32; ++r5) {
        u32         r     = EQ_UP(8, 5, r5);
        const u32 * sqR   = work->sq[r];
        u32         cellR = PalSearchCell(r) * PAL_CELLS_PER_CHANNEL;
        for (u32 g6 = 0; g6 < 64; ++g6) {
            u32         g     = EQ_UP(8, 6, g6);
            const u32 * sqG   = work->sq[g];
            u32         cellG = (cellR + PalSearchCell(g)) * PAL_CELLS_PER_CHANNEL;
            u8 *        out   = inverse + (r5 << 11) + (g6 << 5);
            for (u32 b5 = 0; b5 < 32; ++b5) {
                u32         b    = EQ_UP(8, 5, b5);
                const u32 * sqB  = work->sq[b];
                u32         cell = cellG + PalSearchCell(b);
                const u32 * cand = work->cand + work->first[cell];
                const u32 * end  = work->cand + work->first[cell + 1];
                u32 bestDist  = 0xFFFFFFFF;
                u32 bestEntry = 0;
                // Later candidates win ties: the lists were built by pushing
                // in palette order, so that keeps the lower index.
                for (; cand < end; ++cand) {
                    u32 c    = *cand;
                    u32 dist = sqR[PalRed(c)] + sqG[PalGreen(c)] + sqB[PalBlue(c)];
                    if (dist <= bestDist) {
                        bestDist  = dist;
                        bestEntry = c >> 24;
                    }
                }
                out[b5] = (u8)bestEntry;
            }
        }
    }

    MemFree(work);
    return inverse;
}

void ImgPalFreeInverse (u8 * inverse) {
    ASSERT(inverse);
    MemFree(inverse);
}

bool ImgPaletteHasAlpha (const u32 * palette) {
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
        if (PalAlpha(palette[e]) != 0xFF)
            return true;
    }
    return false;
}
