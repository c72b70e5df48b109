// CompressBench: the compressor against zlib at levels 6 and 9, and the delta method.
// Text, machine code and texture-like pixels; the delta method against compressing a new version alone.
//
// Usage: CompressBench [text files...]   (without files, the text is the
// sources under src/ of the current folder)
#include "Base/Compress/Cmp.h"
#include "Bench.h"

#include <math.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

typedef std::vector<uint8_t> Bytes;

void ReadSources (const std::string & folder, Bytes * out) {
    WIN32_FIND_DATAA data;
    HANDLE           find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ReadSources(path, out);
        else if (name.size() > 2 && (name.ends_with(".cpp") || name.ends_with(".h")))
            BenchReadFile(path.c_str(), out);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

// This program's code section.
Bytes MachineCode () {
    const uint8_t *              image = (const uint8_t *)GetModuleHandleW(nullptr);
    const IMAGE_NT_HEADERS *     nt    = (const IMAGE_NT_HEADERS *)(image + ((const IMAGE_DOS_HEADER *)image)->e_lfanew);
    const IMAGE_SECTION_HEADER * s     = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s)
        if (memcmp(s->Name, ".text", 6) == 0)
            return Bytes(image + s->VirtualAddress, image + s->VirtualAddress + s->Misc.VirtualSize);
    return {};
}

// A 512 x 512 RGBA terrain-like texture: fractal value noise mapped through a
// colour ramp, with a little per-pixel grain as in photographed sources.
Bytes Texture () {
    const unsigned size = 512;
    std::mt19937   rng(12);
    float          lattice[64][64];
    for (auto & row : lattice)
        for (float & v : row)
            v = (float)rng() / 4294967296.0f;
    auto noise = [&](float x, float y) {
        int   xi = (int)floorf(x), yi = (int)floorf(y);
        float fx = x - (float)xi, fy = y - (float)yi;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        auto at = [&](int i, int j) { return lattice[j & 63][i & 63]; };
        float a = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * fx;
        float b = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * fx;
        return a + (b - a) * fy;
    };
    Bytes pixels;
    pixels.reserve(size * size * 4);
    for (unsigned y = 0; y < size; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            float v = 0, amplitude = 0.5f, scale = 1.0f / 64;
            for (int octave = 0; octave < 5; ++octave, amplitude *= 0.5f, scale *= 2)
                v += amplitude * noise((float)x * scale, (float)y * scale);
            int grain = (int)(rng() % 7) - 3;
            auto clamp = [](int c) { return (uint8_t)(c < 0 ? 0 : c > 255 ? 255 : c); };
            pixels.push_back(clamp((int)(v * 120) + 40 + grain));
            pixels.push_back(clamp((int)(v * 160) + 60 + grain));
            pixels.push_back(clamp((int)(v * 70) + 30 + grain));
            pixels.push_back(255);
        }
    }
    return pixels;
}

// A new version: a few hundred small replacements, insertions and deletions.
Bytes Edit (const Bytes & old, unsigned edits) {
    std::mt19937 rng(99);
    Bytes        data = old;
    for (unsigned e = 0; e < edits; ++e) {
        size_t at = rng() % data.size(), len = 1 + rng() % 32;
        switch (rng() % 3) {
            case 0:
                for (size_t i = at; i < at + len && i < data.size(); ++i)
                    data[i] = (uint8_t)rng();
                break;
            case 1: {
                Bytes inserted(len);
                for (uint8_t & b : inserted)
                    b = (uint8_t)rng();
                data.insert(data.begin() + at, inserted.begin(), inserted.end());
                break;
            }
            default:
                data.erase(data.begin() + at, data.begin() + std::min(at + len, data.size()));
                break;
        }
    }
    return data;
}

struct Result {
    size_t bytes;
    double compressMbs;
    double decompressMbs;
};

double Mbs (size_t bytes, double seconds) {
    return seconds > 0 ? (double)bytes / seconds / 1e6 : 0;
}

