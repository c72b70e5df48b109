// Mp3Huffman: Layer III bit readers, the Huffman trees and lookups, scale factors and the spectral values of a granule.
#include "Engine/Sound/Mp3/Mp3Int.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

// Longest code word of any table; a tree walk that has not ended by then is
// a broken table or broken data and stops with a zero pair.
#define MP3_MAX_CODE_BITS 19

Mp3Tables g_mp3;

//============================================================================
// Bit readers
//============================================================================
u32 Mp3GetBits (const u8 * buffer, i32 * bitPos, int n) {
    if (n <= 0)
        return 0;
    const u8 * p = buffer + (*bitPos >> 3);
    u32 word = ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
    word <<= (*bitPos & 7);
    *bitPos += n;
    return word >> (32 - n);
}

u32 Mp3PeekBits8 (const u8 * buffer, i32 bitPos) {
    const u8 * p = buffer + (bitPos >> 3);
    u32 word = ((u32)p[0] << 8) | p[1];
    return (word >> (8 - (bitPos & 7))) & 0xFF;
}

//============================================================================
// Trees and lookups
//============================================================================
static void BuildTable (int t) {
    const Mp3CodeTable & ct = g_mp3CodeTables[t];
    if (!ct.codes)
        return;
    Mp3HuffNode * tree = (Mp3HuffNode *)MemAlloc(MP3_HUFF_NODES * sizeof(Mp3HuffNode), MEM_ZERO, __FILE__, __LINE__);
    g_mp3.tree[t] = tree;
    tree[0].x = tree[0].y = -1;
    int nextNode = 1;
    int count = (t >= 32) ? 16 : ct.size * ct.size;
    for (int i = 0; i < count; ++i) {
        int x = (t >= 32) ? i : i / ct.size;
        int y = (t >= 32) ? i : i % ct.size;
        int length = ct.lengths[i];
        u32 code = ct.codes[i];
        int node = 0;
        for (int b = length - 1; b >= 0; --b) {
            int bit = (code >> b) & 1;
            if (!tree[node].child[bit]) {
                ASSERT(nextNode < MP3_HUFF_NODES);
                tree[nextNode].x = tree[nextNode].y = -1;
                tree[node].child[bit] = (i16)nextNode++;
            }
            node = tree[node].child[bit];
        }
        tree[node].x = (i16)x;
        tree[node].y = (i16)y;

        u8 value = (u8)(x | (y << 4));
        if (t >= 32)
            value = (u8)i;
        if (length <= 8) {
            u32 first = code << (8 - length);
            for (u32 k = 0; k < (1u << (8 - length)); ++k) {
                g_mp3.lookValue[t][first + k]  = value;
                g_mp3.lookLength[t][first + k] = (u8)length;
            }
        }
        else {
            g_mp3.lookLength[t][code >> (length - 8)] = (u8)length;
        }
    }
}

void Mp3BuildHuffman () {
    for (int t = 0; t < MP3_HUFF_TABLES; ++t)
        BuildTable(t);
}

void Mp3FreeHuffman () {
    for (int t = 0; t < MP3_HUFF_TABLES; ++t) {
        if (g_mp3.tree[t])
            MemFree(g_mp3.tree[t]);
        g_mp3.tree[t] = nullptr;
    }
}

// One code word of table t at *pos: x and y (count1 tables: the quadruple in
// x). A lookup resolves codes up to 8 bits, the tree the longer ones.
static inline void DecodePair (int t, const u8 * buf, i32 * pos, int * x, int * y) {
    u32 peek = Mp3PeekBits8(buf, *pos);
    int length = g_mp3.lookLength[t][peek];
    if (length && length <= 8) {
        u8 v = g_mp3.lookValue[t][peek];
        *pos += length;
        *x = v & 15;
        *y = v >> 4;
        return;
    }
    const Mp3HuffNode * tree = g_mp3.tree[t];
    int node = 0;
    for (int bits = 0; bits < MP3_MAX_CODE_BITS; ++bits) {
        int next = tree[node].child[Mp3GetBits(buf, pos, 1)];
        if (!next)
            break;
        node = next;
        if (tree[node].x >= 0) {
            *x = tree[node].x;
            *y = tree[node].y;
            return;
        }
    }
    *x = *y = 0;
}

