// Mp3Layer3: requantisation, stereo processing and reordering, alias reduction, the hybrid filter bank and the synthesis of a granule.
#include "Engine/Sound/Mp3/Mp3Int.h"

#include "Base/Rtl/Mem.h"

#include <math.h>
#include <string.h>

#define MP3_POWER_ENTRIES 8208

// The stereo step's scratch: only the decode thread decodes.
static float s_isRatio[576];
static float s_isFactor[2][576];
static float s_lsfIo;

//============================================================================
// Tables
//============================================================================
void Mp3BuildLayer3Tables () {
    g_mp3.power = (float *)MemAlloc(MP3_POWER_ENTRIES * sizeof(float), 0, __FILE__, __LINE__);
    const float exponent = 4.0f / 3.0f;
    for (int i = 0; i < MP3_POWER_ENTRIES; ++i)
        g_mp3.power[i] = (float)pow((double)i, (double)exponent);
    for (int i = 0; i < 256; ++i) {
        g_mp3.gainHalf[i] = (float)pow(2.0, -i / 2.0);
        g_mp3.gainTwo[i] = (float)pow(2.0, -2.0 * i);
    }
    static const double s_ci[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
    for (int i = 0; i < 8; ++i) {
        double sq = sqrt(1.0 + s_ci[i] * s_ci[i]);
        g_mp3.aliasCs[i] = (float)(1.0 / sq);
        g_mp3.aliasCa[i] = (float)(s_ci[i] / sq);
    }
    // Short blocks are coded band by band, window by window; a line of
    // frequency f in window w belongs at (f / 6) * 18 + w * 6 + f % 6.
    for (int row = 0; row < 9; ++row) {
        const Mp3BandTable & bt = g_mp3Bands[row];
        int line = 0;
        for (int b = 0; b < 13; ++b) {
            int start = bt.shortStart[b];
            int width = bt.shortStart[b + 1] - start;
            for (int w = 0; w < 3; ++w)
                for (int q = 0; q < width; ++q) {
                    int f = start + q;
                    g_mp3.reorder[row][line++] = (i16)((f / 6) * 18 + w * 6 + f % 6);
                }
        }
    }
}

void Mp3FreeLayer3Tables () {
    if (g_mp3.power)
        MemFree(g_mp3.power);
    g_mp3.power = nullptr;
}

//============================================================================
// Requantisation
//============================================================================
// For short blocks: the band and window of every coded line.
static void ShortFactors (const Mp3State * mp, const Mp3GranuleInfo & gi, const i32 * sf, float g, float (* fac)[13]) {
    (void)mp;
    int shift = gi.scalefac_scale + 1;
    for (int w = 0; w < 3; ++w) {
        float wg = g * g_mp3.gainTwo[gi.subblock_gain[w] & 7];
        for (int b = 0; b < 13; ++b) {
            int idx = shift * sf[23 + w * 13 + b];
            fac[w][b] = wg * g_mp3.gainHalf[idx < 256 ? idx : 255];
        }
    }
}

static void Mp3Requantize (Mp3State * mp, int granule, int channel, const i16 * coded, float * xr) {
    const Mp3GranuleInfo & gi = mp->gr[granule * 2 + channel];
    const i32 * sf = mp->scalefac[granule * 2 + channel];
    const Mp3BandTable & bt = g_mp3Bands[Mp3BandRow(mp)];
    float g = powf(2.0f, (gi.global_gain - 210) * 0.25f);
    int count = mp->codedLines[channel];
    int shift = gi.scalefac_scale + 1;
    bool shortBlocks = gi.window_switching_flag && gi.block_type == 2;

    float longFac[22];
    for (int b = 0; b < 22; ++b) {
        int idx = shift * (sf[b] + (gi.preflag ? g_mp3Pretab[b] : 0));
        longFac[b] = g * g_mp3.gainHalf[idx < 256 ? idx : 255];
    }
    float shortFac[3][13];
    if (shortBlocks)
        ShortFactors(mp, gi, sf, g, shortFac);

    int line = 0;
    if (!shortBlocks || gi.mixed_block_flag) {
        int longEnd = shortBlocks ? 36 : 576;
        for (int b = 0; b < 22 && line < count && line < longEnd; ++b) {
            int end = bt.longStart[b + 1];
            if (end > longEnd)
                end = longEnd;
            for (; line < end && line < count; ++line) {
                int v = coded[line];
                float m = g_mp3.power[v & 0x3FFF] * longFac[b];
                xr[line] = (v & 0x4000) ? -m : m;
            }
        }
    }
    if (shortBlocks) {
        for (int b = gi.mixed_block_flag ? 3 : 0; b < 13 && line < count; ++b) {
            int width = bt.shortStart[b + 1] - bt.shortStart[b];
            for (int w = 0; w < 3; ++w) {
                float f = shortFac[w][b];
                for (int q = 0; q < width && line < count; ++q, ++line) {
                    int v = coded[line];
                    float m = g_mp3.power[v & 0x3FFF] * f;
                    xr[line] = (v & 0x4000) ? -m : m;
                }
            }
        }
    }
    for (; line < 576; ++line)
        xr[line] = 0.0f;
}

//============================================================================
// Stereo processing and reordering
//============================================================================
// (kL, kR): (1, 1) at position 0, (io^((p + 1) / 2), 1) at odd positions,
// (1, io^(p / 2)) at even ones; positions up to 16 by repeated products.
void Mp3IntensityFactorsLsf (int position, float io, int line, float (* factor)[576]) {
    int power = (position & 1) ? (position + 1) / 2 : position / 2;
    float k = 1.0f;
    if (position <= 16) {
        for (int i = 0; i < power; ++i)
            k *= io;
    }
    else {
        k = powf(io, (float)power);
    }
    factor[0][line] = (position & 1) ? k : 1.0f;
    factor[1][line] = (position & 1) ? 1.0f : k;
}

// Marks the lines [start, end) of the region as intensity-coded with the
// given position, unless the position is the band's illegal one.
static void MarkIntensity (Mp3State * mp, u8 * isLine, int start, int end, int position, int illegal) {
    if (position == illegal)
        return;
    for (int i = start; i < end; ++i) {
        isLine[i] = 1;
        if (mp->header.id) {
            float r = tanf((float)position * 0.2617993950843811f);
            s_isRatio[i] = r;
        }
        else {
            Mp3IntensityFactorsLsf(position, s_lsfIo, i, s_isFactor);
        }
    }
}

static int HighestNonzero (const float * x, int start, int end) {
    for (int i = end - 1; i >= start; --i)
        if (x[i] != 0.0f)
            return i;
    return -1;
}

static void FindIntensity (Mp3State * mp, int granule, const float * right, u8 * isLine) {
    const Mp3GranuleInfo & gi = mp->gr[granule * 2 + 1];
    const i32 * sf = mp->scalefac[granule * 2 + 1];
    const Mp3BandTable & bt = g_mp3Bands[Mp3BandRow(mp)];
    bool lsf = !mp->header.id;
    bool shortBlocks = gi.window_switching_flag && gi.block_type == 2;

    bool longPart = !shortBlocks;
    if (shortBlocks) {
        int firstBand = gi.mixed_block_flag ? 3 : 0;
        bool anyShortNonzero = false;
        for (int w = 0; w < 3; ++w) {
            // Coded lines of band b, window w start at 3 * start(b) + w * width(b).
            int top = -1;
            for (int b = 12; b >= firstBand; --b) {
                int start = bt.shortStart[b];
                int width = bt.shortStart[b + 1] - start;
                int first = 3 * start + w * width;
                if (HighestNonzero(right, first, first + width) >= 0) {
                    top = b;
                    break;
                }
            }
            if (top >= firstBand)
                anyShortNonzero = true;
            for (int b = (top < firstBand ? firstBand : top + 1); b < 13; ++b) {
                int bandSf = b < 12 ? b : 11;
                int start = bt.shortStart[b];
                int width = bt.shortStart[b + 1] - start;
                int first = 3 * start + w * width;
                int position = sf[23 + w * 13 + bandSf];
                int illegal = lsf ? mp->isMax[6 + bandSf] : 7;
                MarkIntensity(mp, isLine, first, first + width, position, illegal);
            }
        }
        if (gi.mixed_block_flag && !anyShortNonzero)
            longPart = true;
    }
    if (!longPart)
        return;
    int longEnd = shortBlocks ? 36 : 576;
    int top = HighestNonzero(right, 0, longEnd);
    int band = 0;
    if (top >= 0) {
        while (band < 21 && bt.longStart[band + 1] <= top)
            ++band;
        ++band;
    }
    for (int b = band; b < 22 && bt.longStart[b] < longEnd; ++b) {
        int bandSf = b < 21 ? b : 20;
        int end = bt.longStart[b + 1] < longEnd ? bt.longStart[b + 1] : longEnd;
        int position = sf[bandSf];
        int illegal = lsf ? mp->isMax[bandSf] : 7;
        MarkIntensity(mp, isLine, bt.longStart[b], end, position, illegal);
    }
}

static void Mp3StereoReorder (Mp3State * mp, int granule, float (* xr)[576], float (* out)[576]) {
    const Mp3Header & h = mp->header;
    int row = Mp3BandRow(mp);
    if (mp->channels == 2 && h.mode == 1) {
        bool ms = (h.modeExt & 2) != 0;
        bool is = (h.modeExt & 1) != 0;
        u8 isLine[576];
        memset(isLine, 0, sizeof(isLine));
        if (is) {
            s_lsfIo = mp->intensityScale ? 0.70710678118654752f : 0.84089641525371454f;
            FindIntensity(mp, granule, xr[1], isLine);
        }
        const float r2 = 0.70710678118654752f;
        for (int i = 0; i < 576; ++i) {
            float l = xr[0][i], r = xr[1][i];
            if (isLine[i]) {
                if (h.id) {
                    float ratio = s_isRatio[i];
                    xr[0][i] = l * ratio / (1.0f + ratio);
                    xr[1][i] = l / (1.0f + ratio);
                }
                else {
                    xr[0][i] = l * s_isFactor[0][i];
                    xr[1][i] = l * s_isFactor[1][i];
                }
            }
            else if (ms) {
                xr[0][i] = (l + r) * r2;
                xr[1][i] = (l - r) * r2;
            }
        }
    }
    for (int ch = 0; ch < mp->channels; ++ch) {
        const Mp3GranuleInfo & gi = mp->gr[granule * 2 + ch];
        if (gi.window_switching_flag && gi.block_type == 2) {
            int first = gi.mixed_block_flag ? 36 : 0;
            for (int i = 0; i < first; ++i)
                out[ch][i] = xr[ch][i];
            for (int i = first; i < 576; ++i)
                out[ch][g_mp3.reorder[row][i]] = xr[ch][i];
        }
        else {
            memcpy(out[ch], xr[ch], sizeof(out[ch]));
        }
    }
}

//============================================================================
// Alias reduction
//============================================================================
static void Mp3AliasReduce (Mp3State * mp, int granule, int channel, float * x) {
    const Mp3GranuleInfo & gi = mp->gr[granule * 2 + channel];
    if (gi.window_switching_flag && gi.block_type == 2)
        return;
    for (int sb = 1; sb < 32; ++sb) {
        float * p = x + sb * 18;
        for (int i = 0; i < 8; ++i) {
            float lower = p[-1 - i];
            float upper = p[i];
            p[-1 - i] = lower * g_mp3.aliasCs[i] - upper * g_mp3.aliasCa[i];
            p[i] = upper * g_mp3.aliasCs[i] + lower * g_mp3.aliasCa[i];
        }
    }
}

//============================================================================
// Filter bank and synthesis of one granule
//============================================================================
void Mp3DecodeGranule (Mp3State * mp, int granule, i16 (* coded)[578], i16 * pcm) {
    float xr[2][576];
    float stereo[2][576];
    int channels = mp->channels;
    for (int ch = 0; ch < channels; ++ch) {
        Mp3DecodeHuffman(mp, granule, ch, coded[ch]);
        Mp3Requantize(mp, granule, ch, coded[ch], xr[ch]);
    }
    Mp3StereoReorder(mp, granule, xr, stereo);

    int limit = 32;
    bool anyShort = false;
    for (int ch = 0; ch < channels; ++ch) {
        const Mp3GranuleInfo & gi = mp->gr[granule * 2 + ch];
        anyShort |= gi.window_switching_flag && gi.block_type == 2;
    }
    if (!anyShort) {
        // Alias reduction moves the top coded subband's energy into the first
        // lines of the subband above it: that one is transformed too.
        limit = 1;
        for (int ch = 0; ch < channels; ++ch) {
            int n = mp->codedLines[ch] > 0 ? (mp->codedLines[ch] - 1) / 18 + 2 : 1;
            if (n > limit)
                limit = n;
        }
        if (limit > 32)
            limit = 32;
    }

    for (int ch = 0; ch < channels; ++ch) {
        const Mp3GranuleInfo & gi = mp->gr[granule * 2 + ch];
        Mp3AliasReduce(mp, granule, ch, stereo[ch]);
        alignas(16) float hybrid[32 * 18];
        for (int sb = 0; sb < 32; ++sb) {
            float * overlap = mp->overlap[ch][sb];
            float * out = hybrid + sb * 18;
            if (sb >= limit) {
                for (int i = 0; i < 18; ++i)
                    out[i] = (sb & 1) && (i & 1) ? -overlap[i] : overlap[i];
                memset(overlap, 0, 18 * sizeof(float));
                continue;
            }
            int blockType = gi.window_switching_flag ? gi.block_type : 0;
            if (sb < 2 && gi.mixed_block_flag)
                blockType = 0;
            if (blockType == 2)
                g_mp3Kernels.imdctShort(stereo[ch] + sb * 18, sb, out, overlap);
            else
                g_mp3Kernels.imdctLong(stereo[ch] + sb * 18, sb, out, overlap, g_mp3.imdctWindow[blockType]);
        }

        Mp3SynthBank * banks = mp->banks + ch * 2;
        for (int slot = 0; slot < 18; ++slot) {
            int offset = mp->ringOffset[ch];
            int toggle = mp->toggle[ch];
            Mp3SynthBank * sel = banks + toggle;
            Mp3SynthBank * other = banks + (1 - toggle);
            g_mp3Kernels.synthDct(hybrid, slot, &sel->row[0][offset], &other->row[0][offset]);
            g_mp3Kernels.synthWindow(sel, g_mp3.synthRows, offset, pcm + slot * 32 * channels + ch, 2 * channels, toggle);
            mp->ringOffset[ch] = (offset + 15) & 15;
            mp->toggle[ch] = 1 - toggle;
        }
    }
}
