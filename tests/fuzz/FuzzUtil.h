// FuzzUtil: the input layouts and checks the fuzz targets and their seed writer share.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A round-trip check that failed: abort() so that libFuzzer keeps the input.
#define FUZZ_CHECK(expr) \
    ((expr) ? (void)0 : (fprintf(stderr, "FUZZ CHECK FAILED: %s (%s:%d)\n", #expr, __FILE__, __LINE__), abort()))

// Each part of an input is copied to a heap block of its exact size: a read
// past one part would otherwise land in the next part of libFuzzer's buffer
// and go unseen.
struct FuzzBlock {
    uint8_t * data  = nullptr;
    unsigned  bytes = 0;

    FuzzBlock (const uint8_t * source, unsigned count) : data((uint8_t *)malloc(count ? count : 1)), bytes(count) {
        if (count)
            memcpy(data, source, count);
    }
    explicit FuzzBlock (unsigned count) : data((uint8_t *)calloc(1, count ? count : 1)), bytes(count) {}
    ~FuzzBlock () { free(data); }
    FuzzBlock (const FuzzBlock &) = delete;
    FuzzBlock & operator= (const FuzzBlock &) = delete;
};

// The compressor's input: u16 output size, u16 old-data size (both little-endian),
// the old data, then the compressed stream.
enum { CMP_FUZZ_HEADER = 4 };

// The props bloat's input: u16 byte count of the prop model's collision data
// (little-endian), that data, then the Stripped Props chunk.
enum { PROPS_FUZZ_HEADER = 2 };