//============================================================================
// Scale factors
//============================================================================
void Mp3ReadScaleFactors (Mp3State * mp, int granule, int channel) {
    const Mp3GranuleInfo & gi = mp->gr[granule * 2 + channel];
    i32 * sf = mp->scalefac[granule * 2 + channel];
    i32 * sfShort = sf + 23;
    int slen1 = g_mp3Slen[0][gi.scalefac_compress & 15];
    int slen2 = g_mp3Slen[1][gi.scalefac_compress & 15];
    const u8 * res = mp->reservoir;
    i32 * pos = &mp->resBitPos;

    if (gi.window_switching_flag && gi.block_type == 2) {
        memset(sf, 0, sizeof(mp->scalefac[0]));
        int firstShort = 0;
        if (gi.mixed_block_flag) {
            for (int b = 0; b < 8; ++b)
                sf[b] = (i32)Mp3GetBits(res, pos, slen1);
            firstShort = 3;
        }
        for (int b = firstShort; b < 12; ++b) {
            int len = b < 6 ? slen1 : slen2;
            for (int w = 0; w < 3; ++w)
                sfShort[w * 13 + b] = (i32)Mp3GetBits(res, pos, len);
        }
        return;
    }

    static const int s_groupStart[5] = { 0, 6, 11, 16, 21 };
    const i32 * sf0 = mp->scalefac[channel];
    for (int g = 0; g < 4; ++g) {
        int len = g < 2 ? slen1 : slen2;
        bool reuse = granule == 1 && mp->scfsi[channel][g];
        for (int b = s_groupStart[g]; b < s_groupStart[g + 1]; ++b)
            sf[b] = reuse ? sf0[b] : (i32)Mp3GetBits(res, pos, len);
    }
    sf[21] = sf[22] = 0;
}

void Mp3ReadScaleFactorsLsf (Mp3State * mp, int channel) {
    const Mp3GranuleInfo & gi = mp->gr[channel];
    i32 * sf = mp->scalefac[channel];
    i32 * sfShort = sf + 23;
    int s = gi.scalefac_compress;
    int slen[4] = { 0, 0, 0, 0 };
    int row;
    bool intensity = channel == 1 && (mp->header.modeExt & 1);
    if (!intensity) {
        if (s < 400) {
            slen[0] = (s >> 4) / 5;
            slen[1] = (s >> 4) % 5;
            slen[2] = (s & 15) >> 2;
            slen[3] = s & 3;
            row = 0;
        }
        else if (s < 500) {
            int t = s - 400;
            slen[0] = (t >> 2) / 5;
            slen[1] = (t >> 2) % 5;
            slen[2] = t & 3;
            row = 1;
        }
        else {
            int t = s - 500;
            slen[0] = t / 3;
            slen[1] = t % 3;
            row = 2;
        }
        mp->gr[channel].preflag = row == 2;
    }
    else {
        mp->intensityScale = s & 1;
        int t = s >> 1;
        if (t < 180) {
            slen[0] = t / 36;
            slen[1] = (t % 36) / 6;
            slen[2] = (t % 36) % 6;
            row = 3;
        }
        else if (t < 244) {
            int u = t - 180;
            slen[0] = (u & 63) >> 4;
            slen[1] = (u & 15) >> 2;
            slen[2] = u & 3;
            row = 4;
        }
        else {
            int u = t - 244;
            slen[0] = u / 3;
            slen[1] = u % 3;
            row = 5;
        }
        mp->gr[channel].preflag = 0;
    }

    memset(sf, 0, sizeof(mp->scalefac[0]));
    if (channel == 1)
        memset(mp->isMax, 0, sizeof(mp->isMax));
    const u8 * res = mp->reservoir;
    i32 * pos = &mp->resBitPos;
    bool shortBlocks = gi.window_switching_flag && gi.block_type == 2;
    int kind = !shortBlocks ? 0 : gi.mixed_block_flag ? 2 : 1;
    const u8 * nr = g_mp3NrOfSfb[row][kind];

    if (kind == 0) {
        int band = 0;
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < nr[p] && band < 22; ++i, ++band) {
                sf[band] = (i32)Mp3GetBits(res, pos, slen[p]);
                if (channel == 1)
                    mp->isMax[band] = (1 << slen[p]) - 1;
            }
        }
        return;
    }

    int band = 0;
    for (int p = 0; p < 4; ++p) {
        int count = nr[p];
        if (p == 0 && kind == 2) {
            for (int b = 0; b < 6; ++b) {
                sf[b] = (i32)Mp3GetBits(res, pos, slen[0]);
                if (channel == 1)
                    mp->isMax[b] = (1 << slen[0]) - 1;
            }
            count -= 6;
            band = 3;
        }
        for (int i = 0; i < count / 3 && band < 13; ++i, ++band) {
            for (int w = 0; w < 3; ++w)
                sfShort[w * 13 + band] = (i32)Mp3GetBits(res, pos, slen[p]);
            if (channel == 1)
                mp->isMax[6 + band] = (1 << slen[p]) - 1;
        }
    }
    for (int w = 0; w < 3; ++w)
        sfShort[w * 13 + 12] = 0;
}

