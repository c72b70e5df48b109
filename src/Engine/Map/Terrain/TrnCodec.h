// TrnCodec: the terrain's codecs: the bit store, canonical Huffman, the height codec, shadow runs and the DXT5 block encoder.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Bit store: fields most significant bit first
//============================================================================
// The window always holds the next 32 bits of the stream, its first bit in
// bit 31; bits past the end read as 0 and are not counted as valid.
struct TrnBitReader {
    const u8 * cursor;      // the next byte to enter the look-ahead
    const u8 * start;
    const u8 * end;
    u32        window;
    u32        valid;       // valid bits in the window
    u32        ahead;       // the look-ahead word, its first bit in bit 31
    u32        aheadBits;   // bits in the look-ahead
};

void     TrnBitReaderInit (TrnBitReader * reader, const void * data, unsigned bytes);
// The next n bits (1 .. 32) without moving.
u32      TrnBitPeek (const TrnBitReader * reader, unsigned n);
// Moves past n bits, 0 <= n <= 31.
void     TrnBitSkip (TrnBitReader * reader, unsigned n);
// Peek then skip; n 1 .. 31.
u32      TrnBitRead (TrnBitReader * reader, unsigned n);
unsigned TrnBitValid (const TrnBitReader * reader);
// Moves to the next byte boundary.
void     TrnBitAlign (TrnBitReader * reader);
// Whole bytes the bits consumed so far take.
unsigned TrnBitBytesConsumed (const TrnBitReader * reader);

struct TrnBitWriter {
    u8 * cursor;
    u8 * end;
    u32  acc;
    u32  freeBits;          // 32 when empty
};

void TrnBitWriterInit (TrnBitWriter * writer, void * data, unsigned bytes);
// count 1 .. 31, value < 2^count.
void TrnBitWrite (TrnBitWriter * writer, unsigned count, u32 value);
void TrnBitFlush (TrnBitWriter * writer);

//============================================================================
// Canonical Huffman
//============================================================================
#define TRN_HUFF_MAX_SYMBOLS 1024
#define TRN_HUFF_MAX_LENGTH  18
#define TRN_HUFF_FAST_BITS   8

struct TrnHuffLengths {
    unsigned alphabet;                              // symbols of the alphabet
    unsigned maxLength;
    u32      counts[TRN_HUFF_MAX_LENGTH + 1];       // [L], L 1 .. maxLength
    unsigned total;
    u16      symbols[TRN_HUFF_MAX_SYMBOLS];         // in code order
};

struct TrnHuffFast {
    u16 symbol;
    u8  length;             // 0: the code is longer than the fast bits
};

struct TrnHuffman {
    TrnHuffFast fast[1 << TRN_HUFF_FAST_BITS];
    unsigned    maxLength;
    u32         firstIndex[TRN_HUFF_MAX_LENGTH + 1];
    u32         firstCode[TRN_HUFF_MAX_LENGTH + 1];
    int         lastCode[TRN_HUFF_MAX_LENGTH + 1];  // -1 when no code has the length
    u16         symbols[TRN_HUFF_MAX_SYMBOLS];
};

// Reads counts of countWidth-coded width for each length, then the symbols;
// false when the table is cut short or could not be a code.
bool TrnHuffReadLengths (TrnHuffLengths * lengths, TrnBitReader * reader, unsigned alphabet, unsigned maxLength,
                         unsigned countWidth);
void TrnHuffBuild (TrnHuffman * huff, const TrnHuffLengths * lengths);
u32  TrnHuffDecode (const TrnHuffman * huff, TrnBitReader * reader);

//============================================================================
// Height codec
//============================================================================
#define TRN_HEIGHT_ALPHABET  1024
#define TRN_HEIGHT_ESCAPE    1023
#define TRN_HEIGHT_ZERO      512        // the symbol of coefficient 0

// The largest height magnitude a decoded stream can hold. A coefficient lies
// in -32768 ... 32767 + 65535 (a signed 16-bit base plus at most 16 bits);
// each pass of the transform sums three of them, so the two passes give at
// most 9 x 98302. A Bloated payload with a height beyond it was made by no
// bloat, and its differences would overflow the normals.
#define TRN_HEIGHT_MAX_ABS   884718.0f

// dims.x * dims.y / 1024 chunks from the stream at *cursor, appended to out
// as dims.x * dims.y f32 heights in chunk-block order; the cursor moves by
// the bytes the stream took. False when the stream is cut short or bad.
bool TrnCodecHeightDecode (const Coord2u & dims, const u8 ** cursor, const u8 * end, TArray<u8> * out);
// The inverse transform of one row or column (a, b, c, d).
void TrnCodecHeightTransform (const int in[4], int out[4]);

//============================================================================
// Shadow runs
//============================================================================
// Bytes written (at most capacity; the rest are dropped).
unsigned TrnCodecShadowEncode (const u8 * bits, unsigned width, unsigned stride, unsigned lines, u8 * out,
                               unsigned capacity);
bool     TrnCodecShadowDecode (unsigned bytes, const u8 * in, u8 * bits, unsigned width, unsigned stride,
                               unsigned lines);

//============================================================================
// DXT5 block of alpha = 255 - value over a uniform colour
//============================================================================
// Encodes the 4 x 4 values at src (line stride `stride`) into block and
// writes their 2 x 2 averages to half (two lines, same stride).
void TrnCodecBlockEncode (const u8 * src, unsigned stride, u32 colorPair, u8 block[16], u8 * half);
