// ImgMipBench: the full mip chain of a 2,048 x 2,048 ARGB 8888 image against stb_image_resize halving each level.
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgScale.h"
#include "Bench.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include "stb_image_resize.h"

#include <math.h>
#include <vector>

static const u32 BENCH_SIZE   = 2048;
static const u32 BENCH_LEVELS = 12;   // 2,048 down to 1

struct BenchChain {
    std::vector<std::vector<u32>> levels;
    std::vector<void *>           bits;

    BenchChain () {
        for (u32 l = 0; l < BENCH_LEVELS; ++l)
            levels.emplace_back((size_t)(BENCH_SIZE >> l) * (BENCH_SIZE >> l));
        for (auto & level : levels)
            bits.push_back(level.data());
    }
};

// Smooth photo-like gradients with noise; with partialAlpha the alpha
// varies too, so that neighbours' alphas differ and the weighted path runs.
static void BenchFill (std::vector<u32> & pixels, bool partialAlpha) {
    u32 seed = 2024;
    for (u32 y = 0; y < BENCH_SIZE; ++y) {
        for (u32 x = 0; x < BENCH_SIZE; ++x) {
            seed      = seed * 1664525u + 1013904223u;
            int noise = (int)(seed >> 28) - 8;
            auto chan = [&](double v) {
                int c = (int)v + noise;
                return (u32)(c < 0 ? 0 : c > 255 ? 255 : c);
            };
            u32 r = chan(128 + 100 * sin(x * 0.004) * cos(y * 0.003));
            u32 g = chan(128 + 90 * sin((x + y) * 0.002));
            u32 b = chan(x * 255.0 / BENCH_SIZE);
            u32 a = partialAlpha ? chan(128 + 120 * cos(y * 0.01) * sin(x * 0.007)) : 255;
            pixels[(size_t)y * BENCH_SIZE + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

static double BenchMips (BenchChain & chain) {
    return BenchTime([&] {
        ImgMipBuild(chain.bits.data(), GR_FORMAT_ARGB8888, { BENCH_SIZE, BENCH_SIZE }, nullptr, 1, BENCH_LEVELS);
        BenchKeep(chain.levels[BENCH_LEVELS - 1][0]);
    });
}

// Each level from the one above with a box filter (the 2 x 2 mean), alpha
// in channel 3 weighting the colours as the mip filter's alpha rule does.
static double BenchStbBox (BenchChain & chain) {
    return BenchTime([&] {
        for (u32 l = 1; l < BENCH_LEVELS; ++l) {
            int sw = (int)(BENCH_SIZE >> (l - 1)), dw = (int)(BENCH_SIZE >> l);
            stbir_resize_uint8_generic((const unsigned char *)chain.bits[l - 1], sw, sw, sw * 4,
                                       (unsigned char *)chain.bits[l], dw, dw, dw * 4, 4, 3, 0, STBIR_EDGE_CLAMP,
                                       STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
        }
        BenchKeep(chain.levels[BENCH_LEVELS - 1][0]);
    });
}

// The plain entry: default filter, no alpha channel.
static double BenchStbDefault (BenchChain & chain) {
    return BenchTime([&] {
        for (u32 l = 1; l < BENCH_LEVELS; ++l) {
            int sw = (int)(BENCH_SIZE >> (l - 1)), dw = (int)(BENCH_SIZE >> l);
            stbir_resize_uint8((const unsigned char *)chain.bits[l - 1], sw, sw, sw * 4, (unsigned char *)chain.bits[l],
                               dw, dw, dw * 4, 4);
        }
        BenchKeep(chain.levels[BENCH_LEVELS - 1][0]);
    });
}

static double BenchScale (BenchChain & chain) {
    return BenchTime([&] {
        for (u32 l = 1; l < BENCH_LEVELS; ++l) {
            u32 sw = BENCH_SIZE >> (l - 1), dw = BENCH_SIZE >> l;
            ImgScale((u32 *)chain.bits[l], { dw, dw }, (const u32 *)chain.bits[l - 1], { sw, sw }, 0.0f);
        }
        BenchKeep(chain.levels[BENCH_LEVELS - 1][0]);
    });
}

static void BenchLine (const char * name, double seconds, const char * refName, double refSeconds) {
    printf("%-44s %8.2f ms/chain   %-40s %8.2f ms/chain   ratio %5.2f\n", name, seconds * 1e3, refName,
           refSeconds * 1e3, refSeconds > 0 ? seconds / refSeconds : 0.0);
    fflush(stdout);
}

int main () {
    printf("Mip chain of a %u x %u ARGB 8888 image (%u levels); ratio = time / reference time, goal <= 1.00\n", BENCH_SIZE,
           BENCH_SIZE, BENCH_LEVELS);
    printf("reference: stb_image_resize halving each level from the one above\n");
    for (bool partialAlpha : { false, true }) {
        BenchChain chain;
        BenchFill(chain.levels[0], partialAlpha);
        const char * kind = partialAlpha ? "varying alpha" : "opaque";
        printf("-- %s --\n", kind);
        double mips       = BenchMips(chain);
        double stbBox     = BenchStbBox(chain);
        double stbDefault = BenchStbDefault(chain);
        double scale      = BenchScale(chain);
        BenchLine("ImgMipBuild", mips, "stbir_resize_uint8_generic box, alpha 3", stbBox);
        BenchLine("ImgMipBuild", mips, "stbir_resize_uint8 default filter", stbDefault);
        BenchLine("ImgScale halving, sharpness 0 (information)", scale, "stbir_resize_uint8_generic box, alpha 3",
                  stbBox);
    }
    return 0;
}
