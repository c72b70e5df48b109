// TextFixupFuzz: the fix-up pass over any decoded text: tags cut off anywhere, stray quotes and escapes, in
// every language and gender.
#include "FuzzUtil.h"

#include "Engine/Text/TextInt.h"

// The input: u8 language (taken modulo the language count), u8 gender (its
// low bit), then the text's UTF-16 units, little-endian and not terminated.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 1 << 16)
        return 0;
    unsigned language = data[0] % TEXT_LANGUAGES;
    unsigned gender   = data[1] & 1;
    unsigned units    = (unsigned)(size - 2) / 2;

    // The text in a block of its exact size, so that a read behind its 0 shows.
    FuzzBlock block((units + 1) * (unsigned)sizeof(wchar_t));
    wchar_t * text = (wchar_t *)block.data;
    for (unsigned i = 0; i < units; ++i)
        text[i] = (wchar_t)(data[2 + 2 * i] | data[3 + 2 * i] << 8);
    text[units] = 0;
    unsigned length = 0;
    while (text[length])
        ++length;

    TextContext context;
    TextBuffer  out;
    TextFixupRun(&context, &out, text, language, gender);
    FUZZ_CHECK(context.m_spanArray.Count() == 0);
    FUZZ_CHECK(out.Count() >= 1 && out[out.Count() - 1] == 0);
    // No tag writes more than twice its own length.
    FUZZ_CHECK(out.Count() - 1 <= 2 * length);

    // A text without tags, escapes and run words is copied as it is.
    bool plain = true;
    for (unsigned i = 0; i < length && plain; ++i)
        plain = text[i] != L'[' && text[i] != L'\\' && text[i] != TERM_INTERMEDIATE && text[i] != CONCAT_LITERAL;
    if (plain) {
        FUZZ_CHECK(out.Count() == length + 1);
        FUZZ_CHECK(!memcmp(out.Data(), text, length * sizeof(wchar_t)));
    }
    return 0;
}
