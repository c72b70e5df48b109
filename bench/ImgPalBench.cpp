// ImgPalBench: ImgPalBuildInverse against a full search of every opaque entry per RGB 565 colour, in ms per build.
#include "Bench.h"

#include "Engine/Gr/Img/ImgPal.h"
#include "Base/Rtl/Types.h"

#include <stdio.h>
#include <string.h>

// The reference: for each colour, the nearest opaque entry over the whole
// palette (what a blit into P 8 would do without the inverse table).
static void FullSearch (const u32 * palette, u8 * inverse) {
    for (u32 c = 0; c < 65536; ++c) {
        int r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
        int r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
        u32 best = 0, bestDist = 0xFFFFFFFF;
        for (u32 e = 0; e < 256; ++e) {
            u32 p = palette[e];
            if ((p >> 24) < 128)
                continue;
            int dr = r - (int)((p >> 16) & 255), dg = g - (int)((p >> 8) & 255), db = b - (int)(p & 255);
            u32 dist = (u32)(dr * dr + dg * dg + db * db);
            if (dist < bestDist) {
                bestDist = dist;
                best     = e;
            }
        }
        inverse[c] = (u8)best;
    }
}

int main () {
    struct Kind {
        const char * name;
        u32          palette[256];
    };
    static Kind kinds[4] = { { "random colours", {} }, { "clustered colours", {} }, { "grey ramp", {} },
                             { "6 x 7 x 6 cube", {} } };
    u32 x = 12345;
    auto next = [&] {
        x = x * 1103515245u + 12345;
        return x >> 8;
    };
    for (u32 e = 0; e < 256; ++e) {
        kinds[0].palette[e] = 0xFF000000 | (next() & 0xFFFFFF);
        u32 centre          = (e % 4) * 0x304050 + 0x202020;
        kinds[1].palette[e] = 0xFF000000 | (centre + (next() & 0x0F0F0F));
        kinds[2].palette[e] = 0xFF000000 | (e * 0x010101);
        u32 i               = e < 252 ? e : 251;
        kinds[3].palette[e] = 0xFF000000 | ((i / 42) * 51 << 16) | ((i / 6 % 7) * 42 << 8) | ((i % 6) * 51);
    }

    printf("ImgPalBench: best of 5 runs; ms per inverse palette of 65,536 colours\n");
    printf("%-20s %16s %16s %8s\n", "palette", "ImgPalBuildInverse", "full search", "ratio");
    static u8 reference[65536];
    for (Kind & kind : kinds) {
        u8 * built = nullptr;
        double tOurs = BenchTime([&] {
            built = ImgPalBuildInverse(kind.palette);
            BenchKeep(built[0]);
            ImgPalFreeInverse(built);
        });
        double tFull = BenchTime([&] {
            FullSearch(kind.palette, reference);
            BenchKeep(reference[0]);
        });
        printf("%-20s %13.2f ms %13.2f ms %8.2f\n", kind.name, tOurs * 1e3, tFull * 1e3, tFull / tOurs);
    }
    return 0;
}
