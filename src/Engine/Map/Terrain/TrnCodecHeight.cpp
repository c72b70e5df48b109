// TrnCodecHeight: the height codec: per chunk, Huffman-coded coefficients of 4 x 4 blocks through an integer transform.
#include "Engine/Map/Terrain/TrnCodec.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnData.h"

#include <string.h>

#define CHUNK_VALUES  (CHUNK_SIZE * CHUNK_SIZE)
#define BLOCKS_ACROSS (CHUNK_SIZE / 4)

void TrnCodecHeightTransform (const int in[4], int out[4]) {
    const int a = in[0], b = in[1], c = in[2], d = in[3];
    out[0] = a - b - c;
    out[1] = a - b + c;
    out[2] = a + b - d;
    out[3] = a + b + d;
}

static int ReadSigned16 (TrnBitReader * reader) {
    return (int)(i16)(u16)TrnBitRead(reader, 16);
}

// One chunk's 1,024 heights, lines of 32 values.
static bool DecodeChunk (TrnBitReader * reader, TrnHuffLengths * lengths, TrnHuffman * huff, float * out) {
    const int      dcBase   = ReadSigned16(reader);
    const unsigned dcBits   = TrnBitRead(reader, 4) + 1;
    const int      escBase  = ReadSigned16(reader);
    const unsigned escBits  = TrnBitRead(reader, 4) + 1;
    if (TrnBitValid(reader))
        TrnBitAlign(reader);
    if (!TrnHuffReadLengths(lengths, reader, TRN_HEIGHT_ALPHABET, TRN_HUFF_MAX_LENGTH, 8))
        return false;
    TrnHuffBuild(huff, lengths);

    for (unsigned block = 0; block < BLOCKS_ACROSS * BLOCKS_ACROSS; ++block) {
        int k[16];
        if (!TrnBitValid(reader))
            return false;
        k[0] = dcBase + (int)TrnBitRead(reader, dcBits);
        for (unsigned i = 1; i < 16; ++i) {
            if (!TrnBitValid(reader))
                return false;
            const u32 symbol = TrnHuffDecode(huff, reader);
            k[i] = symbol == TRN_HEIGHT_ESCAPE ? escBase + (int)TrnBitRead(reader, escBits)
                                               : (int)symbol - TRN_HEIGHT_ZERO;
        }
        // Columns first, then rows.
        int cols[16];
        for (unsigned c = 0; c < 4; ++c) {
            const int in[4] = { k[c], k[4 + c], k[8 + c], k[12 + c] };
            int       res[4];
            TrnCodecHeightTransform(in, res);
            for (unsigned r = 0; r < 4; ++r)
                cols[4 * r + c] = res[r];
        }
        const unsigned line0 = 4 * (block / BLOCKS_ACROSS);
        const unsigned col0  = 4 * (block % BLOCKS_ACROSS);
        for (unsigned r = 0; r < 4; ++r) {
            int res[4];
            TrnCodecHeightTransform(&cols[4 * r], res);
            float * dst = out + (line0 + r) * CHUNK_SIZE + col0;
            for (unsigned c = 0; c < 4; ++c)
                dst[c] = (float)res[c];
        }
    }
    if (TrnBitValid(reader))
        TrnBitAlign(reader);
    return true;
}

bool TrnCodecHeightDecode (const Coord2u & dims, const u8 ** cursor, const u8 * end, TArray<u8> * out) {
    ASSERT_TEXT(dims.x % CHUNK_SIZE == 0, "dims.x % CHUNK_SIZE == 0");
    ASSERT_TEXT(dims.y % CHUNK_SIZE == 0, "dims.y % CHUNK_SIZE == 0");
    ASSERT(cursor && *cursor <= end && out);
    ASSERT((u64)dims.x * dims.y <= TRN_MAX_CELLS);
    const unsigned chunks = dims.x / CHUNK_SIZE * (dims.y / CHUNK_SIZE);

    TrnBitReader reader;
    TrnBitReaderInit(&reader, *cursor, (unsigned)(end - *cursor));
    // The tables are large for a stack; one of each serves every chunk.
    TrnHuffLengths * lengths = new TrnHuffLengths;
    TrnHuffman *     huff    = new TrnHuffman;
    const unsigned   first   = out->Count();
    out->SetCount(first + chunks * CHUNK_VALUES * sizeof(float));
    bool ok = true;
    for (unsigned chunk = 0; ok && chunk < chunks; ++chunk) {
        float values[CHUNK_VALUES];
        ok = DecodeChunk(&reader, lengths, huff, values);
        memcpy(out->Data() + first + chunk * sizeof(values), values, sizeof(values));
    }
    delete lengths;
    delete huff;
    if (!ok) {
        out->SetCount(first);
        return false;
    }
    *cursor += TrnBitBytesConsumed(&reader);
    return true;
}
