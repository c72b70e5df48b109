// TextDecodeFuzz: coded strings from untrusted words, checked and decoded over a string file held in memory.
#include "FuzzUtil.h"
#include "TextFuzzFile.h"
#include "seam/MemFile.h"

#include "Engine/Text/Text.h"
#include "Engine/Text/TextForTest.h"

static unsigned s_textDecodeDelivered;
static bool     s_textDecodeEmpty;

static void TextDecodeResult (void *, const wchar_t * text) {
    FUZZ_CHECK(text);
    s_textDecodeEmpty = !text[0];
    for (const wchar_t * unit = text; *unit; ++unit)
        FUZZ_CHECK(*unit >= 32 || *unit == 10);
    ++s_textDecodeDelivered;
}

static void TextDecodeDownload (u32) {
    FUZZ_CHECK(!"a disk path is never downloaded");
}

// Input: the coded string's words, little-endian; a terminating 0 is added.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 0x10000)
        return 0;
    TextResetForTest();
    MemFileClear();
    TextBytes file = TextFuzzStringFile();
    MemFileSet(L"strings.dat", std::string((const char *)file.data(), file.size()));
    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    TextSetDownloadFunc(TextDecodeDownload, TEXT_FUZZ_FILE_STRINGS);
    const wchar_t * files[] = { L"strings.dat" };
    TextSetStringFiles(0, 1, files);

    unsigned  count = (unsigned)(size / 2);
    FuzzBlock words((count + 1) * 2);
    wchar_t * coded = (wchar_t *)words.data;
    for (unsigned i = 0; i < count; ++i)
        coded[i] = (wchar_t)(data[2 * i] | (data[2 * i + 1] << 8));
    coded[count] = 0;

    bool valid = TextValidateCoded(coded);
    s_textDecodeDelivered = 0;
    TextDecode(coded, TextDecodeResult, nullptr);
    // The file is in memory: a decode ends within its own call and the next
    // ageing, a valid string or not.
    TextCacheAge(32);
    TextCacheAge(32);
    FUZZ_CHECK(s_textDecodeDelivered == 1);
    // What the validator refuses is never decoded into a text.
    FUZZ_CHECK(valid || s_textDecodeEmpty);
    TextResetForTest();
    return 0;
}
