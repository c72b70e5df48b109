// TrnPayloadWriter: the terrain payload of both stages written from its byte layouts, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"

#include <math.h>
#include <string.h>
#include <string>
#include <vector>

// Bits most significant first, as the payload's bit streams are read.
struct TrnWBits {
    std::string bytes;
    u32         acc  = 0;
    unsigned    used = 0;   // bits in acc, below 8

    void Put (unsigned count, u32 value) {
        for (unsigned i = count; i-- > 0;) {
            acc = acc << 1 | ((value >> i) & 1);
            if (++used == 8) {
                bytes.push_back((char)(u8)acc);
                acc  = 0;
                used = 0;
            }
        }
    }
    void Align () {
        if (used)
            Put(8 - used, 0);
    }
};

// The inverse transform of the height codec on one row or column.
inline void TrnWTransform (const int in[4], int out[4]) {
    out[0] = in[0] - in[1] - in[2];
    out[1] = in[0] - in[1] + in[2];
    out[2] = in[0] + in[1] - in[3];
    out[3] = in[0] + in[1] + in[3];
}

// One chunk of the height stream: its bases and the 16 coefficients of each
// of its 64 blocks of 4 x 4 (block rows top to bottom, blocks left to right).
struct TrnWChunk {
    int      dcBase  = 0;
    unsigned dcBits  = 16;  // 1 .. 16
    int      escBase = -32768;
    unsigned escBits = 16;  // 1 .. 16
    int      k[64][16] = {};

    static TrnWChunk Flat (int height) {
        TrnWChunk c;
        c.dcBase = height;
        c.dcBits = 1;
        c.SetDc(height);
        return c;
    }

    // The 32 x 32 heights the coefficients stand for: columns, then rows.
    void Heights (float out[32 * 32]) const {
        for (unsigned b = 0; b < 64; ++b) {
            int cols[16];
            for (unsigned c = 0; c < 4; ++c) {
                const int in[4] = { k[b][c], k[b][4 + c], k[b][8 + c], k[b][12 + c] };
                int       res[4];
                TrnWTransform(in, res);
                for (unsigned r = 0; r < 4; ++r)
                    cols[4 * r + c] = res[r];
            }
            for (unsigned r = 0; r < 4; ++r) {
                int res[4];
                TrnWTransform(&cols[4 * r], res);
                for (unsigned c = 0; c < 4; ++c)
                    out[(4 * (b / 8) + r) * 32 + 4 * (b % 8) + c] = (float)res[c];
            }
        }
    }

    // k0 of every block: dcBase + the stored value, so it must lie within
    // dcBase .. dcBase + 2^dcBits - 1.
    void SetDc (int value) {
        for (auto & block : k)
            block[0] = value;
    }

    // The chunk's stream: bases, a length table giving every symbol used the
    // same length (its count in W + 1 bits, W + 1 the count's width), the
    // coded blocks.
    void Write (TrnWBits * w) const {
        w->Put(16, (u16)(i16)dcBase);
        w->Put(4, dcBits - 1);
        w->Put(16, (u16)(i16)escBase);
        w->Put(4, escBits - 1);
        w->Align();
        std::vector<unsigned> used;
        bool                  seen[1024] = {};
        for (const auto & block : k)
            for (unsigned i = 1; i < 16; ++i) {
                const unsigned s = Symbol(block[i]);
                if (!seen[s]) {
                    seen[s] = true;
                    used.push_back(s);
                }
            }
        unsigned length = 1;
        while ((1u << length) < used.size())
            ++length;
        unsigned countWidth = 0;
        while ((1u << (countWidth + 1)) <= used.size())
            ++countWidth;
        w->Put(8, countWidth);
        for (unsigned l = 1; l <= 18; ++l)
            w->Put(countWidth + 1, l == length ? (u32)used.size() : 0);
        for (unsigned s : used)
            w->Put(10, s);
        for (const auto & block : k) {
            w->Put(dcBits, (u32)(block[0] - dcBase));
            for (unsigned i = 1; i < 16; ++i) {
                const unsigned s = Symbol(block[i]);
                unsigned       code = 0;
                while (used[code] != s)
                    ++code;
                w->Put(length, code);
                if (s == 1023)
                    w->Put(escBits, (u32)(block[i] - escBase));
            }
        }
        w->Align();
    }

