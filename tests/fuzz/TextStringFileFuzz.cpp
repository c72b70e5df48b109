// TextStringFileFuzz: a language's string file from untrusted bytes, read by the text cache and every string decoded.
#include "FuzzUtil.h"
#include "TextFuzzFile.h"
#include "seam/MemFile.h"

#include "Engine/Text/Text.h"
#include "Engine/Text/TextForTest.h"

// Strings per file of the target: enough records for every case of a short input.
#define TEXT_FUZZ_PER_FILE 8u

static unsigned s_textFuzzDelivered;

// Every text delivered is a whole zero-terminated text without control units but the line feed.
static void TextFuzzResult (void *, const wchar_t * text) {
    FUZZ_CHECK(text);
    for (const wchar_t * unit = text; *unit; ++unit)
        FUZZ_CHECK(*unit >= 32 || *unit == 10);
    ++s_textFuzzDelivered;
}

static void TextFuzzDownload (u32) {
    FUZZ_CHECK(!"a disk path is never downloaded");
}

// Input: one byte of key bits (bit i: string i is asked with a key), then the file.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 0x40000)
        return 0;
    TextResetForTest();
    MemFileClear();
    MemFileSet(L"strings.dat", std::string((const char *)data + 1, size - 1));
    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    TextSetDownloadFunc(TextFuzzDownload, TEXT_FUZZ_PER_FILE);
    const wchar_t * files[] = { L"strings.dat" };
    TextSetStringFiles(0, 1, files);

    s_textFuzzDelivered = 0;
    for (unsigned id = 0; id < TEXT_FUZZ_PER_FILE; ++id) {
        // A reference to id, keyed with TEXT_FUZZ_KEY when asked: id, then the key's words.
        wchar_t words[6] = { (wchar_t)(0x100 + id), 0, 0, 0, 0, 0 };
        if ((data[0] >> id) & 1) {
            words[1] = (wchar_t)(0x8100 + 0);
            words[2] = (wchar_t)(0x8100 + 0x0102);
            words[3] = (wchar_t)(0x100 + 0x0304);
        }
        TextDecode(words, TextFuzzResult, nullptr);
    }
    TextCacheAge(32);
    // The file is read whole at once: every job has its text, good or bad.
    FUZZ_CHECK(s_textFuzzDelivered == TEXT_FUZZ_PER_FILE);
    TextResetForTest();
    return 0;
}
