// ImgQtexBench: reading and writing a 1,024 x 1,024 DXT5 texture with all its levels as a compressed texture file, against memcpy of the raw levels.
#include "Bench.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgQtex.h"

#include <math.h>
#include <random>
#include <string.h>
#include <vector>

namespace {

const unsigned IMAGE_SIZE = 1024;

u32 Clamp255 (double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : (u32)(v + 0.5);
}

// A gradient with noise, and an alpha that is opaque over most of the
// picture with a clear border: real textures mix stored and coded blocks.
void FillLevel (void * level, u32 size, std::mt19937 & rng) {
    std::normal_distribution<double> noise(0.0, 4.0);
    u32 blocks = (size + 3) / 4;
    for (u32 by = 0; by < blocks; ++by) {
        for (u32 bx = 0; bx < blocks; ++bx) {
            u32 pixels[16];
            for (u32 p = 0; p < 16; ++p) {
                u32    x = bx * 4 + p % 4, y = by * 4 + p / 4;
                double u = x / (double)size, v = y / (double)size;
                u32    a = u < 0.05 || v < 0.05 ? 0 : 255;
                pixels[p] = a << 24 | Clamp255(255 * u + noise(rng)) << 16 | Clamp255(255 * v + noise(rng)) << 8 |
                            Clamp255(128 + 100 * sin(7 * u * v) + noise(rng));
            }
            u32      words[4];
            unsigned count;
            ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
            memcpy((u8 *)level + 16 * (size_t)(by * blocks + bx), words, 16);
        }
    }
}

} // namespace

int main () {
    const Coord2u dims   = { IMAGE_SIZE, IMAGE_SIZE };
    const u32     levels = ImgCalcLevelCount(dims);
    void **       image  = ImgMemAllocFormat(GR_FORMAT_DXT5, dims, levels, nullptr);
    void **       read   = ImgMemAllocFormat(GR_FORMAT_DXT5, dims, levels, nullptr);
    void **       copy   = ImgMemAllocFormat(GR_FORMAT_DXT5, dims, levels, nullptr);
    std::mt19937  rng(1024);
    u64           rawBytes = 0;
    for (u32 n = 0; n < levels; ++n) {
        u32 size = IMAGE_SIZE >> n ? IMAGE_SIZE >> n : 1;
        FillLevel(image[n], size, rng);
        rawBytes += ImgCalcFormatLevelSize(GR_FORMAT_DXT5, dims, n);
    }

    TArray<u8> file;
    ImgQtexWrite(image, GR_FORMAT_DXT5, dims, levels, QTEX_MAGIC, &file);
    unsigned format;
    Coord2u  fileDims;
    u32      fileLevels;
    if (!ImgQtexProbe(file.Data(), file.Count(), &format, &fileDims, &fileLevels) || fileLevels != levels) {
        printf("the written file does not probe\n");
        return 1;
    }
    ImgQtexReadLevels(file.Data(), file.Count(), format, fileDims, fileLevels, read, nullptr);
    // Solid alpha halves come back in the coder's own form: the pixels, not
    // the bytes, must be the same.
    for (u32 n = 0; n < levels; ++n) {
        u32 blocks = ImgCalcFormatLevelSize(GR_FORMAT_DXT5, dims, n) / 16;
        for (u32 b = 0; b < blocks; ++b) {
            u32 want[16], got[16];
            ImgDxtDecodeBlock(want, (const u8 *)image[n] + 16 * (size_t)b, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
            ImgDxtDecodeBlock(got, (const u8 *)read[n] + 16 * (size_t)b, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
            if (memcmp(want, got, sizeof(want))) {
                printf("level %u block %u does not read back\n", n, b);
                return 1;
            }
        }
    }

    double copySeconds = BenchTime([&] {
        for (u32 n = 0; n < levels; ++n)
            memcpy(copy[n], image[n], ImgCalcFormatLevelSize(GR_FORMAT_DXT5, dims, n));
        BenchKeep(copy[0]);
    }, 20);
    double readSeconds = BenchTime([&] {
        ImgQtexReadLevels(file.Data(), file.Count(), format, fileDims, fileLevels, read, nullptr);
        BenchKeep(read[0]);
    }, 20);
    TArray<u8> out;
    double writeSeconds = BenchTime([&] {
        ImgQtexWrite(image, GR_FORMAT_DXT5, dims, levels, QTEX_MAGIC, &out);
        BenchKeep(out);
    }, 20);

    double mb = rawBytes / 1e6;
    printf("1,024 x 1,024 DXT5, %u levels: %.2f MB raw, file %.2f MB (%.1f%%)\n", levels, mb, file.Count() / 1e6,
           100.0 * file.Count() / rawBytes);
    printf("%-34s %9.1f MB/s\n", "memcpy of the raw levels", mb / copySeconds);
    printf("%-34s %9.1f MB/s   ratio to memcpy %5.2f (goal at least 0.25)\n", "ImgQtexReadLevels", mb / readSeconds,
           copySeconds / readSeconds);
    printf("%-34s %9.1f MB/s   ratio to memcpy %5.2f\n", "ImgQtexWrite (texture)", mb / writeSeconds,
           copySeconds / writeSeconds);
    MemFree(copy);
    MemFree(read);
    MemFree(image);
    return 0;
}
