// DnArtGen: draws the download windows' placeholder art and writes it as the table src/Game/Download/DnArt.cpp.
// The pictures are DXT1 blocks packed with the system's compressor; the update
// window's artwork is small PNG files (stored deflate blocks) that stb_image reads.
// Run by scripts/dnart/make-art.sh; not part of the default build.
#include "Base/Compress/Cmp.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

typedef unsigned char  Byte;
typedef unsigned int   Word;

struct ArtRgba {
    Byte r, g, b, a;
};

struct ArtCanvas {
    int                  width, height;
    std::vector<ArtRgba> pixels;
    ArtCanvas (int w, int h) : width(w), height(h), pixels((size_t)w * h, ArtRgba { 0, 0, 0, 0 }) {}
    ArtRgba & At (int x, int y) { return pixels[(size_t)y * width + x]; }
};

//============================================================================
// Drawing the placeholders
//============================================================================
static Byte Mix (int a, int b, float t) {
    float v = a + (b - a) * t;
    return (Byte)(v < 0 ? 0 : v > 255 ? 255 : v + 0.5f);
}

// A diagonal gradient with a large "V" mark: the banners.
static ArtCanvas DrawBanner (int w, int h) {
    ArtCanvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t   = (float)(x + y) / (float)(w + h);
            ArtRgba p = { Mix(40, 90, t), Mix(60, 110, t), Mix(110, 150, t), 255 };
            // The mark: two strokes meeting at the bottom middle.
            float cx = w * 0.5f, top = h * 0.15f, bottom = h * 0.85f;
            if (y >= top && y <= bottom) {
                float half = (bottom - y) / (bottom - top) * h * 0.35f;
                float d    = fabsf(fabsf(x - cx) - half);
                if (d < h * 0.06f)
                    p = { 220, 200, 120, 255 };
            }
            c.At(x, y) = p;
        }
    return c;
}

// A yellow folder on transparent texels.
static ArtCanvas DrawFolder () {
    ArtCanvas c(16, 16);
    for (int y = 3; y < 14; ++y)
        for (int x = 1; x < 15; ++x) {
            bool tab = y < 5 && x > 6;
            if (!tab)
                c.At(x, y) = y < 5 ? ArtRgba { 200, 160, 40, 255 } : ArtRgba { 240, 200, 80, 255 };
        }
    return c;
}

// A grey ring with a bar: its greys lie in the shine's range.
static ArtCanvas DrawLogo () {
    ArtCanvas c(80, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 80; ++x) {
            float dx = x - 39.5f, dy = y - 31.5f;
            float r  = sqrtf(dx * dx + dy * dy);
            if ((r > 18 && r < 28) || (fabsf(dy) < 4 && fabsf(dx) < 36))
                c.At(x, y) = { 0x58, 0x58, 0x58, 255 };
        }
    return c;
}

// The update window's background: a dark vertical gradient.
static ArtCanvas DrawBackground () {
    ArtCanvas c(80, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x) {
            float t    = y / 49.0f;
            c.At(x, y) = { Mix(20, 50, t), Mix(26, 40, t), Mix(48, 60, t), 255 };
        }
    return c;
}

// The update window's logo: a light emblem on transparent pixels.
static ArtCanvas DrawUpdateLogo () {
    ArtCanvas c(74, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 74; ++x) {
            bool stroke = (y > 4 && y < 20 && (x % 12) < 7) || (y > 10 && y < 14);
            if (stroke)
                c.At(x, y) = { 230, 220, 180, 255 };
        }
    return c;
}

// The bar's fill: an orange ramp, half opaque at its ends.
static ArtCanvas DrawBarFill () {
    ArtCanvas c(32, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 32; ++x)
            c.At(x, y) = { Mix(200, 255, x / 31.0f), Mix(90, 170, y / 3.0f), 30, (Byte)(x == 0 || x == 31 ? 128 : 255) };
    return c;
}

