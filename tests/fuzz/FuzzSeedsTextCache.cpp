// FuzzSeedsTextCache: the seeds of the string-file and decoding targets, written with the tests' string-file writer.
#include "FuzzSeeds.h"
#include "TextFuzzFile.h"

#include <vector>

namespace {

void TextSeedFile (const char * name, unsigned char keyBits, const TextBytes & file) {
    TextBytes input = { keyBits };
    input.insert(input.end(), file.begin(), file.end());
    WriteSeed("TextStringFileFuzz", name, input.data(), input.size());
}

// Coded words, little-endian.
void TextSeedWords (const char * name, const std::vector<unsigned> & words) {
    TextBytes bytes;
    for (unsigned word : words) {
        bytes.push_back((unsigned char)word);
        bytes.push_back((unsigned char)(word >> 8));
    }
    WriteSeed("TextDecodeFuzz", name, bytes.data(), bytes.size());
}

}  // namespace

void TextCacheSeeds () {
    TextSeedFile("plain-packed", 0, TextFuzzStringFile());
    TextSeedFile("korean", 0, TextFileOf({ TextRecordPacked(0xAC00, 12, { 32, 33, 1 }), TextRecordPlain(L"x") }));
    TextSeedFile("bad-third", 0, TextFileOf({ TextRecordPlain(L"a"), TextRecordPlain(L"b"),
                                             TextRecordRaw(60, 0, 16, { 'c', 0 }) }));
    TextSeedFile("odd-body", 0, TextFileOf({ TextRecordRaw(9, 0, 16, { 0x81, 0, 0x45 }) }));
    TextSeedFile("keyed", 0x03, TextFileOf({ TextRecordBody(32, 7, TextEncipher(TEXT_FUZZ_KEY, TextPackBits(7, { 72, 105 }))),
                                             TextRecordBody(0, 16, TextEncipher(TEXT_FUZZ_KEY, { 'O', 0, 'K', 0 })) }));

    // id 0; id 1 with %num1% 1234 and %str1% "Bo"; ids 3 and 5 joined; a
    // literal run after id 0; id 2 whose %str2% is a nested id 0; a keyed id 3.
    TextSeedWords("one", { 0x100 });
    TextSeedWords("params", { 0x101, 0x101, 0x100 + 1234, 0x107, 'B', 'o', 0x001 });
    TextSeedWords("joined", { 0x103, 0x002, 0x105 });
    TextSeedWords("literal", { 0x100, 0x003, 'h', 'i', 0x001 });
    TextSeedWords("nested", { 0x102, 0x10B, 0x100, 0x001 });
    TextSeedWords("keyed", { 0x103, 0x8100, 0x8202, 0x0404 });
    TextSeedWords("beyond-files", { 0x108 });
}
