// CompositeDataWriter: composite data files (archive file 13,290) built from their byte layout, for the tests, the seeds, the benchmark and make run's data.
#pragma once

#include <map>
#include <stdint.h>
#include <string>
#include <tuple>
#include <vector>

namespace CompositeDataWriter {

enum {
    kProfessions = 11,
    kListTypes   = 20,
};

// Entry word bits.
constexpr uint32_t kDev      = 0x00020000u;
constexpr uint32_t kOverlay  = 0x00004000u;
constexpr uint32_t kTintSkin = 0x00000800u;

inline uint32_t Word (uint32_t kind, uint32_t profession, uint32_t flags, uint32_t mask) {
    return (kind << 22) | ((profession & 0xF) << 18) | flags | (mask & 0x7FF);
}

struct Entry {
    uint32_t              word;
    std::vector<uint32_t> files;    // one per mask bit, lowest bit first (a test may give fewer)
};

inline void PutU16 (std::string * out, uint32_t v) {
    *out += (char)(v & 0xFF);
    *out += (char)((v >> 8) & 0xFF);
}
inline void PutU32 (std::string * out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        *out += (char)((v >> (8 * i)) & 0xFF);
}

struct File {
    uint32_t tables = 0;
    // (race, profession, list type) -> ids; the lists not named are empty.
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::vector<uint16_t>> lists;
    std::vector<Entry> entries;     // entry 0 first: the placeholder
    std::string        trailing;    // bytes after the last entry

    File & List (uint32_t race, uint32_t profession, uint32_t type, std::vector<uint16_t> ids) {
        lists[{ race, profession, type }] = std::move(ids);
        return *this;
    }
    File & Add (uint32_t word, std::vector<uint32_t> files = {}) {
        entries.push_back({ word, std::move(files) });
        return *this;
    }

    std::string Bytes () const {
        std::string out;
        out += (char)(tables & 0xFF);
        for (uint32_t race = 0; race < tables; ++race) {
            for (uint32_t prof = 0; prof < kProfessions; ++prof) {
                for (uint32_t type = 0; type < kListTypes; ++type) {
                    auto found = lists.find({ race, prof, type });
                    if (found == lists.end()) {
                        PutU16(&out, 0);
                        continue;
                    }
                    PutU16(&out, (uint32_t)found->second.size());
                    for (uint16_t id : found->second)
                        PutU16(&out, id);
                }
            }
        }
        for (const Entry & entry : entries) {
            PutU32(&out, entry.word);
            for (uint32_t file : entry.files)
                PutU32(&out, file);
        }
        return out + trailing;
    }
};

// An entry of the given mask with files numbered from base, one per bit.
inline Entry Numbered (uint32_t word, uint32_t base) {
    Entry e { word, {} };
    for (uint32_t mask = word & 0x7FF, n = 0; mask; mask &= mask - 1, ++n)
        e.files.push_back(base + 2 * n);
    return e;
}

// A catalogue the size of the game's: races and lists for the choices and
// `count` entries of every kind with a few files each.
inline File Large (uint32_t count) {
    File f;
    f.tables = 4;
    for (uint32_t race = 0; race < 4; ++race)
        for (uint32_t prof = 1; prof < kProfessions; ++prof)
            for (uint32_t type = 1; type < kListTypes; ++type)
                f.List(race, prof, type, { (uint16_t)(1 + (race + prof + type) % 97), (uint16_t)(2 + type) });
    f.Add(0);
    static const uint32_t masks[] = { 0x01F, 0x3E0, 0x401, 0x3FF, 0x021, 0x400 };
    for (uint32_t i = 1; i < count; ++i) {
        Entry e = Numbered(Word(i % 20, i % 11, 0, masks[i % 6]), 0x10000 + 32 * i);
        f.entries.push_back(e);
    }
    return f;
}

} // namespace CompositeDataWriter