//============================================================================
// DXT1
//============================================================================
static unsigned To565 (const ArtRgba & p) {
    return (unsigned)((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
}

static ArtRgba From565 (unsigned c) {
    Byte r = (Byte)((c >> 11) & 31), g = (Byte)((c >> 5) & 63), b = (Byte)(c & 31);
    return { (Byte)(r << 3 | r >> 2), (Byte)(g << 2 | g >> 4), (Byte)(b << 3 | b >> 2), 255 };
}

static int Distance (const ArtRgba & a, const ArtRgba & b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// End colours are the lightest and darkest opaque texels; a block with a
// transparent texel uses the three-colour form (first end colour not greater).
static void EncodeBlock (ArtCanvas & c, int bx, int by, Byte out[8]) {
    ArtRgba lo = { 255, 255, 255, 255 }, hi = { 0, 0, 0, 255 };
    int     loLum = 1 << 30, hiLum = -1;
    bool    transparent = false;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            ArtRgba p = c.At(bx + x, by + y);
            if (p.a < 128) {
                transparent = true;
                continue;
            }
            int lum = p.r * 3 + p.g * 6 + p.b;
            if (lum < loLum)
                loLum = lum, lo = p;
            if (lum > hiLum)
                hiLum = lum, hi = p;
        }
    unsigned c0 = To565(hi), c1 = To565(lo);
    if (transparent ? c0 > c1 : c0 < c1) {
        unsigned t = c0;
        c0 = c1;
        c1 = t;
    }
    bool     four = c0 > c1;
    ArtRgba  e0 = From565(c0), e1 = From565(c1);
    ArtRgba  palette[4];
    palette[0] = e0;
    palette[1] = e1;
    if (four) {
        palette[2] = { (Byte)((2 * e0.r + e1.r) / 3), (Byte)((2 * e0.g + e1.g) / 3), (Byte)((2 * e0.b + e1.b) / 3), 255 };
        palette[3] = { (Byte)((e0.r + 2 * e1.r) / 3), (Byte)((e0.g + 2 * e1.g) / 3), (Byte)((e0.b + 2 * e1.b) / 3), 255 };
    }
    else
        palette[2] = { (Byte)((e0.r + e1.r) / 2), (Byte)((e0.g + e1.g) / 2), (Byte)((e0.b + e1.b) / 2), 255 };

    Word indices = 0;
    for (int i = 0; i < 16; ++i) {
        ArtRgba p     = c.At(bx + (i & 3), by + (i >> 2));
        unsigned best = 0;
        if (p.a < 128 && !four)
            best = 3;
        else {
            int bestDistance = 1 << 30;
            for (unsigned k = 0; k < (four ? 4u : 3u); ++k) {
                int d = Distance(p, palette[k]);
                if (d < bestDistance)
                    bestDistance = d, best = k;
            }
        }
        indices |= best << (2 * i);
    }
    out[0] = (Byte)c0;
    out[1] = (Byte)(c0 >> 8);
    out[2] = (Byte)c1;
    out[3] = (Byte)(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = (Byte)(indices >> (8 * i));
}

static std::vector<Byte> EncodeDxt1 (ArtCanvas & c) {
    std::vector<Byte> blocks;
    for (int by = 0; by < c.height; by += 4)
        for (int bx = 0; bx < c.width; bx += 4) {
            Byte block[8];
            EncodeBlock(c, bx, by, block);
            blocks.insert(blocks.end(), block, block + 8);
        }
    return blocks;
}

//============================================================================
// PNG with stored deflate blocks
//============================================================================
static Word s_crcTable[256];

static Word Crc (const Byte * data, size_t bytes, Word crc = 0) {
    if (!s_crcTable[1])
        for (Word n = 0; n < 256; ++n) {
            Word c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            s_crcTable[n] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < bytes; ++i)
        crc = s_crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

static void PutWord (std::vector<Byte> & out, Word w) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((Byte)(w >> shift));
}

static void Chunk (std::vector<Byte> & out, const char * type, const std::vector<Byte> & data) {
    PutWord(out, (Word)data.size());
    std::vector<Byte> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutWord(out, Crc(body.data(), body.size()));
}

static std::vector<Byte> EncodePng (ArtCanvas & c) {
    std::vector<Byte> raw;
    for (int y = 0; y < c.height; ++y) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < c.width; ++x) {
            ArtRgba p = c.At(x, y);
            raw.insert(raw.end(), { p.r, p.g, p.b, p.a });
        }
    }
    std::vector<Byte> z = { 0x78, 0x01 };
    size_t            at = 0;
    do {
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.insert(z.end(), { (Byte)n, (Byte)(n >> 8), (Byte)~n, (Byte)(~n >> 8) });
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    Word a = 1, b = 0;
    for (Byte v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutWord(z, b << 16 | a);

    std::vector<Byte> png = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<Byte> header;
    PutWord(header, (Word)c.width);
    PutWord(header, (Word)c.height);
    header.insert(header.end(), { 8, 6, 0, 0, 0 });     // 8-bit RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

//============================================================================
// The table
//============================================================================
static void WriteBytes (std::string & text, const char * name, const Byte * data, size_t bytes) {
    char line[64];
    text += "static const u8 ";
    text += name;
    text += "[] = {";
    for (size_t i = 0; i < bytes; ++i) {
        if (!(i % 16))
            text += "\n   ";
        snprintf(line, sizeof(line), " 0x%02X,", data[i]);
        text += line;
    }
    text += "\n};\n\n";
}

static void WritePicture (std::string & text, const char * name, ArtCanvas c) {
    std::vector<Byte> blocks = EncodeDxt1(c);
    std::vector<Byte> packed(blocks.size());
    unsigned          packedBytes = 0;
    CmpCompress(packed.data(), &packedBytes, blocks.data(), (unsigned)blocks.size(), nullptr, 0, 0);
    std::string data = std::string("s_") + name;
    WriteBytes(text, data.c_str(), packed.data(), packedBytes);
    char line[256];
    snprintf(line, sizeof(line), "const DnPicture g_dnArt%s = { %d, %d, %u, %u, %s };\n\n", name, c.width, c.height,
             (unsigned)blocks.size(), packedBytes, data.c_str());
    text += line;
}

static void WriteImage (std::string & text, const char * name, ArtCanvas c) {
    std::vector<Byte> png  = EncodePng(c);
    std::string       data = std::string("s_") + name;
    WriteBytes(text, data.c_str(), png.data(), png.size());
    char line[256];
    snprintf(line, sizeof(line), "const DnImageFile g_dnArt%s = { %u, %s };\n\n", name, (unsigned)png.size(),
             data.c_str());
    text += line;
}

int main (int argc, char ** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: DnArtGen <output DnArt.cpp>\n");
        return 2;
    }
    std::string text = "// DnArt: the download windows' placeholder pictures and images, written by scripts/dnart/DnArtGen.cpp.\n"
                       "// Do not edit: change the tool and run scripts/dnart/make-art.sh.\n"
                       "#include \"Game/Download/DnArt.h\"\n\n";
    WritePicture(text, "Folder", DrawFolder());
    WritePicture(text, "Logo", DrawLogo());
    WritePicture(text, "Banner", DrawBanner(460, 136));
    WritePicture(text, "BannerLarge", DrawBanner(512, 360));
    WriteImage(text, "Background", DrawBackground());
    WriteImage(text, "UpdateLogo", DrawUpdateLogo());
    WriteImage(text, "BarFill", DrawBarFill());

    FILE * file = fopen(argv[1], "wb");
    if (!file) {
        fprintf(stderr, "DnArtGen: cannot write %s\n", argv[1]);
        return 1;
    }
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    return 0;
}