    static unsigned Symbol (int coefficient) {
        return coefficient >= -512 && coefficient <= 510 ? (unsigned)(coefficient + 512) : 1023u;
    }
};

// Runs of one 272 x 272-bit shadow map line by line: 0 .. 254 bits then a
// flip, 255 for 254 bits without one.
inline std::string TrnWShadowRuns (const std::vector<u8> & bits, unsigned width = 272, unsigned lines = 272) {
    const unsigned stride = (width + 7) / 8;
    std::string    out;
    for (unsigned y = 0; y < lines; ++y) {
        unsigned x = 0, value = 0;
        while (x < width) {
            unsigned run = 0;
            while (x + run < width && ((bits[y * stride + (x + run) / 8] >> (7 - (x + run) % 8)) & 1) == value)
                ++run;
            x += run;
            while (run > 254) {
                out.push_back((char)255);
                run -= 254;
            }
            out.push_back((char)run);
            value ^= 1;
        }
    }
    return out;
}

struct TrnWShadow {
    std::string runs;       // run bytes as stored
    u8          cells[128] = {};
};

// A terrain in both stages.
struct TrnWTerrain {
    unsigned chunksX = 1, chunksY = 1;
    // The Stripped header's fields.
    u32  radiusChunks = 3;
    u32  xyDist       = 96;
    u32  mark         = 2;
    u8   angleStep    = 100;
    u16  shadowColor  = 0x1234;
    u8   ambientStep  = 70;
    u8   diffuseStep  = 89;
    // Heights by chunk (chunk order); absent chunks are flat at 0.
    std::vector<TrnWChunk> chunks;
    // Per vertex in chunk-block order; empty: all 0.
    std::vector<u8> tileIndices;
    std::vector<u8> tileTypes = { 0 };
    std::vector<u8> tileIds   = { 0 };
    unsigned        listWidth = 7;          // bits per list value in the Stripped stage
    std::vector<u8> variation;              // dims / 4 bytes; empty: all 0
    bool            shadowTag = true;
    std::vector<TrnWShadow> shadows;        // chunk order; absent: no shadow
    bool            shiny = false;
    float           shinyValues[4] = { 1.0f, 0.5f, 2.0f, 0.25f };   // normal scale, height, scale, strength
    // The Bloated stage's own fields.
    // Each below 0: from the Stripped fields (any other value, a number or
    // not, is written as it is).
    float           radius  = -1;           // radiusChunks * 3072
    float           angle   = -1;           // from angleStep
    float           ambient = -1, diffuse = -1;
    std::vector<u8> intensity;              // chunk-block order; empty: flat ground's under the angle

    unsigned DimsX () const { return chunksX * 32; }
    unsigned DimsY () const { return chunksY * 32; }
    unsigned Cells () const { return DimsX() * DimsY(); }

    TrnWChunk Chunk (unsigned i) const { return i < chunks.size() ? chunks[i] : TrnWChunk::Flat(0); }

    // Heights in chunk-block order, derived through the transform.
    std::vector<float> Heights () const {
        std::vector<float> out(Cells());
        for (unsigned i = 0; i < chunksX * chunksY; ++i)
            Chunk(i).Heights(&out[i * 1024]);
        return out;
    }

    std::string Shadows () const {
        MapBytes          w;
        const std::string none = TrnWShadowRuns(std::vector<u8>(272 * 34));
        for (unsigned i = 0; i < chunksX * chunksY; ++i) {
            TrnWShadow s;
            if (i < shadows.size())
                s = shadows[i];
            else
                s.runs = none;
            w.U32((u32)s.runs.size());
            w.bytes += s.runs;
            w.bytes.append((const char *)s.cells, 128);
        }
        return w.bytes;
    }

    std::string ShinyBody () const {
        MapBytes w;
        w.U8(0);
        for (float v : shinyValues)
            w.F32(v);
        return w.bytes;
    }

    u32 Packed () const {
        return (chunksX - 1) << 24 | (chunksY - 1) << 16 | xyDist << 8 | mark << 6 | radiusChunks;
    }

    static std::string List (const std::vector<u8> & values, unsigned width) {
        TrnWBits w;
        w.Put(8, (u32)values.size());
        if (!values.empty()) {
            w.Put(3, width);
            for (u8 v : values)
                w.Put(width, v);
        }
        w.Align();
        return w.bytes;
    }

