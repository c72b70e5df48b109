// FuzzSeedsText: seeds of the coded-string target, random trees of the tests' own writer.
#include "../Engine/Text/TextCodedTree.h"
#include "FuzzSeeds.h"

#include <string>

void TextCodedSeeds () {
    CodedTree::Maker maker(0x5EED);
    // Flat trees, and chains at, just below and just past the deepest nesting allowed.
    static const unsigned kChains[] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 15, 16, 17 };
    unsigned index = 0;
    for (unsigned chain : kChains) {
        std::u16string words = CodedTree::Words(maker.Tree(chain));
        std::string    bytes;
        for (char16_t word : words) {
            bytes += (char)(word & 0xFF);
            bytes += (char)(word >> 8);
        }
        std::string name = "tree-" + std::to_string(index++) + "-chain-" + std::to_string(chain);
        WriteSeed("TextValidateFuzz", name.c_str(), bytes.data(), bytes.size());
    }
}
