// ImgTgaBench: reading 1,024 x 1,024 TGA files, raw and run-length, against stb_image decoding the same bytes.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgTga.h"
#include "Bench.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_TGA
#include "stb_image.h"
#pragma GCC diagnostic pop

#include <math.h>
#include <vector>

static const u32 BENCH_SIDE = 1024;
// Fresh pages for each decoded image make single runs noisy: take the best
// of many.
static const int BENCH_RUNS = 21;

// Art as it is drawn for the game: flat areas and soft gradients in bands
// (runs for the run-length coder), or every pixel noisy (no runs at all).
static void BenchFill (u8 * pixels, u32 pixelBytes, bool runs) {
    u32 seed = 4135;
    for (u32 y = 0; y < BENCH_SIDE; ++y) {
        for (u32 x = 0; x < BENCH_SIDE; ++x) {
            seed = seed * 1664525u + 1013904223u;
            u8 * p = pixels + ((size_t)y * BENCH_SIDE + x) * pixelBytes;
            for (u32 b = 0; b < pixelBytes; ++b) {
                u32 flat = (x / 37 + y / 23 + b * 50) % 7 * 36;
                u32 ramp = (u32)(127 + 120 * sin(x * 0.01 + b) * cos(y * 0.013));
                p[b] = runs ? (u8)((y / 64) % 2 ? flat : ramp / 8 * 8) : (u8)(seed >> (8 + b));
            }
        }
    }
}

struct BenchFile {
    const char * name;
    unsigned     format;
    bool         runs;
    TArray<u8>   bytes;

    BenchFile (const char * fileName, unsigned fileFormat, bool fileRuns)
    : name(fileName), format(fileFormat), runs(fileRuns) {}
};

static double BenchOurs (const BenchFile & file) {
    return BenchTime([&] {
        unsigned format;
        Coord2u  dims;
        u32      levels;
        if (!ImgTgaProbe(file.bytes.Data(), file.bytes.Count(), &format, &dims, &levels))
            return;
        u32 *   palette = nullptr;
        void ** image   = ImgMemAllocFormat(format, dims, 1, format == GR_FORMAT_P8 ? &palette : nullptr);
        ImgTgaReadImage(file.bytes.Data(), file.bytes.Count(), format, dims, levels, image, palette);
        BenchKeep(((u8 *)image[0])[0]);
        MemFree(image);
    }, BENCH_RUNS);
}

// The decoding alone, into a block made once: the information the full
// figure hides under the cost of fresh pages.
static double BenchDecode (const BenchFile & file) {
    unsigned format;
    Coord2u  dims;
    u32      levels;
    if (!ImgTgaProbe(file.bytes.Data(), file.bytes.Count(), &format, &dims, &levels))
        return 0;
    u32 *   palette = nullptr;
    void ** image   = ImgMemAllocFormat(format, dims, 1, format == GR_FORMAT_P8 ? &palette : nullptr);
    double  seconds = BenchTime([&] {
        ImgTgaReadImage(file.bytes.Data(), file.bytes.Count(), format, dims, levels, image, palette);
        BenchKeep(((u8 *)image[0])[0]);
    }, BENCH_RUNS);
    MemFree(image);
    return seconds;
}

static double BenchStb (const BenchFile & file) {
    return BenchTime([&] {
        int   w, h, comp;
        u8 *  pixels = stbi_load_from_memory(file.bytes.Data(), (int)file.bytes.Count(), &w, &h, &comp, 0);
        BenchKeep(pixels[0]);
        stbi_image_free(pixels);
    }, BENCH_RUNS);
}

int main () {
    printf("Reading a %u x %u TGA file; ratio = time / reference time, goal <= 1.00\n", BENCH_SIDE, BENCH_SIDE);
    printf("ours: ImgTgaProbe, a new image block, ImgTgaReadImage, freeing the block (decoding: the read alone)\n");
    printf("reference: stb_image stbi_load_from_memory of the same bytes in its own channel count, and the free\n");
    BenchFile files[] = {
        { "ARGB 8888 raw", GR_FORMAT_ARGB8888, false },
        { "RGB 888 raw", GR_FORMAT_RGB888, false },
        { "L 8 raw", GR_FORMAT_L8, false },
        { "ARGB 8888 run-length", GR_FORMAT_ARGB8888, true },
        { "RGB 888 run-length", GR_FORMAT_RGB888, true },
        { "RGB 555 run-length", GR_FORMAT_RGB555, true },
        { "P 8 run-length", GR_FORMAT_P8, true },
    };
    bool failed = false;
    for (BenchFile & file : files) {
        u32 *   palette = nullptr;
        void ** image   = ImgMemAllocFormat(file.format, { BENCH_SIDE, BENCH_SIDE }, 1,
                                            file.format == GR_FORMAT_P8 ? &palette : nullptr);
        BenchFill((u8 *)image[0], ImgFmtGetBitCount(file.format) / 8, file.runs);
        if (palette)
            for (u32 e = 0; e < 256; ++e)
                palette[e] = 0xFF000000 | e * 0x010305;
        ImgTgaWrite(image, palette, file.format, { BENCH_SIDE, BENCH_SIDE }, 1, &file.bytes);
        MemFree(image);
        bool rle = (file.bytes[2] & 8) != 0;
        if (rle != file.runs) {
            printf("%s: the writer chose %s data\n", file.name, rle ? "run-length" : "raw");
            failed = true;
            continue;
        }
        double ours   = BenchOurs(file);
        double decode = BenchDecode(file);
        double stb    = BenchStb(file);
        printf("%-22s %8u bytes   ours %7.3f ms (decoding %6.3f)   stb_image %7.3f ms   ratio %5.2f\n", file.name,
               file.bytes.Count(), ours * 1e3, decode * 1e3, stb * 1e3, stb > 0 ? ours / stb : 0.0);
        fflush(stdout);
    }
    return failed ? 1 : 0;
}