    // The Stripped stage up to its heights' stream, which it ends.
    std::string StrippedHeights () const {
        MapBytes w;
        w.U32(0x87821134);
        w.U32(17);
        w.U8(0);
        w.U32(Packed());
        w.U8(angleStep);
        w.U16(shadowColor);
        w.U8(ambientStep);
        w.U8(diffuseStep);
        w.U8(1);
        // Every chunk ends on a byte boundary: the flat chunks past the given
        // ones are written once and repeated.
        TrnWBits heights;
        for (unsigned i = 0; i < chunksX * chunksY && i < chunks.size(); ++i)
            Chunk(i).Write(&heights);
        w.bytes += heights.bytes;
        if (chunks.size() < chunksX * chunksY) {
            TrnWBits flat;
            TrnWChunk::Flat(0).Write(&flat);
            for (size_t i = chunks.size(); i < (size_t)chunksX * chunksY; ++i)
                w.bytes += flat.bytes;
        }
        return w.bytes;
    }

    std::string Stripped () const {
        MapBytes w;
        w.bytes = StrippedHeights();
        w.U8(2);
        w.bytes += tileIndices.empty() ? std::string(Cells(), '\0') : Str(tileIndices);
        w.U8(4);
        w.bytes += List(tileTypes, listWidth);
        w.U8(5);
        w.bytes += List(tileIds, listWidth);
        w.U8(3);
        w.bytes += variation.empty() ? std::string(Cells() / 4, '\0') : Str(variation);
        if (shadowTag) {
            w.U8(7);
            w.bytes += Shadows();
        }
        if (shiny) {
            w.U8(3);
            w.bytes += ShinyBody();
        }
        w.U8(255);
        return w.bytes;
    }

    // Flat ground faces the light by the sine of its angle: 1 - (1 - sin a)^4
    // of full scale.
    u8 FlatIntensity () const {
        const double dark = 1.0 - sin((double)BloatedAngle());
        return (u8)floor(255.0 * (1.0 - dark * dark * dark * dark) + 0.5);
    }

    float BloatedAngle () const { return !(angle < 0) ? angle : (float)(angleStep * 282.74335 / 45720.0); }

    // The Bloated stage of the same terrain; heights (chunk-block order) when
    // given replace the derived ones.
    std::string Bloated (const std::vector<float> * heights = nullptr) const {
        MapBytes w;
        w.U32(0x87821134);
        w.U32(17);
        MapBytes h;
        h.U32(DimsX());
        h.U32(DimsY());
        h.F32(!(radius < 0) ? radius : (float)radiusChunks * 3072.0f);
        h.F32(BloatedAngle());
        h.U16(shadowColor);
        h.F32(!(ambient < 0) ? ambient : (float)(ambientStep * 2.0 / 255.0));
        h.F32(!(diffuse < 0) ? diffuse : (float)(diffuseStep * 2.0 / 255.0));
        w.Section(2, 0, h.bytes);
        const std::vector<float> derived = heights ? *heights : Heights();
        w.Section(2, 1, std::string((const char *)derived.data(), derived.size() * 4));
        w.Section(2, 2, tileIndices.empty() ? std::string(Cells(), '\0') : Str(tileIndices));
        if (!tileTypes.empty())
            w.Section(2, 4, (char)tileTypes.size() + Str(tileTypes));
        if (!tileIds.empty())
            w.Section(2, 5, (char)tileIds.size() + Str(tileIds));
        w.Section(2, 3, variation.empty() ? std::string(Cells() / 4, '\0') : Str(variation));
        w.Section(2, 9, intensity.empty() ? std::string(Cells(), (char)FlatIntensity()) : Str(intensity));
        w.Section(2, 7, Shadows());
        if (shiny)
            w.Section(2, 3, ShinyBody());
        w.Section(2, 255, "");
        return w.bytes;
    }

    static std::string Str (const std::vector<u8> & v) { return std::string(v.begin(), v.end()); }
};

// The flat terrain over a map rectangle of chunksX x chunksY chunks, as map
// files carry it: height 0, one tile, no shadow.
inline std::string TrnWFlatStripped (unsigned chunksX, unsigned chunksY) {
    TrnWTerrain t;
    t.chunksX = chunksX;
    t.chunksY = chunksY;
    return t.Stripped();
}

inline std::string TrnWFlatBloated (unsigned chunksX, unsigned chunksY) {
    TrnWTerrain t;
    t.chunksX = chunksX;
    t.chunksY = chunksY;
    return t.Bloated();
}
