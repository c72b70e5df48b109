// Mp3: the MPEG audio Layer III decoder: per-stream state, open, decode one frame at a time to 16-bit PCM.
#pragma once

#include "Base/Rtl/Types.h"

// Processor features that choose the transform kernels.
enum {
    CPU_SIMD_MMX   = 1,
    CPU_SIMD_3DNOW = 2,
    CPU_SIMD_SSE   = 4,
};

#define MP3_RESERVOIR_BYTES     8192
// Zeros behind the reservoir: a granule whose lengths run past the data held
// reads zeros there, never the state's next fields.
#define MP3_RESERVOIR_PAD       2560
#define MP3_STAGING_BYTES       32768
#define MP3_MAX_FRAME_PCM_BYTES 4608

// Two banks per channel of 17 rows by 16 time slots.
struct Mp3SynthBank {
    float row[17][16];
};
static_assert(sizeof(Mp3SynthBank) == 1088, "synthesis bank layout");

// One granule's side information for one channel.
struct Mp3GranuleInfo {
    i32 part2_3_length;
    i32 big_values;
    i32 global_gain;
    i32 scalefac_compress;
    i32 window_switching_flag;
    i32 block_type;
    i32 mixed_block_flag;
    i32 table_select[3];
    i32 subblock_gain[3];
    i32 region0_count;
    i32 region1_count;
    i32 preflag;
    i32 scalefac_scale;
    i32 count1table_select;
};

struct Mp3Header {
    i32 id;             // 1 MPEG-1, 0 the lower sampling frequencies
    i32 mpeg25;
    i32 layer;          // 1 = Layer III
    i32 protection;     // 0 = a CRC follows the header
    i32 bitrateIndex;
    i32 rateIndex;
    i32 padding;
    i32 privateBit;
    i32 mode;           // 0 stereo, 1 joint, 2 dual channel, 3 single channel
    i32 modeExt;        // bit 1 mid/side, bit 0 intensity
    i32 copyright;
    i32 original;
    i32 emphasis;
};

struct Mp3RefHeader {
    i32 valid;
    i32 id;
    i32 mpeg25;
    i32 layer;
    i32 protection;
    i32 rateIndex;
    i32 mode;
    i32 copyright;
    i32 original;
};

struct Mp3State;
typedef int (* Mp3FrameProc)(Mp3State * mp);

// The whole state of one stream. The caller owns it; the decoder allocates
// nothing per stream, so a state is simply dropped or opened again.
struct Mp3State {
    Mp3SynthBank *  banks;          // 16-byte aligned inside bankStore: [channel * 2 + bank]
    u8              bankStore[4 * sizeof(Mp3SynthBank) + 16];
    float           overlap[2][32][18];
    i32             ringOffset[2];
    i32             toggle[2];

    const u8 *      data;
    u32             size;
    u32             readPos;
    i32             streamPos;

    u8              reservoir[MP3_RESERVOIR_BYTES + MP3_RESERVOIR_PAD];
    i32             resFill;
    i32             resBitPos;

    u8              headerBuf[64];
    i32             headerBitPos;
    i32             headerLength;
    i32             sideInfoLength;

    u8 *            staging;        // 16-byte aligned inside stagingStore
    u8              stagingStore[MP3_STAGING_BYTES + 16];
    i32             produced;
    i32             handed;

    Mp3Header       header;
    Mp3RefHeader    ref;

    i32             mainDataBegin;
    i32             scfsi[2][32];
    Mp3GranuleInfo  gr[4];          // granule * 2 + channel

    i32             scalefac[4][23 + 3 * 13];   // granule * 2 + channel
    i32             intensityScale;
    i32             isMax[32];

    i32             bitrate;
    i32             sampleRate;
    i32             frameLength;
    i32             mainDataLength;
    i32             channels;
    i32             granules;
    i32             codedLines[2];
    i32             zeroLines[2];
    i32             seekPos;
    Mp3FrameProc    decodeFrame;
    Mp3FrameProc    readSideInfo;
};

// The PCM format record of the platform's multimedia interface.
#pragma pack(push, 2)
struct Mp3WaveFormat {
    u16 formatTag;
    u16 channels;
    u32 samplesPerSec;
    u32 avgBytesPerSec;
    u16 blockAlign;
    u16 bitsPerSample;
    u16 extraSize;
};
#pragma pack(pop)
static_assert(sizeof(Mp3WaveFormat) == 18, "wave format record is 18 bytes");

// Builds the process-wide tables and chooses the kernels; once per process,
// before any stream decodes.
void Mp3Startup ();
int  Mp3Shutdown ();

// 1 when the data hold a Layer III frame (the format record is filled when
// given), else 0. Opening again restarts the stream from its beginning.
int  Mp3Open (Mp3State * mp, const void * data, u32 bytes, Mp3WaveFormat * format);

// Decodes frames into *dstPtr until one yields PCM: 1 with the PCM copied
// (*dstPtr and *dstBytes advanced), 0 when the data ended, -2 when the
// frame's PCM does not fit (the frame is consumed, nothing is copied).
int  Mp3Decode (Mp3State * mp, u8 ** dstPtr, u32 * dstBytes);

// PCM bytes of one frame.
int  Mp3GetFrameBytes (unsigned sampleRate, unsigned channels, unsigned bytesPerSample);

// The processor's SIMD features (CPU_SIMD_*).
unsigned CpuDetectSimd ();