//============================================================================
// Spectral values
//============================================================================
static int LongBandStart (const Mp3BandTable & bt, int band) {
    return band >= 23 ? 576 : bt.longStart[band];
}

int Mp3DecodeHuffman (Mp3State * mp, int granule, int channel, i16 * coded) {
    const Mp3GranuleInfo & gi = mp->gr[granule * 2 + channel];
    const u8 * res = mp->reservoir;
    i32 part2Start = mp->resBitPos;
    // Part 3 never ends past the data held: lengths beyond it read zeros.
    i32 part3End = part2Start + gi.part2_3_length;
    if (part3End > mp->resFill * 8)
        part3End = mp->resFill * 8;

    if (mp->header.id)
        Mp3ReadScaleFactors(mp, granule, channel);
    else
        Mp3ReadScaleFactorsLsf(mp, channel);

    const Mp3BandTable & bt = g_mp3Bands[Mp3BandRow(mp)];
    int bigEnd = gi.big_values * 2;
    if (bigEnd > 576)
        bigEnd = 576;
    int region1, region2;
    if (!gi.window_switching_flag) {
        region1 = LongBandStart(bt, gi.region0_count + 1);
        region2 = LongBandStart(bt, gi.region0_count + gi.region1_count + 2);
    }
    else {
        // Short blocks: three short bands of three windows (line 36, and 72 on
        // the 8,000 Hz bands); otherwise the start of long band 8.
        region1 = (gi.block_type == 2 && !gi.mixed_block_flag) ? 3 * bt.shortStart[3] : LongBandStart(bt, 8);
        region2 = 576;
    }
    if (region1 > bigEnd)
        region1 = bigEnd;
    if (region2 > bigEnd)
        region2 = bigEnd;
    int regionEnd[3] = { region1, region2, bigEnd };

    int line = 0;
    i32 pos = mp->resBitPos;
    for (int r = 0; r < 3; ++r) {
        int t = gi.table_select[r];
        int end = regionEnd[r];
        if (t == 0 || !g_mp3.tree[t]) {
            for (; line < end; ++line)
                coded[line] = 0;
            continue;
        }
        int linbits = g_mp3Linbits[t];
        for (; line < end; line += 2) {
            int x, y;
            DecodePair(t, res, &pos, &x, &y);
            if (x == 15 && linbits > 0)
                x += (int)Mp3GetBits(res, &pos, linbits);
            if (x && Mp3GetBits(res, &pos, 1))
                x |= 0x4000;
            if (y == 15 && linbits > 0)
                y += (int)Mp3GetBits(res, &pos, linbits);
            if (y && Mp3GetBits(res, &pos, 1))
                y |= 0x4000;
            coded[line] = (i16)x;
            coded[line + 1] = (i16)y;
        }
    }
    if (line > 576)
        line = 576;

    int t = 32 + (gi.count1table_select & 1);
    while (line < 576 && pos < part3End) {
        int q, unused;
        DecodePair(t, res, &pos, &q, &unused);
        int values[4] = { (q >> 3) & 1, (q >> 2) & 1, (q >> 1) & 1, q & 1 };
        for (int k = 0; k < 4; ++k) {
            int v = values[k];
            if (v && Mp3GetBits(res, &pos, 1))
                v |= 0x4000;
            // The two spare values take what spills past the last line.
            if (line + k < 578)
                coded[line + k] = (i16)v;
        }
        line += 4;
    }
    if (line > 576)
        line = 576;
    for (int i = line; i < 578; ++i)
        coded[i] = 0;

    mp->resBitPos = part3End > part2Start ? part3End : part2Start;
    mp->codedLines[channel] = line;
    mp->zeroLines[channel] = 576 - line;
    return 1;
}
