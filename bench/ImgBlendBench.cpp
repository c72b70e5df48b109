// ImgBlendBench: blending a 1,024 x 1,024 ARGB 8888 image into DXT5, against stb_dxt encoding the same pixels.
//
// The blend decodes each destination block, draws the image over it and
// encodes the result; the reference encodes those same result pixels with
// stb_dxt. Encoding the image alone is printed too: over a transparent
// background stb_dxt meets solid blocks where the blend meets the
// destination's own detail, so that figure compares unequal work.
#include "Bench.h"

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>
#include <random>
#include <string.h>
#include <vector>

#include "BenchStbDxt.h"

namespace {

const unsigned IMAGE_SIZE = 1024;
const unsigned BLOCKS_X   = IMAGE_SIZE / 4;
const unsigned BLOCKS     = BLOCKS_X * BLOCKS_X;

struct Image {
    const char *     name;
    std::vector<u32> pixels;    // ARGB 8888, row by row
};

u32 Clamp255 (double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : (u32)(v + 0.5);
}

// A soft photo-like layer whose alpha fades out towards the corners: most
// blocks are partly transparent, so every block is blended and encoded.
Image MakeSoftLayer () {
    Image image{ "soft layer", std::vector<u32>(IMAGE_SIZE * IMAGE_SIZE) };
    std::mt19937                     rng(2024);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (unsigned y = 0; y < IMAGE_SIZE; ++y) {
        for (unsigned x = 0; x < IMAGE_SIZE; ++x) {
            double u = x / (double)IMAGE_SIZE, v = y / (double)IMAGE_SIZE;
            double r = 128 + 90 * sin(6.1 * u + 2.3 * v) + 30 * cos(17.0 * u * v);
            double g = 120 + 70 * sin(3.7 * v - 1.9 * u + 1.0);
            double b = 110 + 80 * cos(4.4 * u + 5.2 * v) * sin(2.0 * v + 0.4);
            double d = (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5);
            double a = 255 * (1.2 - 2.4 * d);
            image.pixels[y * IMAGE_SIZE + x] = (Clamp255(a + noise(rng)) << 24) | (Clamp255(r + noise(rng)) << 16)
                                             | (Clamp255(g + noise(rng)) << 8) | Clamp255(b + noise(rng));
        }
    }
    return image;
}

// Decal-like art: opaque shapes with hard edges over a transparent
// background, the case the blend is used for most.
Image MakeDecals () {
    Image        image{ "decals", std::vector<u32>(IMAGE_SIZE * IMAGE_SIZE, 0) };
    std::mt19937 rng(77);
    for (unsigned n = 0; n < 200; ++n) {
        int cx = (int)(rng() % IMAGE_SIZE), cy = (int)(rng() % IMAGE_SIZE), radius = 6 + (int)(rng() % 50);
        u32 color = (rng() & 0x00FFFFFF) | (n % 3 ? 0xFF000000 : 0x90000000);
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && y >= 0 && x < (int)IMAGE_SIZE && y < (int)IMAGE_SIZE
                    && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    image.pixels[y * IMAGE_SIZE + x] = color;
    }
    return image;
}

// The destination: a DXT5 image of a smooth opaque background.
std::vector<u8> MakeBackground () {
    std::vector<u8> blocks(BLOCKS * 16);
    for (unsigned by = 0; by < BLOCKS_X; ++by) {
        for (unsigned bx = 0; bx < BLOCKS_X; ++bx) {
            u32 pixels[16];
            for (unsigned i = 0; i < 16; ++i) {
                unsigned x = bx * 4 + i % 4, y = by * 4 + i / 4;
                pixels[i]  = 0xFF000000 | ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x + y) & 0xFF);
            }
            u32      words[4];
            unsigned count;
            ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
            memcpy(&blocks[(by * BLOCKS_X + bx) * 16], words, 16);
        }
    }
    return blocks;
}

void BlendOurs (std::vector<u8> & dest, const std::vector<u8> & background, const Image & image) {
    memcpy(dest.data(), background.data(), dest.size());
    void *       destBits[]   = { dest.data() };
    const void * sourceBits[] = { image.pixels.data() };
    u32          passes       = 0;
    ImgBlt(destBits, nullptr, GR_FORMAT_DXT5, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB8888, nullptr,
           { IMAGE_SIZE, IMAGE_SIZE }, 1, GR_BLT_BLEND, &passes);
    BenchKeep(passes);
}

