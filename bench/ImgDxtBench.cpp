// ImgDxtBench: DXT1 and DXT5 block encoding of generated images, speed and quality against stb_dxt.
#include "Bench.h"

#include "Engine/Gr/Img/ImgDxt.h"

#include <math.h>
#include <random>
#include <string.h>
#include <vector>

#include "BenchStbDxt.h"

namespace {

const unsigned IMAGE_SIZE = 1024;

struct Image {
    const char *     name;
    std::vector<u32> pixels;    // ARGB 8888, row by row
};

u32 Clamp255 (double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : (u32)(v + 0.5);
}

// Smooth photo-like content: overlapping soft waves and blobs of colour with
// sensor-like noise, and a soft vignette in the alpha.
Image MakePhoto () {
    Image image{ "photo", std::vector<u32>(IMAGE_SIZE * IMAGE_SIZE) };
    std::mt19937 rng(2024);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (unsigned y = 0; y < IMAGE_SIZE; ++y) {
        for (unsigned x = 0; x < IMAGE_SIZE; ++x) {
            double u = x / (double)IMAGE_SIZE, v = y / (double)IMAGE_SIZE;
            double r = 128 + 90 * sin(6.1 * u + 2.3 * v) + 30 * cos(17.0 * u * v);
            double g = 120 + 70 * sin(3.7 * v - 1.9 * u + 1.0) + 40 * sin(9.0 * (u - 0.5) * (u - 0.5) + 11.0 * v * v);
            double b = 110 + 80 * cos(4.4 * u + 5.2 * v) * sin(2.0 * v + 0.4);
            double d = (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5);
            double a = 255 * (1.2 - 2.4 * d);
            image.pixels[y * IMAGE_SIZE + x] = (Clamp255(a + noise(rng)) << 24) | (Clamp255(r + noise(rng)) << 16)
                                       | (Clamp255(g + noise(rng)) << 8) | Clamp255(b + noise(rng));
        }
    }
    return image;
}

// Interface art: flat panels and buttons, outlines, text-like strokes, and
// cut-out shapes with hard alpha edges over a transparent background.
Image MakeInterface () {
    Image image{ "interface", std::vector<u32>(IMAGE_SIZE * IMAGE_SIZE, 0x00000000) };
    std::mt19937 rng(77);
    auto fill = [&](int x0, int y0, int x1, int y1, u32 color) {
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < (int)IMAGE_SIZE; ++y)
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < (int)IMAGE_SIZE; ++x)
                image.pixels[y * IMAGE_SIZE + x] = color;
    };
    static const u32 s_palette[] = { 0xFF202830, 0xFF3A4A5C, 0xFFC8A050, 0xFFE8E0D0, 0xFF8C1C1C,
                                     0xFF1C6C3C, 0xC0101418, 0xFF5080C0, 0x80FFFFFF, 0xFFFFD040 };
    for (unsigned n = 0; n < 160; ++n) {
        int x = (int)(rng() % IMAGE_SIZE), y = (int)(rng() % IMAGE_SIZE);
        int w = 16 + (int)(rng() % 200), h = 12 + (int)(rng() % 120);
        u32 color  = s_palette[rng() % arrsize(s_palette)];
        u32 border = s_palette[rng() % arrsize(s_palette)] | 0xFF000000;
        fill(x, y, x + w, y + h, border);
        fill(x + 2, y + 2, x + w - 2, y + h - 2, color);
        // Text-like strokes: rows of short one- and two-pixel glyph bars.
        u32 ink = s_palette[rng() % arrsize(s_palette)] | 0xFF000000;
        for (int line = y + 6; line + 9 < y + h - 3; line += 12) {
            for (int cx = x + 5; cx + 6 < x + w - 4; cx += 7) {
                u32 glyph = rng();
                for (int gy = 0; gy < 9; ++gy)
                    for (int gx = 0; gx < 5; ++gx)
                        if (((glyph >> ((gy * 5 + gx) % 31)) & 1) && (gx == 0 || gx == 4 || gy == 0 || gy == 4 || gy == 8))
                            fill(cx + gx, line + gy, cx + gx + 1, line + gy + 1, ink);
            }
        }
    }
    // Round cut-out icons with a hard alpha edge.
    for (unsigned n = 0; n < 120; ++n) {
        int cx = (int)(rng() % IMAGE_SIZE), cy = (int)(rng() % IMAGE_SIZE), radius = 6 + (int)(rng() % 40);
        u32 color = s_palette[rng() % arrsize(s_palette)] | 0xFF000000;
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    fill(x, y, x + 1, y + 1, color);
    }
    return image;
}

void GatherBlock (u32 (&block)[16], const Image & image, unsigned bx, unsigned by, bool opaque) {
    for (unsigned i = 0; i < 16; ++i) {
        u32 p    = image.pixels[(by * 4 + i / 4) * IMAGE_SIZE + bx * 4 + i % 4];
        block[i] = opaque ? p | 0xFF000000 : p;
    }
}

const unsigned BLOCKS = (IMAGE_SIZE / 4) * (IMAGE_SIZE / 4);

