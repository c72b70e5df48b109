// ImgBltBench: the blit from ARGB 8888 to RGB 565 and from DXT1 to ARGB 8888 against plain loops doing the same conversion.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Bench.h"

#include <string.h>
#include <vector>

static const u32 IMAGE_SIZE = 1024;
static const int PASSES = 8;

// One whole level, as the texture code blits it.
static void Blt (unsigned destFormat, void * dest, unsigned sourceFormat, const void * source) {
    void *       destBits[1]   = { dest };
    const void * sourceBits[1] = { source };
    ImgBlt(destBits, nullptr, destFormat, nullptr, sourceBits, nullptr, sourceFormat, nullptr,
           Coord2u{ IMAGE_SIZE, IMAGE_SIZE }, 1, 0, nullptr);
}

// The rounding narrowing of 8-bit channels, written with shifts.
static void PlainTo565 (u16 * dest, const u32 * source, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        u32 c = source[i];
        u32 r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        dest[i] = (u16)((((r - (r >> 5) + 4) >> 3) << 11) | (((g - (g >> 6) + 2) >> 2) << 5) | ((b - (b >> 5) + 4) >> 3));
    }
}

// A straightforward DXT1 decoder: one block at a time into the rows.
static void PlainDecodeDxt1 (u32 * dest, const u8 * source, u32 width, u32 height) {
    const u32 blocksX = width / 4;
    for (u32 by = 0; by < height / 4; ++by) {
        for (u32 bx = 0; bx < blocksX; ++bx) {
            const u8 * block = source + ((size_t)by * blocksX + bx) * 8;
            u32        c0    = block[0] | (block[1] << 8);
            u32        c1    = block[2] | (block[3] << 8);
            u32        bits;
            memcpy(&bits, block + 4, 4);
            u32 r[4], g[4], b[4], a[4] = { 255, 255, 255, 255 };
            r[0] = ((c0 >> 11) << 3) | (c0 >> 13);
            g[0] = (((c0 >> 5) & 63) << 2) | (((c0 >> 5) & 63) >> 4);
            b[0] = ((c0 & 31) << 3) | ((c0 & 31) >> 2);
            r[1] = ((c1 >> 11) << 3) | (c1 >> 13);
            g[1] = (((c1 >> 5) & 63) << 2) | (((c1 >> 5) & 63) >> 4);
            b[1] = ((c1 & 31) << 3) | ((c1 & 31) >> 2);
            if (c0 > c1) {
                r[2] = (2 * r[0] + r[1] + 1) / 3, g[2] = (2 * g[0] + g[1] + 1) / 3, b[2] = (2 * b[0] + b[1] + 1) / 3;
                r[3] = (r[0] + 2 * r[1] + 1) / 3, g[3] = (g[0] + 2 * g[1] + 1) / 3, b[3] = (b[0] + 2 * b[1] + 1) / 3;
            }
            else {
                r[2] = r[3] = (r[0] + r[1] + 1) / 2;
                g[2] = g[3] = (g[0] + g[1] + 1) / 2;
                b[2] = b[3] = (b[0] + b[1] + 1) / 2;
                a[3] = 0;
            }
            u32 colors[4];
            for (int k = 0; k < 4; ++k)
                colors[k] = (a[k] << 24) | (r[k] << 16) | (g[k] << 8) | b[k];
            u32 * out = dest + (size_t)by * 4 * width + bx * 4;
            for (int y = 0; y < 4; ++y, out += width)
                for (int x = 0; x < 4; ++x, bits >>= 2)
                    out[x] = colors[bits & 3];
        }
    }
}

static void Report (const char * name, double seconds, const char * refName, double refSeconds) {
    double pixels = (double)IMAGE_SIZE * IMAGE_SIZE * PASSES;
    double mpix   = pixels / seconds / 1e6;
    double refMpix = pixels / refSeconds / 1e6;
    printf("%-30s %8.1f MPix/s   %-24s %8.1f MPix/s   speed ratio %5.2f (goal >= 0.80)\n", name, mpix, refName, refMpix,
           mpix / refMpix);
    fflush(stdout);
}

int main () {
    const u32 count = IMAGE_SIZE * IMAGE_SIZE;

    // A smooth picture with noise, as textures are.
    std::vector<u32> argb(count);
    u32 seed = 1;
    for (u32 y = 0; y < IMAGE_SIZE; ++y)
        for (u32 x = 0; x < IMAGE_SIZE; ++x) {
            seed = seed * 1664525u + 1013904223u;
            u32 noise = seed >> 28;
            argb[y * IMAGE_SIZE + x] = 0xFF000000 | (((x / 4 + noise) & 0xFF) << 16) | (((y / 4 + noise) & 0xFF) << 8)
                               | (((x + y) / 8 + noise) & 0xFF);
        }
    std::vector<u16> blit565(count), plain565(count);
    double blt   = BenchTime([&] {
        for (int pass = 0; pass < PASSES; ++pass) {
            Blt(GR_FORMAT_RGB565, blit565.data(), GR_FORMAT_ARGB8888, argb.data());
            BenchKeep(blit565[pass]);
        }
    });
    double plain = BenchTime([&] {
        for (int pass = 0; pass < PASSES; ++pass) {
            PlainTo565(plain565.data(), argb.data(), count);
            BenchKeep(plain565[pass]);
        }
    });
    if (blit565 != plain565)
        printf("ARGB 8888 -> RGB 565: the blit and the plain loop disagree\n");
    Report("ImgBlt ARGB 8888 -> RGB 565", blt, "plain shift loop", plain);

    // DXT1 blocks of every kind: both colour modes, all indices.
    std::vector<u8> dxt1(count / 2);
    for (u8 & b : dxt1) {
        seed = seed * 1664525u + 1013904223u;
        b    = (u8)(seed >> 24);
    }
    std::vector<u32> blitArgb(count), plainArgb(count);
    blt   = BenchTime([&] {
        for (int pass = 0; pass < PASSES; ++pass) {
            Blt(GR_FORMAT_ARGB8888, blitArgb.data(), GR_FORMAT_DXT1, dxt1.data());
            BenchKeep(blitArgb[pass]);
        }
    });
    plain = BenchTime([&] {
        for (int pass = 0; pass < PASSES; ++pass) {
            PlainDecodeDxt1(plainArgb.data(), dxt1.data(), IMAGE_SIZE, IMAGE_SIZE);
            BenchKeep(plainArgb[pass]);
        }
    });
    if (blitArgb != plainArgb)
        printf("DXT1 -> ARGB 8888: the blit and the plain decoder disagree\n");
    Report("ImgBlt DXT1 -> ARGB 8888", blt, "plain block decoder", plain);

    // For information: the block codec's own decode, with nothing stored,
    // is the floor under the blit.
    double codec = BenchTime([&] {
        for (int pass = 0; pass < PASSES; ++pass)
            for (u32 block = 0; block < count / 16; ++block) {
                u32 pixels[16];
                ImgDxtDecodeBlock(pixels, &dxt1[block * 8], IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
                BenchKeep(pixels);
            }
    });
    double pixels = (double)count * PASSES;
    printf("%-30s %8.1f MPix/s   (information: the codec alone, %.2f of the plain block decoder)\n",
           "ImgDxtDecodeBlock, DXT1", pixels / codec / 1e6, plain / codec);
    return 0;
}
