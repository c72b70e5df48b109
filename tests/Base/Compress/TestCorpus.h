// TestCorpus: the data the compressor tests run on, and a plain compression call.
// Text, the test program's own machine code, image-like pixels and random bytes.
#pragma once

#include <stdint.h>
#include <string.h>
#include <windows.h>
#include <random>
#include <string>
#include <vector>

#include "Base/Compress/Cmp.h"

// English-like text: words of a fixed vocabulary with skewed frequencies,
// sentences, punctuation and line breaks.
inline std::vector<uint8_t> TestText (size_t bytes, unsigned seed = 1) {
    static const char * const words[] = {
        "the", "of", "and", "to", "a", "in", "is", "that", "it", "for", "as", "with", "was", "on", "be",
        "by", "this", "are", "from", "or", "at", "which", "an", "not", "have", "has", "but", "they",
        "their", "one", "all", "were", "when", "there", "can", "been", "more", "into", "its", "would",
        "character", "skill", "party", "guild", "mission", "quest", "town", "outpost", "merchant",
        "weapon", "armor", "attribute", "energy", "health", "recharge", "enemy", "foe", "ally",
        "explorable", "area", "dungeon", "reward", "experience", "level", "profession", "warrior",
        "ranger", "monk", "necromancer", "mesmer", "elementalist", "hero", "henchman", "travel",
        "north", "south", "eastern", "western", "river", "mountain", "forest", "desert", "coast",
        "damage", "condition", "hex", "enchantment", "spell", "signet", "stance", "shout", "attack",
        "seconds", "target", "nearby", "adjacent", "foes", "allies", "while", "whenever", "each",
    };
    const size_t count = sizeof(words) / sizeof(words[0]);
    std::mt19937 rng(seed);
    std::string  text;
    bool         capital = true;
    while (text.size() < bytes) {
        // Squaring a uniform number favours the common words at the front.
        double u    = (double)rng() / 4294967296.0;
        size_t word = (size_t)(u * u * count);
        std::string w = words[word];
        if (capital)
            w[0] = (char)(w[0] - 'a' + 'A');
        capital = false;
        text += w;
        unsigned r = rng() % 100;
        if (r < 8) {
            text += ". ";
            capital = true;
        }
        else if (r < 11) {
            text += ", ";
        }
        else if (r < 12) {
            text += ".\r\n";
            capital = true;
        }
        else {
            text += ' ';
        }
    }
    return std::vector<uint8_t>(text.begin(), text.begin() + bytes);
}

// Machine code: the start of this program's own code section.
inline std::vector<uint8_t> TestMachineCode (size_t bytes) {
    const uint8_t *          image = (const uint8_t *)GetModuleHandleW(nullptr);
    const IMAGE_DOS_HEADER * dos   = (const IMAGE_DOS_HEADER *)image;
    const IMAGE_NT_HEADERS * nt    = (const IMAGE_NT_HEADERS *)(image + dos->e_lfanew);
    const IMAGE_SECTION_HEADER * section = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (memcmp(section->Name, ".text", 6) == 0) {
            size_t size = section->Misc.VirtualSize < bytes ? section->Misc.VirtualSize : bytes;
            const uint8_t * code = image + section->VirtualAddress;
            return std::vector<uint8_t>(code, code + size);
        }
    }
    return {};
}

// 32-bit pixels of a picture: smooth gradients and shapes with a little noise.
inline std::vector<uint8_t> TestImage (unsigned width, unsigned height, unsigned seed = 3) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> pixels;
    pixels.reserve((size_t)width * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            unsigned noise = rng() % 5;
            int      dx    = (int)x - (int)width / 2, dy = (int)y - (int)height / 3;
            bool     disc  = dx * dx + dy * dy < (int)(width * width / 16);
            uint8_t  r     = disc ? 200 : (uint8_t)(x * 255 / width);
            uint8_t  g     = disc ? 40 : (uint8_t)(y * 255 / height);
            uint8_t  b     = (uint8_t)((x ^ y) & 0x10 ? 90 : 60);
            pixels.push_back((uint8_t)(r + noise));
            pixels.push_back((uint8_t)(g + noise));
            pixels.push_back((uint8_t)(b + (disc ? 0 : noise)));
            pixels.push_back(255);
        }
    }
    return pixels;
}

inline std::vector<uint8_t> TestRandom (size_t bytes, unsigned seed = 4) {
    std::mt19937         rng(seed);
    std::vector<uint8_t> data(bytes);
    for (auto & b : data)
        b = (uint8_t)rng();
    return data;
}

// Compresses into a buffer of the source's size; the result is what was written.
inline std::vector<uint8_t> TestCompress (const std::vector<uint8_t> & source, const std::vector<uint8_t> * old) {
    std::vector<uint8_t> buffer(source.size());
    unsigned             outputBytes = 0;
    CmpCompress(buffer.data(), &outputBytes, source.data(), (unsigned)source.size(),
                old ? old->data() : nullptr, old ? (unsigned)old->size() : 0, 0);
    buffer.resize(outputBytes);
    return buffer;
}