void EncodeOurs (std::vector<u8> & out, const Image & image, bool dxt5) {
    unsigned bytes = dxt5 ? 16 : 8;
    for (unsigned by = 0; by < IMAGE_SIZE / 4; ++by) {
        for (unsigned bx = 0; bx < IMAGE_SIZE / 4; ++bx) {
            u32 block[16];
            GatherBlock(block, image, bx, by, !dxt5);
            u32 words[4];
            unsigned count;
            ImgDxtEncodeBlock(words, &count, block, dxt5 ? IMG_DXT_ALPHA_INTERP : IMG_DXT_ALPHA_1BIT,
                              IMG_DXT_COLOR_PLAIN);
            memcpy(&out[(by * (IMAGE_SIZE / 4) + bx) * bytes], words, bytes);
        }
    }
}

void EncodeStb (std::vector<u8> & out, const Image & image, bool dxt5, int mode) {
    unsigned bytes = dxt5 ? 16 : 8;
    for (unsigned by = 0; by < IMAGE_SIZE / 4; ++by) {
        for (unsigned bx = 0; bx < IMAGE_SIZE / 4; ++bx) {
            u32 block[16];
            GatherBlock(block, image, bx, by, !dxt5);
            u8 rgba[64];
            for (unsigned i = 0; i < 16; ++i) {
                rgba[4 * i + 0] = (u8)(block[i] >> 16);
                rgba[4 * i + 1] = (u8)(block[i] >> 8);
                rgba[4 * i + 2] = (u8)block[i];
                rgba[4 * i + 3] = (u8)(block[i] >> 24);
            }
            stb_compress_dxt_block(&out[(by * (IMAGE_SIZE / 4) + bx) * bytes], rgba, dxt5 ? 1 : 0, mode);
        }
    }
}

struct Quality {
    double rgb, alpha;
};

double Psnr (double squares, double samples) {
    if (squares == 0)
        return 99.0;
    return 10.0 * log10(255.0 * 255.0 * samples / squares);
}

// Decodes both encoders' blocks with the same decoder, so only the choice of
// the blocks differs.
Quality Measure (const std::vector<u8> & blocks, const Image & image, bool dxt5) {
    unsigned bytes = dxt5 ? 16 : 8;
    double rgb = 0, alpha = 0;
    for (unsigned by = 0; by < IMAGE_SIZE / 4; ++by) {
        for (unsigned bx = 0; bx < IMAGE_SIZE / 4; ++bx) {
            u32 source[16], decoded[16];
            GatherBlock(source, image, bx, by, !dxt5);
            ImgDxtDecodeBlock(decoded, &blocks[(by * (IMAGE_SIZE / 4) + bx) * bytes],
                              dxt5 ? IMG_DXT_ALPHA_INTERP : IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            for (unsigned i = 0; i < 16; ++i) {
                for (unsigned shift = 0; shift < 32; shift += 8) {
                    double d = (double)((source[i] >> shift) & 0xFF) - (double)((decoded[i] >> shift) & 0xFF);
                    (shift == 24 ? alpha : rgb) += d * d;
                }
            }
        }
    }
    double pixels = (double)IMAGE_SIZE * IMAGE_SIZE;
    return { Psnr(rgb, 3 * pixels), Psnr(alpha, pixels) };
}

void Run (const Image & image, bool dxt5) {
    const char * format = dxt5 ? "DXT5" : "DXT1";
    std::vector<u8> ours(BLOCKS * 16), high(BLOCKS * 16), normal(BLOCKS * 16);
    double tOurs   = BenchTime([&] { EncodeOurs(ours, image, dxt5); }, 3);
    double tHigh   = BenchTime([&] { EncodeStb(high, image, dxt5, STB_DXT_HIGHQUAL); }, 3);
    double tNormal = BenchTime([&] { EncodeStb(normal, image, dxt5, STB_DXT_NORMAL); }, 3);
    Quality qOurs = Measure(ours, image, dxt5), qHigh = Measure(high, image, dxt5),
            qNormal = Measure(normal, image, dxt5);

    double mpix = (double)IMAGE_SIZE * IMAGE_SIZE / 1e6;
    printf("%s %s\n", format, image.name);
    printf("  ImgDxtEncodeBlock     %7.2f MPix/s   PSNR RGB %6.2f dB", mpix / tOurs, qOurs.rgb);
    if (dxt5)
        printf("   alpha %6.2f dB", qOurs.alpha);
    printf("\n  stb_dxt high quality  %7.2f MPix/s   PSNR RGB %6.2f dB", mpix / tHigh, qHigh.rgb);
    if (dxt5)
        printf("   alpha %6.2f dB", qHigh.alpha);
    printf("\n  stb_dxt normal        %7.2f MPix/s   PSNR RGB %6.2f dB", mpix / tNormal, qNormal.rgb);
    if (dxt5)
        printf("   alpha %6.2f dB", qNormal.alpha);
    printf("\n  against high quality: speed ratio %.2f (goal >= 0.50), PSNR RGB %+.2f dB", tHigh / tOurs,
           qOurs.rgb - qHigh.rgb);
    if (dxt5)
        printf(", alpha %+.2f dB", qOurs.alpha - qHigh.alpha);
    printf(" (goal >= -0.50)\n");
    printf("  against normal:       speed ratio %.2f, PSNR RGB %+.2f dB\n", tNormal / tOurs, qOurs.rgb - qNormal.rgb);
    fflush(stdout);
}

} // namespace

int main () {
    printf("DXT encoding of %u x %u images: ImgDxtEncodeBlock against stb_dxt (stb_compress_dxt_block)\n", IMAGE_SIZE, IMAGE_SIZE);
    Image images[] = { MakePhoto(), MakeInterface() };
    for (const Image & image : images) {
        Run(image, false);
        Run(image, true);
    }
    return 0;
}
