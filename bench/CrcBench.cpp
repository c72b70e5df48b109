// CrcBench: CrcUpdate against zlib's crc32 on buffers from 64 bytes to 16 MiB, in MB/s.
#include "Bench.h"

#include "Base/Rtl/Crc.h"

#include <stdio.h>
#include <vector>
#include <zlib.h>

int main () {
    const size_t sizes[] = { 64, 1024, 16 * 1024, 256 * 1024, 16 * 1024 * 1024 };
    // The same bytes through every size; about 256 MiB per timed run.
    std::vector<u8> data(16 * 1024 * 1024);
    uint32_t        x = 1;
    for (u8 & b : data) {
        x = x * 1103515245u + 12345;
        b = (u8)(x >> 16);
    }

    printf("CrcBench: best of 5 runs; MB/s of checked bytes\n");
    printf("%10s %14s %14s %8s\n", "bytes", "CrcUpdate", "zlib crc32", "ratio");
    for (size_t size : sizes) {
        size_t repeats = (256u << 20) / size;
        u32    ours = 0, theirs = 0;
        double tOurs = BenchTime([&] {
            u32 crc = 0;
            for (size_t r = 0; r < repeats; ++r)
                crc = CrcUpdate(crc, data.data() + (r & 7), size - 8);
            ours = crc;
        });
        double tZlib = BenchTime([&] {
            uLong crc = 0;
            for (size_t r = 0; r < repeats; ++r)
                crc = crc32(crc, data.data() + (r & 7), (uInt)(size - 8));
            theirs = (u32)crc;
        });
        if (ours != theirs)
            printf("  !! results differ: %08x against %08x\n", ours, theirs);
        double bytes = double(repeats) * double(size - 8);
        printf("%10zu %9.0f MB/s %9.0f MB/s %8.2f\n", size, bytes / tOurs / 1e6, bytes / tZlib / 1e6, tZlib / tOurs);
        fflush(stdout);
    }
    return 0;
}
