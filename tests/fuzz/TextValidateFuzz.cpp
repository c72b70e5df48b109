// TextValidateFuzz: the coded-string check over untrusted words, against the tests' grammar walk; whatever
// it lets through must decode with the parser walks, whose every check is fatal, down to text.
#include "../Engine/Text/TextCodedTree.h"
#include "FuzzUtil.h"

#include "Engine/Text/TextInt.h"

#include <memory>

// Language 0's string files hold ids below 2,000 of the 3,000 strings.
enum { TEXT_FUZZ_STRINGS = 3000, TEXT_FUZZ_FILE_IDS = 2000 };

// The string cache is not part of this target: every language's files hold the same ids.
bool TextCacheHasString (const TextContext *, unsigned, u32 stringId) {
    return stringId < TEXT_FUZZ_FILE_IDS;
}

// The texts that arrive for the ids: placeholders of every kind, a doubled
// and an unclosed percent sign, markup.
static const wchar_t * const s_texts[] = {
    L"plain",
    L"%num1% and %NUM2%",
    L"<b>%str1%</b> %str2%%str3%",
    L"100%% %num6%",
    L"%num7%%what%%str1",
    L"",
};

static const wchar_t * FuzzResolve (u32 value) {
    static const wchar_t kName[] = { 0x0105, 0x0107, L'B', L'<', TERM_INTERMEDIATE, 0 };
    return value & 1 ? kName : nullptr;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    // Little-endian words; the string ends where the input does.
    unsigned  count = (unsigned)(size / 2);
    FuzzBlock block(count * sizeof(wchar_t));
    wchar_t * words = (wchar_t *)block.data;
    for (unsigned i = 0; i < count; ++i)
        words[i] = (wchar_t)(data[2 * i] | data[2 * i + 1] << 8);
    const wchar_t * term = words + count;
    if (!count)
        return 0;

    std::unique_ptr<TextContext> context(new TextContext());
    context->strCount = TEXT_FUZZ_STRINGS;

    bool lenient = CParser::Validate(words, term, false) == term;
    bool withIds = CParser::Validate(words, term, false, context.get()) == term;
    FUZZ_CHECK(!withIds || lenient);

    // The tests' grammar walk and its limits give the same verdicts.
    std::u16string      text((const char16_t *)words, count);
    CodedTree::Segment  tree;
    bool                grammar = CodedTree::Reader(text).Read(&tree);
    CodedTree::Limits   limits;
    FUZZ_CHECK(lenient == (grammar && CodedTree::WithinLimits(tree, limits, 0)));
    limits.checkIds = true;
    limits.strCount = TEXT_FUZZ_STRINGS;
    limits.fileIds  = TEXT_FUZZ_FILE_IDS;
    FUZZ_CHECK(withIds == (grammar && CodedTree::WithinLimits(tree, limits, 0)));
    if (!lenient)
        return 0;
    FUZZ_CHECK(CParser::Validate(words, term, true) == term);

    // Decoding: fetch what is listed, substitute, until only text is left.
    TextBuffer current;
    current.Append(words, count);
    TArray<u32> ids;
    TextCollectIds(context.get(), current.Data(), TextBufferTerm(current), &ids);
    for (unsigned i = 0; i < ids.Count(); ++i) {
        u64 key;
        TextFindKey(context.get(), current.Data(), TextBufferTerm(current), ids[i], &key);
    }
    for (unsigned passes = 0; ids.Count(); ++passes) {
        // Each pass turns at least one reference into text.
        FUZZ_CHECK(passes <= count);
        u32 id = ids[0];
        ids.DeleteOrdered(0);
        TextBuffer next;
        TextSubstitute(context.get(), current.Data(), TextBufferTerm(current), id,
                       s_texts[id % (sizeof(s_texts) / sizeof(s_texts[0]))], &next, &ids);
        current = next;
    }
    // Nothing but literal runs is left.
    TextCollectIds(context.get(), current.Data(), TextBufferTerm(current), &ids);
    FUZZ_CHECK(!ids.Count());
    for (const wchar_t * at = current.Data(); *at != TERM_FINAL;) {
        FUZZ_CHECK(*at == CONCAT_LITERAL);
        while (*++at != TERM_INTERMEDIATE)
            ;
        ++at;
    }

    // Resolving keeps a coded string.
    TextBuffer resolved;
    TextResolveParams(context.get(), words, term, 13, 15, FuzzResolve, &resolved);
    FUZZ_CHECK(CParser::Validate(resolved.Data(), TextBufferTerm(resolved), true) == TextBufferTerm(resolved));
    return 0;
}
