// ImgDdsTest: DDS files: headers written field by field against the probe, level and face reading, and the writer's fields and round trips.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <random>
#include <string.h>
#include <vector>

namespace DdsTest {

typedef std::vector<u8> Bytes;

// Header fields as the file holds them; the defaults make a valid 4 x 4
// ARGB 8888 file of one level.
struct DdsHeader {
    u32         size     = 124;
    u32         flags    = 0x1007;
    u32         height   = 4;
    u32         width    = 4;
    u32         mipmaps  = 0;
    u32         pfSize   = 32;
    u32         pfFlags  = 0x41;
    const char * fourCC  = nullptr;
    u32         fourCCWord = 0;
    u32         bits     = 32;
    u32         red      = 0xFF0000;
    u32         green    = 0xFF00;
    u32         blue     = 0xFF;
    u32         alpha    = 0xFF000000;
    u32         caps2    = 0;
};

void DdsPut32 (Bytes & bytes, size_t offset, u32 v) {
    for (unsigned i = 0; i < 4; ++i)
        bytes[offset + i] = (u8)(v >> (8 * i));
}

u32 DdsGet32 (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// The magic, then a header of h.size bytes (at least the 124 the fields
// need in memory; a huge size is not given its bytes), then dataBytes bytes
// of a counting pattern.
Bytes DdsFile (const DdsHeader & h, size_t dataBytes) {
    size_t headerEnd = 4 + std::min<size_t>(h.size, 1024);
    Bytes  bytes(std::max<size_t>(headerEnd, 128) + dataBytes, 0);
    memcpy(bytes.data(), "DDS ", 4);
    DdsPut32(bytes, 4, h.size);
    DdsPut32(bytes, 8, h.flags);
    DdsPut32(bytes, 12, h.height);
    DdsPut32(bytes, 16, h.width);
    DdsPut32(bytes, 28, h.mipmaps);
    DdsPut32(bytes, 76, h.pfSize);
    DdsPut32(bytes, 80, h.pfFlags);
    u32 fourCC = h.fourCCWord;
    if (h.fourCC)
        memcpy(&fourCC, h.fourCC, 4);
    DdsPut32(bytes, 84, fourCC);
    DdsPut32(bytes, 88, h.bits);
    DdsPut32(bytes, 92, h.red);
    DdsPut32(bytes, 96, h.green);
    DdsPut32(bytes, 100, h.blue);
    DdsPut32(bytes, 104, h.alpha);
    DdsPut32(bytes, 108, 0x1000);
    DdsPut32(bytes, 112, h.caps2);
    for (size_t n = 0; n < dataBytes; ++n)
        bytes[headerEnd + n] = (u8)(n * 7 + n / 251);
    bytes.resize(headerEnd + dataBytes);
    return bytes;
}

// Level sizes from the layout: 4 x 4 blocks of 8 or 16 bytes for the block
// formats, else whole pixels; sides halve down to 1.
u64 DdsLevelBytes (u32 bitsPerPixel, bool blocks, u32 width, u32 height, u32 level) {
    u64 w = std::max<u32>(1, width >> level);
    u64 h = std::max<u32>(1, height >> level);
    if (blocks)
        return ((w + 3) / 4) * ((h + 3) / 4) * 16 * bitsPerPixel / 8;
    return w * h * bitsPerPixel / 8;
}

u64 DdsChainBytes (u32 bitsPerPixel, bool blocks, u32 width, u32 height, u32 levels) {
    u64 sum = 0;
    for (u32 n = 0; n < levels; ++n)
        sum += DdsLevelBytes(bitsPerPixel, blocks, width, height, n);
    return sum;
}

DdsHeader DdsDxt1 (u32 width, u32 height, u32 mipmaps) {
    DdsHeader h;
    h.flags   = 0x1007 | 0x80000 | (mipmaps ? 0x20000 : 0);
    h.width   = width;
    h.height  = height;
    h.mipmaps = mipmaps;
    h.pfFlags = 0x4;
    h.fourCC  = "DXT1";
    h.bits = h.red = h.green = h.blue = h.alpha = 0;
    return h;
}

DdsHeader DdsMasks (u32 pfFlags, u32 bits, u32 red, u32 green, u32 blue, u32 alpha) {
    DdsHeader h;
    h.pfFlags = pfFlags;
    h.bits    = bits;
    h.red     = red;
    h.green   = green;
    h.blue    = blue;
    h.alpha   = alpha;
    return h;
}

DdsHeader DdsWith (DdsHeader h, void (*change)(DdsHeader &)) {
    change(h);
    return h;
}

//============================================================================
// The probe
//============================================================================
TEST(DdsProbe, HeadersLevelsAndKinds) {
    const unsigned NONE = GR_FORMATS;
    struct Case {
        const char * what;
        DdsHeader    header;
        u64          dataBytes;
        unsigned     format;        // NONE: refused
        u32          width = 0, height = 0, levels = 0, kind = 0;
    } cases[] = {
        // Levels: what the data hold of what is claimed, within the chain.
        { "9 claimed, 6 held", DdsDxt1(256, 256, 9), DdsChainBytes(4, true, 256, 256, 6) + 7, GR_FORMAT_DXT1,
          256, 256, 6, DDS_KIND_2D },
        { "12 claimed for 64 x 64", DdsDxt1(64, 64, 12), DdsChainBytes(4, true, 64, 64, 12), GR_FORMAT_DXT1,
          64, 64, 7, DDS_KIND_2D },
        { "a count of 2^32 - 1", DdsDxt1(64, 64, 0xFFFFFFFF), DdsChainBytes(4, true, 64, 64, 7), GR_FORMAT_DXT1,
          64, 64, 7, DDS_KIND_2D },
        { "a count without its flag", DdsWith(DdsDxt1(8, 8, 4), [](DdsHeader & h) { h.flags &= ~0x20000u; }),
          64, GR_FORMAT_DXT1, 8, 8, 1, DDS_KIND_2D },
        { "not even level 0 held", DdsDxt1(16, 16, 1), 127, NONE },
        { "the flag with a count of 0", DdsWith(DdsDxt1(8, 8, 0), [](DdsHeader & h) { h.flags |= 0x20000; }), 64,
          NONE },
        // Header size: 124 or more, or exactly 120.
        { "dwSize 120", DdsWith(DdsHeader(), [](DdsHeader & h) { h.size = 120; }), 64, GR_FORMAT_ARGB8888, 4, 4, 1,
          DDS_KIND_2D },
        { "dwSize 200", DdsWith(DdsHeader(), [](DdsHeader & h) { h.size = 200; }), 64, GR_FORMAT_ARGB8888, 4, 4, 1,
          DDS_KIND_2D },
        { "dwSize 123", DdsWith(DdsHeader(), [](DdsHeader & h) { h.size = 123; }), 64, NONE },
        { "dwSize 121", DdsWith(DdsHeader(), [](DdsHeader & h) { h.size = 121; }), 64, NONE },
        { "dwSize far past the file", DdsWith(DdsHeader(), [](DdsHeader & h) { h.size = 0xFFFFFFF0; }), 64, NONE },
        // Required fields.
        { "no width flag", DdsWith(DdsHeader(), [](DdsHeader & h) { h.flags = 0x1003; }), 64, NONE },
        { "no pixel format flag", DdsWith(DdsHeader(), [](DdsHeader & h) { h.flags = 0x0007; }), 64, NONE },
        { "pixel format size 24", DdsWith(DdsHeader(), [](DdsHeader & h) { h.pfSize = 24; }), 64, NONE },
        { "FourCC flag, no word", DdsWith(DdsDxt1(4, 4, 0), [](DdsHeader & h) { h.fourCC = nullptr; }), 64,
          NONE },
        { "FourCC word, no flag", DdsWith(DdsHeader(), [](DdsHeader & h) { h.fourCC = "DXT1"; }), 64, NONE },
        { "FourCC DXT6", DdsWith(DdsDxt1(4, 4, 0), [](DdsHeader & h) { h.fourCC = "DXT6"; }), 64, NONE },
        // Dims.
        { "width 0", DdsWith(DdsHeader(), [](DdsHeader & h) { h.width = 0; }), 64, NONE },
        { "height 0", DdsWith(DdsHeader(), [](DdsHeader & h) { h.height = 0; }), 64, NONE },
        { "width 16,385", DdsWith(DdsHeader(), [](DdsHeader & h) { h.width = 16385; h.height = 1; }), 16385 * 4,
          NONE },
        { "height 4,294,967,295", DdsWith(DdsHeader(), [](DdsHeader & h) { h.height = 0xFFFFFFFF; }), 64, NONE },
        { "width 16,384", DdsWith(DdsHeader(), [](DdsHeader & h) { h.width = 16384; h.height = 1; }), 16384 * 4,
          GR_FORMAT_ARGB8888, 16384, 1, 1, DDS_KIND_2D },
        // Masks.
        { "XRGB 8888 masks", DdsMasks(0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0), 64, GR_FORMAT_XRGB8888, 4, 4, 1,
          DDS_KIND_2D },
        { "an alpha mask without its flag", DdsMasks(0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 64,
          GR_FORMAT_XRGB8888, 4, 4, 1, DDS_KIND_2D },
        { "ARGB 8888 masks", DdsMasks(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 64, GR_FORMAT_ARGB8888, 4, 4,
          1, DDS_KIND_2D },
        { "XRGB masks on 24 bits", DdsMasks(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0), 48, GR_FORMAT_RGB888, 4, 4, 1,
          DDS_KIND_2D },
        { "XRGB masks on 16 bits", DdsMasks(0x40, 16, 0xFF0000, 0xFF00, 0xFF, 0), 64, NONE },
        { "RGB 565 masks", DdsMasks(0x40, 16, 0xF800, 0x7E0, 0x1F, 0), 32, GR_FORMAT_RGB565, 4, 4, 1,
          DDS_KIND_2D },
        { "RGB 565 masks on 32 bits", DdsMasks(0x40, 32, 0xF800, 0x7E0, 0x1F, 0), 64, NONE },
        { "ARGB 1555 masks", DdsMasks(0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000), 32, GR_FORMAT_ARGB1555, 4, 4, 1,
          DDS_KIND_2D },
        { "L 8", DdsMasks(0x20000, 8, 0xFF, 0x55, 0x66, 0x77), 16, GR_FORMAT_L8, 4, 4, 1, DDS_KIND_2D },
        { "L 8 on 16 bits", DdsMasks(0x20000, 16, 0xFF, 0, 0, 0), 32, NONE },
        { "AL 88", DdsMasks(0x20001, 16, 0xFF, 0, 0, 0xFF00), 32, GR_FORMAT_AL88, 4, 4, 1, DDS_KIND_2D },
        { "A 8", DdsMasks(0x2, 8, 0x11, 0x22, 0x33, 0xFF), 16, GR_FORMAT_A8, 4, 4, 1, DDS_KIND_2D },
        { "masks of no format", DdsMasks(0x40, 32, 0xFF, 0xFF, 0xFF, 0), 64, NONE },
        { "VU 88", DdsMasks(0x80000, 16, 0xFF, 0xFF00, 0, 0), 32, GR_FORMAT_VU88, 4, 4, 1, DDS_KIND_2D },
        { "bump masks exchanged", DdsMasks(0x80000, 16, 0xFF00, 0xFF, 0, 0), 32, NONE },
        { "bump on 32 bits", DdsMasks(0x80000, 32, 0xFF, 0xFF00, 0, 0), 64, NONE },
        // Kinds: a cube map holds six faces.
        { "cube, six faces", DdsWith(DdsDxt1(8, 8, 0), [](DdsHeader & h) { h.caps2 = 0xFE00; }), 6 * 32,
          GR_FORMAT_DXT1, 8, 8, 1, DDS_KIND_CUBE },
        { "cube, five face bits", DdsWith(DdsDxt1(8, 8, 0), [](DdsHeader & h) { h.caps2 = 0x7E00; }), 6 * 32,
          NONE },
        { "cube, data for five faces", DdsWith(DdsDxt1(8, 8, 0), [](DdsHeader & h) { h.caps2 = 0xFE00; }), 5 * 32,
          NONE },
        { "cube, six faces of two levels", DdsWith(DdsDxt1(8, 8, 2), [](DdsHeader & h) { h.caps2 = 0xFE00; }),
          6 * 40, GR_FORMAT_DXT1, 8, 8, 2, DDS_KIND_CUBE },
        { "cube, the last face a level short", DdsWith(DdsDxt1(8, 8, 2), [](DdsHeader & h) { h.caps2 = 0xFE00; }),
          6 * 40 - 8, NONE },
        { "face bits without the cube bit", DdsWith(DdsHeader(), [](DdsHeader & h) { h.caps2 = 0xFC00; }), 64,
          GR_FORMAT_ARGB8888, 4, 4, 1, DDS_KIND_2D },
        { "volume", DdsWith(DdsHeader(), [](DdsHeader & h) { h.caps2 = 0x200000; }), 64, GR_FORMAT_ARGB8888, 4, 4,
          1, DDS_KIND_VOLUME },
    };
    for (const Case & c : cases) {
        Bytes    file = DdsFile(c.header, (size_t)c.dataBytes);
        unsigned format = 99;
        Coord2u  dims   = {};
        u32      levels = 99, kind = 99;
        bool     accepted = ImgDdsProbe(file.data(), (u32)file.size(), &format, &dims, &levels, &kind);
        EXPECT_EQ(accepted, c.format != NONE) << c.what;
        if (!accepted || c.format == NONE)
            continue;
        EXPECT_EQ(format, c.format) << c.what;
        EXPECT_EQ(dims.x, c.width) << c.what;
        EXPECT_EQ(dims.y, c.height) << c.what;
        EXPECT_EQ(levels, c.levels) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
    }
}

TEST(DdsProbe, ShortOrForeignBytes) {
    Bytes    file = DdsFile(DdsHeader(), 64);
    unsigned format;
    Coord2u  dims;
    u32      levels, kind;
    EXPECT_FALSE(ImgDdsProbe(file.data(), 127, &format, &dims, &levels, &kind));
    EXPECT_FALSE(ImgDdsProbe(nullptr, (u32)file.size(), &format, &dims, &levels, &kind));
    file[3] = 'X';
    EXPECT_FALSE(ImgDdsProbe(file.data(), (u32)file.size(), &format, &dims, &levels, &kind));
    // 128 bytes exactly: a 1 x 1 A 8 file whose one byte is the last.
    Bytes tiny = DdsFile(DdsMasks(0x2, 8, 0, 0, 0, 0xFF), 0);
    DdsPut32(tiny, 12, 1);
    DdsPut32(tiny, 16, 1);
    EXPECT_FALSE(ImgDdsProbe(tiny.data(), (u32)tiny.size(), &format, &dims, &levels, &kind));
    tiny.push_back(0x42);
    ASSERT_TRUE(ImgDdsProbe(tiny.data(), (u32)tiny.size(), &format, &dims, &levels, &kind));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_A8);
}

//============================================================================
// Readers
//============================================================================
TEST(DdsRead, LevelsComeFromAfterTheHeaderWhateverItsSize) {
    for (u32 size : { 120u, 124u, 160u }) {
        DdsHeader h = DdsDxt1(8, 4, 3);
        h.size      = size;
        Bytes file  = DdsFile(h, 32 + 8 + 8);
        unsigned format;
        Coord2u  dims;
        u32      levels, kind;
        ASSERT_TRUE(ImgDdsProbe(file.data(), (u32)file.size(), &format, &dims, &levels, &kind)) << size;
        ASSERT_EQ(levels, 3u);
        void ** image = ImgMemAllocFormat(format, dims, levels, nullptr);
        ImgDdsReadImage(file.data(), (u32)file.size(), format, dims, levels, image, nullptr);
        size_t offset = 4 + size;
        const u32 sizes[] = { 16, 8, 8 };  // 8 x 4, 4 x 2, 2 x 1: two blocks, then one
        for (u32 n = 0; n < 3; ++n) {
            EXPECT_EQ(memcmp(image[n], file.data() + offset, sizes[n]), 0) << size << " level " << n;
            offset += sizes[n];
        }
        MemFree(image);
    }
}

// Six faces of two 8 x 8 DXT1 levels, each face's bytes its own.
Bytes DdsCubeFile () {
    DdsHeader h = DdsDxt1(8, 8, 2);
    h.caps2     = 0xFE00;
    Bytes file  = DdsFile(h, 6 * 40);
    for (u32 face = 0; face < 6; ++face)
        for (u32 n = 0; n < 40; ++n)
            file[128 + 40 * face + n] = (u8)(0x10 * face + n);
    return file;
}

TEST(DdsRead, CubeFacesFaceByFaceAndFaceZeroAsAPlainImage) {
    Bytes    file = DdsCubeFile();
    unsigned format;
    Coord2u  dims;
    u32      levels, kind;
    ASSERT_TRUE(ImgDdsProbe(file.data(), (u32)file.size(), &format, &dims, &levels, &kind));
    ASSERT_EQ(kind, (u32)DDS_KIND_CUBE);
    void ** cube = ImgMemAllocCubeFormat(format, dims, levels);
    ImgDdsReadLevels(file.data(), (u32)file.size(), format, dims, levels, cube);
    for (u32 face = 0; face < 6; ++face) {
        void ** table = (void **)cube[face];
        EXPECT_EQ(memcmp(table[0], file.data() + 128 + 40 * face, 32), 0) << face;
        EXPECT_EQ(memcmp(table[1], file.data() + 128 + 40 * face + 32, 8), 0) << face;
    }
    MemFree(cube);

    void ** image = ImgMemAllocFormat(format, dims, levels, nullptr);
    ImgDdsReadImage(file.data(), (u32)file.size(), format, dims, levels, image, nullptr);
    EXPECT_EQ(memcmp(image[0], file.data() + 128, 32), 0);
    EXPECT_EQ(memcmp(image[1], file.data() + 160, 8), 0);
    MemFree(image);
}

TEST(DdsRead, Preconditions) {
    Bytes    file = DdsFile(DdsDxt1(8, 8, 2), 40);
    void **  image = ImgMemAllocFormat(GR_FORMAT_DXT1, { 8, 8 }, 2, nullptr);
    u32      palette[256];
    EXPECT_ASSERTION(ImgDdsReadImage(file.data(), (u32)file.size(), GR_FORMAT_DXT1, { 8, 8 }, 2, image, palette),
                     "!palette");
    // More levels than the bytes hold: the copy is refused before it starts.
    EXPECT_ASSERTION(ImgDdsReadImage(file.data(), (u32)file.size() - 1, GR_FORMAT_DXT1, { 8, 8 }, 2, image,
                                     nullptr),
                     "offset + size <= bytes");
    MemFree(image);
    void ** cube = ImgMemAllocCubeFormat(GR_FORMAT_DXT1, { 8, 8 }, 2);
    EXPECT_ASSERTION(ImgDdsReadLevels(file.data(), (u32)file.size(), GR_FORMAT_DXT1, { 8, 8 }, 2, cube),
                     "offset + size <= bytes");
    MemFree(cube);
}

//============================================================================
// Writer
//============================================================================
void DdsFillLevels (void ** image, unsigned format, Coord2u dims, u32 levels, u32 seed) {
    std::mt19937 random(seed);
    for (u32 n = 0; n < levels; ++n) {
        u32  size = ImgCalcFormatLevelSize(format, dims, n);
        u8 * p    = (u8 *)image[n];
        for (u32 b = 0; b < size; ++b)
            p[b] = (u8)random();
    }
}

TEST(DdsWrite, HeaderFields) {
    struct Case {
        unsigned format;
        u32      width, height, levels;
        u32      flags, pixelFlags, fourCC, bits, red, green, blue, alpha, pitch, mipmaps, caps;
    } cases[] = {
        { GR_FORMAT_ARGB8888, 8, 4, 1, 0x100F, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 32, 0, 0x1000 },
        { GR_FORMAT_XRGB8888, 8, 4, 1, 0x100F, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, 32, 0, 0x1000 },
        { GR_FORMAT_RGB888, 5, 3, 1, 0x100F, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 15, 0, 0x1000 },
        { GR_FORMAT_A8, 8, 8, 4, 0x2100F, 0x2, 0, 8, 0, 0, 0, 0xFF, 8, 4, 0x401008 },
        { GR_FORMAT_L8, 8, 8, 1, 0x100F, 0x20000, 0, 8, 0xFF, 0, 0, 0, 8, 0, 0x1000 },
        { GR_FORMAT_AL88, 4, 4, 1, 0x100F, 0x20001, 0, 16, 0xFF, 0, 0, 0xFF00, 8, 0, 0x1000 },
        { GR_FORMAT_VU88, 4, 4, 1, 0x100F, 0x80000, 0, 16, 0xFF, 0xFF00, 0, 0, 8, 0, 0x1000 },
        { GR_FORMAT_DXT5, 256, 256, 9, 0xA1007, 0x4, 0x35545844, 0, 0, 0, 0, 0, 65536, 9, 0x401008 },
        { GR_FORMAT_DXT1, 8, 8, 1, 0x81007, 0x4, 0x31545844, 0, 0, 0, 0, 0, 32, 0, 0x1000 },
        { GR_FORMAT_DXTN, 4, 4, 1, 0x81007, 0x4, 0x4E545844, 0, 0, 0, 0, 0, 16, 0, 0x1000 },
    };
    for (const Case & c : cases) {
        Coord2u dims  = { c.width, c.height };
        void ** image = ImgMemAllocFormat(c.format, dims, c.levels, nullptr);
        DdsFillLevels(image, c.format, dims, c.levels, c.format);
        TArray<u8> out;
        ASSERT_TRUE(ImgDdsWrite(image, nullptr, c.format, dims, c.levels, &out)) << c.format;
        bool blocks = (ImgFmtClassify(c.format) & IMG_FMT_COMPRESSED) != 0;
        u64  data   = DdsChainBytes(ImgFmtGetBitCount(c.format), blocks, c.width, c.height, c.levels);
        ASSERT_EQ(out.Count(), 128 + data) << c.format;
        const u8 * f = out.Data();
        EXPECT_EQ(memcmp(f, "DDS ", 4), 0);
        EXPECT_EQ(DdsGet32(f + 4), 124u);
        EXPECT_EQ(DdsGet32(f + 8), c.flags) << c.format;
        EXPECT_EQ(DdsGet32(f + 12), c.height);
        EXPECT_EQ(DdsGet32(f + 16), c.width);
        EXPECT_EQ(DdsGet32(f + 20), c.pitch) << c.format;
        EXPECT_EQ(DdsGet32(f + 24), 0u);
        EXPECT_EQ(DdsGet32(f + 28), c.mipmaps) << c.format;
        for (u32 o = 32; o < 76; o += 4)
            EXPECT_EQ(DdsGet32(f + o), 0u) << o;
        EXPECT_EQ(DdsGet32(f + 76), 32u);
        EXPECT_EQ(DdsGet32(f + 80), c.pixelFlags) << c.format;
        EXPECT_EQ(DdsGet32(f + 84), c.fourCC) << c.format;
        EXPECT_EQ(DdsGet32(f + 88), c.bits) << c.format;
        EXPECT_EQ(DdsGet32(f + 92), c.red) << c.format;
        EXPECT_EQ(DdsGet32(f + 96), c.green) << c.format;
        EXPECT_EQ(DdsGet32(f + 100), c.blue) << c.format;
        EXPECT_EQ(DdsGet32(f + 104), c.alpha) << c.format;
        EXPECT_EQ(DdsGet32(f + 108), c.caps) << c.format;
        for (u32 o = 112; o < 128; o += 4)
            EXPECT_EQ(DdsGet32(f + o), 0u) << o;
        size_t offset = 128;
        for (u32 n = 0; n < c.levels; ++n) {
            size_t size = (size_t)DdsLevelBytes(ImgFmtGetBitCount(c.format), blocks, c.width, c.height, n);
            EXPECT_EQ(memcmp(f + offset, image[n], size), 0) << c.format << " level " << n;
            offset += size;
        }
        MemFree(image);
    }
}

TEST(DdsWrite, PalettedFormatsAreRefused) {
    u32 *   palette;
    void ** image = ImgMemAllocFormat(GR_FORMAT_P8, { 4, 4 }, 1, &palette);
    TArray<u8> out;
    EXPECT_FALSE(ImgDdsWrite(image, palette, GR_FORMAT_P8, { 4, 4 }, 1, &out));
    MemFree(image);
}

// Every format the writer takes reads back equal, but for the three whose
// headers the reader cannot place: R 32F and INTZ carry the luminance flag
// with no luminance mask, and UV 88 carries VU 88's masks exchanged.
TEST(DdsWrite, WrittenFilesReadBack) {
    const Coord2u dims = { 16, 8 };
    for (unsigned format = 0; format < GR_FORMATS; ++format) {
        if (ImgFmtClassify(format) & IMG_FMT_PALETTED)
            continue;
        bool    unreadable = format == GR_FORMAT_R32F || format == GR_FORMAT_INTZ || format == GR_FORMAT_UV88;
        u32     chain = ImgCalcLevelCount(dims);
        void ** image = ImgMemAllocFormat(format, dims, chain, nullptr);
        DdsFillLevels(image, format, dims, chain, 1000 + format);
        for (u32 levels : { 1u, chain }) {
            TArray<u8> out;
            ASSERT_TRUE(ImgDdsWrite(image, nullptr, format, dims, levels, &out)) << format;
            unsigned readFormat;
            Coord2u  readDims;
            u32      readLevels, kind;
            bool     accepted = ImgDdsProbe(out.Data(), out.Count(), &readFormat, &readDims, &readLevels, &kind);
            EXPECT_EQ(accepted, !unreadable) << ImgFmtGetBitCount(format) << " bits, format " << format;
            if (!accepted)
                continue;
            EXPECT_EQ(readFormat, format);
            EXPECT_EQ(readDims.x, dims.x);
            EXPECT_EQ(readDims.y, dims.y);
            EXPECT_EQ(readLevels, levels);
            EXPECT_EQ(kind, (u32)DDS_KIND_2D);
            void ** read = ImgMemAllocFormat(format, dims, levels, nullptr);
            ImgDdsReadImage(out.Data(), out.Count(), readFormat, readDims, readLevels, read, nullptr);
            for (u32 n = 0; n < levels; ++n) {
                EXPECT_EQ(memcmp(read[n], image[n], ImgCalcFormatLevelSize(format, dims, n)), 0)
                    << "format " << format << " level " << n;
            }
            MemFree(read);
        }
        MemFree(image);
    }
}

} // namespace DdsTest
