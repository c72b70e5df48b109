// TextFuzzFile: the string file that the decoding target reads, written with the tests' own string-file writer.
#pragma once

#include "../Engine/Text/TextFileWriter.h"

#define TEXT_FUZZ_FILE_STRINGS 8u
// The key the string-file target asks with: the words 0x8100 0x8202 0x0404.
#define TEXT_FUZZ_KEY (0x0102ull * 0x7F00 + 0x0304)

// Placeholders, tags, a packed and an empty record, a line feed and a tab.
inline TextBytes TextFuzzStringFile () {
    return TextFileOf({
        TextRecordPlain(L"Hello"),
        TextRecordPlain(L"%str1% has %num1% coin[s]."),
        TextRecordPlain(L"[the] box of %STR2% \\[x\\]"),
        TextRecordPacked(0, 5, { 2, 3, 0 }),
        TextRecordRaw(6, 0, 16, {}),
        TextRecordPlain(L"A\nB %str3%"),
        TextRecordPlain(L"%num2% %% %num9"),
        TextRecordPlain(L"tab\there"),
    });
}
