// Mp3Int: what the decoder's files share: tables, bit readers, the granule steps and the kernel choice.
#pragma once

#include "Engine/Sound/Mp3/Mp3.h"


struct Mp3HuffNode {
    i16 child[2];
    i16 x;
    i16 y;
};
static_assert(sizeof(Mp3HuffNode) == 8, "tree node is 8 bytes");
#define MP3_HUFF_NODES 512
#define MP3_HUFF_TABLES 34

// The standard's code tables in their printed form: for each x and y of the
// square, the code word (most significant bit first) and its length.
struct Mp3CodeTable {
    int         size;       // x and y run 0 .. size - 1 (count1 tables: 16 quadruples)
    const u16 * codes;
    const u8 *  lengths;
};
extern const Mp3CodeTable g_mp3CodeTables[MP3_HUFF_TABLES];
extern const int g_mp3Linbits[MP3_HUFF_TABLES];

// Scale-factor bands of one sampling frequency.
struct Mp3BandTable {
    i16 longStart[23];
    i16 shortStart[14];
};
// Index: MPEG-1 44.1, 48, 32 kHz; MPEG-2 22.05, 24, 16 kHz; MPEG-2.5 11.025, 12, 8 kHz.
extern const Mp3BandTable g_mp3Bands[9];
extern const u8  g_mp3Slen[2][16];
extern const u8  g_mp3NrOfSfb[6][3][4];
extern const u8  g_mp3Pretab[22];
extern const double g_mp3SynthD[512];      // the synthesis window D
extern const int g_mp3Bitrate[2][15];      // [id][index]
extern const int g_mp3Rate[2][2][3];       // [id][mpeg25][index]

// Built by Mp3Startup.
struct Mp3Tables {
    Mp3HuffNode *   tree[MP3_HUFF_TABLES];
    u8              lookValue[MP3_HUFF_TABLES][256];
    u8              lookLength[MP3_HUFF_TABLES][256];
    float *         power;                  // 8,208 entries of i^(4/3)
    float           gainHalf[256];          // 2^(-i/2)
    float           gainTwo[256];           // 2^(-2i)
    float           imdctWindow[4][36];
    float           synthWindow[17 * 32 + 4];   // 16-byte aligned rows live at synthRows
    float *         synthRows;
    i16             reorder[9][576];
    float           aliasCs[8];
    float           aliasCa[8];
};
extern Mp3Tables g_mp3;

int  Mp3BandRow (const Mp3State * mp);

// Bit readers, most significant bit first.
u32  Mp3GetBits (const u8 * buffer, i32 * bitPos, int n);
u32  Mp3PeekBits8 (const u8 * buffer, i32 bitPos);

// Frame steps.
int  Mp3SyncFrame (Mp3State * mp, i32 position);
int  Mp3ReadSideInfo (Mp3State * mp);
int  Mp3DecodeFrame (Mp3State * mp);
u32  Mp3ReadSource (Mp3State * mp, void * dst, u32 count, i32 position);

// Granule steps.
void Mp3BuildHuffman ();
void Mp3FreeHuffman ();
int  Mp3DecodeHuffman (Mp3State * mp, int granule, int channel, i16 * coded);
void Mp3ReadScaleFactors (Mp3State * mp, int granule, int channel);
void Mp3ReadScaleFactorsLsf (Mp3State * mp, int channel);
void Mp3BuildLayer3Tables ();
void Mp3FreeLayer3Tables ();
void Mp3DecodeGranule (Mp3State * mp, int granule, i16 (* coded)[578], i16 * pcm);

// Kernels and their choice.
typedef void (* Mp3ImdctLongFn)(float * in, int subband, float * out, float * overlap, const float * window);
typedef void (* Mp3ImdctShortFn)(float * in, int subband, float * out, float * overlap);
typedef void (* Mp3SynthDctFn)(const float * hybrid, int slot, float * colA, float * colB);
typedef void (* Mp3SynthWindowFn)(const Mp3SynthBank * bank, const float * window, int offset, i16 * pcm, int stride, int parity);
struct Mp3Kernels {
    Mp3ImdctLongFn   imdctLong;
    Mp3ImdctShortFn  imdctShort;
    Mp3SynthDctFn    synthDct;
    Mp3SynthWindowFn synthWindow;
};
extern Mp3Kernels g_mp3Kernels;
void Mp3BuildKernelTables ();
void Mp3ChooseKernels (unsigned simd);

void Mp3ImdctLong (float * in, int subband, float * out, float * overlap, const float * window);
void Mp3ImdctLong3dNow (float * in, int subband, float * out, float * overlap, const float * window);
void Mp3ImdctShort (float * in, int subband, float * out, float * overlap);
void Mp3ImdctShort3dNow (float * in, int subband, float * out, float * overlap);
void Mp3SynthDct (const float * hybrid, int slot, float * colA, float * colB);
void Mp3SynthDct3dNow (const float * hybrid, int slot, float * colA, float * colB);
void Mp3SynthWindow (const Mp3SynthBank * bank, const float * window, int offset, i16 * pcm, int stride, int parity);
void Mp3SynthWindow3dNow (const Mp3SynthBank * bank, const float * window, int offset, i16 * pcm, int stride, int parity);
void Mp3SynthWindowSse (const Mp3SynthBank * bank, const float * window, int offset, i16 * pcm, int stride, int parity);
