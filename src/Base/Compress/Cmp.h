// Cmp: the system's own compressor, a dictionary method and a delta method.
// The dictionary method is LZ77 with Huffman codes; the delta method matches against an older version of the data.
#pragma once

#include "Base/Rtl/Types.h"

// Sizes above this are refused by CmpCompress: positions and old-data offsets
// of the stream must fit a signed 32-bit word with room to spare.
#define CMP_MAX_SOURCE_BYTES 0x40000000u

// Compresses source into output, which must hold sourceBytes bytes, and sets
// *outputBytes. The result is either a stream (a whole number of 32-bit words,
// at least 4 bytes shorter than the source) or, when compression does not save
// that much, the source itself (*outputBytes == sourceBytes). Old data, when
// given, is the previous version of the source: if the sizes are within a
// factor of two of each other the delta method encodes against it, and the
// same old data must then be passed to CmpDecompress. Flags must be 0.
void CmpCompress (
    void *       output,
    unsigned *   outputBytes,
    const void * source,
    unsigned     sourceBytes,
    const void * oldSourceData,
    unsigned     oldSourceBytes,
    unsigned     flags
);

// Decompresses exactly outputBytes bytes (the caller keeps the size beside the
// data). compressedBytes == outputBytes means the data is stored raw. The
// compressed data is untrusted: a corrupt stream logs
// "CmpDecompress(): corrupt data" and returns 0, and the output's contents are
// then undefined, but nothing is ever written outside the output nor read
// outside the inputs. Returns 1 on success.
int CmpDecompress (
    void *       output,
    unsigned     outputBytes,
    const void * compressedData,
    unsigned     compressedBytes,
    const void * oldSourceData,
    unsigned     oldSourceBytes
);
