// ImgCodecBench: reading 1,024 x 1,024 BMP and PSD files against stb_image decoding the same bytes.
#include "Bench.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBmp.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgPsd.h"

#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_BMP
#define STBI_ONLY_PSD
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include "stb_image.h"
#pragma GCC diagnostic pop

#include <math.h>
#include <vector>

namespace {

typedef std::vector<u8> Bytes;

const u32 SIDE = 1024;

// A photo-like picture: smooth gradients with a little noise, and flat
// patches where run-length codings have runs to find.
u32 Pixel (u32 x, u32 y, u32 & seed) {
    seed      = seed * 1664525u + 1013904223u;
    int noise = (int)(seed >> 29) - 4;
    if ((x / 64 + y / 64) % 5 == 0)
        noise = 0;
    auto chan = [&](double v) {
        int c = (int)v + noise;
        return (u32)(c < 0 ? 0 : c > 255 ? 255 : c);
    };
    bool flat = (x / 64 + y / 64) % 5 == 0;
    u32  r    = flat ? 200 : chan(128 + 100 * sin(x * 0.004) * cos(y * 0.003));
    u32  g    = flat ? 90 : chan(128 + 90 * sin((x + y) * 0.002));
    u32  b    = flat ? 30 : chan(x * 255.0 / SIDE);
    return 0xFF000000 | r << 16 | g << 8 | b;
}

void Put16 (Bytes & f, size_t at, u32 v) {
    f[at]     = (u8)v;
    f[at + 1] = (u8)(v >> 8);
}

void Put32 (Bytes & f, size_t at, u32 v) {
    Put16(f, at, v & 0xFFFF);
    Put16(f, at + 2, v >> 16);
}

// A BMP of 8, 24 or 32 bits with its pixel data right after the headers
// and the palette, the layout every decoder takes.
Bytes MakeBmp (u32 bitCount) {
    u32   paletteBytes = bitCount == 8 ? 1024 : 0;
    u32   offset       = 54 + paletteBytes;
    u32   stride       = (SIDE * bitCount / 8 + 3) & ~3u;
    Bytes f(offset + (size_t)stride * SIDE, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, (u32)f.size());
    Put32(f, 10, offset);
    Put32(f, 14, 40);
    Put32(f, 18, SIDE);
    Put32(f, 22, SIDE);
    Put16(f, 26, 1);
    Put16(f, 28, bitCount);
    Put32(f, 34, stride * SIDE);
    if (bitCount == 8) {
        Put32(f, 46, 256);
        for (u32 i = 0; i < 256; ++i)
            Put32(f, 54 + 4 * i, i * 0x00010203u & 0xFFFFFF);
    }
    u32 seed = 11;
    for (u32 y = 0; y < SIDE; ++y) {
        u8 * row = f.data() + offset + (size_t)y * stride;
        for (u32 x = 0; x < SIDE; ++x) {
            u32 p = Pixel(x, y, seed);
            if (bitCount == 8)
                row[x] = (u8)(p >> 8);
            else
                memcpy(row + x * (bitCount / 8), &p, bitCount / 8);
        }
    }
    return f;
}

void PutBe16 (Bytes & f, u32 v) {
    f.push_back((u8)(v >> 8));
    f.push_back((u8)v);
}

void PutBe32 (Bytes & f, u32 v) {
    PutBe16(f, v >> 16);
    PutBe16(f, v);
}

// One row in PackBits: repeats for runs of three or more, literals between.
void PackRow (Bytes & out, const u8 * row, u32 width) {
    u32 i = 0;
    while (i < width) {
        u32 run = 1;
        while (i + run < width && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.push_back((u8)(1 - (int)run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        u32 start = i;
        while (i < width && i - start < 128 && !(i + 2 < width && row[i] == row[i + 1] && row[i] == row[i + 2]))
            ++i;
        out.push_back((u8)(i - start - 1));
        out.insert(out.end(), row + start, row + i);
    }
}

// An RGB PSD of 3 or 4 channels, raw or PackBits.
Bytes MakePsd (u32 channels, bool packBits) {
    std::vector<Bytes> planes(channels, Bytes((size_t)SIDE * SIDE));
    u32                seed = 12;
    for (u32 y = 0; y < SIDE; ++y) {
        for (u32 x = 0; x < SIDE; ++x) {
            u32 p = Pixel(x, y, seed);
            for (u32 c = 0; c < channels; ++c)
                planes[c][(size_t)y * SIDE + x] = (u8)(p >> (c == 3 ? 24 : 16 - 8 * c));
        }
    }
    Bytes f = { '8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0 };
    PutBe16(f, channels);
    PutBe32(f, SIDE);
    PutBe32(f, SIDE);
    PutBe16(f, 8);
    PutBe16(f, 3);
    PutBe32(f, 0);
    PutBe32(f, 0);
    PutBe32(f, 0);
    PutBe16(f, packBits ? 1 : 0);
    if (!packBits) {
        for (const Bytes & plane : planes)
            f.insert(f.end(), plane.begin(), plane.end());
        return f;
    }
    std::vector<Bytes> rows;
    for (const Bytes & plane : planes) {
        for (u32 y = 0; y < SIDE; ++y) {
            rows.emplace_back();
            PackRow(rows.back(), plane.data() + (size_t)y * SIDE, SIDE);
            PutBe16(f, (u32)rows.back().size());
        }
    }
    for (const Bytes & row : rows)
        f.insert(f.end(), row.begin(), row.end());
    return f;
}

typedef bool (* ProbeProc)(const void *, u32, unsigned *, Coord2u *, u32 *);
typedef void (* ReadProc)(const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *);

// Probe, image block, read and free: what loading a file costs.
void ReadOurs (const Bytes & file, ProbeProc probe, ReadProc read) {
    unsigned format;
    Coord2u  dims;
    u32      levels;
    if (!probe(file.data(), (u32)file.size(), &format, &dims, &levels)) {
        printf("the file does not probe\n");
        return;
    }
    u32 *   palette = nullptr;
    void ** image   = ImgMemAllocFormat(format, dims, 1, format == GR_FORMAT_P8 ? &palette : nullptr);
    read(file.data(), (u32)file.size(), format, dims, 1, image, palette);
    BenchKeep(((u8 *)image[0])[0]);
    MemFree(image);
}

// stb_image's decode in the file's own channel count, and free.
void ReadStb (const Bytes & file) {
    int  width, height, channels;
    u8 * pixels = stbi_load_from_memory(file.data(), (int)file.size(), &width, &height, &channels, 0);
    if (!pixels) {
        printf("stb_image refuses the file: %s\n", stbi_failure_reason());
        return;
    }
    BenchKeep(pixels[0]);
    stbi_image_free(pixels);
}

void Line (const char * name, const Bytes & file, ProbeProc probe, ReadProc read) {
    // The two take turns, so that a busy machine slows both alike; the best
    // run of each counts.
    double ours = 1e30, stb = 1e30;
    for (int run = 0; run < 40; ++run) {
        double a = BenchTime([&] { ReadOurs(file, probe, read); }, 1);
        double b = BenchTime([&] { ReadStb(file); }, 1);
        ours     = a < ours ? a : ours;
        stb      = b < stb ? b : stb;
    }
    printf("%-34s %7.2f MB   %8.2f ms   stb_image %8.2f ms   ratio stb/ours %5.2f (goal at least 1.00)\n", name,
           file.size() / 1e6, ours * 1e3, stb * 1e3, stb / ours);
    fflush(stdout);
}

} // namespace

int main () {
    printf("Reading 1,024 x 1,024 files (probe, image block, read) against stb_image decoding the same bytes\n");
    Line("BMP 8 bits, palette", MakeBmp(8), ImgBmpProbe, ImgBmpReadImage);
    Line("BMP 24 bits", MakeBmp(24), ImgBmpProbe, ImgBmpReadImage);
    Line("BMP 32 bits", MakeBmp(32), ImgBmpProbe, ImgBmpReadImage);
    Line("PSD RGB raw", MakePsd(3, false), ImgPsdProbe, ImgPsdReadImage);
    Line("PSD RGBA raw", MakePsd(4, false), ImgPsdProbe, ImgPsdReadImage);
    Line("PSD RGB PackBits", MakePsd(3, true), ImgPsdProbe, ImgPsdReadImage);
    Line("PSD RGBA PackBits", MakePsd(4, true), ImgPsdProbe, ImgPsdReadImage);
    return 0;
}