Result RunCmp (const Bytes & data, const Bytes * old) {
    Bytes    packed(data.size()), unpacked(data.size());
    unsigned packedBytes = 0;
    const uint8_t * oldData  = old ? old->data() : nullptr;
    unsigned        oldBytes = old ? (unsigned)old->size() : 0;
    double compress = BenchTime([&] {
        CmpCompress(packed.data(), &packedBytes, data.data(), (unsigned)data.size(), oldData, oldBytes, 0);
    }, 3);
    int    ok         = 0;
    double decompress = BenchTime([&] {
        ok = CmpDecompress(unpacked.data(), (unsigned)unpacked.size(), packed.data(), packedBytes, oldData, oldBytes);
    });
    if (!ok || unpacked != data)
        printf("  !! Cmp round trip failed\n");
    return { packedBytes, Mbs(data.size(), compress), Mbs(data.size(), decompress) };
}

Result RunZlib (const Bytes & data, int level) {
    Bytes  packed(compressBound((uLong)data.size())), unpacked(data.size());
    uLongf packedBytes = 0;
    double compress    = BenchTime([&] {
        packedBytes = (uLongf)packed.size();
        compress2(packed.data(), &packedBytes, data.data(), (uLong)data.size(), level);
    }, 3);
    double decompress = BenchTime([&] {
        uLongf size = (uLongf)unpacked.size();
        uncompress(unpacked.data(), &size, packed.data(), packedBytes);
    });
    if (unpacked != data)
        printf("  !! zlib round trip failed\n");
    return { packedBytes, Mbs(data.size(), compress), Mbs(data.size(), decompress) };
}

void Print (const char * name, const Result & r, size_t bytes, const Result * ref) {
    double ratio = (double)r.bytes / (double)bytes;
    printf("  %-10s %9zu bytes  ratio %6.4f  compress %7.1f MB/s  decompress %7.1f MB/s", name, r.bytes, ratio,
           r.compressMbs, r.decompressMbs);
    if (ref)
        printf("   vs zlib -6: size x%.3f, compress x%.2f, decompress x%.2f", (double)r.bytes / (double)ref->bytes,
               r.compressMbs / ref->compressMbs, r.decompressMbs / ref->decompressMbs);
    printf("\n");
    fflush(stdout);
}

void Compare (const char * name, const Bytes & data) {
    printf("%s: %zu bytes\n", name, data.size());
    Result z6  = RunZlib(data, 6);
    Result z9  = RunZlib(data, 9);
    Result cmp = RunCmp(data, nullptr);
    Print("Cmp", cmp, data.size(), &z6);
    Print("zlib -6", z6, data.size(), nullptr);
    Print("zlib -9", z9, data.size(), &z6);
}

void CompareDelta (const char * name, const Bytes & old) {
    Bytes  data  = Edit(old, 200);
    Result alone = RunCmp(data, nullptr);
    Result delta = RunCmp(data, &old);
    Result z6    = RunZlib(data, 6);
    printf("%s delta: new %zu bytes (200 edits) against old %zu bytes\n", name, data.size(), old.size());
    Print("Cmp delta", delta, data.size(), nullptr);
    Print("Cmp alone", alone, data.size(), nullptr);
    Print("zlib -6", z6, data.size(), nullptr);
    printf("  delta / alone: %.4f (%.1f times smaller)\n", (double)delta.bytes / (double)alone.bytes,
           (double)alone.bytes / (double)delta.bytes);
    fflush(stdout);
}

} // namespace

int main (int argc, char ** argv) {
    Bytes text;
    for (int i = 1; i < argc; ++i)
        if (!BenchReadFile(argv[i], &text))
            printf("cannot read %s\n", argv[i]);
    if (argc < 2)
        ReadSources("src", &text);
    Bytes code    = MachineCode();
    Bytes texture = Texture();
    if (text.empty() || code.empty()) {
        printf("CompressBench: no text (run from the repository's root or name text files)\n");
        return 1;
    }

    printf("CompressBench: best of 3 compressions and 5 decompressions; MB/s of uncompressed bytes\n");
    Compare("text", text);
    Compare("machine code", code);
    Compare("texture", texture);
    CompareDelta("text", text);
    CompareDelta("machine code", code);
    return 0;
}
