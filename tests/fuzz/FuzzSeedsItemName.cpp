// FuzzSeedsItemName: seeds of the item-name target: weapons, upgrades, runes and dyes as their modifier codes arrive.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>

namespace {

// A modifier word: id in bits 20..29, a1 in 8..17, a2 in 0..7; bit 19 ends its group.
const unsigned END = 0x80000;
unsigned Mod (unsigned id, unsigned a1 = 0, unsigned a2 = 0) {
    return (id << 20) | ((a1 & 0x3FF) << 8) | (a2 & 0xFF);
}

// The record ItemNameFuzz reads: its head, then the words.
std::string Item (unsigned type, unsigned request, unsigned quantity, unsigned itemFlags, unsigned amount,
                  std::initializer_list<unsigned> words) {
    std::string bytes;
    auto put = [&] (unsigned value, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            bytes += (char)(value >> (8 * i));
    };
    put(type, 1);
    put(request, 2);
    put(quantity, 1);
    put(itemFlags, 4);
    put(amount, 2);
    put(300, 2);
    put(5, 2);
    put(0, 2);
    for (unsigned word : words)
        put(word, 4);
    put(0xC0000000u, 4);
    return bytes;
}

void Seed (const char * name, const std::string & bytes) {
    WriteSeed("ItemNameFuzz", name, bytes.data(), bytes.size());
}

}  // namespace

void ItemNameSeeds () {
    Seed("empty", Item(0, 0xFF, 1, 0x1, 250, {}));
    Seed("sword", Item(2, 0xFF, 1, 0x400001, 100,
                       { Mod(633, 45, 9), Mod(634, 22, 15) | END, (7u << 20) | (40u << 1), Mod(587, 3) | END,
                         (7u << 20) | (41u << 1) | 1, Mod(546, 0x3FB) | END, Mod(556, 5) | END }));
    Seed("staff", Item(26, 0x1FF, 1, 0x20011, 60,
                       { Mod(633, 17, 9), Mod(635, 11) | END, Mod(1, 17, 9), Mod(528, 0, 20) | END,
                         Mod(600, 0, 17), Mod(601, 0, 2) | END, Mod(589, 4) | END }));
    Seed("rune", Item(8, 0x7F, 3, 0x10000012, 500,
                      { (7u << 20) | 0x20000 | (12u << 1), Mod(638, 0, 9) | END, Mod(579, 5, 3), Mod(578, 0, 12) | END,
                        Mod(603, 2) | END, Mod(650, 12, 5) | END }));
    Seed("lists", Item(5, 0x6F, 2, 0x200000, 0,
                       { Mod(620, 0, 4) | END, Mod(622, 7) | END, Mod(624, 5, 9) | END, Mod(625, 3, 2) | END,
                         Mod(627, 2) | END, Mod(629, 6, 2) | END, Mod(631, 1, 2) | END, Mod(606, 2) | END,
                         Mod(609, 1) | END, Mod(611, 12) | END, Mod(615, 3, 5) | END, Mod(632, 10) | END }));
    Seed("bad", Item(2, 0xFF, 1, 0, 10,
                     { Mod(1, 51, 3), Mod(8, 12), Mod(589, 14) | END, Mod(606, 15), Mod(611, 18), Mod(615, 1, 16) | END,
                       (7u << 20) | (3u << 1) | 1, Mod(650, 1, 2) | END, (600u << 20) | 3436u | END }));
}