// The pixels the blend hands to its encoder: the decoded background with the
// image drawn over it by the blend rule (the weight table from its formulas).
Image BlendedPixels (const Image & image, const std::vector<u8> & background) {
    static u32 table[16][256];
    for (u32 a = 0; a < 16; ++a)
        for (u32 v = 0; v < 256; ++v)
            table[a][v] = a < 8 ? (v * a + 8) / 15 : v - (v * (15 - a) + 8) / 15;
    Image blended{ image.name, std::vector<u32>(IMAGE_SIZE * IMAGE_SIZE) };
    for (unsigned by = 0; by < BLOCKS_X; ++by) {
        for (unsigned bx = 0; bx < BLOCKS_X; ++bx) {
            u32 under[16];
            ImgDxtDecodeBlock(under, &background[(by * BLOCKS_X + bx) * 16], IMG_DXT_ALPHA_INTERP,
                              IMG_DXT_COLOR_PLAIN);
            for (unsigned i = 0; i < 16; ++i) {
                unsigned at = (by * 4 + i / 4) * IMAGE_SIZE + bx * 4 + i % 4;
                u32      s = image.pixels[at], d = under[i];
                u32      g = (15 * (s >> 24) + 128) / 255;
                u32      out = ((s >> 24) > (d >> 24) ? s >> 24 : d >> 24) << 24;
                for (u32 shift = 0; shift < 24; shift += 8)
                    out |= (table[g][(s >> shift) & 0xFF] + table[15 - g][(d >> shift) & 0xFF]) << shift;
                blended.pixels[at] = out;
            }
        }
    }
    return blended;
}

void EncodeStb (std::vector<u8> & out, const Image & image, int mode) {
    for (unsigned by = 0; by < BLOCKS_X; ++by) {
        for (unsigned bx = 0; bx < BLOCKS_X; ++bx) {
            u8 rgba[64];
            for (unsigned i = 0; i < 16; ++i) {
                u32 p           = image.pixels[(by * 4 + i / 4) * IMAGE_SIZE + bx * 4 + i % 4];
                rgba[4 * i + 0] = (u8)(p >> 16);
                rgba[4 * i + 1] = (u8)(p >> 8);
                rgba[4 * i + 2] = (u8)p;
                rgba[4 * i + 3] = (u8)(p >> 24);
            }
            stb_compress_dxt_block(&out[(by * BLOCKS_X + bx) * 16], rgba, 1, mode);
        }
    }
}

// Our encoder alone over the blended pixels: what the blend adds on top.
void EncodeOurs (std::vector<u8> & out, const Image & image) {
    for (unsigned by = 0; by < BLOCKS_X; ++by) {
        for (unsigned bx = 0; bx < BLOCKS_X; ++bx) {
            u32 pixels[16];
            for (unsigned i = 0; i < 16; ++i)
                pixels[i] = image.pixels[(by * 4 + i / 4) * IMAGE_SIZE + bx * 4 + i % 4];
            u32      words[4];
            unsigned count;
            ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
            memcpy(&out[(by * BLOCKS_X + bx) * 16], words, 16);
        }
    }
}

void Run (const Image & image, const std::vector<u8> & background) {
    Image           blended = BlendedPixels(image, background);
    std::vector<u8> ours(BLOCKS * 16), high(BLOCKS * 16), normal(BLOCKS * 16), plain(BLOCKS * 16);
    double tOurs   = BenchTime([&] { BlendOurs(ours, background, image); }, 3);
    double tHigh   = BenchTime([&] { EncodeStb(high, blended, STB_DXT_HIGHQUAL); }, 3);
    double tNormal = BenchTime([&] { EncodeStb(normal, blended, STB_DXT_NORMAL); }, 3);
    double tPlain  = BenchTime([&] { EncodeStb(plain, image, STB_DXT_HIGHQUAL); }, 3);
    double tEncode = BenchTime([&] { EncodeOurs(plain, blended); }, 3);
    double mpix    = (double)IMAGE_SIZE * IMAGE_SIZE / 1e6;
    printf("%s\n", image.name);
    printf("  ImgBlt DXT5 <- ARGB 8888, GR_BLT_BLEND   %7.2f MPix/s  (%.2f ms)\n", mpix / tOurs, tOurs * 1e3);
    printf("  stb_dxt high quality, blended pixels    %7.2f MPix/s  (%.2f ms)\n", mpix / tHigh, tHigh * 1e3);
    printf("  stb_dxt normal, blended pixels          %7.2f MPix/s  (%.2f ms)\n", mpix / tNormal, tNormal * 1e3);
    printf("  stb_dxt high quality, the image itself  %7.2f MPix/s  (%.2f ms)\n", mpix / tPlain, tPlain * 1e3);
    printf("  ImgDxtEncodeBlock alone, blended pixels %7.2f MPix/s  (%.2f ms)\n", mpix / tEncode, tEncode * 1e3);
    printf("  speed ratio against stb_dxt on the blended pixels: high quality %.2f, normal %.2f (goal >= 0.50)\n",
           tHigh / tOurs, tNormal / tOurs);
    printf("  speed ratio against stb_dxt on the image itself: %.2f\n", tPlain / tOurs);
    fflush(stdout);
}

} // namespace

int main () {
    printf("Blending %u x %u ARGB 8888 images into DXT5 (decode, blend, encode each block) against stb_dxt "
           "encoding the blended pixels (stb_compress_dxt_block)\n",
           IMAGE_SIZE, IMAGE_SIZE);
    std::vector<u8> background = MakeBackground();
    Image           images[]   = { MakeSoftLayer(), MakeDecals() };
    for (const Image & image : images)
        Run(image, background);
    return 0;
}
